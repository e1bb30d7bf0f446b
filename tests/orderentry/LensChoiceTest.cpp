/*
 * Tests how choosing a lens by name, code, picker or advisor changes the order form. Each test
 * builds its own OrderEntryHarness on a test catalogue, opens an order, writes into a control and
 * then fires the event an operator would cause, or calls the lens handler directly. Results are
 * read from the controls, the order state, the recorded frame calls, the recalculation counter and
 * the message box. Values under Init lie outside the harness and are set before the lens choice
 * that depends on them.
 */
#include "EnginesParam.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "LensChoice.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = OrderEntryCatalogue::Kind;

// Used in trace texts, so that a failure in a loop over both kinds tells which one it was.
std::string kindName(Kind kind)
{
    return kind == Kind::QXD ? "QXD" : "ZK4";
}

// A new standard order, then the lens typed into an eye's name box and
// the box left.
void chooseByName(OrderEntryHarness &h, Side side, const QString &name)
{
    // The text has to be in place before the Exit event, which starts the look-up. The order must
    // already be open.
    h.c().setText(ControlName(side, u"Glascode"_s), name);
    h.c().operatorEvent(ControlStore::Event::Exit, ControlName(side, u"Glascode"_s));
}

// The way in from the other box: the code is typed, and leaving the box fills the name or empties
// both boxes.
void chooseByCode(OrderEntryHarness &h, Side side, const QString &code)
{
    h.c().setText(ControlName(side, u"GlasC"_s), code);
    h.c().operatorEvent(ControlStore::Event::Exit, ControlName(side, u"GlasC"_s));
}

// What is typed into one box and what both boxes hold after it is left. An empty expected code
// means that no lens was found.
struct CodeCase
{
    const char *name;
    QString typed;
    QString code;     // in the code box afterwards
    QString lensName; // in the name box afterwards
};

// Both eyes, both catalogue kinds: names in other letter case, codes too
// short or too long, codes nothing has, text that would change a statement.
TEST(LensChoice, NamesAndCodesFindTheLensAsTheCatalogueWritesIt)
{
    // A name that is not found empties the code box but stays in the name box as typed. A name
    // that is found is replaced by the catalogue's own spelling.
    const CodeCase byName[] = {
        {"other letter case", u"gleitsicht KOMFORT"_s, u"200001"_s, u"Gleitsicht Komfort"_s},
        {"umlaut in other case", u"EINSTÄRKEN 1.5"_s, u"100001"_s, u"Einstärken 1.5"_s},
        {"quote", u"x' OR '1'='1"_s, {}, u"x' OR '1'='1"_s},
        {"wildcards", u"%_%"_s, {}, u"%_%"_s},
        {"control characters", u"Bifokal\t28\x01"_s, {}, u"Bifokal\t28\x01"_s},
    };
    // Codes are brought to six characters: 123 becomes 000123, 1000019 is found by its first six
    // as 100001, and X100001 by its last six. For 1234567 neither 123456 nor 234567 exists, so
    // both boxes end up empty, unlike a name that is not found.
    const CodeCase byCode[] = {
        {"exact", u"300001"_s, u"300001"_s, u"Bifokal 28"_s},
        {"short, zeros in front", u"123"_s, u"000123"_s, u"Kurzcode Einstärken"_s},
        {"long, its first six", u"1000019"_s, u"100001"_s, u"Einstärken 1.5"_s},
        {"long, its last six", u"X100001"_s, u"100001"_s, u"Einstärken 1.5"_s},
        {"unknown", u"1234567"_s, {}, {}},
        {"quote", u"1' --"_s, {}, {}},
        {"control characters", u"30\n0001"_s, {}, {}},
        {"very long", QString(200, u'9'), {}, {}},
    };
    // A new harness for each kind, so that no lens or list from one catalogue is left over for the
    // other.
    for (Kind kind : {Kind::ZK4, Kind::QXD}) {
        OrderEntryHarness h(DbEngine::SQLite, kind);
        h.openNew();
        for (Side side : {Side::R, Side::L}) {
            for (const CodeCase &cc : byName) {
                SCOPED_TRACE(kindName(kind) + ", name " + cc.name);
                // Without this the code found by the case before, such as 100001 from the umlaut
                // row, could pass for a result of this one.
                h.c().setText(ControlName(side, u"GlasC"_s), {});
                chooseByName(h, side, cc.typed);
                EXPECT_EQ(h.c().text(ControlName(side, u"GlasC"_s)), cc.code);
                EXPECT_EQ(h.c().text(ControlName(side, u"Glascode"_s)), cc.lensName);
            }
            for (const CodeCase &cc : byCode) {
                SCOPED_TRACE(kindName(kind) + ", code " + cc.name);
                chooseByCode(h, side, cc.typed);
                EXPECT_EQ(h.c().text(ControlName(side, u"GlasC"_s)), cc.code);
                EXPECT_EQ(h.c().text(ControlName(side, u"Glascode"_s)), cc.lensName);
            }
        }
        // An unknown lens is no error. A failed database read would have put a message here, so
        // this also shows that quotes and control characters did not break a statement.
        EXPECT_TRUE(h.box.shown().isEmpty());
    }
}

TEST(LensChoice, ALensFillsItsDiametersMaterialAndFirstLists)
{
    OrderEntryHarness h;
    h.openNew();
    // The left eye goes first while the right has no lens, which makes the one-sided state visible
    // in the frame call checked below.
    chooseByName(h, Side::L, u"Einstärken 1.6 Mineral"_s);
    const OrderEntryState &s = h.state();
    EXPECT_EQ(h.c().items(u"LDurchm"_s), (QStringList{u"65"_s, u"70"_s}));
    EXPECT_EQ(s.LSphStufe[1], 50) << "the last diameter's step";
    EXPECT_EQ(s.MaterialL, 1);
    EXPECT_EQ(s.MaterialFeldNameL, u"SILIKAT"_s);
    EXPECT_EQ(s.IndexL, 16000);
    // mineral: no tint; slot 1 with anti-reflection, slots 2-6 without
    EXPECT_TRUE(h.c().items(u"LFarbcode"_s).isEmpty());
    EXPECT_EQ(h.c().items(u"LZu1"_s), (QStringList{u"Dickenoptimierung"_s, u"Hartschicht"_s, u"Nur per Fax"_s,
                                                    u"Superentspiegelung"_s}));
    EXPECT_EQ(h.c().items(u"LZu4"_s), (QStringList{u"Dickenoptimierung"_s, u"Hartschicht"_s, u"Nur per Fax"_s}));
    EXPECT_EQ(h.c().items(u"FrameMaterial"_s).size(), 5);
    EXPECT_FALSE(h.c().enabled(u"EdgingPolish"_s)) << "mineral lenses are not polished";
    // The right code comes first and the left second; an eye without a lens leaves its place
    // empty. The later call, with both eyes filled, reads 100001,100002.
    EXPECT_TRUE(h.frame().calls().contains(u"SetDFROpt(,100002)"_s));

    chooseByName(h, Side::R, u"Einstärken 1.5"_s);
    EXPECT_EQ(h.c().items(u"RFarbcode"_s), (QStringList{u"Braun 25 [B25]"_s, u"Grau 15 [G15]"_s}));
    EXPECT_EQ(h.c().items(u"RZu1"_s), (QStringList{u"Dickenoptimierung"_s, u"Hartschicht"_s, u"Nur per Fax"_s,
                                                    u"Superentspiegelung"_s}))
        << "a pure tint is no option of slot 1";
    // The left eye still holds the mineral lens that switched this box off, yet choosing the right
    // lens switches it on again: the lens chosen last decides.
    EXPECT_TRUE(h.c().enabled(u"EdgingPolish"_s));
    EXPECT_TRUE(h.frame().calls().contains(u"SetDFROpt(100001,100002)"_s));

    // polycarbonate leaves the frame materials and the polish box alone;
    // a material outside 1-4 has no option column: empty lists
    h.c().setItems(u"FrameMaterial"_s, {u"x"_s});
    h.c().setEnabled(u"EdgingPolish"_s, false);
    chooseByName(h, Side::R, u"Polycarbonat Sport"_s);
    EXPECT_EQ(h.c().items(u"FrameMaterial"_s), QStringList{u"x"_s});
    EXPECT_FALSE(h.c().enabled(u"EdgingPolish"_s));
    // The lists must become empty, not keep the entries of the lens chosen before.
    chooseByName(h, Side::R, u"Sondermaterial"_s);
    EXPECT_EQ(h.state().MaterialFeldNameR, QString());
    EXPECT_TRUE(h.c().items(u"RZu1"_s).isEmpty());
    EXPECT_TRUE(h.c().items(u"RFarbcode"_s).isEmpty());
    EXPECT_TRUE(h.box.shown().isEmpty());
}

// Thickness optimisation: with the QXD rule only a deliverable combination
// offers it, with the older rule any lens not listed as undeliverable.
TEST(LensChoice, ThicknessOptimisationIsOfferedByTheCatalogueKindsRule)
{
    struct Case
    {
        Kind kind;
        const char16_t *lens;
        bool offered;
    };
    // Einstärken 1.5 tells the two rules apart: it is offered under ZK4 and not under QXD. The
    // other two lenses give the same answer under both.
    const Case cases[] = {
        {Kind::QXD, u"Gleitsicht Komfort", true},  {Kind::QXD, u"Einstärken 1.5", false},
        {Kind::QXD, u"Einstärken 1.6 Mineral", false}, {Kind::ZK4, u"Gleitsicht Komfort", true},
        {Kind::ZK4, u"Einstärken 1.5", true},      {Kind::ZK4, u"Einstärken 1.6 Mineral", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(kindName(c.kind) + " " + QString::fromUtf16(c.lens).toStdString());
        OrderEntryHarness h(DbEngine::SQLite, c.kind);
        h.openNew();
        chooseByName(h, Side::R, QString::fromUtf16(c.lens));
        // The check box, its code, the button and CalcMDOCB_L change together. CalcMDOCB_L follows
        // too, although the lens was chosen for the right eye.
        EXPECT_EQ(h.c().visible(u"RMDM"_s), c.offered);
        EXPECT_EQ(h.state().RMDMCode, c.offered ? u"MDM1"_s : QString());
        EXPECT_EQ(h.c().visible(u"BTActivateMDM"_s), c.offered);
        EXPECT_EQ(h.c().visible(u"CalcMDOCB_L"_s), c.offered);
    }
}

TEST(LensChoice, ThicknessOptimisationIsSwitchedOnForAShapeWhenTheSettingSaysSo)
{
    OrderEntryHarness h;
    h.setIni(u"MAIN"_s, u"AUTOMDRSHAPE"_s, u"JA"_s);
    h.openNew();
    int clicks = 0;
    // Counts runs of the box's click handler, to show that it also runs when the lens choice, and
    // not the operator, changes the tick.
    h.c().define(u"RMDMClick"_s, [&] { ++clicks; });
    h.c().on(ControlStore::Event::Click, u"RMDM"_s, u"RMDMClick"_s);
    chooseByName(h, Side::R, u"Gleitsicht Komfort"_s);
    EXPECT_FALSE(h.c().checked(u"RMDM"_s)) << "no shape yet";
    // A record that is not empty counts as a shape. Choosing the same lens once more is then
    // enough to set the tick.
    h.state().CurrentOmaRecord = u"0A"_s;
    chooseByName(h, Side::R, u"Gleitsicht Komfort"_s);
    EXPECT_TRUE(h.c().checked(u"RMDM"_s));
    EXPECT_EQ(clicks, 1);
    chooseByName(h, Side::R, u"Einstärken 1.6 Mineral"_s); // not offered: unchecked, hidden
    EXPECT_FALSE(h.c().checked(u"RMDM"_s));
    // The first click came from ticking and the second from unticking; the choice made without a
    // shape added none.
    EXPECT_EQ(clicks, 2);
}

TEST(LensChoice, AStockLensHidesWhatItCannotHave)
{
    OrderEntryHarness h;
    h.openNew();
    // Values are entered first, so that the test can tell clearing from mere hiding. A value left
    // in a hidden box could otherwise stay in the order unseen.
    h.c().setText(u"RP1_Wert"_s, u"1,5"_s);
    h.c().setText(u"RKurve"_s, u"4"_s);
    h.c().setChecked(u"RAusgleich"_s, true);
    chooseByName(h, Side::R, u"Einstärken 1.5"_s);
    for (const QString &hidden : {u"PAPrismDezR"_s, u"RDurchm2"_s, u"RRanddicke"_s, u"RThickType"_s, u"RKurve"_s,
                                  u"Label008"_s, u"Label107"_s, u"Label180"_s})
        EXPECT_FALSE(h.c().visible(hidden)) << hidden.toStdString();
    EXPECT_EQ(h.c().text(u"RP1_Wert"_s), QString());
    EXPECT_EQ(h.c().text(u"RKurve"_s), QString());
    EXPECT_FALSE(h.c().enabled(u"RAusgleich"_s));
    EXPECT_FALSE(h.c().checked(u"RAusgleich"_s));

    // Set before the choice, since the layout is settled when a lens is chosen. With 1 the type
    // and value boxes replace RRanddicke; with 0 RRanddicke comes back.
    Init::NewThickness = 1;
    chooseByName(h, Side::R, u"Bifokal 28"_s);
    for (const QString &shown : {u"PAPrismDezR"_s, u"RDurchm2"_s, u"RThickType"_s, u"RThickValue"_s,
                                 u"Label180"_s, u"RKurve"_s, u"Label008"_s, u"Label107"_s})
        EXPECT_TRUE(h.c().visible(shown)) << shown.toStdString();
    EXPECT_FALSE(h.c().visible(u"RRanddicke"_s));
    EXPECT_TRUE(h.c().enabled(u"RAusgleich"_s));
    Init::NewThickness = 0;
    // The same lens again: a repeated choice applies the layout anew, so the changed setting takes
    // effect.
    chooseByName(h, Side::R, u"Bifokal 28"_s);
    EXPECT_TRUE(h.c().visible(u"RRanddicke"_s) && h.c().visible(u"Label010"_s));
}

TEST(LensChoice, AnEmptyNameClearsTheEyeAndRecalculates)
{
    OrderEntryHarness h;
    h.openNew();
    chooseByName(h, Side::L, u"Bifokal 28"_s);
    // Each value differs from what is expected after clearing, for example 12 against 13 in LHSA,
    // so a field that was skipped would show.
    h.c().setText(u"LSphaere"_s, u"+2,00"_s);
    h.c().setText(u"LZu2"_s, u"Hartschicht"_s);
    h.c().setText(u"LHSA"_s, u"12"_s);
    h.c().setChecked(u"LPlan"_s, true);
    // Calls made while the lens was being chosen are dropped, and the run counter, a running
    // total, is noted below. What follows then belongs to the emptied name alone.
    h.frame().clearCalls();
    const int runs = h.entry->framePage().runs();
    chooseByName(h, Side::L, {});
    EXPECT_EQ(h.c().text(u"LGlasC"_s), QString());
    // Cleared does not mean empty in every box: sphere and axis go to zero, LHSA to 13 and
    // LInklination to 7, while code and option texts become empty.
    EXPECT_EQ(h.c().text(u"LSphaere"_s), u"0,0"_s);
    EXPECT_EQ(h.c().text(u"LAchse"_s), u"0"_s);
    EXPECT_EQ(h.c().text(u"LZu2"_s), QString());
    EXPECT_EQ(h.c().text(u"LHSA"_s), u"13"_s);
    EXPECT_EQ(h.c().text(u"LInklination"_s), u"7"_s);
    EXPECT_FALSE(h.c().checked(u"LPlan"_s));
    EXPECT_FALSE(h.c().enabled(u"LAusgleich"_s));
    for (const QString &hidden : {u"PAPrismDezL"_s, u"LKurve"_s, u"LMDM"_s, u"Label211"_s, u"Label106"_s,
                                  u"IndPC_L"_s})
        EXPECT_FALSE(h.c().visible(hidden)) << hidden.toStdString();
    EXPECT_TRUE(h.frame().calls().isEmpty());
    EXPECT_EQ(h.entry->framePage().runs(), runs + 1) << "one recalculation";
}

TEST(LensChoice, InPieceCountModeARightLensThatIsNoStockLensIsCleared)
{
    OrderEntryHarness h;
    h.openNew();
    // This double click switches piece-count mode on, and it has to come before the lens choice.
    h.c().operatorEvent(ControlStore::Event::DblClick, u"Label1"_s);
    chooseByCode(h, Side::R, u"100001"_s);
    EXPECT_EQ(h.c().text(u"RGlascode"_s), u"Einstärken 1.5"_s);
    // 100001 is a stock lens and stays. 300001 exists in the catalogue but is none, so its name
    // and code are both taken out again.
    chooseByCode(h, Side::R, u"300001"_s);
    EXPECT_EQ(h.c().text(u"RGlascode"_s), QString());
    EXPECT_EQ(h.c().text(u"RGlasC"_s), QString());
}

// The table of tabs: which sheet a type shows, and what a sheet sets.
TEST(LensChoice, IndividualTypesShowTheirSheet)
{
    struct TabCase
    {
        int type;
        int sheet; // 0: page control shown, no sheet
    };
    // The same assignment as IndividualTabs::SheetOfType, checked here on the form: type 9 opens
    // sheet 10, and type 18 opens the page control with every sheet hidden.
    const TabCase cases[] = {{1, 1}, {2, 2}, {9, 10}, {10, 10}, {11, 11}, {28, 11}, {18, 0}, {22, 0}, {29, 29}};
    OrderEntryHarness h; // the older kind: the individual flag decides
    h.openNew();
    for (const TabCase &tc : cases) {
        SCOPED_TRACE(tc.type);
        // Replaces the whole list by one entry that gives lens 300001 this type. The lens is then
        // chosen again, because the type is read during the choice.
        Init::IndividualFlagList = {{u"300001"_s, tc.type}};
        chooseByName(h, Side::R, u"Bifokal 28"_s);
        EXPECT_EQ(h.state().IndivTyp, tc.type);
        EXPECT_TRUE(h.c().visible(u"IndPC_R"_s));
        // All sheets are checked, not just the expected one, so that a sheet left visible by the
        // type before is noticed.
        for (int number : IndividualTabs::SheetNumbers())
            EXPECT_EQ(h.c().visible(SheetName(Side::R, number)), number == tc.sheet) << number;
        if (tc.sheet) {
            EXPECT_EQ(h.c().activePage(u"IndPC_R"_s), SheetName(Side::R, tc.sheet));
            EXPECT_EQ(h.c().text(SheetName(Side::R, tc.sheet)), h.tr(u"INPUT_INDIVPAGE"_s));
        }
    }
    // Choosing the lens also fills the sheet: with type 2 the left eye's fields on sheet 2 get
    // start values.
    Init::IndividualFlagList = {{u"300001"_s, 2}};
    chooseByName(h, Side::L, u"Bifokal 28"_s);
    EXPECT_EQ(h.c().text(u"LHSA2"_s), u"14.00"_s);
    EXPECT_EQ(h.c().text(u"LPD2"_s), u"32.00"_s);
    EXPECT_EQ(h.c().text(u"LNaehe2"_s), u"380"_s);
    // Type 28 uses sheet 11, therefore the box to look at carries 11 in its name and not 28.
    Init::IndividualFlagList = {{u"300001"_s, 28}};
    chooseByName(h, Side::L, u"Bifokal 28"_s);
    EXPECT_TRUE(h.c().checked(u"CBObj11_L"_s)) << "neither box ticked: object distance";
    // 19 and 24 take the other eye's boxes; 29 only the left eye the right's
    h.c().setChecked(u"CBInset24_L"_s, true);
    Init::IndividualFlagList = {{u"300001"_s, 24}};
    chooseByName(h, Side::R, u"Bifokal 28"_s);
    EXPECT_TRUE(h.c().checked(u"CBInset24_R"_s));
    h.c().setChecked(u"CBObj29_L"_s, true);
    Init::IndividualFlagList = {{u"300001"_s, 29}};
    // (a box's own click already sets the other eye's box alike, so both
    // eyes agree before the lens choice and after it)
    chooseByName(h, Side::R, u"Bifokal 28"_s);
    EXPECT_TRUE(h.c().checked(u"CBObj29_R"_s));
    h.c().setChecked(u"CBInset29_R"_s, true);
    chooseByName(h, Side::L, u"Bifokal 28"_s);
    EXPECT_TRUE(h.c().checked(u"CBInset29_L"_s));
    EXPECT_TRUE(h.c().checked(u"CBObj29_L"_s));
    // With no entry for the lens the type falls back to 0 and the whole page control is hidden,
    // not just its sheet.
    Init::IndividualFlagList.clear();
    chooseByName(h, Side::R, u"Bifokal 28"_s);
    EXPECT_FALSE(h.c().visible(u"IndPC_R"_s));
    EXPECT_EQ(h.state().IndivTyp, 0);
}

// The catalogue's order options configure the free sheet's rows.
TEST(LensChoice, OrderOptionsOfTheCatalogueShowTheFreeSheetsRows)
{
    // The QXD kind is needed here: the type 99 comes from the catalogue's order options, and the
    // test sets no individual flag.
    OrderEntryHarness h(DbEngine::SQLite, Kind::QXD);
    h.openNew();
    chooseByName(h, Side::R, u"Gleitsicht Komfort"_s);
    EXPECT_EQ(h.state().IndivTyp, 99);
    EXPECT_TRUE(h.c().visible(u"IndPCR_TS99"_s));
    EXPECT_TRUE(h.c().visible(u"PA_R_HSA_99"_s));
    EXPECT_TRUE(h.c().visible(u"PA_R_PD_99"_s));
    // Rows for which the lens has no order option stay hidden on the shared sheet.
    for (const QString &row : {u"VNW"_s, u"PL"_s, u"FSW"_s, u"OBJ"_s, u"INS"_s})
        EXPECT_FALSE(h.c().visible(Row99Name(Side::R, u"PA"_s, row))) << row.toStdString();
    EXPECT_EQ(h.c().text(u"LN_R_HSA_99"_s), u"Hornhautscheitelabstand"_s);
    // A mandatory row is ticked and its box locked, so it cannot be taken out. An optional row has
    // a free box, and its input stays locked until that box is ticked.
    EXPECT_TRUE(h.c().checked(u"CB_R_HSA_99"_s));
    EXPECT_FALSE(h.c().enabled(u"CB_R_HSA_99"_s)) << "mandatory";
    EXPECT_TRUE(h.c().enabled(u"CB_R_PD_99"_s)) << "optional";
    EXPECT_FALSE(h.c().enabled(u"ED_R_PD_99"_s)) << "optional and not ticked";
    EXPECT_FALSE(h.c().text(u"LB_R_PD_99"_s).isEmpty());

    chooseByName(h, Side::R, u"Bifokal 28"_s); // no order options: no tab
    EXPECT_FALSE(h.c().visible(u"IndPC_R"_s));
    EXPECT_EQ(h.state().IndivTyp, 0);
}

TEST(LensChoice, DiameterReadsItsRangeAndForgetsAnUnknownOne)
{
    OrderEntryHarness h;
    h.openNew();
    chooseByName(h, Side::R, u"Gleitsicht Komfort"_s);
    h.frame().clearCalls();
    // The counter is noted after the lens choice, so that only the recalculation caused by the
    // diameter is counted.
    const int runs = h.entry->framePage().runs();
    h.c().setText(u"RDurchm"_s, u"65"_s);
    h.c().operatorEvent(ControlStore::Event::Change, u"RDurchm"_s);
    const OrderEntryState &s = h.state();
    // RCount is the number of range rows found, and the range arrays are filled from index 1.
    // Diameter 65 has one row, with a sphere from -600 to 400.
    EXPECT_EQ(s.RCount, 1);
    EXPECT_EQ(s.RSphaereVon[1], -600);
    EXPECT_EQ(s.RSphaereBis[1], 400);
    EXPECT_EQ(s.RAddVon[1], 75);
    EXPECT_EQ(s.RAddBis[1], 350);
    EXPECT_EQ(s.RPriBis[1], 300);
    EXPECT_EQ(s.RSphStufe[1], 25);
    EXPECT_TRUE(s.RDMManually);
    EXPECT_TRUE(h.frame().calls().isEmpty());
    EXPECT_EQ(h.entry->framePage().runs(), runs + 1) << "one recalculation";

    // 80 is not among the lens's diameters. The count returns to 0, the text is removed and the
    // mark for a manual diameter is withdrawn, so the range of 65 does not go on counting.
    h.c().setText(u"RDurchm"_s, u"80"_s);
    h.entry->lens().DurchmChange(Side::R);
    EXPECT_EQ(s.RCount, 0);
    EXPECT_EQ(h.c().text(u"RDurchm"_s), QString());
    EXPECT_FALSE(s.RDMManually);

    // This word is accepted without being in the diameter list. It stays in the box and counts as
    // a manual choice, although there is no range for it.
    h.c().setText(u"RDurchm"_s, u"opt"_s);
    h.entry->lens().DurchmChange(Side::R);
    EXPECT_EQ(h.c().text(u"RDurchm"_s), u"opt"_s);
    EXPECT_TRUE(s.RDMManually);
    EXPECT_EQ(s.RCount, 0) << "no look-up for the optimised diameter";
}

// With a complete-frame data set only that set's rows count, on both engines.
class LensChoiceOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

// Runs once for each engine with the same expectations, so both must filter by data set and order
// their lists alike.
TEST_P(LensChoiceOnEngines, ADataSetRestrictsEveryRead)
{
    OrderEntryHarness h(GetParam());
    h.openNew(true);
    // Stops at once if the order uses another set of queries, as no expectation below would then
    // mean anything.
    ASSERT_EQ(h.state().queries, OrderEntryState::Catalogue::CompleteFrame);
    for (const QString &set : {u"CF1"_s, u"CF2"_s}) {
        SCOPED_TRACE(set.toStdString());
        // Must be set before the lens is chosen, because the reads made by that choice are limited
        // to this data set.
        h.state().CFSF6id = set;
        chooseByCode(h, Side::R, u"100001"_s);
        const bool second = set == u"CF2";
        // The sets have no diameter in common: 60 and 75 against 65 and 70. Tint and option texts
        // carry the set's name, so a row from the wrong set would stand out in any list.
        EXPECT_EQ(h.c().items(u"RDurchm"_s), second ? (QStringList{u"60"_s, u"75"_s}) : (QStringList{u"65"_s, u"70"_s}));
        EXPECT_EQ(h.c().items(u"RFarbcode"_s), (QStringList{u"Braun 25 %1 [B25]"_s.arg(set), u"Grau 15 %1 [G15]"_s.arg(set)}));
        EXPECT_EQ(h.c().items(u"RZu2"_s),
                  (QStringList{u"Dickenoptimierung "_s + set, u"Hartschicht "_s + set, u"Nur per Fax "_s + set}));
        h.c().setText(u"RDurchm"_s, second ? u"60"_s : u"65"_s);
        h.entry->lens().DurchmChange(Side::R);
        EXPECT_EQ(h.state().RCount, 1);
        // the second set stores its sphere range the wrong way round
        EXPECT_EQ(h.state().RSphaereVon[1], second ? -800 : -600);
        // For both sets the smaller bound has to end up in Von and the larger in Bis: CF2 gives
        // -800 to 400 despite its stored order.
        EXPECT_EQ(h.state().RSphaereBis[1], 400);
        // This diameter exists for the same lens, but in the other set. A count of 0 shows that
        // the range read is limited by set as well as by lens and diameter.
        h.c().setText(u"RDurchm"_s, second ? u"65"_s : u"60"_s); // the other set's diameter
        h.entry->lens().DurchmChange(Side::R);
        EXPECT_EQ(h.state().RCount, 0);
    }
    h.state().CFSF6id = u"CF9"_s;
    chooseByCode(h, Side::R, u"100001"_s);
    EXPECT_EQ(h.c().text(u"RGlascode"_s), QString()) << "no such data set: no lens";
}

// The TEST_P above is only a pattern; this line creates its test for each engine.
ZK_ON_BOTH_ENGINES(LensChoiceOnEngines);

TEST(LensChoice, AMissingTableIsShownAndLeavesTheEyeAsItWas)
{
    OrderEntryHarness h;
    h.openNew();
    // Gives the lists known content, 65 and 70, before the table is dropped. The next lens can
    // still be found by name, and only its ranges fail to load.
    chooseByName(h, Side::R, u"Bifokal 28"_s);
    h.catalogue.lens->exec(u"DROP TABLE LENSRANGE"_s);
    chooseByName(h, Side::R, u"Einstärken 1.5"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.c().items(u"RDurchm"_s), (QStringList{u"65"_s, u"70"_s})) << "the lists stay";
    h.c().setText(u"RDurchm"_s, u"65"_s);
    // A failed read is not treated like an unknown diameter: a second message appears and 65
    // stays, whereas a diameter without a row is removed from the box.
    h.entry->lens().DurchmChange(Side::R);
    EXPECT_EQ(h.box.shown().size(), 2);
    EXPECT_EQ(h.c().text(u"RDurchm"_s), u"65"_s);
    // the code read's failure counts as no lens
    h.catalogue.lens->exec(u"DROP TABLE LENSTYPE"_s);
    h.box.clear();
    chooseByCode(h, Side::L, u"100001"_s);
    EXPECT_EQ(h.c().text(u"LGlascode"_s), QString());
}

TEST(LensChoice, FilterRefillsBothListsAndCancelKeepsTheFlags)
{
    OrderEntryHarness h;
    h.openNew();
    auto &dialogs = *h.entry->dialogsStandIn();
    Init::FavList = {{u"100001"_s, u"Mein Glas"_s}};
    // Stays in the box through every refill below, even when the list no longer contains it.
    h.c().setText(u"RGlascode"_s, u"Bifokal 28"_s);

    h.c().operatorEvent(ControlStore::Event::Click, u"FilterLensSelectionL"_s); // cancelled
    // The dialog is handed the current flags, here the defaults, and cancelling leaves them in the
    // order state as they were.
    EXPECT_EQ(dialogs.lastFilterFlags, LensFilterFlags{});
    EXPECT_TRUE(h.state().FIOffice);

    LensFilterResult none{true, {}};
    // With all nine flags off no lens passes, so both lists become empty although the button
    // belongs to the right eye.
    none.flags = {false, false, false, false, false, false, false, false, false};
    dialogs.queueLensFilter(none);
    h.c().operatorEvent(ControlStore::Event::Click, u"FilterLensSelectionR"_s);
    EXPECT_TRUE(h.c().items(u"RGlascode"_s).isEmpty());
    EXPECT_TRUE(h.c().items(u"LGlascode"_s).isEmpty());
    EXPECT_EQ(h.c().text(u"RGlascode"_s), u"Bifokal 28"_s) << "the text stays";
    EXPECT_FALSE(h.state().FIOrganisch);

    // Starts from the default flags and turns five of them off, which leaves the three catalogue
    // lenses expected below.
    LensFilterResult single{true, {}};
    single.flags.Bifo = single.flags.Trifo = single.flags.Gleitsicht = single.flags.Office = false;
    single.flags.Mineralisch = false;
    dialogs.queueLensFilter(single);
    h.entry->lens().FilterLensSelectionClick();
    // The dialog opens with the flags accepted last time, which proves that they were stored and
    // not just used for the refill.
    EXPECT_EQ(dialogs.lastFilterFlags, none.flags);
    // the favourite twice: under its own name above the line, its catalogue name below
    EXPECT_EQ(h.c().items(u"RGlascode"_s), (QStringList{u"Mein Glas"_s, u"--"_s, u"Einstärken 1.5"_s,
                                                         u"Kurzcode Einstärken"_s, u"Polycarbonat Sport"_s}));
}

TEST(LensChoice, PickerAndAdvisorBringTheirChoice)
{
    OrderEntryHarness h;
    h.openNew();
    auto &dialogs = *h.entry->dialogsStandIn();
    // The picker must receive the order's data set, so that it can offer the matching lenses.
    h.state().CFSF6id = u"CF1"_s;
    dialogs.queueLensSelector(u"Bifokal 28"_s);
    h.c().operatorEvent(ControlStore::Event::DblClick, u"LGlascode"_s);
    EXPECT_EQ(dialogs.lastSelectorDataSet, u"CF1"_s);
    EXPECT_EQ(h.c().text(u"LGlascode"_s), u"Bifokal 28"_s);
    EXPECT_EQ(h.c().text(u"LGlasC"_s), QString()) << "looked up when the box is left";
    // Nothing is queued, so the picker returns no choice and the name already in the box must
    // remain.
    h.entry->lens().GlascodeDblClick(Side::L); // closed without a choice
    EXPECT_EQ(h.c().text(u"LGlascode"_s), u"Bifokal 28"_s);

    h.state().CFSF6id.clear();
    h.c().setText(u"RSphaere"_s, u"-1,25"_s);
    h.c().setText(u"LAddition"_s, u"2,00"_s);
    // From here on the names of the handlers are recorded as they run, which makes their order
    // testable.
    h.c().setRecording(true);
    dialogs.queueGlasberatung({u"200001"_s, u"70"_s});
    h.c().operatorEvent(ControlStore::Event::Click, u"Glasberater"_s);
    // The first entry is skipped. The next four are the exit handlers for sphere and cylinder,
    // right eye before left, so values still being typed are settled when the advisor is used.
    EXPECT_EQ(h.c().ran().mid(1, 4),
              (QStringList{u"RSphaereExit"_s, u"RZylinderExit"_s, u"LSphaereExit"_s, u"LZylinderExit"_s}));
    EXPECT_EQ(dialogs.lastGlasberatung.RSphaere, u"-1,25"_s);
    EXPECT_EQ(dialogs.lastGlasberatung.LAddition, u"2,00"_s);
    // The advisor answered with code 200001 and diameter 70. The code is turned into the lens name
    // and entered for both eyes.
    EXPECT_EQ(h.c().text(u"RGlascode"_s), u"Gleitsicht Komfort"_s);
    EXPECT_EQ(h.c().text(u"LGlascode"_s), u"Gleitsicht Komfort"_s);
    EXPECT_EQ(h.c().text(u"RDurchm"_s), u"70"_s);
    EXPECT_EQ(h.state().RCount, 0) << "the diameter is only set";
}

} // namespace
