#pragma once

#include "ShapeTypes.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

// Turning a shape drawn with the mouse (points in pixels, y downward) into a
// stored tracer record of both sides: the drawn side as seen and the other
// side as its mirror image, scaled to the frame's box.
namespace calcandtrace {

constexpr std::size_t CaptureMaxPoints = 5001;
constexpr int CaptureMinPoints = 180;

struct CaptureResult
{
    enum class Outcome { Done, BoxingMissing, TooFewPoints };
    Outcome outcome = Outcome::TooFewPoints;
    QString record; // storage form
    double boxingA = 0;
    double boxingB = 0;
};

// The radius at the whole degree l of a side sorted by angle, on the chord of
// the last pair of points that brackets l (the last and the first point when
// none does). A chord along the searched ray gives its nearer end.
double CaptureRadiusAt(const ShapeTable &sorted, int l);

// A drawing of no width or no height counts as too few points.
CaptureResult CaptureToRecord(const std::vector<QPoint> &points, bool rightDrawn, double boxingA, double boxingB,
                              double boxingDBL, const std::function<void(const QString &)> &log);

} // namespace calcandtrace
