/*
 * Tests drill holes on the order form from three sides: clicks on the drawing, the text fields and
 * switches of the hole rows, and the lookup of a frame in drillholes.xml. The pixel mapping is
 * tried first as a plain function, then through PaintBox1MouseDown, where the outcome is read back
 * from marks, fields and the drawing's run counter. DrillEditing holds the opened form with a
 * fixed scale, and DrillDatabase puts one inside a fixture that also redirects the global
 * Init::ProgramDir. State lives in the form's controls, so a test fills the fields first, then
 * acts, then reads the same fields.
 */
#include "DrillHoles.h"
#include "FrameTestShapes.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A drawing of 600 x 300 at 4 pixels per mm, box 50 wide, bridge 18: the
// lens centres 34 mm beside the middle.
class DrillEditing
{
public:
    // The form must be open before its state and fields are set. Box and bridge give the offset of
    // 34 as (50 + 18) / 2. The caption of an assistant button decides what a click in its half
    // does: with the INPUT_BT15 text it toggles marks, with "Fertig" it places a hole, and a
    // disabled button makes the half ignore clicks.
    DrillEditing()
    {
        h.openNew();
        h.state().OriginalGroesse = false;
        h.state().ShapeZoom = 4;
        h.entry->framePage().setDrawingSize({600, 300});
        h.c().setText(u"Edit1"_s, u"50"_s);
        h.c().setText(u"Edit3"_s, u"18"_s);
        for (const QString &b : {u"BohrAssiR"_s, u"BohrAssiL"_s}) {
            h.c().setEnabled(b, true);
            h.c().setText(b, h.tr(u"INPUT_BT15"_s));
        }
    }
    // Fills one row by its 1-based number with raw text, just as typed, so a test can also pass
    // commas or text that is no number. The slot's end and the mark are left as they were.
    void hole(Side side, int n, const QString &x, const QString &y, const QString &dm)
    {
        h.c().setText(DrillHoles::Field(n, side, u"X"_s), x);
        h.c().setText(DrillHoles::Field(n, side, u"Y"_s), y);
        h.c().setText(DrillHoles::Field(n, side, u"DM"_s), dm);
    }
    bool marked(Side side, int n) { return h.c().checked(DrillHoles::Mark(side, n)); }
    QString field(Side side, int n, const QString &axis) { return h.c().text(DrillHoles::Field(n, side, axis)); }

    OrderEntryHarness h;
};

} // namespace

TEST(DrillClickMapping, PixelsToLensCoordinates)
{
    struct Case
    {
        QPoint pixel;
        bool flipsides;
        std::optional<DrillClick> expected;
    };
    // The middle of the drawing is pixel (300, 150). For (500, 110), x = 200 / 4 - 34 = 16 and y =
    // -(110 - 150) / 4 = 10, as y grows upwards. Left of the middle the offset is added: (100,
    // 150) gives -200 / 4 + 34 = -16. Flipping swaps the lens and the sign of x but leaves
    // rightHalf, which tells where the click fell. Column 300 belongs to neither half.
    const Case cases[] = {
        {{500, 110}, false, DrillClick{Side::R, true, 16.0, 10.0}},
        {{500, 110}, true, DrillClick{Side::L, true, -16.0, 10.0}},
        {{100, 150}, false, DrillClick{Side::L, false, -16.0, 0.0}},
        {{100, 150}, true, DrillClick{Side::R, false, 16.0, 0.0}},
        // 203 / 4 - 34 = 16.75 and -(171 - 150) / 4 = -5.25: on 0.1 mm, halves to even
        {{503, 171}, false, DrillClick{Side::R, true, 16.8, -5.2}},
        {{301, 150}, false, DrillClick{Side::R, true, -33.8, 0.0}},
        {{299, 150}, false, DrillClick{Side::L, false, 33.8, 0.0}},
        {{300, 10}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = MapDrillClick(c.pixel, {600, 300}, 4, 50, 18, c.flipsides);
        const std::string what = std::to_string(c.pixel.x()) + "," + std::to_string(c.pixel.y())
                                 + (c.flipsides ? " flipped" : "");
        // Stops the test on a mismatch, because the lines below dereference both optionals; the
        // check after it then covers the case where both are empty.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << what;
        if (!got)
            continue;
        EXPECT_EQ(got->lens, c.expected->lens) << what;
        EXPECT_EQ(got->rightHalf, c.expected->rightHalf) << what;
        EXPECT_DOUBLE_EQ(got->x, c.expected->x) << what;
        EXPECT_DOUBLE_EQ(got->y, c.expected->y) << what;
    }
    // The scale is a divisor in the mapping, so 0 has to give an empty result instead of a
    // coordinate.
    EXPECT_FALSE(MapDrillClick({500, 110}, {600, 300}, 0, 50, 18, false)) << "no scale, no click";
}

TEST(DrillClickEditing, SelectionAndPlacementOverATableOfClicks)
{
    struct Case
    {
        const char *what;
        std::function<void(DrillEditing &)> arrange;
        QPoint click;
        std::function<void(DrillEditing &)> check;
        // False for clicks that must leave the drawing alone: on the middle line and in a disabled
        // half. The hole of the middle-line case has diameter 50 around x = -34, which is where 0
        // / 4 - 34 would land, so only the rule for the middle keeps it unmarked.
        bool redraws = true;
    };
    // The caption that switches a half to placement: a click then moves a marked hole instead of
    // toggling marks.
    const QString active = u"Fertig"_s;
    // A hole is hit when the distance from click to centre is at most its radius. With centre x =
    // 16 and diameter 2, pixel 504 lies exactly 1 mm away and hits, while pixel 505 gives 205 / 4
    // - 34 = 17.25, more than 1 mm away even after rounding, and misses.
    const Case cases[] = {
        {"a click in a right hole selects it", [](DrillEditing &t) { t.hole(Side::R, 1, u"16"_s, u"10"_s, u"2"_s); },
         {500, 110}, [](DrillEditing &t) { EXPECT_TRUE(t.marked(Side::R, 1)); }},
        {"a second click unselects", [](DrillEditing &t) {
             t.hole(Side::R, 1, u"16"_s, u"10"_s, u"2"_s);
             t.h.c().setChecked(u"MarkR1"_s, true);
         },
         {500, 110}, [](DrillEditing &t) { EXPECT_FALSE(t.marked(Side::R, 1)); }},
        // x = 204 / 4 - 34 = 17: exactly the radius
        {"a click on the rim", [](DrillEditing &t) { t.hole(Side::R, 1, u"16"_s, u"10"_s, u"2"_s); }, {504, 110},
         [](DrillEditing &t) { EXPECT_TRUE(t.marked(Side::R, 1)); }},
        {"a click beside the rim", [](DrillEditing &t) { t.hole(Side::R, 1, u"16"_s, u"10"_s, u"2"_s); },
         {505, 110}, [](DrillEditing &t) { EXPECT_FALSE(t.marked(Side::R, 1)); }},
        {"overlapping holes: both", [](DrillEditing &t) {
             // The click maps to (16, 10). Hole 2 is centred there, hole 5 is about 1.12 mm away
             // with a radius of 2, and hole 6 is 14 mm away. One click marks each hole it hits,
             // not just the first or nearest.
             t.hole(Side::R, 2, u"16"_s, u"10"_s, u"4"_s);
             t.hole(Side::R, 5, u"17"_s, u"10.5"_s, u"4"_s);
             t.hole(Side::R, 6, u"30"_s, u"10"_s, u"4"_s);
         },
         {500, 110},
         [](DrillEditing &t) {
             EXPECT_TRUE(t.marked(Side::R, 2));
             EXPECT_TRUE(t.marked(Side::R, 5));
             EXPECT_FALSE(t.marked(Side::R, 6));
         }},
        {"a hole of diameter 0 at its exact centre", [](DrillEditing &t) {
             // With a radius of 0 only a distance of 0 counts as a hit, so hole 4 at 0.1 mm stays
             // unmarked. This works because the click is rounded to 0.1 mm and can equal the
             // centre.
             t.hole(Side::R, 3, u"16"_s, u"10"_s, u"0"_s);
             t.hole(Side::R, 4, u"16.1"_s, u"10"_s, u"0"_s);
         },
         {500, 110},
         [](DrillEditing &t) {
             EXPECT_TRUE(t.marked(Side::R, 3));
             EXPECT_FALSE(t.marked(Side::R, 4));
         }},
        {"the other lens is not hit", [](DrillEditing &t) { t.hole(Side::L, 1, u"16"_s, u"10"_s, u"2"_s); },
         {500, 110}, [](DrillEditing &t) { EXPECT_FALSE(t.marked(Side::L, 1)); }},
        {"left half", [](DrillEditing &t) { t.hole(Side::L, 2, u"-16"_s, u"0"_s, u"2"_s); }, {100, 150},
         [](DrillEditing &t) { EXPECT_TRUE(t.marked(Side::L, 2)); }},
        {"mirrored: the right half shows the left lens", [](DrillEditing &t) {
             // The same pixel now means x = -16 on the left lens. The right hole sits where the
             // click would land without mirroring, so ignoring the flag would mark the wrong one.
             t.h.state().Flipsides = true;
             t.hole(Side::L, 1, u"-16"_s, u"10"_s, u"2"_s);
             t.hole(Side::R, 1, u"16"_s, u"10"_s, u"2"_s);
         },
         {500, 110},
         [](DrillEditing &t) {
             EXPECT_TRUE(t.marked(Side::L, 1));
             EXPECT_FALSE(t.marked(Side::R, 1));
         }},
        {"the middle line does nothing", [](DrillEditing &t) { t.hole(Side::R, 1, u"-34"_s, u"10"_s, u"50"_s); },
         {300, 110}, [](DrillEditing &t) { EXPECT_FALSE(t.marked(Side::R, 1)); }, false},
        {"a half whose assistant is disabled does nothing", [](DrillEditing &t) {
             // The hole lies right under the click, so the disabled button alone explains why
             // nothing is marked or redrawn.
             t.h.c().setEnabled(u"BohrAssiR"_s, false);
             t.hole(Side::R, 1, u"16"_s, u"10"_s, u"2"_s);
         },
         {500, 110}, [](DrillEditing &t) { EXPECT_FALSE(t.marked(Side::R, 1)); }, false},
        {"placement moves the highest marked hole", [active](DrillEditing &t) {
             t.h.c().setText(u"BohrAssiR"_s, active);
             // Holes 2 and 4 are both marked below, and the click may move only hole 4. Its
             // diameter of 0 and its slot end X1 are set so that the check can tell which fields
             // placement touches.
             t.hole(Side::R, 2, u"1"_s, u"1"_s, u"2.5"_s);
             t.hole(Side::R, 4, u"1"_s, u"1"_s, u"0.0"_s);
             t.h.c().setText(u"DP4_R_X1"_s, u"7"_s);
             t.h.c().setChecked(u"MarkR2"_s, true);
             t.h.c().setChecked(u"MarkR4"_s, true);
         },
         {503, 171},
         [](DrillEditing &t) {
             // Placed coordinates are written with two decimals, padded to six characters. Pixel
             // (503, 171) is 16.75 and -5.25 before rounding to 0.1 mm, hence 16.80 and -5.20.
             EXPECT_EQ(t.field(Side::R, 4, u"X"_s), u" 16.80"_s);
             EXPECT_EQ(t.field(Side::R, 4, u"Y"_s), u" -5.20"_s);
             // A diameter that reads 0 is replaced by 1.0 on placement; the next case shows that
             // 2.5 is kept. The mark stays set, so a further click would move the same hole again.
             EXPECT_EQ(t.field(Side::R, 4, u"DM"_s), u"1.0"_s);
             EXPECT_EQ(t.field(Side::R, 4, u"X1"_s), u"7"_s) << "the slot's end stays";
             EXPECT_EQ(t.field(Side::R, 2, u"X"_s), u"1"_s);
             EXPECT_TRUE(t.marked(Side::R, 4));
         }},
        {"placement keeps a diameter", [active](DrillEditing &t) {
             t.h.c().setText(u"BohrAssiR"_s, active);
             t.hole(Side::R, 2, u"1"_s, u"1"_s, u"2.5"_s);
             t.h.c().setChecked(u"MarkR2"_s, true);
         },
         {500, 110},
         [](DrillEditing &t) {
             EXPECT_EQ(t.field(Side::R, 2, u"X"_s), u" 16.00"_s);
             EXPECT_EQ(t.field(Side::R, 2, u"DM"_s), u"2.5"_s);
         }},
        {"placement without a mark places nothing", [active](DrillEditing &t) {
             // Placement is on but no hole is marked, so there is nothing to move. The drawing is
             // still expected to run again, as redraws keeps its default.
             t.h.c().setText(u"BohrAssiR"_s, active);
             t.hole(Side::R, 2, u"1"_s, u"1"_s, u"2.5"_s);
         },
         {500, 110}, [](DrillEditing &t) { EXPECT_EQ(t.field(Side::R, 2, u"X"_s), u"1"_s); }},
    };
    for (const Case &c : cases) {
        // Each case gets a newly opened form, so marks and captions from one case can't leak into
        // the next.
        DrillEditing t;
        c.arrange(t);
        // Read after arrange, because setting a mark there redraws by itself and would otherwise
        // be counted as the click's work.
        const int runs = t.h.entry->framePage().runs();
        t.h.entry->framePage().PaintBox1MouseDown(c.click);
        SCOPED_TRACE(c.what);
        c.check(t);
        if (c.redraws) {
            // A lower bound, since one click may change several marks and the number of redraws is
            // not part of the rule. Where nothing may happen, the count must be exactly the same.
            EXPECT_GE(t.h.entry->framePage().runs(), runs + 1) << c.what;
        } else {
            EXPECT_EQ(t.h.entry->framePage().runs(), runs) << c.what;
        }
    }
}

TEST(DrillHoleRows, SlotSwitchesAndConversion)
{
    DrillEditing t;
    ControlStore &c = t.h.c();
    EXPECT_FALSE(c.visible(u"DP3_L_X1"_s)) << "hidden at start";
    // FL3 is the slot switch of left row 3. It shows the two fields for the slot's end; switching
    // it off hides them and also resets both to 0.0, so that a hidden end can't turn a round hole
    // into a slot later.
    c.setChecked(u"FL3"_s, true);
    EXPECT_TRUE(c.visible(u"DP3_L_X1"_s));
    EXPECT_TRUE(c.visible(u"DP3_L_Y1"_s));
    c.setText(u"DP3_L_X1"_s, u"4.5"_s);
    c.setText(u"DP3_L_Y1"_s, u"-1"_s);
    c.setChecked(u"FL3"_s, false);
    EXPECT_FALSE(c.visible(u"DP3_L_X1"_s));
    EXPECT_EQ(c.text(u"DP3_L_X1"_s), u"0.0"_s);
    EXPECT_EQ(c.text(u"DP3_L_Y1"_s), u"0.0"_s);

    // Covers the reading rules at once: a decimal comma is accepted and text that is no number
    // becomes 0 instead of failing.
    t.hole(Side::L, 6, u"-24,5"_s, u"abc"_s, u"2.2"_s);
    // The slot switch of row 6 is not set here, yet ConvertDrillholes still takes over the end: it
    // goes by the field's text.
    c.setText(u"DP6_L_X1"_s, u"3"_s);
    t.h.entry->drillHoles().ConvertDrillholes();
    // Row numbers start at 1 and the records at 0, so row 6 is found at index 5.
    const DrillHoleRecord &r = t.h.state().L_Drillholes0[5];
    EXPECT_DOUBLE_EQ(r.X, -24.5);
    EXPECT_DOUBLE_EQ(r.Y, 0) << "text reads 0";
    EXPECT_DOUBLE_EQ(r.Diameter, 2.2);
    EXPECT_DOUBLE_EQ(r.X1, 3);
    EXPECT_EQ(r.Thickness, 0);

    // a mark redraws
    const int runs = t.h.entry->framePage().runs();
    c.setChecked(u"MarkL6"_s, true);
    EXPECT_EQ(t.h.entry->framePage().runs(), runs + 1);
    EXPECT_TRUE(t.h.entry->drillHoles().anyMarked());
}

TEST(DrillHoleRows, DistanceToTheShapeEdge)
{
    struct Case
    {
        const char *what;
        double radius; // of the circle shape
        QString x, y;
        QString shown; // the number in the message
    };
    // the hole's x counts the other way round the shape's centre; a circle
    // has no other way
    const Case cases[] = {
        {"inside", 20, u"12"_s, u"0"_s, u"  8.00"_s},
        {"on the edge", 20, u"20"_s, u"0"_s, u"  0.00"_s},
        {"outside", 20, u"-21"_s, u"5"_s, u"  0.00"_s},
        {"never reaching", 60, u"0"_s, u"0"_s, u"-99.00"_s},
    };
    // The distance is measured from the hole's centre to the edge: 20 - 12 = 8.00, with the
    // diameter of 2 left out. A centre on the edge or beyond it shows 0.00, not a negative number.
    // From the centre of the 60 mm circle no edge is met, and the message shows -99.00.
    for (const Case &c : cases) {
        DrillEditing t;
        t.h.state().CurrentOmaRecord = CircleRecordStorage(c.radius);
        t.hole(Side::R, 2, c.x, c.y, u"2"_s);
        // Cleared so that the count below covers only the messages of this click.
        t.h.box.clear();
        t.h.c().operatorEvent(ControlStore::Event::Click, u"BTDHDistR2"_s);
        ASSERT_EQ(t.h.box.shown().size(), 1) << c.what;
        EXPECT_EQ(t.h.box.shown()[0].caption, QString()) << c.what;
        EXPECT_EQ(t.h.box.shown()[0].text, t.h.tr(u"INPUT_MSG28"_s) + c.shown + u" mm"_s) << c.what;
        // The click handler does its own preparation: it converts the rows, so hole 2 appears at
        // index 1, and decodes the stored record into Shape_R. The test calls neither step itself.
        EXPECT_DOUBLE_EQ(t.h.state().R_Drillholes0[1].X, StrToFloatSafe(c.x)) << c.what;
        EXPECT_NE(t.h.state().Shape_R[0].Radius, -1) << c.what << ": the shape decoded";
    }
}

namespace {

// Runs lookups against a temporary program folder. Init::ProgramDir is global, so it is saved on
// construction and put back in the destructor; otherwise later tests would look in a folder that
// is gone.
class DrillDatabase : public ::testing::Test
{
public:
    DrillDatabase()
        : savedDir(Init::ProgramDir)
    {
        Init::ProgramDir = t.h.dir.path();
        QDir(t.h.dir.path()).mkpath(Init::ActiveSupplier);
    }
    ~DrillDatabase() override { Init::ProgramDir = savedDir; }

    // Truncates, so a second call replaces the file. With supplierFolder false the file goes into
    // the program folder itself. A failed ASSERT leaves only this helper, not the calling test.
    void write(const QByteArray &xml, bool supplierFolder = true)
    {
        QFile file(t.h.dir.path() + (supplierFolder ? u'/' + Init::ActiveSupplier : QString())
                   + u"/drillholes.xml"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }
    // Calls the change handler directly after setting the text, so the lookup has run by the time
    // this returns.
    void lookUp(const QString &frame)
    {
        t.h.c().setText(u"Fassungsliste"_s, frame);
        t.h.entry->drillHoles().FassungslisteChange();
    }
    QString f(const QString &name) { return t.h.c().text(name); }

    DrillEditing t;
    QString savedDir;
};

// Values stay text so that tests can write commas. The z of a hole's first point ends up as the
// diameter.
QByteArray point(const char *x, const char *y, const char *z = "0")
{
    return QByteArray("<p><x>") + x + "</x><y>" + y + "</y><z>" + z + "</z></p>";
}

// A null side leaves out its drillHoles element altogether, which is how a test makes an entry
// that says nothing about the left lens.
QByteArray entry(const char *frame, const QByteArray &right, const QByteArray &left = {})
{
    QByteArray e = QByteArray("<frame><framename>") + frame + "</framename>";
    if (!right.isNull())
        e += "<drillHoles side=\"RIGHT\">" + right + "</drillHoles>";
    if (!left.isNull())
        e += "<drillHoles side=\"LEFT\">" + left + "</drillHoles>";
    return e + "</frame>";
}

QByteArray database(const QByteArray &entries)
{
    return "<?xml version=\"1.0\"?><drillHolesDB>" + entries + "</drillHolesDB>";
}

} // namespace

TEST_F(DrillDatabase, LookupOverFixtures)
{
    // Hole 1 uses commas, hole 2 is plain, and hole 3 has two points, which makes it a slot.
    const QByteArray three = "<h>" + point("-20,5", "3.5", "2,2") + "</h><h>" + point("-18", "1", "2") + "</h><h>"
                             + point("20", "-3", "1.8") + point("22,25", "-3") + "</h>";
    // The entry in lower case comes last. Since later entries override earlier ones, its 8s would
    // show up if names were compared without regard to case.
    write(database(entry("Other", "<h>" + point("9", "9", "9") + "</h>") + entry("Rimless 1", three)
                   + entry("rimless 1", "<h>" + point("8", "8", "8") + "</h>")));
    // Old contents to test against: row 4 and the left side must survive, while the slot of row 1
    // must be cleared by a hole with one point.
    t.hole(Side::R, 4, u"4"_s, u"4"_s, u"4"_s);
    t.hole(Side::L, 1, u"1"_s, u"1"_s, u"1"_s);
    t.h.c().setChecked(u"FR1"_s, true);
    t.h.c().setText(u"DP1_R_X1"_s, u"5"_s);
    const int runs = t.h.entry->framePage().runs();
    lookUp(u"Rimless 1"_s);
    EXPECT_GT(t.h.entry->framePage().runs(), runs);
    EXPECT_EQ(f(u"DP1_R_X"_s), u"-20.5"_s) << "commas read as points";
    EXPECT_EQ(f(u"DP1_R_Y"_s), u"3.5"_s);
    EXPECT_EQ(f(u"DP1_R_DM"_s), u"2.2"_s);
    EXPECT_FALSE(t.h.c().checked(u"FR1"_s)) << "one point: no slot";
    EXPECT_EQ(f(u"DP1_R_X1"_s), u"0.0"_s);
    EXPECT_EQ(f(u"DP2_R_X"_s), u"-18"_s);
    EXPECT_TRUE(t.h.c().checked(u"FR3"_s)) << "two points: a slot";
    EXPECT_TRUE(t.h.c().visible(u"DP3_R_X1"_s));
    EXPECT_EQ(f(u"DP3_R_X1"_s), u"22.25"_s);
    EXPECT_EQ(f(u"DP3_R_Y1"_s), u"-3"_s);
    EXPECT_EQ(f(u"DP3_R_DM"_s), u"1.8"_s) << "the second point's z is not read";
    EXPECT_EQ(f(u"DP4_R_X"_s), u"4"_s) << "rows the entry does not list stay";
    EXPECT_EQ(f(u"DP1_L_X"_s), u"1"_s) << "no left holes: the left side stays";

    // a later entry of the same name overrides an earlier one
    write(database(entry("A", "<h>" + point("1", "1", "1") + "</h><h>" + point("2", "2", "2") + "</h>")
                   + entry("A", "<h>" + point("3", "3", "3") + "</h>", "<h>" + point("-3", "3", "3") + "</h>")));
    lookUp(u"A"_s);
    // Both entries are applied in file order, row by row. The second lists one right hole, so row
    // 1 becomes 3 while row 2 keeps the 2 from the first entry, not the -18 of the previous
    // lookup.
    EXPECT_EQ(f(u"DP1_R_X"_s), u"3"_s);
    EXPECT_EQ(f(u"DP2_R_X"_s), u"2"_s);
    EXPECT_EQ(f(u"DP1_L_X"_s), u"-3"_s);
}

TEST_F(DrillDatabase, TheBrandFolderBeforeTheProgramFolder)
{
    write(database(entry("A", "<h>" + point("7", "7", "7") + "</h>")), false);
    lookUp(u"A"_s);
    EXPECT_EQ(f(u"DP1_R_X"_s), u"7"_s) << "the program folder's file";
    // Both files exist now and disagree, so the 5 shows which folder wins.
    write(database(entry("A", "<h>" + point("5", "5", "5") + "</h>")), true);
    lookUp(u"A"_s);
    EXPECT_EQ(f(u"DP1_R_X"_s), u"5"_s) << "the brand's file first";
}

TEST_F(DrillDatabase, BadInputChangesNothingAndSaysNothing)
{
    QByteArray many;
    // Eight holes of three points each, against six rows with room for two points. The x of each
    // first point is the hole's number, which tells afterwards which hole landed in which row.
    for (int i = 1; i <= 8; ++i)
        many += "<h>" + point(QByteArray::number(i).constData(), "0", "1") + point("2", "2") + point("9", "9") + "</h>";
    struct Case
    {
        const char *what;
        QByteArray xml; // null: no file
        QString dp1;    // DP1_R_X afterwards, "0.5" before
    };
    // The rejected files that do name frame A carry a 7 where they have a value at all, so a field
    // still at 0.5 proves that the file was turned down as a whole. The very large one is well
    // formed and only padded with 17 MiB of spaces. Too many holes is different: the surplus is
    // dropped and the rest is used.
    const Case cases[] = {
        {"no file", QByteArray(), u"0.5"_s},
        {"malformed", "<drillHolesDB><frame><framename>A</framename>", u"0.5"_s},
        {"a document type with an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE drillHolesDB [<!ENTITY x \"7\">]><drillHolesDB>"
             + entry("A", "<h><p><x>&x;</x><y>0</y><z>1</z></p></h>") + "</drillHolesDB>",
         u"0.5"_s},
        {"another top element", "<holes>" + entry("A", "<h>" + point("7", "7", "7") + "</h>") + "</holes>",
         u"0.5"_s},
        {"more holes and points than the rows hold", database(entry("A", many)), u"1"_s},
        {"very large", database(QByteArray(17 * 1024 * 1024, ' ') + entry("A", "<h>" + point("7", "7", "7") + "</h>")),
         u"0.5"_s},
    };
    for (const Case &c : cases) {
        // Without this a case with null xml would read the file left by the case before it.
        QFile::remove(t.h.dir.path() + u'/' + Init::ActiveSupplier + u"/drillholes.xml"_s);
        if (!c.xml.isNull())
            write(c.xml);
        t.hole(Side::R, 1, u"0.5"_s, u"0.5"_s, u"0.5"_s);
        t.h.box.clear();
        const int runs = t.h.entry->framePage().runs();
        lookUp(u"A"_s);
        EXPECT_EQ(f(u"DP1_R_X"_s), c.dp1) << c.what;
        EXPECT_TRUE(t.h.box.shown().isEmpty()) << c.what;
        // The redraw comes even when the lookup finds nothing; only messages and field changes are
        // ruled out.
        EXPECT_GT(t.h.entry->framePage().runs(), runs) << c.what << ": redrawn";
        if (c.dp1 == u"1") {
            EXPECT_EQ(f(u"DP6_R_X"_s), u"6"_s) << "the sixth hole, then no more";
            EXPECT_EQ(f(u"DP6_R_X1"_s), u"2"_s) << "the second point, the third ignored";
        }
    }
}

TEST_F(DrillDatabase, TheFrameSearch)
{
    write(database(entry("A", "<h>" + point("7", "7", "7") + "</h>")));
    OrderEntryDialogsStandIn &dialogs = *t.h.entry->dialogsStandIn();
    t.h.c().setText(u"Fassungsliste"_s, u"B"_s);
    t.h.c().operatorEvent(ControlStore::Event::Click, u"SucheFassung"_s);
    EXPECT_TRUE(dialogs.asked().contains(u"FrameSearch"_s));
    EXPECT_EQ(f(u"Fassungsliste"_s), u"B"_s) << "cancelled";
    dialogs.queueFrameSearch(u"A"_s);
    t.h.c().operatorEvent(ControlStore::Event::Click, u"SucheFassung"_s);
    EXPECT_EQ(f(u"Fassungsliste"_s), u"A"_s);
    EXPECT_EQ(f(u"DP1_R_X"_s), u"7"_s);
    dialogs.queueFrameSearch(QString());
    t.h.c().operatorEvent(ControlStore::Event::Click, u"SucheFassung"_s);
    EXPECT_EQ(f(u"Fassungsliste"_s), QString()) << "closed without a choice";
}
