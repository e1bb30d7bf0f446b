/*
 * Checks the scale and rounding helpers of the frame page and then whole pages, by comparing the
 * pixels of one colour with figures worked out by hand. Frame holds one input for the geometry and
 * one for the drawing; draw() copies the shared values across, computes the geometry, renders the
 * page and saves it as an artifact. Colour tells the parts apart: lime for outlines, silver for
 * ordered blanks, red for boxes and their centres, black for pupils, needed blanks and centre
 * lines. The helpers therefore look for exact colours, and allow a few pixels of distance where
 * pens are dotted or dashed.
 */
#include "FramePageDrawing.h"
#include "FrameTestShapes.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Silver = qRgb(192, 192, 192);

// Box 50 x 40, bridge 20: the box centres 35 mm beside the middle; both
// outlines circles of 20 mm from the record.
struct Frame
{
    FrameGeometryInput geometry;
    FrameDrawingInput drawing;

    Frame(double scale = 2.0, QSize size = {400, 300})
    {
        geometry.omaRecord = CircleRecordStorage(20);
        // A and B are set in both inputs here and are not copied by draw(), so a test that changes
        // one later has to change the other too.
        geometry.A = drawing.A = 50;
        geometry.B = drawing.B = 40;
        geometry.bridge = 20;
        // A pd of 35 equals half the box plus half the bridge (25 + 10), and a height of 20 is
        // half of B, so the pupils start out on the box centres. At 2 pixels per millimetre on a
        // 400 x 300 page these are (270, 150) and (130, 150).
        geometry.right = geometry.left = {true, 35, 20, 0, 0};
        drawing.size = size;
        drawing.scale = scale;
    }
    QImage draw(const QString &artefact)
    {
        // Tests change the sides and the elliptical flag in geometry; copying them at this point
        // overwrites what drawing held for them.
        drawing.right.input = geometry.right;
        drawing.left.input = geometry.left;
        drawing.elliptical = geometry.elliptical;
        const QImage image = DrawFramePage(drawing, ComputeFrameGeometry(geometry));
        image.save(artifactPath(u"frame-page-"_s + artefact + u".png"_s));
        return image;
    }
};

// Exact matches only, in rows from the top.
QList<QPoint> pixelsOf(const QImage &image, QRgb colour)
{
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                points.append({x, y});
    return points;
}

// Whether every pixel of the colour lies within 1.5 pixels of one of the
// ellipses (centre, half-axes), and enough of them to go round.
struct Ellipse
{
    QPoint c;
    int rx, ry;
};
::testing::AssertionResult allOn(const QImage &image, QRgb colour, const QList<Ellipse> &ellipses)
{
    const QList<QPoint> pixels = pixelsOf(image, colour);
    int needed = 0;
    for (const Ellipse &e : ellipses)
        needed += (e.rx + e.ry) / 2; // about a sixth of the perimeter (a dotted pen draws a third)
    // Without a minimum count, a page lacking the colour altogether would pass, as there would be
    // no stray pixel to find.
    if (pixels.size() < needed)
        return ::testing::AssertionFailure() << pixels.size() << " pixels, fewer than " << needed;
    for (const QPoint &p : pixels) {
        bool on = false;
        for (const Ellipse &e : ellipses) {
            // Scaled by the half-axes, a point on the ellipse has length 1. The difference from 1
            // times the smaller half-axis approximates the distance in pixels: with radius 40, a
            // pixel 41 to the right gives 0.025 * 40 = 1 and passes, one at 42 gives 2 and fails.
            const double u = double(p.x() - e.c.x()) / e.rx, v = double(p.y() - e.c.y()) / e.ry;
            const double off = std::fabs(std::hypot(u, v) - 1) * std::min(e.rx, e.ry);
            on = on || off <= 1.5;
        }
        if (!on)
            return ::testing::AssertionFailure() << "pixel at " << p.x() << "," << p.y() << " lies on no ellipse";
    }
    return ::testing::AssertionSuccess();
}

// The colour somewhere within 2 pixels of the point (dotted and dashed pens).
bool near(const QImage &image, QPoint p, QRgb colour)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)) && image.pixel(p + QPoint(dx, dy)) == colour)
                return true;
    return false;
}

// The pupil's cross: lines from 5 pixels before to 5 after the point, the
// end point not drawn (as lines end on the window system's canvas).
bool crossAt(const QImage &image, QPoint c)
{
    // Both arms are tested in one loop, from -5 to 4, and a single pixel that is not black fails
    // the cross.
    for (int d = -5; d < 5; ++d)
        if (image.pixel(c.x() + d, c.y()) != Black || image.pixel(c.x(), c.y() + d) != Black)
            return false;
    return true;
}

QImage region(const QImage &image, QRect rect)
{
    return image.copy(rect);
}

} // namespace

TEST(FramePageDrawing, ScaleOfTheZoomAndOfTheRealSize)
{
    // The diagonal of 1280 x 1024 is 1639.2 pixels; divided by 17 inches of 25.4 mm, that is
    // 3.7962 pixels per millimetre. The zoom of 1 plays no part.
    EXPECT_NEAR(FrameDrawingScale(true, 1, 17, 1280, 1024), 3.7962, 0.0001);
    // Without real size the zoom comes back unchanged.
    EXPECT_DOUBLE_EQ(FrameDrawingScale(false, 46.0 / 12, 17, 1280, 1024), 46.0 / 12);
    // screen values of 0 or less cannot make a scale: the zoom holds
    for (const auto &[screen, x, y] : {std::tuple{0.0, 1280.0, 1024.0}, {17.0, 0.0, 1024.0}, {17.0, 1280.0, -1.0}})
        EXPECT_DOUBLE_EQ(FrameDrawingScale(true, 2.5, screen, x, y), 2.5);

    QTemporaryDir dir;
    // Nothing has been written yet, so the first call shows that the defaults match the 17 inch,
    // 1280 x 1024 screen above.
    TIniFile ini(dir.filePath(u"ZK4.INI"_s));
    EXPECT_NEAR(FrameDrawingScale(true, 1, &ini), 3.7962, 0.0001) << "the defaults";
    ini.WriteString(u"MAIN"_s, u"SCREEN"_s, u"keine"_s);
    EXPECT_DOUBLE_EQ(FrameDrawingScale(true, 1.5, &ini), 1.5) << "an unreadable diagonal";
    ini.WriteString(u"MAIN"_s, u"SCREEN"_s, u"24"_s);
    ini.WriteString(u"MAIN"_s, u"PIXELX"_s, u"1920"_s);
    ini.WriteString(u"MAIN"_s, u"PIXELY"_s, u"1080"_s);
    // 24 inches at 16:9: 531.3 mm wide
    EXPECT_NEAR(FrameDrawingScale(true, 1, &ini), 1920 / 531.3, 0.002);
}

TEST(FramePageDrawing, RoundingGoesToTheEvenNeighbour)
{
    EXPECT_EQ(DrawingRound(2.5), 2);
    EXPECT_EQ(DrawingRound(3.5), 4);
    EXPECT_EQ(DrawingRound(-2.5), -2);
    // Converting NaN or a huge double straight to int is undefined in C++, so the function has to
    // give a bounded result for them.
    EXPECT_EQ(DrawingRound(std::nan("")), 0);
    EXPECT_LT(DrawingRound(1e30), 1e8);
}

TEST(FramePageDrawing, OutlinesPupilsAndNeededBlanksWhereThePartPlacesThem)
{
    struct Case
    {
        const char *name;
        bool mirrored;
        double pdRight;
    };
    for (const Case &c : {Case{"plain", false, 33}, Case{"mirrored", true, 33}}) {
        Frame f;
        f.drawing.mirrored = c.mirrored;
        // Moves the right pupil 2 mm toward the bridge, off its box centre: 33 * 2 = 66 pixels
        // from the middle instead of 70.
        f.geometry.right.pd = c.pdRight;
        const QImage image = f.draw(QString::fromLatin1(c.name));
        // Sign of the right side's direction: the page shows it on the right, and mirrored on the
        // left.
        const int g = c.mirrored ? -1 : 1;
        // box centres 200 +- round(35 * 2), outline radius 40 pixels
        const QPoint rightBox(200 + g * 70, 150), leftBox(200 - g * 70, 150);
        EXPECT_TRUE(allOn(image, Lime, {{rightBox, 40, 40}, {leftBox, 40, 40}})) << c.name;
        // the pupils on their height: 150 + round(20 * 2) - round(20 * 2)
        const QPoint rightPupil(200 + g * 66, 150), leftPupil(200 - g * 70, 150);
        EXPECT_TRUE(crossAt(image, rightPupil)) << c.name;
        EXPECT_TRUE(crossAt(image, leftPupil)) << c.name;
        // the right blank needs 22 mm around the pupil: 44 pixels
        for (const QPoint &d : {QPoint(0, -44), QPoint(0, 44), QPoint(-44 * g, 0)})
            EXPECT_TRUE(near(image, rightPupil + d, Black)) << c.name << " " << d.x() << "," << d.y();
        // The 22 mm are the outline radius of 20 plus the 2 mm between pupil and box centre. On
        // the outer side the blank touches the lime outline (66 + 44 = 70 + 40), so that side is
        // not probed.
        EXPECT_FALSE(near(image, rightPupil + QPoint(0, -52), Black)) << c.name;
    }

    // the letters change places, the rest is the mirror image
    Frame plain, mirrored;
    mirrored.drawing.mirrored = true;
    const QImage a = plain.draw(u"letters-plain"_s), b = mirrored.draw(u"letters-mirrored"_s);
    const QRect leftCorner(20, 270, 20, 30), rightCorner(380, 270, 20, 30);
    EXPECT_EQ(region(a, leftCorner), region(b, rightCorner)) << "L";
    EXPECT_EQ(region(a, rightCorner), region(b, leftCorner)) << "R";
    // The equalities above would also hold for two empty corners or two equal letters; this line
    // and the next rule that out.
    EXPECT_NE(region(a, leftCorner), region(a, rightCorner));
    EXPECT_FALSE(pixelsOf(region(a, leftCorner), Black).isEmpty());
}

TEST(FramePageDrawing, OrderedDiametersWholeEllipticalAndOpt)
{
    struct Case
    {
        const char *name;
        QString right, left;
        bool elliptical;
        QList<Ellipse> silver; // expected silver figures
    };
    // At 2 pixels per millimetre the half-axis in pixels equals the diameter in millimetres: 70 /
    // 2 * 2 = 70. An elliptical 70 is 60 high, and neither opt nor an empty text draws a silver
    // figure.
    const Case cases[] = {
        {"ordered-70", u"70"_s, u"65"_s, false, {{{270, 150}, 70, 70}, {{130, 150}, 65, 65}}},
        {"ordered-70-elliptical", u"70"_s, u"opt"_s, true, {{{270, 150}, 70, 60}}},
        {"ordered-opt", u"opt"_s, QString(), false, {}},
    };
    for (const Case &c : cases) {
        Frame f;
        f.drawing.right.orderedDiameter = c.right;
        f.drawing.left.orderedDiameter = c.left;
        f.geometry.elliptical = c.elliptical;
        const QImage image = f.draw(QString::fromLatin1(c.name));
        if (c.silver.isEmpty())
            EXPECT_TRUE(pixelsOf(image, Silver).isEmpty()) << c.name;
        else
            EXPECT_TRUE(allOn(image, Silver, c.silver)) << c.name;
    }
}

TEST(FramePageDrawing, APdOfZeroDrawsNoBlankButThePupilCross)
{
    Frame f;
    // Black centre lines through the middle could pass for the pupil's cross, which a pd of 0 puts
    // there.
    f.drawing.switches.centreLines = false;
    f.geometry.right = {true, 0, 25, 0, 0};
    // The diameter is ordered for this side too, so a missing silver circle on the right is due to
    // the pd.
    f.drawing.right.orderedDiameter = u"70"_s;
    f.drawing.left.orderedDiameter = u"70"_s;
    const QImage image = f.draw(u"pd-0"_s);
    // pupil 150 + 40 - 50 = 140 on the middle
    EXPECT_TRUE(crossAt(image, {200, 140}));
    EXPECT_TRUE(allOn(image, Silver, {{{130, 150}, 70, 70}})) << "only the left blank is ordered and drawn";
    EXPECT_FALSE(near(image, {270, 150 - 70}, Black)) << "no needed blank on the right";
}

TEST(FramePageDrawing, RealSizeAndTheEndsOfTheZoom)
{
    struct Case
    {
        const char *name;
        double scale;
        QSize size;
        int box;    // round(35 * s)
        int radius; // round(20 * s)
    };
    // 3.7962 * 35 = 132.9 and 3.7962 * 20 = 75.9, hence 133 and 76 in the first case. In the other
    // two the scale is the zoom in the name divided by 12: 108 / 12 = 9.
    const double real = FrameDrawingScale(true, 1, 17, 1280, 1024);
    const Case cases[] = {
        {"real-size", real, {700, 400}, 133, 76},
        {"zoom-12", 1.0, {200, 100}, 35, 20},
        {"zoom-108", 9.0, {1000, 500}, 315, 180},
    };
    for (const Case &c : cases) {
        Frame f(c.scale, c.size);
        const QImage image = f.draw(QString::fromLatin1(c.name));
        // The page sizes leave room for the whole outline, tightest at scale 9: 315 + 180 = 495 of
        // 500 pixels to the side.
        const int mx = c.size.width() / 2, my = c.size.height() / 2;
        EXPECT_TRUE(allOn(image, Lime, {{{mx + c.box, my}, c.radius, c.radius}, {{mx - c.box, my}, c.radius, c.radius}}))
            << c.name;
    }
}

TEST(FramePageDrawing, SwitchesOfBoxesCentresAndCentreLines)
{
    Frame f;
    // The fourth value stands for the box centre lines, which are tried alone at the end; the
    // first three are switched on together before that.
    f.drawing.switches = {false, false, false, false};
    QImage image = f.draw(u"switches-off"_s);
    EXPECT_TRUE(pixelsOf(image, Red).isEmpty());
    // Near the left edge at half height, outside boxes, outlines and blanks, so a centre line is
    // what could blacken it.
    EXPECT_NE(image.pixel(10, 150), Black) << "no centre line";

    f.drawing.switches = {true, true, true, false};
    image = f.draw(u"switches-on"_s);
    // boxes: centre +- (50, 40) pixels
    for (const QPoint &corner : {QPoint(220, 110), QPoint(320, 190), QPoint(80, 110), QPoint(180, 190)})
        EXPECT_TRUE(near(image, corner, Red)) << corner.x() << "," << corner.y();
    // Both boxes are probed at two opposite corners, and the red centre mark away from their
    // edges.
    EXPECT_TRUE(near(image, {270, 150}, Red)) << "geometric centre";
    EXPECT_TRUE(near(image, {10, 150}, Black)) << "centre line";

    // the box centre lines alone overhang the box by 1 mm: round(42 * 2 / 2)
    // pixels up and down, round(52 * 2 / 2) to the sides
    f.drawing.switches = {false, false, false, true};
    image = f.draw(u"box-centre-lines"_s);
    // The line ends 42 pixels from the centre. With a tolerance of 2, the probe at 41 finds it and
    // the one at 46 does not; to the sides the end is at 52, between 51 and 56.
    EXPECT_TRUE(near(image, {270, 150 - 41}, Red));
    EXPECT_FALSE(near(image, {270, 150 - 46}, Red));
    EXPECT_TRUE(near(image, {270 + 51, 150}, Red));
    EXPECT_FALSE(near(image, {270 + 56, 150}, Red));
    // This point lies on the left edge of the right box, clear of both centre lines.
    EXPECT_FALSE(near(image, {220, 120}, Red)) << "no box";
}

TEST(FramePageDrawing, TheEmptyDrawingIsAWhitePageWithADottedCross)
{
    // Besides the switch, size and the empty flag are set and the geometry is a default one, so
    // the page must do without frame data.
    FrameDrawingInput in;
    in.size = {300, 200};
    in.empty = true;
    in.switches.centreLines = false; // the cross is drawn all the same
    const QImage image = DrawFramePage(in, FrameGeometry{});
    image.save(artifactPath(u"frame-page-empty.png"_s));
    int onLines = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == White)
                continue;
            // The assertion ends the test at the first stray pixel and names its place, instead of
            // reporting a whole figure pixel by pixel.
            ASSERT_TRUE(x == 150 || y == 100) << x << "," << y;
            ASSERT_EQ(image.pixel(x, y), Black);
            ++onLines;
        }
    }
    // A plain white page would pass the loop above, so some of the cross must have been found.
    EXPECT_GT(onLines, 100);
    EXPECT_LT(onLines, 500) << "dotted";
}
