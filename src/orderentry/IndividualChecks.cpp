/*
 * Checks numeric fields of the numbered tabs when they are left and copies many of the values to
 * the other side. Fixed tables drive this: Rules says what a field accepts and its reset text,
 * FollowUps what comes after the check, Defaults what a double click fills in. The constructor
 * binds the handlers in the control store. On exit, exitCheck looks up the rule, resets a refused
 * value and then runs the follow-up. Tick boxes on tabs 11, 19, 24 and 29 show or hide the fields
 * that belong to them.
 */
#include "IndividualChecks.h"

#include "FramePageOps.h"
#include "Helpers.h"
#include "IndividualTabInventory.h"
#include "MessageBox.h"
#include "OrderEntry.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using K = FieldRule::Kind;
using R = FieldFollowUp::Recalc;

const QString kDefaultHint = u"Doppelklick für Standardwert"_s;

// Tab 1 is passed to ControlName as 0, the other tabs by their own number. Names of tab fields
// should be made here, so that the registered events and the later reads and writes meet the same
// control.
QString fieldName(Side side, const QString &family, int tab)
{
    return ControlName(side, family, tab == 1 ? 0 : tab);
}

QString objectBox(Side side, int tab)
{
    return SuffixName(side, u"CBObj"_s, tab);
}

QString insetBox(Side side, int tab)
{
    return SuffixName(side, u"CBInset"_s, tab);
}

// The reset text is written without being tested, so it may lie outside the limits, as 0.0 does
// for a PD of 20 to 40.
FieldRule range(int tab, const QString &family, double low, double high, const QString &reset = u"0.0"_s,
                char side = 'B')
{
    return {tab, family, side, K::Range, low, high, reset};
}

FieldRule whole(int tab, const QString &family, double low, double high, char side = 'B')
{
    return {tab, family, side, K::Whole, low, high, u"0.0"_s};
}

FieldRule gated(int tab, const QString &family, double low, double high)
{
    return {tab, family, 'B', K::Gated, low, high, u"0.0"_s};
}

FieldRule fixed(int tab, const QString &family, double value, const QString &reset, char side = 'B')
{
    return {tab, family, side, K::Fixed, value, value, reset};
}

// Vertex distance, tilt, wrap and PD of the tabs that share 8-20, 0-15, 0-28, 20-40.
void common(QList<FieldRule> &rules, int tab)
{
    rules += {range(tab, u"HSA"_s, 8, 20), range(tab, u"Inklination"_s, 0, 15), range(tab, u"Wrap"_s, 0, 28),
              range(tab, u"PD"_s, 20, 40)};
}

// The wider ranges of tabs 5, 8 and 10.
void wide(QList<FieldRule> &rules, int tab)
{
    rules += {range(tab, u"HSA"_s, 7, 30), range(tab, u"Inklination"_s, 0, 25), range(tab, u"Wrap"_s, 0, 45),
              range(tab, u"PD"_s, 15, 40)};
}

void fixedFrame(QList<FieldRule> &rules, int tab)
{
    rules += {fixed(tab, u"HSA"_s, 14, u"14.0"_s), fixed(tab, u"Wrap"_s, 5, u"5.0"_s)};
}

// RuleOf takes the first row that fits, so a tab whose sides differ needs an R row and an L row
// instead of one for both: on tab 19 an H of 11 passes on the left and is refused on the right.
// registerExits binds a handler for each row, so a new rule needs no registration of its own.
QList<FieldRule> buildRules()
{
    QList<FieldRule> r;
    r += {range(1, u"HSA"_s, 0, 99, u"13"_s), range(1, u"Inklination"_s, 0, 99, u"7"_s),
          range(1, u"Ferne"_s, 0, 12), range(1, u"Mitte"_s, 0, 12), range(1, u"Naehe"_s, 0, 12)};

    fixedFrame(r, 2);
    r += {fixed(2, u"Inklination"_s, 8, u"8.0"_s), fixed(2, u"PD"_s, 32, u"32.0"_s),
          fixed(2, u"Naehe"_s, 380, u"380"_s)};

    common(r, 3);
    r += {whole(3, u"H"_s, 13, 20), fixed(3, u"Naehe"_s, 380, u"380"_s)};
    r += range(4, u"PD"_s, 15, 40);
    wide(r, 5);
    r += {whole(5, u"H"_s, 14, 20), range(5, u"Naehe"_s, 200, 480)};
    common(r, 6);
    r += FieldRule{7, u"GravAng"_s, 'B', K::Choice, 20, 30, u"0.0"_s};
    wide(r, 8);
    r += FieldRule{8, u"GravAng"_s, 'B', K::Choice, 20, 30, u"0.0"_s};
    wide(r, 10);
    common(r, 11);
    r += {whole(11, u"H"_s, 13, 20), gated(11, u"Naehe"_s, 200, 480), gated(11, u"Mitte"_s, 0, 5)};
    common(r, 12);
    r += {whole(12, u"H"_s, 13, 20), range(12, u"Naehe"_s, 200, 480)};
    common(r, 13);
    r += {whole(13, u"H"_s, 12, 20), range(13, u"Naehe"_s, 200, 480), range(13, u"Mitte"_s, 0, 5)};

    fixedFrame(r, 14);
    r += {fixed(14, u"Inklination"_s, 8, u"8.0"_s, 'R'), fixed(14, u"Inklination"_s, 8, u"0.0"_s, 'L'),
          range(14, u"PD"_s, 20, 40), range(14, u"Naehe"_s, 200, 480)};
    common(r, 15);
    r += fixed(15, u"Naehe"_s, 380, u"380"_s);
    common(r, 16);
    r += range(16, u"Naehe"_s, 200, 480, u"0"_s);
    fixedFrame(r, 17);
    r += {fixed(17, u"Inklination"_s, 8, u"8.0"_s), range(17, u"PD"_s, 20, 40),
          fixed(17, u"Naehe"_s, 380, u"380"_s)};

    r += {range(19, u"PD"_s, 20, 40), whole(19, u"H"_s, 12, 20, 'R'), whole(19, u"H"_s, 11, 20, 'L'),
          gated(19, u"Naehe"_s, 200, 480), gated(19, u"Mitte"_s, 0, 5)};
    r += {range(21, u"PD"_s, 20, 40), range(21, u"Naehe"_s, 380, 900, u"0"_s)};
    common(r, 23);
    r += range(23, u"Naehe"_s, 380, 900, u"0"_s);
    // the object distance and inset of 24 and 29 are tested whatever their boxes show
    common(r, 24);
    r += {whole(24, u"H"_s, 12, 20), range(24, u"Naehe"_s, 200, 480), range(24, u"Mitte"_s, 0, 5)};
    common(r, 26);
    r += range(26, u"Naehe"_s, 380, 900, u"0"_s);
    common(r, 29);
    r += {whole(29, u"H"_s, 13, 18), range(29, u"Naehe"_s, 200, 480), range(29, u"Mitte"_s, 0, 5)};
    return r;
}

// The tabs come from the sheet inventory, so a number without a sheet is left out, and sheets
// above 29 are ignored.
QList<int> tabsFrom(int first)
{
    QList<int> tabs;
    for (int tab : IndividualTabs::SheetNumbers()) {
        if (tab >= first && tab <= 29)
            tabs.append(tab);
    }
    return tabs;
}

// On tab 3 the left PD meets the first row and goes to the frame PD without a recalculation, while
// the right PD falls through to the later PD row and recalculates. A general row placed above a
// special one would hide it.
QList<FieldFollowUp> buildFollowUps()
{
    const QList<int> from2 = tabsFrom(2);
    const QList<int> from3 = tabsFrom(3);
    // the first row that matches holds, so the two left fields of tab 3 that
    // differ from their twins come first
    return {
        {u"PD"_s, {3}, 'L', false, true, R::None},
        {u"H"_s, {3}, 'L', true, false, R::First},
        {u"HSA"_s, {1}, 'B', false, false, R::None},
        {u"HSA"_s, from2, 'B', true, false, R::None},
        {u"Inklination"_s, {}, 'B', true, false, R::None},
        {u"Wrap"_s, {}, 'B', true, false, R::None},
        {u"Naehe"_s, {}, 'B', true, false, R::None},
        {u"Ferne"_s, {1}, 'B', true, false, R::None},
        {u"Mitte"_s, {1}, 'B', true, false, R::None},
        // the insets stay on their side, tab 11's like the others
        {u"Mitte"_s, {11, 13, 19, 24, 29}, 'B', false, false, R::None},
        {u"PD"_s, {2}, 'B', false, false, R::None},
        {u"PD"_s, from3, 'B', false, true, R::Last},
        {u"H"_s, {3, 11, 12, 13, 19, 24, 29}, 'B', true, false, R::Last},
        {u"H"_s, {5}, 'B', false, false, R::None},
        {u"GravAng"_s, {}, 'B', true, false, R::Last},
    };
}

} // namespace

bool FieldRule::accepts(double value, bool gateTicked) const
{
    switch (kind) {
    case Kind::Range:
        return value >= low && value <= high;
    case Kind::Fixed:
        // An exact comparison works because the fixed values are whole numbers, which a double
        // holds exactly: 14 and 14.0 give the same value.
        return value == low;
    case Kind::Choice:
        // low and high are not used for this kind: 22 lies between 20 and 30 and is still refused.
        return value == 20 || value == 25 || value == 30;
    case Kind::Whole:
        return value >= low && value <= high && value == std::floor(value);
    case Kind::Gated:
        return !gateTicked || (value >= low && value <= high);
    }
    return false;
}

// Built on the first call and unchanged afterwards, so the indexes held by the exit handlers and
// the pointers returned by RuleOf stay valid.
const QList<FieldRule> &IndividualChecks::Rules()
{
    static const QList<FieldRule> rules = buildRules();
    return rules;
}

const QList<FieldFollowUp> &IndividualChecks::FollowUps()
{
    static const QList<FieldFollowUp> followUps = buildFollowUps();
    return followUps;
}

// The texts equal the values of the fixed rules (HSA 14, PD 32, Inklination 8, Wrap 5, Naehe 380)
// and lie inside the ranges of the listed tabs, so a filled-in standard passes when the field is
// left. A change to either table has to keep this.
const QList<FieldDefault> &IndividualChecks::Defaults()
{
    static const QList<FieldDefault> defaults = [] {
        const QList<int> from2 = tabsFrom(2);
        return QList<FieldDefault>{
            {u"HSASetStandard"_s, u"HSA"_s, u"14"_s, from2},
            {u"PDSetStandard"_s, u"PD"_s, u"32"_s, from2},
            {u"InklinationSetStandard"_s, u"Inklination"_s, u"8"_s, from2},
            {u"WrapSetStandard"_s, u"Wrap"_s, u"5"_s, from2},
            {u"ObjektabstandSetStandard"_s, u"Naehe"_s, u"380"_s, from2},
            {u"InsetSetStandard"_s, u"Mitte"_s, u"2.5"_s, {11, 13, 19, 24, 29}},
        };
    }();
    return defaults;
}

const FieldRule *IndividualChecks::RuleOf(int tab, const QString &family, Side side)
{
    for (const FieldRule &rule : Rules()) {
        if (rule.tab == tab && rule.family == family && rule.appliesTo(side))
            return &rule;
    }
    return nullptr;
}

const FieldFollowUp *IndividualChecks::FollowUpOf(int tab, const QString &family, Side side)
{
    for (const FieldFollowUp &followUp : FollowUps()) {
        if (followUp.family == family && followUp.appliesTo(tab, side))
            return &followUp;
    }
    return nullptr;
}

IndividualChecks::IndividualChecks(OrderEntry &entry)
    : m_entry(entry)
    , m_c(entry.controls())
{
    registerExits();
    registerKeysAndDefaults();
    registerBoxes();
}

void IndividualChecks::registerExits()
{
    const QList<FieldRule> &rules = Rules();
    for (int index = 0; index < int(rules.size()); ++index) {
        const FieldRule &rule = rules[index];
        for (Side side : {Side::R, Side::L}) {
            if (!rule.appliesTo(side))
                continue;
            const QString field = fieldName(side, rule.family, rule.tab);
            const QString handler = field + u"Exit"_s;
            // the rule by its place in the fixed table: a handler this small
            // is held by the function itself, without an allocation each
            m_c.define(handler, [this, index, side] {
                const FieldRule &rule = Rules()[index];
                // a shared handler acts on the field being left
                const QString sender = m_c.sender();
                exitCheck(sender.isEmpty() ? fieldName(side, rule.family, rule.tab) : sender, rule.tab, rule.family,
                          side);
            });
            m_c.on(ControlStore::Event::Exit, field, handler);
            // Tab 20 has no rule of its own. Its PD runs the handler of tab 19, where the sender
            // names the field: 45 entered on tab 20 is outside 20 to 40, so the field on tab 20 is
            // the one reset to 0.0.
            if (rule.tab == 19 && rule.family == u"PD")
                m_c.on(ControlStore::Event::Exit, fieldName(side, rule.family, 20), handler);
        }
    }
}

void IndividualChecks::registerKeysAndDefaults()
{
    for (Side side : {Side::R, Side::L}) {
        for (const QString &stem : {u"Ferne"_s, u"Mitte"_s, u"Naehe"_s, u"Inklination"_s}) {
            const QString field = ControlName(side, stem);
            const QString handler = field + u"KeyPress"_s;
            m_c.define(handler, [this, field] { keyPress(field, m_c.key()); });
            m_c.on(ControlStore::Event::KeyPress, field, handler);
        }
    }
    for (const FieldDefault &def : Defaults()) {
        const QString handler = def.handler;
        // One handler serves all listed tabs and both sides, so it needs the sender to know which
        // field to fill and does nothing without one.
        m_c.define(handler, [this, handler] {
            if (!m_c.sender().isEmpty())
                setStandard(handler, m_c.sender());
        });
        for (int tab : def.tabs) {
            for (Side side : {Side::R, Side::L}) {
                const QString field = fieldName(side, def.family, tab);
                if (!m_c.has(field))
                    continue;
                m_c.on(ControlStore::Event::DblClick, field, handler);
                m_c.setHint(field, kDefaultHint);
            }
        }
    }
}

void IndividualChecks::registerBoxes()
{
    for (int tab : {11, 19, 24, 29}) {
        for (Side side : {Side::R, Side::L}) {
            // the boxes start unticked, so their fields start hidden
            m_c.setVisible(fieldName(side, u"Naehe"_s, tab), false);
            m_c.setVisible(fieldName(side, u"Mitte"_s, tab), false);
            const QString obj = objectBox(side, tab);
            const QString inset = insetBox(side, tab);
            m_c.define(obj + u"Click"_s, [this, tab, side] { objectBoxClick(tab, side); });
            m_c.on(ControlStore::Event::Click, obj, obj + u"Click"_s);
            m_c.define(inset + u"Click"_s, [this, tab, side] { insetBoxClick(tab, side); });
            m_c.on(ControlStore::Event::Click, inset, inset + u"Click"_s);
        }
    }
}

// A refused value is replaced first, and the follow-up then works on the new text. On tab 3 an HSA
// of 25 on the right exceeds 20 and becomes 0.0, and the left side receives 0.0 as well. A field
// without a rule gets no follow-up either.
void IndividualChecks::exitCheck(const QString &field, int tab, const QString &family, Side side)
{
    const FieldRule *rule = RuleOf(tab, family, side);
    if (!rule)
        return;
    bool gate = false;
    if (rule->kind == FieldRule::Kind::Gated)
        gate = m_c.checked(family == u"Naehe" ? objectBox(side, tab) : insetBox(side, tab));
    const bool passed = rule->accepts(StrToFloatSafe(m_c.text(field)), gate);
    if (!passed) {
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s), m_entry.tr(u"INPUT_ERR19"_s),
                         MessageBox::Ok, MessageBox::Ok);
        m_c.setText(field, rule->reset);
    }

    const FieldFollowUp *followUp = FollowUpOf(tab, family, side);
    if (!followUp)
        return;
    const QString text = m_c.text(field);
    // With First the calculation runs before the other side gets the new text; with Last it runs
    // once the mirrored value is in place.
    if (followUp->recalc == FieldFollowUp::Recalc::First)
        m_entry.frame().Rechnen();
    if (followUp->mirror)
        m_c.setText(fieldName(otherSide(side), family, tab), text);
    // The frame PD takes accepted values alone, so a reset text does not overwrite it.
    if (followUp->framePd && passed)
        m_c.setText(side == Side::R ? u"FRPD_R"_s : u"FRPD_L"_s, text);
    if (followUp->recalc == FieldFollowUp::Recalc::Last)
        m_entry.frame().Rechnen();
}

// The pressed key is appended to the field's text: with 38 in the right Naehe, the key 0 puts 380
// into the left. The first letter of the name gives the side, and the rest is reused to name the
// twin field.
void IndividualChecks::keyPress(const QString &field, QChar key)
{
    // Enter moves on; backspace, tab and the other control keys would only
    // put a control character into the other side's text
    if (key.unicode() < 32 || key.unicode() == 127)
        return;
    const Side side = field.startsWith(u'R') ? Side::R : Side::L;
    m_c.setText(ControlName(otherSide(side), field.mid(1)), m_c.text(field) + key);
}

// Writes the text without calling exitCheck, so mirroring and recalculation are not part of this
// step.
void IndividualChecks::setStandard(const QString &handler, const QString &edit)
{
    for (const FieldDefault &def : Defaults()) {
        if (def.handler == handler) {
            m_c.setText(edit, def.text);
            return;
        }
    }
}

// How the two boxes of a side depend on each other differs by tab. On 11 ticking one clears the
// other, yet both may be off; on 19 one is the opposite of the other, so unticking the object box
// ticks the inset box; on 24 and 29 they are independent. The clicked box's state is copied to the
// other side as well.
void IndividualChecks::objectBoxClick(int tab, Side side)
{
    const Side other = otherSide(side);
    const QString obj = objectBox(side, tab);
    const QString inset = insetBox(side, tab);
    const bool ticked = m_c.checked(obj);
    m_c.setVisible(fieldName(side, u"Naehe"_s, tab), ticked);
    if (tab == 11) {
        if (ticked)
            m_c.setChecked(inset, false);
        m_c.setChecked(objectBox(other, tab), ticked);
    } else if (tab == 19) {
        m_c.setChecked(inset, !ticked);
        // Both boxes are read back after this side is settled, so the other side copies the final
        // pair.
        m_c.setChecked(objectBox(other, tab), m_c.checked(obj));
        m_c.setChecked(insetBox(other, tab), m_c.checked(inset));
    } else {
        m_c.setChecked(objectBox(other, tab), ticked);
    }
}

// Works like objectBoxClick with the roles exchanged: ticking the right inset box on tab 19
// unticks the right object box, and the left side ends with inset on and object off.
void IndividualChecks::insetBoxClick(int tab, Side side)
{
    const Side other = otherSide(side);
    const QString obj = objectBox(side, tab);
    const QString inset = insetBox(side, tab);
    const bool ticked = m_c.checked(inset);
    m_c.setVisible(fieldName(side, u"Mitte"_s, tab), ticked);
    if (tab == 11) {
        if (ticked)
            m_c.setChecked(obj, false);
        m_c.setChecked(insetBox(other, tab), ticked);
    } else if (tab == 19) {
        m_c.setChecked(obj, !ticked);
        m_c.setChecked(objectBox(other, tab), m_c.checked(obj));
        m_c.setChecked(insetBox(other, tab), m_c.checked(inset));
    } else {
        m_c.setChecked(insetBox(other, tab), ticked);
    }
}
