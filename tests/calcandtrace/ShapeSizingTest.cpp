#include "ShapeSizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace calcandtrace;

namespace {

ShapeTable circle(double r, int n = 360, double cx = 0, double cy = 0)
{
    ShapeTable t;
    for (int k = 0; k < n; ++k) {
        const double a = k * 360.0 / n * std::numbers::pi / 180;
        t.push_back(PolarPoint(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return t;
}

struct Extent
{
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

Extent extentOf(const ShapeTable &t)
{
    Extent e;
    for (const TShapeRecord &p : t) {
        const double x = p.Radius * std::cos(p.Angle * std::numbers::pi / 180);
        const double y = p.Radius * std::sin(p.Angle * std::numbers::pi / 180);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
    }
    return e;
}

void expectEqualSteps(const ShapeTable &t, std::size_t n)
{
    ASSERT_EQ(t.size(), n);
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_NEAR(t[k].Angle, k * 360.0 / n, 1e-9) << k;
}

} // namespace

TEST(ShapeSizing, AngleInArcExcludesTheEndsAndWrapsPast360)
{
    const struct
    {
        double t, p, q;
        bool inside;
    } cases[] = {{10, 350, 20, true},  {340, 350, 20, false}, {20, 350, 20, false}, {350, 350, 20, false},
                 {45, 0, 90, true},    {0, 0, 90, false},     {90, 0, 90, false},   {180, 90, 270, true},
                 {359.5, 350, 20, true}};
    for (const auto &c : cases)
        EXPECT_EQ(AngleInArc(c.t, c.p, c.q), c.inside) << c.t << " in " << c.p << "->" << c.q;
}

TEST(ShapeSizing, PolarRuleGivesAnglesFrom0To360)
{
    const struct
    {
        double x, y, r, t;
    } cases[] = {{1, 0, 1, 0}, {0, 1, 1, 90}, {-1, 0, 1, 180}, {0, -1, 1, 270}, {-1, -1, std::sqrt(2.0), 225},
                 {1, -1, std::sqrt(2.0), 315}, {0, 0, 0, 0}};
    for (const auto &c : cases) {
        const TShapeRecord p = PolarPoint(c.x, c.y);
        EXPECT_NEAR(p.Radius, c.r, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(p.Angle, c.t, 1e-9) << c.x << "," << c.y;
    }
}

TEST(ShapeSizing, TheCircleGrownUpwardByMiddleAndByMaximalSize)
{
    // radius 20 in a 40 x 40 box, upper edge 2 mm higher: the upper half
    // becomes a half-ellipse of height 22 and the whole moves down by 1
    ShapeTable right = circle(20);
    ShapeTable left = circle(20);
    GrowShapeByMiddle(right, left, 40, 40, 2, 2);
    for (const ShapeTable *side : {&right, &left}) {
        expectEqualSteps(*side, 360);
        const Extent e = extentOf(*side);
        EXPECT_NEAR(e.maxY, 21, 0.02);
        EXPECT_NEAR(e.minY, -21, 0.02);
        EXPECT_NEAR(e.maxX, 20, 0.02);
        EXPECT_NEAR(e.minX, -20, 0.02);
    }

    // by maximal size: the nasal and temporal extremes lie on y = 0, so the same
    ShapeTable right2 = circle(20);
    ShapeTable left2 = circle(20);
    ShapeExtremes re;
    ShapeExtremes le;
    FindShapeExtremes(right2, left2, re, le);
    EXPECT_NEAR(re.nasal.Angle, 0, 1e-9);
    EXPECT_NEAR(re.temporal.Angle, 180, 1e-9);
    EXPECT_NEAR(le.nasal.Angle, 180, 1e-9);
    GrowShapeByMaxSize(right2, left2, 40, 40, 2, 2, re, le);
    for (std::size_t k = 0; k < 360; ++k)
        EXPECT_NEAR(right2[k].Radius, right[k].Radius, 0.011) << k;
}

TEST(ShapeSizing, NasalAndTemporalAreMirroredOnTheLeftSide)
{
    ShapeTable right = circle(20);
    ShapeTable left = circle(20);
    GrowShapeByMiddle(right, left, 40, 40, 3, 2);
    // the nasal half becomes a half-ellipse of width 22 and the whole moves
    // back by 1: towards -x on the right side, towards +x on the left
    for (const ShapeTable *side : {&right, &left}) {
        const Extent e = extentOf(*side);
        EXPECT_NEAR(e.maxX, 21, 0.02);
        EXPECT_NEAR(e.minX, -21, 0.02);
    }
    auto topX = [](const ShapeTable &t) {
        double bestY = -1e9;
        double x = 0;
        for (const TShapeRecord &p : t) {
            const double y = p.Radius * std::sin(p.Angle * std::numbers::pi / 180);
            if (y > bestY) {
                bestY = y;
                x = p.Radius * std::cos(p.Angle * std::numbers::pi / 180);
            }
        }
        return x;
    };
    EXPECT_NEAR(topX(right), -1, 0.2);
    EXPECT_NEAR(topX(left), 1, 0.2);
}

TEST(ShapeSizing, GrowAllResizeToTheSameBoxAndATurnOfZero)
{
    ShapeTable right = circle(20, 100);
    right[5].Radius = 0; // skipped
    ShapeTable left = circle(18, 100);
    const ShapeTable before = right;
    GrowShapeAll(right, left, 0.25);
    ASSERT_EQ(right.size(), 100u);
    for (std::size_t k = 0; k < right.size(); ++k) {
        EXPECT_EQ(right[k].Angle, before[k].Angle);
        EXPECT_NEAR(right[k].Radius, k == 5 ? 0 : 20.25, 1e-9);
    }

    ShapeTable r2 = circle(20);
    ShapeTable l2 = circle(20);
    ResizeShapeToBoxing(r2, l2, 40, 40, 40, 40);
    for (const TShapeRecord &p : r2)
        EXPECT_NEAR(p.Radius, 20, 0.006) << "only the resampling's rounding";

    // a circle off its centre is centred again on its box
    ShapeTable r3 = circle(20, 360, 3, 0);
    ShapeTable l3 = circle(20, 360, 3, 0);
    double width = 0;
    double height = 0;
    RotateShape(r3, l3, width, height, 0);
    EXPECT_NEAR(width, 40, 0.05);
    EXPECT_NEAR(height, 40, 0.05);
    const Extent e = extentOf(l3);
    EXPECT_NEAR(e.maxX, 20, 0.05);
    EXPECT_NEAR(e.minX, -20, 0.05);
    expectEqualSteps(r3, 360);
}

TEST(ShapeSizing, ExtremesOfASideWithoutPointsKeepTheirContent)
{
    ShapeTable right = circle(20, 36);
    ShapeTable none(36, TShapeRecord{0, 0});
    ShapeExtremes re;
    ShapeExtremes le;
    const TShapeRecord marker{7, 77};
    le.upper = le.lower = le.nasal = le.temporal = marker;
    FindShapeExtremes(right, none, re, le);
    EXPECT_EQ(le.upper, marker);
    EXPECT_EQ(le.nasal, marker);
    EXPECT_NEAR(re.upper.Angle, 90, 1e-9);
    EXPECT_NEAR(re.lower.Angle, 270, 1e-9);
    // strict comparisons: of two points with the same x the first wins
    ShapeTable twins = {{10, 0}, {10, 360}, {5, 180}};
    FindShapeExtremes(twins, none, re, le);
    EXPECT_EQ(re.nasal, twins[0]);
}

TEST(ShapeSizing, ABoxValueOfZeroOrAPivotOnTheEdgeDividesByNothing)
{
    const ShapeTable original = circle(20);
    ShapeTable right = original;
    ShapeTable left = original;
    GrowShapeByMiddle(right, left, 40, 0, 2, 2); // height 0: upward growth divides by it
    for (std::size_t k = 0; k < 360; ++k)
        EXPECT_NEAR(right[k].Radius, 20, 0.006) << "rebuilt unchanged";
    ResizeShapeToBoxing(right, left, 0, 40, 50, 50);
    for (const TShapeRecord &p : right)
        EXPECT_NEAR(p.Radius, 20, 0.006);

    // box height 0: the pivots on y = 0 lie on the box edge (u = 0)
    ShapeTable r2 = original;
    ShapeTable l2 = original;
    ShapeExtremes re;
    ShapeExtremes le;
    FindShapeExtremes(r2, l2, re, le);
    GrowShapeByMaxSize(r2, l2, 40, 0, 2, 2, re, le);
    const Extent e = extentOf(r2);
    EXPECT_NEAR(e.maxY, 19, 0.02) << "not stretched, only moved by half the value";
    EXPECT_NEAR(e.minY, -21, 0.02);
}
