/*
 * Draws frames with Rechnen() and checks single pixels of the resulting image against positions
 * worked out by hand. The helpers make the two kinds of outline input, a shape text of 128 radii
 * and a scrambled OMA record, and frame() supplies an input with fixed boxing values and no holes.
 * Pixel positions follow from the zoom: half a pixel per millimetre and step, measured from side
 * centres on either side of x 318, with y growing downwards. The tests go from the centres through
 * outlines, holes and slots to zoom 0 and unreadable input.
 */
#include "FrameDrawing.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// qRgb() sets full alpha, so these compare directly with the values QImage::pixel() returns for an
// opaque image.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);

// A shape text whose radius k (from 0) is radius(k) hundredths
QString shapeText(const std::function<QByteArray(int)> &radius)
{
    // Three groups of four digits come first and match the boxing values of frame(): 40.00, 30.00
    // and 20.00 in hundredths.
    QByteArray text = "400030002000";
    // 128 groups of four characters make 524 characters with the head. Padding only lengthens
    // short values ("500" becomes " 500"), so radius(k) must not give more than four characters,
    // or all later groups shift. One step is 360 / 128 = 2.8125 degrees, which puts k = 32 at 90
    // degrees.
    for (int k = 0; k < 128; ++k)
        text += radius(k).rightJustified(4, ' ');
    return QString::fromLatin1(text);
}

QString circleText(int hundredths)
{
    return shapeText([=](int) { return QByteArray::number(hundredths); });
}

// An OMA record of the given sides with circles of the given radius, in the
// storage form
QString circleRecord(double radiusMm, const QByteArray &sides = "RL")
{
    const std::vector<double> radii(360, radiusMm);
    QByteArray record = "JOB=\"1\"\r";
    // One trace block for each letter, so "L" makes a record that lacks the right side.
    for (char side : sides)
        record += QByteArray("TRCFMT=3;360;E;") + side + ";F\rR=" + EncodeDifferentialData(radii) + "\r";
    record += "DBL=20.00\r";
    return QString::fromLatin1(ScrambleToHex(record));
}

FrameDrawingInput frame(int zoom = 5)
{
    FrameDrawingInput in;
    in.boxingA = u"40.00"_s;
    in.boxingB = u"30.00"_s;
    in.steg = u"20.00"_s;
    in.zoom = zoom;
    // Rows 0 to 5 belong to the right side and the rows from 6 on to the left. A row of zeros
    // draws nothing.
    for (FrameDrillRow &row : in.drill)
        row = {u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s};
    return in;
}

// zoom 5: 2.5 px/mm, right centre 318 + 25 + 50
constexpr int XR = 393, XL = 243, M0 = 153;

std::string at(int x, int y)
{
    // appended, not concatenated: GCC 12 at -O3 takes "(" + std::string for
    // an overlapping copy (-Wrestrict)
    std::string text = "(";
    text.append(std::to_string(x)).append(", ").append(std::to_string(y)).append(")");
    return text;
}

} // namespace

TEST(FrameDrawing, ScaleAndSideCentres)
{
    const struct
    {
        int zoom;
        double scale;
        double a, d;
        FrameSideCentres centres;
    } cases[] = {
        {0, 0.0, 40, 20, {318, 153, 318, 153}},
        {1, 0.5, 40, 20, {318 + 5 + 10, 153, 318 - 15, 153}},
        {5, 2.5, 40, 20, {XR, M0, XL, M0}},
        {10, 5.0, 40, 20, {318 + 50 + 100, 153, 318 - 150, 153}},
        // halves go to even, each term separately: 1.25 x 2.5 / 2 and 1.5 x 2.5 / 2 round apart
        {5, 2.5, 1.0, 1.0, {318 + 1 + 1, 153, 318 - 2, 153}},
        {5, 2.5, 0, 0, {318, 153, 318, 153}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_DOUBLE_EQ(FrameDrawingScale(c.zoom), c.scale);
        // For a = 40, d = 20 and scale 2.5, half the distance gives 25 px and half the width 50
        // px, so the centres lie 75 px either side of 318, at 393 and 243. For a = d = 1.0 each
        // half is 1.25 px and rounds to 1, giving 320 and 316.
        const FrameSideCentres got = FrameDrawingCentres(c.a, c.d, c.scale);
        EXPECT_EQ(got.xR, c.centres.xR);
        EXPECT_EQ(got.xL, c.centres.xL);
        EXPECT_EQ(got.yR, 153);
        EXPECT_EQ(got.yL, 153);
    }
}

TEST(FrameDrawing, EmptyInputsGiveTheCentreLinesOnly)
{
    const QImage image = Rechnen(frame());
    ASSERT_EQ(image.size(), QSize(FrameImageWidth, FrameImageHeight));
    EXPECT_EQ(image.pixel(318, 0), Black);
    EXPECT_EQ(image.pixel(0, 153), Black);
    EXPECT_EQ(image.pixel(FrameImageWidth - 18, FrameImageHeight - 12), White) << "no side letters";
    // This is where the top of a 10 mm outline would be at zoom 5.
    EXPECT_EQ(image.pixel(XR, M0 - 25), White);
}

TEST(FrameDrawing, ShapeTextOutlinesAreBlackAndTheRightOneMirrored)
{
    // 10 mm from 0 to 90 degrees, 5 mm elsewhere
    FrameDrawingInput in = frame();
    // k = 32 is exactly 90 degrees, so the larger radius covers one quarter. This lopsided shape
    // is what makes the mirroring visible; a circle would look the same both ways.
    in.shapeData = shapeText([](int k) { return QByteArray(k <= 32 ? "1000" : "500"); });
    const QImage image = Rechnen(in);
    // cos 45 x 10 x 2.5 = 17.7, rounded to 18 px; the sine is the same, so one offset serves for x
    // and y.
    const int d45 = int(std::nearbyint(std::cos(45 * 3.1415926 / 180) * 10 * 2.5));
    EXPECT_EQ(image.pixel(XR - d45, M0 - d45), Black) << "right side: 45 degrees drawn to the left";
    EXPECT_EQ(image.pixel(XR + d45, M0 - d45), White);
    EXPECT_EQ(image.pixel(XL + d45, M0 - d45), Black) << "left side as the angles run";
    EXPECT_EQ(image.pixel(XL - d45, M0 - d45), White);
    EXPECT_EQ(image.pixel(XR, M0 - 25), Black);
    // 5 mm x 2.5 = 12.5 px, and the half rounds to the even 12.
    EXPECT_EQ(image.pixel(XR, M0 + 12), Black) << "270 degrees at 5 mm";
    image.save(artifactPath(u"frame-shape-text.png"_s));

    // the same outline one zoom step up sits around the moved centres
    in.zoom = 10;
    // At zoom 10 the scale is 5, so the centres move to 468 and 168 and the 10 mm radius becomes
    // 50 px. The old top at 25 px above the old centre must be blank again.
    const QImage big = Rechnen(in);
    EXPECT_EQ(big.pixel(468, M0 - 50), Black);
    EXPECT_EQ(big.pixel(168, M0 - 50), Black);
    EXPECT_EQ(big.pixel(XR, M0 - 25), White);
}

TEST(FrameDrawing, NoSegmentClosesTheOutline)
{
    // first radius 10 mm, last 30 mm: a closing segment would run from
    // 150 px left of the centre, 7 px down, to 50 px left on the centre line
    FrameDrawingInput in = frame(10);
    in.shapeData = shapeText([](int k) { return QByteArray(k == 127 ? "3000" : "1000"); });
    const QImage image = Rechnen(in);
    const int xr = 468;
    // Halfway along, a closing segment would be 3.5 px below the centre line, so it would have to
    // touch row 3 or 4 here.
    EXPECT_EQ(image.pixel(xr - 100, M0 + 3), White);
    EXPECT_EQ(image.pixel(xr - 100, M0 + 4), White);
    // The 127th point lies 50 px left and 5 px down, the last one 150 px left and 7 px down. Their
    // segment passes this column at about row 6; the neighbouring rows allow for how the line is
    // rasterised.
    const bool lastSegment = image.pixel(xr - 100, M0 + 5) == Black || image.pixel(xr - 100, M0 + 6) == Black ||
                             image.pixel(xr - 100, M0 + 7) == Black;
    EXPECT_TRUE(lastSegment) << "the segment from the 127th to the last point";
}

TEST(FrameDrawing, BlankOrUnreadableRadiusGroupsDrawAtTheCentre)
{
    for (const QByteArray &bad : {QByteArray("    "), QByteArray("1a34")}) {
        SCOPED_TRACE(bad.constData());
        FrameDrawingInput in = frame();
        // Both bad groups are four characters long, so the other groups stay in place. Only the
        // point at 90 degrees falls onto the centre, and the lines from its neighbours at 25 px
        // height run down to it and back.
        in.shapeData = shapeText([&](int k) { return k == 32 ? bad : QByteArray("1000"); });
        const QImage image = Rechnen(in);
        const bool spoke = image.pixel(XR, M0 - 12) == Black || image.pixel(XR - 1, M0 - 12) == Black;
        EXPECT_TRUE(spoke) << "segments to and from the side centre";
        // The same pixel is blank without a shape, so the dark pixel above does come from the
        // outline.
        EXPECT_EQ(Rechnen(frame()).pixel(XR, M0 - 12), White);
    }
}

TEST(FrameDrawing, RecordOutlinesAreLimeAndTakeThePlaceOfTheShapeText)
{
    FrameDrawingInput in = frame();
    in.shapeDataOma = circleRecord(10);
    QImage image = Rechnen(in);
    EXPECT_EQ(image.pixel(XR, M0 - 25), Lime);
    EXPECT_EQ(image.pixel(XL, M0 + 25), Lime);
    EXPECT_EQ(image.pixel(XR - 20, M0 - 5), White) << "the outline is one pixel wide";

    // The two inputs get different radii, 25 px and 12 px, so that the pixels show which one was
    // drawn.
    in.shapeData = circleText(1000);
    in.shapeDataOma = circleRecord(5);
    image = Rechnen(in);
    EXPECT_EQ(image.pixel(XR, M0 - 25), White) << "the shape text is not drawn";
    EXPECT_EQ(image.pixel(XR, M0 - 12), Lime);
}

TEST(FrameDrawing, HolesAndSlots)
{
    FrameDrawingInput in = frame();
    in.shapeData = circleText(500);
    // A row holds x, y, diameter, end x and end y in millimetres. Unlike the outline, holes are
    // not mirrored on the right side: x 10 lies to the right of the centre there.
    in.drill[0] = {u"10.0"_s, u"10.0"_s, u"4.0"_s, u"0.0"_s, u"0.0"_s};   // right: a hole
    // The slot runs from 10 to 15 mm, that is from 25 px to 37.5 px, rounded to 38.
    in.drill[1] = {u"10.0"_s, u"-10.0"_s, u"2.0"_s, u"15.0"_s, u"-10.0"_s}; // right: a slot
    in.drill[6] = {u"0.0"_s, u"10.0"_s, u"4.0"_s, u"0.0"_s, u"0.0"_s};    // left: x 0, no hole
    in.drill[7] = {u"-10.0"_s, u"0"_s, u"4.0"_s, u"0.0"_s, u"0.0"_s};     // left: y 0, no hole
    // The decimal comma in x must be read as well. The end y of 0 keeps this from being a slot.
    in.drill[8] = {u"-10,0"_s, u"10.0"_s, u"4.0"_s, u"5.0"_s, u"0.0"_s};  // left: end x only, a hole
    const QImage image = Rechnen(in);
    image.save(artifactPath(u"frame-drilled-slotted.png"_s));

    // blue hole of radius round(2 x 2.5) = 5 around (xR + 25, m0 - 25), white inside
    EXPECT_EQ(image.pixel(XR + 25 + 5, M0 - 25), Blue) << at(XR + 30, M0 - 25);
    EXPECT_EQ(image.pixel(XR + 25 - 5, M0 - 25), Blue);
    EXPECT_EQ(image.pixel(XR + 25, M0 - 25), White);
    // red slot: circles of radius round(2.5) = 2, a bar of width 5 from x + 25 to x + 38
    EXPECT_EQ(image.pixel(XR + 31, M0 + 25), Red);
    EXPECT_EQ(image.pixel(XR + 31, M0 + 27), Red) << "the bar is round(DM x s) wide";
    EXPECT_EQ(image.pixel(XR + 31, M0 + 31), White);
    EXPECT_EQ(image.pixel(XR + 38 + 2, M0 + 25), Red);
    // left side: nothing at x 0 or y 0; the third as a single hole at (xL - 25, m0 - 25)
    EXPECT_EQ(image.pixel(XL + 5, M0 - 25), White);
    EXPECT_EQ(image.pixel(XL - 25 - 5, M0 - 25), Blue) << "x1 alone makes no slot";
    EXPECT_EQ(image.pixel(XL - 25, M0 - 25), White);
    // the side letters
    bool letterR = false;
    // Looks for any dark pixel in a small box, because the exact shape of a letter depends on the
    // font.
    for (int y = FrameImageHeight - 20; y < FrameImageHeight; ++y)
        for (int x = FrameImageWidth - 20; x < FrameImageWidth - 10; ++x)
            letterR = letterR || qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(letterR);
}

TEST(FrameDrawing, DrilledFrameWithHolesOnBothSides)
{
    FrameDrawingInput in = frame();
    in.shapeDataOma = circleRecord(14);
    for (int side = 0; side < 2; ++side) {
        // 15 mm is 37.5 px, rounded to 38, and the radius is 0.8 x 2.5 = 2 px, so the outer rim is
        // at 40 px. The 14 mm outline ends at 35 px and leaves the rim free to be checked.
        in.drill[side * 6] = {u"-15.0"_s, u"4.0"_s, u"1.6"_s, u"0.0"_s, u"0.0"_s};
        in.drill[side * 6 + 1] = {u"15.0"_s, u"4.0"_s, u"1.6"_s, u"0.0"_s, u"0.0"_s};
    }
    const QImage image = Rechnen(in);
    image.save(artifactPath(u"frame-drilled.png"_s));
    EXPECT_EQ(image.pixel(XR + 38 + 2, M0 - 10), Blue);
    EXPECT_EQ(image.pixel(XL - 38 - 2, M0 - 10), Blue);
}

TEST(FrameDrawing, ARecordWithoutASideDrawsThatSidesHolesAtTheTopLeft)
{
    FrameDrawingInput in = frame();
    in.shapeDataOma = circleRecord(10, "L");
    // With no right trace the right centre is (0, 0). The negative y points down the image, so the
    // hole lands at (25, 25), where it can be seen.
    in.drill[0] = {u"10.0"_s, u"-10.0"_s, u"4.0"_s, u"0.0"_s, u"0.0"_s};
    const QImage image = Rechnen(in);
    EXPECT_EQ(image.pixel(25 + 5, 25), Blue);
    EXPECT_EQ(image.pixel(XR, M0 - 25), White) << "no right outline";
    EXPECT_EQ(image.pixel(XL, M0 - 25), Lime);
}

TEST(FrameDrawing, LowestZoomCollapsesEverythingOntoTheImageCentre)
{
    FrameDrawingInput in = frame(0);
    in.shapeData = circleText(2000);
    in.drill[0] = {u"10.0"_s, u"10.0"_s, u"4.0"_s, u"12.0"_s, u"10.0"_s};
    const QImage image = Rechnen(in);
    // The bottom 25 rows are left out because the side letters are drawn there whatever the zoom.
    for (int y = 0; y < FrameImageHeight - 25; ++y)
        for (int x = 0; x < FrameImageWidth; ++x) {
            if (x == 318 || y == 153 || (std::abs(x - 318) <= 1 && std::abs(y - 153) <= 1))
                continue;
            // ASSERT ends the test at the first wrong pixel instead of reporting thousands of
            // them.
            ASSERT_EQ(image.pixel(x, y), White) << at(x, y);
        }
}

TEST(FrameDrawing, BadInputStaysInsideTheImage)
{
    // In turn: no number, overflow in both directions, a finite value far outside the image, and
    // null.
    const QString bad[] = {u"abc"_s, u"1e999"_s, u"-1e999"_s, u"99999999"_s, QString()};
    for (const QString &value : bad) {
        SCOPED_TRACE(value.toStdString());
        FrameDrawingInput in = frame(10);
        in.boxingA = in.steg = value;
        // After the head there is one unreadable group and an incomplete one, far short of 128.
        in.shapeData = u"40003000200012a4 99"_s;
        for (FrameDrillRow &row : in.drill)
            row = {value, u"5"_s, value, value, u"3"_s};
        QImage image = Rechnen(in);
        EXPECT_EQ(image.size(), QSize(FrameImageWidth, FrameImageHeight));
        // The record starts with characters that are not hex digits and goes on with a long run
        // that is.
        in.shapeDataOma = u"ZZ12"_s + QString(3000, u'F');
        image = Rechnen(in);
        EXPECT_EQ(image.size(), QSize(FrameImageWidth, FrameImageHeight));
        // A zoom below the lowest step must still give an image.
        in.zoom = -7;
        EXPECT_FALSE(Rechnen(in).isNull());
    }
}
