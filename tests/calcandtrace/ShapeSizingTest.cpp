#include "ShapeSizing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

#include <cmath>
#include <functional>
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

namespace {

// The right side of a traced frame as the tracer sent it: 400 radii in
// 1/100 mm at steps of 0.9 degrees (an oval of about 50 x 34 mm with a
// ripple that makes top and bottom, nasal and temporal differ).
ShapeTable tracedFrameRight()
{
    ShapeTable t;
    const QByteArray record = readFileBytes(testDataPath(QStringLiteral("formats/ascii400_right.oma")));
    for (const QByteArray &line : record.split('\n')) {
        if (!line.startsWith("R="))
            continue;
        for (const QByteArray &value : line.mid(2).trimmed().split(';'))
            t.push_back({value.toInt() / 100.0, 0.9 * double(t.size())});
    }
    return t;
}

// The mirror image, as the left side of the same frame, in ascending order.
ShapeTable mirrored(const ShapeTable &right)
{
    ShapeTable left;
    for (std::size_t k = 0; k < right.size(); ++k) {
        const std::size_t j = (right.size() / 2 + right.size() - k) % right.size();
        left.push_back({right[j].Radius, 0.9 * double(k)});
    }
    return left;
}

struct Xy
{
    double x, y, t; // t: the angle the point had before the change
};

Extent extentOfXy(const std::vector<Xy> &points)
{
    Extent e;
    for (const Xy &p : points) {
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

// The changes worked out directly in x and y on the traced points, without
// polar rebuild, sorting or resampling: what the right side's box must be.
std::vector<Xy> cartesian(const ShapeTable &side)
{
    std::vector<Xy> out;
    for (const TShapeRecord &p : side) {
        const double a = p.Angle * std::numbers::pi / 180;
        out.push_back({p.Radius * std::cos(a), p.Radius * std::sin(a), p.Angle});
    }
    return out;
}

bool inArc(double t, double p, double q) { return q > p ? (p < t && t < q) : (t > p || t < q); }

void moveBack(std::vector<Xy> &points, int dir, double v)
{
    for (Xy &p : points) {
        if (dir == 1)
            p.y += v / 2;
        else if (dir == 2)
            p.y -= v / 2;
        else if (dir == 3)
            p.x -= v / 2;
        else
            p.x += v / 2;
    }
}

std::vector<Xy> expectedByMiddle(const ShapeTable &right, double a, double b, int dir, double v)
{
    std::vector<Xy> pts = cartesian(right);
    for (Xy &p : pts) {
        if ((dir == 1 && p.t > 180) || (dir == 2 && p.t > 0 && p.t < 180))
            p.y *= (b / 2 + v) / (b / 2);
        if ((dir == 3 && (p.t < 90 || p.t > 270)) || (dir == 4 && p.t > 90 && p.t < 270))
            p.x *= (a / 2 + v) / (a / 2);
    }
    moveBack(pts, dir, v);
    return pts;
}

std::vector<Xy> expectedByMaxSize(const ShapeTable &right, double a, double b, int dir, double v)
{
    std::vector<Xy> pts = cartesian(right);
    // extremes with strict comparisons, the first point wins
    Xy up{0, -99, 0}, low{0, 99, 0}, nas{-99, 0, 0}, tem{99, 0, 0};
    for (const Xy &p : pts) {
        if (p.y > up.y)
            up = p;
        if (p.y < low.y)
            low = p;
        if (p.x > nas.x)
            nas = p;
        if (p.x < tem.x)
            tem = p;
    }
    const double hw = a / 2;
    const double hh = b / 2;
    for (Xy &p : pts) {
        if (dir == 1 && inArc(p.t, tem.t, nas.t)) {
            const Xy &pv = inArc(p.t, tem.t, 270) ? tem : nas;
            p.y -= v / (hh + pv.y) * (pv.y - p.y);
        } else if (dir == 2 && inArc(p.t, nas.t, tem.t)) {
            const Xy &pv = inArc(p.t, nas.t, 90) ? nas : tem;
            p.y += v / (hh - pv.y) * (p.y - pv.y);
        } else if (dir == 3 && inArc(p.t, low.t, up.t)) {
            const Xy &pv = inArc(p.t, low.t, 360) ? low : up;
            p.x += v / (hw - pv.x) * (p.x - pv.x);
        } else if (dir == 4 && inArc(p.t, up.t, low.t)) {
            const Xy &pv = inArc(p.t, up.t, 180) ? up : low;
            p.x -= v / (hw + pv.x) * (pv.x - p.x);
        }
    }
    moveBack(pts, dir, v);
    return pts;
}

std::vector<Xy> expectedTurned(const ShapeTable &right, double g)
{
    ShapeTable turned = right;
    for (TShapeRecord &p : turned)
        p.Angle += g;
    return cartesian(turned);
}

} // namespace

TEST(ShapeSizing, ATracedFrameChangesItsBoxAsWorkedOutFromItsPoints)
{
    const ShapeTable frame = tracedFrameRight();
    ASSERT_EQ(frame.size(), 400u);
    // The traced box: nasal and temporal 25.01 mm at 0.9 and 179.1 degrees,
    // top 16.71 mm at 88.2 degrees, bottom 17.30 mm at 270 degrees.
    const Extent traced = extentOfXy(cartesian(frame));
    ASSERT_NEAR(traced.maxX - traced.minX, 50.01, 0.005);
    ASSERT_NEAR(traced.maxY - traced.minY, 34.00, 0.005);
    const double A = 50.01;
    const double B = 34.00;

    using Change = std::function<void(ShapeTable &, ShapeTable &)>;
    const struct
    {
        const char *name;
        Change change;
        std::vector<Xy> expected; // the right side's points after the change
        double width, height; // by hand, to 0.01 mm
    } cases[] = {
        {"all directions, 0.5 per side", [](ShapeTable &r, ShapeTable &l) { GrowShapeAll(r, l, 0.5); },
         [&] {
             ShapeTable grown = frame;
             for (TShapeRecord &p : grown)
                 p.Radius += 0.5;
             return cartesian(grown);
         }(),
         51.01, 35.00},
        // the upper half is stretched by 19/17 about y = 0: the top 16.70 goes to
        // 18.67, then everything moves down by 1
        {"by middle, upper +2", [&](ShapeTable &r, ShapeTable &l) { GrowShapeByMiddle(r, l, A, B, 2, 2); },
         expectedByMiddle(frame, A, B, 2, 2), 50.01, 35.97},
        {"by middle, nasal +2", [&](ShapeTable &r, ShapeTable &l) { GrowShapeByMiddle(r, l, A, B, 3, 2); },
         expectedByMiddle(frame, A, B, 3, 2), 52.01, 34.00},
        {"by middle, lower -1.5", [&](ShapeTable &r, ShapeTable &l) { GrowShapeByMiddle(r, l, A, B, 1, -1.5); },
         expectedByMiddle(frame, A, B, 1, -1.5), 50.01, 32.48},
        // lower: pivots are the nasal and temporal extremes 0.39 mm above y = 0,
        // so the bottom at -17.30 moves by 2 * 17.69 / 17.39 and then up by 1
        {"by maximal size, lower +2",
         [&](ShapeTable &r, ShapeTable &l) {
             ShapeExtremes re, le;
             FindShapeExtremes(r, l, re, le);
             GrowShapeByMaxSize(r, l, A, B, 1, 2, re, le);
         },
         expectedByMaxSize(frame, A, B, 1, 2), 50.01, 36.04},
        {"by maximal size, temporal +2",
         [&](ShapeTable &r, ShapeTable &l) {
             ShapeExtremes re, le;
             FindShapeExtremes(r, l, re, le);
             GrowShapeByMaxSize(r, l, A, B, 4, 2, re, le);
         },
         expectedByMaxSize(frame, A, B, 4, 2), 52.01, 34.00},
        {"by maximal size, upper -1",
         [&](ShapeTable &r, ShapeTable &l) {
             ShapeExtremes re, le;
             FindShapeExtremes(r, l, re, le);
             GrowShapeByMaxSize(r, l, A, B, 2, -1, re, le);
         },
         expectedByMaxSize(frame, A, B, 2, -1), 50.01, 33.02},
        {"by maximal size, nasal +1.5",
         [&](ShapeTable &r, ShapeTable &l) {
             ShapeExtremes re, le;
             FindShapeExtremes(r, l, re, le);
             GrowShapeByMaxSize(r, l, A, B, 3, 1.5, re, le);
         },
         expectedByMaxSize(frame, A, B, 3, 1.5), 51.51, 34.00},
        {"to a box of 52 x 30", [&](ShapeTable &r, ShapeTable &l) { ResizeShapeToBoxing(r, l, A, B, 52, 30); },
         [&] {
             std::vector<Xy> pts = cartesian(frame);
             for (Xy &p : pts) {
                 p.x *= 52 / A;
                 p.y *= 30 / B;
             }
             return pts;
         }(),
         52.00, 30.00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShapeTable right = frame;
        ShapeTable left = mirrored(frame);
        c.change(right, left);
        const Extent want = extentOfXy(c.expected);
        EXPECT_NEAR(want.maxX - want.minX, c.width, 0.01);
        EXPECT_NEAR(want.maxY - want.minY, c.height, 0.01);
        expectEqualSteps(right, 400);
        expectEqualSteps(left, 400);
        const Extent r = extentOf(right);
        const Extent l = extentOf(left);
        // resampling at 0.9 degrees and rounding to 0.01 mm move an edge by less than 0.01 mm
        const double tol = 0.012;
        EXPECT_NEAR(r.minX, want.minX, tol);
        EXPECT_NEAR(r.maxX, want.maxX, tol);
        EXPECT_NEAR(r.minY, want.minY, tol);
        EXPECT_NEAR(r.maxY, want.maxY, tol);
        // the left side is the mirror image: its nasal edge is at -x
        EXPECT_NEAR(l.minX, -want.maxX, tol);
        EXPECT_NEAR(l.maxX, -want.minX, tol);
        EXPECT_NEAR(l.minY, want.minY, tol);
        EXPECT_NEAR(l.maxY, want.maxY, tol);
    }
}

TEST(ShapeSizing, ATurnedTracedFrameIsCentredOnTheBoxOfItsTurnedPoints)
{
    const ShapeTable frame = tracedFrameRight();
    const struct
    {
        double g, width, height; // by hand, to 0.01 mm
    } cases[] = {{90, 34.00, 50.01}, {10, 49.61, 34.67}, {-90, 34.00, 50.01}, {0, 50.01, 34.00}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.g);
        const Extent turned = extentOfXy(expectedTurned(frame, c.g));
        const double w = turned.maxX - turned.minX;
        const double h = turned.maxY - turned.minY;
        EXPECT_NEAR(w, c.width, 0.01);
        EXPECT_NEAR(h, c.height, 0.01);
        ShapeTable right = frame;
        ShapeTable left = mirrored(frame);
        double newWidth = 0;
        double newHeight = 0;
        RotateShape(right, left, newWidth, newHeight, c.g);
        EXPECT_NEAR(newWidth, w, 0.02);
        EXPECT_NEAR(newHeight, h, 0.02);
        for (const ShapeTable *side : {&right, &left}) {
            expectEqualSteps(*side, 400);
            const Extent e = extentOf(*side);
            EXPECT_NEAR(e.minX, -w / 2, 0.02);
            EXPECT_NEAR(e.maxX, w / 2, 0.02);
            EXPECT_NEAR(e.minY, -h / 2, 0.02);
            EXPECT_NEAR(e.maxY, h / 2, 0.02);
        }
        // the right side turned counter-clockwise lifts its long nasal end, so
        // its top moves towards +x; the left side, turned the other way, mirrors it
        if (c.g == 10) {
            auto topX = [](const ShapeTable &t) {
                const auto it = std::max_element(t.begin(), t.end(), [](const TShapeRecord &p, const TShapeRecord &q) {
                    return p.Radius * std::sin(p.Angle * std::numbers::pi / 180) <
                           q.Radius * std::sin(q.Angle * std::numbers::pi / 180);
                });
                return it->Radius * std::cos(it->Angle * std::numbers::pi / 180);
            };
            EXPECT_GT(topX(right), 1);
            EXPECT_NEAR(topX(left), -topX(right), 0.02);
        }
    }
}
