/*
 * Draws a frame as an image: two lens outlines on either side of a centre cross, with drill holes
 * and slots on top. Rechnen() works out the scale and the two box centres, then draws the outlines
 * either from the 128-radius text or, when one is present, from the OMA record. The hole centres
 * travel separately, because the record path sets them itself while it reads the sides. Lengths
 * stay in millimetres until they are multiplied by the scale and rounded to pixels by rnd().
 */
#include "FrameDrawing.h"

#include "Helpers.h"
#include "RadiusBytes.h"
#include "Shape128Text.h"
#include "ShapeStorage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The angle factor of the drawing: 3.1415926 / 180, not the exact pi / 180.
constexpr double DegToRad = 3.1415926 / 180.0;

// Nearest integer, halves to even. Values from outside ("1e999") are held
// far outside the image, so every coordinate stays a usable integer.
int rnd(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::nearbyint(std::clamp(value, -1.0e6, 1.0e6)));
}

void centreLines(QPainter &p)
{
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p.setPen(dotted);
    const int c0 = FrameImageWidth / 2;
    const int m0 = FrameImageHeight / 2;
    p.drawLine(c0, 0, c0, FrameImageHeight);
    p.drawLine(0, m0, FrameImageWidth, m0);
}

struct Pen
{
    QPainter &p;
    QPoint at;
    void moveTo(QPoint point) { at = point; }
    void lineTo(QPoint point)
    {
        p.drawLine(at, point);
        at = point;
    }
};

// Turns a radius in mm and an angle in degrees into a pixel. Image y grows downwards, so dy is
// subtracted; mirrored flips x, which makes 0 degrees point left instead of right.
QPoint polar(int cx, int cy, double radius, double angleDeg, double s, bool mirrored)
{
    const double a = angleDeg * DegToRad;
    const double dx = std::cos(a) * radius;
    const double dy = std::sin(a) * radius;
    return {mirrored ? cx - rnd(dx * s) : cx + rnd(dx * s), cy - rnd(dy * s)};
}

// Skips the 12 characters of box sizes in front of the radii; the minimum with the text length
// keeps the slice valid for a shorter text. Radii are hundredths of a millimetre, so 2500 becomes
// 25 mm. The same radii serve both sides, mirrored for the right one.
void drawShapeText(QPainter &p, const QString &text, const FrameSideCentres &c, double s)
{
    const QByteArray bytes = text.toLatin1();
    const QByteArrayView radii = QByteArrayView(bytes).sliced(std::min<qsizetype>(12, bytes.size()));
    p.setPen(QPen(Qt::black, 1));
    for (const bool right : {true, false}) {
        Pen pen{p, {}};
        for (int k = 0; k < Shape128Radii; ++k) {
            const double r = Shape128Group(radii, k) / 100.0;
            const QPoint point = right ? polar(c.xR, c.yR, r, k * Shape128AngleStep, s, true)
                                       : polar(c.xL, c.yL, r, k * Shape128AngleStep, s, false);
            if (k == 0)
                pen.moveTo(point);
            else
                pen.lineTo(point);
        }
    }
}

// Walks the record line by line. A TRCFMT line sets side, point count and centre for the R= lines
// after it, so it has to come first; R= data without a known side is passed over. Both sides are
// drawn mirrored here, unlike in drawShapeText().
void drawOmaRecord(QPainter &p, const QString &storage, const FrameSideCentres &c, double s, QPoint holeCentres[2])
{
    const QByteArray record = UnscrambleHex(storage.toLatin1());
    QList<QByteArray> lines = SplitAnsi(record, "\r");
    if (lines.size() > 256)
        lines.resize(256);
    p.setPen(QPen(QColor(0, 255, 0), 1));
    QByteArray side;
    int count = 0;
    QPoint centre;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.startsWith('\n')) // a record with CR LF line ends
            line.remove(0, 1);
        // With "TRCFMT=1;400;E;R;F" the count is 400 and the side is "R". Missing fields give
        // count 0 and an empty side.
        if (line.startsWith("TRCFMT=")) {
            const QList<QByteArray> parts = line.mid(7).split(';');
            count = parts.size() > 1 ? StrToIntSafe(QString::fromLatin1(parts[1].trimmed())) : 0;
            side = parts.size() > 3 ? parts[3].trimmed() : QByteArray();
            if (side == "R") {
                centre = {c.xR, c.yR};
                holeCentres[0] = centre;
            } else if (side == "L") {
                centre = {c.xL, c.yL};
                holeCentres[1] = centre;
            }
        } else if (line.startsWith("R=") && (side == "R" || side == "L")) {
            QByteArray data = line.mid(2);
            if (data.isEmpty()) // a CR inside the binary data cut the line
                data = '\r' + (i + 1 < lines.size() ? lines[i + 1] : QByteArray());
            int escapes = 0;
            double radius = DecodeRadiusBytes(data, 2, escapes, false) / 100.0;
            Pen pen{p, {}};
            pen.moveTo(polar(centre.x(), centre.y(), radius, 0, s, true));
            if (count <= 0)
                continue; // no angle step without a point count
            // The first radius takes two bytes plus its escapes, so without escapes the next value
            // starts at byte 3. Each later value is a one-byte difference added to the running
            // radius.
            qsizetype position = escapes + 3; // counted from 1
            for (int k = 1; position < data.size(); ++k) {
                int more = 0;
                radius += DecodeRadiusBytes(QByteArrayView(data).sliced(position - 1), 1, more, true) / 100.0;
                // With a count of 400, point 100 lies at 100 * 360 / 400 = 90 degrees.
                pen.lineTo(polar(centre.x(), centre.y(), radius, k * 360.0 / count, s, true));
                position += more + 1;
            }
        }
    }
}

// Rows 0 to 5 belong to the right centre, 6 to 11 to the left one. A row with x or y of 0 counts
// as unused. A second point with both coordinates set makes a red slot, otherwise a blue hole is
// drawn.
void drawHoles(QPainter &p, const FrameDrawingInput &input, const QPoint holeCentres[2], double s)
{
    p.setBrush(Qt::white);
    for (int row = 0; row < 12; ++row) {
        if (row == 6)
            p.setPen(QPen(Qt::black, 1));
        const FrameDrillRow &d = input.drill[row];
        const double x = StrToFloatSafe(d.x), y = StrToFloatSafe(d.y), dm = StrToFloatSafe(d.dm);
        const double x1 = StrToFloatSafe(d.x1), y1 = StrToFloatSafe(d.y1);
        if (x == 0 || y == 0)
            continue;
        const int cx = holeCentres[row < 6 ? 0 : 1].x();
        const int cy = holeCentres[row < 6 ? 0 : 1].y();
        // At 2.5 pixels per mm a 2 mm hole has a radius of 2.5 pixels, which rounds to the even 2.
        const int h = rnd(dm / 2 * s), px = rnd(x * s), py = rnd(y * s);
        auto circle = [&](int mx, int my) { p.drawEllipse(QRect(mx - h, my - h, 2 * h, 2 * h)); };
        if (x1 != 0 && y1 != 0) {
            const int ex = cx + rnd(x1 * s), ey = cy - rnd(y1 * s);
            p.setPen(QPen(Qt::red, 1));
            circle(cx + px, cy - py);
            circle(ex, ey);
            // The slot body is one line as thick as the diameter with round ends; the clamp keeps
            // the pen width between 0 and the image width.
            p.setPen(QPen(Qt::red, std::clamp(rnd(dm * s), 0, FrameImageWidth), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(cx + px, cy - py, ex, ey);
            p.setPen(QPen(Qt::red, 1));
        } else {
            p.setPen(QPen(Qt::blue, 1));
            circle(cx + px, cy - py);
        }
    }
}

} // namespace

double FrameDrawingScale(int zoom)
{
    return ((zoom - 4) * 0.25 + 1) * 2;
}

// Box 50, bridge 18 and scale 2.5 give 22.5 and 62.5, rounded to 22 and 62. The centres then lie
// 84 pixels either side of 318, at x 402 and 234.
FrameSideCentres FrameDrawingCentres(double boxWidth, double bridge, double s)
{
    const int c0 = FrameImageWidth / 2;
    const int m0 = FrameImageHeight / 2;
    const int half = rnd(bridge * s / 2) + rnd(boxWidth * s / 2);
    return {c0 + half, m0, c0 - half, m0};
}

QImage Rechnen(const FrameDrawingInput &input)
{
    QImage image(FrameImageWidth, FrameImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    centreLines(p);
    if (input.shapeData.isEmpty() && input.shapeDataOma.isEmpty())
        return image;

    const double s = FrameDrawingScale(input.zoom);
    const FrameSideCentres c = FrameDrawingCentres(StrToFloatSafe(input.boxingA), StrToFloatSafe(input.steg), s);
    p.setPen(QPen(Qt::black, 1));
    p.setBackground(Qt::white);
    // The opaque background puts white behind the two letters; it is switched back before the
    // outlines are drawn.
    p.setBackgroundMode(Qt::OpaqueMode);
    const QFontMetrics metrics(p.font());
    p.drawText(QPoint(FrameImageWidth - 20, FrameImageHeight - 20 + metrics.ascent()), u"R"_s);
    p.drawText(QPoint(20, FrameImageHeight - 20 + metrics.ascent()), u"L"_s);
    p.setBackgroundMode(Qt::TransparentMode);

    QPoint holeCentres[2] = {{c.xR, c.yR}, {c.xL, c.yL}};
    if (input.shapeDataOma.isEmpty()) {
        drawShapeText(p, input.shapeData, c, s);
    } else {
        // Cleared because drawOmaRecord() sets a centre only for a side that the record names.
        holeCentres[0] = holeCentres[1] = QPoint(0, 0);
        drawOmaRecord(p, input.shapeDataOma, c, s, holeCentres);
    }
    drawHoles(p, input, holeCentres, s);
    p.setPen(QPen(Qt::black, 1));
    return image;
}
