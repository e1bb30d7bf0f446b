/*
 * Changes the outlines of a right and a left side in place, stored as radius and angle in degrees.
 * The stretching and scaling routines share one path: take each point to x and y, move it there,
 * turn it back with PolarPoint, then sort and resample the side. Growing by middle or by maximal
 * size enlarges one half only, so a second pass shifts the side by half the amount to keep the box
 * centred on the origin. FindShapeExtremes has to run on the unchanged shape before
 * GrowShapeByMaxSize, which takes its pivots from that result.
 */
#include "ShapeSizing.h"

#include "PolarShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calcandtrace {

namespace {

constexpr double radians = std::numbers::pi / 180.0;

double xOf(const TShapeRecord &p)
{
    return p.Radius * std::cos(p.Angle * radians);
}

double yOf(const TShapeRecord &p)
{
    return p.Radius * std::sin(p.Angle * radians);
}

void sortAndResample(std::span<TShapeRecord> side)
{
    SortShapeByAngle(side);
    ResampleShapeChord(side);
}

} // namespace

TShapeRecord PolarPoint(double x, double y)
{
    const double r = std::sqrt(x * x + y * y);
    // Written as a negation so that a NaN length ends here too, and no division by zero follows.
    if (!(r > 0))
        return {0.0, 0.0};
    // asin yields only -90 to 90, so the signs of x and y pick the quadrant: (-1, -1) gives -45
    // and then 180 + 45 = 225, while (1, -1) gives -45 + 360 = 315. The clamp absorbs rounding
    // that would push y / r past 1, where asin has no value.
    double t = std::asin(std::clamp(y / r, -1.0, 1.0)) / radians;
    if (x < 0)
        t = 180.0 - t;
    else if (y < 0)
        t += 360.0;
    // A tiny negative angle plus 360 rounds to exactly 360, which has to become 0 to keep the
    // range half open.
    if (t >= 360.0)
        t -= 360.0;
    return {r, t};
}

bool AngleInArc(double t, double p, double q)
{
    if (q > p)
        return p < t && t < q;
    // The arc runs through 0: from 270 to 90 it takes in 300 and 45 but not 180. Equal ends give
    // the full circle without that one angle.
    return t > p || t < q;
}

void FindShapeExtremes(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left,
                       ShapeExtremes &rightExtremes, ShapeExtremes &leftExtremes)
{
    for (bool isRight : {true, false}) {
        double highY = -99;
        double lowY = 99;
        double highX = -99;
        double lowX = 99;
        ShapeExtremes &e = isRight ? rightExtremes : leftExtremes;
        for (const TShapeRecord &p : isRight ? right : left) {
            if (p.Radius <= 0)
                continue;
            const double x = xOf(p);
            const double y = yOf(p);
            if (y > highY) {
                e.upper = p;
                highY = y;
            }
            if (y < lowY) {
                e.lower = p;
                lowY = y;
            }
            if (x > highX) {
                (isRight ? e.nasal : e.temporal) = p;
                highX = x;
            }
            if (x < lowX) {
                (isRight ? e.temporal : e.nasal) = p;
                lowX = x;
            }
        }
    }
}

// Needs no resampling because the angles stay as they are. A negative d isn't limited: radius 2
// with d = -3 becomes -1, and FindShapeExtremes then passes over that point.
void GrowShapeAll(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double d)
{
    for (auto side : {right, left}) {
        for (TShapeRecord &p : side) {
            if (p.Radius > 0)
                p.Radius += d;
        }
    }
}

// Scales the half on the chosen side of the axis by (half box + v) / half box, then recentres.
// With box height 40, direction 1 and v = 2, the point at y = -20 goes to -22 and the shift of +1
// makes it -21, while the top moves from 20 to 21, so the height is 42 about the origin.
void GrowShapeByMiddle(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double boxingA, double boxingB,
                       int direction, double v)
{
    const double hw = boxingA / 2;
    const double hh = boxingB / 2;
    const bool vertical = direction == 1 || direction == 2;
    const bool divisorZero = vertical ? hh == 0 : hw == 0;
    for (bool isRight : {true, false}) {
        std::span<TShapeRecord> side = isRight ? right : left;
        if (!divisorZero && direction >= 1 && direction <= 4) {
            // on the left side nasal and temporal change places
            const int d = isRight || vertical ? direction : (direction == 3 ? 4 : 3);
            for (TShapeRecord &p : side) {
                if (!(p.Radius > 0))
                    continue;
                const double t = p.Angle;
                double x = xOf(p);
                double y = yOf(p);
                if (d == 1 && t > 180 && t < 360)
                    y = y * (hh + v) / hh;
                else if (d == 2 && t > 0 && t < 180)
                    y = y * (hh + v) / hh;
                else if (d == 3 && ((t >= 0 && t < 90) || (t > 270 && t < 360)))
                    x = x * (hw + v) / hw;
                else if (d == 4 && t > 90 && t < 270)
                    x = x * (hw + v) / hw;
                p = PolarPoint(x, y);
            }
            for (TShapeRecord &p : side) {
                if (!(p.Radius > 0))
                    continue;
                double x = xOf(p);
                double y = yOf(p);
                if (direction == 1)
                    y += v / 2;
                else if (direction == 2)
                    y -= v / 2;
                else if ((direction == 3) == isRight)
                    x -= v / 2;
                else
                    x += v / 2;
                p = PolarPoint(x, y);
            }
        }
        sortAndResample(side);
    }
}

// Each moving point is stretched away from the extreme at its end of the arc, which the stretch
// leaves in place, so the arc between two extremes, not the box axis, bounds the change. The
// extremes and the box must describe the shape as it is before this call.
void GrowShapeByMaxSize(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double boxingA, double boxingB,
                        int direction, double v, const ShapeExtremes &rightExtremes, const ShapeExtremes &leftExtremes)
{
    const double hw = boxingA / 2;
    const double hh = boxingB / 2;
    for (bool isRight : {true, false}) {
        std::span<TShapeRecord> side = isRight ? right : left;
        const ShapeExtremes &e = isRight ? rightExtremes : leftExtremes;
        const TShapeRecord &U = e.upper;
        const TShapeRecord &L = e.lower;
        const TShapeRecord &N = e.nasal;
        const TShapeRecord &T = e.temporal;
        for (TShapeRecord &p : side) {
            if (!(p.Radius > 0))
                continue;
            const double t = p.Angle;
            double x = xOf(p);
            double y = yOf(p);
            // the arc that moves, its pivot, and the stretch about the pivot
            auto stretchY = [&](const TShapeRecord &from, const TShapeRecord &to, double quadrantEnd, bool lower) {
                if (!AngleInArc(t, from.Angle, to.Angle))
                    return;
                // The arc is split at quadrantEnd: points before it take the extreme where the arc
                // starts as pivot, the others the one where it ends. With hh = 20, pivot y = 5 and
                // v = 2 in the lower case, u is 25, so y = -20 goes to -22, y = -7.5 goes to -8.5,
                // and y = 5 stays.
                const TShapeRecord &P = AngleInArc(t, from.Angle, quadrantEnd) ? from : to;
                const double yP = yOf(P);
                const double u = lower ? hh + yP : hh - yP;
                if (std::abs(u) < 1e-9) // the pivot lies on the box edge
                    return;
                y = lower ? y - (v / u) * (yP - y) : y + (v / u) * (y - yP);
            };
            auto stretchX = [&](const TShapeRecord &from, const TShapeRecord &to, double quadrantEnd, bool plus) {
                if (!AngleInArc(t, from.Angle, to.Angle))
                    return;
                const TShapeRecord &P = AngleInArc(t, from.Angle, quadrantEnd) ? from : to;
                const double xP = xOf(P);
                const double u = plus ? hw - xP : hw + xP;
                if (std::abs(u) < 1e-9) // the pivot lies on the box edge
                    return;
                x = plus ? x + (v / u) * (x - xP) : x - (v / u) * (xP - x);
            };
            if (isRight) {
                if (direction == 1)
                    stretchY(T, N, 270, true);
                else if (direction == 2)
                    stretchY(N, T, 90, false);
                else if (direction == 3)
                    stretchX(L, U, 360, true);
                else if (direction == 4)
                    stretchX(U, L, 180, false);
            } else {
                // The left side is mirrored, so its nasal end lies at negative x and the arcs swap
                // their ends.
                if (direction == 1)
                    stretchY(N, T, 270, true);
                else if (direction == 2)
                    stretchY(T, N, 90, false);
                else if (direction == 3)
                    stretchX(U, L, 180, false);
                else if (direction == 4)
                    stretchX(L, U, 360, true);
            }
            p = PolarPoint(x, y);
        }
        for (TShapeRecord &p : side) {
            double x = xOf(p);
            double y = yOf(p);
            if (direction == 1)
                y += v / 2;
            else if (direction == 2)
                y -= v / 2;
            else if (direction == 3)
                x += isRight ? -v / 2 : v / 2;
            else if (direction == 4)
                x += isRight ? v / 2 : -v / 2;
            p = PolarPoint(x, y);
        }
        sortAndResample(side);
    }
}

void ResizeShapeToBoxing(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double boxingA, double boxingB,
                         double newWidth, double newHeight)
{
    for (auto side : {right, left}) {
        if (boxingA != 0 && boxingB != 0) {
            for (TShapeRecord &p : side)
                p = PolarPoint(xOf(p) * newWidth / boxingA, yOf(p) * newHeight / boxingB);
        }
        sortAndResample(side);
    }
}

void RotateShape(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double &newWidth, double &newHeight,
                 double g)
{
    for (bool isRight : {true, false}) {
        for (TShapeRecord &p : isRight ? right : left) {
            if (!(p.Radius > 0))
                continue;
            // Mirror images turn in opposite senses. One correction by 360 is enough while g stays
            // within -360 to 360.
            p.Angle += isRight ? g : -g;
            if (p.Angle > 360)
                p.Angle -= 360;
            else if (p.Angle < 0)
                p.Angle += 360;
        }
    }
    sortAndResample(right);
    sortAndResample(left);
    for (auto side : {right, left}) {
        double lowX = 99;
        double highX = -99;
        double lowY = 99;
        double highY = -99;
        for (const TShapeRecord &p : side) {
            if (!(p.Radius > 0))
                continue;
            lowX = std::min(lowX, xOf(p));
            highX = std::max(highX, xOf(p));
            lowY = std::min(lowY, yOf(p));
            highY = std::max(highY, yOf(p));
        }
        // Adding the absolute values gives the extent only when the origin lies inside the box.
        // From -20 to 30 the width is 50, and 30 - 25 = 5 is subtracted below, leaving -25 to 25.
        const double width = std::abs(lowX) + std::abs(highX);
        const double height = std::abs(lowY) + std::abs(highY);
        for (TShapeRecord &p : side) {
            if (p.Radius > 0)
                p = PolarPoint(xOf(p) - (highX - width / 2), yOf(p) - (highY - height / 2));
        }
        sortAndResample(side);
        newWidth = width;
        newHeight = height;
    }
}

} // namespace calcandtrace
