#pragma once

#include "ControlNames.h"

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The prescription fields of both eyes: numbers formatted and kept on the
// dioptre grid of the chosen lens, axes and prism bases between 0 and 360,
// the balancing and plano boxes, the prism mode and its bases mirrored to
// the other eye, and the copy of one eye to the other. A failed check
// shows no message: the lens page comes to the front and the field keeps
// the focus.
class Prescription
{
public:
    explicit Prescription(OrderEntry &entry);

    void SphaereExit(Side side);
    void ZylinderExit(Side side);
    void AdditionExit(Side side);
    void AchseExit(Side side);
    // The pickers of the double clicks (the sphere, cylinder and addition
    // fields take the dioptre picker, the axis field the axis picker).
    void PickerDblClick(Side side, const QString &stem);
    void AusgleichClick(Side side);
    void PlanClick(Side side);
    void P1_CodeClick(Side side);
    void P_AchseChange(Side side, int prism);
    void P_AchseExit(Side side, int prism);
    void P_WertExit(Side side, int prism);
    void KurveExit(Side side);
    void RanddickeExit(Side side);
    // SpeedButton1Click (right to left, Ctrl+Down) and SpeedButton2Click
    // (left to right, Ctrl+Up).
    void copy(Side from);

    // The degrees of a prism base name for the side; any other text as it is.
    QString GetPrismAxis(const QString &Axistext, const QString &Side) const;

    // Whether a value lies on the grid of a step code, in whole units of its
    // last decimal (hundredths unless told).
    static bool OnGrid(double value, int stepCode, int decimals = 2);

private:
    bool validating() const;
    bool lensAndDiameter(Side side) const;
    void sendBack(const QString &field);
    bool dioptreExit(Side side, const QString &field);
    void checkWholeDegrees(const QString &field, bool allowBaseNames);
    QStringList baseNames() const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
