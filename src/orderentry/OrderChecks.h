#pragma once

#include "ControlNames.h"
#include "OrderLineInput.h"

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The four message lists of the checks before saving: errors refuse the
// save, warnings are put to the operator. Findings are joined by CR LF.
struct OrderCheckLists
{
    QString rightErrors;
    QString leftErrors;
    QString rightWarnings;
    QString leftWarnings;
};

// The seven individual fitting values of one side as the catalogue check
// reads them, in its order.
struct IndividualValues
{
    double inset = 0;
    double objectDistance = 0;
    double vertexDistance = 0;
    double pantoscopicTilt = 0;
    double wrapAngle = 0;
    double pupilDistance = 0;
    double progressionLength = 0;
};

// The checks the save buttons run before an order is written: each lens
// line against its catalogue, then the rules of the pair, the shape, the
// edging, the TAN and some fitting values. They read the form's state as
// it stands, change no control and write nothing to a database; a failing
// look-up throws DbError to the caller, which saves nothing.
class OrderChecks
{
public:
    explicit OrderChecks(OrderEntry &entry);

    // Both lens lines and every rule, in order; the debug log gets one
    // line per step ("CheckOrderBeforsSave").
    OrderCheckLists CheckOrderBeforeSave();
    // The one lens line of the stock-grid page.
    QString CheckStockOrderbeforeSave();

    // What the two parts above are made of, for the callers and tests.
    IndividualValues individualValues(Side side) const;
    OrderLineInput lineOf(Side side) const;

private:
    QString text(const QString &name) const;
    double number(const QString &name) const;
    bool checked(const QString &name) const;
    bool visible(const QString &name) const;
    bool tabCounts(Side side, int tab) const;
    bool optimisationShown(Side side) const;
    QString ini(const QString &section, const QString &key, const QString &fallback) const;
    bool antiReflective(const QString &code) const;
    bool remoteEdging() const;
    void diameterRule(Side side, double margin, OrderCheckLists &lists) const;
    void grooveRule(OrderCheckLists &lists) const;
    void tanRule(OrderCheckLists &lists) const;
    void insetRule(OrderCheckLists &lists) const;
    void thicknessValueRule(OrderCheckLists &lists) const;

    OrderEntry &m_entry;
    const OrderEntryState &m_state;
    const ControlStore &m_c;
};
