/*
 * Checks what a recalculation of the frame page leaves in the order entry's controls: needed
 * diameters, lens diameter, captions, curves and the drawing. The fixture fills a test lens
 * catalogue, opens a new order and enters a round shape. A test then changes some fields and
 * either calls Rechnen() or sends the control event that should lead to it. Results are read back
 * as control texts, from lensData(), from the drawing and from the run counter. The decentration
 * and elliptical tables belong to the whole program, so the fixture saves them before a test and
 * puts them back afterwards.
 */
#include "Decentration.h"
#include "EnginesParam.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "IndividualTabInventory.h"
#include "OrderEntryHarness.h"
#include "ShapeStorage.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The colour expected on RDurchm when the calculation settled the diameter. With "opt", a diameter
// chosen by hand or no diameter found, the cases expect no colour.
const QString Green = u"#c0dcc0"_s;

// Box 50 x 40, bridge 20, a circle of 20 mm.
QString circleText(int hundredths = 2000)
{
    // Numbers are in hundredths of a millimetre and have no separators, so they can be told apart
    // only by their width of four characters: 5000, 4000, 2000, then the radii.
    QString text = u"500040002000"_s;
    // rightJustified() pads but does not cut: 950 becomes " 950", while 10000 would take five
    // characters and shift the radii behind it.
    for (int i = 0; i < 128; ++i)
        text += QString::number(hundredths).rightJustified(4, u' ');
    return text;
}

// The program-wide tables the recalculation reads, put back after a test.
struct SavedTables
{
    // The member initialisers take the copies as soon as the struct is created, so it has to exist
    // before anything changes the tables.
    QList<DecentrationsRecord> decentration = Init::DecentrationTable;
    QStringList elliptical = Init::EllipticalCodes;
    ~SavedTables()
    {
        Init::DecentrationTable = decentration;
        Init::EllipticalCodes = elliptical;
    }
};

class FramePageRuns : public ::testing::TestWithParam<DbEngine>
{
public:
    // saved and h are already built when this body runs, so emptying the tables here does not
    // touch the copies that go back later.
    FramePageRuns()
        : h(GetParam())
    {
        Init::DecentrationTable.clear();
        Init::EllipticalCodes.clear();
        DbConnection &lens = *h.catalogue.lens;
        // a progressive lens with its near zone, an office lens without, and
        // options that make and unmake elliptical blanks
        OrderEntryCatalogue::insert(lens, u"LENSGEO"_s, {{u"CODEGRUNDGLAS"_s, u"200001"_s},
                                                         {u"ABST_VERT_NAH_MIN"_s, 1400},
                                                         {u"ABST_VERT_NAH_MAX"_s, 1800},
                                                         {u"ABST_VERT_Z_FERN"_s, 400}});
        OrderEntryCatalogue::insert(lens, u"LENSTYPE"_s, {{u"CODEGRUNDGLAS"_s, u"600001"_s},
                                                          {u"BEZEICHNUNG"_s, u"Office"_s},
                                                          {u"EINMEHRSTAERKEN"_s, 4}});
        // The value of FORMAENDERUNG decides the effect: the cases below expect 1 to make the
        // blank elliptical and 2 to make it round again.
        OrderEntryCatalogue::insert(lens, u"OPTIONS"_s, {{u"CODESCHICHT"_s, u"EL01"_s}, {u"FORMAENDERUNG"_s, 1}});
        OrderEntryCatalogue::insert(lens, u"OPTIONS"_s, {{u"CODESCHICHT"_s, u"RU01"_s}, {u"FORMAENDERUNG"_s, 2}});
        h.openNew();
        h.state().CurrentShape128 = circleText();
        set(u"Edit1"_s, u" 50.00"_s);
        set(u"Edit2"_s, u" 40.00"_s);
        set(u"Edit3"_s, u" 20.00"_s);
        // These values put the pupil on the box centre: 50 / 2 + 20 / 2 = 35 for the PD and 40 / 2
        // = 20 for the height. The circle is then not shifted and needs 2 x 20 = 40 mm.
        for (const QString &f : {u"FRPD_R"_s, u"FRPD_L"_s})
            set(f, u"35"_s);
        for (const QString &f : {u"FRH_R"_s, u"FRH_L"_s})
            set(f, u"20"_s);
        set(u"RGlasC"_s, u"100001"_s);
        set(u"LGlasC"_s, u"100001"_s);
    }

    void set(const QString &name, const QString &text) { h.c().setText(name, text); }
    QString text(const QString &name) { return h.c().text(name); }
    FramePage &page() { return h.entry->framePage(); }

    // Declared before h on purpose: members are destroyed in reverse order, so the tables come
    // back after the harness is gone.
    SavedTables saved;
    OrderEntryHarness h;
};

struct RechnenCase
{
    const char *what;
    // May be left empty, which runs the case on the plain starting values.
    std::function<void(FramePageRuns &)> arrange;
    QString dmR, dmL;
    QString rDurchm;
    QString rColour;
    std::optional<QString> label049Key = std::nullopt; // the key of the caption of Label049
    // Without a value the caption is not checked. An empty string is different: it demands that
    // the caption is empty.
    std::optional<QString> zapfenabstand = std::nullopt;
    bool elliptical = false;
};

} // namespace

// A shift of the pupil against the box centre, or a decentration, adds twice its length to the 40
// mm of the centred circle. The text in what is printed with a failure, as the cases share one
// test body.
TEST_P(FramePageRuns, RechnenOverItsEdgeCases)
{
    // The inner lambda holds its own copy of the table, because the parameter is gone by the time
    // a case is arranged.
    const auto decentration = [](QList<DecentrationsRecord> table) {
        return [table](FramePageRuns &) { Init::DecentrationTable = table; };
    };
    const RechnenCase cases[] = {
        // the circle around the pupil: 40 mm, the next diameter above is 65
        {"both lenses", {}, u" 40.00"_s, u" 40.00"_s, u"65"_s, Green, u"INPUT_LBL049"_s, u""_s},
        {"no lens code: both sides drawn",
         [](FramePageRuns &t) {
             // With no code on either side both needed diameters are worked out, but no lens
             // diameter is offered. Once one side has a code, as in the next case, the side
             // without one gets 0.00.
             t.set(u"RGlasC"_s, {});
             t.set(u"LGlasC"_s, {});
         },
         u" 40.00"_s, u" 40.00"_s, u""_s, u""_s},
        {"left lens only", [](FramePageRuns &t) { t.set(u"RGlasC"_s, {}); }, u"  0.00"_s, u" 40.00"_s, u""_s, u""_s},
        {"complete frame without lens codes",
         [](FramePageRuns &t) {
             t.h.state().IsKomplettbrille = true;
             t.set(u"RGlasC"_s, {});
             t.set(u"LGlasC"_s, {});
         },
         u" 40.00"_s, u" 40.00"_s, u""_s, u""_s},
        {"inner drill distance",
         [](FramePageRuns &t) {
             // Bridge 18 moves the box centre to 25 + 9 = 34, 1 mm from the PD of 35, so the
             // diameter is 2 x (20 + 1) = 42. The 58 mm of the caption agree with 18 + 2 x (25 -
             // 5).
             t.set(u"DP1_R_X"_s, u"-5.00"_s);
             t.set(u"DP2_R_X"_s, u"0.00"_s);
             t.set(u"Edit3"_s, u"18"_s);
         },
         u" 42.00"_s, u" 42.00"_s, u"65"_s, Green, {}, u"INPUT_LBL104"_s},
        {"right holes at 0 or beyond", [](FramePageRuns &t) { t.set(u"DP1_R_X"_s, u"3"_s); }, u" 40.00"_s,
         u" 40.00"_s, u"65"_s, Green, {}, u""_s},
        {"decentration for every diameter, near PD", decentration({{u"100001"_s, {}, 2, 0, u"N"_s, 1.5}}),
         u" 44.00"_s, u" 44.00"_s, u"65"_s, Green, u"INPUT_MSG22"_s},
        {"decentration of one diameter",
         [](FramePageRuns &t) {
             // The entry names diameter 65, so it applies to the right lens, 2 x (20 + 2) = 44,
             // and not to the left one with 70. An entry with an empty diameter, as in the case
             // before, applies to both.
             Init::DecentrationTable = {{u"100001"_s, u"65"_s, 2, 0, u"F"_s, 0}};
             t.set(u"RDurchm"_s, u"65"_s);
             t.set(u"LDurchm"_s, u"70"_s);
         },
         u" 44.00"_s, u" 40.00"_s, u"65"_s, Green, u"INPUT_LBL049"_s},
        {"a later entry wins",
         decentration({{u"100001"_s, {}, 2, 0, u"N"_s, 0}, {u"100001"_s, {}, 0, 2, u"F"_s, 0}}), u" 44.00"_s,
         u" 44.00"_s, u"65"_s, Green, u"INPUT_LBL049"_s},
        // half-axes A and A - 5 around a circle of 20 mm: A = 25
        {"elliptical by the lens list", [](FramePageRuns &) { Init::EllipticalCodes = {u"100001"_s}; }, u" 50.00"_s,
         u" 50.00"_s, u"65"_s, Green, {}, {}, true},
        {"the list only for plus lenses",
         [](FramePageRuns &t) {
             // The case above leaves the spheres empty and does get its ellipse, so an empty
             // sphere does not block the list; the negative ones here do.
             Init::EllipticalCodes = {u"100001"_s};
             t.set(u"RSphaere"_s, u"-2,00"_s);
             t.set(u"LSphaere"_s, u"-1,00"_s);
         },
         u" 40.00"_s, u" 40.00"_s, u"65"_s, Green},
        {"an option unmakes the list's ellipse",
         [](FramePageRuns &t) {
             Init::EllipticalCodes = {u"100001"_s};
             t.set(u"RZuC1"_s, u"RU01"_s);
         },
         u" 40.00"_s, u" 40.00"_s, u"65"_s, Green},
        {"an option making wins over one unmaking",
         [](FramePageRuns &t) {
             // The two options sit on different sides, yet both sides end up elliptical: the shape
             // is decided once for the pair.
             t.set(u"RZuC1"_s, u"RU01"_s);
             t.set(u"LZuC3"_s, u"EL01"_s);
         },
         u" 50.00"_s, u" 50.00"_s, u"65"_s, Green, {}, {}, true},
        {"opt", [](FramePageRuns &t) { t.set(u"RDurchm"_s, u"opt"_s); }, u" 40.00"_s, u" 40.00"_s, u"opt"_s, u""_s},
        {"a diameter chosen by hand",
         [](FramePageRuns &t) {
             t.h.state().RDMManually = true;
             t.set(u"RDurchm"_s, u"70"_s);
         },
         u" 40.00"_s, u" 40.00"_s, u"70"_s, u""_s},
        {"needed diameter 0: the box keeps its text",
         [](FramePageRuns &t) {
             // An empty PD gives a needed diameter of 0. The 70 then stays in the box, but the
             // green set here beforehand has to go.
             t.set(u"FRPD_R"_s, {});
             t.set(u"RDurchm"_s, u"70"_s);
             t.h.c().setColour(u"RDurchm"_s, Green);
         },
         u"  0.00"_s, u" 40.00"_s, u"70"_s, u""_s},
        {"a lens code with quotes", [](FramePageRuns &t) { t.set(u"RGlasC"_s, u"10'0\"1"_s); }, u" 40.00"_s,
         u" 40.00"_s, u""_s, u""_s},
    };
    for (const RechnenCase &c : cases) {
        FramePageRuns &t = *this;
        // each case from the same start
        t.set(u"RDurchm"_s, {});
        // The cases share one harness, so what an arrangement changes must be reset here. A new
        // case that touches another field needs its own reset, or the cases after it start from
        // different values.
        t.set(u"LDurchm"_s, {});
        t.h.state().RDMManually = t.h.state().LDMManually = false;
        t.h.state().IsKomplettbrille = false;
        Init::DecentrationTable.clear();
        Init::EllipticalCodes.clear();
        for (const QString &f : {u"RGlasC"_s, u"LGlasC"_s})
            t.set(f, u"100001"_s);
        for (const QString &f : {u"RSphaere"_s, u"LSphaere"_s, u"RZuC1"_s, u"LZuC3"_s, u"DP1_R_X"_s, u"DP2_R_X"_s})
            t.set(f, {});
        t.set(u"FRPD_R"_s, u"35"_s);
        t.set(u"Edit3"_s, u"20"_s);
        if (c.arrange)
            c.arrange(t);

        h.entry->frame().Rechnen();

        EXPECT_EQ(text(u"DM_R"_s), c.dmR) << c.what;
        EXPECT_EQ(text(u"DM_L"_s), c.dmL) << c.what;
        EXPECT_EQ(text(u"RDurchm"_s), c.rDurchm) << c.what;
        EXPECT_EQ(h.c()[u"RDurchm"_s].colour, c.rColour) << c.what;
        EXPECT_EQ(page().lensData().elliptical, c.elliptical) << c.what;
        if (c.label049Key) {
            EXPECT_EQ(text(u"Label049"_s), h.tr(*c.label049Key)) << c.what;
        }
        if (c.zapfenabstand) {
            EXPECT_EQ(text(u"Zapfenabstand"_s),
                      c.zapfenabstand->isEmpty() ? QString() : h.tr(*c.zapfenabstand) + u"  58.00 mm"_s)
                << c.what;
        }
        // The starting record has no curve line, so the curve shows as zero instead of staying
        // empty.
        EXPECT_EQ(text(u"LBKurveR"_s), u"  0.00"_s) << c.what;
        // normalised fields
        EXPECT_EQ(text(u"FRH_R"_s), u" 20.00"_s) << c.what;
        // This drill field was never filled: empty becomes zero. Drill values are padded to five
        // characters, frame values to six.
        EXPECT_EQ(text(u"DP3_L_Y1"_s), u" 0.00"_s) << c.what;
    }
}

// The left code stays at 100001 during the loop, which shows that the right lens decides the type
// as long as it has a code.
TEST_P(FramePageRuns, LensTypeAndNearZone)
{
    struct Case
    {
        QString code;
        QString type;
        double nearMin, nearMax, inset;
    };
    // The inset of 2.5 does not depend on a near-zone row: 600001 has none and still gets it,
    // while 100001 gets 0. A code the catalogue does not know leaves the type empty.
    const Case cases[] = {
        {u"200001"_s, u"3"_s, 18, 22, 2.5}, // (1400 + 400) / 100, (1800 + 400) / 100
        {u"600001"_s, u"4"_s, 0, 0, 2.5},   // no near-zone row
        {u"100001"_s, u"0"_s, 0, 0, 0},
        {u"999999"_s, QString(), 0, 0, 0},
    };
    for (const Case &c : cases) {
        set(u"RGlasC"_s, c.code);
        set(u"LGlasC"_s, u"100001"_s);
        h.entry->frame().Rechnen();
        const FrameLensData &d = page().lensData();
        EXPECT_EQ(d.lensType, c.type) << c.code.toStdString();
        EXPECT_DOUBLE_EQ(d.nearMin, c.nearMin) << c.code.toStdString();
        EXPECT_DOUBLE_EQ(d.nearMax, c.nearMax) << c.code.toStdString();
        EXPECT_DOUBLE_EQ(d.inset, c.inset) << c.code.toStdString();
    }
    // the right lens is not in use: the left one's type counts
    set(u"RGlasC"_s, {});
    set(u"LGlasC"_s, u"200001"_s);
    h.entry->frame().Rechnen();
    EXPECT_EQ(page().lensData().lensType, u"3"_s);
}

TEST_P(FramePageRuns, WithoutAShapeOnlyTheEmptyDrawingAndTheDiameters)
{
    // Without a shape there is nothing to measure, so the diameters and drill fields keep their
    // texts. RDurchm is still derived from the 55.00 that was left in DM_R.
    h.state().CurrentShape128.clear();
    set(u"DM_R"_s, u" 55.00"_s);
    set(u"DP1_R_X"_s, u"-5"_s);
    set(u"FRPD_R"_s, u""_s);
    set(u"LBKurveR"_s, u"x"_s);
    h.entry->frame().Rechnen();
    EXPECT_EQ(text(u"DM_R"_s), u" 55.00"_s) << "kept";
    EXPECT_EQ(text(u"DP1_R_X"_s), u"-5"_s) << "not normalised";
    EXPECT_EQ(text(u"FRPD_R"_s), QString());
    EXPECT_EQ(text(u"RDurchm"_s), u"65"_s) << "the automatic diameter of the kept value";
    EXPECT_EQ(text(u"LBKurveR"_s), u"  0.00"_s);
    EXPECT_EQ(text(u"LBKurveL"_s), u"  0.00"_s);
    const QImage &image = page().drawing();
    ASSERT_FALSE(image.isNull());
    // A point near the top and just beside the middle must be plain white, so an image exists
    // although no shape was drawn.
    EXPECT_EQ(image.pixel(image.width() / 2 + 7, 3), qRgb(255, 255, 255));
}

TEST_P(FramePageRuns, FrameValueExitsStandardTabAndCurves)
{
    // the standard tab takes PD and height when its tab is shown
    h.c().setVisible(IndividualTabs::PageControlName(Side::R), true);
    // The copy into RPD and RH depends on the first sheet being visible. Only the left sheet is
    // hidden, so LPD must keep its old value.
    h.c().setVisible(SheetName(Side::R, 1), true);
    h.c().setVisible(IndividualTabs::PageControlName(Side::L), true);
    h.c().setVisible(SheetName(Side::L, 1), false);
    set(u"LPD"_s, u"30.00"_s);
    set(u"FRPD_R"_s, u"33,5"_s);
    const int runs = page().runs();
    // Leaving the field reads "33,5" with its decimal comma, stores 33.5 in the state, rewrites
    // the text with a point and recalculates once.
    h.c().operatorEvent(ControlStore::Event::Exit, u"FRPD_R"_s);
    EXPECT_EQ(page().runs(), runs + 1);
    EXPECT_DOUBLE_EQ(h.state().R_PD, 33.5);
    EXPECT_EQ(text(u"FRPD_R"_s), u" 33.50"_s);
    EXPECT_EQ(text(u"RPD"_s), u" 33.50"_s);
    EXPECT_EQ(text(u"RH"_s), u" 20.00"_s);
    EXPECT_EQ(text(u"LPD"_s), u"30.00"_s) << "the left tab is not shown";

    set(u"FRH_L"_s, u"abc"_s);
    // Text that is no number counts as 0, and a height of 0 brings the needed diameter of that
    // side down to 0 as well.
    h.c().operatorEvent(ControlStore::Event::Exit, u"FRH_L"_s);
    EXPECT_DOUBLE_EQ(h.state().L_H, 0);
    EXPECT_EQ(text(u"FRH_L"_s), u"  0.00"_s);
    EXPECT_EQ(text(u"DM_L"_s), u"  0.00"_s);

    // the bridge and every drill edit recalculate when left
    for (const QString &edit : {u"Edit3"_s, u"DP1_R_X"_s, u"DP6_L_Y1"_s}) {
        // The counter is read anew for each field, so a single exit that recalculates twice, or
        // not at all, is noticed.
        const int before = page().runs();
        h.c().operatorEvent(ControlStore::Event::Exit, edit);
        EXPECT_EQ(page().runs(), before + 1) << edit.toStdString();
    }
    EXPECT_DOUBLE_EQ(h.state().Boxing_Steg, 20);

    // a curve line in the record
    h.state().CurrentOmaRecord = QString::fromLatin1(ScrambleToHex("FCRV=5.25;4.75\r"));
    // The record is stored scrambled, so the plain line has to go through ScrambleToHex first. The
    // first number of FCRV goes to the right lens, the second to the left.
    h.entry->frame().Rechnen();
    EXPECT_EQ(text(u"LBKurveR"_s), u"  5.25"_s);
    EXPECT_EQ(text(u"LBKurveL"_s), u"  4.75"_s);
}

TEST_P(FramePageRuns, ZoomBarAndRealSize)
{
    EXPECT_DOUBLE_EQ(h.state().ShapeZoom, 46.0 / 12) << "the bar's start";
    h.c().operatorEvent(ControlStore::Event::Click, u"InOriginal"_s);
    EXPECT_TRUE(h.state().OriginalGroesse);
    // The zoom is the bar position divided by 12: 12 gives 1.0 and 108 gives 9.0. Moving the bar
    // also ends the real-size display switched on above.
    for (const auto &[position, zoom] : {std::pair{12, 1.0}, {108, 9.0}}) {
        h.c().setIndex(u"TrackBar1"_s, position);
        h.c().operatorEvent(ControlStore::Event::Change, u"TrackBar1"_s);
        EXPECT_FALSE(h.state().OriginalGroesse);
        EXPECT_DOUBLE_EQ(h.state().ShapeZoom, zoom);
    }
    // the drawing follows the size it is told, once per size
    const int runs = page().runs();
    // The repeated call with an unchanged size must not draw again, so the counter rises by one
    // and not by two.
    page().setDrawingSize({333, 222});
    page().setDrawingSize({333, 222});
    EXPECT_EQ(page().runs(), runs + 1);
    EXPECT_EQ(page().drawing().size(), QSize(333, 222));
}

TEST_P(FramePageRuns, ACatalogueThatDoesNotAnswerLeavesTheFallBacks)
{
    set(u"RDurchm"_s, u"70"_s);
    set(u"RZuC1"_s, u"EL01"_s);
    // With the connection closed, EL01 cannot be looked up. The blank therefore stays round and
    // needs 40 mm, where the ellipse would need 50.
    h.catalogue.lens->close();
    h.entry->frame().Rechnen();
    EXPECT_EQ(page().lensData().lensType, QString());
    EXPECT_FALSE(page().lensData().elliptical);
    EXPECT_EQ(text(u"DM_R"_s), u" 40.00"_s);
    EXPECT_EQ(text(u"RDurchm"_s), u"70"_s) << "the operator's diameter stays";
    EXPECT_FALSE(page().drawing().isNull());
}

// GoogleTest runs TEST_P bodies only for a suite that has been instantiated, so this line has to
// stay with the fixture.
ZK_ON_BOTH_ENGINES(FramePageRuns);
