/*
 * Paints a traced lens pair from a stored record onto an image and, when box sizes are missing,
 * measures them from the same radii. DrawTraceShape first completes the state, box before the
 * values computed from it, then walks the record line by line. A TRCFMT= line places the centre
 * points of its side; the R= lines after it draw the outline around them and look for the farthest
 * point. Blanks, holes and the engraving line are then drawn from those collected marks. Lengths
 * stay in millimetres until R or T turns them into pixels.
 */
#include "TraceShapeDrawing.h"

#include "Helpers.h"
#include "MemoLog.h"
#include "OmaRecord.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

// halves to the even neighbour
int R(double value)
{
    // Infinity and NaN have no int value, so they become 0. The limit keeps the conversion defined
    // and leaves room to add several results without overflow. With the default rounding mode
    // R(2.5) is 2 and R(3.5) is 4.
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::nearbyint(value), -1e6, 1e6));
}

int T(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::trunc(value), -1e6, 1e6));
}

QString V(double value)
{
    return FloatToStrFixed(value, 6, 2);
}

void log(const MemoSink &memo, const QString &text)
{
    if (memo)
        memo(text);
}

void ellipse(QPainter &p, QPoint centre, int rx, int ry)
{
    // Elliptical blanks pass a second radius 5 mm shorter than the first, which turns negative
    // when the first is below 5 mm; the absolute value keeps the ellipse well formed.
    p.drawEllipse(centre, std::abs(rx), std::abs(ry));
}

QPen pen(const QColor &colour, Qt::PenStyle style, int width = 1)
{
    QPen result(colour);
    result.setStyle(style);
    result.setWidth(width);
    return result;
}

void background(QPainter &p, int wi, int hi)
{
    FillCanvas(p, Qt::white);
    p.setPen(pen(Qt::black, Qt::DotLine));
    p.drawLine(wi / 2, 0, wi / 2, hi);
    p.drawLine(0, hi / 2, wi, hi / 2);
}

// Collected per side while the record is read: pixel points from TRCFMT=, millimetre values from
// R=.
struct SideMarks
{
    QPoint box;
    QPoint pupil;
    QPoint blank;
    // farthest drawn point from the blank centre, mm
    double D = 0;
    double dx = 0;
    double dy = 0;
};

} // namespace

BoxSize MeasureTraceBoxing(const QByteArray &storage, const MemoSink &memo)
{
    if (storage.isEmpty())
        return {};
    const QList<QByteArray> lines = Oma::SplitLinesUntrimmed(UnscrambleHex(storage), 100000);
    int n = 0;
    bool inBlock = false;
    bool any = false;
    double maxX = -99, minX = 99, maxY = -99, minY = 99;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("TRCFMT=")) {
            n = Oma::ParseTrcfmt(line).count;
            inBlock = true;
            continue;
        }
        if (!line.startsWith("R=") || !inBlock || n < 1)
            continue;
        const QByteArray data = Oma::RepairRadiusLine(line.mid(2), i + 1 < lines.size() ? lines[i + 1] : QByteArray());
        RadiusReader reader(data);
        // Radii are hundredths of a millimetre: one absolute value, then differences to be summed
        // in order. 3000 followed by -12 means 30.00 mm, then 29.88 mm.
        int radius = reader.readAbsolute();
        log(memo, u"Getting one Tracer String ...."_s);
        log(memo, u"First Radius : "_s + V(radius / 100.0));
        // the box is that of the last radius line
        maxX = -99, minX = 99, maxY = -99, minY = 99;
        any = false;
        const auto add = [&](double r, double angle) {
            const double a = angle * std::numbers::pi / 180.0;
            const double x = r * std::cos(a);
            const double y = r * std::sin(a);
            maxX = std::max(maxX, x);
            minX = std::min(minX, x);
            maxY = std::max(maxY, y);
            minY = std::min(minY, y);
            any = true;
        };
        add(radius / 100.0, 0);
        for (int k = 1; !reader.atEnd(); ++k) {
            radius += reader.readDifference();
            add(radius / 100.0, 360.0 * k / n);
        }
    }
    if (!any)
        return {};
    // Adding the magnitudes gives the width as long as the origin lies inside the outline: 26 and
    // -24 make 50.
    return {std::fabs(maxX) + std::fabs(minX), std::fabs(maxY) + std::fabs(minY)};
}

void DrawTraceShape(QImage &image, TraceDrawState &s, const MemoSink &memo)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int wi = image.width();
    const int hi = image.height();
    const int wc = wi / 2;
    const int hc = hi / 2;

    if (s.record.isEmpty()) {
        background(p, wi, hi);
        s.A = s.B = s.DBL = 0;
        s.rightPD = s.leftPD = s.rightH = s.leftH = 0;
        return;
    }

    log(memo, u"Boxing A   :"_s + V(s.A));
    log(memo, u"Boxing B   :"_s + V(s.B));
    log(memo, u"Boxing DBL :"_s + V(s.DBL));
    log(memo, u"PD R       :"_s + V(s.rightPD));
    log(memo, u"H R        :"_s + V(s.rightH));
    log(memo, u"PD L       :"_s + V(s.leftPD));
    log(memo, u"H L        :"_s + V(s.leftH));

    // One missing dimension is enough to replace both. This must come before the defaults and the
    // drill-pivot distance, which are computed from A and B.
    if (s.A == 0 || s.B == 0) {
        log(memo, u"Boxings are empty, getting them from OMA data..."_s);
        const BoxSize box = MeasureTraceBoxing(s.record, memo);
        s.A = box.width;
        s.B = box.height;
        log(memo, u"Boxings are :"_s + V(s.A) + u"/"_s + V(s.B));
    }

    // Fills only a shown side, and only values that are exactly 0. The default point is the box
    // centre: A = 50, DBL = 18 and B = 30 give PD 34 and height 15.
    const auto defaults = [&](int show, double &pd, double &h) {
        if (show != 1)
            return;
        if (pd == 0) {
            pd = s.A / 2 + s.DBL / 2;
            log(memo, u"PD is empty, setting to "_s + V(pd));
        }
        if (h == 0) {
            h = s.B / 2;
            log(memo, u"H is empty, setting to "_s + V(h));
        }
    };
    defaults(s.rightShow, s.rightPD, s.rightH);
    defaults(s.leftShow, s.leftPD, s.leftH);

    // m is the smallest X of the first five right holes. Negative X points from the box centre
    // towards the bridge, so A/2 + DBL/2 + m is that hole's distance from the middle, doubled to
    // reach its mirror image. A = 50, DBL = 18 and m = -20 give 28. Without a negative X the
    // earlier value stays.
    double m = 0;
    for (std::size_t i = 0; i < 5; ++i)
        m = i == 0 ? s.rightHoles[i].X : std::min(m, s.rightHoles[i].X);
    if (m < 0)
        s.drillPivotDistance = (s.A / 2 + s.DBL / 2 + m) * 2;

    s.rightCurve = 0;
    s.leftCurve = 0;

    background(p, wi, hi);
    const double Z = s.zoom;
    const int F = s.mirror;
    p.setPen(pen(Qt::black, Qt::SolidLine));
    p.setBrush(Qt::white);
    QFont font = p.font();
    font.setPointSize(12);
    font.setBold(true);
    p.setFont(font);
    const auto label = [&](int x, int y, const QString &text) {
        p.drawText(QRect(x, y, 40, 40), Qt::AlignLeft | Qt::AlignTop, text);
    };
    label(wi - 20, hi - 30, F == -1 ? u"L"_s : u"R"_s);
    label(20, hi - 30, F == -1 ? u"R"_s : u"L"_s);

    SideMarks right;
    SideMarks left;
    p.setPen(pen(QColor(0, 255, 0), Qt::SolidLine));
    const QList<QByteArray> lines = SplitAnsi(UnscrambleHex(s.record), "\r");
    QByteArray side;
    QPoint centre;
    int n = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("TRCFMT=")) {
            // The second field is the point count and the fourth the side: 1;400;E;R;F gives n =
            // 400 and side R, valid until the next TRCFMT= line.
            const QList<QByteArray> fields = SplitAnsi(line.mid(7), ";");
            n = fields.size() > 1 ? StrToIntSafe(QString::fromLatin1(fields[1])) : 0;
            side = fields.size() > 3 ? fields[3] : QByteArray();
            if (side == "R") {
                centre = QPoint(wc + (R(s.DBL * Z / 2) + R(Z * s.A / 2)) * F, hc);
                right.box = centre;
                // Heights count upwards from the lower box edge while screen y grows downwards.
                // With hc = 200, B = 30, height 18 and Z = 4 the pupil lands at 60 + 200 - 72 =
                // 188, which is 3 mm above the box centre.
                right.pupil = QPoint(wc + R(s.rightPD * Z) * F, R(s.B * Z / 2) + hc - R(s.rightH * Z));
                // The blank centre is the pupil moved towards the bridge by geoDecX and up by
                // geoDecY.
                right.blank = QPoint(wc + R((s.rightPD - s.geoDecX) * Z) * F,
                                     R(s.B * Z / 2) + hc - R(Z * (s.rightH + s.geoDecY)));
            } else if (side == "L") {
                centre = QPoint(wc - (R(s.DBL * Z / 2) + R(Z * s.A / 2)) * F, hc);
                left.box = centre;
                left.pupil = QPoint(wc - R(s.leftPD * Z) * F, R(s.B * Z / 2) + hc - R(s.leftH * Z));
                left.blank = QPoint(wc - R((s.leftPD - s.geoDecX) * Z) * F,
                                    R(s.B * Z / 2) + hc - R(Z * (s.leftH + s.geoDecY)));
            }
            continue;
        }
        if (line.startsWith("R=")) {
            QByteArray data = line.mid(2);
            const QByteArray next = i + 1 < lines.size() ? lines[i + 1] : QByteArray();
            if (data.isEmpty())
                ++i; // the next line is the data
            data = Oma::RepairRadiusLine(data, next);
            RadiusReader reader(data);
            double r = reader.readAbsolute() / 100.0;
            log(memo, u"First Radius Side "_s + QString::fromLatin1(side) + u" : "_s + V(r));
            QPoint current(centre.x() - R(r * Z) * F, centre.y());
            const bool shown = (side == "R" && s.rightShow == 1) || (side == "L" && s.leftShow == 1);
            SideMarks &marks = side == "R" ? right : left;
            // Turns x from the box centre into x from the blank centre. With A/2 + DBL/2 = 34, PD
            // 31 and geoDecX 0 the blank centre lies 3 mm towards the bridge. That is +3 on the
            // right side's x axis and -3 on the left's, so dx is x - 3 or x + 3.
            const double offsetX = side == "R" ? -(s.A / 2 + s.DBL / 2 - s.rightPD + s.geoDecX)
                                               : s.A / 2 + s.DBL / 2 - s.leftPD + s.geoDecX;
            const double h = side == "R" ? s.rightH : s.leftH;
            // without a point count there is no angle step: the side keeps its first point
            for (int k = 1; n >= 1 && !reader.atEnd(); ++k) {
                r += reader.readDifference() / 100.0;
                const double theta = k * 360.0 / n * 3.1415926 / 180.0;
                const double x = r * std::cos(theta);
                const double y = r * std::sin(theta);
                if (!shown)
                    continue;
                const QPoint to(centre.x() - R(x * Z) * F, centre.y() - R(Z * y));
                p.drawLine(current, to);
                current = to;
                const double dx = x + offsetX;
                const double dy = y - (h - s.B / 2 + s.geoDecY);
                const double D = std::sqrt(dx * dx + dy * dy);
                if (D > marks.D) {
                    marks.D = D;
                    marks.dx = dx;
                    marks.dy = dy;
                }
            }
            continue;
        }
        if (line.startsWith("FCRV=")) {
            // The columns are fixed: in FCRV=4.25;4.50 the right curve starts at character 5 and
            // the left at 10, counted from 0.
            s.rightCurve = StrToFloatSafe(QString::fromLatin1(line.mid(5, 4)));
            s.leftCurve = StrToFloatSafe(QString::fromLatin1(line.mid(10, 4)));
        }
    }

    const bool showRight = s.rightShow == 1;
    const bool showLeft = s.leftShow == 1;
    p.setPen(pen(Qt::black, Qt::SolidLine));
    for (const auto &[shown, marks] : {std::pair{showRight, &right}, std::pair{showLeft, &left}}) {
        if (shown)
            ellipse(p, marks->pupil, 5, 5);
    }
    for (const auto &[shown, marks] : {std::pair{showRight, &right}, std::pair{showLeft, &left}}) {
        if (shown)
            ellipse(p, marks->box, 2, 2);
    }
    p.setPen(pen(Qt::red, Qt::SolidLine));
    for (const auto &[shown, marks] : {std::pair{showRight, &right}, std::pair{showLeft, &left}}) {
        if (shown)
            ellipse(p, marks->blank, 2, 2);
    }

    p.setPen(pen(Qt::black, Qt::DashDotDotLine));
    // With the white brush still set, the large blank circles would paint over the outline and the
    // markers.
    p.setBrush(Qt::NoBrush);
    const auto minimal = [&](bool shown, const SideMarks &marks, double &diameter) {
        if (!shown) {
            diameter = 0;
            return;
        }
        if (s.elliptical == 1) {
            // The half height is 5 mm less than the half width, and the diameter reported is the
            // wide one: a = 35 draws 70 by 60 mm and reports 70.
            const double a = EllipticBlankRadius(marks.dx, marks.dy);
            ellipse(p, marks.blank, R(a * Z), R((a - 5) * Z));
            diameter = 2 * a;
        } else {
            ellipse(p, marks.blank, R(marks.D * Z), R(marks.D * Z));
            diameter = 2 * marks.D;
        }
    };
    minimal(showRight, right, s.rightMinimal);
    minimal(showLeft, left, s.leftMinimal);

    p.setPen(pen(QColor(192, 192, 192), Qt::DotLine));
    const auto ordered = [&](bool shown, const SideMarks &marks, const QString &text) {
        if (!shown || text.isEmpty())
            return;
        // Only the first two characters count: 70/75 is read as 70, a radius of 35 mm or 140
        // pixels at Z = 4.
        const double d = StrToFloatSafe(text.left(2));
        if (s.elliptical == 1)
            ellipse(p, marks.blank, R(d / 2 * Z), R((d / 2 - 5) * Z));
        else
            ellipse(p, marks.blank, R(d / 2 * Z), R(d / 2 * Z));
    };
    ordered(showRight, right, s.rightOrdered);
    ordered(showLeft, left, s.leftOrdered);

    p.setBrush(Qt::white);
    const auto holes = [&](bool shown, const SideMarks &marks, const DrillHoleTable &table) {
        if (!shown)
            return;
        const QPoint c = marks.box;
        for (const DrillHoleRecord &h : table) {
            if (h.X == 0 || h.Diameter == 0)
                continue;
            const QPoint first(c.x() + R(h.X * Z * F), c.y() - R(Z * h.Y));
            const int q = R(Z * h.Diameter / 2);
            // A second X makes the entry a slot: a circle at each end, joined by a line as wide as
            // the hole. At Z = 4 a diameter of 1.5 gives q = 3 and a pen width of 6.
            if (h.X1 != 0) {
                const QPoint second(c.x() + R(h.X1 * Z * F), c.y() - R(Z * h.Y1));
                p.setPen(pen(Qt::red, Qt::SolidLine));
                ellipse(p, first, q, q);
                ellipse(p, second, q, q);
                p.setPen(pen(Qt::red, Qt::SolidLine, std::max(1, R(h.Diameter * Z))));
                p.drawLine(first, second);
            } else {
                p.setPen(pen(Qt::blue, Qt::SolidLine));
                ellipse(p, first, q, q);
            }
        }
        p.setPen(pen(Qt::black, Qt::SolidLine));
    };
    holes(showRight, right, s.rightHoles);
    holes(showLeft, left, s.leftHoles);

    if (s.engravingAngle != 0) {
        p.setPen(pen(Qt::blue, Qt::DotLine));
        // Each line runs 60 mm from its box centre, with the horizontal part negated on the left
        // so that the two are symmetrical. At 30 degrees and Z = 4 that part is 207.8, cut to 207.
        const double theta = s.engravingAngle * std::numbers::pi / 180.0;
        if (showRight)
            p.drawLine(right.box,
                       QPoint(right.box.x() + T(std::cos(theta) * 60 * Z * F), right.box.y() - T(std::sin(theta) * 60 * Z)));
        if (showLeft)
            p.drawLine(left.box,
                       QPoint(left.box.x() - T(std::cos(theta) * 60 * Z * F), left.box.y() - T(std::sin(theta) * 60 * Z)));
    }
}

} // namespace calcandtrace
