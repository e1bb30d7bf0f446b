/*
 * Paints a pair of lenses into an image, from millimetres to pixels. DrawLensPair first stores the
 * thickness at the drill holes, then works out centres, outlines and profiles of both sides in two
 * Side records, and only then opens the painter and draws in layers from back to front.
 * Throughout, s is -1 for a mirrored picture and flips horizontal offsets, while a side's sign
 * chooses its half of the image. Angles of the outlines start at the left and go over the top.
 * DrawShapesOnly and the text functions need no thickness grid.
 */
#include "LensPairDrawing.h"

#include "CalcShapes.h"
#include "Helpers.h"
#include "Thickness.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace Qt::StringLiterals;

namespace calcandtrace {

// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2, and offsets stay symmetrical about a centre.
// NaN becomes 0 and values beyond int are held at its limits, because converting them directly is
// undefined in C++.
int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

// The lowest byte is red and the third is blue: 0x0000FF is pure red.
QColor ColorFromBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Halves go to the even ten: 45 becomes 40 and 55 becomes 60. An axis of 356 becomes 360, which
// the cross-section reduces to 0 with mod().
int RoundedCutAxis(int cutAxis)
{
    return RoundHalfEven(cutAxis / 10.0) * 10;
}

// Meant for 0 to 359 degrees. A negative angle counts as the first quadrant, 360 and more as the
// fourth, so the result can index the four label offsets in marker().
int AngleQuadrant(int angle)
{
    if (angle < 90)
        return 1;
    if (angle < 180)
        return 2;
    if (angle < 270)
        return 3;
    return 4;
}

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;
using Points = std::array<QPoint, 36>;

double cosd(double a)
{
    return std::cos(a * DegToRad);
}
double sind(double a)
{
    return std::sin(a * DegToRad);
}

int mod(int value, int m)
{
    // The remainder takes the sign of the value in C++, so a negative one is lifted: mod(-1, 36)
    // is 35.
    const int r = value % m;
    return r < 0 ? r + m : r;
}

// The absolute depth difference and both depths of the grid at a point.
double thicknessAt(const TThickGrid &grid, QChar side, int diameter, int angle, double *d1 = nullptr,
                   double *d2 = nullptr)
{
    // A direction such as 359.7 is rounded to 360 by the caller, and the grid is then asked for 0.
    return InterpolateThickGrid(grid, side, diameter, angle == 360 ? 0 : angle, d1, d2);
}

// The direction of a point seen from a centre, dx toward the 0-degree side
// counted negative: 0 ≤ a < 360 with 0 to the left, counter-clockwise.
double directionOf(double dx, double dy, double dist, bool flipWhenPositive)
{
    // The clamp keeps a ratio just over 1 from making asin return NaN; dist must not be 0. With
    // flipWhenPositive, dx 30 and dy 30 give 45, turned into 135, while dx -30 and dy -30 give
    // -45, moved to 315.
    double a = std::asin(std::clamp(dy / dist, -1.0, 1.0)) / DegToRad;
    if (flipWhenPositive ? dx > 0 : dx < 0)
        a = 180 - a;
    if (a < 0)
        a += 360;
    return a;
}

QPolygon polygon(const Points &p)
{
    return QPolygon(QList<QPoint>(p.begin(), p.end()));
}

void setPen(QPainter &p, unsigned colour, Qt::PenStyle style, int width = 1)
{
    QPen pen(ColorFromBgr(colour));
    pen.setStyle(style);
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
}

void setBrush(QPainter &p, unsigned colour)
{
    p.setBrush(ColorFromBgr(colour));
}

void clearBrush(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
}

// An ellipse in the box from (x1, y1) to (x2, y2), corners in any order.
void ellipse(QPainter &p, int x1, int y1, int x2, int y2)
{
    // A mirrored drill hole has a negative half width, so its corners arrive swapped.
    p.drawEllipse(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
}

// Text with its upper left corner at (x, y); the background stays.
void textOut(QPainter &p, int x, int y, const QString &text)
{
    // The large box only anchors the text and leaves it room to run on without being cut.
    p.drawText(QRect(x, y, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

// Switches smoothing off for lines and text, and returns the painter so that the call can stand as
// an argument.
QPainter &prepared(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    return p;
}

// Draws a dot at the point's polar position and its value beside it. Both pen and brush are
// changed for the caller.
void marker(QPainter &p, const TThickData &point, QPoint centre, bool mirrored, double zoom)
{
    const int s = mirrored ? -1 : 1;
    const int px = centre.x() - TruncToInt(cosd(point.angle) * point.radius * zoom) * s;
    const int py = centre.y() - TruncToInt(sind(point.angle) * point.radius * zoom);
    // Indexed by quadrant, to move the label away from the centre: at 45 degrees, up and to the
    // left, the text starts 30 pixels left of the dot and 10 above it.
    static const QPoint offsets[] = {{-30, -10}, {10, -10}, {20, 0}, {-20, 0}};
    const QPoint offset = offsets[AngleQuadrant(point.angle) - 1];
    setPen(p, LensColors::Black, Qt::SolidLine);
    clearBrush(p);
    textOut(p, px + offset.x(), py + offset.y(), FloatToStrFixed(point.Value, 4, 2));
    setPen(p, LensColors::Black, Qt::SolidLine);
    setBrush(p, LensColors::Purple);
    ellipse(p, px - 3, py - 3, px + 3, py + 3);
}

bool holdsShape(const ShapeTable &shape)
{
    // The first record alone decides; an angle of -1 there means no shape.
    return !shape.empty() && shape[0].Angle != -1;
}

TShapeRecord record(const ShapeTable &shape, std::size_t i)
{
    // An index past the end gives a default record, so a short or empty table can be read like a
    // full one.
    return i < shape.size() ? shape[i] : TShapeRecord{};
}

// One side's geometry in pixels.
struct Side
{
    QChar letter;
    bool ordered = false;
    bool holdsShape = false; // a shape and the side is ordered
    int sign = 1;            // +1 right, -1 left: which way from the image's middle
    int dia = 99;
    double radius = 49.5, ellipse = 1;
    QPoint box, fit, geo, offset, centre;
    Points blank{}, shape{}, profile{};
    QPolygon section;
    QPoint sectionOrigin;
    // The table, the holes and the markers belong to the caller and are only pointed to.
    const ShapeTable *table = nullptr;
    DrillHoleTable *holes = nullptr;
    const TThickData *markers[3] = {};
    double minDiameter = 0;
};

} // namespace

// Adds one marker to the image as it is, without clearing it.
void DrawThicknessMarker(QImage &image, const TThickData &point, QPoint centre, bool mirrored, double zoom)
{
    QPainter p(&image);
    marker(prepared(p), point, centre, mirrored, zoom);
}

bool DrawLensPair(QImage &image, const LensPairInput &in, DrillHoleTable &rightHoles, DrillHoleTable &leftHoles,
                  QString *error)
{
    const int W = image.width();
    const int H = image.height();
    const double Z = in.zoom;
    const int s = in.mirrored ? -1 : 1;
    image.fill(ColorFromBgr(LensColors::White));

    // the thickness at every present hole, both sides, ordered or not
    for (auto [holes, side] : {std::pair{&rightHoles, u'R'}, std::pair{&leftHoles, u'L'}}) {
        // Done before the zoom is checked, so the holes get their thickness even when nothing can
        // be drawn.
        for (std::size_t i = 0; i < 5; ++i) {
            DrillHoleRecord &h = (*holes)[i];
            // A hole at 0/0 is absent and keeps the thickness it has.
            if (h.X == 0 && h.Y == 0)
                continue;
            const double d = std::sqrt(h.X * h.X + h.Y * h.Y);
            double a = std::asin(std::clamp(h.Y / d, -1.0, 1.0)) / DegToRad;
            if (h.X > 0)
                a = 180 - a;
            if (a < 0)
                a += 360;
            // The grid is read at whole tens of degrees and at a diameter, twice the distance. A
            // hole at X 3, Y 4 lies 5 from the centre at 126.87 degrees, so it is read at diameter
            // 10 and 130 degrees.
            int angle = RoundHalfEven(a / 10) * 10;
            h.Thickness = thicknessAt(in.grid, side, RoundHalfEven(2 * d), angle == 360 ? 0 : angle);
        }
    }
    // Pixel distances are divided by the zoom further down. The image is already filled white at
    // this point.
    if (Z == 0 || !std::isfinite(Z)) {
        if (error)
            *error = u"The drawing needs a Zoom other than 0."_s;
        return false;
    }

    const int cx = W / 2;
    // The lower edge of the box in pixels; heights are counted upward from it. With B 50 and zoom
    // 4 it lies 100 pixels below the middle.
    const int yb = H / 2 + TruncToInt(in.B / 2 * Z);
    // Distance from the image's middle to a box centre: DBL 18 and A 50 give 9 + 25 = 34.
    const double c = in.DBL / 2 + in.A / 2;
    Side R, L;
    R.letter = u'R';
    L.letter = u'L';
    R.sign = 1;
    L.sign = -1;
    R.ordered = in.hasRight;
    L.ordered = in.hasLeft;
    R.table = &in.rightShape;
    L.table = &in.leftShape;
    R.holes = &rightHoles;
    L.holes = &leftHoles;
    R.markers[0] = &in.rightCentre;
    R.markers[1] = &in.rightMin;
    R.markers[2] = &in.rightMax;
    L.markers[0] = &in.leftCentre;
    L.markers[1] = &in.leftMin;
    L.markers[2] = &in.leftMax;
    for (Side *side : {&R, &L}) {
        const bool right = side == &R;
        const double PD = right ? in.rightPD : in.leftPD;
        const double h = right ? in.rightH : in.leftH;
        const CentreOffsets &o = right ? in.right : in.left;
        const int g = side->sign;
        // The centres build on one another: box uses the boxing values, fit the PD and height, geo
        // adds the BCSG offsets to fit, and offset adds the FCOC offsets to geo. A positive inward
        // value moves a point away from the image's middle, a positive up value moves it down.
        side->box = QPoint(cx + g * TruncToInt(c * Z * s), H / 2);
        side->fit = QPoint(cx + g * TruncToInt(PD * Z) * s, yb - TruncToInt(h * Z));
        side->geo = QPoint(cx + g * TruncToInt((PD + o.BCSGIN) * Z) * s, yb - TruncToInt((h - o.BCSGUP) * Z));
        side->offset = QPoint(cx + g * TruncToInt((PD + o.BCSGIN + o.FCOCIN) * Z) * s,
                              yb - TruncToInt((h - o.FCOCUP - o.BCSGUP) * Z));
        side->holdsShape = holdsShape(*side->table) && side->ordered;
        const int dia = right ? in.rightDia : in.leftDia;
        // A diameter of 0 is replaced by 99, which also keeps the division by the radius below
        // from failing.
        side->dia = dia == 0 ? 99 : dia;
        side->radius = side->dia / 2.0;
        // Factor for the vertical radius, 5 mm shorter than the horizontal one: diameter 70 gives
        // 30 / 35, a blank 70 wide and 60 high.
        side->ellipse = in.elliptical && side->ordered ? (side->radius - 5) / side->radius : 1;
    }
    const bool anyShape = R.holdsShape || L.holdsShape;
    // One choice for both sides, made from the right side's FCOC offsets; otherwise the blanks are
    // centred on geo.
    const bool boxCentres = in.optimized && anyShape && (in.right.FCOCIN != 0 || in.right.FCOCUP != 0);
    R.centre = boxCentres ? R.box : R.geo;
    L.centre = boxCentres ? L.box : L.geo;
    const int ca = RoundedCutAxis(in.cutAxis);
    // The sections stand 90 pixels in from the outer edges, level with the fitting point;
    // mirroring swaps the edges.
    R.sectionOrigin = QPoint(s == -1 ? 90 : W - 90, R.fit.y());
    L.sectionOrigin = QPoint(s == -1 ? W - 90 : 90, L.fit.y());

    for (Side *side : {&R, &L}) {
        for (int k = 0; k < 36; ++k) {
            // One point each 10 degrees, starting at the left; the minus on y leads over the top,
            // as pixel rows grow downward.
            side->blank[k] = QPoint(side->centre.x() - TruncToInt(cosd(10 * k) * side->radius * Z * s),
                                    side->centre.y() - TruncToInt(sind(10 * k) * side->radius * side->ellipse * Z));
            if (anyShape) {
                // Entry 10 * k supplies both angle and radius, so the point follows the angle in
                // the table, not k itself.
                const TShapeRecord r = record(*side->table, 10 * k);
                side->shape[k] = QPoint(side->box.x() - TruncToInt(cosd(r.Angle) * r.Radius * Z * s),
                                        side->box.y() - TruncToInt(sind(r.Angle) * r.Radius * Z));
            } else {
                side->shape[k] = side->box;
            }
        }
        // the edge around the outline
        if (in.displayMode != 2) {
            const QPoint base = anyShape ? side->box : side->offset;
            for (int k = 0; k < 36; ++k) {
                // With a shape the thickness is looked up from its outline, seen from the lens
                // centre; without one, from the blank, seen from the offset point.
                const QPoint P = side->holdsShape ? side->shape[k] : side->blank[k];
                const QPoint Q = side->holdsShape ? side->centre : side->offset;
                // Multiplying by s takes the mirroring out again, because the grid is read in
                // unmirrored directions.
                const double dx = double(P.x() - Q.x()) * s;
                const double dy = Q.y() - P.y();
                double dist = std::sqrt(dx * dx + dy * dy);
                // A point on the centre would otherwise divide by zero in directionOf.
                if (dist == 0)
                    dist = 1;
                const int a = RoundHalfEven(directionOf(dx, dy, dist, true));
                // Brings pixels back to a diameter in millimetres: 100 pixels at zoom 4 are a
                // radius of 25, so the grid is read at 50.
                const double t = thicknessAt(in.grid, side->letter, RoundHalfEven(2 * dist / Z), a);
                double q;
                if (side->holdsShape) {
                    q = record(*side->table, 10 * k).Radius;
                } else {
                    const double ex = P.x() - side->offset.x(), ey = P.y() - side->offset.y();
                    q = std::sqrt(ex * ex + ey * ey) / Z;
                }
                const double b = 10 * k;
                // Mode 0 adds the thickness to the radius, making a ring: radius 30 and thickness
                // 4 reach 34 at the top. The other branch shifts the point by the thickness to the
                // left and down, so the same point lies at 26 above and 4 beside the base, as in
                // an oblique view.
                if (in.displayMode == 0)
                    side->profile[k] = QPoint(base.x() - TruncToInt(cosd(b) * (q + t) * Z * s),
                                              base.y() - TruncToInt(sind(b) * (q + t) * Z));
                else
                    side->profile[k] = QPoint(base.x() - TruncToInt((cosd(b) * q + t) * Z * s),
                                              base.y() - TruncToInt((sind(b) * q - t) * Z));
            }
        } else {
            // the cross-section along the cut axis
            std::array<double, 36> diameters{};
            // Each outline point leaves its diameter through the centre in one of 36 slots of 10
            // degrees. A later point overwrites an earlier one in the same slot, and a slot
            // without a point stays 0.
            const Points &outline = side->holdsShape ? side->shape : side->blank;
            const QPoint C = side->centre;
            for (const QPoint &pt : outline) {
                const double dx = pt.x() - C.x(), dy = pt.y() - C.y();
                double alpha = dx == 0 ? 90 : std::atan(std::abs(dy) / std::abs(dx)) / DegToRad;
                if (dx < 0 && dy < 0)
                    alpha = 180 - alpha;
                else if (dx > 0 && dy >= 0)
                    alpha = 360 - alpha;
                else if (dx < 0 && dy > 0)
                    alpha = alpha + 180;
                int j = RoundHalfEven(alpha / 10);
                // 356 degrees rounds to slot 36, which is slot 0 again.
                if (j > 35)
                    j = 0;
                diameters[std::size_t(j)] = 2 * std::sqrt(dx * dx + dy * dy) / Z;
            }
            auto along = [&](int j) {
                // An empty slot takes the mean of its neighbours: 60 and 62 give 61. The index
                // wraps round at both ends.
                double v = diameters[std::size_t(mod(j, 36))];
                if (v == 0)
                    v = (diameters[std::size_t(mod(j - 1, 36))] + diameters[std::size_t(mod(j + 1, 36))]) / 2;
                return v;
            };
            // The diameters toward the two ends of the cut axis, divided into steps of 5 mm. U 63
            // gives N1 13, so the steps run from 5 to 60 and the edge itself is added at 63.
            const double U = along(ca / 10);
            const double V = along((ca + 180) / 10);
            const int N1 = RoundHalfEven(U / 5), N2 = RoundHalfEven(V / 5);
            const int up = mod(ca, 360), down = mod(ca + 180, 360);
            const QPoint o = side->sectionOrigin;
            const int g = side->sign;
            QList<QPoint> pts;
            auto add = [&](double v, int y) {
                // Keeps the polygon within the 201 points to which it is filled up below.
                if (pts.size() < 201)
                    pts << QPoint(o.x() + g * TruncToInt(v * Z) * s, y);
            };
            auto depths = [&](int D, int angle) {
                double d1 = 0, d2 = 0;
                thicknessAt(in.grid, side->letter, D, angle, &d1, &d2);
                return std::pair{d1, d2};
            };
            // The points run once round the section: up along the first depth, across the upper
            // edge, back along the second depth, down past the centre, across the lower edge and
            // back along the first. Changing the order of the loops would make the outline cross
            // itself.
            for (int k = 1; k <= N1 - 1; ++k)
                add(depths(5 * k, up).first, o.y() - TruncToInt(((5 * k) / 2) * Z));
            {
                const auto [d1, d2] = depths(RoundHalfEven(U), up);
                add(d1, o.y() - TruncToInt(U / 2 * Z));
                add(d2, o.y() - TruncToInt(U / 2 * Z));
            }
            for (int k = N1 - 1; k >= 1; --k)
                add(depths(5 * k, up).second, o.y() - TruncToInt(((5 * k) / 2) * Z));
            for (int k = 1; k <= N2 - 1; ++k)
                add(depths(5 * k, down).second, o.y() + TruncToInt(((5 * k) / 2) * Z));
            {
                const auto [d1, d2] = depths(RoundHalfEven(V), down);
                add(d2, o.y() + TruncToInt(V / 2 * Z));
                add(d1, o.y() + TruncToInt(V / 2 * Z));
            }
            for (int k = N2 - 1; k >= 1; --k)
                add(depths(5 * k, down).first, o.y() + TruncToInt(((5 * k) / 2) * Z));
            const QPoint first = pts.isEmpty() ? QPoint(0, 0) : pts.first();
            // Repeating the first point changes nothing in the closed outline.
            while (pts.size() < 201)
                pts << first;
            side->section = QPolygon(pts);
        }
    }

    QPainter p(&image);
    prepared(p);
    setPen(p, LensColors::Black, Qt::DotLine);
    const std::array<Side *, 2> sides{&R, &L};
    // Called before the fills, so the lens surfaces cover the order diameter where they overlap.
    auto silverBlanks = [&] {
        for (Side *side : sides) {
            if (side->ordered && in.showOrderDiameter) {
                setPen(p, LensColors::Silver, Qt::SolidLine);
                clearBrush(p);
                p.drawPolygon(polygon(side->blank));
            }
        }
    };
    // Draws the right side, then the left, and skips a side that is not ordered.
    auto each = [&](auto &&draw) {
        for (Side *side : sides)
            if (side->ordered)
                draw(*side);
    };
    if (in.displayMode == 0) {
        if (anyShape) {
            silverBlanks();
            setPen(p, LensColors::Black, Qt::SolidLine);
            setBrush(p, LensColors::MoneyGreen);
            // The wider profile goes first; the blue surface then covers its middle and leaves the
            // thickness as a green ring.
            each([&](Side &side) { p.drawPolygon(polygon(side.profile)); });
            setBrush(p, LensColors::SkyBlue);
            each([&](Side &side) { p.drawPolygon(polygon(side.shape)); });
        } else {
            setPen(p, LensColors::Black, Qt::SolidLine);
            setBrush(p, LensColors::MoneyGreen);
            each([&](Side &side) { p.drawPolygon(polygon(side.profile)); });
            setBrush(p, LensColors::SkyBlue);
            each([&](Side &side) { p.drawPolygon(polygon(side.blank)); });
        }
    } else if (in.displayMode == 1) {
        if (anyShape)
            silverBlanks();
        setPen(p, LensColors::Black, Qt::SolidLine);
        setBrush(p, LensColors::SkyBlue);
        each([&](Side &side) { p.drawPolygon(polygon(anyShape ? side.shape : side.blank)); });
        // Covers part of the outline just drawn, whose edges the loop below puts back as lines.
        each([&](Side &side) { p.drawPolygon(polygon(side.profile)); });
        for (int k = 0; k < 36; ++k) {
            // For points 0 to 3 and 23 to 35 the outline is drawn again in gray over the profile.
            // The pen set here also draws the line joining outline and profile, gray for these
            // points and black for the others.
            if (k < 4 || k > 22) {
                setPen(p, LensColors::Gray, Qt::SolidLine);
                each([&](Side &side) {
                    const Points &o = anyShape ? side.shape : side.blank;
                    p.drawLine(o[std::size_t(k)], o[std::size_t((k + 1) % 36)]);
                });
            } else {
                setPen(p, LensColors::Black, Qt::SolidLine);
            }
            each([&](Side &side) {
                const Points &o = anyShape ? side.shape : side.blank;
                p.drawLine(o[std::size_t(k)], side.profile[std::size_t(k)]);
            });
        }
    } else if (in.displayMode == 2) {
        if (anyShape)
            silverBlanks();
        setPen(p, LensColors::Black, Qt::SolidLine);
        setBrush(p, LensColors::SkyBlue);
        each([&](Side &side) { p.drawPolygon(polygon(anyShape ? side.shape : side.blank)); });
        setBrush(p, LensColors::MoneyGreen);
        each([&](Side &side) { p.drawPolygon(side.section); });
        setPen(p, LensColors::Black, Qt::DotLine);
        each([&](Side &side) {
            // The cut line reaches 10 mm beyond the blank at both ends: diameter 70 gives 45 mm
            // each way from the centre.
            const double r = side.radius + 10;
            const QPoint &C = side.centre;
            p.drawLine(QPoint(C.x() - TruncToInt(cosd(ca) * r * Z * s), C.y() - TruncToInt(sind(ca) * r * Z)),
                       QPoint(C.x() + TruncToInt(cosd(ca) * r * Z * s), C.y() + TruncToInt(sind(ca) * r * Z)));
        });
    }

    // the smallest blank that holds each shape
    auto blankSide = [&](bool right) {
        BlankSide b;
        b.shape = right ? in.rightShape : in.leftShape;
        b.orderedDiameter = right ? in.rightDia : in.leftDia;
        b.PD = right ? in.rightPD : in.leftPD;
        b.H = right ? in.rightH : in.leftH;
        const CentreOffsets &o = right ? in.right : in.left;
        b.BCSGIN = o.BCSGIN;
        b.BCSGUP = o.BCSGUP;
        b.FCOCIN = o.FCOCIN;
        b.FCOCUP = o.FCOCUP;
        return b;
    };
    // Both sides go in together, as the result holds a minimum for each; the drawing uses them
    // only when showMinDiameter is set.
    const MinimumDiameterResult m =
        MinimumDiameters(blankSide(true), blankSide(false), in.elliptical, in.A, in.B, in.DBL, in.optimized);
    R.minDiameter = m.rightMinimum;
    L.minDiameter = m.leftMinimum;

    if (in.showThickGrid) {
        setPen(p, LensColors::LightGray, Qt::DotLine);
        clearBrush(p);
        for (Side *side : sides) {
            // One circle for every 5 mm of diameter, for both sides whether ordered or not:
            // diameter 70 at zoom 4 has a radius of 140 pixels.
            for (int d = 0; d <= side->dia; d += 5) {
                const int r = RoundHalfEven(d * Z / 2);
                ellipse(p, side->centre.x() - r, side->centre.y() - r, side->centre.x() + r, side->centre.y() + r);
            }
        }
        for (Side *side : sides) {
            // 18 lines are enough for 36 directions, since each runs through the centre to the
            // opposite side.
            for (int a = 0; a <= 170; a += 10) {
                const int ex = RoundHalfEven(cosd(a) * side->radius * Z);
                const int ey = RoundHalfEven(sind(a) * side->radius * Z);
                p.drawLine(side->centre + QPoint(ex, ey), side->centre - QPoint(ex, ey));
            }
        }
    }
    if (in.showBoxing) {
        setPen(p, LensColors::Black, Qt::DotLine);
        clearBrush(p);
        each([&](Side &side) {
            // The box surrounds the shape where there is one, otherwise the centre of the blank.
            const QPoint M = side.holdsShape ? side.box : side.centre;
            const int w = TruncToInt(in.A * Z), h = TruncToInt(in.B * Z);
            const QPoint tl(M.x() - TruncToInt(in.A / 2 * Z), M.y() - TruncToInt(in.B / 2 * Z));
            p.drawLine(tl, tl + QPoint(w, 0));
            p.drawLine(tl + QPoint(w, 0), tl + QPoint(w, h));
            p.drawLine(tl + QPoint(w, h), tl + QPoint(0, h));
            p.drawLine(tl + QPoint(0, h), tl);
        });
    }
    setPen(p, LensColors::Black, Qt::SolidLine);
    clearBrush(p);
    each([&](Side &side) {
        for (const TThickData *t : side.markers)
            marker(p, *t, side.centre, in.mirrored, Z);
    });
    if (in.showMinDiameter) {
        setPen(p, LensColors::Black, Qt::DotLine);
        clearBrush(p);
        for (Side *side : sides) {
            if (!side->holdsShape)
                continue;
            QPolygon line;
            for (int k = 0; k < 36; ++k)
                line << QPoint(side->centre.x() - TruncToInt(cosd(10 * k) * side->minDiameter / 2 * Z * s),
                               side->centre.y() - TruncToInt(sind(10 * k) * side->minDiameter / 2 * side->ellipse * Z));
            // drawPolyline leaves its ends open, so the first point is added again.
            line << line.first();
            p.drawPolyline(line);
        }
    }
    setPen(p, LensColors::Black, Qt::SolidLine);
    clearBrush(p);
    // The right lens stands on the right of the picture unless mirrored, and the letters change
    // places with it.
    textOut(p, W - 20, H - 30, s == -1 ? u"L"_s : u"R"_s);
    textOut(p, 20, H - 30, s == -1 ? u"R"_s : u"L"_s);

    // drill holes around the box centres; the brush keeps the markers' purple
    setBrush(p, LensColors::Purple);
    each([&](Side &side) {
        const QPoint M = side.box;
        for (std::size_t i = 0; i < 5; ++i) {
            const DrillHoleRecord &h = (*side.holes)[i];
            if (h.X == 0 && h.Y == 0)
                continue;
            setPen(p, LensColors::Red, Qt::SolidLine);
            // Places a hole relative to the box centre, with y upward, and returns its pixel
            // centre for the line of a slot.
            auto circle = [&](double x, double y) {
                const QPoint centre(M.x() + RoundHalfEven(x * Z * s), M.y() - RoundHalfEven(y * Z));
                const int rx = RoundHalfEven(h.Diameter / 2 * Z * s), ry = RoundHalfEven(h.Diameter / 2 * Z);
                ellipse(p, centre.x() - rx, centre.y() - ry, centre.x() + rx, centre.y() + ry);
                return centre;
            };
            const QPoint first = circle(h.X, h.Y);
            // A second point makes the hole a slot: two circles joined by a line as wide as the
            // hole. A diameter of 2 at zoom 4 gives 8 pixels, and the width never falls below 1.
            if (h.X1 != 0 || h.Y1 != 0) {
                const QPoint second = circle(h.X1, h.Y1);
                setPen(p, LensColors::Red, Qt::SolidLine, std::max(1, RoundHalfEven(h.Diameter * Z)));
                p.drawLine(first, second);
                setPen(p, LensColors::Red, Qt::SolidLine);
            }
        }
    });

    // The cross at the fitting point, 5 mm wide and 2 mm high, comes last so that nothing covers
    // it.
    setPen(p, LensColors::Yellow, Qt::SolidLine);
    clearBrush(p);
    for (Side *side : sides) {
        const QPoint o = side->fit;
        p.drawLine(QPoint(o.x() + RoundHalfEven(2.5 * Z), o.y()), QPoint(o.x() - RoundHalfEven(2.5 * Z), o.y()));
        p.drawLine(QPoint(o.x(), o.y() - RoundHalfEven(1.0 * Z)), QPoint(o.x(), o.y() + RoundHalfEven(1.0 * Z)));
    }
    return true;
}

// Draws the outlines alone and writes the box back to the caller. Without a shape the image is
// left white and A, B and DBL are unchanged.
void DrawShapesOnly(QImage &image, const ShapeTable &right, const ShapeTable &left, double zoom, bool mirrored,
                    double &A, double &B, double &DBL)
{
    const int W = image.width(), H = image.height();
    const int s = mirrored ? -1 : 1;
    image.fill(ColorFromBgr(LensColors::White));
    const bool hasRight = holdsShape(right), hasLeft = holdsShape(left);
    if (!hasRight && !hasLeft)
        return;
    for (const ShapeTable *shape : {&right, &left}) {
        if (holdsShape(*shape)) {
            // The left shape comes second, so with two shapes its width and height are the ones
            // kept and used to place both.
            const PolarBox box = PolarShapeBoxing(*shape);
            A = box.width;
            B = box.height;
        }
    }
    if (DBL == 0)
        DBL = 18;
    const double c = DBL / 2 + A / 2;
    // Carries the mirroring already, so adding it for the right side and subtracting it for the
    // left swaps them when s is -1.
    const int e = TruncToInt(c * zoom * s);
    QPainter p(&image);
    prepared(p);
    setPen(p, LensColors::Black, Qt::SolidLine);
    setBrush(p, LensColors::SkyBlue);
    for (auto [shape, g] : {std::pair{&right, 1}, std::pair{&left, -1}}) {
        if (!holdsShape(*shape))
            continue;
        Points pts;
        for (int k = 0; k < 36; ++k) {
            const TShapeRecord r = record(*shape, std::size_t(10 * k));
            pts[std::size_t(k)] = QPoint(W / 2 + g * e - TruncToInt(cosd(r.Angle) * r.Radius * zoom * s),
                                         H / 2 - TruncToInt(sind(r.Angle) * r.Radius * zoom));
        }
        p.drawPolygon(polygon(pts));
    }
}

// Writes over the existing picture without clearing it; codes 3 and 0 read "Calculation error (3 /
// 0)" in English.
void DrawCalcErrorText(QImage &image, int rightCode, int leftCode, bool german)
{
    QPainter p(&image);
    prepared(p);
    setPen(p, LensColors::Black, Qt::SolidLine);
    clearBrush(p);
    const QString text = (german ? u"Berechnungsfehler ("_s : u"Calculation error ("_s) + QString::number(rightCode) +
                         u" / "_s + QString::number(leftCode) + u")"_s;
    DrawCalcPictureText(p, image.rect(), text);
}

void DrawCalcPictureText(QPainter &painter, QRect picture, const QString &text)
{
    // The caller's pen is put back at the end.
    painter.save();
    painter.setPen(Qt::black);
    // The text starts 100 pixels left of the middle whatever its length: in a picture of 400 by
    // 300 at 0/0, its upper left corner is at 100/150.
    textOut(painter, picture.x() + picture.width() / 2 - 100, picture.y() + picture.height() / 2, text);
    painter.restore();
}

} // namespace calcandtrace
