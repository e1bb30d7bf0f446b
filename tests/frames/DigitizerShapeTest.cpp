/*
 * Checks the way from pointer events to a pair of shape tables. A DigitizerCapture collects the
 * points between press and release, and DigitizeOutline scales them to the given box, fills the
 * drawn side and mirrors it to the other, or reports a refusal. DigitizerPresets is tested apart,
 * as it needs only the box and the current entries. The expected radii follow from circles drawn
 * in pixels, which a box of unequal sides turns into ellipses.
 */
#include "DigitizerShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double Pi = std::numbers::pi;

// One stroke: press, a move to each point, release.
DigitizerCapture stroke(const std::vector<QPoint> &points)
{
    DigitizerCapture capture;
    // Moves count only between press and release, so the order of these calls matters.
    capture.press();
    for (const QPoint &p : points)
        capture.move(p.x(), p.y());
    capture.release();
    return capture;
}

// The pixels of a circle of the radius about the centre, counter-clockwise
// on the screen from its rightmost point.
std::vector<QPoint> circle(QPoint centre, double radius, int steps = 720, double phase = 0)
{
    std::vector<QPoint> points;
    for (int k = 0; k < steps; ++k) {
        // The phase is a fraction of one step: 0.5 with 72 steps puts the first point at 2.5
        // degrees.
        const double a = 2 * Pi * (k + phase) / steps;
        // Screen y grows downwards, so the sine is subtracted to go counter-clockwise.
        points.emplace_back(int(std::lround(centre.x() + radius * std::cos(a))),
                            int(std::lround(centre.y() - radius * std::sin(a))));
    }
    return points;
}

double ellipseRadius(double a, double b, double degrees)
{
    // Polar form of an ellipse about its centre, with semi-axes a across and b up. With 25 and 20
    // it gives 25 at 0 degrees, 20 at 90 and about 22.09 at 45.
    const double t = degrees * Pi / 180;
    return 1 / std::sqrt(std::pow(std::cos(t) / a, 2) + std::pow(std::sin(t) / b, 2));
}

DigitizerInput box(double width, double height, double bridge = 18, bool right = false, bool cartesian = true)
{
    return {width, height, bridge, right, cartesian};
}

void expectClean(const DigitizedShape &shape)
{
    // Both tables must have 1001 entries, one for each whole degree from 0 to 359 and empty points
    // after that. The size is asserted first because the loops index without a check.
    for (const ShapeTable *side : {&shape.Shape_R, &shape.Shape_L}) {
        ASSERT_EQ(side->size(), 1001u);
        for (int i = 0; i < 360; ++i) {
            EXPECT_TRUE(std::isfinite((*side)[i].Radius) && (*side)[i].Radius > 0) << "entry " << i;
            EXPECT_DOUBLE_EQ((*side)[i].Angle, i);
        }
        for (std::size_t i = 360; i < side->size(); ++i)
            ASSERT_EQ((*side)[i], TShapeRecord{}) << "entry " << i << " is the empty point";
    }
}

TEST(DigitizerCapture, PointsAreTakenOnlyWhenThePointerMovesDuringAStroke)
{
    struct Case
    {
        const char *what;
        std::vector<QPoint> moves;
        int points;
    };
    // A move is compared with the last point taken, not with all earlier ones, so returning to an
    // old position counts again.
    const Case cases[] = {
        {"holding still", {{10, 10}, {10, 10}, {10, 10}}, 1},
        {"one pixel each way", {{10, 10}, {11, 10}, {11, 11}, {11, 11}, {10, 11}}, 4},
        {"back and forth", {{10, 10}, {12, 10}, {10, 10}, {12, 10}}, 4},
        {"nothing", {}, 0},
    };
    for (const Case &c : cases) {
        const DigitizerCapture capture = stroke(c.moves);
        EXPECT_EQ(capture.count(), c.points) << c.what;
        // The point list is longer than count(): the entry just behind the last point is (0, 0)
        // and marks the end.
        EXPECT_EQ(capture.points()[std::size_t(capture.count())], QPoint(0, 0)) << c.what << ": the end mark";
        EXPECT_EQ(capture.lastX(), 0) << c.what;
        EXPECT_FALSE(capture.isDrawing()) << c.what;
    }

    DigitizerCapture capture;
    EXPECT_FALSE(capture.move(5, 5)) << "no stroke, no point";
    capture = stroke(circle({300, 300}, 100));
    const int first = capture.count();
    // The bound is loose because 720 steps on a circumference of about 628 pixels round some
    // neighbours to the same pixel, and repeats are dropped.
    EXPECT_GT(first, 300);
    capture.press();
    EXPECT_EQ(capture.count(), 0) << "a new stroke discards the outline";
    EXPECT_EQ(capture.points()[0], QPoint(0, 0));
    capture.move(7, 8);
    // The new stroke fills the list from the first entry again.
    EXPECT_EQ(capture.points()[0], QPoint(7, 8));
}

TEST(DigitizerCapture, AStrokeHoldsAtMost5000Points)
{
    std::vector<QPoint> moves;
    for (int i = 0; i < 6000; ++i)
        moves.emplace_back(100 + i % 400, 100 + i / 400 * 3 + (i % 2));
    const DigitizerCapture capture = stroke(moves);
    EXPECT_EQ(capture.count(), DigitizerCapture::MaxPoints);
    // Even a full capture keeps room for the end mark behind its 5000 points.
    EXPECT_EQ(capture.points().back(), QPoint(0, 0));
    const DigitizedShape shape = DigitizeOutline(capture, box(50, 40));
    ASSERT_EQ(shape.refusal, DigitizedShape::Refusal::None);
    expectClean(shape);
}

TEST(DigitizeOutline, RefusesWhatCannotBeScaled)
{
    std::vector<QPoint> line35, line36, horizontal, vertical, square36;
    // Each point has its own x, so all 35 are taken. One more reaches 36, the smallest number
    // accepted.
    for (int i = 0; i < 35; ++i)
        line35.emplace_back(100 + i, 100 + (i * 7) % 13);
    line36 = line35;
    line36.emplace_back(200, 150);
    // 60 points are plenty, so these two lines can be refused only for having no height or no
    // width.
    for (int i = 0; i < 60; ++i) {
        horizontal.emplace_back(100 + i, 100);
        vertical.emplace_back(100, 100 + i);
    }
    // Comparisons with NaN are false, so a plain test for "<= 0" would let it through; infinity
    // passes such a test too.
    const double nan = std::nan("");
    struct Case
    {
        const char *what;
        std::vector<QPoint> points;
        DigitizerInput input;
        DigitizedShape::Refusal refusal;
    };
    // The row with neither points nor box expects ZeroBox, so the box is judged before the number
    // of points.
    const Case cases[] = {
        {"35 points", line35, box(50, 40), DigitizedShape::Refusal::TooFewPoints},
        {"36 points", line36, box(50, 40), DigitizedShape::Refusal::None},
        {"width 0", line36, box(0, 40), DigitizedShape::Refusal::ZeroBox},
        {"height 0", line36, box(50, 0), DigitizedShape::Refusal::ZeroBox},
        {"bridge 0", line36, box(50, 40, 0), DigitizedShape::Refusal::ZeroBox},
        {"negative width", line36, box(-50, 40), DigitizedShape::Refusal::ZeroBox},
        {"not a number", line36, box(nan, 40), DigitizedShape::Refusal::ZeroBox},
        {"endless", line36, box(INFINITY, 40), DigitizedShape::Refusal::ZeroBox},
        {"no points and no box", {}, box(0, 0, 0), DigitizedShape::Refusal::ZeroBox},
        {"a horizontal line", horizontal, box(50, 40), DigitizedShape::Refusal::NoExtent},
        {"a vertical line", vertical, box(50, 40), DigitizedShape::Refusal::NoExtent},
    };
    for (const Case &c : cases) {
        const DigitizedShape shape = DigitizeOutline(stroke(c.points), c.input);
        EXPECT_EQ(shape.refusal, c.refusal) << c.what;
        if (c.refusal == DigitizedShape::Refusal::None)
            expectClean(shape);
        else
            EXPECT_TRUE(shape.Shape_R.empty() && shape.Shape_L.empty()) << c.what;
    }
}

TEST(DigitizeOutline, ADrawnCircleBecomesTheEllipseOfTheBoxWithBothInterpolations)
{
    const DigitizerCapture capture = stroke(circle({400, 300}, 100));
    for (const bool cartesian : {true, false}) {
        const DigitizedShape shape = DigitizeOutline(capture, box(50, 40, 18, false, cartesian));
        ASSERT_EQ(shape.refusal, DigitizedShape::Refusal::None);
        // The first point does not count for the pixel box, but the next one, at half a degree,
        // rounds to the same column 500, so the width is still 500 - 300 = 200.
        EXPECT_EQ(shape.pixelWidth, 200);
        EXPECT_EQ(shape.pixelHeight, 200);
        expectClean(shape);
        double worst = 0;
        for (const ShapeTable *side : {&shape.Shape_R, &shape.Shape_L}) {
            for (int i = 0; i < 360; ++i) {
                // Width and height are scaled separately, 50 / 200 and 40 / 200 mm per pixel,
                // which makes the circle an ellipse with semi-axes 25 and 20.
                const double error = std::abs((*side)[i].Radius - ellipseRadius(25, 20, i));
                worst = std::max(worst, error);
                // one pixel is 0.25 mm across and 0.2 mm up
                EXPECT_LE(error, 0.25) << (cartesian ? "cartesian" : "polar") << " at " << i << " degrees";
            }
        }
        EXPECT_GT(worst, 0) << "the radii come from the drawing, not from a formula";
    }
}

// A drawn outline that bulges to one side: a circle whose points right of
// the centre reach out to 1.5 times the radius.
std::vector<QPoint> bulge(QPoint centre)
{
    std::vector<QPoint> points;
    for (int k = 0; k < 720; ++k) {
        const double a = 2 * Pi * k / 720;
        // The reach is 150 pixels at 0 degrees and falls to 100 at 90 and 270, where it meets the
        // plain half without a jump.
        const double r = std::cos(a) > 0 ? 100 + 50 * std::cos(a) : 100;
        points.emplace_back(int(std::lround(centre.x() + r * std::cos(a))), int(std::lround(centre.y() - r * std::sin(a))));
    }
    return points;
}

TEST(DigitizeOutline, TheDrawnSideIsKeptAndTheOtherMirrored)
{
    // The outline is 250 pixels wide, 100 to the left and 150 to the right of the given centre, so
    // the box centre lies 25 pixels further right.
    const DigitizerCapture capture = stroke(bulge({400, 300}));
    struct Case
    {
        bool drawnRight;
        const char *what;
    };
    for (const Case c : {Case{false, "left drawn"}, Case{true, "right drawn"}}) {
        const DigitizedShape shape = DigitizeOutline(capture, box(50, 40, 18, c.drawnRight));
        ASSERT_EQ(shape.refusal, DigitizedShape::Refusal::None) << c.what;
        const ShapeTable &drawn = c.drawnRight ? shape.Shape_R : shape.Shape_L;
        const ShapeTable &mirror = c.drawnRight ? shape.Shape_L : shape.Shape_R;
        // the box centre lies midway between the ends, so the bulge shows
        // up and down of them
        EXPECT_GT(drawn[45].Radius, drawn[135].Radius + 0.5) << c.what << ": the bulge on the right";
        EXPECT_GT(drawn[315].Radius, drawn[225].Radius + 0.5) << c.what << ": the bulge on the right";
        // Mirroring left to right sends angle i to 180 - i: 0 reads 180 and 45 reads 135. Using
        // 540 keeps the left operand of % positive up to i = 359.
        for (int i = 0; i < 360; ++i)
            EXPECT_NEAR(mirror[i].Radius, drawn[(540 - i) % 360].Radius, 0.3) << c.what << " at " << i;
    }
}

TEST(DigitizeOutline, TheFirstPointCountsForTheRadiiButNotForThePixelBox)
{
    // no point of the circle lies at 0 degrees
    std::vector<QPoint> points = circle({400, 300}, 100, 72, 0.5);
    points.insert(points.begin(), QPoint(560, 300)); // far right of the circle
    const DigitizedShape shape = DigitizeOutline(stroke(points), box(50, 40));
    ASSERT_EQ(shape.refusal, DigitizedShape::Refusal::None);
    // Had the far point counted, the width would be 560 - 300 = 260 and every radius would be
    // scaled differently.
    EXPECT_EQ(shape.pixelWidth, 200);
    EXPECT_GT(shape.Shape_L[0].Radius, 35) << "the first point reaches 160 px = 40 mm from the centre";
    EXPECT_NEAR(shape.Shape_L[180].Radius, 25, 0.25);
}

TEST(DigitizeOutline, APointOnTheCentreTakesNoPart)
{
    std::vector<QPoint> points = circle({400, 300}, 100, 72);
    // This point has radius 0 and no direction, so it could pull the radii around it to nothing.
    points.insert(points.begin() + 10, QPoint(400, 300));
    const DigitizerCapture capture = stroke(points);
    // Confirms that no earlier point was dropped and that the centre point really is in the
    // capture.
    ASSERT_EQ(capture.points()[10], QPoint(400, 300));
    for (const bool cartesian : {true, false}) {
        const DigitizedShape shape = DigitizeOutline(capture, box(50, 40, 18, false, cartesian));
        ASSERT_EQ(shape.refusal, DigitizedShape::Refusal::None);
        expectClean(shape);
        // The limit is wider than for the finely drawn circle, as the points lie 5 degrees apart
        // and the degrees between them are interpolated.
        for (int i = 0; i < 360; ++i)
            EXPECT_NEAR(shape.Shape_L[i].Radius, ellipseRadius(25, 20, i), 0.6) << i;
    }
}

TEST(DigitizerPresets, PdAndHeightFromTheBoxUnlessSwitchedOff)
{
    struct Case
    {
        double width, height, bridge;
        bool noPdAuto;
        // Two PD entries come first, then two heights.
        std::array<QString, 4> current, expected;
    };
    // PD is half of width plus bridge, (52 + 18) / 2 = 35, and the height is half the box, 38 / 2
    // = 19; both replace whatever was entered. With noPdAuto a usable number such as 32.5 keeps
    // its text, while zero, empty or unreadable entries become 0.00 without padding.
    const Case cases[] = {
        {52, 38, 18, false, {u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s}, {u" 35.00"_s, u" 35.00"_s, u" 19.00"_s, u" 19.00"_s}},
        {52, 38, 18, false, {u"31"_s, u"30"_s, u"20"_s, u"21"_s}, {u" 35.00"_s, u" 35.00"_s, u" 19.00"_s, u" 19.00"_s}},
        {0, 0, 0, false, {u"1"_s, u"1"_s, u"1"_s, u"1"_s}, {u"  0.00"_s, u"  0.00"_s, u"  0.00"_s, u"  0.00"_s}},
        {52, 38, 18, true, {u"0.0"_s, u"32.5"_s, u""_s, u"abc"_s}, {u"0.00"_s, u"32.5"_s, u"0.00"_s, u"0.00"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DigitizerPresets(c.width, c.height, c.bridge, c.noPdAuto, c.current), c.expected)
            << c.width << " " << c.noPdAuto;
}

} // namespace
