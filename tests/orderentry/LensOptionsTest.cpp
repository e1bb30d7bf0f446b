/*
 * Drives the lens options of an order form through its boxes and checks which options and colours
 * are offered, what stays in a box after it is left, and which other boxes follow. A case usually
 * builds a harness, opens a new order, chooses a lens and then raises Enter or Exit on the control
 * store, or calls the handler directly. The order kind given to the harness decides which
 * combination rule applies, so several cases run the same lens through both kinds. Message boxes
 * are collected by the harness, so a silent result can be checked as well as a refusal.
 */
#include "EnginesParam.h"
#include "Helpers.h"
#include "LensChoice.h"
#include "LensOptions.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

using Kind = OrderEntryCatalogue::Kind;

// Used only for trace texts; every kind other than QXD reads as ZK4.
std::string kindName(Kind kind)
{
    return kind == Kind::QXD ? "QXD" : "ZK4";
}

// Setting the text alone is not relied on: the change handler is called directly, so that the lens
// and what depends on it are in place before a test looks at an option.
void chooseLens(OrderEntryHarness &h, Side side, const QString &name)
{
    h.c().setText(ControlName(side, u"Glascode"_s), name);
    h.entry->lens().GlascodeChange(side);
}

// The items are read after the Enter event because entering the box is what brings its list up to
// date.
QStringList enter(OrderEntryHarness &h, const QString &box)
{
    h.c().operatorEvent(ControlStore::Event::Enter, box);
    return h.c().items(box);
}

// Takes a copy, so the caller's list keeps its order. Colours are compared through this, while
// option lists are compared as they come because their order matters.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class LensOptionsOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

// Slot 1 offers anti-reflection first, slots 2-6 only the untinted options
// without; each kind's combination rule decides what a lens may have.
TEST_P(LensOptionsOnEngines, SlotListsFollowTheCombinationRuleOfEachKind)
{
    struct Case
    {
        Kind kind;
        const char16_t *lens;
        // The second list is expected of slot 2 and of slot 6 alike, the two ends of the range
        // that offers no anti-reflection.
        QStringList slot1, slot2;
    };
    const Case cases[] = {
        {Kind::QXD, u"Einstärken 1.5", {u"Superentspiegelung"_s, u"Hartschicht"_s}, {u"Hartschicht"_s}},
        {Kind::ZK4, u"Einstärken 1.5", {u"Superentspiegelung"_s, u"Dickenoptimierung"_s, u"Hartschicht"_s},
         {u"Dickenoptimierung"_s, u"Hartschicht"_s}},
        // no combination row: nothing with the QXD rule, everything not refused with the older one
        {Kind::QXD, u"Einstärken 1.6 Mineral", {}, {}},
        {Kind::ZK4, u"Einstärken 1.6 Mineral", {u"Superentspiegelung"_s, u"Hartschicht"_s}, {u"Hartschicht"_s}},
        {Kind::ZK4, u"Sondermaterial", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(kindName(c.kind) + " " + QString::fromUtf16(c.lens).toStdString());
        // A new harness for each case keeps the lens and options of the previous case out of this
        // one.
        OrderEntryHarness h(GetParam(), c.kind);
        h.openNew();
        chooseLens(h, Side::R, QString::fromUtf16(c.lens));
        EXPECT_EQ(enter(h, u"RZu1"_s), c.slot1);
        EXPECT_EQ(enter(h, u"RZu2"_s), c.slot2);
        EXPECT_EQ(enter(h, u"RZu6"_s), c.slot2);
        // An empty list is a normal answer and must not raise a message.
        EXPECT_TRUE(h.box.shown().isEmpty());
    }
}

TEST_P(LensOptionsOnEngines, ColoursByEachKindsRuleWithTheFallback)
{
    struct Case
    {
        Kind kind;
        const char16_t *lens;
        QString slotCode; // in RZuC2
        QStringList colours;
    };
    // Must stand in sorted order, since the list read from the box is sorted before the
    // comparison.
    const QStringList tint = {u"Braun 25 [B25]"_s, u"Grau 15 [G15]"_s};
    const Case cases[] = {
        {Kind::QXD, u"Einstärken 1.5", {}, tint},
        {Kind::QXD, u"Gleitsicht Komfort", {}, {}},
        {Kind::ZK4, u"Einstärken 1.5", u"HC01"_s, tint},        // the pair rule
        {Kind::ZK4, u"Gleitsicht Komfort", {}, tint},           // nothing by pairs: the fallback
        {Kind::ZK4, u"Einstärken 1.6 Mineral", {}, {}},         // a mineral lens has no tint
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(kindName(c.kind) + " " + QString::fromUtf16(c.lens).toStdString());
        OrderEntryHarness h(GetParam(), c.kind);
        h.openNew();
        chooseLens(h, Side::L, QString::fromUtf16(c.lens));
        // The code is written without an Exit event, so the colour list has to take the slot's
        // text as it stands when the colour box is entered.
        h.c().setText(u"LZuC2"_s, c.slotCode);
        EXPECT_EQ(sorted(enter(h, u"LFarbcode"_s)), c.colours);
    }
}

TEST_P(LensOptionsOnEngines, ADataSetRestrictsTheOptionAndColourReads)
{
    OrderEntryHarness h(GetParam(), Kind::QXD);
    h.openNew(true);
    // Set before the lens code is left, so that the reads after it are made under this data set.
    // The rows that belong to it carry CF1 in their names, which shows where a result came from.
    h.state().CFSF6id = u"CF1"_s;
    h.c().setText(u"RGlasC"_s, u"100001"_s);
    h.entry->lens().GlasCExit(Side::R);
    EXPECT_EQ(enter(h, u"RZu1"_s), (QStringList{u"Superentspiegelung CF1"_s, u"Hartschicht CF1"_s}));
    EXPECT_EQ(sorted(enter(h, u"RFarbcode"_s)), (QStringList{u"Braun 25 CF1 [B25]"_s, u"Grau 15 CF1 [G15]"_s}));
    // The restriction also holds for the way from code to name: HC01 has to give the data set's
    // name, not plain Hartschicht.
    h.c().setText(u"RZuC3"_s, u"HC01"_s);
    h.entry->options().ZuCExit(Side::R, 3);
    EXPECT_EQ(h.c().text(u"RZu3"_s), u"Hartschicht CF1"_s);
}

ZK_ON_BOTH_ENGINES(LensOptionsOnEngines);

// One slot checked by name or by code, on both kinds.
TEST(LensOptions, ASlotIsCheckedByNameOrCodeAndKeptInStep)
{
    struct Case
    {
        const char *name;
        int slot;
        // Says which of the slot's two boxes holds the typed text; the other one starts with
        // "old".
        LensOptions::EntryMode mode;
        QString typed;
        QString nameAfter, codeAfter;
        bool message;
    };
    using M = LensOptions::EntryMode;
    // A hit fills the partner box and leaves the typed text alone, even in another case:
    // hartschicht stays and HC01 joins it. A miss empties both boxes with one message, and blanks
    // empty both silently. Quotes or great length make a text just another unknown name.
    const Case cases[] = {
        {"name in other case", 2, M::ByName, u"hartschicht"_s, u"hartschicht"_s, u"HC01"_s, false},
        {"code", 1, M::ByCode, u"ET01"_s, u"Superentspiegelung"_s, u"ET01"_s, false},
        {"unknown code", 3, M::ByCode, u"XX99"_s, {}, {}, true},
        {"a tint is no option", 2, M::ByCode, u"FA01"_s, {}, {}, true},
        {"quotes", 2, M::ByName, u"a' OR 'x'='x"_s, {}, {}, true},
        {"300 characters", 4, M::ByName, QString(300, u'x'), {}, {}, true},
        {"blank", 5, M::ByName, u"   "_s, {}, {}, false},
    };
    for (Kind kind : {Kind::QXD, Kind::ZK4}) {
        // One harness serves all cases of a kind, so the messages are cleared and both boxes
        // rewritten for each case.
        OrderEntryHarness h(DbEngine::SQLite, kind);
        h.openNew();
        chooseLens(h, Side::R, u"Einstärken 1.5"_s);
        for (const Case &c : cases) {
            SCOPED_TRACE(kindName(kind) + " " + c.name);
            h.box.clear();
            const QString nameBox = ControlName(Side::R, u"Zu"_s, c.slot);
            const QString codeBox = ControlName(Side::R, u"ZuC"_s, c.slot);
            // "old" in the box that was not typed into proves that the check replaces or empties
            // it instead of leaving a stale partner.
            h.c().setText(nameBox, c.mode == M::ByName ? c.typed : u"old"_s);
            h.c().setText(codeBox, c.mode == M::ByCode ? c.typed : u"old"_s);
            h.c().operatorEvent(ControlStore::Event::Exit, c.mode == M::ByName ? nameBox : codeBox);
            EXPECT_EQ(h.c().text(nameBox), c.nameAfter);
            EXPECT_EQ(h.c().text(codeBox), c.codeAfter);
            // Has to stop the test on a wrong count, because the first message is read by index
            // below.
            ASSERT_EQ(h.box.shown().size(), c.message ? 1 : 0);
            if (c.message) {
                EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_ERR20"_s));
                EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_ERR21"_s));
            }
        }
    }
}

// The thickness optimisation's option and its box hold each other.
TEST(LensOptions, TheThicknessOptimisationChain)
{
    OrderEntryHarness h; // the older kind offers it for 100001
    h.openNew();
    chooseLens(h, Side::R, u"Einstärken 1.5"_s);
    ControlStore &c = h.c();
    // The rest of the test works with this code, so it ends here if the lens does not offer the
    // optimisation.
    ASSERT_EQ(h.state().RMDMCode, u"MDM1"_s);
    // A diameter typed by hand, to show that the optimisation replaces it with "opt". It does not
    // come back later: unticking leaves the box empty, not at 65.
    c.setText(u"RDurchm"_s, u"65"_s);

    c.setText(u"RZuC2"_s, u"MDM1"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"RZuC2"_s);
    EXPECT_TRUE(c.checked(u"RMDM"_s));
    // The tag holds the number of the slot that carries the option, 2 here, and goes back to 0
    // once the box is unticked.
    EXPECT_EQ(c[u"RMDM"_s].tag.toInt(), 2);
    EXPECT_EQ(c.text(u"RDurchm"_s), u"opt"_s);
    EXPECT_FALSE(c.enabled(u"RDurchm"_s));
    EXPECT_EQ(c.text(u"BTActivateMDM"_s), h.tr(u"INPUT_BT31_2"_s));
    EXPECT_EQ(c[u"BTActivateMDM"_s].colour, u"#00ff00"_s);
    // Only the side whose option was chosen is marked.
    EXPECT_TRUE(c.checked(u"CalcMDOCB_R"_s));
    EXPECT_FALSE(c.checked(u"CalcMDOCB_L"_s));

    c.setText(u"RZu3"_s, {}); // another slot emptied: no change
    c.operatorEvent(ControlStore::Event::Exit, u"RZu3"_s);
    EXPECT_TRUE(c.checked(u"RMDM"_s));
    c.setText(u"RZu2"_s, {}); // its slot emptied: unchecked
    c.operatorEvent(ControlStore::Event::Exit, u"RZu2"_s);
    EXPECT_FALSE(c.checked(u"RMDM"_s));
    EXPECT_EQ(c[u"RMDM"_s].tag.toInt(), 0);
    EXPECT_EQ(c.text(u"RDurchm"_s), QString());
    EXPECT_TRUE(c.enabled(u"RDurchm"_s));
    EXPECT_EQ(c[u"BTActivateMDM"_s].colour, u"#ff0000"_s);

    // the code in two slots, then the box unticked by hand: both slots emptied
    for (const QString &slot : {u"RZuC1"_s, u"RZuC4"_s}) {
        c.setText(slot, u"MDM1"_s);
        c.operatorEvent(ControlStore::Event::Exit, slot);
    }
    EXPECT_TRUE(c.checked(u"RMDM"_s));
    c.setText(u"RZuC6"_s, u"MDM1"_s); // slot 6 is not looked at
    // No event is raised here: changing the box is enough to set off the emptying of the slots.
    c.setChecked(u"RMDM"_s, false);
    for (const QString &slot : {u"RZuC1"_s, u"RZuC4"_s, u"RZu1"_s, u"RZu4"_s})
        EXPECT_EQ(c.text(slot), QString()) << slot.toStdString();
    EXPECT_EQ(c.text(u"RZuC6"_s), u"MDM1"_s);
    EXPECT_EQ(c.text(u"BTActivateMDM"_s), h.tr(u"INPUT_BT31"_s));
    EXPECT_TRUE(h.box.shown().isEmpty());
}

TEST(LensOptions, ColourCheckOnLeavingTheBox)
{
    struct Case
    {
        const char *name;
        QString lens, text;
        // False means that the box is emptied and one message shown; true means that the text
        // stays exactly as typed.
        bool kept;
    };
    // The name before the first bracket decides, without regard to case, and a bracket is
    // required: "Grau 15" alone is refused although the colour is known.
    const Case cases[] = {
        {"known", u"Einstärken 1.5"_s, u"grau 15 [XYZ]"_s, true}, // the code in brackets is not checked
        {"without bracket", u"Einstärken 1.5"_s, u"Grau 15"_s, false},
        {"unknown", u"Einstärken 1.5"_s, u"Pink [P1]"_s, false},
        {"two brackets", u"Einstärken 1.5"_s, u"Grau 15 [G15] [x]"_s, true},
        {"empty", u"Einstärken 1.5"_s, u"  "_s, true},
        {"mineral lens", u"Einstärken 1.6 Mineral"_s, u"Grau 15 [G15]"_s, false},
        {"no material column", u"Sondermaterial"_s, u"Grau 15 [G15]"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrderEntryHarness h;
        h.openNew();
        chooseLens(h, Side::R, c.lens);
        h.c().setText(u"RFarbcode"_s, c.text);
        h.c().operatorEvent(ControlStore::Event::Exit, u"RFarbcode"_s);
        EXPECT_EQ(h.c().text(u"RFarbcode"_s), c.kept ? c.text : QString());
        ASSERT_EQ(h.box.shown().size(), c.kept ? 0 : 1);
        if (!c.kept) {
            EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_ERR33"_s));
        }
    }
    OrderEntryHarness none; // without a lens code nothing is checked
    none.c().setText(u"RFarbcode"_s, u"Pink"_s);
    // Called directly on a harness where no order was opened and no lens chosen.
    none.entry->options().FarbcodeExit(Side::R);
    EXPECT_TRUE(none.box.shown().isEmpty());
}

TEST(LensOptions, ThicknessRequestOfBothEyes)
{
    OrderEntryHarness h;
    h.setIni(u"MAIN"_s, u"AUTOMDR"_s, u"JA"_s);
    h.openNew();
    chooseLens(h, Side::R, u"Einstärken 1.5"_s);
    ControlStore &c = h.c();
    // Index 0 is the empty entry and means no request; the tests below rely on 1 and 2 being real
    // types.
    const QStringList types = {QString(), u"Randdicke"_s, u"Mittendicke"_s};
    c.setItems(u"RThickType"_s, types);
    c.setItems(u"LThickType"_s, types);
    // The value is typed with a comma but written back with the locale's own decimal point, so the
    // expected text is built from the locale.
    const QString point = QLocale().decimalPoint();

    c.setIndex(u"RThickType"_s, 2);
    c.operatorEvent(ControlStore::Event::Change, u"RThickType"_s);
    EXPECT_EQ(c.index(u"LThickType"_s), 0) << "the other eye has no request: left alone";
    // With a request on both eyes, the eye that raises the event wins: first the right one's 2
    // goes to the left, then the left one's 1 to the right.
    c.setIndex(u"LThickType"_s, 1);
    c.operatorEvent(ControlStore::Event::Change, u"RThickType"_s);
    EXPECT_EQ(c.index(u"LThickType"_s), 2);
    c.setIndex(u"LThickType"_s, 1);
    c.operatorEvent(ControlStore::Event::Change, u"LThickType"_s);
    EXPECT_EQ(c.index(u"RThickType"_s), 1);

    c.setText(u"RThickValue"_s, u"2,5"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"RThickValue"_s);
    EXPECT_EQ(c.text(u"RThickValue"_s).trimmed(), u"2"_s + point + u"5"_s);
    EXPECT_TRUE(c.checked(u"RMDM"_s)) << "AUTOMDR with the optimisation offered";

    c.setText(u"RThickValue"_s, u"0"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"RThickValue"_s);
    EXPECT_EQ(c.index(u"RThickType"_s), 0) << "a value of 0 is no request";

    c.setIndex(u"LThickType"_s, 0);
    c.setText(u"LThickValue"_s, u"3"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"LThickValue"_s);
    EXPECT_EQ(StrToFloatSafe(c.text(u"LThickValue"_s)), 0.0) << "a value without a type becomes zero";
    // Written after the value box was left, so that only leaving the type box can reset it.
    c.setText(u"LThickValue"_s, u"4"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"LThickType"_s);
    EXPECT_EQ(c.text(u"LThickValue"_s), u"0.0"_s);
}

} // namespace
