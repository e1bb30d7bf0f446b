/*
 * Drives a TQVTraceControl through Invoke, by dispatch id, and checks what DrawShape leaves
 * behind: the picture, the memo log and the properties read back. A test builds a record from
 * generated outlines, puts it with the display settings, calls DrawShape and then reads the
 * results, because the drawing also measures the box and fills in missing values. The expected
 * pixel positions are worked out separately in expectSide, and the picture is searched for colours
 * near those positions or along computed rims. The control is shared state within a test, so
 * values left by one drawing are the input of the next.
 */
#include "Controls.h"
#include "RadiusBytes.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "Helpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// These numbers go straight to Invoke, so they have to match the ids under which the control
// offers its properties and methods.
constexpr DispId TracerBinaryId = 228, BoxingAId = 229, BoxingBId = 230, BoxingDBLId = 231, ZoomId = 232,
                 GeoXId = 233, GeoYId = 234, EllipticalId = 235, RShowId = 236, LShowId = 237, RPDId = 238,
                 LPDId = 239, RHId = 240, LHId = 241, ROrderId = 242, LOrderId = 243, RCurveId = 244,
                 LCurveId = 245, RCribId = 246, LCribId = 247, DrawShapeId = 248, SetDrillholeId = 249,
                 DzaId = 250, GravId = 251, FlipId = 252;

// A side block of n radii (binary differential data) about the box centre.
QByteArray sideBlock(char side, const std::vector<double> &radii, int count = -1)
{
    // A negative count means the real number of radii. Passing a number instead lets a record
    // announce a count that disagrees with its data, such as 0 for 36 radii.
    return "TRCFMT=3;" + QByteArray::number(count < 0 ? int(radii.size()) : count) + ";E;" + QByteArray(1, side) +
           ";F\rR=" + EncodeDifferentialData(radii) + "\r";
}

// An ellipse-like outline: half-width w, half-height h, n points.
std::vector<double> outline(double w, double h, int n)
{
    std::vector<double> r;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * k / n;
        // Polar form of an ellipse, rounded to hundredths: outline(24, 18, 72) gives 24.00 at k =
        // 0 and 18.00 at k = 18. The radii must come through the encoding unchanged, since the box
        // measured from the record is compared with this list to within 1e-9.
        r.push_back(std::round(100 * w * h / std::hypot(h * std::cos(t), w * std::sin(t))) / 100);
    }
    return r;
}

QString hexRecord(const QByteArray &text)
{
    return QString::fromLatin1(ScrambleToHex(text));
}

double roundEven(double v)
{
    // In the default rounding mode halves go to the even neighbour, so 122.5 becomes 122 and 3.5
    // becomes 4. std::round would give 123 for the first and put the expected mark one pixel off.
    return std::nearbyint(v);
}

// The expected geometry of one side, worked out from the drawing's rules.
struct Expected
{
    QPoint box, pupil, blank;
    double D = 0, dx = 0, dy = 0;
    std::vector<QPoint> points; // drawn outline points
};

// Lengths are in millimetres, Z is pixels per millimetre, and F is 1 or -1, the latter for a
// mirrored drawing.
struct Setup
{
    double A, B, DBL, PD, H, Z, geoX, geoY;
    int F;
};

// Works out one side in two systems: box, pupil, blank and outline points in whole pixels, and the
// farthest distance from the blank centre in unrounded millimetres. The pixels serve the picture
// checks, the millimetres the crib values.
Expected expectSide(bool right, const Setup &s, const std::vector<double> &radii, int wi, int hi)
{
    const int wc = wi / 2, hc = hi / 2;
    const double sign = right ? 1 : -1;
    Expected e;
    // The half bridge and the half box are rounded separately before they are added, which can
    // differ by a pixel from rounding their sum. With DBL 18, A 46 and Z 4 the offset is 36 + 92 =
    // 128, to the right of the middle for the right side and to the left when F is -1.
    e.box = QPoint(int(wc + sign * (roundEven(s.DBL * s.Z / 2) + roundEven(s.Z * s.A / 2)) * s.F), hc);
    // Picture y grows downwards, so the lower edge of the box is B / 2 below the middle and H is
    // measured up from there. With H = B / 2 the pupil lies at the height of the box centre.
    e.pupil = QPoint(int(wc + sign * roundEven(s.PD * s.Z) * s.F),
                     int(roundEven(s.B * s.Z / 2) + hc - roundEven(s.H * s.Z)));
    // A positive geoX moves the blank from the pupil towards the middle of the picture, a positive
    // geoY moves it up.
    e.blank = QPoint(int(wc + sign * roundEven((s.PD - s.geoX) * s.Z) * s.F),
                     int(roundEven(s.B * s.Z / 2) + hc - roundEven(s.Z * (s.H + s.geoY))));
    const int n = int(radii.size());
    // Radius 0 is left out, both as a drawn point and as a candidate for the farthest point, so 72
    // radii give 71 points.
    for (int k = 1; k < n; ++k) {
        // The shortened pi is part of the expected result. The crib is compared to within 1e-9,
        // where the exact constant could already make a difference, whereas the box is measured
        // with exact pi.
        const double th = k * 360.0 / n * 3.1415926 / 180.0;
        const double x = radii[k] * std::cos(th), y = radii[k] * std::sin(th);
        // The x of the outline is subtracted, so a positive x is drawn to the left of the box
        // centre unless F is -1. For the right side that is towards the bridge.
        e.points.push_back(QPoint(int(e.box.x() - roundEven(x * s.Z) * s.F), int(e.box.y() - roundEven(s.Z * y))));
        // The bracket is how far the blank centre lies from the box centre towards the bridge:
        // with A 46, DBL 18, PD 31.5 and geoX 1.5 it is 23 + 9 - 31.5 + 1.5 = 2. Towards the
        // bridge is positive x on the right side and negative x on the left, hence the two signs.
        const double dx = right ? x - (s.A / 2 + s.DBL / 2 - s.PD + s.geoX) : x + (s.A / 2 + s.DBL / 2 - s.PD + s.geoX);
        const double dy = y - (s.H - s.B / 2 + s.geoY);
        // The strict comparison keeps the first of several equally distant points. Its offsets are
        // kept along with the distance, because the elliptical blank depends on the direction and
        // not just on the length.
        if (std::hypot(dx, dy) > e.D) {
            e.D = std::hypot(dx, dy);
            e.dx = dx;
            e.dy = dy;
        }
    }
    return e;
}

// Is there a pixel of the colour within one pixel of the point?
bool near(const QImage &img, QPoint p, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            // The bounds test comes first because a point near the edge has neighbours outside the
            // image. The mask drops the alpha byte, which the colour constants leave at zero.
            if (img.rect().contains(q) && (img.pixel(q) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        }
    return false;
}

// An axis-parallel ellipse in pixels with its centre and half axes; a circle has rx equal to ry.
struct Rim
{
    QPoint c;
    double rx, ry;
};

bool onRim(const Rim &r, int x, int y)
{
    // Dividing by the half axes first gives the ellipse's own parameter, so the pixel is compared
    // with the rim point of the same parameter rather than with the nearest one. On a circle the
    // two are the same. The lower bound of 1e-9 keeps a rim of size zero from dividing by zero.
    const double t = std::atan2((y - r.c.y()) / std::max(r.ry, 1e-9), (x - r.c.x()) / std::max(r.rx, 1e-9));
    return std::hypot(x - (r.c.x() + r.rx * std::cos(t)), y - (r.c.y() + r.ry * std::sin(t))) <= 1.5;
}

// Pixels of the colour on each rim (within a pixel or so), and on none of them.
std::pair<std::vector<int>, int> rimCount(const QImage &img, const std::vector<Rim> &rims, QRgb colour)
{
    std::vector<int> on(rims.size(), 0);
    int off = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if ((img.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
                continue;
            bool any = false;
            // There is no break after a match: where two rims cross, a pixel counts for both. A
            // pixel that misses them all adds one to off.
            for (std::size_t i = 0; i < rims.size(); ++i) {
                if (onRim(rims[i], x, y)) {
                    ++on[i];
                    any = true;
                }
            }
            off += any ? 0 : 1;
        }
    return {on, off};
}

class TraceDrawing : public ::testing::Test
{
public:
    void SetUp() override { control = new TQVTraceControl(moduleInfo().classes[0]); }
    // The control is given up by releasing its dispatch reference, not by delete.
    void TearDown() override { control->primaryDispatch()->Release(); }
    HRESULT put(DispId id, const QVariant &v)
    {
        QVariantList a{v};
        return control->Invoke(id, 0, PropertyPut, a, nullptr);
    }
    QVariant get(DispId id)
    {
        QVariantList a;
        QVariant v;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // A failed read is recorded and the test goes on with the value as it stands.
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, a, &v), S_OK);
        return v;
    }
    HRESULT call(DispId id, QVariantList args = {}) { return control->Invoke(id, 0, Method, args, nullptr); }
    QImage picture() { return control->form()->picture(); }
    // Skipping empty parts makes an empty memo an empty list; a plain split would return one empty
    // string.
    QStringList memoLines() { return control->form()->memo()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

    TQVTraceControl *control = nullptr;
};

constexpr QRgb Black = 0x000000, Lime = 0x00FF00, Red = 0xFF0000, Silver = 0xC0C0C0, Blue = 0x0000FF;

} // namespace

TEST_F(TraceDrawing, ATableOfDrawingsAndTheValuesReadBack)
{
    // The two outlines differ in size, so a box taken from the wrong side shows up: the left one
    // gives A = 46 and B = 34, the right one would give 48 and 36.
    const std::vector<double> right = outline(24, 18, 72);
    const std::vector<double> left = outline(23, 17, 72);
    const QString record = hexRecord("REQ=FIL\r" + sideBlock('R', right) + sideBlock('L', left) + "FCRV=4.25;5.50\r");
    BoxSize box = MeasureTraceBoxing(record.toLatin1(), {});
    // the box is that of the last radius line (the left one), measured with exact pi
    double maxX = -99, minX = 99, maxY = -99, minY = 99;
    for (int k = 0; k < 72; ++k) {
        const double t = k * 360.0 / 72 * std::numbers::pi / 180;
        maxX = std::max(maxX, left[k] * std::cos(t));
        minX = std::min(minX, left[k] * std::cos(t));
        maxY = std::max(maxY, left[k] * std::sin(t));
        minY = std::min(minY, left[k] * std::sin(t));
    }
    ASSERT_NEAR(box.width, maxX - minX, 1e-9);
    ASSERT_NEAR(box.height, maxY - minY, 1e-9);
    const double A = box.width, B = box.height;

    // Among the values are a flip of 2, which must not mirror, and an rShow of 2, which must not
    // show. A zero PD or H asks for the default, and an empty order text means no ordered blank.
    struct Case
    {
        const char *name;
        int flip, rShow, lShow, elliptical;
        double rPD, rH, geoX, geoY, zoom;
        const char *rOrder, *lOrder;
    } cases[] = {
        {"plain", 0, 1, 1, 0, 0, 0, 0, 0, 4, "70", ""},
        {"mirrored", 1, 1, 1, 0, 31.5, 22, 1.5, -2, 4, "65 mm", "7"},
        {"right hidden by 2", 0, 2, 1, 0, 0, 0, 0, 0, 4, "70", "70"},
        {"left hidden", 2, 1, 0, 1, 30, 19, 2, 1, 5, "75", "70"},
        {"elliptical mirrored", 1, 1, 1, 1, 0, 0, -1, 2, 3.5, "70", "80x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh control, since a drawing stores the measured box and the default
        // PD and H, which the next case would take as given values. TearDown releases the last
        // one.
        control->primaryDispatch()->Release();
        control = new TQVTraceControl(moduleInfo().classes[0]);
        ASSERT_EQ(put(BoxingDBLId, 18.0), S_OK);
        ASSERT_EQ(put(TracerBinaryId, record), S_OK);
        put(FlipId, c.flip);
        put(RShowId, c.rShow);
        put(LShowId, c.lShow);
        put(EllipticalId, c.elliptical);
        put(RPDId, c.rPD);
        put(RHId, c.rH);
        // The left PD is given and the left H is zero, so the left side takes just the height
        // default while the right side may take both.
        put(LPDId, 30.0);
        put(LHId, 0.0);
        put(GeoXId, c.geoX);
        put(GeoYId, c.geoY);
        put(ZoomId, c.zoom);
        put(ROrderId, QString::fromLatin1(c.rOrder));
        put(LOrderId, QString::fromLatin1(c.lOrder));
        // The arguments are side, number, x, y, diameter and a second point. With a second point
        // of 0, 0 the hole is round; the next call, from 18, 2 to 20, 2, makes a slot.
        call(SetDrillholeId, {u"R"_s, 1, -20.0, 3.0, 2.4, 0.0, 0.0});
        call(SetDrillholeId, {u"R"_s, 2, 18.0, 2.0, 2.0, 20.0, 2.0});
        call(SetDrillholeId, {u"L"_s, 1, 19.0, -3.0, 3.0, 0.0, 0.0});
        ASSERT_EQ(call(DrawShapeId), S_OK);
        const QImage img = picture();
        img.save(artifactPath(u"trace-drawing-"_s + QString::fromLatin1(c.name).replace(u' ', u'-') + u".png"_s));

        const int F = c.flip == 1 ? -1 : 1;
        const bool rShown = c.rShow == 1, lShown = c.lShow == 1;
        // The defaults put the pupil on the box centre: 23 + 9 = 32 for the PD and 17 for the
        // height. A hidden side gets no defaults, so its zero stays zero.
        const double rPD = rShown && c.rPD == 0 ? A / 2 + 9 : c.rPD;
        const double rH = rShown && c.rH == 0 ? B / 2 : c.rH;
        const double lPD = 30, lH = lShown ? B / 2 : 0;
        EXPECT_NEAR(get(BoxingAId).toDouble(), A, 1e-9);
        EXPECT_NEAR(get(BoxingBId).toDouble(), B, 1e-9);
        EXPECT_NEAR(get(RPDId).toDouble(), rPD, 1e-9);
        EXPECT_NEAR(get(RHId).toDouble(), rH, 1e-9);
        EXPECT_NEAR(get(LPDId).toDouble(), lPD, 1e-9);
        EXPECT_NEAR(get(LHId).toDouble(), lH, 1e-9);
        EXPECT_EQ(get(RCurveId).toDouble(), 4.25);
        EXPECT_EQ(get(LCurveId).toDouble(), 5.50);
        // Right hole 1 lies 20 mm towards the bridge from a box centre that is 23 + 9 = 32 mm from
        // the middle, which leaves 12 mm, doubled to 24. The value is expected even when the right
        // side is hidden.
        EXPECT_NEAR(get(DzaId).toDouble(), (A / 2 + 9 - 20) * 2, 1e-9);

        // Both sides are placed with the one measured box, although their outlines differ.
        const Expected er =
            expectSide(true, {A, B, 18, rPD, rH, c.zoom, c.geoX, c.geoY, F}, right, img.width(), img.height());
        const Expected el =
            expectSide(false, {A, B, 18, lPD, lH, c.zoom, c.geoX, c.geoY, F}, left, img.width(), img.height());
        // The crib is a diameter, so either radius is doubled.
        const auto cribOf = [&](const Expected &e) {
            return c.elliptical == 1 ? 2 * EllipticBlankRadius(e.dx, e.dy) : 2 * e.D;
        };
        EXPECT_NEAR(get(RCribId).toDouble(), rShown ? cribOf(er) : 0, 1e-9);
        EXPECT_NEAR(get(LCribId).toDouble(), lShown ? cribOf(el) : 0, 1e-9);

        std::vector<Rim> ordered;
        for (const auto &[shown, e, order] : {std::tuple{rShown, &er, c.rOrder}, std::tuple{lShown, &el, c.lOrder}}) {
            // outline points in lime, a few around the shape
            int limeHits = 0;
            // Steps of six over 71 points take 12 samples, the same number as (71 + 5) / 6 in
            // whole numbers. A shown side must hit all 12 and a hidden side none.
            for (std::size_t k = 0; k < e->points.size(); k += 6)
                limeHits += near(img, e->points[k], Lime);
            EXPECT_EQ(limeHits, shown ? int((e->points.size() + 5) / 6) : 0);
            // the pupil circle's rim (black) and the blank centre mark (red)
            if (shown) {
                // The rim is 5 pixels from the pupil at whatever zoom. It is tested just for a
                // shown side, because the dotted centre lines are black too and could be met near
                // a hidden one.
                EXPECT_TRUE(near(img, e->pupil + QPoint(0, -5), Black));
            }
            EXPECT_EQ(near(img, e->blank + QPoint(0, 2), Red), shown);
            const QByteArray text(order);
            if (shown && !text.isEmpty()) {
                // The first two characters are the diameter: "65 mm" gives 65, "7" gives 7 and
                // "80x" gives 80.
                const double d = text.left(2).toDouble();
                const double rx = roundEven(d / 2 * c.zoom);
                // An elliptical blank is 5 mm smaller in its vertical half axis, taken off before
                // scaling. For "80x" at zoom 3.5 that is rx = 140 and ry = 35 * 3.5 = 122.5,
                // rounded to 122.
                ordered.push_back({e->blank, rx, c.elliptical == 1 ? roundEven((d / 2 - 5) * c.zoom) : rx});
            }
        }
        // the ordered blanks: every silver pixel on one of their rims, each rim well covered
        const auto [on, off] = rimCount(img, ordered, Silver);
        EXPECT_EQ(off, 0);
        for (std::size_t i = 0; i < ordered.size(); ++i)
            EXPECT_GT(on[i], int(ordered[i].rx)) << i;
        // the minimal blanks (black, dash-dot-dot) through the farthest point
        std::vector<Rim> minimal;
        for (const auto &[shown, e] : {std::pair{rShown, &er}, std::pair{lShown, &el}}) {
            if (!shown)
                continue;
            const double a = c.elliptical == 1 ? EllipticBlankRadius(e->dx, e->dy) : e->D;
            minimal.push_back({e->blank, roundEven(a * c.zoom),
                               c.elliptical == 1 ? roundEven((a - 5) * c.zoom) : roundEven(a * c.zoom)});
        }
        // Black away from these rims is expected, since the pupil circles and the centre lines
        // have that colour as well.
        const auto [onMin, offMin] = rimCount(img, minimal, Black);
        for (std::size_t i = 0; i < minimal.size(); ++i)
            EXPECT_GT(onMin[i], int(minimal[i].rx)) << "minimal " << i;
        // the round right hole in blue, the slot's ends in red
        const QPoint rHole(er.box.x() + int(roundEven(-20 * c.zoom * F)), er.box.y() - int(roundEven(c.zoom * 3)));
        const int q = int(roundEven(c.zoom * 2.4 / 2));
        EXPECT_EQ(near(img, rHole + QPoint(0, q), Blue), rShown);
        const QPoint slotEnd(er.box.x() + int(roundEven(20 * c.zoom * F)), er.box.y() - int(roundEven(c.zoom * 2)));
        // The slot is 2 mm wide, so its edge lies 1 mm, or zoom pixels, above the end point.
        EXPECT_EQ(near(img, slotEnd + QPoint(0, -int(roundEven(c.zoom)) ), Red), rShown);
        const QPoint lHole(el.box.x() + int(roundEven(19 * c.zoom * F)), el.box.y() - int(roundEven(c.zoom * -3)));
        EXPECT_EQ(near(img, lHole + QPoint(0, int(roundEven(c.zoom * 1.5))), Blue), lShown);
        // the side labels: "R" right unless mirrored
        const auto dark = [&](QRect r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(img.pixel(x, y)) < 100)
                        return true;
            return false;
        };
        EXPECT_TRUE(dark(QRect(img.width() - 20, img.height() - 30, 15, 20)));
        EXPECT_TRUE(dark(QRect(20, img.height() - 30, 15, 20)));
    }
}

TEST_F(TraceDrawing, TheLogOfAFirstAndASecondDrawingOfOneRecord)
{
    const std::vector<double> right = outline(25, 20, 36);
    const QString record = hexRecord(sideBlock('R', right) + sideBlock('L', right));
    put(BoxingDBLId, 18.0);
    put(TracerBinaryId, record);
    // With the left side hidden its PD and H remain 0.00 in the second log, although its first
    // radius is still logged.
    put(RShowId, 1);
    put(LShowId, 0);
    put(ZoomId, 3.0);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    const BoxSize box = MeasureTraceBoxing(record.toLatin1(), {});
    // Numbers are padded to six characters, so 50 becomes " 50.00". That is why the texts joined
    // with V have no blank after the colon or slash.
    const auto V = [](double v) { return FloatToStrFixed(v, 6, 2); };
    // The order is the order of the work: the values as given, the measuring of the empty box with
    // one entry pair per radius line, the defaults, then the drawing of both sides.
    const QStringList first = {
        u"Boxing A   :  0.00"_s, u"Boxing B   :  0.00"_s, u"Boxing DBL : 18.00"_s, u"PD R       :  0.00"_s,
        u"H R        :  0.00"_s, u"PD L       :  0.00"_s, u"H L        :  0.00"_s,
        u"Boxings are empty, getting them from OMA data..."_s,
        u"Getting one Tracer String ...."_s, u"First Radius :  25.00"_s,
        u"Getting one Tracer String ...."_s, u"First Radius :  25.00"_s,
        u"Boxings are :"_s + V(box.width) + u"/"_s + V(box.height),
        u"PD is empty, setting to "_s + V(box.width / 2 + 9), u"H is empty, setting to "_s + V(box.height / 2),
        u"First Radius Side R :  25.00"_s, u"First Radius Side L :  25.00"_s};
    QStringList lines = memoLines();
    ASSERT_EQ(lines.size(), first.size()) << lines.join(u'|').toStdString();
    // Only the end of a line is compared, as something precedes the message. The leading blank
    // makes sure the whole message is matched.
    for (int i = 0; i < first.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(u" "_s + first[i])) << lines[i].toStdString();

    // the second drawing starts from the measured box and the defaults
    ASSERT_EQ(call(DrawShapeId), S_OK);
    // The memo keeps growing, so the lines of the first drawing are cut off. The measuring and
    // default lines are missing this time because box, PD and H are no longer zero.
    lines = memoLines().mid(first.size());
    const QStringList second = {u"Boxing A   :"_s + V(box.width), u"Boxing B   :"_s + V(box.height),
                                u"Boxing DBL : 18.00"_s,
                                u"PD R       :"_s + V(box.width / 2 + 9), u"H R        :"_s + V(box.height / 2),
                                u"PD L       :  0.00"_s, u"H L        :  0.00"_s,
                                u"First Radius Side R :  25.00"_s, u"First Radius Side L :  25.00"_s};
    ASSERT_EQ(lines.size(), second.size()) << lines.join(u'|').toStdString();
    for (int i = 0; i < second.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(u" "_s + second[i])) << lines[i].toStdString();
}

TEST_F(TraceDrawing, AnEmptyRecordDrawsTheCrossAndClearsTheBox)
{
    // Nonzero values go in first; otherwise the zeros read back later would prove nothing.
    for (DispId id : {BoxingDBLId, RPDId, LPDId, RHId, LHId})
        put(id, 12.5);
    put(ZoomId, 4.0);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    for (DispId id : {BoxingAId, BoxingBId, BoxingDBLId, RPDId, LPDId, RHId, LHId})
        EXPECT_EQ(get(id).toDouble(), 0.0) << id;
    EXPECT_TRUE(memoLines().isEmpty());
    const QImage img = picture();
    int black = 0, other = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            // Black is accepted on the middle row and column alone. Black elsewhere, or another
            // colour than white, counts as other, so even a side label would fail the test.
            if (p == Black)
                ((x == img.width() / 2 || y == img.height() / 2) ? black : other)++;
            else if (p != 0xFFFFFF)
                ++other;
        }
    // A quarter of the combined length of both lines is enough, since the dots leave gaps.
    EXPECT_GT(black, (img.width() + img.height()) / 4) << "dotted centre lines";
    EXPECT_EQ(other, 0);
}

TEST_F(TraceDrawing, EngravingLinesRiseFromTheShownBoxCentres)
{
    const std::vector<double> r = outline(25, 20, 36);
    put(BoxingDBLId, 18.0);
    put(TracerBinaryId, hexRecord(sideBlock('R', r) + sideBlock('L', r)));
    put(RShowId, 1);
    put(LShowId, 1);
    put(ZoomId, 2.0);
    put(FlipId, 1);
    put(GravId, 90.0);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    const QImage img = picture();
    img.save(artifactPath(u"trace-drawing-engraving.png"_s));
    const double A = get(BoxingAId).toDouble();
    // With A = 50 and zoom 2 this is 18 + 50 = 68 pixels. Mirroring swaps the two centres, so the
    // same two columns are examined either way.
    const int offset = int(roundEven(18 * 2.0 / 2) + roundEven(2.0 * A / 2));
    for (int xs : {img.width() / 2 - offset, img.width() / 2 + offset}) {
        int blue = 0;
        // The line is 60 mm long, 120 pixels at zoom 2, and at 90 degrees it runs straight up.
        const int top = img.height() / 2 - int(std::trunc(60 * 2.0));
        for (int y = top; y < img.height() / 2 - 12; ++y)
            blue += near(img, QPoint(xs, y), Blue);
        EXPECT_GT(blue, (img.height() / 2 - 12 - top) / 3) << xs;
        // near looks one pixel around the point, so the probe is placed three pixels beyond the
        // end to stay clear of it.
        EXPECT_FALSE(near(img, QPoint(xs, top - 3), Blue)) << "60 mm long";
    }
}

TEST_F(TraceDrawing, ZoomZeroAndBadRecordsDrawWithoutFailing)
{
    // One format line followed by 3000 radius lines, to show that repeated lines for the same side
    // are coped with.
    QByteArray thousands;
    for (int i = 0; i < 3000; ++i)
        thousands += "R=" + EncodeDifferentialData(outline(20, 15, 36)) + "\r";
    const struct
    {
        const char *name;
        QByteArray record;
    } cases[] = {
        {"radius line before any format line", "R=" + EncodeDifferentialData(outline(20, 15, 36)) + "\r"},
        {"count zero", sideBlock('R', outline(20, 15, 36), 0)},
        {"count not a number", "TRCFMT=3;abc;E;R;F\rR=" + EncodeDifferentialData(outline(20, 15, 36)) + "\r"},
        {"cut radius line", "TRCFMT=3;36;E;R;F\rR=\xd0"},
        {"garbage", "\x01\x02 ;;; TRCFMT=\rR\r=\rFCRV=ab\r"},
        {"thousands of lines", "TRCFMT=3;36;E;R;F\r" + thousands},
        {"only the left side", sideBlock('L', outline(22, 16, 36))},
    };
    // One control serves all cases, so whatever a bad record leaves behind is the starting state
    // of the next one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(TracerBinaryId, hexRecord(c.record));
        put(RShowId, 1);
        put(LShowId, 1);
        put(BoxingDBLId, 18.0);
        for (double zoom : {0.0, 3.0}) {
            put(ZoomId, zoom);
            // At zoom 3 this hole is 900 pixels to the side and 2700 up, far away from the box.
            call(SetDrillholeId, {u"R"_s, 1, -300.0, 900.0, 4.0, 0.0, 0.0});
            ASSERT_EQ(call(DrawShapeId), S_OK);
            for (DispId id : {BoxingAId, BoxingBId, RCribId, LCribId, DzaId, RPDId, RHId})
                EXPECT_TRUE(std::isfinite(get(id).toDouble())) << id;
        }
    }
    // a side missing from the record: its marks at the canvas origin
    put(TracerBinaryId, hexRecord(sideBlock('L', outline(22, 16, 36))));
    put(ZoomId, 3.0);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    // The pupil circle is centred on the corner pixel, so its upper rim would be at y = -5; the
    // lower rim at y = 5 is the part inside the image.
    EXPECT_TRUE(near(picture(), QPoint(0, 5), Black));
    EXPECT_GT(get(LCribId).toDouble(), 0.0);
    // zoom 0: every mark on its centre, the minimal diameter still in mm
    put(ZoomId, 0.0);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    EXPECT_GT(get(LCribId).toDouble(), 0.0);
    const QImage img = picture();
    // Zoom 0 reduces the offsets to nothing but not the pupil circle, whose 5 pixels do not depend
    // on it.
    EXPECT_TRUE(near(img, QPoint(img.width() / 2, img.height() / 2 - 5), Black)) << "pupil circle on the centre";
}
