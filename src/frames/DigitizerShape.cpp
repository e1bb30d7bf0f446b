/*
 * Turns a stroke drawn with the pointer into a pair of shape tables in mm. DigitizerCapture
 * collects pixels between press and release; DigitizeOutline then checks the input, takes the
 * pixel box, and for each side builds a polar list sorted by angle, samples it at whole degrees
 * and scales both tables to the entered box. The sorting matters, since DigitizerRadiusAt looks
 * for neighbouring entries that enclose an angle. DigitizerPresets is separate and fills the edit
 * texts from the box values.
 */
#include "DigitizerShape.h"

#include "Helpers.h"
#include "PolarShapes.h"
#include "ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kToDeg = 180.0 / std::numbers::pi;
constexpr double kToRad = std::numbers::pi / 180.0;
constexpr int MinPoints = 36;
constexpr std::size_t ResultSize = 1001;

using PolarList = std::array<TShapeRecord, DigitizerCapture::MaxPoints>;

// The finite test is needed beside the comparison, because infinity is greater than 0 too.
bool positive(double value)
{
    return std::isfinite(value) && value > 0;
}

// The point on the chord from p1 to p2 at the share t of the angle between them.
double chordRadius(double x1, double y1, double x2, double y2, double t)
{
    return std::hypot(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
}

} // namespace

void DigitizerCapture::reset()
{
    m_lastX = m_lastY = m_count = 0;
    // Clearing the whole table restores the end mark behind a later, shorter outline; otherwise
    // DigitizerPixelBox would read on into old points.
    m_points.fill(QPoint(0, 0));
}

void DigitizerCapture::press()
{
    m_drawing = true;
    reset();
}

bool DigitizerCapture::move(int x, int y)
{
    if (!m_drawing)
        return false;
    // With whole pixels this means that the position is unchanged in both directions.
    if (std::abs(x - m_lastX) < 1 && std::abs(y - m_lastY) < 1)
        return false;
    bool added = false;
    // A last position of (0, 0) stands for no point yet, as reset and release leave it, so this
    // point starts the table.
    if (m_lastX == 0 && m_lastY == 0) {
        m_points[0] = QPoint(x, y);
        m_count = 1;
        // The table has one entry more than MaxPoints; the last one is not written here and
        // remains the end mark of a full table.
        added = true;
    } else if (m_count < MaxPoints) {
        m_points[std::size_t(m_count)] = QPoint(x, y);
        ++m_count;
        added = true;
    }
    // The position is followed even when the table is full and nothing was added.
    m_lastX = x;
    m_lastY = y;
    return added;
}

void DigitizerCapture::release()
{
    m_drawing = false;
    // The points and their count stay, so the outline can be taken over after the stroke has
    // ended.
    m_lastX = m_lastY = 0;
}

PixelBox DigitizerPixelBox(const DigitizerCapture::Points &points)
{
    PixelBox box;
    // Without a second point the start values remain and the width is 0 - 999999, which
    // DigitizeOutline refuses as no extent.
    for (std::size_t i = 1; i < points.size() && !points[i].isNull(); ++i) {
        box.minX = std::min(box.minX, points[i].x());
        box.maxX = std::max(box.maxX, points[i].x());
        box.minY = std::min(box.minY, points[i].y());
        box.maxY = std::max(box.maxY, points[i].y());
    }
    return box;
}

int DigitizerPolarList(const DigitizerCapture &capture, QPoint centre, bool mirrored, PolarList &list)
{
    int n = 0;
    for (int k = 0; k < capture.count(); ++k) {
        const QPoint p = capture.points()[std::size_t(k)];
        // Screen y grows downwards, so the difference is reversed to make the angles run
        // counter-clockwise.
        const double dy = centre.y() - p.y();
        const double dx = mirrored ? centre.x() - p.x() : p.x() - centre.x();
        const double r = std::hypot(dx, dy);
        if (!(r > 0))
            continue;
        // Rounding could push the quotient just past 1, where asin yields no number; the clamp
        // prevents that.
        double a = std::asin(std::clamp(dy / r, -1.0, 1.0)) * kToDeg;
        // asin covers just -90 to 90 degrees, so the sign of dx selects the half. An offset of
        // (-3, -4) gives -53.13 and becomes 233.13; (3, -4) becomes 306.87.
        if (dx < 0)
            a = 180 - a;
        if (dy < 0 && dx >= 0)
            a += 360;
        list[std::size_t(n++)] = {r, a};
    }
    SortShapeByAngle(std::span<TShapeRecord>(list.data(), std::size_t(n)));
    return n;
}

double DigitizerRadiusAt(const PolarList &list, int n, int angle, bool cartesian)
{
    if (n < 1)
        return 0;
    const double i = angle;
    // The pair across the 0 degree line is the default, kept when no neighbours enclose the angle.
    // With a single entry both ends are that entry.
    TShapeRecord p1 = list[std::size_t(n - 1)];
    TShapeRecord p2 = list[0];
    for (int k = n - 2; k >= 0; --k) {
        if (list[std::size_t(k)].Angle <= i && i <= list[std::size_t(k + 1)].Angle) {
            p1 = list[std::size_t(k)];
            p2 = list[std::size_t(k + 1)];
            break;
        }
    }
    const double span = p2.Angle - p1.Angle;
    // Share of the way in angle: 11 degrees between entries at 10 and 14 gives 0.25. Entries at
    // the same angle would divide by zero, so the first one is taken.
    const double t = span == 0 ? 0 : (i - p1.Angle) / span;
    if (!cartesian)
        return p1.Radius + t * (p2.Radius - p1.Radius);
    const double x1 = p1.Radius * std::cos(p1.Angle * kToRad), y1 = p1.Radius * std::sin(p1.Angle * kToRad);
    const double x2 = p2.Radius * std::cos(p2.Angle * kToRad), y2 = p2.Radius * std::sin(p2.Angle * kToRad);
    const double g = x2 - x1, h = y2 - y1;
    const bool vertical = angle % 180 == 90;
    // A vertical chord has no finite slope and a ray at 90 or 270 degrees no usable tangent; both
    // use the share along the chord.
    if (g == 0 || vertical)
        return chordRadius(x1, y1, x2, y2, t);
    // where the ray at the angle meets the line through both points; a line
    // parallel to the ray has no such point, and the chord rule stands in
    const double m = h / g;
    const double tangent = std::tan(i * kToRad);
    // Equates y = m * (x - x1) + y1 with y = x * tangent. For (10, 0) and (0, 10) at 45 degrees, x
    // is -10 / -2 = 5 and the radius 7.07, where blending the radii would give 10.
    const double x = (m * x1 - y1) / (m - tangent);
    const double r = std::hypot(x, x * tangent);
    return std::isfinite(r) ? r : chordRadius(x1, y1, x2, y2, t);
}

DigitizedShape DigitizeOutline(const DigitizerCapture &capture, const DigitizerInput &input)
{
    DigitizedShape shape;
    // A refusal returns with both shape tables still empty, so the caller must look at it before
    // using them.
    if (!positive(input.boxWidth) || !positive(input.boxHeight) || !positive(input.bridge)) {
        shape.refusal = DigitizedShape::Refusal::ZeroBox;
        return shape;
    }
    if (capture.count() < MinPoints) {
        shape.refusal = DigitizedShape::Refusal::TooFewPoints;
        return shape;
    }
    const PixelBox box = DigitizerPixelBox(capture.points());
    shape.pixelWidth = box.width();
    shape.pixelHeight = box.height();
    if (shape.pixelWidth <= 0 || shape.pixelHeight <= 0) {
        shape.refusal = DigitizedShape::Refusal::NoExtent;
        return shape;
    }
    // the scaling reads up to 1001 entries of the left table: every one not
    // filled must be the empty point
    shape.Shape_R = MakeShapeTable(ResultSize);
    shape.Shape_L = MakeShapeTable(ResultSize);
    PolarList list;
    for (const bool right : {true, false}) {
        // The drawn side is taken as it is and the opposite one with x reversed, whichever of the
        // two was drawn.
        const bool mirrored = right != input.drawnRight;
        // The list is reused for both sides and may hold entries of the previous pass beyond n; n
        // marks where the valid ones end.
        const int n = DigitizerPolarList(capture, box.centre(), mirrored, list);
        ShapeTable &side = right ? shape.Shape_R : shape.Shape_L;
        for (int angle = 0; angle < 360; ++angle)
            side[std::size_t(angle)] = {DigitizerRadiusAt(list, n, angle, input.cartesian), double(angle)};
    }
    ScaleShapeToBoxing(shape.Shape_R, shape.Shape_L, 360, shape.pixelWidth, input.boxWidth, shape.pixelHeight,
                       input.boxHeight);
    // Fixes the length and empties the entries from 360 on, whatever the scaling left there.
    for (ShapeTable *side : {&shape.Shape_R, &shape.Shape_L}) {
        side->resize(ResultSize);
        std::fill(side->begin() + 360, side->end(), TShapeRecord{});
    }
    return shape;
}

std::array<QString, 4> DigitizerPresets(double boxWidth, double boxHeight, double bridge, bool noPdAuto,
                                        const std::array<QString, 4> &current)
{
    std::array<QString, 4> texts = current;
    if (!noPdAuto) {
        // Box width 50 and bridge 18 give 34.00 for both PDs; a box height of 40 gives 20.00 for
        // both heights.
        const QString pd = FloatToStrFixed(boxWidth / 2 + bridge / 2, 6, 2);
        const QString height = FloatToStrFixed(boxHeight / 2, 6, 2);
        texts = {pd, pd, height, height};
        return texts;
    }
    for (QString &text : texts) {
        if (StrToFloatSafe(text) == 0)
            text = QStringLiteral("0.00");
    }
    return texts;
}
