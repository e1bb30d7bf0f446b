/*
 * Computes where each lens, pupil and blank centre lies, which outline the rim has and how large a
 * blank must be to cover it. ComputeFrameGeometry places both sides, reads the tracer record,
 * picks an outline per side and finally measures it from the geometric centre. The measuring must
 * come last, because it needs the box centre, the geometric centre and the outline. Nothing is
 * shared between calls; all results travel in the returned structures.
 */
#include "FrameGeometry.h"

#include "Helpers.h"
#include "OmaRecord.h"
#include "RadiusBytes.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"

#include <cmath>
#include <numbers>
#include <tuple>

namespace {

// The 128-radius text turns its degrees into radians with this factor.
constexpr double k128ToRad = 3.1415926 / 180.0;
constexpr double kToRad = std::numbers::pi / 180.0;
constexpr qsizetype kRecordLines = 255;

// The radii of one R= line: point 0 the first radius at angle 0, then one
// signed step per byte, point i at 360 / n * i degrees. Empty when the line
// has no first radius (or it is 0).
QList<OutlineOffset> readRadii(const QByteArray &data, int n)
{
    QList<OutlineOffset> points;
    if (data.isEmpty())
        return points;
    int escapes = 0;
    // The first radius takes two bytes, plus one for each escape the decoder reports, so the steps
    // start at index 2 without an escape and at 3 with one. The view is cut to the data that is
    // left, since a short line may hold fewer than four bytes.
    int radius = DecodeRadiusBytes(QByteArrayView(data).first(std::min<qsizetype>(4, data.size())), 2, escapes, false);
    if (radius == 0)
        return points;
    points.append({-radius / 100.0, 0.0});
    // Without a point count there is no angle between the points, so only the first one can be
    // given.
    if (n <= 0)
        return points;
    // The bytes decide how many points result; n only sets their spacing. With n = 400 and a first
    // radius of 2500, a step of +3 puts point 1 at 0.9 degrees with a radius of 25.03 mm.
    for (qsizetype pos = 2 + escapes; pos < data.size();) {
        int stepEscapes = 0;
        const QByteArrayView at = QByteArrayView(data).sliced(pos, std::min<qsizetype>(4, data.size() - pos));
        radius += DecodeRadiusBytes(at, 1, stepEscapes, true);
        const double t = 360.0 / n * double(points.size()) * kToRad;
        const double r = radius / 100.0;
        points.append({-r * std::cos(t), r * std::sin(t)});
        pos += 1 + stepEscapes;
    }
    return points;
}

double distance(const FramePoint &offset)
{
    return std::sqrt(offset.x * offset.x + offset.y * offset.y);
}

// The elliptical-blank half-axis of an offset; a point the solution fails
// for counts 0.
double ellipticValue(const FramePoint &offset)
{
    const double a = EllipticBlankRadius(std::fabs(offset.x), offset.y);
    return std::isfinite(a) && a > 0 ? a : 0.0;
}

// For A 50, B 40, bridge 20, pd 32, height 22, dx 2 and dy 1 the right side gets its box centre at
// (35, 0), its pupil at (32, 2) and its geometric centre at (30, 3). The left side has the same
// values with X negated.
void place(FrameSideGeometry &side, const FrameSideInput &in, double sign, const FrameGeometryInput &input)
{
    side.boxCentre = {sign * (input.A / 2 + input.bridge / 2), 0.0};
    side.pupil = {sign * in.pd, in.height - input.B / 2};
    side.geoCentre = {sign * (in.pd - in.dx), in.height - input.B / 2 + in.dy};
}

void neededFigure(FrameSideGeometry &side, const FrameSideInput &in, bool elliptical)
{
    if (!in.inUse)
        return;
    for (int i = 0; i < side.outline.size(); ++i) {
        const FramePoint p = side.outlinePoint(i);
        const FramePoint offset{p.x - side.geoCentre.x, p.y - side.geoCentre.y};
        const double value = elliptical ? ellipticValue(offset) : distance(offset);
        // Strictly greater, so the first of several equally distant points is kept.
        if (value > side.neededRadius) {
            side.neededRadius = value;
            side.keptOffset = offset;
        }
    }
    // The needed radius is kept, but without a PD or a height the centre is not really placed, so
    // no figure or diameter is offered.
    if (in.pd == 0 || in.height == 0)
        return;
    side.hasFigure = true;
    side.ellipse = elliptical;
    if (elliptical) {
        side.figureA = ellipticValue(side.keptOffset);
        side.figureB = side.figureA - 5;
    } else {
        side.figureA = side.neededRadius;
    }
    // The text shows a diameter: a half-axis of 32.5 becomes 65.00. For an ellipse it is the long
    // axis; the short half-axis would be 27.5.
    side.dmText = FloatToStrFixed(2 * side.figureA, 6, 2);
}

} // namespace

FrameRecordSides ReadFrameRecord(const QString &storage)
{
    FrameRecordSides sides;
    if (storage.isEmpty())
        return sides;
    const QByteArray record = UnscrambleHex(storage.toLatin1());
    // The lines stay untrimmed because bytes of an R= line are radius data; a stripped blank would
    // lose a step.
    const QList<QByteArray> lines = Oma::SplitLinesUntrimmed(record, kRecordLines);
    enum { None, Right, Left } current = None;
    int n = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("TRCFMT=")) {
            // For "TRCFMT=1;400;E;R;F" the count is 400 and the side R. Both hold for the R= lines
            // that follow, until the next TRCFMT= line; any other side letter makes those lines be
            // skipped.
            const QStringList fields = SplitWideByte(QString::fromLatin1(line.mid(7, 99)), QStringLiteral(";"));
            n = fields.size() > 1 ? StrToIntSafe(fields[1]) : 0;
            const QString side = fields.size() > 3 ? fields[3] : QString();
            current = side == u"R" ? Right : side == u"L" ? Left : None;
            if (current == Right)
                sides.rightData = true;
            else if (current == Left)
                sides.leftData = true;
        } else if (line.startsWith("R=")) {
            if (current == None)
                continue;
            const QByteArray next = i + 1 < lines.size() ? lines[i + 1] : QByteArray();
            // The radii decide the side's flag anew: a line without a usable first radius clears
            // it, which lets the 128-radius text step in. A further R= line for the same side
            // replaces the outline, it does not extend it.
            const QList<OutlineOffset> points = readRadii(Oma::RepairRadiusLine(line.mid(2), next), n);
            (current == Right ? sides.rightData : sides.leftData) = !points.isEmpty();
            (current == Right ? sides.right : sides.left) = points;
        } else if (line.startsWith("FCRV=")) {
            // Read by fixed columns: "FCRV=4.50;4.25" gives 4.50 for the right and 4.25 for the
            // left.
            const QString text = QString::fromLatin1(line);
            sides.rightCurve = StrToFloatSafe(text.mid(5, 4));
            sides.leftCurve = StrToFloatSafe(text.mid(10, 4));
        }
    }
    return sides;
}

QList<OutlineOffset> Read128Outline(const QString &shape128, bool mirrored)
{
    QList<OutlineOffset> points;
    points.reserve(128);
    for (int i = 1; i <= 128; ++i) {
        // The first 12 digits are box width, height and bridge, so radius 1 starts at index 12 and
        // radius 128 at 520.
        const double r = StrToIntSafe(shape128.mid(4 * i + 8, 4)) / 100.0;
        // 2.8125 is 360 / 128. Point 33 therefore lies at 90 degrees, straight above the box
        // centre.
        const double t = (i - 1) * 2.8125 * k128ToRad;
        const double across = r * std::cos(t);
        points.append({mirrored ? across : -across, r * std::sin(t)});
    }
    return points;
}

FrameGeometry ComputeFrameGeometry(const FrameGeometryInput &input)
{
    FrameGeometry g;
    place(g.right, input.right, 1.0, input);
    place(g.left, input.left, -1.0, input);

    const FrameRecordSides record = ReadFrameRecord(input.omaRecord);
    g.right.curve = record.rightCurve;
    g.left.curve = record.leftCurve;
    g.right.recordData = record.rightData;
    g.left.recordData = record.leftData;
    for (auto [side, in, points, mirrored] :
         {std::tuple{&g.right, &input.right, &record.right, false}, {&g.left, &input.left, &record.left, true}}) {
        // Record data wins even for a side that is not in use. The radius text describes the right
        // side, so it alone needs mirroring for the left; the record brings its own left outline.
        if (side->recordData) {
            side->source = OutlineSource::Record;
            side->outline = *points;
        } else if (in->inUse) {
            side->source = OutlineSource::Radius128;
            side->outline = Read128Outline(input.shape128, mirrored);
        }
    }
    neededFigure(g.right, input.right, input.elliptical);
    neededFigure(g.left, input.left, input.elliptical);
    return g;
}
