/*
 * Turns a mouse drawing in pixels into the stored record of both lens sides. CaptureToRecord
 * checks the input, measures the drawing's extent, converts the points to polar form around its
 * centre (mirrored for the undrawn side) and sorts them by angle. CaptureRadiusAt then resamples
 * each side to one radius per whole degree, and the result is scaled to the box and encoded. The
 * order matters, since the resampling searches neighbouring angles and needs the sorted table.
 */
#include "ShapeCapture.h"

#include "OmaBuilders.h"
#include "PolarShapes.h"
#include "ShapeGeometry.h"
#include "ShapeSizing.h"
#include "ShapeStorage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calcandtrace {

using namespace Qt::StringLiterals;

namespace {

constexpr double radians = std::numbers::pi / 180.0;

} // namespace

double CaptureRadiusAt(const ShapeTable &sorted, int l)
{
    if (sorted.empty())
        return 0;
    const std::size_t n = sorted.size();
    // These stay in use for a degree before the first or after the last point. With a single point
    // both ends are the same record and its radius is returned.
    TShapeRecord p1 = sorted[n - 1];
    TShapeRecord p2 = sorted[0];
    for (std::size_t j = 0; j + 1 < n; ++j) {
        // There is no break, so a degree that falls exactly on a point takes the later pair: with
        // points at 10, 20 and 30, l = 20 uses 20 to 30.
        if (sorted[j].Angle <= l && l <= sorted[j + 1].Angle) {
            p1 = sorted[j];
            p2 = sorted[j + 1];
        }
    }
    const double x1 = p1.Radius * std::cos(p1.Angle * radians);
    const double y1 = p1.Radius * std::sin(p1.Angle * radians);
    const double x2 = p2.Radius * std::cos(p2.Angle * radians);
    const double y2 = p2.Radius * std::sin(p2.Angle * radians);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double c = std::cos(l * radians);
    double x = 0;
    double y = 0;
    // A vertical chord has no slope and near 90 or 270 degrees the tangent explodes, so the point
    // is placed by its share of the angle: l = 90 between 89 and 91 gives f = 0.5. Equal angles
    // would divide by zero.
    if (dx == 0 || std::abs(c) < 1e-12) {
        if (p2.Angle == p1.Angle) {
            x = x1;
            y = y1;
        } else {
            const double f = (l - p1.Angle) / (p2.Angle - p1.Angle);
            x = x1 + f * dx;
            y = y1 + f * dy;
        }
    } else {
        const double m = dy / dx;
        const double tanL = std::tan(l * radians);
        if (std::abs(m - tanL) < 1e-12)
            return std::min(p1.Radius, p2.Radius);
        // Intersection of the chord with the ray y = x·tan(l). Points of radius 10 at 0 and 90
        // degrees give m = -1, so l = 45 meets at (5, 5), radius about 7.07.
        x = (m * x1 - y1) / (m - tanL);
        y = x * tanL;
    }
    return std::sqrt(x * x + y * y);
}

CaptureResult CaptureToRecord(const std::vector<QPoint> &points, bool rightDrawn, double boxingA, double boxingB,
                              double boxingDBL, const std::function<void(const QString &)> &log)
{
    CaptureResult result;
    log(u"CreateTracerBinary : Check for Boxing values..."_s);
    if (boxingA == 0 || boxingB == 0 || boxingDBL == 0) {
        result.outcome = CaptureResult::Outcome::BoxingMissing;
        return result;
    }
    // The outcome starts as TooFewPoints, so the bare returns here and below report that.
    if (points.size() < static_cast<std::size_t>(CaptureMinPoints))
        return result;
    log(u"CreateTracerBinary : Enough data available, checking the size of the original drawing..."_s);
    int lowX = points[0].x();
    int highX = lowX;
    int lowY = points[0].y();
    int highY = lowY;
    for (const QPoint &p : points) {
        lowX = std::min(lowX, p.x());
        highX = std::max(highX, p.x());
        lowY = std::min(lowY, p.y());
        highY = std::max(highY, p.y());
    }
    const double width = highX - lowX;
    const double height = highY - lowY;
    // a drawing without width or height cannot be scaled to the box
    if (width == 0 || height == 0)
        return result;
    const int cx = lowX + (highX - lowX) / 2;
    const int cy = lowY + (highY - lowY) / 2;
    const double s = rightDrawn ? 1.0 : -1.0;
    ShapeTable sides[2];
    for (int side = 0; side < 2; ++side) {
        const QString name = side == 0 ? u"right"_s : u"left"_s;
        log(u"CreateTracerBinary : Converting drawing into polar coordinates for %1 side..."_s.arg(name));
        // The drawn side keeps its x direction and the other is negated; y is negated for both
        // because pixel rows grow downward.
        const double sign = side == 0 ? s : -s;
        for (const QPoint &p : points)
            sides[side].push_back(PolarPoint(sign * (p.x() - cx), -(p.y() - cy)));
        log(u"CreateTracerBinary : Converting drawing into polar coordinates for %1 side, sorting..."_s.arg(name));
        SortShapeByAngle(sides[side]);
    }
    ShapeTable right;
    ShapeTable left;
    log(u"CreateTracerBinary : Interpolating right side..."_s);
    // The index of each entry equals its degree.
    for (int l = 0; l < 360; ++l)
        right.push_back({CaptureRadiusAt(sides[0], l), double(l)});
    log(u"CreateTracerBinary : Interpolating left side..."_s);
    for (int l = 0; l < 360; ++l)
        left.push_back({CaptureRadiusAt(sides[1], l), double(l)});
    log(u"CreateTracerBinary : Scaling shapes to Boxing Data..."_s);
    ScaleShapeToBoxing(right, left, 360, width, boxingA, height, boxingB);
    log(u"CreateTracerBinary : Encoding to OMA format..."_s);
    const OmaBuildResult built = BuildOmaRecord(right, left);
    result.outcome = CaptureResult::Outcome::Done;
    result.record = QString::fromLatin1(ScrambleToHex(built.record));
    // The box reported is the one measured by the builder, not the one requested.
    result.boxingA = built.boxWidth;
    result.boxingB = built.boxHeight;
    return result;
}

} // namespace calcandtrace
