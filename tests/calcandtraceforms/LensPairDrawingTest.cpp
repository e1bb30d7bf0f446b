/*
 * Renders lens pairs into in-memory images and checks colours at pixels worked out from the same
 * millimetre layout, then checks the pointer hint and small helpers on tables of plain values. For
 * the drawings, a shared input is changed by a setup function, drawn into a new image and compared
 * with probes placed around reference points. Those points are recomputed here and not read from
 * the drawing code, so a shift in either shows up as a failed probe. Angles run from 0 degrees at
 * the left over 90 at the top to 180 at the right, and mirroring reverses left and right.
 */
#include "LensPairDrawing.h"
#include "ThickHint.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// Truncation goes towards zero, so tr(-v) equals -tr(v) and a mirrored offset has the same length
// as the plain one. With sin(10°) · 40 = 6.9 the result is 6. Rounding here instead would move the
// expected points by a pixel.
int tr(double v)
{
    return int(std::trunc(v));
}
// cosd(90) comes out as about 6e-17 and not 0. The callers scale the result to pixels and pass it
// through tr or nearbyint, which removes such remainders.
double cosd(double a)
{
    return std::cos(a * std::numbers::pi / 180);
}
double sind(double a)
{
    return std::sin(a * std::numbers::pi / 180);
}
// The lowest byte is red and the third one blue, so 0x0000FF gives red and 0xFF0000 gives blue.
// The top shift is not masked, so a value has to fit in 24 bits or the blue part leaves the range
// QColor accepts.
QColor bgr(unsigned v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int(v >> 16));
}

// The layout every drawing below starts from.
constexpr int W = 600, H = 400;
// At 2 pixels per millimetre PD · Z = 64, FH · Z = 50 and B / 2 · Z = 40 are whole numbers. Many
// probes below use literal pixel offsets such as -62 or 70 that fit just these values, so a change
// here means recalculating them.
constexpr double Z = 2, PD = 32, FH = 25, A = 50, B = 40, DBL = 18;

struct Geometry
{
    // Unmirrored, geometry() gives Ro = (364, 190), Lo = (236, 190), Rb = (368, 200) and Lb =
    // (232, 200). Mirrored, the R and L points trade places: Ro becomes (236, 190).
    QPoint Rc, Lc, Rb, Lb, Ro, Lo;
};

// The reference points as the drawing defines them (no centre offsets).
Geometry geometry(bool mirrored)
{
    // The sign is applied outside tr() for the fitting points and inside it for the box centres.
    // Both give the same distance from the middle, because tr() is symmetric around zero.
    const int s = mirrored ? -1 : 1;
    const int yb = H / 2 + tr(B / 2 * Z);
    Geometry g;
    g.Ro = QPoint(W / 2 + tr(PD * Z) * s, yb - tr(FH * Z));
    g.Lo = QPoint(W / 2 - tr(PD * Z) * s, yb - tr(FH * Z));
    g.Rc = g.Ro; // geometric centre = fitting point without offsets
    g.Lc = g.Lo;
    const double c = DBL / 2 + A / 2;
    g.Rb = QPoint(W / 2 + tr(c * Z * s), H / 2);
    g.Lb = QPoint(W / 2 - tr(c * Z * s), H / 2);
    return g;
}

// Covers both sides at 5 mm and 10 degree steps: 2 · 21 · 36 = 1512 items. The fourth value is 0,
// so the thickness, the fifth value minus the fourth, is the number passed in.
TThickGrid constantGrid(double thickness)
{
    TThickGrid grid;
    for (QChar side : {u'R', u'L'})
        for (int d = 0; d <= 100; d += 5)
            for (int a = 0; a < 360; a += 10)
                grid.append(TThickGridItem{side, a, d, 0.0, thickness});
    return grid;
}

// The right lens 4 mm thick toward 180 degrees, 1 mm toward 0, 2 mm elsewhere.
TThickGrid sidedGrid()
{
    // Holds items for side R only, so a left lens drawn with this grid has no thickness data.
    // Probes that use it look at the right lens alone.
    TThickGrid grid;
    for (int d = 0; d <= 100; d += 5)
        for (int a = 0; a < 360; a += 10)
            grid.append(TThickGridItem{u'R', a, d, 0.0, a == 180 ? 4.0 : a == 0 ? 1.0 : 2.0});
    return grid;
}

// The index is the angle in whole degrees and the first 360 entries are filled. The table keeps
// its 1001 entries, and the rest stay as MakeShapeTable leaves them.
ShapeTable circleShape(double radius)
{
    ShapeTable t = MakeShapeTable(1001);
    for (int i = 0; i < 360; ++i)
        t[std::size_t(i)] = TShapeRecord{radius, double(i)};
    return t;
}

// Both lenses are ordered, with a blank diameter of 60 mm, which is a radius of 60 px at this
// zoom. Grid and shapes are not set here, so a drawing that expects a folded-out edge or a shape
// has to add them in its setup.
LensPairInput baseInput()
{
    LensPairInput in;
    in.rightDia = 60;
    in.leftDia = 60;
    in.zoom = Z;
    in.rightPD = in.leftPD = PD;
    in.rightH = in.leftH = FH;
    in.A = A;
    in.B = B;
    in.DBL = DBL;
    in.hasRight = in.hasLeft = true;
    in.rightCentre = TThickData{2.5, 0, 0};
    // The marker for this minimum is expected at 90 degrees and 20 mm, that is 40 px straight
    // above the right centre. The left lens gets no minimum.
    in.rightMin = TThickData{1.0, 90, 20};
    in.leftCentre = TThickData{2.5, 0, 0};
    return in;
}

// Some pixel of the area has the colour (present) or none has (absent).
struct Probe
{
    const char *what;
    QRect area;
    unsigned colour;
    bool present;
};
// QRect built from two corners includes both, so a tolerance of 1 covers 3 × 3 pixels and 0
// exactly one. Probes for a filled area use 0, those for thin lines need some room for rounding.
QRect near(QPoint p, int tolerance = 1)
{
    return QRect(p - QPoint(tolerance, tolerance), p + QPoint(tolerance, tolerance));
}
// Colours must match exactly, so a blended pixel does not count. Pixels outside the image are
// skipped, which means a probe lying wholly outside finds nothing and an expected absence passes
// there without testing anything.
bool hasColour(const QImage &image, QRect area, unsigned colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == bgr(colour))
                return true;
    return false;
}

// One row of the table: setup changes the base input and the right and left hole tables, and
// probes turns the reference points into the expected colours.
struct Drawing
{
    const char *name;
    std::function<void(LensPairInput &, DrillHoleTable &, DrillHoleTable &)> setup;
    std::function<std::vector<Probe>(const Geometry &)> probes;
    // Only selects the geometry for the probes. The setup has to set in.mirrored to the same value
    // itself, otherwise the probes look at the wrong half of the picture.
    bool mirrored = false;
};

using namespace LensColors;

} // namespace

TEST(LensPairDrawing, PixelProbesOverATableOfDrawings)
{
    const std::vector<Drawing> drawings = {
        {"mode 0, blanks, no shape",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) { in.grid = constantGrid(2); },
         [](const Geometry &g) {
             // blank radius 30 mm = 60 px; edge folded out by 2 mm = 4 px
             return std::vector<Probe>{
                 {"right blank", near(g.Rc + QPoint(-50, 5), 0), SkyBlue, true},
                 {"right edge", near(g.Rc + QPoint(-62, 0)), MoneyGreen, true},
                 {"beyond the right edge", near(g.Rc + QPoint(0, 70)), White, true},
                 {"left blank", near(g.Lc + QPoint(-50, 5), 0), SkyBlue, true},
                 {"left edge", near(g.Lc + QPoint(-62, 0)), MoneyGreen, true},
                 {"minimum edge marker at 90 degrees, 20 mm",
                  near(QPoint(g.Rc.x() - tr(cosd(90) * 20 * Z), g.Rc.y() - tr(sind(90) * 20 * Z)), 0), Purple, true},
                 {"its text above right", QRect(g.Rc.x() + 10, g.Rc.y() - tr(20 * Z) - 10, 30, 16), Black, true},
                 {"right fitting cross", near(g.Ro + QPoint(tr(2.5 * Z), 0)), Yellow, true},
                 {"left fitting cross", near(g.Lo + QPoint(0, tr(1.0 * Z))), Yellow, true},
                 {"right section only in mode 2", near(QPoint(W - 88, g.Ro.y())), MoneyGreen, false},
             };
         }},
        {"mode 0 mirrored, only the right lens ordered",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.grid = constantGrid(2);
             in.mirrored = true;
             in.hasLeft = false;
         },
         [](const Geometry &g) {
             // Mirrored, 0 degrees points to the right, so the offsets for the right lens are
             // positive here where the unmirrored drawing uses negative ones.
             return std::vector<Probe>{
                 {"right blank in the left half", near(g.Rc + QPoint(50, 5), 0), SkyBlue, true},
                 {"right edge, 0 degrees to the right", near(g.Rc + QPoint(62, 0)), MoneyGreen, true},
                 {"no left blank", near(g.Lc + QPoint(-50, 5)), SkyBlue, false},
                 {"no left edge", near(g.Lc + QPoint(-62, 0)), MoneyGreen, false},
                 {"left fitting cross all the same", near(g.Lo + QPoint(tr(2.5 * Z), 0)), Yellow, true},
             };
         },
         true},
        {"elliptical blank",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             // The two outer probes tell an ellipse from a circle: 57 px sideways is still inside
             // the 60 px radius, while 56 px vertically is already outside the 50 px one.
             in.elliptical = true;
             in.hasLeft = false;
         },
         [](const Geometry &g) {
             // vertical radius (30 - 5) mm = 50 px, horizontal 60 px
             return std::vector<Probe>{
                 {"inside horizontally", near(g.Rc + QPoint(-57, 0), 0), SkyBlue, true},
                 {"above the shorter vertical radius", near(g.Rc + QPoint(0, 56)), SkyBlue, false},
                 {"inside vertically", near(g.Rc + QPoint(0, 46), 0), SkyBlue, true},
             };
         }},
        {"thickness grid around both centres",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.showThickGrid = true;
             in.hasLeft = false;
         },
         [](const Geometry &g) {
             // A diameter of 50 mm is a radius of 50 px at this zoom, and the point at 45 degrees
             // lies 35 px across and 35 px down. A tolerance of 2 searches 5 × 5 pixels, enough to
             // meet a dot of the dotted line.
             const int r = int(std::nearbyint(50 * Z / 2));
             const QPoint onCircle(int(std::nearbyint(r * cosd(45))), int(std::nearbyint(r * sind(45))));
             // dotted lines: the dots lie three pixels apart
             return std::vector<Probe>{
                 {"right 0-degree line", near(g.Rc + QPoint(-45, 0)), LightGray, true},
                 {"right 50 mm circle", near(g.Rc + onCircle, 2), LightGray, true},
                 {"left 0-degree line though not ordered", near(g.Lc + QPoint(-45, 0)), LightGray, true},
                 {"left 50 mm circle", near(g.Lc - onCircle, 2), LightGray, true},
             };
         }},
        {"shapes, mode 0, order diameter and boxing",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.grid = constantGrid(2);
             in.rightShape = in.leftShape = circleShape(20);
             in.showOrderDiameter = true;
             in.showBoxing = true;
         },
         [](const Geometry &g) {
             // The upper left corner of the box, (368 - 50, 200 - 40) = (318, 160). The box is
             // centred on the box centre, while the silver blank outline is centred on the lens
             // centre 4 px away.
             const QPoint tl(g.Rb.x() - tr(A / 2 * Z), g.Rb.y() - tr(B / 2 * Z));
             return std::vector<Probe>{
                 {"right shape", near(g.Rb + QPoint(-30, 10), 0), SkyBlue, true},
                 {"edge around the shape: 20 + 2 mm", near(g.Rb + QPoint(-42, 0)), MoneyGreen, true},
                 {"beyond the edge", near(g.Rb + QPoint(-47, 0)), White, true},
                 {"left shape around its box centre", near(g.Lb + QPoint(30, 10), 0), SkyBlue, true},
                 {"silver blank outline", near(g.Rc + QPoint(-60, 0)), Silver, true},
                 {"box, upper edge", near(tl + QPoint(3, 0)), Black, true},
                 {"box, right edge", near(tl + QPoint(tr(A * Z), 10)), Black, true},
                 {"no stick in mode 0", near(QPoint(g.Rb.x() - 2, g.Rb.y() - 38)), Black, false},
             };
         }},
        {"shapes, mode 1 sticks, no boxing",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.grid = constantGrid(2);
             in.rightShape = in.leftShape = circleShape(20);
             in.displayMode = 1;
         },
         [](const Geometry &g) {
             const QPoint tl(g.Rb.x() - tr(A / 2 * Z), g.Rb.y() - tr(B / 2 * Z));
             // the stick at 90 degrees: shape point to the point moved 2 mm sideways and down
             const QPoint s9(g.Rb.x() - tr(cosd(90) * 20 * Z), g.Rb.y() - tr(sind(90) * 20 * Z));
             // The stick runs from (368, 160) to (364, 164), so its middle is (366, 162). That is
             // the same pixel the mode 0 drawing above checks for having no stick.
             const QPoint p9(g.Rb.x() - tr((cosd(90) * 20 + 2) * Z), g.Rb.y() - tr((sind(90) * 20 - 2) * Z));
             const QPoint s0(g.Rb.x() - tr(20 * Z), g.Rb.y());
             // The outline joins neighbouring shape points ten degrees apart: (328, 200) at 0
             // degrees and (329, 194) at 10. The probe sits halfway, where only a connecting line
             // can put the gray.
             const QPoint s1(g.Rb.x() - tr(cosd(10) * 20 * Z), g.Rb.y() - tr(sind(10) * 20 * Z));
             return std::vector<Probe>{
                 {"black stick at 90 degrees", near((s9 + p9) / 2), Black, true},
                 {"gray outline segment 0-1", near((s0 + s1) / 2), Gray, true},
                 {"no box", near(tl + QPoint(3, 0)), Black, false},
                 {"no silver outline without order diameter", near(g.Rc + QPoint(-60, 0)), Silver, false},
             };
         }},
        {"shapes, mode 2 cross-section along 0 degrees",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             // A section 2 mm thick is 4 px wide. The probes aim 2 px into it, to the right of x =
             // 510 for the right lens and to the left of x = 90 for the left one.
             in.grid = constantGrid(2);
             in.rightShape = in.leftShape = circleShape(20);
             in.displayMode = 2;
             in.cutAxis = 4; // used as 0
         },
         [](const Geometry &g) {
             // sections: right at x = W - 90, left at x = 90, 2 mm = 4 px wide
             return std::vector<Probe>{
                 {"right section", near(QPoint(W - 90 + 2, g.Ro.y())), MoneyGreen, true},
                 {"left section", near(QPoint(90 - 2, g.Lo.y())), MoneyGreen, true},
                 {"cut line through the right centre", near(QPoint(g.Rc.x() - tr(35 * Z), g.Rc.y())), Black, true},
                 {"no folded-out edge", near(g.Rb + QPoint(-42, 0)), MoneyGreen, false},
             };
         }},
        {"minimum blank diameter around the lens centre",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.rightShape = in.leftShape = circleShape(20);
             in.showMinDiameter = true;
         },
         [](const Geometry &g) {
             // the shape's centre lies (c - PD, H - B/2) = (2, 5) mm from the centration point, so the
             // smallest blank has the radius 20 + sqrt(2² + 5²) mm; its point at 180 degrees
             const double r = 20 + std::sqrt(2.0 * 2 + 5.0 * 5);
             // r is 20 + 5.39 = 25.39 mm, so the point lies 50 px to the right of the lens centre,
             // at x = 414. The wider tolerance is needed because the circle is dotted.
             const QPoint at(g.Rc.x() - tr(cosd(180) * r * Z), g.Rc.y() - tr(sind(180) * r * Z));
             return std::vector<Probe>{
                 {"dotted minimum circle", near(at, 2), Black, true},
                 {"left one too", near(QPoint(g.Lc.x() - tr(cosd(180) * r * Z), at.y()), 2), Black, true},
             };
         }},
        {"no minimum blank diameter when switched off",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) { in.rightShape = in.leftShape = circleShape(20); },
         [](const Geometry &g) {
             // Same point as in the drawing before, now expected without black, so the pair shows
             // that the switch alone makes the circle appear.
             const double r = 20 + std::sqrt(2.0 * 2 + 5.0 * 5);
             return std::vector<Probe>{
                 {"no circle", near(QPoint(g.Rc.x() + tr(r * Z), g.Rc.y()), 2), Black, false},
             };
         }},
        {"cross-section along 180 degrees: the upper half is the 180-degree side",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.grid = sidedGrid();
             in.rightShape = in.leftShape = circleShape(20);
             in.displayMode = 2;
             in.cutAxis = 180;
         },
         [](const Geometry &g) {
             // 3 mm is 6 px into the section: inside a half that is 4 mm or 8 px wide, but beyond
             // one that is 1 mm or 2 px wide. One column of pixels therefore tells the two halves
             // apart.
             const int x0 = W - 90, y0 = g.Ro.y();
             return std::vector<Probe>{
                 {"upper half 4 mm wide", near(QPoint(x0 + tr(3 * Z), y0 - 7), 0), MoneyGreen, true},
                 {"lower half 1 mm wide", near(QPoint(x0 + tr(3 * Z), y0 + 7), 0), MoneyGreen, false},
             };
         }},
        {"cross-section along 0 degrees: the upper half is the 0-degree side",
         [](LensPairInput &in, DrillHoleTable &, DrillHoleTable &) {
             in.grid = sidedGrid();
             in.rightShape = in.leftShape = circleShape(20);
             in.displayMode = 2;
             in.cutAxis = 0;
         },
         [](const Geometry &g) {
             const int x0 = W - 90, y0 = g.Ro.y();
             return std::vector<Probe>{
                 {"upper half 1 mm wide", near(QPoint(x0 + tr(3 * Z), y0 - 7), 0), MoneyGreen, false},
                 {"lower half 4 mm wide", near(QPoint(x0 + tr(3 * Z), y0 + 7), 0), MoneyGreen, true},
             };
         }},
        {"drill holes and a slot, only the right lens ordered",
         [](LensPairInput &in, DrillHoleTable &r, DrillHoleTable &l) {
             // Hole records hold x, y and diameter in millimetres, then the other end of a slot,
             // then the thickness. The left table gets a hole too, to show that it is not drawn
             // while that lens is not ordered.
             in.hasLeft = false;
             r[0] = DrillHoleRecord{-20, 0, 3, 0, 0, 0, 0};
             // The slot runs from y = 10 to y = -10 at x = 20, so its middle lies 40 px to the
             // right of the box centre.
             r[1] = DrillHoleRecord{20, 10, 1, 20, -10, 0, 0};
             l[0] = DrillHoleRecord{-20, 0, 3, 0, 0, 0, 0};
         },
         [](const Geometry &g) {
             // 20 mm to the left is 40 px. With a diameter of 3 mm the hole has a radius of 3 px,
             // which is where the red circle is probed.
             const QPoint hole(g.Rb.x() + int(std::nearbyint(-20 * Z)), g.Rb.y());
             const QPoint slotMiddle(g.Rb.x() + int(std::nearbyint(20 * Z)), g.Rb.y());
             const QPoint leftHole(g.Lb.x() + int(std::nearbyint(-20 * Z)), g.Lb.y());
             return std::vector<Probe>{
                 {"hole filled purple", near(hole, 0), Purple, true},
                 {"hole's red circle", near(hole + QPoint(-3, 0)), Red, true},
                 {"slot's wide red line", near(slotMiddle), Red, true},
                 {"no hole on the unordered left lens", near(leftHole), Purple, false},
             };
         }},
    };
    for (const Drawing &d : drawings) {
        // Input, hole tables and image are created anew for each row, so no setting or painted
        // pixel carries over from one drawing to the next.
        LensPairInput in = baseInput();
        DrillHoleTable right{}, left{};
        d.setup(in, right, left);
        // QImage leaves the pixels of a new image uninitialised. The probes for White thus also
        // depend on the drawing painting its own background.
        QImage image(W, H, QImage::Format_RGB32);
        QString error;
        // A failed drawing ends the whole test, since probes on an undrawn image would mean
        // nothing. A failed probe below is only recorded and the loop goes on.
        ASSERT_TRUE(DrawLensPair(image, in, right, left, &error)) << d.name << error.toStdString();
        QString file = QString::fromLatin1(d.name);
        // Turns the title into a file name: "mode 0, blanks, no shape" becomes
        // mode-0-blanks-no-shape. Two titles that differ only in punctuation would write to the
        // same file.
        file.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"-"_s);
        // Saved before the probes are compared, so the picture is there to look at when one of
        // them fails.
        image.save(artifactPath(u"lenspair-"_s + file + u".png"_s));
        for (const Probe &p : d.probes(geometry(d.mirrored)))
            EXPECT_EQ(hasColour(image, p.area, p.colour), p.present)
                << d.name << ": " << p.what << " at " << p.area.center().x() << "," << p.area.center().y();
    }
}

TEST(LensPairDrawing, EveryHoleGetsItsThicknessFromTheGridOrderedOrNot)
{
    // The thickness is the last value minus the one before it: 3.25 - 1.0 = 2.25, 2.0 - 0.5 = 1.5
    // and 1.5 - 1.0 = 0.5.
    TThickGrid grid;
    grid.append(TThickGridItem{u'R', 0, 40, 1.0, 3.25});   // 40 mm, 0 degrees: to the left
    grid.append(TThickGridItem{u'L', 180, 40, 0.5, 2.0});  // 40 mm, 180 degrees: to the right
    grid.append(TThickGridItem{u'R', 90, 30, 1.0, 1.5});
    LensPairInput in = baseInput();
    in.hasLeft = false;
    in.grid = grid;
    DrillHoleTable right{}, left{};
    // Each record starts with a thickness of 9, which no grid item yields. That separates a hole
    // set to 0 for lack of data from one that was never written. The grid is searched by twice the
    // distance from the origin, so x = -20 looks for diameter 40.
    right[0] = DrillHoleRecord{-20, 0, 2, 0, 0, 9, 0}; // diameter 40, angle 0
    right[1] = DrillHoleRecord{0, 15, 2, 0, 0, 9, 0};  // diameter 30, angle 90
    right[2] = DrillHoleRecord{20, 0, 2, 0, 0, 9, 0};  // angle 180: no data there
    right[3] = DrillHoleRecord{0, 0, 2, 0, 0, 9, 0};   // not present: untouched
    left[0] = DrillHoleRecord{20, 0, 2, 0, 0, 9, 0};
    QImage image(W, H, QImage::Format_RGB32);
    ASSERT_TRUE(DrawLensPair(image, in, right, left, nullptr));
    EXPECT_DOUBLE_EQ(right[0].Thickness, 2.25);
    EXPECT_DOUBLE_EQ(right[1].Thickness, 0.5);
    EXPECT_DOUBLE_EQ(right[2].Thickness, 0.0);
    EXPECT_DOUBLE_EQ(right[3].Thickness, 9.0);
    EXPECT_DOUBLE_EQ(left[0].Thickness, 1.5);

    // without a scale the drawing stops after the hole thicknesses
    in.zoom = 0;
    // Cleared so that the value 2.25 after the failing call can only come from that call and not
    // from the first one.
    right[0].Thickness = 0;
    QString error;
    EXPECT_FALSE(DrawLensPair(image, in, right, left, &error));
    EXPECT_TRUE(error.contains(u"Zoom"_s)) << error.toStdString();
    EXPECT_DOUBLE_EQ(right[0].Thickness, 2.25);
    // The image is the one already used for the first drawing. Finding no blank colour in it means
    // the failing call must not leave the earlier picture standing.
    EXPECT_FALSE(hasColour(image, image.rect(), SkyBlue));
}

TEST(LensPairDrawing, CutAxisIsRoundedToTensWithHalvesToEven)
{
    // The axis is divided by ten and rounded to the even neighbour on a tie: 95 gives 9.5 and then
    // 10, so 100, while 85 gives 8.5 and then 8, so 80. The result is not wrapped, since 355 gives
    // 360 and -15 gives -20.
    const struct
    {
        int axis, used;
    } cases[] = {{94, 90}, {95, 100}, {85, 80}, {75, 80}, {5, 0}, {15, 20}, {25, 20}, {0, 0}, {180, 180},
                 {175, 180}, {165, 160}, {355, 360}, {-5, 0}, {-15, -20}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundedCutAxis(c.axis), c.used) << c.axis;
}

TEST(LensPairDrawing, AngleQuadrants)
{
    // A quadrant includes its starting angle and excludes its end, so 89 is still in 1 and 90 is
    // in 2. Negative angles are not wrapped: -10 gives 1, whereas 350 degrees would belong to 4.
    const struct
    {
        int angle, quadrant;
    } cases[] = {{0, 1}, {89, 1}, {90, 2}, {179, 2}, {180, 3}, {269, 3}, {270, 4}, {359, 4}, {-10, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(AngleQuadrant(c.angle), c.quadrant) << c.angle;
}

TEST(LensPairDrawing, ShapesOnlySetTheBoxFromTheShapesAndADefaultBridge)
{
    QImage image(W, H, QImage::Format_RGB32);
    ShapeTable none = MakeShapeTable(1001);
    // The sizes are passed by reference and carried through the three calls below. The odd
    // starting values show that two empty shapes leave them alone, and that the default bridge is
    // not filled in without a shape.
    double a = 7, b = 8, dbl = 0;
    DrawShapesOnly(image, none, none, Z, false, a, b, dbl);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(dbl, 0);
    EXPECT_FALSE(hasColour(image, image.rect(), SkyBlue));

    // a right shape of 20 mm radius: box 40 × 40, bridge 18, drawn right of the middle
    DrawShapesOnly(image, circleShape(20), none, Z, false, a, b, dbl);
    EXPECT_NEAR(a, 40, 1e-9);
    EXPECT_NEAR(b, 40, 1e-9);
    EXPECT_EQ(dbl, 18);
    // Distance from the middle of the image to the centre of the right shape: (9 + 20) · 2 = 58
    // px, which puts it at x = 358.
    const int e = tr((18.0 / 2 + 40.0 / 2) * Z);
    EXPECT_TRUE(hasColour(image, near(QPoint(W / 2 + e, H / 2), 0), SkyBlue));
    EXPECT_FALSE(hasColour(image, near(QPoint(W / 2 - e, H / 2), 3), SkyBlue));
    image.save(artifactPath(u"lenspair-shapes-only.png"_s));

    // mirrored: the right shape moves into the left half
    DrawShapesOnly(image, circleShape(20), none, Z, true, a, b, dbl);
    // The same image is drawn on again, so the old shape in the right half must be gone as well as
    // the new one present in the left half.
    EXPECT_TRUE(hasColour(image, near(QPoint(W / 2 - e, H / 2), 0), SkyBlue));
    EXPECT_FALSE(hasColour(image, near(QPoint(W / 2 + e, H / 2), 3), SkyBlue));
}

// Records 1 and 4 onwards stay empty, so the search has to go past a gap to reach holes 2 and 3.
// When two squares overlap, the higher index is returned, and -1 means no hole.
TEST(DrillHoleAtPoint, SquareAroundTheFirstEndAndTheLastHoleWins)
{
    DrillHoleTable holes{};
    holes[0] = DrillHoleRecord{0, 5, 2, 30, 30, 0, 0}; // square x -1..1, y 4..6; the slot end plays no part
    holes[2] = DrillHoleRecord{20, 0, 4, 0, 0, 0, 0};  // x 18..22, y -2..2
    holes[3] = DrillHoleRecord{21, 0, 4, 0, 0, 0, 0};  // x 19..23: overlaps hole 2
    // a and r: px = -r·cos(a), py = r·sin(a)
    const struct
    {
        const char *what;
        // Angle in degrees and distance in millimetres. For example 180 and 18.5 give x = 18.5, y
        // = 0, which is inside 18..22 but still left of 19..23, so only hole 2 matches.
        double a, r;
        int hole;
    } cases[] = {
        {"centre of hole 0", 90, 5, 0},
        {"lower edge of the square is outside", 90, 4, -1},
        {"upper edge is inside", 90, 6, 0},
        {"left edge is inside", 180, 18, 2},
        {"only in hole 2", 180, 18.5, 2},
        {"both 2 and 3: the later wins", 180, 20, 3},
        {"only in hole 3", 180, 22.5, 3},
        {"beyond", 180, 23.5, -1},
        {"slot end is no test area", 225, 30 * std::sqrt(2.0), -1},
        {"an empty record is never hit", 0, 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DrillHoleAtPoint(holes, c.a, c.r), c.hole) << c.what;
}

TEST(ThicknessHint, OverATableOfPointerPositions)
{
    // By the difference of the last two values these items are 2.5, 0.25, 4 and 12.5 mm thick. A
    // position without an item shows 0.00 in the caption, as the cases for diameters 25 and 20
    // expect.
    TThickGrid grid;
    grid.append(TThickGridItem{u'R', 0, 40, 1.0, 3.5});
    grid.append(TThickGridItem{u'R', 90, 20, 1.0, 1.25});
    grid.append(TThickGridItem{u'L', 0, 40, 0.0, 4.0});
    grid.append(TThickGridItem{u'R', 180, 40, 0.0, 12.5});
    struct Case
    {
        const char *what;
        double zoom;
        bool mirrored;
        bool optimized;
        double rightFCOCIN;
        // Divided by the zoom and doubled, the distance is rounded to a 5 mm step. 45 px at zoom 4
        // is 11.25 mm, so diameter 22.5, or 4.5 steps, which goes to the even 4 and gives 20. An
        // offset of one pixel below the centre line is nearly 360 degrees and has to be reported
        // as 0.
        QPoint offset; // pointer relative to the side's centre, pixels
        bool rightSide;
        QChar side;
        int D, w;
        QString caption;
    };
    // The thickness is padded to five characters, so " 2.50" carries a leading blank and "12.50"
    // does not. The expected captions depend on that blank.
    const QString deg = u" ° : "_s;
    const std::vector<Case> cases = {
        {"20 mm left of the right centre", 3, false, false, 0, {-60, 0}, true, u'R', 40, 0,
         u"Ø 40 mm / 0"_s + deg + u" 2.50 mm"_s},
        {"straight above", 3, false, false, 0, {0, -30}, true, u'R', 20, 90, u"Ø 20 mm / 90"_s + deg + u" 0.25 mm"_s},
        {"just below the centre line, left of it", 3, false, false, 0, {-60, 1}, true, u'R', 40, 0,
         u"Ø 40 mm / 0"_s + deg + u" 2.50 mm"_s},
        {"left half unmirrored is the left lens", 3, false, false, 0, {-60, 0}, false, u'L', 40, 0,
         u"Ø 40 mm / 0"_s + deg + u" 4.00 mm"_s},
        {"mirrored: the right lens, 0 degrees to the right", 3, true, false, 0, {60, 0}, true, u'R', 40, 0,
         u"Ø 40 mm / 0"_s + deg + u" 2.50 mm"_s},
        {"20 mm right of the right centre", 3, false, false, 0, {60, 0}, true, u'R', 40, 180,
         u"Ø 40 mm / 180"_s + deg + u"12.50 mm"_s},
        {"r = 13.7 mm gives 25", 10, false, false, 0, {-137, 0}, true, u'R', 25, 0,
         u"Ø 25 mm / 0"_s + deg + u" 0.00 mm"_s},
        {"r = 11.25 mm gives 20 (half to even)", 4, false, false, 0, {-45, 0}, true, u'R', 20, 0,
         u"Ø 20 mm / 0"_s + deg + u" 0.00 mm"_s},
        {"optimised right lens with its own offset", 3, false, true, 2, {-60, 0}, true, u'R', 40, 0,
         u"Ø 40 mm / 0"_s + deg + u" 2.50 mm"_s},
    };
    for (const Case &c : cases) {
        ThickHintInput in;
        in.W = W;
        in.H = H;
        in.zoom = c.zoom;
        in.mirrored = c.mirrored;
        in.optimized = c.optimized;
        in.B = B;
        in.rightPD = in.leftPD = PD;
        in.rightH = in.leftH = FH;
        // Only the right side gets offsets, so a mix-up of the two sides would use the wrong
        // centre. The left values stay at their defaults and the left centre below is calculated
        // without them.
        in.right.BCSGIN = 1;   // counts for the geometric centre only
        in.right.BCSGUP = 0.5; // counts for both
        in.right.FCOCIN = c.rightFCOCIN;
        in.grid = grid;
        const int s = c.mirrored ? -1 : 1;
        const int yb = H / 2 + tr(B / 2 * c.zoom);
        QPoint centre;
        if (c.rightSide) {
            // An optimised lens uses its own inward offset, but only when that is not 0. Otherwise
            // the 1.0 set above applies. The upward offset of 0.5 stays in both cases.
            const double in_ = c.optimized && c.rightFCOCIN != 0 ? c.rightFCOCIN : 1.0;
            centre = QPoint(W / 2 + tr((PD + in_) * c.zoom) * s, yb - tr((FH - 0.5) * c.zoom));
        } else {
            centre = QPoint(W / 2 - tr(PD * c.zoom) * s, yb - tr(FH * c.zoom));
        }
        // At zoom 3 the right centre is (300 + 99, 260 - 73) = (399, 187), so an offset of -60
        // puts the pointer at x = 339. No image is involved, the hint is calculated from the
        // numbers alone.
        const QPoint at = centre + c.offset;
        const ThickHintAt hint = ThicknessHintAt(in, at.x(), at.y());
        EXPECT_EQ(hint.side, c.side) << c.what;
        EXPECT_EQ(hint.diameter, c.D) << c.what;
        EXPECT_EQ(hint.gridAngle, c.w) << c.what;
        EXPECT_EQ(hint.caption, c.caption) << c.what << ": " << hint.caption.toStdString();
        EXPECT_EQ(hint.hole, -1) << c.what;
    }
}

// The grid stays empty, so the thickness in the caption can only come from the hole record, where
// 1.234 is shown as 1.23.
TEST(ThicknessHint, OverADrillHoleMirroredAndUnmirrored)
{
    for (bool mirrored : {false, true}) {
        for (bool german : {true, false}) {
            ThickHintInput in;
            in.W = W;
            in.H = H;
            in.zoom = 3;
            in.mirrored = mirrored;
            in.german = german;
            in.B = B;
            in.rightPD = in.leftPD = PD;
            in.rightH = in.leftH = FH;
            in.rightHoles[0] = DrillHoleRecord{20, 0, 2, 0, 0, 1.234, 0};
            const int s = mirrored ? -1 : 1;
            // The x of a hole follows the mirroring: 20 mm at zoom 3 is 60 px to the right of the
            // centre, or to the left when mirrored. Multiplying by s covers both, and the vertical
            // offsets do not change.
            const QPoint centre(W / 2 + tr(PD * 3) * s, H / 2 + tr(B / 2 * 3) - tr(FH * 3));
            // 20 mm toward the hole's x on the unmirrored drawing: to the right, or left when mirrored
            const ThickHintAt hint = ThicknessHintAt(in, centre.x() + 60 * s, centre.y());
            EXPECT_EQ(hint.hole, 0) << mirrored;
            EXPECT_EQ(hint.caption, (german ? u"Bohrloch : "_s : u"drill hole : "_s) + u" 1.23 mm"_s) << mirrored;
            // the same distance the other way is no hole
            EXPECT_EQ(ThicknessHintAt(in, centre.x() - 60 * s, centre.y()).hole, -1);
            // the square's edge: 1 mm = 3 px below the centre is outside, above it inside
            EXPECT_EQ(ThicknessHintAt(in, centre.x() + 60 * s, centre.y() + 3).hole, -1);
            EXPECT_EQ(ThicknessHintAt(in, centre.x() + 60 * s, centre.y() - 3).hole, 0);
        }
    }
}

// The two letters are compared as small image sections and not by reading them. This works only
// while both sections sit at the same offset from their letter.
TEST(LensPairDrawing, MirroringSwapsTheSideLetters)
{
    LensPairInput in = baseInput();
    QImage plain(W, H, QImage::Format_RGB32), mirrored(W, H, QImage::Format_RGB32);
    DrillHoleTable r{}, l{};
    ASSERT_TRUE(DrawLensPair(plain, in, r, l, nullptr));
    in.mirrored = true;
    ASSERT_TRUE(DrawLensPair(mirrored, in, r, l, nullptr));
    const QRect right(W - 20, H - 30, 15, 20), left(20, H - 30, 15, 20);
    EXPECT_TRUE(hasColour(plain, right, Black));
    EXPECT_TRUE(hasColour(plain, left, Black));
    EXPECT_NE(plain.copy(right), plain.copy(left)) << "R and L differ";
    // Equality to the pixel means the letters change places but are not themselves reflected. A
    // drawing that was simply flipped as a whole would fail here.
    EXPECT_EQ(mirrored.copy(left), plain.copy(right));
    EXPECT_EQ(mirrored.copy(right), plain.copy(left));
}
