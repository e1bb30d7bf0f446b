#pragma once

#include "ControlNames.h"

#include <QList>
#include <QString>

class ControlStore;
class OrderEntry;

// What a field of the individual-parameter tabs 1 to 29 accepts when the
// operator leaves it.
struct FieldRule
{
    enum class Kind {
        Range,  // low <= v <= high
        Fixed,  // v == low
        Choice, // v is 20, 25 or 30
        Whole,  // a range, and v has no fractional part
        Gated,  // a range tested only while the field's box is ticked
    };
    int tab = 0;
    QString family; // HSA, Inklination, Wrap, PD, H, Naehe, Mitte, Ferne, GravAng
    char side = 'B'; // 'B' both sides, else 'R' or 'L'
    Kind kind = Kind::Range;
    double low = 0;
    double high = 0;
    QString reset; // the text a failed field gets

    bool appliesTo(Side s) const { return side == 'B' || side == sideLetter(s).toLatin1(); }
    bool accepts(double value, bool gateTicked) const;
};

// What follows the check: the copy of the text to the other side's field,
// the copy of a passed PD into the frame data, the recalculation.
struct FieldFollowUp
{
    enum class Recalc { None, Last, First };
    QString family;
    QList<int> tabs; // empty: every tab
    char side = 'B';
    bool mirror = false;
    bool framePd = false; // after a pass only
    Recalc recalc = Recalc::None;

    bool appliesTo(int tab, Side s) const
    {
        return (tabs.isEmpty() || tabs.contains(tab)) && (side == 'B' || side == sideLetter(s).toLatin1());
    }
};

// The double-click default of a family.
struct FieldDefault
{
    QString handler; // HSASetStandard, ...
    QString family;
    QString text;
    QList<int> tabs;
};

// The checks of the individual-parameter fields of tabs 1 to 29, as tables
// read by one exit handler; the live copy to the other side while typing
// on tab 1; the defaults written on a double click; the object-distance and
// inset boxes of tabs 11, 19, 24 and 29, whose changes run each other's
// click handlers until a state stays as it was.
//
// A failed check shows the input-error message (OK only) and then puts the
// rule's reset text into the field; the follow-up runs with whatever text
// the field holds then. Nothing here writes the order row.
class IndividualChecks
{
public:
    explicit IndividualChecks(OrderEntry &entry);

    static const QList<FieldRule> &Rules();
    static const QList<FieldFollowUp> &FollowUps();
    static const QList<FieldDefault> &Defaults();
    // The rule of a field (nullptr for none), and the tab and family the
    // field name stands for.
    static const FieldRule *RuleOf(int tab, const QString &family, Side side);
    static const FieldFollowUp *FollowUpOf(int tab, const QString &family, Side side);

    // The exit check of a field of a tab under the rule of that tab (the
    // PD fields of tab 20 are checked by tab 19's handlers with tab 19's
    // rule).
    void exitCheck(const QString &field, int tab, const QString &family, Side side);
    // A character typed into a mirrored field of tab 1, before it lands.
    void keyPress(const QString &field, QChar key);
    // Writes the default of the handler into the edit (tab 99's edits too).
    void setStandard(const QString &handler, const QString &edit);
    // The box handlers of tabs 11, 19, 24 and 29.
    void objectBoxClick(int tab, Side side);
    void insetBoxClick(int tab, Side side);

private:
    void registerExits();
    void registerKeysAndDefaults();
    void registerBoxes();

    OrderEntry &m_entry;
    ControlStore &m_c;
};
