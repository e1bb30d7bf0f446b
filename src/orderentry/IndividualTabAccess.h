#pragma once

#include "ControlNames.h"

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// Puts a stored order-option value into a row of the free sheet: an empty
// value only empties the edit; -1 ("left out") writes "0", unticks the box
// and disables the edit; any other value is written with the decimals of
// the row's step (item 5 of the record in the data label), ticks the box
// and enables the edit. A changed box runs its click handler.
void ShowOrderOptionValue(ControlStore &controls, const QString &value, const QString &edit, const QString &box,
                          const QString &dataLabel);

// Access to the individual-parameter sheets of both eyes by parameter item
// (the shape page's PD fields and the saving read and write through it),
// the filling of the free sheet 99 from the order row, and the handlers of
// sheet 99's rows: a row's box is kept equal on both sides, its value is
// checked against the range of the lens's order option and copied to the
// other side or the shape page by the option's field type.
class IndividualTabAccess
{
public:
    explicit IndividualTabAccess(OrderEntry &entry);

    // The value of a parameter item ("PD", "HSA", ... exactly, upper case)
    // on the side's ("R", "L") visible sheets: 0 where the visible sheet
    // lacks the field, -1 for an unticked object-distance or inset field,
    // -99 where the parameter is not available.
    double GetIGDataItem(const QString &side, const QString &item) const;
    // Only "PD": the value with two decimals into the PD field of every
    // visible sheet of the side, nothing checked and nothing run.
    void SetIGDataItem(const QString &side, const QString &item, double data);
    // Sheet 99's rows of both sides from the order row.
    void SetIndivData();

    // The row handlers; key is the row ("HSA", "PD", "VNW", "PL", "FSW",
    // "OBJ", "INS").
    void IndivCBClick(Side side, const QString &key);
    void IndivNameClick(Side side, const QString &key);
    void IndivEditExit(Side side, const QString &key);

    // The value a row's edit falls back to ("0" for PL).
    static QString StandardValue(const QString &key);

private:
    bool sheetShown(Side side, int sheet) const;
    double itemOnSheet(Side side, int sheet, const QString &item) const;
    double itemOnSheet99(Side side, const QString &item) const;
    QString rowText(const QString &column) const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
