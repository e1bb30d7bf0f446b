/*
 * Checks how the result of a measuring dialog is written into an order: to the shown tab of
 * individual values, the shape page, the commission text, the prescription and the frame shape. A
 * result is queued first, then the click handler BTGetORVEXClick is run, which fetches it from the
 * dialog; takeOver() does both and returns the texts that differ afterwards. The fixture's harness
 * lives for one test, so tests with a table of cases reset what they compare between the cases.
 * Init::ProgramDir is global and points to the harness's directory while a test runs, which is
 * where the frame database is written.
 */
#include "ControlNames.h"
#include "DataHelpers.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "MeasurementTakeover.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Texts = QMap<QString, QString>;

// A measurement as the dialog hands it over.
OrvexResult measurement(const Texts &fields = {})
{
    OrvexResult r;
    r.accepted = true;
    // Only the keys listed here reach the result: an override under another key is ignored. An
    // override with an empty text does count, because its key is present. The blank in front of
    // 2.50 and the empty left inset are part of the test data.
    const Texts defaults = {
        {u"EDRVD"_s, u"12.50"_s},      {u"EDPanto"_s, u"7.46"_s},     {u"EDWrap"_s, u"5.00"_s},
        {u"EDReading"_s, u"381"_s},    {u"EDFarPDR"_s, u"32.00"_s},   {u"EDFarPDL"_s, u"31.50"_s},
        {u"EDNearPDR"_s, u"29.50"_s},  {u"EDNearPDL"_s, u"0.00"_s},   {u"EDInsetR"_s, u" 2.50"_s},
        {u"EDInsetL"_s, u""_s},        {u"EDHeightR"_s, u"22.35"_s},  {u"EDHeightL"_s, u"21.00"_s},
        {u"EDCorrR"_s, u"16.00"_s},    {u"EDCorrL"_s, u"16.00"_s},    {u"EDRXSphR"_s, u"-2.25"_s},
        {u"EDRXSphL"_s, u"1.50"_s},    {u"EDRXCylR"_s, u"-0.75"_s},   {u"EDRXCylL"_s, u"0.00"_s},
        {u"EDRXAxeR"_s, u"175"_s},     {u"EDRXAxeL"_s, u"5"_s},       {u"EDRXAddR"_s, u"2.25"_s},
        {u"EDRXAddL"_s, u"2.00"_s},    {u"EDFirstname"_s, u"Anna"_s}, {u"EDLastname"_s, u"Berg"_s},
        {u"EDCustomerId"_s, u"12345"_s},
    };
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        r.fields.insert(it.key(), fields.value(it.key(), it.value()));
    return r;
}

class MeasurementTakeoverTest : public ::testing::Test
{
protected:
    OrderEntryHarness h;
    // Initialised when the fixture is constructed, before SetUp() overwrites the global, so
    // TearDown() can put the former directory back for later tests.
    QString previousProgramDir = Init::ProgramDir;

    void SetUp() override { Init::ProgramDir = h.dir.path(); }
    void TearDown() override { Init::ProgramDir = previousProgramDir; }

    OrderEntryDialogsStandIn &dialog() { return *h.entry->dialogsStandIn(); }

    // The two sides have page controls of their own and can show different tabs, which several
    // cases use.
    void showTabs(int right, int left)
    {
        h.c().setActivePage(IndividualTabs::PageControlName(Side::R), SheetName(Side::R, right));
        h.c().setActivePage(IndividualTabs::PageControlName(Side::L), SheetName(Side::L, left));
    }

    Texts texts() const
    {
        // A snapshot of the text of every control, so a test can also notice a write to a control
        // it did not think of.
        Texts all;
        const ControlStore &c = h.entry->controls();
        for (const QString &name : c.names())
            all.insert(name, c.text(name));
        return all;
    }

    // The texts that the click changed.
    Texts takeOver(const OrvexResult &result)
    {
        // The snapshot is taken before the click, and the result must be queued before it too,
        // since the handler asks the dialog while it runs.
        const Texts before = texts();
        dialog().queueOrvex(result);
        h.c().run(u"BTGetORVEXClick"_s);
        Texts changed;
        const Texts after = texts();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // Compares texts, not writes: a control that receives the text it already had does not
            // count as changed. One that is new since the first snapshot counts only if it has a
            // text.
            if (before.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        }
        return changed;
    }

    static QStringList fieldsOfSheet(int sheet)
    {
        QStringList names;
        // A number without an inventory, such as the 0 for no known tab, gives an empty list.
        if (const IndividualSheet *inventory = IndividualTabs::Sheet(sheet)) {
            for (const IndividualField &field : inventory->fields) {
                names.append(field.fieldName(Side::R, sheet));
                names.append(field.fieldName(Side::L, sheet));
            }
        }
        return names;
    }

    // What the shape page's four fields receive from measurement().
    static Texts shapePage()
    {
        // These are the dialog's default texts, copied without rounding.
        return {{u"FRPD_R"_s, u"32.00"_s}, {u"FRPD_L"_s, u"31.50"_s}, {u"FRH_R"_s, u"22.35"_s}, {u"FRH_L"_s, u"21.00"_s}};
    }

    void writeFrameDatabase(const QByteArray &content)
    {
        QDir(h.dir.path()).mkpath(u"NORVA"_s);
        writeFileBytes(QDir(h.dir.path()).filePath(u"NORVA/FrameDB_SUP.xml"_s), content);
    }

    OrvexResult standardShape(const QString &name = u"Form 4"_s)
    {
        // Box 55 x 40 with a bridge of 17.5; Form 4 is an item of the test frame database. The OMA
        // data stays empty, as a named shape does not need it.
        OrvexResult r = measurement();
        r.CBUseShape = true;
        r.ShapeName = name;
        r.BoxingA = 55;
        r.BoxingB = 40;
        r.BoxingDBL = 17.5;
        return r;
    }
};

TEST_F(MeasurementTakeoverTest, TheShownTabIsTheLastOfEitherSide)
{
    const struct
    {
        // The higher number wins, whichever side shows it: 3/11 and 11/3 both give 11. Tab 27 does
        // not count, so 12/27 gives 12 and 27/27 gives 0.
        int right, left, expected;
    } cases[] = {
        {1, 1, 1}, {3, 11, 11}, {11, 3, 11}, {99, 2, 99}, {25, 7, 25}, {1, 4, 4}, {27, 27, 0}, {12, 27, 12},
    };
    for (const auto &c : cases) {
        showTabs(c.right, c.left);
        EXPECT_EQ(h.entry->measurementTakeover().ShownTab(), c.expected) << c.right << "/" << c.left;
    }
    // hidden page controls count as well
    showTabs(13, 13);
    h.c().setVisible(IndividualTabs::PageControlName(Side::R), false);
    h.c().setVisible(IndividualTabs::PageControlName(Side::L), false);
    EXPECT_EQ(h.entry->measurementTakeover().ShownTab(), 13);
}

TEST_F(MeasurementTakeoverTest, TabValuesAreRoundedAndHeldInTheTabsRanges)
{
    // Whole-number fields round a half to the even neighbour: 12.50 becomes 12, 13.5 becomes 14.
    // PD and inset keep two decimals, so 31.756 becomes 31.76 and 2.125 becomes 2.12. The value is
    // then held in the range of the tab: on tab 3 a wrap of 29 becomes 28, and a vertex distance
    // of 25.0 or 6 becomes 20 or 8.
    const struct
    {
        // The limits belong to the tab, not to the field: a reading distance of 200 becomes 380 on
        // tab 26, while 150 becomes 200 on tab 5. A corridor of 0 stays 0 on tabs 3, 5 and 11 but
        // is raised to 12 on tab 19.
        int right, left;
        // Replaces single values of measurement(); the others keep their defaults, which is where
        // expected texts such as 381 or 31.50 come from. A text that is no number ends at the
        // lower limit, so "abc" gives 7 on tab 5, and an empty inset gives 0.00.
        Texts dialogFields;
        // Left empty for tabs 2, 7, 25 and 27, which take over nothing of their own. Tab 1 takes
        // its values without rounding or limits: 7.46 and 35 arrive as they are.
        Texts expected; // besides the shape page's fields
    } cases[] = {
        {3, 3, {{u"EDRVD"_s, u"12.50"_s}, {u"EDPanto"_s, u"-3"_s}, {u"EDWrap"_s, u"29"_s}, {u"EDCorrR"_s, u"0.00"_s},
                {u"EDCorrL"_s, u"15.50"_s}, {u"EDFarPDR"_s, u"31.756"_s}, {u"EDFarPDL"_s, u"45"_s}},
         {{u"RHSA3"_s, u"12"_s}, {u"LHSA3"_s, u"12"_s}, {u"RInklination3"_s, u"0"_s}, {u"LInklination3"_s, u"0"_s},
          {u"RWrap3"_s, u"28"_s}, {u"LWrap3"_s, u"28"_s}, {u"RH3"_s, u"0"_s}, {u"LH3"_s, u"16"_s},
          {u"RPD3"_s, u"31.76"_s}, {u"LPD3"_s, u"40.00"_s}}},
        {3, 3, {{u"EDRVD"_s, u"25.0"_s}}, {{u"RHSA3"_s, u"20"_s}, {u"LHSA3"_s, u"20"_s}}},
        {3, 3, {{u"EDRVD"_s, u"6"_s}}, {{u"RHSA3"_s, u"8"_s}, {u"LHSA3"_s, u"8"_s}}},
        {3, 3, {{u"EDRVD"_s, u"13.5"_s}}, {{u"RHSA3"_s, u"14"_s}, {u"LHSA3"_s, u"14"_s}}},
        {5, 5, {{u"EDReading"_s, u"150"_s}, {u"EDRVD"_s, u"abc"_s}, {u"EDCorrR"_s, u"0"_s}, {u"EDCorrL"_s, u"21"_s}},
         {{u"RNaehe5"_s, u"200"_s}, {u"LNaehe5"_s, u"200"_s}, {u"RHSA5"_s, u"7"_s}, {u"LHSA5"_s, u"7"_s},
          {u"RH5"_s, u"0"_s}, {u"LH5"_s, u"20"_s}, {u"RInklination5"_s, u"7"_s}, {u"LInklination5"_s, u"7"_s},
          {u"RWrap5"_s, u"5"_s}, {u"LWrap5"_s, u"5"_s}, {u"RPD5"_s, u"32.00"_s}, {u"LPD5"_s, u"31.50"_s}}},
        {19, 19, {{u"EDCorrR"_s, u"0"_s}, {u"EDReading"_s, u"500"_s}, {u"EDInsetR"_s, u"12"_s}},
         {{u"RH19"_s, u"12"_s}, {u"LH19"_s, u"16"_s}, {u"RNaehe19"_s, u"480"_s}, {u"LNaehe19"_s, u"480"_s},
          {u"RMitte19"_s, u"10.00"_s}, {u"LMitte19"_s, u"0.00"_s}, {u"RPD19"_s, u"32.00"_s},
          {u"LPD19"_s, u"31.50"_s}}},
        {11, 11, {{u"EDInsetR"_s, u""_s}, {u"EDInsetL"_s, u"2.125"_s}},
         {{u"RMitte11"_s, u"0.00"_s}, {u"LMitte11"_s, u"2.12"_s}, {u"RHSA11"_s, u"12"_s}, {u"LHSA11"_s, u"12"_s},
          {u"RInklination11"_s, u"7"_s}, {u"LInklination11"_s, u"7"_s}, {u"RWrap11"_s, u"5"_s},
          {u"LWrap11"_s, u"5"_s}, {u"RNaehe11"_s, u"381"_s}, {u"LNaehe11"_s, u"381"_s}, {u"RH11"_s, u"16"_s},
          {u"LH11"_s, u"16"_s}, {u"RPD11"_s, u"32.00"_s}, {u"LPD11"_s, u"31.50"_s}}},
        {21, 21, {{u"EDReading"_s, u"1000"_s}},
         {{u"RNaehe21"_s, u"900"_s}, {u"LNaehe21"_s, u"900"_s}, {u"RPD21"_s, u"32.00"_s}, {u"LPD21"_s, u"31.50"_s}}},
        {23, 26, {{u"EDReading"_s, u"200"_s}},
         {{u"RNaehe26"_s, u"380"_s}, {u"LNaehe26"_s, u"380"_s}, {u"RHSA26"_s, u"12"_s}, {u"LHSA26"_s, u"12"_s},
          {u"RInklination26"_s, u"7"_s}, {u"LInklination26"_s, u"7"_s}, {u"RWrap26"_s, u"5"_s},
          {u"LWrap26"_s, u"5"_s}, {u"RPD26"_s, u"32.00"_s}, {u"LPD26"_s, u"31.50"_s}}},
        {4, 4, {{u"EDFarPDR"_s, u"14"_s}}, {{u"RPD4"_s, u"15.00"_s}, {u"LPD4"_s, u"31.50"_s}}},
        {14, 14, {}, {{u"RNaehe14"_s, u"381"_s}, {u"LNaehe14"_s, u"381"_s}, {u"RPD14"_s, u"32.00"_s},
                      {u"LPD14"_s, u"31.50"_s}}},
        {29, 29, {{u"EDCorrR"_s, u"19.5"_s}, {u"EDCorrL"_s, u"11"_s}},
         {{u"RH29"_s, u"20"_s}, {u"LH29"_s, u"12"_s}, {u"RHSA29"_s, u"12"_s}, {u"LHSA29"_s, u"12"_s},
          {u"RInklination29"_s, u"7"_s}, {u"LInklination29"_s, u"7"_s}, {u"RWrap29"_s, u"5"_s},
          {u"LWrap29"_s, u"5"_s}, {u"RNaehe29"_s, u"381"_s}, {u"LNaehe29"_s, u"381"_s}, {u"RMitte29"_s, u"2.50"_s},
          {u"LMitte29"_s, u"0.00"_s}, {u"RPD29"_s, u"32.00"_s}, {u"LPD29"_s, u"31.50"_s}}},
        // the later tab wins; tab 3's fields stay
        {3, 11, {{u"EDCorrR"_s, u"0"_s}},
         {{u"RMitte11"_s, u"2.50"_s}, {u"LMitte11"_s, u"0.00"_s}, {u"RHSA11"_s, u"12"_s}, {u"LHSA11"_s, u"12"_s},
          {u"RInklination11"_s, u"7"_s}, {u"LInklination11"_s, u"7"_s}, {u"RWrap11"_s, u"5"_s},
          {u"LWrap11"_s, u"5"_s}, {u"RNaehe11"_s, u"381"_s}, {u"LNaehe11"_s, u"381"_s}, {u"RH11"_s, u"0"_s},
          {u"LH11"_s, u"16"_s}, {u"RPD11"_s, u"32.00"_s}, {u"LPD11"_s, u"31.50"_s}}},
        // copied as they are
        {1, 1, {{u"EDFarPDR"_s, u"31.75"_s}, {u"EDRVD"_s, u"35"_s}, {u"EDReading"_s, u"1000"_s}},
         {{u"RPD"_s, u"31.75"_s}, {u"LPD"_s, u"31.50"_s}, {u"RHSA"_s, u"35"_s}, {u"LHSA"_s, u"35"_s},
          {u"RInklination"_s, u"7.46"_s}, {u"LInklination"_s, u"7.46"_s}, {u"RNaehe"_s, u"1000"_s},
          {u"LNaehe"_s, u"1000"_s}}},
        {2, 2, {}, {}},
        {7, 7, {}, {}},
        {25, 25, {}, {}},
        {27, 27, {}, {}},
    };
    for (const auto &c : cases) {
        showTabs(c.right, c.left);
        OrvexResult result = measurement(c.dialogFields);
        // The shape page receives the dialog's own texts even where the tab rounds them: 31.756
        // stands in FRPD_R and 31.76 in RPD3.
        Texts expected = {{u"FRPD_R"_s, result.text(u"EDFarPDR"_s)}, {u"FRPD_L"_s, result.text(u"EDFarPDL"_s)},
                          {u"FRH_R"_s, result.text(u"EDHeightR"_s)}, {u"FRH_L"_s, result.text(u"EDHeightL"_s)}};
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            expected.insert(it.key(), it.value());
        const Texts changed = takeOver(result);
        // Reads the controls instead of the set of changes, because a value equal to the former
        // text would not be in that set.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(h.c().text(it.key()), it.value()) << it.key().toStdString() << " on tabs " << c.right << "/"
                                                        << c.left;
        // nothing outside the tab taken over and the shape page changes
        const int tab = h.entry->measurementTakeover().ShownTab();
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            EXPECT_TRUE(expected.contains(it.key()) || fieldsOfSheet(tab).contains(it.key()))
                << it.key().toStdString() << " changed on tabs " << c.right << "/" << c.left;
        // A dash in each changed control makes the next case's write visible even if it brings the
        // same value, as with the cases that use tab 3 in a row.
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            h.c().setText(it.key(), u"-"_s);
    }
}

TEST_F(MeasurementTakeoverTest, WritingRunsNoChecksAndKeepsTheBoxes)
{
    showTabs(11, 11);
    // One box is ticked and the other not, so an automatic change in either direction would show.
    // The empty inset in the measurement is the value most likely to affect its box.
    h.c().setChecked(u"CBInset11_R"_s, true);
    h.c().setChecked(u"CBObj11_L"_s, false);
    h.c().setRecording(true);
    // Cleared after the preparation, so the list holds just what the click itself sets off.
    h.c().clearRan();
    takeOver(measurement({{u"EDInsetR"_s, u""_s}}));
    // The click's own handler is the only one that ran: the values went into the boxes without
    // their checks.
    EXPECT_EQ(h.c().ran(), QStringList{u"BTGetORVEXClick"_s});
    EXPECT_TRUE(h.c().checked(u"CBInset11_R"_s));
    EXPECT_FALSE(h.c().checked(u"CBObj11_L"_s));
    EXPECT_EQ(h.c().text(u"RMitte11"_s), u"0.00"_s);
}

TEST_F(MeasurementTakeoverTest, TheFreeTabWritesItsShownRowsWithinTheirRanges)
{
    // All rows are hidden on both sides first, so that exactly the three made visible below can be
    // written.
    showTabs(99, 99);
    for (const Side side : {Side::R, Side::L}) {
        for (const Row99 &row : IndividualTabs::Rows99())
            h.c().setVisible(Row99Name(side, u"PA"_s, row.key), false);
    }
    // right: PD and PL; left: PD only
    h.c().setVisible(Row99Name(Side::R, u"PA"_s, u"PD"_s), true);
    h.c().setVisible(Row99Name(Side::R, u"PA"_s, u"PL"_s), true);
    h.c().setVisible(Row99Name(Side::L, u"PA"_s, u"PD"_s), true);
    // The fourth and fifth parts are the row's limits in hundredths. With 2500 to 3500 the
    // measured 36.125 ends at 35.00; on the left, 3200 lifts 31.5 to 32.00; in the PL row, 1400
    // lifts a corridor of 12 to 14. Each side has its own limits.
    h.c().setText(Row99Name(Side::R, u"DATA"_s, u"PD"_s), u"22;PD;5;2500;3500;1"_s);
    h.c().setText(Row99Name(Side::L, u"DATA"_s, u"PD"_s), u"22;PD;5;3200;3800;1"_s);
    h.c().setText(Row99Name(Side::R, u"DATA"_s, u"PL"_s), u"110;PL;8;1400;1800;100"_s);
    // the boxes' own click handlers keep both sides alike; this case needs
    // them apart, so they are taken out for it
    for (const Side side : {Side::R, Side::L})
        h.c().define(u"IndivCBClick("_s + Row99Name(side, u"CB"_s, u"PD"_s) + u')', [] {});
    // Ticked on the right and not on the left: the value has to arrive on both sides, and neither
    // tick may change.
    h.c().setChecked(Row99Name(Side::R, u"CB"_s, u"PD"_s), true);
    h.c().setChecked(Row99Name(Side::L, u"CB"_s, u"PD"_s), false);

    Texts changed = takeOver(measurement({{u"EDFarPDR"_s, u"36.125"_s}, {u"EDFarPDL"_s, u"31.5"_s},
                                          {u"EDCorrR"_s, u"12"_s}}));
    // Removed by name only, since this measurement has other distances than those shapePage()
    // lists.
    for (const QString &field : shapePage().keys())
        changed.remove(field);
    // Comparing the whole map also proves that the hidden rows, among them PL on the left, stayed
    // untouched.
    EXPECT_EQ(changed, (Texts{{u"ED_R_PD_99"_s, u"35.00"_s}, {u"ED_L_PD_99"_s, u"32.00"_s},
                              {u"ED_R_PL_99"_s, u"14"_s}}));
    EXPECT_TRUE(h.c().checked(Row99Name(Side::R, u"CB"_s, u"PD"_s)));
    EXPECT_FALSE(h.c().checked(Row99Name(Side::L, u"CB"_s, u"PD"_s)));
    // What the dialog was asked for: the tab number and the rows shown on either side. PD is
    // visible on both sides but listed once, and PL is listed although only the right side shows
    // it.
    EXPECT_EQ(dialog().lastOrvex.IndivTyp, 99);
    EXPECT_EQ(dialog().lastOrvex.rows99, (QStringList{u"PD"_s, u"PL"_s}));

    // a measured progression length of 0 stays 0
    takeOver(measurement({{u"EDCorrR"_s, u"0"_s}}));
    EXPECT_EQ(h.c().text(u"ED_R_PL_99"_s), u"0"_s);
}

TEST_F(MeasurementTakeoverTest, OtherTabsAskWithoutRows)
{
    // The row list belongs to tab 99; for another tab the dialog gets the tab number alone.
    showTabs(3, 3);
    takeOver(measurement());
    EXPECT_EQ(dialog().lastOrvex.IndivTyp, 3);
    EXPECT_TRUE(dialog().lastOrvex.rows99.isEmpty());
    // the buttons of the tabs and of the shape page open the dialog
    for (const QString &button : {u"BTRORVEX_3"_s, u"BTLORVEX_29"_s, u"BT_R_ORVEX_99"_s, u"BTORVEXSHAPE"_s})
        EXPECT_EQ(h.c().handlerOf(ControlStore::Event::Click, button), u"BTGetORVEXClick"_s) << button.toStdString();
}

TEST_F(MeasurementTakeoverTest, CommissionTextAndPrescriptionAsChosen)
{
    // Tab 2 takes no values of its own, which keeps the changes down to the shape page and what
    // the dialog's boxes choose.
    showTabs(2, 2);
    const struct
    {
        bool id, name;
        QString expected;
    } cases[] = {
        {true, true, u"12345 Anna Berg"_s},
        {true, false, u"12345"_s},
        {false, true, u"Anna Berg"_s},
        {false, false, u"kept"_s},
    };
    for (const auto &c : cases) {
        // Written anew for each case, so the last one shows that the text is left alone when
        // neither number nor name is chosen.
        h.c().setText(u"kommtext"_s, u"kept"_s);
        OrvexResult r = measurement();
        r.CBUseCustomerId = c.id;
        r.CBUseName = c.name;
        takeOver(r);
        EXPECT_EQ(h.c().text(u"kommtext"_s), c.expected) << c.id << c.name;
    }

    OrvexResult r = measurement();
    // Neither number, name nor prescription is chosen in this result; the same result is used
    // again below with only the prescription box added.
    Texts changed = takeOver(r);
    EXPECT_FALSE(changed.contains(u"RSphaere"_s)) << "without the prescription box";
    r.CBUseRX = true;
    // Recording starts only after the first takeover, so the list covers the second click alone.
    h.c().setRecording(true);
    h.c().clearRan();
    changed = takeOver(r);
    // The dialog's texts go over as they are, with sign and decimals.
    const Texts prescription = {{u"RSphaere"_s, u"-2.25"_s}, {u"LSphaere"_s, u"1.50"_s}, {u"RZylinder"_s, u"-0.75"_s},
                                {u"LZylinder"_s, u"0.00"_s}, {u"RAchse"_s, u"175"_s},   {u"LAchse"_s, u"5"_s},
                                {u"RAddition"_s, u"2.25"_s}, {u"LAddition"_s, u"2.00"_s}};
    for (auto it = prescription.cbegin(); it != prescription.cend(); ++it)
        EXPECT_EQ(h.c().text(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(h.c().ran(), QStringList{u"BTGetORVEXClick"_s}) << "no prescription checks";
}

TEST_F(MeasurementTakeoverTest, ACancelledDialogChangesNothing)
{
    showTabs(3, 3);
    h.state().Fassungsname = u"Alt"_s;
    const Texts before = texts();
    // A result with shape, prescription, name and number all chosen: only the accepted flag,
    // cleared below, may hold them back.
    OrvexResult r = standardShape();
    r.CBUseRX = r.CBUseName = r.CBUseCustomerId = true;
    r.accepted = false;
    // Queued and run by hand, because the whole set of texts is compared here and not just the
    // changes.
    dialog().queueOrvex(r);
    h.c().run(u"BTGetORVEXClick"_s);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(h.state().Fassungsname, u"Alt"_s);
    EXPECT_TRUE(h.frame().calls().isEmpty());
    // Proves that the dialog was really asked, once; otherwise unchanged texts would say little.
    EXPECT_EQ(dialog().asked(), QStringList{u"Orvex"_s});
}

TEST_F(MeasurementTakeoverTest, AStandardShapeIsScaledToTheMeasuredBox)
{
    // The handler looks for the database below the program directory, so the test file is copied
    // there before the click.
    writeFrameDatabase(readFileBytes(testDataPath(u"orvex/FrameDB_SUP.xml"_s)));
    h.setIni(u"MAIN"_s, u"AUTOMDRSHAPE"_s, u"JA"_s);
    // Only one of the two boxes is visible, as the automatic tick must pass over a hidden one.
    h.c().setVisible(u"RMDM"_s, true);
    h.c().setVisible(u"LMDM"_s, false);
    // Disabled and with the drill flag set below: the opposite of what a taken shape has to leave
    // behind.
    h.c().setEnabled(u"CBEdging"_s, false);
    h.state().DrillGrooved = true;
    // a table a writer left with zero entries
    std::fill(h.state().Shape_R.begin(), h.state().Shape_R.end(), TShapeRecord{0, 0});
    // With zeros in both tables, an entry the takeover does not write is recognisable, above all
    // the one after the last point.
    std::fill(h.state().Shape_L.begin(), h.state().Shape_L.end(), TShapeRecord{0, 0});
    showTabs(2, 2);
    h.frame().clearCalls();
    // The counter runs on through the whole test, so a single recalculation is checked as one more
    // than this.
    int runs = h.entry->framePage().runs();

    takeOver(standardShape());

    // Padded to six characters, hence the blank in front; texts without it would not match.
    EXPECT_EQ(h.c().text(u"Edit1"_s), u" 55.00"_s);
    EXPECT_EQ(h.c().text(u"Edit2"_s), u" 40.00"_s);
    EXPECT_EQ(h.c().text(u"Edit3"_s), u" 17.50"_s);
    EXPECT_DOUBLE_EQ(h.state().Boxing_A, 55);
    EXPECT_DOUBLE_EQ(h.state().Boxing_B, 40);
    ASSERT_EQ(h.state().Shape_R.size(), 1001u);
    // Has to stop the test on a wrong size, as fixed positions are read from the tables below.
    for (const ShapeTable *table : {&h.state().Shape_R, &h.state().Shape_L}) {
        EXPECT_EQ(table->at(1000), (TShapeRecord{-1, -1})) << "the entry after the 1000 points is unused";
        // The 1000 points cover a full turn, so point 0 lies at 0 degrees and point 250 at 250 *
        // 360 / 1000 = 90. The radii there are half the box: 55 / 2 = 27.5 and 40 / 2 = 20.
        EXPECT_NEAR(table->at(0).Radius, 27.5, 0.05);
        EXPECT_NEAR(table->at(250).Radius, 20, 0.05);
        EXPECT_NEAR(table->at(250).Angle, 90, 0.01);
    }
    // The order holds the record scrambled. GetTracerBoxing() takes it in that form, while reading
    // its text needs UnscrambleHex() first.
    const BoxSize box = GetTracerBoxing(h.state().CurrentOmaRecord.toLatin1());
    EXPECT_NEAR(box.width, 55, 0.05);
    EXPECT_NEAR(box.height, 40, 0.05);
    const QByteArray record = UnscrambleHex(h.state().CurrentOmaRecord.toLatin1());
    EXPECT_EQ(record.count("TRCFMT="), 2) << "both sides";

    EXPECT_EQ(h.frame().calls(), QStringList{u"CBEdgingClick"_s});
    EXPECT_EQ(h.entry->framePage().runs(), runs + 1) << "one recalculation";
    EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
    EXPECT_TRUE(h.c().enabled(u"CBEdging"_s));
    EXPECT_EQ(h.c().text(u"EdgingType"_s), h.tr(u"INPUT_CB0201"_s));
    EXPECT_EQ(h.c().text(u"EdgingChamfer"_s), h.tr(u"INPUT_CB0301"_s));
    EXPECT_FALSE(h.state().DrillGrooved);
    EXPECT_TRUE(h.state().DigiShape);
    EXPECT_TRUE(h.state().NewTrace);
    EXPECT_EQ(h.state().Fassungsname, u"FromORVEX"_s);
    EXPECT_TRUE(h.c().checked(u"RMDM"_s));
    EXPECT_FALSE(h.c().checked(u"LMDM"_s)) << "a hidden box stays";

    // ticked already: the edging follow-up runs all the same
    h.frame().clearCalls();
    // The box is ticked from the first takeover, so the follow-up cannot depend on the tick
    // changing. It must still run once, with one recalculation.
    runs = h.entry->framePage().runs();
    takeOver(standardShape());
    EXPECT_EQ(h.frame().calls(), QStringList{u"CBEdgingClick"_s});
    EXPECT_EQ(h.entry->framePage().runs(), runs + 1) << "one recalculation";
}

TEST_F(MeasurementTakeoverTest, TheMeasuredShapeIsNormalised)
{
    const QByteArray oma = readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s));
    OrvexResult r = measurement();
    r.CBUseShape = true;
    // With this name the shape comes from the OMA data of the result, passed as hex text; no frame
    // database is written in this test.
    r.ShapeName = u"OMA"_s;
    r.OMADATA = TextToHex(QString::fromLatin1(oma));
    showTabs(2, 2);
    h.frame().clearCalls();
    int runs = h.entry->framePage().runs();

    takeOver(r);

    // A tolerance instead of an exact text, because the size is computed from traced points and
    // not given as a number as with a standard shape.
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"Edit1"_s)), 50.0, 0.1);
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"Edit2"_s)), 34.0, 0.1);
    EXPECT_EQ(h.c().text(u"Edit1"_s).size(), 6);
    // The bridge is not padded here, unlike the sizes in Edit1 and the bridge of a standard shape.
    EXPECT_EQ(h.c().text(u"Edit3"_s), u"18.00"_s);
    EXPECT_NEAR(h.state().Boxing_A, 50.0, 0.1);
    EXPECT_NEAR(h.state().Boxing_B, 34.0, 0.1);
    EXPECT_DOUBLE_EQ(h.state().Boxing_Steg, 18);
    const QByteArray stored = UnscrambleHex(h.state().CurrentOmaRecord.toLatin1());
    EXPECT_EQ(stored.count("TRCFMT="), 2) << "the missing left side is mirrored";
    EXPECT_TRUE(stored.contains("1000")) << "1000 points a side";
    EXPECT_EQ(h.frame().calls(), QStringList{u"CBEdgingClick"_s});
    EXPECT_EQ(h.entry->framePage().runs(), runs + 1) << "one recalculation";
    EXPECT_EQ(h.state().Fassungsname, u"FromORVEX"_s);
}

TEST_F(MeasurementTakeoverTest, ShapesThatCannotBeTakenLeaveTheOrdersShape)
{
    const QByteArray oma = readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s));
    const QByteArray frameDb = readFileBytes(testDataPath(u"orvex/FrameDB_SUP.xml"_s));
    const struct
    {
        const char *what;
        // Null and empty differ: the file is written only if this is not null, and {} makes it
        // null.
        QByteArray frameDatabase; // null: no file
        QString shapeName;
        QString omaData;
        // Rows that end early take these defaults: shape chosen, no message. A message is expected
        // only if the database file is absent or is refused as XML, as with broken markup or a
        // DTD. A shape that is simply not found, an item without points and unusable OMA data are
        // passed over silently.
        bool useShape = true;
        bool message = false;
    } cases[] = {
        {"a name the frame database lacks", frameDb, u"Form 9"_s, {}},
        {"a name that differs in case", frameDb, u"form 4"_s, {}},
        {"an item without points", frameDb, u"Form 3"_s, {}},
        {"no frame database", {}, u"Form 4"_s, {}, true, true},
        {"not XML", "<FrameDB><item>", u"Form 4"_s, {}, true, true},
        {"with a DTD", "<!DOCTYPE FrameDB [<!ENTITY n \"Form 4\">]><FrameDB><item><framename>&n;</framename>"
                       "</item></FrameDB>", u"Form 4"_s, {}, true, true},
        {"without items", "<FrameDB/>", u"Form 4"_s, {}},
        {"without FrameDB", "<Other><item><framename>Form 4</framename></item></Other>", u"Form 4"_s, {}},
        {"the shape box unticked", frameDb, u"Form 4"_s, {}, false},
        {"a cut OMA record", {}, u"OMA"_s, TextToHex(QString::fromLatin1(oma.left(40)))},
        {"OMA data that is no record", {}, u"OMA"_s, u"ZZ"_s},
        {"empty OMA data", {}, u"OMA"_s, {}},
    };
    for (const auto &c : cases) {
        // Removes what the previous case wrote, so that a case without a file really has none.
        QFile::remove(QDir(h.dir.path()).filePath(u"NORVA/FrameDB_SUP.xml"_s));
        if (!c.frameDatabase.isNull())
            writeFrameDatabase(c.frameDatabase);
        // Known values in the places a taken shape would overwrite; each is compared after the
        // click. They are set again for every case, so one failing case does not spoil the next.
        h.state().CurrentOmaRecord = u"0102"_s;
        h.state().Boxing_A = 1;
        h.state().Fassungsname = u"Alt"_s;
        h.state().NewTrace = false;
        h.c().setText(u"Edit1"_s, u" 1.00"_s);
        // The measured value is the same in every case, so only a different text beforehand lets
        // the takeover show as a change.
        h.c().setText(u"FRPD_L"_s, u"-"_s);
        h.frame().clearCalls();
        const int runs = h.entry->framePage().runs();
        h.box.clear();
        showTabs(2, 2);
        OrvexResult r = standardShape(c.shapeName);
        r.CBUseShape = c.useShape;
        r.OMADATA = c.omaData;
        const Texts changed = takeOver(r);
        EXPECT_TRUE(changed.contains(u"FRPD_L"_s)) << c.what << ": the values are taken all the same";
        EXPECT_EQ(h.state().CurrentOmaRecord, u"0102"_s) << c.what;
        EXPECT_EQ(h.state().Boxing_A, 1) << c.what;
        EXPECT_EQ(h.c().text(u"Edit1"_s), u" 1.00"_s) << c.what;
        EXPECT_EQ(h.state().Fassungsname, u"Alt"_s) << c.what;
        EXPECT_FALSE(h.state().NewTrace) << c.what;
        EXPECT_TRUE(h.frame().calls().isEmpty()) << c.what;
        EXPECT_EQ(h.entry->framePage().runs(), runs) << c.what;
        EXPECT_EQ(h.box.shown().size(), c.message ? 1 : 0) << c.what;
        // The count check above does not stop the test, so an empty list must be ruled out before
        // its first message is read.
        if (c.message && !h.box.shown().isEmpty()) {
            EXPECT_EQ(h.box.shown().first().icon, MessageBox::Icon::Critical) << c.what;
            const QString text = h.box.shown().first().text;
            EXPECT_TRUE(text.startsWith(u"FrameDB_SUP.xml: "_s)) << c.what << ": " << text.toStdString();
            EXPECT_FALSE(text.contains(h.dir.path())) << c.what << ": no whole path on screen";
        }
    }
}

} // namespace
