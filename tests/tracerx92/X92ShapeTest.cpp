/*
 * Checks how an answer is decoded into radii, boxes, circumferences, Z values, front curve and
 * tilt, and when inconsistent data are refused. Records varied from one two-sided base describe
 * the contours from which the simulator builds its answer; run() brings that answer into the
 * driver and shape() decodes it. Most expected figures are calculated here from the same ellipses,
 * spheres and planes. A radius list covers one full turn from angle 0, in hundredths, so a
 * permitted difference of 2 means two hundredths.
 */
#include "X92Fixture.h"

#include <cstring>
#include <functional>

namespace {

using X92Shape = X92Test;

constexpr double TwoPi = 2 * M_PI;

// The unnamed namespace keeps this copy from clashing at link time with a function of the same
// name in another test.
QJsonObject with(QJsonObject record, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

QJsonObject without(QJsonObject record, const char *key)
{
    record.remove(QLatin1StringView(key));
    return record;
}

// The shift makes opposite radii unequal, which lets the mirroring rows tell a mirrored side from
// a copied one.
QJsonObject offCentre(double a, double b, double cx, double cy)
{
    QJsonObject shape = ellipse(a, b, {}, 0.001);
    shape.insert(QStringLiteral("cx"), cx);
    shape.insert(QStringLiteral("cy"), cy);
    return shape;
}

// The largest distance between the radii of a side and the ellipse.
int worstRadius(const std::int32_t *radii, int count, double a, double b, double cx = 0, double cy = 0)
{
    // Point i of count lies at the angle 2 pi i / count: i = 256 of 1024 and i = 32 of 128 are
    // both a quarter turn, so one check serves the full lists and the 128 slots.
    int worst = 0;
    for (int i = 0; i < count; ++i)
        worst = std::max(worst, int(std::lround(std::abs(radii[i] - ellipseRadius(a, b, TwoPi * i / count, cx, cy)))));
    return worst;
}

bool onlyTracerType(const TraceShape &s)
{
    auto copy = std::make_unique<TraceShape>();
    copy->clear();
    copy->tracerType = s.tracerType;
    // The whole record is compared byte by byte, so a single other field filled before the refusal
    // fails the check; the type is copied first as the one permitted difference.
    return std::memcmp(copy.get(), &s, sizeof s) == 0;
}

TEST_F(X92Shape, CircleAndEllipsesComeBackWithinTwoHundredths)
{
    struct Case
    {
        const char *name;
        double a, b, start;
    };
    const Case cases[] = {
        {"circle", 2000, 2000, 0},
        {"ellipse", 2500, 1800, 0.002},
        {"flat ellipse off the grid", 2700, 1200, -0.0031},
    };
    for (const Case &c : cases) {
        // In each row the left ellipse differs from the right one, such as 2300 by 2000 beside the
        // circle of 2000, so swapped sides would not pass.
        const QJsonObject record = with(twoSidedRecord(),
            {{QStringLiteral("right"), ellipse(c.a, c.b, {}, c.start)},
                {QStringLiteral("left"), ellipse(c.b + 300, c.b, {}, c.start)}});
        const X92Outcome outcome = run(x92Session(record));
        ASSERT_TRUE(outcome.simOk) << c.name << ": " << outcome.simErrors.toStdString();
        ASSERT_EQ(outcome.result, 0) << c.name;
        auto s = std::make_unique<TraceShape>();
        ASSERT_EQ(shape(*s), 0) << c.name;
        EXPECT_EQ(s->radiusCount, 1024) << c.name;
        EXPECT_EQ(s->zCount, 0) << c.name;
        // 1 marks the right side as traced and 2 the left; 3 is both.
        EXPECT_EQ(s->sidesPresent, 3) << c.name;
        EXPECT_EQ(s->traceType, 0) << c.name;
        EXPECT_EQ(s->tracerType, 32) << c.name;
        EXPECT_LE(worstRadius(s->rightRadii, 1024, c.a, c.b), 2) << c.name;
        EXPECT_LE(worstRadius(s->leftRadii, 1024, c.b + 300, c.b), 2) << c.name;
        EXPECT_LE(worstRadius(s->right128, 128, c.a, c.b), 2) << c.name;
        EXPECT_NEAR(s->hboxRight, 45.30, 1e-4);
        EXPECT_NEAR(s->hboxLeft, 45.10, 1e-4);
        EXPECT_NEAR(s->vboxRight, 30.20, 1e-4);
        EXPECT_NEAR(s->vboxLeft, 30.00, 1e-4);
        EXPECT_NEAR(s->circRight, 152.3, 1e-4);
        EXPECT_NEAR(s->circLeft, 151.9, 1e-4);
        EXPECT_NEAR(s->dbl, 18.50, 1e-4);

        // decoded afresh from the same answer: the same record
        auto again = std::make_unique<TraceShape>();
        ASSERT_EQ(shape(*again), 0);
        // Decoding must leave the stored answer usable and fill the record the same way again, as
        // the two are compared to the last byte.
        EXPECT_EQ(std::memcmp(s.get(), again.get(), sizeof(TraceShape)), 0) << c.name;
        EXPECT_TRUE(m_sink.take().isEmpty());
    }
}

struct EdgeCase
{
    const char *name;
    QJsonObject record;
    int result;
    QList<X92Event> events; // of GetShape
    // Needed in every row: the loop calls it without a test, and an empty std::function throws
    // when called.
    std::function<void(const TraceShape &)> check;
};

// Sag of a sphere of radius r at distance d from its axis.
double sag(double r, double d)
{
    // Needs d no larger than r, or the root is taken of a negative number. sag(10000, 2500) is
    // about 317.5 and sag(10000, 1800) about 163.3.
    return r - std::sqrt(r * r - d * d);
}

TEST_F(X92Shape, EdgeCases)
{
    const QJsonObject base = twoSidedRecord();
    const QJsonObject sphere{{QStringLiteral("sphere"), 10000}};
    auto plane = [](double slope) { return QJsonObject{{QStringLiteral("plane"), slope}}; };
    // The angle of a plane with slope 0.1, about 5.71 degrees.
    const double tilt = std::atan(0.1) * 180 / M_PI;

    const EdgeCase cases[] = {
        {"mode 2: the left side traced, the right one mirrored from it",
            with(base, {{QStringLiteral("mode"), QStringLiteral("2")}, {QStringLiteral("left"), offCentre(2400, 1700, 350, -120)}}), 0, {},
            [](const TraceShape &s) {
                EXPECT_EQ(s.sidesPresent, 2);
                EXPECT_LE(worstRadius(s.leftRadii, 1024, 2400, 1700, 350, -120), 2);
                // Mirroring takes an angle a to pi - a, so index j goes to 512 - j. The 1536 below
                // is 512 plus a full turn and keeps the number from going negative: j = 0 gives
                // 512, j = 256 gives 1280 % 1024 = 256, and j = 1023 gives 513.
                EXPECT_EQ(s.rightRadii[512], s.leftRadii[0]);
                for (int j = 0; j < 1024; ++j)
                    ASSERT_EQ(s.rightRadii[(1536 - j) % 1024], s.leftRadii[j]) << j;
                // the slots come from the left contour at mirrored angles
                for (int i = 0; i < 128; ++i)
                    EXPECT_NEAR(s.right128[i], ellipseRadius(2400, 1700, M_PI - TwoPi * i / 128, 350, -120), 2) << i;
                // The two belong to opposite ends of the shifted ellipse; a slot copied from the
                // left without mirroring would be equal here.
                EXPECT_NE(s.right128[0], s.leftRadii[0]);
            }},
        {"mode 1: the right side traced, the left one mirrored",
            with(base, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("right"), offCentre(2400, 1700, 350, -120)}}), 0, {},
            [](const TraceShape &s) {
                EXPECT_EQ(s.sidesPresent, 1);
                EXPECT_EQ(s.traceType, 0);
                for (int j = 0; j < 1024; ++j)
                    ASSERT_EQ(s.leftRadii[(1536 - j) % 1024], s.rightRadii[j]) << j;
                // The slots follow the right side, which is the traced one here, so they are
                // compared at unmirrored angles.
                EXPECT_LE(worstRadius(s.right128, 128, 2400, 1700, 350, -120), 2);
            }},
        {"mode 0: a pattern, its trace in group 92", with(base, {{QStringLiteral("mode"), QStringLiteral("0")}}), 0, {},
            [](const TraceShape &s) {
                // Mode 0 fills the right side as mode 1 does; traceType is what tells the two
                // apart.
                EXPECT_EQ(s.traceType, 1);
                EXPECT_EQ(s.sidesPresent, 1);
                EXPECT_LE(worstRadius(s.rightRadii, 1024, 2265, 1510), 2);
            }},
        {"group 02 without key 12", without(base, "dbl"), 0, {},
            [](const TraceShape &s) {
                EXPECT_EQ(s.dbl, 0);
                EXPECT_NEAR(s.hboxRight, 45.30, 1e-4);
            }},
        {"key 12 with a star", with(base, {{QStringLiteral("dbl"), QStringLiteral("*")}}), 0, {},
            [](const TraceShape &s) { EXPECT_EQ(s.dbl, 0); }},
        {"numbers with three decimals", with(base, {{QStringLiteral("form"), 3}}), 0, {},
            [](const TraceShape &s) {
                EXPECT_NEAR(s.hboxRight, 45.30, 1e-4);
                EXPECT_NEAR(s.vboxLeft, 30.00, 1e-4);
                EXPECT_NEAR(s.circRight, 152.3, 1e-4);
                EXPECT_NEAR(s.dbl, 18.50, 1e-4);
            }},
        {"a side without box and circumference takes the other's",
            with(base, {{QStringLiteral("hbox"), QJsonArray{45.3, 0}}, {QStringLiteral("circ"), QJsonArray{0, 151.9}},
                           {QStringLiteral("vbox"), QJsonArray{0, 0}}}),
            0, {},
            [](const TraceShape &s) {
                // The pairs in the record are right and left. A side at 0 is filled from the
                // other, each kind of value by itself: the left box comes from the right, the
                // right circumference from the left. With both sides at 0 there is nothing to
                // take, so vbox stays 0.
                EXPECT_NEAR(s.hboxLeft, 45.30, 1e-4);
                EXPECT_NEAR(s.circRight, 151.9, 1e-4);
                EXPECT_EQ(s.vboxRight, 0);
                EXPECT_EQ(s.vboxLeft, 0);
            }},
        {"no FIN", with(base, {{QStringLiteral("fin"), false}}), -276, {{-276, QStringLiteral("Error 276 in Data.")}},
            [](const TraceShape &s) { EXPECT_TRUE(onlyTracerType(s)); }},
        {"a zero byte ahead of the first 00|", with(base, {{QStringLiteral("lead"), QStringLiteral("303000")}}), -176,
            {{-176, QStringLiteral("Error 176 in Data.")}}, [](const TraceShape &s) { EXPECT_TRUE(onlyTracerType(s)); }},
        {"seven neighbours share the nearest point's angle",
            with(base,
                {{QStringLiteral("mode"), QStringLiteral("1")},
                    {QStringLiteral("right"), with(ellipse(2000, 1500, {}, 0.002), {{QStringLiteral("dwell"), QJsonArray{0, 7}}})}}),
            -88, {{-88, QStringLiteral("Shape data inconsistent!")}},
            [](const TraceShape &s) {
                EXPECT_EQ(s.sidesPresent, 1); // what was filled before stays
                EXPECT_NEAR(s.hboxRight, 45.30, 1e-4);
            }},
        {"seven Z points on one angle",
            with(base,
                {{QStringLiteral("mode"), QStringLiteral("1")},
                    {QStringLiteral("right"), with(ellipse(2000, 1500, sphere, 0.002), {{QStringLiteral("zdwell"), QJsonArray{0, 7}}})}}),
            -88, {{-88, QStringLiteral("Z data inconsistent!")}},
            [](const TraceShape &s) { EXPECT_EQ(s.zCount, 1024); }},
        {"six neighbours on one angle still leave a seventh apart",
            with(base,
                {{QStringLiteral("mode"), QStringLiteral("1")},
                    {QStringLiteral("right"), with(ellipse(2000, 1500, {}, 0.002), {{QStringLiteral("dwell"), QJsonArray{0, 5}}})}}),
            0, {}, [](const TraceShape &s) { EXPECT_EQ(s.rightRadii[512], 2000); }},
        {"Z values all equal: no Z values, no front curve, no tilt",
            with(base, {{QStringLiteral("right"), ellipse(2500, 1800)}, {QStringLiteral("left"), ellipse(2500, 1800)}}), 0, {},
            [](const TraceShape &s) {
                EXPECT_EQ(s.zCount, 0);
                EXPECT_EQ(s.fcrvRight, 0);
                EXPECT_EQ(s.fcrvLeft, 0);
                EXPECT_EQ(s.ztiltRight, 0);
                EXPECT_EQ(s.rightZ[0], 0);
                EXPECT_EQ(s.leftZ[700], 0);
            }},
        {"a sphere under an ellipse gives the front curve",
            with(base, {{QStringLiteral("right"), ellipse(2500, 1800, sphere, 0.002)}, {QStringLiteral("left"), ellipse(2500, 1800, sphere, 0.002)}}),
            0, {},
            [](const TraceShape &s) {
                EXPECT_EQ(s.zCount, 1024);
                // The ends lie at radius 2500 and the middle at 1800, so the arc has a height h of
                // 317.5 - 163.3, about 154.2. Half the chord is 2500, which makes r about 20342
                // hundredths; divided by 100 that is 203.42, and 525 / 203.42 gives a front curve
                // of about 2.58.
                const double h = sag(10000, 2500) - sag(10000, 1800);
                const double r = (2500.0 * 2500 + h * h) / (2 * h); // circle through both ends and the middle
                EXPECT_NEAR(s.fcrvRight, 525 / (r / 100), 0.05);
                EXPECT_NEAR(s.fcrvLeft, s.fcrvRight, 1e-6);
                EXPECT_EQ(s.ztiltRight, 0);
                EXPECT_NEAR(s.rightZ[0], 1000, 0.5);
                // Index 256 is a quarter turn, where the radius is 1800; Z is lower there than at
                // index 0 by the same 154.2, so about 845.8.
                EXPECT_NEAR(s.rightZ[256], 1000 + sag(10000, 1800) - sag(10000, 2500), 1.5);
            }},
        {"a tilted plane: points on a line give no front curve",
            with(base, {{QStringLiteral("right"), ellipse(2000, 2000, plane(0.1))}, {QStringLiteral("left"), ellipse(2000, 2000, plane(0.1))}}),
            0, {},
            [tilt](const TraceShape &s) {
                EXPECT_EQ(s.zCount, 1024);
                // On a line the height of the arc is 0 and no circle of finite radius fits; the
                // curve is then given as 0.
                EXPECT_EQ(s.fcrvRight, 0);
                EXPECT_EQ(s.fcrvLeft, 0);
                EXPECT_NEAR(s.ztiltRight, tilt, 0.05);
                EXPECT_NEAR(s.ztiltLeft, tilt, 0.05);
            }},
        {"a plane falling the other way gives the same tilt",
            with(base, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("right"), ellipse(2000, 2000, plane(-0.1))}}), 0, {},
            [tilt](const TraceShape &s) {
                EXPECT_NEAR(s.ztiltRight, tilt, 0.05);
                EXPECT_NEAR(s.ztiltLeft, s.ztiltRight, 0.05); // from the mirrored Z values
            }},
        {"a tilt of 35 degrees or more is not taken",
            with(base, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("right"), ellipse(2000, 2000, plane(1.0))}}), 0, {},
            [](const TraceShape &s) {
                // A slope of 1.0 is 45 degrees, over the limit of 35. Only the tilt is dropped:
                // the Z values stay and the result is still 0.
                EXPECT_EQ(s.zCount, 1024);
                EXPECT_EQ(s.ztiltRight, 0);
            }},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const X92Outcome outcome = run(x92Session(c.record));
        ASSERT_TRUE(outcome.simOk) << outcome.simErrors.toStdString();
        // The session must succeed also in the rows that are refused below, as only shape() judges
        // the content.
        ASSERT_EQ(outcome.result, 0);
        auto s = std::make_unique<TraceShape>();
        EXPECT_EQ(shape(*s), c.result);
        EXPECT_EQ(m_sink.take(), c.events);
        EXPECT_TRUE(allFinite(*s));
        c.check(*s);
    }
}

} // namespace
