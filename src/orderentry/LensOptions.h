#pragma once

#include "ControlNames.h"

#include <QString>
#include <QVariantList>

class ControlStore;
class DbConnection;
class OrderEntry;
struct OrderEntryState;

// The options, colour, thickness request and thickness optimisation of each
// eye: the lists refilled when a box is entered, each option slot and the
// colour checked against the catalogue and the lens, a slot's name and code
// kept in step, and the thickness-optimisation option tied to its box (the
// box's tag holds the slot that carries it). Both eyes run the same code.
class LensOptions
{
public:
    explicit LensOptions(OrderEntry &entry);

    // RZuMitETEnter (slot 1) / RZuOhneETEnter (slots 2 to 6).
    void ZuEnter(Side side, int slot);
    // RZu1Change..RZu6Change (by name) and RZuC1Exit..RZuC6Exit (by code).
    void ZuChange(Side side, int slot);
    void ZuCExit(Side side, int slot);
    enum class EntryMode { ByName = 1, ByCode = 2 };
    void CheckOptEntry(Side side, EntryMode mode, int slot);
    void FarbcodeEnter(Side side);
    void FarbcodeExit(Side side);
    void ThickTypeChange(Side side);
    void ThickTypeExit(Side side);
    void ThickValueExit(Side side);
    void MDMClick(Side side);

private:
    // " AND <alias>SF6ID = ?" for every alias while a data set is in use.
    QString dataSet(QVariantList &values, const QStringList &aliases = {QString()}) const;
    // The combination rule for an option code column (as written in the statement).
    QString combinationRule(QVariantList &values, const QString &codeColumn, const QString &lensCode) const;
    QString lensCode(Side side) const;
    QString material(Side side) const;
    void error(const QString &textKey);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
