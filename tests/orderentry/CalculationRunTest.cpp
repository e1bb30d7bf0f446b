#include "CalcControls.h"
#include "CalculationPage.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// R_CT and L_CT; a result's centre thickness tells the variants apart
constexpr int RightCT = 287;
constexpr int LeftCT = 305;

// An order entry whose wait window records what it shows, with a lens pair
// and centration; the stand-in controls answer every calculation with a
// result whose centre thickness is 1.1, 2.2, 3.3 for the three variants,
// unless a variant is set to fail.
struct Page
{
    Page()
    {
        OrderEntryContext context = h.makeContext();
        context.showWait = [this](const QString &line1, const QString &line2) {
            waits.append(line1 + u" | "_s + line2);
            shown = true;
        };
        context.hideWait = [this] { shown = false; };
        h.entry = std::make_unique<OrderEntry>(context);
        h.openNew();
        // These values make a complete order without a shape. A test that needs a gap blanks or
        // zeroes one of them afterwards, as the cases with FRH_R set to 0 do.
        for (const auto &[name, text] : {std::pair{u"RGlasC"_s, u"100001"_s}, {u"LGlasC"_s, u"100002"_s},
                                         {u"FRPD_R"_s, u"32"_s}, {u"FRH_R"_s, u"22"_s}, {u"FRPD_L"_s, u"31"_s},
                                         {u"FRH_L"_s, u"21"_s}})
            h.c().setText(name, text);
        // Runs inside each Calculate call, so these expectations see the page while the run is
        // still going on. control is the variant number, 0 to 2.
        calc().onCalculate = [this](int control) {
            EXPECT_TRUE(shown) << "the wait window is up while the service is asked";
            EXPECT_FALSE(h.c().enabled(u"CalculateIt"_s));
            EXPECT_TRUE(h.entry->calculation().calculating());
            // a click that gets through while the control waits does nothing
            h.entry->calculation().CalculateItClick();
            // The throw comes before anything is stored, so a failing variant leaves no XML and no
            // thickness. The exception has to be caught by the page's run, otherwise it would
            // leave CalculateItClick and end the test.
            if (failing.contains(control))
                throw std::runtime_error("no answer");
            calc().setCalcXML(control, u"<result/>"_s);
            // Both sides get the same thickness, so one label is enough to tell which variant
            // filled it: control 1 gives 1.1 * 2 = 2.2, shown as "2.20 mm".
            calc().setResult(control, RightCT, 1.1 * (control + 1));
            calc().setResult(control, LeftCT, 1.1 * (control + 1));
        };
    }
    CalcControlsStandIn &calc() { return *h.entry->calcStandIn(); }
    CalculationPage &page() { return h.entry->calculation(); }
    ControlStore &c() { return h.c(); }
    QStringList calculated()
    {
        QStringList out;
        for (const QString &call : calc().calls()) {
            if (call.startsWith(u"Calculate("_s) || call.startsWith(u"ClearCalculation("_s))
                out.append(call);
        }
        return out;
    }
    // Besides collecting the texts it checks each box for an empty caption and a lone Ok button,
    // so a test that compares the messages covers these as well.
    QStringList boxes() const
    {
        QStringList out;
        for (const FakeMessageBox::Shown &box : h.box.shown()) {
            EXPECT_TRUE(box.caption.isEmpty());
            EXPECT_EQ(box.buttons, MessageBox::Ok);
            out.append(box.text);
        }
        return out;
    }
    QString text(const QString &name) { return h.c().text(name); }

    OrderEntryHarness h;
    QStringList waits;
    bool shown = false;
    // Variant numbers for which the callback throws; empty means that all of them answer.
    QList<int> failing;
};

class CalculationRunTest : public ::testing::Test
{
protected:
    // Has to be declared before h, because h is a reference bound to a member of this object and
    // members are initialised in declaration order.
    Page p;
    OrderEntryHarness &h = p.h;
    CalcControlsStandIn &calc() { return p.calc(); }
};

} // namespace

// The run over the order's cases: which variants are asked, the messages,
// the progress and what the summary shows afterwards.
TEST(CalculationRun, EachCaseCalculatesTheVariantsItShould)
{
    struct Case
    {
        const char *name;
        // Applied to a fresh page just before the click; it changes only what sets the case apart
        // from the complete order.
        std::function<void(Page &)> order;
        QStringList calls;
        QStringList messages;
        // Position of AdvPB after the run: 10 when the centration check stops it before the first
        // variant, 100 when it went through, even if a variant failed.
        int progress;
        // the right centre thickness label of variants 0, 1, 2
        QStringList centre;
    };
    QString unknown, centration, uncutFailed;
    {
        // A page of its own supplies the translated texts, since the case table needs them before
        // the first case has built its page. It is gone again before the cases run.
        const Page texts;
        unknown = texts.h.tr(u"INPUT_LBL091"_s);
        centration = texts.h.tr(u"INPUT_MSG32"_s);
        uncutFailed = texts.h.tr(u"INPUT_ERR43"_s);
    }
    const QString shape = u"<DigiShape><items><item/></items></DigiShape>"_s;
    const QList<Case> cases = {
        {"a shape and no fitting height on the right",
         [&](Page &t) {
             // With a shape the right fitting height of 0 stops the whole run, not just the
             // variants that need the shape: no call is made, and all three centre labels keep
             // their reset text.
             t.h.state().DigiShapeXML_R = shape;
             t.h.c().setText(u"FRH_R"_s, u"0"_s);
         },
         {}, {centration}, 10, {unknown, unknown, unknown}},
        {"the same without a right lens",
         [&](Page &t) {
             t.h.state().DigiShapeXML_R = shape;
             t.h.c().setText(u"FRH_R"_s, u"0"_s);
             // Without a right lens code the missing right height no longer matters, so the run
             // starts. The shape brings in variant 1; with no alternative product chosen, variant
             // 2 stays out.
             t.h.c().setText(u"RGlasC"_s, QString());
         },
         {u"Calculate(0)"_s, u"Calculate(1)"_s}, {}, 100, {u"1.10 mm"_s, u"2.20 mm"_s, unknown}},
        {"no shape, a fresh form: the uncut lens only",
         [](Page &) {},
         {u"Calculate(0)"_s}, {}, 100, {u"1.10 mm"_s, unknown, unknown}},
        {"no shape, but an earlier optimised result",
         [](Page &t) { t.calc().setCalcXML(1, u"<old/>"_s); },
         {u"Calculate(0)"_s, u"Calculate(1)"_s}, {}, 100, {u"1.10 mm"_s, u"2.20 mm"_s, unknown}},
        {"a shape and an alternative product",
         [&](Page &t) {
             // A shape on the left alone is enough for variant 1, although the case reads the
             // right labels.
             t.h.state().DigiShapeXML_L = shape;
             t.h.c().setItems(u"CB_R_PROD"_s, {u"Einstärken 1.5\t100001"_s});
             t.h.c().setIndex(u"CB_R_PROD"_s, 0);
             t.h.c().setText(u"CB_R_PROD"_s, u"Einstärken 1.5"_s);
         },
         {u"Calculate(0)"_s, u"Calculate(1)"_s, u"Calculate(2)"_s}, {}, 100,
         {u"1.10 mm"_s, u"2.20 mm"_s, u"3.30 mm"_s}},
        {"the uncut lens fails",
         [&](Page &t) {
             // Variant 0 is asked, throws and is cleared, and the run still goes on to 1 and 2.
             // The product box holds only a text here, with no list entry selected, and that
             // already brings in variant 2.
             t.h.state().DigiShapeXML_R = shape;
             t.h.c().setText(u"CB_R_PROD"_s, u"Einstärken 1.5"_s);
             t.failing = {0};
         },
         {u"Calculate(0)"_s, u"ClearCalculation(0)"_s, u"Calculate(1)"_s, u"Calculate(2)"_s},
         {uncutFailed}, 100, {unknown, u"2.20 mm"_s, u"3.30 mm"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page t;
        c.order(t);
        // Must follow the case's own setup, so that the recorded calls are those of the click
        // alone.
        t.calc().clearCalls();
        t.page().CalculateItClick();
        EXPECT_EQ(t.calculated(), c.calls);
        EXPECT_EQ(t.boxes(), c.messages);
        EXPECT_EQ(t.c().index(u"AdvPB"_s), c.progress);
        EXPECT_EQ((QStringList{t.text(u"LB_R_MD0"_s), t.text(u"LB_R_MD1"_s), t.text(u"LB_R_MD2"_s)}), c.centre);
        // One wait text is expected per Calculate call and none for a clear. In the failing case
        // that is 4 calls less 1 clear, so 3 waits: the variant that throws had its window too.
        EXPECT_EQ(t.waits.size(), c.calls.size() - c.calls.filter(u"Clear"_s).size());
        // These three hold after every outcome in the table, including the refused run and the one
        // with the exception, so the page is ready for another click.
        EXPECT_FALSE(t.shown);
        EXPECT_TRUE(t.c().enabled(u"CalculateIt"_s));
        EXPECT_FALSE(t.page().calculating());
        // the labels of a variant without a result keep the reset texts
        for (int member = 0; member < 3; ++member) {
            // The expected centre text doubles as the sign that a variant has no result. For those
            // the left diameter, the error and the message labels are checked as well, which shows
            // that a failed variant leaves nothing half filled.
            if (c.centre[member] != unknown)
                continue;
            const QString digit = QString::number(member);
            EXPECT_EQ(t.text(u"LB_L_RDMAX"_s + digit), unknown);
            EXPECT_EQ(t.text(u"LB_R_ERROR"_s + digit), t.h.tr(u"INPUT_LBL094"_s));
            EXPECT_EQ(t.text(u"LB_L_MESSAGE"_s + digit), QString());
        }
    }
}

TEST_F(CalculationRunTest, TheWaitWindowNamesTheVariant)
{
    // The shape and the product text together make all three variants run, which is what gives
    // three wait texts.
    h.state().DigiShapeXML_R = u"<DigiShape><items><item/></items></DigiShape>"_s;
    h.c().setText(u"CB_R_PROD"_s, u"Einstärken 1.5"_s);
    p.page().CalculateItClick();
    const QString lower = u" | "_s + h.tr(u"INPUT_MSG45"_s);
    EXPECT_EQ(p.waits, (QStringList{h.tr(u"INPUT_MSG44"_s) + lower, h.tr(u"INPUT_MSG46"_s) + lower,
                                  h.tr(u"INPUT_MSG47"_s) + lower}));
    // Guards the comparison above: if the lookup merely handed back its key, both sides would hold
    // the same keys and the test would pass without any real text.
    EXPECT_NE(h.tr(u"INPUT_MSG44"_s), u"INPUT_MSG44"_s) << "the texts are in the translation database";
}

TEST_F(CalculationRunTest, TheOptimisationSwitchesToggleBothLenses)
{
    struct Case
    {
        bool right, left, rightAfter, leftAfter;
    };
    // The button does not flip each side by itself. If either switch is on, both go off; only when
    // both are off do both go on. So right off and left on ends with both off.
    for (const Case &c : {Case{false, false, true, true}, Case{false, true, false, false},
                          Case{true, false, false, false}, Case{true, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.right << c.left);
        h.c().setChecked(u"RMDM"_s, c.right);
        h.c().setChecked(u"LMDM"_s, c.left);
        h.entry->calculation().BTActivateMDMClick();
        EXPECT_EQ(h.c().checked(u"RMDM"_s), c.rightAfter);
        EXPECT_EQ(h.c().checked(u"LMDM"_s), c.leftAfter);
        // the lens page's handlers ran: the page's own switches follow
        EXPECT_EQ(h.c().checked(u"CalcMDOCB_R"_s), c.rightAfter);
        EXPECT_EQ(h.c().checked(u"CalcMDOCB_L"_s), c.leftAfter);
    }
    // The loop ends with both sides off, so this shows that the lens page's switch works in the
    // other direction and for its own side only: LMDM follows, RMDM stays off.
    h.c().setChecked(u"CalcMDOCB_L"_s, true);
    EXPECT_FALSE(h.c().checked(u"RMDM"_s));
    EXPECT_TRUE(h.c().checked(u"LMDM"_s));
    EXPECT_EQ(h.c().text(u"LDurchm"_s), u"opt"_s) << "the lens page's switch did its part";
}

TEST_F(CalculationRunTest, TheAlternativesAreTheProductsOfTheOrdersLensType)
{
    // A lens type without any diameter range, needed further down to show that the diameter lists
    // are emptied.
    OrderEntryCatalogue::insert(*h.catalogue.lens, u"LENSTYPE"_s,
                                {{u"CODEGRUNDGLAS"_s, u"900001"_s}, {u"BEZEICHNUNG"_s, u"Ohne Bereich"_s},
                                 {u"EINMEHRSTAERKEN"_s, 0}});
    // the right code is no lens type, the left a single-vision lens
    h.c().setText(u"RGlasC"_s, u"999999"_s);
    h.c().setText(u"LGlasC"_s, u"100002"_s);
    // A leftover entry; it must be gone after the list is filled, so filling replaces and does not
    // append.
    h.c().setItems(u"CB_R_PROD"_s, {u"old\t1"_s});
    h.entry->calculation().CB_R_PRODEnter();
    EXPECT_EQ(h.c().items(u"CB_R_PROD"_s),
              (QStringList{u"Einstärken 1.5\t100001"_s, u"Polycarbonat Sport\t400001"_s,
                           u"Einstärken 1.6 Mineral\t100002"_s, u"Aktion Einstärken Lager\t100003"_s,
                           u"Kurzcode Einstärken\t000123"_s, u"Sondermaterial\t500001"_s,
                           u"Ohne Bereich\t900001"_s}));

    // The code after the tab identifies the product. Choosing one on the right fills the diameter
    // lists of both sides with the same values.
    h.c().setIndex(u"CB_R_PROD"_s, 0);
    h.entry->calculation().CB_R_PRODChange();
    EXPECT_EQ(h.c().items(u"CB_R_DM"_s), (QStringList{u"65"_s, u"70"_s}));
    EXPECT_EQ(h.c().items(u"CB_L_DM"_s), (QStringList{u"65"_s, u"70"_s}));
    // Entry 6 is the type without a range. Both lists still hold 65 and 70 from the step before,
    // so this fails if the handler leaves old diameters standing when it finds none.
    h.c().setIndex(u"CB_R_PROD"_s, 6);
    h.entry->calculation().CB_R_PRODChange();
    EXPECT_TRUE(h.c().items(u"CB_R_DM"_s).isEmpty());
    EXPECT_TRUE(h.c().items(u"CB_L_DM"_s).isEmpty());

    // neither code a lens type: no alternatives
    h.c().setText(u"LGlasC"_s, u"888888"_s);
    h.entry->calculation().CB_R_PRODEnter();
    EXPECT_TRUE(h.c().items(u"CB_R_PROD"_s).isEmpty());

    // a progressive lens in the second complete-frame data set: its own
    // products and diameters
    h.state().queries = OrderEntryState::Catalogue::CompleteFrame;
    // Selects the data set within the complete-frame catalogue; the single product expected below
    // shows that the list is limited to it.
    h.state().CFSF6id = u"CF2"_s;
    h.c().setText(u"LGlasC"_s, u"200001"_s);
    h.entry->calculation().CB_R_PRODEnter();
    ASSERT_EQ(h.c().items(u"CB_R_PROD"_s), (QStringList{u"Gleitsicht Komfort\t200001"_s}));
    h.c().setIndex(u"CB_R_PROD"_s, 0);
    h.entry->calculation().CB_R_PRODChange();
    EXPECT_EQ(h.c().items(u"CB_R_DM"_s), (QStringList{u"60"_s, u"75"_s}));
}

// The detail window of a result, against its text written out by hand.
TEST_F(CalculationRunTest, TheDetailWindowListsTheResultLineByLine)
{
    CalculationPage &page = h.entry->calculation();
    // Variant 1 has no calculation XML yet, and the window then gets one explanatory line instead
    // of a list of empty values.
    page.DetailsClick(1);
    EXPECT_EQ(h.entry->dialogsStandIn()->lastMoreCalcData,
              QStringList{u"Für diese Variante liegt keine Berechnung vor."_s});

    CalcControlsStandIn &c = calc();
    // Marks variant 0 as calculated. The XML's content plays no part in the expected lines; the
    // figures come from the numbered results below.
    c.setCalcXML(0, u"<result/>"_s);
    const std::pair<int, QVariant> values[] = {
        {326, 4711}, {283, 52.5}, {284, 40.0}, {285, 18.0},
        // right: error, texts, PD, H, CT, min, max, minimal diameter
        {303, 2}, {304, u"zu klein"_s}, {328, u"Hinweis R"_s}, {251, 32.5}, {252, 22.0}, {287, 2.1},
        {288, 1.234}, {330, 25.5}, {289, 5}, {290, 4.2}, {331, 27.0}, {291, 185},
        {302, 58.0},
        // up, down, nasal, temporal with radius and direction
        {298, 3.0}, {347, 20.0}, {346, 90}, {299, 3.5}, {349, 19.0}, {348, 270},
        {300, 2.5}, {351, 24.0}, {350, 0}, {301, 4.0}, {353, 26.5}, {352, 180},
        {293, 4.25}, {294, 12.345},
        // left
        {321, 0}, {322, QString()}, {329, QString()}, {273, 31.0}, {274, 21.5}, {305, 1.9},
        {306, 1.0}, {332, 24.0}, {307, 175}, {308, 3.9}, {333, 26.0}, {309, 10},
        {320, 56.0},
        {316, 2.9}, {355, 19.5}, {354, 90}, {317, 3.1}, {357, 18.5}, {356, 270},
        {318, 2.2}, {359, 23.0}, {358, 180}, {319, 3.8}, {361, 25.0}, {360, 0},
        {311, 4.0}, {312, 11.0},
    };
    for (const auto &[dispid, value] : values)
        c.setResult(0, dispid, value);
    // Numbers are padded to five characters with two decimals, so 2.1 becomes " 2.10", 1.234
    // becomes " 1.23" and 12.345 becomes "12.35", while angles stay whole. The nasal direction is
    // 0° on the right and 180° on the left because the two sides mirror each other.
    page.DetailsClick(0);
    const QStringList expected = {
        u"Rohrundes Glas ( Session Id : 4711)"_s,
        u"Boxmaß (A / B / Steg)     : 52.50 mm /  40.00 mm /  18.00 mm"_s,
        u""_s,
        u"Glas rechts               :"_s,
        u"Fehler / Text / Meldung   : 2/zu klein/Hinweis R"_s,
        u"Pupillendistanz           : 32.50 mm"_s,
        u"Einschleifhöhe            : 22.00 mm"_s,
        u"Mittendicke               :  2.10 mm"_s,
        u"Randdicke minimal         :  1.23 mm bei  25.50 mm / 5°"_s,
        u"Randdicke maximal         :  4.20 mm bei  27.00 mm / 185°"_s,
        u"Minimaler Durchmesser     : 58.00 mm"_s,
        u"Randdicke oben            :  3.00 mm bei  20.00 mm / 90°"_s,
        u"Randdicke unten           :  3.50 mm bei  19.00 mm / 270°"_s,
        u"Randdicke nasal           :  2.50 mm bei  24.00 mm / 0°"_s,
        u"Randdicke temporal        :  4.00 mm bei  26.50 mm / 180°"_s,
        u"Basiskurve außen          :  4.25 dpt"_s,
        u"Gewicht                   : 12.35 g"_s,
        u""_s,
        u"Glas links                :"_s,
        u"Fehler / Text / Meldung   : 0//"_s,
        u"Pupillendistanz           : 31.00 mm"_s,
        u"Einschleifhöhe            : 21.50 mm"_s,
        u"Mittendicke               :  1.90 mm"_s,
        u"Randdicke minimal         :  1.00 mm bei  24.00 mm / 175°"_s,
        u"Randdicke maximal         :  3.90 mm bei  26.00 mm / 10°"_s,
        u"Minimaler Durchmesser     : 56.00 mm"_s,
        u"Randdicke oben            :  2.90 mm bei  19.50 mm / 90°"_s,
        u"Randdicke unten           :  3.10 mm bei  18.50 mm / 270°"_s,
        u"Randdicke nasal           :  2.20 mm bei  23.00 mm / 180°"_s,
        u"Randdicke temporal        :  3.80 mm bei  25.00 mm / 0°"_s,
        u"Basiskurve außen          :  4.00 dpt"_s,
        u"Gewicht                   : 11.00 g"_s,
    };
    const QStringList lines = h.entry->dialogsStandIn()->lastMoreCalcData;
    // Stops the test on a different number of lines, since the loop below indexes both lists with
    // the same counter.
    ASSERT_EQ(lines.size(), expected.size());
    for (int line = 0; line < expected.size(); ++line)
        EXPECT_EQ(lines[line].toStdString(), expected[line].toStdString()) << "line " << line + 1;
}
