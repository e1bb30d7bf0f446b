#pragma once

#include <QString>
#include <QStringList>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The edging choices of the frame page: the edging switch with its preset
// of the edging type, the chamfer preset of "no edging", and the chain bevel
// type -> bevel position -> position value -> facet value, in which each
// choice fills, enables or resets the next and runs the next rule itself
// (a list text set by code runs nothing). Every rule compares the lists'
// texts with the translations of the current language, never positions;
// a text that matches none takes the last branch. No state of its own.
class Edging
{
public:
    explicit Edging(OrderEntry &entry);

    void CBEdgingClick();
    void EdgingTypeChange();
    void BevelTypeChange();
    void EdgingPosTypeChange();
    void EdgingPosTypeValueChange();

    // The facet value may be entered: MAIN/ENABLEFACETVALUE "1", or the
    // shop's customer number is one of the installation's list.
    bool facetValueAllowed() const;
    // The installation's FacetValueCustomers split at commas, semicolons
    // and blanks; empty when the key is missing.
    static QStringList FacetValueCustomers();

private:
    QString ini(const QString &section, const QString &key, const QString &fallback) const;
    bool is(const QString &control, const QString &key) const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
