#include "QuarticSolver.h"
#include "Thickness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TThickGridItem item(char16_t side, int angle, int diameter, double depth1, double depth2)
{
    return {QChar(side), angle, diameter, depth1, depth2};
}

// A grid whose thickness (depth2 - depth1) is the angle / 100 + diameter / 1000
// at every node of both sides.
TThickGrid fullGrid()
{
    TThickGrid grid;
    for (const char16_t side : {u'R', u'L'}) {
        for (int d = 0; d <= 80; d += 5) {
            for (int a = 0; a < 360; a += 10)
                grid.append(item(side, a, d, 1.0, 1.0 + a / 100.0 + d / 1000.0));
        }
    }
    return grid;
}

ShapeTable circle(double radius, int count = 360)
{
    ShapeTable shape;
    for (int i = 0; i < count; ++i)
        shape.push_back({radius, double(i)});
    return shape;
}

// the polar point at cartesian (x, y)
TShapeRecord at(double x, double y)
{
    return {std::hypot(x, y), std::atan2(y, x) * 180.0 / std::numbers::pi};
}

} // namespace

TEST(InterpolateThickGrid, NodesNeighboursAndMissingItems)
{
    const TThickGrid grid = {
        item(u'R', 350, 40, 1.0, 3.0), item(u'R', 0, 40, 1.0, 5.0),  item(u'R', 350, 45, 1.0, 4.0),
        item(u'R', 0, 45, 1.0, 6.0),   item(u'R', 10, 40, 0.0, 2.0), item(u'L', 0, 40, 0.0, 9.0),
        item(u'R', 20, 40, 0.0, 1.0),  item(u'R', 20, 40, 0.0, 1.5),
    };
    struct Case {
        const char *name;
        QChar side;
        int diameter;
        int angle;
        double thickness;
    };
    const Case cases[] = {
        {"at a node", u'R', 40, 0, 4.0},
        {"other side", u'L', 40, 0, 9.0},
        {"355 between 350 and 0", u'R', 40, 355, 3.0},
        {"both directions", u'R', 42, 355, 0.6 * 3.0 + 0.4 * 3.0 + 0.5 * 0.4 * 2.0},
        {"angle 360 reads as 0", u'R', 40, 360, 4.0},
        {"between 0 and 10", u'R', 40, 5, 3.0},
        {"beyond the largest diameter blends with 0", u'R', 47, 0, 0.6 * 5.0},
        {"a later item replaces an earlier one", u'R', 40, 20, 1.5},
        {"no side at all", u'X', 40, 0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double depth1 = -1;
        double depth2 = -1;
        EXPECT_NEAR(InterpolateThickGrid(grid, c.side, c.diameter, c.angle, &depth1, &depth2), c.thickness, 1e-12);
        EXPECT_NEAR(std::fabs(depth2 - depth1), c.thickness, 1e-12);
    }
    double depth1 = 0;
    double depth2 = 0;
    EXPECT_DOUBLE_EQ(InterpolateThickGrid({item(u'R', 0, 40, 5.0, 2.0)}, u'R', 40, 0, &depth1, &depth2), 3.0)
        << "the result is the absolute difference";
    EXPECT_DOUBLE_EQ(depth1, 5.0);
    EXPECT_DOUBLE_EQ(depth2, 2.0);
}

TEST(EllipticBlankRadius, SolvesTheQuartic)
{
    struct Case {
        double X;
        double Y;
        double A;
    };
    // ellipses with semi-axes A and A - 5 through (X, Y)
    const Case cases[] = {
        {25, 15, 30.754568670788977}, {-25, 15, 30.754568670788977}, {25, -15, 30.754568670788977},
        {40, 10, 41.58368119610861},  {10, 40, 45.98090160374483},   {3, 1, 6.145783051126424},
        {0, 30, 35.0},                {30, 0, 30.0},                 {20, 20, 31.11049741898532},
        {-12.5, 12.5, 0},             {0, 0, 5.0},                   {3, 0, 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.X << ", " << c.Y);
        for (const bool clamp : {true, false}) {
            const double A = SolveEllipticBlankQuartic(c.X, c.Y, clamp);
            if (c.A > 0) {
                EXPECT_NEAR(A, c.A, 1e-9);
            }
            if (c.Y != 0 || std::fabs(c.X) > 5) {
                EXPECT_GT(A, 5.0);
                EXPECT_NEAR(c.X * c.X / (A * A) + c.Y * c.Y / ((A - 5) * (A - 5)), 1.0, 1e-9) << "on the ellipse";
            }
        }
    }
    EXPECT_NEAR(EllipticBlankRadiusClamped(25, 15), 30.755, 5e-4);
}

TEST(EllipticBlankRadius, EveryPointLiesOnItsEllipse)
{
    // points on circles around the centre, those with |X| = |Y| included
    for (double r = 6; r <= 40; r += 3.5) {
        for (int a = 0; a < 360; a += 5) {
            const double X = r * std::cos(a * std::numbers::pi / 180);
            const double Y = r * std::sin(a * std::numbers::pi / 180);
            const double A = EllipticBlankRadiusClamped(X, Y);
            ASSERT_GT(A, 5.0) << X << ", " << Y;
            ASSERT_NEAR(X * X / (A * A) + Y * Y / ((A - 5) * (A - 5)), 1.0, 1e-9) << X << ", " << Y;
        }
    }
}

TEST(EdgeThicknessExtremes, FindsTheFourExtremesSeenFromTheOpticalCentre)
{
    // a round shape of 40 mm with the optical centre on the box centre:
    // PD = DBL/2 + W/2 and H = Hs/2
    const TThickGrid grid = fullGrid();
    const EdgeThickness r =
        EdgeThicknessExtremes(grid, circle(20), 50, false, 20, u'R', 30, 20, 0, 0, 0, 0, false);
    struct Case {
        const char *name;
        TThickData point;
        int angle;
    };
    for (const Case &c : {Case{"nasal", r.nasal, 0}, Case{"temporal", r.temporal, 180}, Case{"top", r.top, 90},
                          Case{"bottom", r.bottom, 270}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.point.angle, c.angle);
        EXPECT_NEAR(c.point.radius, 20, 1e-9);
        EXPECT_NEAR(c.point.Value, c.angle / 100.0 + 40 / 1000.0, 1e-9);
    }
    // the left side swaps nasal and temporal
    const EdgeThickness l =
        EdgeThicknessExtremes(grid, circle(20), 50, false, 20, u'L', 30, 20, 0, 0, 0, 0, false);
    EXPECT_EQ(l.nasal.angle, 180);
    EXPECT_EQ(l.temporal.angle, 0);
}

TEST(EdgeThicknessExtremes, OffsetsMoveTheOpticalCentre)
{
    const TThickGrid grid = fullGrid();
    struct Case {
        const char *name;
        QChar side;
        double BCSGIN, BCSGUP, FCOCIN, FCOCUP;
        bool optimised;
        double dx; // where the optical centre lies from the box centre
        double dy;
    };
    const Case cases[] = {
        {"plain: BCSGIN inwards", u'R', 2, 0, 7, 7, false, -2, 0},
        {"plain: BCSGUP lowers", u'R', 0, 3, 7, 7, false, 0, -3},
        {"left mirrors x", u'L', 2, 0, 0, 0, false, 2, 0},
        {"optimised with FCOCIN", u'R', 2, 1, 4, 0, true, -4, -1},
        {"optimised without FCOC", u'R', 2, 1, 0, 0, true, -2, -1},
        {"optimised FCOCUP", u'R', 2, 1, 0, 1.5, true, 0, -2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EdgeThickness e = EdgeThicknessExtremes(grid, circle(20), 50, false, 20, c.side, 30, 20, c.BCSGIN,
                                                      c.BCSGUP, c.FCOCIN, c.FCOCUP, c.optimised);
        // the top point (0, 20) seen from the optical centre (dx, dy)
        EXPECT_NEAR(e.top.radius, std::hypot(c.dx, 20 - c.dy), 1e-9);
    }
}

TEST(EdgeThicknessExtremes, PointsBelowTheOpticalCentreKeepTheirDirection)
{
    // optical centre 4 mm above the box centre: the nasal and temporal
    // points lie below it, at about 349 and 191 degrees
    const TThickGrid grid = fullGrid();
    const EdgeThickness e = EdgeThicknessExtremes(grid, circle(20), 50, false, 20, u'R', 30, 24, 0, 0, 0, 0, false);
    EXPECT_EQ(e.nasal.angle, 349);
    EXPECT_EQ(e.temporal.angle, 191);
    EXPECT_EQ(e.top.angle, 90);
    EXPECT_EQ(e.bottom.angle, 270);
    EXPECT_NEAR(e.nasal.radius, std::hypot(20, 4), 1e-9);

    // a bottom point whose direction rounds to 360 reads the grid at 0
    const ShapeTable shape = {at(0, 20), at(15, 0), at(-15, 0), at(20, -0.1)};
    const EdgeThickness b = EdgeThicknessExtremes(grid, shape, 50, false, 0, u'R', 17.5, 10.05, 0, 0, 0, 0, false);
    EXPECT_EQ(b.bottom.angle, 0);
    EXPECT_NEAR(b.bottom.Value, 0.0 / 100 + b.bottom.radius * 2 / 1000, 0.003);
}

TEST(EdgeThicknessExtremes, TheFirstPointKeepsATiedExtreme)
{
    const TThickGrid grid = fullGrid();
    // two points with the same largest x, one above and one below the centre
    const ShapeTable shape = {{10, 90}, {30, 20}, {30, -20}, {10, 270}, {10, 180}};
    const double W = 30 * std::cos(20 * std::numbers::pi / 180) + 10;
    const double PD = 10 + W / 2; // DBL 20
    const EdgeThickness r = EdgeThicknessExtremes(grid, shape, 60, false, 20, u'R', PD, 10, 0, 0, 0, 0, false);
    EXPECT_LT(r.nasal.angle, 90) << "the point above, which comes first";
    const EdgeThickness l = EdgeThicknessExtremes(grid, shape, 60, false, 20, u'L', PD, 10, 0, 0, 0, 0, false);
    EXPECT_EQ(l.temporal.angle, r.nasal.angle) << "on the left the same point is temporal";
    EXPECT_NEAR(l.temporal.radius, r.nasal.radius, 1e-9);
}

TEST(EdgeThicknessExtremes, WithoutAShapeTheOrderedBlankIsUsed)
{
    const TThickGrid grid = fullGrid();
    ShapeTable none = circle(-1);
    none[5] = {25, 5}; // only the first point decides
    for (const ShapeTable &shape : {ShapeTable(), none}) {
        // elliptical 60 mm blank: semi-axes 30 and 25; BCSGIN/BCSGUP are ignored then
        const EdgeThickness e =
            EdgeThicknessExtremes(grid, shape, 60, true, 20, u'R', 40, 25, 3, 3, 0, 0, false);
        EXPECT_NEAR(e.nasal.radius, 30, 1e-9);
        EXPECT_EQ(e.nasal.angle, 0);
        EXPECT_NEAR(e.top.radius, 25, 1e-9);
        EXPECT_EQ(e.top.angle, 90);
        EXPECT_EQ(e.bottom.angle, 270);
        EXPECT_NEAR(e.top.Value, 0.9 + 50 / 1000.0, 1e-9);
    }
}

TEST(MinimumDiameters, RoundBlanks)
{
    // right: a 40 mm circle whose centre is the optical centre (A/2 + DBL/2 - PD = 0, H = B/2)
    BlankSide right{circle(20, 361), 41, 30, 20};
    BlankSide left{circle(20, 361), 40, 30, 20};
    MinimumDiameterResult r = MinimumDiameters(right, left, false, 40, 40, 20, false);
    EXPECT_NEAR(r.rightMinimum, 40, 1e-9);
    EXPECT_TRUE(r.rightFits) << "larger than the minimum fits";
    EXPECT_NEAR(r.leftMinimum, 40, 1e-9);
    EXPECT_FALSE(r.leftFits) << "equal does not fit";

    // decentration: the blank centre moves 3 mm, the farthest point is 23 mm away
    for (const auto &[inRight, isOptimised] : {std::pair{true, false}, std::pair{false, false},
                                               std::pair{true, true}, std::pair{false, true}}) {
        BlankSide shifted = right;
        BlankSide other = left;
        BlankSide &side = inRight ? shifted : other;
        side.BCSGIN = isOptimised ? 9 : 3;   // optimised uses FCOCIN alone
        side.FCOCIN = isOptimised ? 3 : 9;
        r = MinimumDiameters(shifted, other, false, 40, 40, 20, isOptimised);
        EXPECT_NEAR(inRight ? r.rightMinimum : r.leftMinimum, 46, 1e-9) << inRight << isOptimised;
        EXPECT_NEAR(inRight ? r.leftMinimum : r.rightMinimum, 40, 1e-9);
    }
    BlankSide up = right;
    up.BCSGUP = 2;
    up.FCOCUP = 1;
    EXPECT_NEAR(MinimumDiameters(up, left, false, 40, 40, 20, false).rightMinimum, 44, 1e-9);
    EXPECT_NEAR(MinimumDiameters(up, left, false, 40, 40, 20, true).rightMinimum, 46, 1e-9);
    up.H = 22; // the centration point 2 mm higher cancels BCSGUP
    EXPECT_NEAR(MinimumDiameters(up, left, false, 40, 40, 20, false).rightMinimum, 40, 1e-9);
}

TEST(MinimumDiameters, SidesWithoutDataAndCountedPoints)
{
    const BlankSide none{circle(0, 361), 65, 30, 20};
    const BlankSide unwanted{circle(20, 361), -1, 30, 20};
    MinimumDiameterResult r = MinimumDiameters(none, unwanted, false, 40, 40, 20, false);
    EXPECT_TRUE(r.rightFits);
    EXPECT_DOUBLE_EQ(r.rightMinimum, 65);
    EXPECT_TRUE(r.leftFits);
    EXPECT_DOUBLE_EQ(r.leftMinimum, -1);

    // the first point only: a radius beyond the count does not count
    ShapeTable shape = circle(20, 361);
    shape[10].Radius = 40;
    const BlankSide side{shape, 60, 30, 20};
    EXPECT_NEAR(MinimumDiametersCounted(side, 1, side, 361, false, 40, 40, 20, false).rightMinimum, 40, 1e-9);
    EXPECT_NEAR(MinimumDiametersCounted(side, 1, side, 361, false, 40, 40, 20, false).leftMinimum, 80, 1e-9);
    EXPECT_NEAR(MinimumDiametersCounted(side, 5000, side, 0, false, 40, 40, 20, false).rightMinimum, 80, 1e-9)
        << "a count beyond the shape uses what is there";
    EXPECT_DOUBLE_EQ(MinimumDiametersCounted(side, 5000, side, 0, false, 40, 40, 20, false).leftMinimum, 60);
}

TEST(MinimumDiameters, EllipticalBlanks)
{
    // one point 25 mm across and 15 mm up from the optical centre
    const BlankSide side{{at(25, 15)}, 62, 30, 20};
    const MinimumDiameterResult r = MinimumDiameters(side, side, true, 40, 40, 20, false);
    EXPECT_NEAR(r.rightMinimum, 2 * 30.754568670788977, 1e-9);
    EXPECT_TRUE(r.rightFits);
    EXPECT_FALSE(MinimumDiameters({{at(25, 15)}, 61, 30, 20}, side, true, 40, 40, 20, false).rightFits);
    // mirrored for the left side: x = 25 lies 25 mm from its blank centre too
    EXPECT_NEAR(r.leftMinimum, 2 * 30.754568670788977, 1e-9);
}
