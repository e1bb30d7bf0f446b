/*
 * Draws frame traces, drill holes and box outlines into small images and checks single pixels.
 * Trace records are built from circles or written out by hand, handed to DrawTracerShapes with the
 * box sizes and a scale, and the expected pixels are worked out from the two box centres kRight
 * and kLeft. Later tests feed it empty, extreme and malformed input, where it has to return and
 * still leave a white background. Two pictures are also saved as artifacts for looking at.
 */
#include "ShapeDrawing.h"
#include "OmaBuilders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Spreads the points evenly from 0 degrees and stops one step short of 360, so the first point is
// not repeated: 1000 points lie 0.36 degrees apart.
ShapeTable circle(double radius, int points)
{
    ShapeTable table;
    for (int i = 0; i < points; ++i)
        table.push_back({ radius, 360.0 * i / points });
    return table;
}

QImage canvas()
{
    QImage image(400, 200, QImage::Format_RGB32);
    // Grey occurs in no expected drawing, so a white pixel later proves that DrawTracerShapes
    // painted the background itself.
    image.fill(Qt::gray);
    return image;
}

// Looks for the exact colour in a square around p and leaves out places beyond the image edge.
// Reach 1 covers 9 pixels and forgives rounding, reach 0 only p itself; the checks that a colour
// is absent mostly use 3, which is 49 pixels, to be stricter.
bool near(const QImage &image, QPoint p, QRgb colour, int reach = 1)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            if (image.rect().contains(p + QPoint(dx, dy)) && image.pixel(p + QPoint(dx, dy)) == colour)
                return true;
    return false;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kLime = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);

// With A = 40, DBL = 18 and s = 2 the right box centre is (200 + 18 + 40, 100)
// and the left one (200 - 58, 100).
const QPoint kRight(258, 100);
// The canvas middle is (200, 100). Half of DBL 18 at scale 2 gives 18 px and half of A 40 gives 40
// px, so each centre lies 58 px from the middle.
const QPoint kLeft(142, 100);

} // namespace

TEST(DrawTracerShapes, RightSideWithMirrorHolesAndBoxes)
{
    const QByteArray record = BuildOmaRecord(circle(20, 1000), {}).record;
    DrillHoleTable right {};
    DrillHoleTable left {};
    right[0] = { 3, -5, 1.4 }; // 6 px right of and 10 px below the centre, radius 1 px
    right[5] = { 10, 10, 2 }; // the sixth place is never drawn
    // Two centres, (-5, 5) and (-10, 5), with diameter 2. At scale 2 they lie at (-10, -10) and
    // (-20, -10) px from the left centre, y pointing up in the table and down in the image, so the
    // slot's middle is at (-15, -10).
    left[0] = { -5, 5, 2, -10, 5 }; // a slot
    QImage image = canvas();
    DrawTracerShapes(image, record, right, left, true, true, 40, 40, 18, 2.0, true);
    image.save(artifactPath(u"shape_drawing_right_mirrored.png"_s));

    // traced outline in lime about the right centre, its mirror in blue about the left
    EXPECT_TRUE(near(image, kRight + QPoint(-28, -28), kLime)); // 45 degrees: x to the left of the centre
    EXPECT_TRUE(near(image, kRight + QPoint(28, 28), kLime));
    EXPECT_TRUE(near(image, kLeft + QPoint(28, -28), kBlue)); // mirrored: 45 degrees to the right
    EXPECT_TRUE(near(image, kLeft + QPoint(-28, 28), kBlue));
    EXPECT_FALSE(near(image, kLeft + QPoint(28, -28), kLime, 3));
    // centre dots: black ring, white inside
    EXPECT_EQ(image.pixel(kRight + QPoint(2, 0)), kBlack);
    EXPECT_EQ(image.pixel(kRight), kWhite);
    EXPECT_EQ(image.pixel(kLeft + QPoint(0, 2)), kBlack);
    // the round hole and the slot
    EXPECT_TRUE(near(image, kRight + QPoint(6, 10), kRed));
    EXPECT_FALSE(near(image, kRight + QPoint(6, 10), kRed, 0)); // white inside, radius 1
    // This is where the sixth hole (10, 10) would appear, 20 px right of and above the centre.
    EXPECT_FALSE(near(image, kRight + QPoint(20, -20), kRed, 3));
    EXPECT_EQ(image.pixel(kLeft + QPoint(-15, -10)), kRed); // on the 4 px line between the slot's centres
    EXPECT_EQ(image.pixel(kLeft + QPoint(-15, -11)), kRed);
    // the dotted boxes: 80 x 80 px about each centre
    int black = 0;
    int white = 0;
    // Walks along the top edge of the box and stays 10 px away from its corners. Whatever is not
    // black counts as white here, also the lime outline, which touches the edge in the middle.
    for (int x = kRight.x() - 30; x <= kRight.x() + 30; ++x)
        (image.pixel(x, kRight.y() - 40) == kBlack ? black : white) += 1;
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
    int leftEdge = 0;
    for (int y = kLeft.y() - 30; y <= kLeft.y() + 30; ++y)
        leftEdge += image.pixel(kLeft.x() - 40, y) == kBlack ? 1 : 0;
    EXPECT_GT(leftEdge, 10);
    // the dotted cross
    EXPECT_TRUE(near(image, QPoint(200, 20), kBlack));
    EXPECT_EQ(image.pixel(5, 5), kWhite);
}

TEST(DrawTracerShapes, HiddenRightSideStillGivesTheMirror)
{
    const QByteArray record = BuildOmaRecord(circle(20, 1000), {}).record;
    QImage image = canvas();
    DrawTracerShapes(image, record, {}, {}, false, true, 40, 40, 18, 2.0, true);
    EXPECT_FALSE(near(image, kRight + QPoint(-28, -28), kLime, 3));
    // The blue outline comes from the right trace, so that trace must still be read when the right
    // side itself is not drawn.
    EXPECT_TRUE(near(image, kLeft + QPoint(28, -28), kBlue));
    EXPECT_EQ(image.pixel(kRight + QPoint(2, 0)), kWhite); // no centre dot
    for (int x = kRight.x() - 30; x <= kRight.x() + 30; ++x)
        ASSERT_NE(image.pixel(x, kRight.y() - 40), kBlack); // no box
}

TEST(DrawTracerShapes, BothSidesAsciiAndEmptyRecord)
{
    // an ASCII record of both sides: each in lime, no mirror
    QByteArray record;
    for (const char *side : { "R", "L" }) {
        record += "TRCFMT=1;360;E;" + QByteArray(side) + ";F\r";
        // Ten equal radii per line and 36 lines make the 360 points the header announces. The
        // value 1500 stands for radius 15, so 30 px at scale 2 and about 21 px along each axis at
        // 45 degrees.
        for (int i = 0; i < 360; i += 10)
            record += "R=" + QByteArray("1500;").repeated(9) + "1500\r";
    }
    QImage image = canvas();
    DrawTracerShapes(image, record, {}, {}, true, true, 40, 40, 18, 2.0, false);
    EXPECT_TRUE(near(image, kRight + QPoint(-21, -21), kLime));
    EXPECT_TRUE(near(image, kLeft + QPoint(21, -21), kLime));
    EXPECT_FALSE(near(image, kLeft + QPoint(21, -21), kBlue, 3));

    QImage empty = canvas();
    DrawTracerShapes(empty, {}, {}, {}, true, true, 40, 40, 18, 2.0, true);
    // Without a record there are no boxes, dots or cross either, although both sides are switched
    // on.
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(empty.pixel(x, y), kWhite);
}

TEST(DrawTracerShapes, BadValuesDrawNothingWrong)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QByteArray zeroCount = "TRCFMT=3;0;E;R;F\rR=\xC4\x1B\x89\x1B\x80\r";
    const QByteArray huge = BuildOmaRecord(circle(600, 360), {}).record;
    for (const QByteArray &record : { zeroCount, huge }) {
        QImage image = canvas();
        // A box width that is not a number, huge sizes of either sign and a giant scale must not
        // keep the call from returning with the background painted.
        DrawTracerShapes(image, record, {}, {}, true, true, nan, 1e300, -1e300, 1e9, true);
        EXPECT_EQ(image.pixel(5, 5), kWhite);
    }
}

TEST(DrawTracerShapes, MalformedRecords)
{
    QByteArray noise(1 << 20, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 5));
    const QByteArray built = BuildOmaRecord(circle(20, 1000), circle(20, 1000)).record;
    // After the noise come a record cut off one byte behind its first "R=", a negative point count
    // with fields that are text or empty, labels without values, and a trace without a header.
    for (const QByteArray &record :
        { noise, built.left(built.indexOf("R=") + 3), QByteArray("TRCFMT=1;-3;E;R;F\rR=2000;abc;;\r"),
            QByteArray("TRCFMT=\rR=\rR=\x1B"), QByteArray("R=\xC4\x1B\x89\r") }) {
        QImage image = canvas();
        DrawTracerShapes(image, record, {}, {}, true, true, 40, 40, 18, 2.0, true);
        EXPECT_EQ(image.pixel(5, 5), kWhite);
    }
}

TEST(DrawTracerShapes, SampleDrawing)
{
    const QByteArray nidek = readFileBytes(testDataPath(u"formats/nidek.oma"_s));
    DrillHoleTable right {};
    right[0] = { -20, 2, 2.2 };
    right[1] = { 19, 3, 1.6, 21, 3 };
    DrillHoleTable left {};
    left[0] = { 20, 2, 2.2 };
    // Not filled beforehand, as the drawing paints the background. At scale 4 the boxes are 202 px
    // wide and the gap between them 72 px, 476 px in all, which fits into 640.
    QImage image(640, 260, QImage::Format_RGB32);
    DrawTracerShapes(image, nidek, right, left, true, true, 50.5, 38.25, 18, 4.0, true);
    ASSERT_TRUE(image.save(artifactPath(u"shape_drawing_sample.png"_s)));
}
