/*
 * Draws synthetic outlines with mouse events on a control's image widget and checks the record the
 * control builds from them. A fixture test follows one path: a stroke fills the point list, box
 * values go in through Invoke by dispatch id, method 237 builds, and property 233 gives the record
 * back. The order matters, because a stroke clears the box values set before it. Results are
 * compared as text, as decoded radius tables and as drawn pixels, while a fake message box
 * collects the messages. One test needs no control and checks the radius lookup on hand-made
 * tables.
 */
#include "Controls.h"
#include "DigiShape.h"
#include "ErrorInfo.h"
#include "FakeMessageBox.h"
#include "OmaBuilders.h"
#include "ShapeCapture.h"
#include "ShapeDrawing.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

const QString tooFew = u"Zu wenige Punkte verfügbar für ein zufriedenstellendes Ergebnis. Bitte Fassung ggf. langsamer abtasten."_s;
const QString needBoxing = u"Boxing und Stegbreite benötigt !"_s;

// the outline of a rectangle, a point every 2 pixels
std::vector<QPoint> rectangle(int x0, int y0, int w, int h)
{
    // Each loop stops before its far corner and the next one starts there, so no corner is doubled
    // and the outline stays open by one step. With even sides the count is w + h: 90 x 90 gives 4
    // x 45 = 180 points, which the limit test relies on.
    std::vector<QPoint> p;
    for (int x = x0; x < x0 + w; x += 2)
        p.emplace_back(x, y0);
    for (int y = y0; y < y0 + h; y += 2)
        p.emplace_back(x0 + w, y);
    for (int x = x0 + w; x > x0; x -= 2)
        p.emplace_back(x, y0 + h);
    for (int y = y0 + h; y > y0; y -= 2)
        p.emplace_back(x0, y);
    return p;
}

std::vector<QPoint> circlePoints(int cx, int cy, int r)
{
    std::vector<QPoint> p;
    // One point per degree, 360 in all. The sine is subtracted because y grows downwards on the
    // screen. At radius 120 neighbours lie about 2.1 pixels apart.
    for (int a = 0; a < 360; ++a)
        p.emplace_back(cx + int(std::lround(r * std::cos(a * std::numbers::pi / 180))),
                       cy - int(std::lround(r * std::sin(a * std::numbers::pi / 180))));
    return p;
}

class ScreenShape : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The class is taken by its position in the module's table; the name check below makes a
        // reordered table fail here and not in some later expectation.
        control = new TQVScreenShapeControl(moduleInfo().classes[2]);
        ASSERT_EQ(moduleInfo().classes[2].name, u"TQVScreenShape"_s);
    }
    // The control is given up through its COM reference, not with delete.
    void TearDown() override { control->primaryDispatch()->Release(); }

    // Plays a whole drag: press, one move per point, release. sendEvent delivers synchronously, so
    // the control's points can be read as soon as this returns. The first point is sent twice, as
    // the press and as the first move, yet it is kept once. An empty list is not allowed, since
    // front() and back() are read.
    void stroke(const std::vector<QPoint> &points)
    {
        QWidget *area = control->form()->image();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(points.front()), area->mapToGlobal(QPointF(points.front())),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &down);
        for (const QPoint &p : points) {
            // No button changes during a move, so the causing button is NoButton, while the held
            // buttons still name the left one, as in a real drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), area->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(points.back()), area->mapToGlobal(QPointF(points.back())),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &up);
    }
    HRESULT put(DispId id, const QVariant &v)
    {
        QVariantList a{v};
        return control->Invoke(id, 0, PropertyPut, a, nullptr);
    }
    QVariant get(DispId id)
    {
        QVariantList a;
        QVariant v;
        // EXPECT and not ASSERT: the fatal macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, a, &v), S_OK);
        return v;
    }
    // Sets width, height and bridge, in that order. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void setBox(double a, double b, double dbl)
    {
        ASSERT_EQ(put(228, a), S_OK);
        ASSERT_EQ(put(229, b), S_OK);
        ASSERT_EQ(put(230, dbl), S_OK);
    }
    // S_OK does not mean that a record was built. With missing box values or too few points the
    // call still returns it, and the outcome shows only in the message box and in property 233.
    HRESULT create()
    {
        QVariantList none;
        return control->Invoke(237, 0, Method, none, nullptr);
    }

    FakeMessageBox boxes;
    TQVScreenShapeControl *control = nullptr;
};

} // namespace

TEST_F(ScreenShape, APointNeedsAMoveOfTwoPixelsAndTheBarStopsAt720)
{
    // The distance counts from the last point kept, not from the last event. (11,10) and (11,11)
    // are within one pixel of (10,10) and drop out; (12,10) is two away and stays. (13,13) is one
    // off (12,12) in both directions and drops out, (14,13) is two off in x and stays.
    stroke({{10, 10}, {11, 10}, {11, 11}, {12, 10}, {12, 12}, {13, 13}, {14, 13}});
    EXPECT_EQ(control->points(), (std::vector<QPoint>{{10, 10}, {12, 10}, {12, 12}, {14, 13}}));
    EXPECT_EQ(control->form()->quality()->value(), 4);
    // 1000 points in rows of 300, each two pixels from its neighbour in the row, so none is
    // filtered out. The size of exactly 1000 also shows that a new stroke replaces the four
    // earlier points. The bar stops while the list goes on growing.
    std::vector<QPoint> longStroke;
    for (int i = 0; i < 1000; ++i)
        longStroke.emplace_back(10 + 2 * (i % 300), 10 + 2 * (i / 300));
    stroke(longStroke);
    EXPECT_EQ(control->points().size(), 1000u);
    EXPECT_EQ(control->form()->quality()->value(), 720);
}

TEST_F(ScreenShape, ARectangleBecomesARecordOfTheGivenBox)
{
    // The two scales differ: 200 pixels for 50 mm is 4 pixels per mm, 240 pixels for 48 mm is 5.
    // The scale thus has to come from the given box.
    const struct
    {
        const char *name;
        std::vector<QPoint> points;
        double a, b;
    } cases[] = {{"rectangle 200 x 100", rectangle(100, 100, 200, 100), 50, 25}, {"circle", circlePoints(300, 250, 120), 48, 48}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stroke(c.points);
        setBox(c.a, c.b, 18);
        ASSERT_EQ(create(), S_OK);
        EXPECT_TRUE(boxes.shown().isEmpty());
        const QString record = get(233).toString();
        EXPECT_FALSE(record.isEmpty());
        EXPECT_NEAR(get(228).toDouble(), c.a, 0.6);
        EXPECT_NEAR(get(229).toDouble(), c.b, 0.6);
        EXPECT_TRUE(TracerSideToDigiShape(record.toLatin1(), 'R', 360, false).contains(u"<radius>"_s));
        ASSERT_EQ(control->impl_ClearDrawing(), S_OK);
        EXPECT_EQ(get(233).toString(), record) << "clearing the drawing keeps the record";
        EXPECT_EQ(get(228).toDouble(), 0.0);
    }
}

TEST_F(ScreenShape, TheOtherSideSelectedSwapsTheSidesOfTheRecord)
{
    // an outline that is not symmetric left to right: a triangle
    std::vector<QPoint> triangle;
    // The right angle lies at the lower left: 101 points along the bottom, 100 up the slope to
    // (100,100), 99 down the left side. The 300 points are well above the limit.
    for (int i = 0; i <= 100; ++i)
        triangle.emplace_back(100 + 2 * i, 300);
    for (int i = 1; i <= 100; ++i)
        triangle.emplace_back(300 - 2 * i, 300 - 2 * i);
    for (int i = 1; i < 100; ++i)
        triangle.emplace_back(100, 100 + 2 * i);
    QString records[2];
    // The same outline and box are used twice, so the selected side is the one input that differs
    // between the two records.
    for (int side = 0; side < 2; ++side) {
        control->form()->selectSide(side == 0);
        stroke(triangle);
        setBox(50, 40, 18);
        ASSERT_EQ(create(), S_OK);
        records[side] = get(233).toString();
        ASSERT_FALSE(records[side].isEmpty());
    }
    EXPECT_EQ(TracerSideToDigiShape(records[0].toLatin1(), 'R', 360, false),
              TracerSideToDigiShape(records[1].toLatin1(), 'L', 360, false));
    EXPECT_EQ(TracerSideToDigiShape(records[0].toLatin1(), 'L', 360, false),
              TracerSideToDigiShape(records[1].toLatin1(), 'R', 360, false));
    // Guards the two comparisons above: if both sides of a record were alike, they would hold
    // without any swap.
    EXPECT_NE(TracerSideToDigiShape(records[0].toLatin1(), 'R', 360, false),
              TracerSideToDigiShape(records[0].toLatin1(), 'L', 360, false));
}

TEST_F(ScreenShape, MissingBoxValuesAndTooFewPointsGiveTheirMessageAndNoRecord)
{
    std::vector<QPoint> enough = rectangle(100, 100, 90, 90); // 180 points
    ASSERT_EQ(enough.size(), 180u);
    std::vector<QPoint> short179(enough.begin(), enough.end() - 1);
    std::vector<QPoint> straight;
    for (int i = 0; i < 300; ++i)
        straight.emplace_back(100, 100 + 2 * i);
    // A failing case breaks one condition only, so the table does not say which message wins when
    // both points and box values are missing.
    struct Case
    {
        const char *name;
        std::vector<QPoint> points;
        bool boxAfterStroke;
        double dbl;
        QString message; // empty: a record
    };
    const Case cases[] = {
        {"180 points are enough", enough, true, 18, {}},
        {"179 points are not", short179, true, 18, tooFew},
        {"no bridge", enough, true, 0, needBoxing},
        {"box values set before the stroke are cleared by it", enough, false, 18, needBoxing},
        {"a straight stroke has no width", straight, true, 18, tooFew},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The messages add up over the cases, and the count of exactly one below needs an empty
        // list.
        boxes.clear();
        // Set too early on purpose: the stroke that follows wipes the values, so the build finds
        // none.
        if (!c.boxAfterStroke)
            setBox(50, 40, c.dbl);
        stroke(c.points);
        if (c.boxAfterStroke)
            setBox(50, 40, c.dbl);
        ASSERT_EQ(create(), S_OK);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_FALSE(get(233).toString().isEmpty());
        } else {
            // The caption depends on the message: missing box values are reported as an error, too
            // few points as a notice.
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, c.message);
            EXPECT_EQ(boxes.shown()[0].caption, c.message == needBoxing ? u"Fehler"_s : u"Hinweis"_s);
            // The first case left a record behind, so an empty text here shows that the old one
            // does not survive a failed attempt.
            EXPECT_TRUE(get(233).toString().isEmpty());
        }
    }
    const QString memo = control->form()->memo()->toPlainText();
    EXPECT_TRUE(memo.contains(u"CreateTracerBinary : Start..."_s));
    EXPECT_TRUE(memo.contains(u"CreateTracerBinary : Done."_s));
    EXPECT_TRUE(memo.contains(u"Mouse down Event."_s));
}

TEST(CaptureRadius, OnTheChordOfTheBracketingPairAlongTheRayTheNearerEnd)
{
    // a square of half side 10: at 45 degrees the corner, at 0 the side's middle
    ShapeTable square = {{10, 0}, {10 * std::sqrt(2.0), 45}, {10, 90}, {10 * std::sqrt(2.0), 135},
                         {10, 180}, {10 * std::sqrt(2.0), 225}, {10, 270}, {10 * std::sqrt(2.0), 315}};
    EXPECT_NEAR(CaptureRadiusAt(square, 0), 10, 1e-9);
    EXPECT_NEAR(CaptureRadiusAt(square, 45), 10 * std::sqrt(2.0), 1e-9);
    // The side is the line x = 10, so the ray at 30 degrees meets it at 10 / cos 30 = 11.55.
    // Interpolating the two radii by angle would give 10 + 4.14 x 30 / 45 = 12.76 and fail.
    EXPECT_NEAR(CaptureRadiusAt(square, 30), 10 / std::cos(30 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(CaptureRadiusAt(square, 90), 10, 1e-9);
    EXPECT_NEAR(CaptureRadiusAt(square, 350), 10 / std::cos(10 * std::numbers::pi / 180), 1e-9)
        << "past the last point: the chord from the last to the first";
    // a chord along the searched ray
    ShapeTable ray = {{5, 20}, {9, 20}};
    EXPECT_NEAR(CaptureRadiusAt(ray, 20), 5, 1e-9);
}

TEST_F(ScreenShape, TheRecordOfADrawnRectangleReadsBackAndDrawsARectangle)
{
    stroke(rectangle(100, 100, 200, 100));
    setBox(50, 25, 18);
    ASSERT_EQ(create(), S_OK);
    const QByteArray storage = get(233).toString().toLatin1();
    ASSERT_FALSE(storage.isEmpty());
    // Read back after the build, since the drawing below uses the control's box values and not the
    // 50 and 25 typed in.
    const double a = get(228).toDouble();
    const double b = get(229).toDouble();

    // both sides read back, the left the mirror image of the right: 25 mm
    // at 0 and 180 degrees, 12.5 mm at 90 and 270, the corner at 26.57 degrees
    const DecodedSide right = DecodeTracerSide(storage, 'R');
    const DecodedSide left = DecodeTracerSide(storage, 'L');
    ASSERT_GT(right.points, 0);
    ASSERT_EQ(left.points, right.points);
    const int n = right.points;
    for (const int quarter : {0, 1, 2, 3}) {
        const int k = quarter * n / 4;
        EXPECT_NEAR(right.table[k].Radius, quarter % 2 ? 12.5 : 25, 0.4) << k;
        // Mirroring left to right turns an angle into 180 degrees minus it, in table steps n/2 -
        // k. The added n keeps the index from going negative: k = 3n/4 gives 3n/4 again, so the
        // bottom stays the bottom, while k = 0 gives n/2.
        EXPECT_NEAR(left.table[(n / 2 + n - k) % n].Radius, right.table[k].Radius, 0.011) << k;
    }

    // drawn at 4 pixels per mm, centres at 320 +- (36 + 100)
    QImage image(640, 200, QImage::Format_RGB32);
    // The 36 is half the 18 mm bridge and the 100 half the 50 mm width, both times 4. The drawing
    // takes the record in its unscrambled form, unlike DecodeTracerSide above.
    DrawTracerShapes(image, UnscrambleHex(storage), {}, {}, true, true, a, b, 18, 4, false);
    EXPECT_TRUE(image.save(artifactPath(u"screenshape-rectangle-record.png"_s)));
    const QRgb lime = qRgb(0, 255, 0);
    // Accepts a lime pixel up to 3 pixels away, 0.75 mm at this scale, to allow for the pixel
    // steps of the stroke. The points tried stay far enough inside the image for the whole 7 x 7
    // square.
    auto limeNear = [&](QPoint p) {
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                if (image.pixel(p + QPoint(dx, dy)) == lime)
                    return true;
        return false;
    };
    for (const QPoint centre : {QPoint(320 + 136, 100), QPoint(320 - 136, 100)}) {
        SCOPED_TRACE(centre.x());
        // the four edges' middles, and points of the long edges where an
        // ellipse of the same box would already have turned inwards
        for (const QPoint edge : {QPoint(100, 0), QPoint(-100, 0), QPoint(0, 50), QPoint(0, -50), QPoint(70, 50),
                                  QPoint(-70, -50), QPoint(-70, 50), QPoint(70, -50)})
            EXPECT_TRUE(limeNear(centre + edge)) << edge.x() << "," << edge.y();
        // At x = 70 an ellipse with half axes 100 and 50 has y = 50 x sqrt(1 - 0.49) = 35.7, about
        // 14 pixels inside the rectangle's edge and so beyond the reach of limeNear.
        EXPECT_NE(image.pixel(centre + QPoint(70, 36)), lime) << "where the ellipse would pass";
    }
}
