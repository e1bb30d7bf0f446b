/*
 * Reads lens thickness out of a calculation grid and works out whether the ordered blanks are
 * large enough for a shape. EdgeThicknessExtremes picks the outermost outline points, moves them
 * into the optical centre's coordinates and takes the depths there from InterpolateThickGrid. The
 * minimum-diameter functions make a similar move but need no grid: they measure the farthest point
 * per side and compare its double with the order. No state is kept between calls. The nose lies at
 * positive x for the right side and at negative x for the left, which is why signs flip with the
 * side.
 */
#include "Thickness.h"

#include "QuarticSolver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Height-to-width ratio of an elliptical blank whose short half axis is 5 mm less than the long
// one: diameter 70 gives (35 - 5) / 35 = 0.857. A diameter of 0 returns 1 before the division by
// it.
double ellipseFactor(double diameter, bool elliptical)
{
    if (!elliptical || diameter == 0)
        return 1.0;
    return (diameter / 2.0 - 5.0) / (diameter / 2.0);
}

struct Corner
{
    double depth1 = 0;
    double depth2 = 0;
};

} // namespace

double InterpolateThickGrid(const TThickGrid &grid, QChar side, int diameter, int angle, double *depth1,
                            double *depth2)
{
    if (angle == 360)
        angle = 0;
    // Integer division finds the cell: diameter 63 lies between 60 and 65, angle 47 between 40 and
    // 50.
    const int d0 = (diameter / 5) * 5;
    const int d1 = d0 + 5;
    const int a0 = (angle / 10) * 10;
    int a1 = a0 + 10;
    // The grid closes on itself: an angle of 355 is blended between the items at 350 and at 0.
    if (a1 == 360)
        a1 = 0;

    Corner c1, c2, c3, c4;
    // The scan runs to the end of the grid, so of several items for the same corner the last one
    // counts.
    for (const TThickGridItem &item : grid) {
        if (item.Side != side)
            continue;
        const Corner depths{item.Depth1, item.Depth2};
        if (item.Angle == a0 && item.Diameter == d0)
            c1 = depths;
        if (item.Angle == a0 && item.Diameter == d1)
            c2 = depths;
        if (item.Angle == a1 && item.Diameter == d0)
            c3 = depths;
        if (item.Angle == a1 && item.Diameter == d1)
            c4 = depths;
    }

    // Shares within the cell: diameter 63 gives 0.6 and angle 47 gives 0.7. On a grid line the
    // share is 0, so a missing item on the far side has no influence there.
    const double fd = double(diameter - d0) / 5.0;
    const double fa = double(angle - a0) / 10.0;
    // Blends along the diameter at both angles first, then between these two results along the
    // angle.
    const auto blend = [&](double v1, double v2, double v3, double v4) {
        const double e = v1 + fd * (v2 - v1);
        const double f = v3 + fd * (v4 - v3);
        return e + fa * (f - e);
    };
    const double first = blend(c1.depth1, c2.depth1, c3.depth1, c4.depth1);
    const double second = blend(c1.depth2, c2.depth2, c3.depth2, c4.depth2);
    if (depth1)
        *depth1 = first;
    if (depth2)
        *depth2 = second;
    // The sign is dropped here but can be recovered from the two output depths, as
    // EdgeThicknessExtremes does.
    return std::fabs(second - first);
}

EdgeThickness EdgeThicknessExtremes(const TThickGrid &grid, const ShapeTable &shape, double orderedDiameter,
                                    bool elliptical, double DBL, QChar side, double PD, double H, double BCSGIN,
                                    double BCSGUP, double FCOCIN, double FCOCUP, bool optimised)
{
    const double k = ellipseFactor(orderedDiameter, elliptical);
    const double g = side == u'R' ? 1.0 : -1.0;

    // Works on a copy, because the fallback below may replace the points; the caller's table stays
    // as it is.
    ShapeTable points(shape.begin(), shape.begin() + std::ptrdiff_t(std::min<std::size_t>(360, shape.size())));
    if (points.empty() || points.front().Radius <= 0) {
        const double half = orderedDiameter / 2.0;
        points.clear();
        for (int i = 0; i < 360; ++i) {
            const double x = half * std::cos(i * kDegree);
            const double y = half * k * std::sin(i * kDegree);
            points.push_back({std::sqrt(x * x + y * y), double(i)});
        }
        // The replacement outline is the blank itself, so these two offsets no longer apply. They
        // are by-value parameters, and the caller's values do not change.
        BCSGIN = 0;
        BCSGUP = 0;
    }

    double maxX = -99, minX = 99, maxY = -99, minY = 99;
    std::size_t iMaxX = 0, iMinX = 0, iMaxY = 0, iMinY = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].Radius * std::cos(points[i].Angle * kDegree);
        const double y = points[i].Radius * std::sin(points[i].Angle * kDegree);
        // The strict comparison lets the first of several equal points keep the extreme. The start
        // values of 99 and -99 presume coordinates within that range.
        if (x > maxX) {
            maxX = x;
            iMaxX = i;
        }
        if (x < minX) {
            minX = x;
            iMinX = i;
        }
        if (y > maxY) {
            maxY = y;
            iMaxY = i;
        }
        if (y < minY) {
            minY = y;
            iMinY = i;
        }
    }
    // The sum of the absolute values is the width as long as the origin lies between the two
    // extremes: 25 and -27 give 52.
    const double W = std::fabs(maxX) + std::fabs(minX);
    const double Hs = std::fabs(maxY) + std::fabs(minY);

    // Position of the box centre relative to the optical centre, with dy counted downwards. With
    // PD 32, DBL 18, W 50 and no offsets, dx is 32 - (9 + 25) = -2 for the right side and +2 for
    // the left.
    double dx;
    double dy;
    if (optimised) {
        // A non-zero FCOCIN or FCOCUP takes BCSGIN out of the horizontal offset.
        if (FCOCIN != 0 || FCOCUP != 0)
            dx = g * (PD + FCOCIN - (DBL / 2.0 + W / 2.0));
        else
            dx = g * (PD + BCSGIN + FCOCIN - (DBL / 2.0 + W / 2.0));
        dy = H - Hs / 2.0 - BCSGUP - FCOCUP;
    } else {
        dx = g * (PD + BCSGIN - (DBL / 2.0 + W / 2.0));
        dy = H - Hs / 2.0 - BCSGUP;
    }

    // The direction is taken over the full circle (atan2): a point below
    // the optical centre lies between 180 and 360 degrees, whichever of the
    // four extremes it is.
    const auto seen = [&](std::size_t i) {
        const TShapeRecord &p = points[i];
        const double px = p.Radius * std::cos(p.Angle * kDegree) + dx;
        const double py = p.Radius * std::sin(p.Angle * kDegree) - dy;
        TThickData data;
        data.radius = std::sqrt(px * px + py * py);
        // A radius that is not finite becomes 0 before it is rounded to an integer; the direction
        // is then 0 as well.
        if (!std::isfinite(data.radius))
            data.radius = 0;
        double direction = data.radius > 0 ? std::atan2(py, px) / kDegree : 0.0;
        if (direction < 0)
            direction += 360.0;
        data.angle = RoundHalfEven(direction);
        // A direction such as 359.7 rounds to 360, which is stored as 0 so that angles stay within
        // 0 to 359.
        if (data.angle == 360)
            data.angle = 0;
        double depth1 = 0;
        double depth2 = 0;
        // The grid is indexed by diameter, hence twice the radius.
        InterpolateThickGrid(grid, side, RoundHalfEven(2.0 * data.radius), data.angle, &depth1, &depth2);
        // Signed on purpose: the function's return value would hide a second depth smaller than
        // the first.
        data.Value = depth2 - depth1;
        return data;
    };

    EdgeThickness edges;
    const TThickData largestX = seen(iMaxX);
    const TThickData smallestX = seen(iMinX);
    edges.nasal = side == u'R' ? largestX : smallestX;
    edges.temporal = side == u'R' ? smallestX : largestX;
    edges.top = seen(iMaxY);
    edges.bottom = seen(iMinY);
    return edges;
}

namespace {

// Twice the largest distance of the side's points from its optical centre,
// or -1 when the side has no data.
double minimumDiameter(const BlankSide &side, int count, bool isRight, bool elliptical, double A, double B,
                       double DBL, bool optimised)
{
    if (side.orderedDiameter == -1)
        return -1;
    // A negative count becomes 0 before the conversion to an unsigned type, where it would turn
    // into a huge number.
    const std::size_t n = std::min(std::size_t(std::max(count, 0)), side.shape.size());
    bool hasData = false;
    for (std::size_t i = 0; i < n && !hasData; ++i)
        hasData = side.shape[i].Radius > 0;
    if (!hasData)
        return -1;

    const double sign = isRight ? 1.0 : -1.0;
    // Optical centre relative to the box centre. With A 50, DBL 18 and PD 32, cx is 25 + 9 - 32 =
    // 2 for the right side and -2 for the left.
    const double cx = sign * (A / 2.0 + DBL / 2.0 - side.PD);
    const double cy = side.H - B / 2.0;
    // When optimised, FCOCIN takes the place of BCSGIN horizontally, while vertically FCOCUP is
    // added to BCSGUP.
    const double shiftX = sign * (optimised ? side.FCOCIN : side.BCSGIN);
    const double shiftY = optimised ? side.BCSGUP + side.FCOCUP : side.BCSGUP;
    double largest = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const TShapeRecord &p = side.shape[i];
        const double X = p.Radius * std::cos(p.Angle * kDegree) - cx + shiftX;
        const double Y = p.Radius * std::sin(p.Angle * kDegree) - cy + shiftY;
        const double distance = elliptical ? EllipticBlankRadiusClamped(X, Y) : std::sqrt(X * X + Y * Y);
        if (distance > largest)
            largest = distance;
    }
    return 2.0 * largest;
}

} // namespace

MinimumDiameterResult MinimumDiametersCounted(const BlankSide &right, int rightCount, const BlankSide &left,
                                              int leftCount, bool elliptical, double A, double B, double DBL,
                                              bool optimised)
{
    MinimumDiameterResult result;
    const double rightMinimum = minimumDiameter(right, rightCount, true, elliptical, A, B, DBL, optimised);
    const double leftMinimum = minimumDiameter(left, leftCount, false, elliptical, A, B, DBL, optimised);
    // A negative result means that there was nothing to measure: the side keeps its default of
    // fitting and reports its ordered diameter, which is -1 for an unchecked side.
    if (rightMinimum < 0) {
        result.rightMinimum = right.orderedDiameter;
    } else {
        result.rightMinimum = rightMinimum;
        // The order must be strictly larger: 65 does not fit a minimum of exactly 65.
        result.rightFits = right.orderedDiameter > rightMinimum;
    }
    if (leftMinimum < 0) {
        result.leftMinimum = left.orderedDiameter;
    } else {
        result.leftMinimum = leftMinimum;
        result.leftFits = left.orderedDiameter > leftMinimum;
    }
    return result;
}

MinimumDiameterResult MinimumDiameters(const BlankSide &right, const BlankSide &left, bool elliptical, double A,
                                       double B, double DBL, bool optimised)
{
    return MinimumDiametersCounted(right, 361, left, 361, elliptical, A, B, DBL, optimised);
}
