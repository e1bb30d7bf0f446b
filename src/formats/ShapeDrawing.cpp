/*
 * Paints a tracer record into an image in layers, where later layers cover earlier ones: cross and
 * letters, own outlines, mirrored outlines, centres, drill holes, boxes. The record is split into
 * outline blocks once, and a first pass over them decides which shown side has no data and has to
 * borrow the other side's outline. Everything is placed relative to two box centres, with
 * millimetres scaled by s and converted to whole pixels by the helpers.
 */
#include "ShapeDrawing.h"

#include "OmaRecord.h"
#include "ShapeGeometry.h"

#include <QList>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double kToRad = std::numbers::pi / 180.0;

const QColor kLime(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Pixel coordinates stay far inside the painter's range whatever the input.
int pixel(double value)
{
    return std::clamp(RoundHalfEven(value), -1000000, 1000000);
}

void drawOutline(QPainter &painter, const ShapeTable &points, QPoint centre, double s, bool mirrored)
{
    if (points.empty())
        return;
    QPolygon polygon;
    for (const TShapeRecord &p : points) {
        const int dx = pixel(p.Radius * std::cos(p.Angle * kToRad) * s);
        const int dy = pixel(p.Radius * std::sin(p.Angle * kToRad) * s);
        // Screen y grows downwards, so dy is subtracted. An outline that is not mirrored also runs
        // against screen x, which puts angle 0 to the left of the centre; mirroring flips only the
        // x direction.
        polygon << QPoint(mirrored ? centre.x() + dx : centre.x() - dx, centre.y() - dy);
    }
    painter.drawPolyline(polygon);
}

// Hole positions count x to the right of the box centre, opposite to the outline angles, so X is
// added here without a change of sign. The caller's pen and brush are replaced and not restored.
void drawHoles(QPainter &painter, const DrillHoleTable &holes, QPoint centre, double s)
{
    QPen pen(kRed);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    for (std::size_t i = 0; i < 5; ++i) {
        const DrillHoleRecord &h = holes[i];
        // A hole at exactly (0, 0) counts as an unused entry, and the same test on X1 and Y1 below
        // tells a round hole from a slot.
        if (h.X == 0 && h.Y == 0)
            continue;
        const QPoint p(centre.x() + pixel(h.X * s), centre.y() - pixel(h.Y * s));
        const int rho = pixel(h.Diameter / 2 * s);
        painter.drawEllipse(p, rho, rho);
        if (h.X1 == 0 && h.Y1 == 0)
            continue;
        const QPoint p1(centre.x() + pixel(h.X1 * s), centre.y() - pixel(h.Y1 * s));
        painter.drawEllipse(p1, rho, rho);
        pen.setWidth(std::max(0, pixel(h.Diameter * s)));
        painter.setPen(pen);
        painter.drawLine(p, p1);
        pen.setWidth(1);
        painter.setPen(pen);
    }
}

// Toward zero, within the same range as pixel().
int truncatedPixel(double value)
{
    return std::isfinite(value) ? int(std::clamp(std::trunc(value), -1e6, 1e6)) : 0;
}

void drawBox(QPainter &painter, QPoint centre, double A, double B, double s)
{
    // The half size and the full size are truncated separately. With A = 50.5 and s = 3 the box
    // starts 75 pixels left of the centre and is 151 wide, so it ends 76 pixels to the right.
    const int x0 = centre.x() - truncatedPixel(A / 2 * s);
    const int y0 = centre.y() - truncatedPixel(B / 2 * s);
    const int w = truncatedPixel(A * s);
    const int h = truncatedPixel(B * s);
    const QPoint corners[] = { { x0, y0 }, { x0 + w, y0 }, { x0 + w, y0 + h }, { x0, y0 + h }, { x0, y0 } };
    painter.drawPolyline(corners, 5);
}

} // namespace

void DrawTracerShapes(QImage &image, const QByteArray &record, const DrillHoleTable &rightHoles,
    const DrillHoleTable &leftHoles, bool showRight, bool showLeft, double A, double B, double DBL, double s,
    bool showBoxes)
{
    QPainter painter(&image);
    const int W = image.width();
    const int H = image.height();
    painter.fillRect(image.rect(), Qt::white);
    if (record.isEmpty())
        return;

    const std::vector<OutlineBlock> blocks = ReadOutlineBlocks(record);
    bool rightPresent = false;
    bool leftPresent = false;
    for (const OutlineBlock &b : blocks) {
        rightPresent = rightPresent || (b.side == 'R' && b.present);
        leftPresent = leftPresent || (b.side == 'L' && b.present);
    }
    const bool mirrorRight = showRight && !rightPresent;
    const bool mirrorLeft = showLeft && !leftPresent;

    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawLine(W / 2, 0, W / 2, H);
    painter.drawLine(0, H / 2, W, H / 2);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText places the baseline, so adding the ascent puts the top of the letters about 5
    // pixels below the image edge.
    painter.drawText(QPoint(W - 20, 5 + metrics.ascent()), u"R"_s);
    painter.drawText(QPoint(20, 5 + metrics.ascent()), u"L"_s);

    // Half the bridge plus half the box width: DBL 18, A 50 and s 4 give 36 + 100 = 136 pixels
    // from the middle to each centre.
    const int offset = pixel(DBL * s / 2) + pixel(A * s / 2);
    const QPoint rightCentre(W / 2 + offset, H / 2);
    const QPoint leftCentre(W / 2 - offset, H / 2);

    painter.setPen(QPen(kLime));
    for (const OutlineBlock &b : blocks) {
        if (b.binary && !b.present)
            continue; // a binary side whose first radius is 0 draws nothing
        if (b.side == 'R' && showRight)
            drawOutline(painter, b.points, rightCentre, s, false);
        else if (b.side == 'L' && showLeft)
            drawOutline(painter, b.points, leftCentre, s, false);
    }
    if (mirrorRight || mirrorLeft) {
        painter.setPen(QPen(kBlue));
        for (const OutlineBlock &b : blocks) {
            if (b.binary && !b.present)
                continue;
            if (b.side == 'R' && mirrorLeft)
                drawOutline(painter, b.points, leftCentre, s, true);
            else if (b.side == 'L' && mirrorRight)
                drawOutline(painter, b.points, rightCentre, s, true);
        }
    }

    painter.setPen(QPen(Qt::black));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    if (showRight)
        painter.drawEllipse(rightCentre, 2, 2);
    if (showLeft)
        painter.drawEllipse(leftCentre, 2, 2);

    if (showRight)
        drawHoles(painter, rightHoles, rightCentre, s);
    if (showLeft)
        drawHoles(painter, leftHoles, leftCentre, s);

    // Drawn last because the holes are filled with white and would otherwise cover parts of the
    // dotted lines.
    if (showBoxes) {
        pen = QPen(Qt::black);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (showRight)
            drawBox(painter, rightCentre, A, B, s);
        if (showLeft)
            drawBox(painter, leftCentre, A, B, s);
    }
}
