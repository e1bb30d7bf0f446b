// The 1024-point text: field positions, the linear resampling with its
// rounding and wrap, the mirrored series of a missing side, the fields cut
// to their width.
#include "V1024.h"
#include "FormatterFixtures.h"

#include <gtest/gtest.h>

namespace {

// Field k (0..1023) of the right (side 0) or left (side 1) series.
int point(const QByteArray &out, int side, int k)
{
    const QByteArray field = out.mid(side * 5120 + k * 5, 5);
    EXPECT_EQ(field.at(4), ';') << side << " " << k;
    return field.left(4).toInt();
}

TEST(V1024, LayoutAndLengths)
{
    auto shape = circle(512, 2500);
    shape->traceType = 1;
    V1024 formatter(nullptr);
    const QByteArray out = build(formatter, *shape);
    ASSERT_EQ(out.size(), 10299);
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ(out.mid(k * 5, 5), "2500;") << k;
    EXPECT_EQ(out.mid(10240, 2), "P;");
    EXPECT_EQ(out.mid(10242), QByteArray("0000;").repeated(9) + "00000;00000;");
    shape->traceType = 0;
    EXPECT_EQ(build(formatter, *shape).mid(10240, 2), "F;");
}

TEST(V1024, ResamplingRoundsHalfUpAndWrapsToTheFirstRadius)
{
    // 512 radii rising by 10: the odd points fall half-way between two radii
    auto shape = shapeOf(512, [](int side, int i) { return 1000 + 10 * i + side; });
    V1024 formatter(nullptr);
    const QByteArray out = build(formatter, *shape);
    EXPECT_EQ(point(out, 0, 0), 1000);
    EXPECT_EQ(point(out, 0, 1), 1005);
    EXPECT_EQ(point(out, 0, 2), 1010);
    EXPECT_EQ(point(out, 1, 1), 1006) << "1001 and 1011: 1006.0 + 0.5 cut";
    // the last point lies between the last radius (6110) and the first (1000)
    EXPECT_EQ(point(out, 0, 1023), 3555);

    // 768 radii: fractions of 0.75, 0.5, 0.25 in turn; + 0.5 before cutting
    auto thirds = shapeOf(768, [](int, int i) { return i % 2 ? 1001 : 1000; });
    const QByteArray t = build(formatter, *thirds);
    EXPECT_EQ(point(t, 0, 0), 1000); // index 0, fraction 0
    EXPECT_EQ(point(t, 0, 1), 1001); // index 0, 0.75: 1000.75 + 0.5
    EXPECT_EQ(point(t, 0, 2), 1001); // index 1, 0.5: 1000.5 + 0.5
    EXPECT_EQ(point(t, 0, 3), 1000); // index 2, 0.25: 1000.25 + 0.5
}

TEST(V1024, MissingSideIsTheOtherOneMirrored)
{
    const auto radius = [](int side, int i) { return side == 0 ? 0 : 2000 + i; };
    struct Case
    {
        int sides;
        int tracedSide; // the series taken as traced
    };
    for (const Case c : { Case { 2, 1 }, Case { 1, 0 } }) {
        SCOPED_TRACE(c.sides);
        auto shape = shapeOf(
            1024, [&](int side, int i) { return radius(side == c.tracedSide ? 1 : 0, i); }, c.sides);
        V1024 formatter(nullptr);
        const QByteArray out = build(formatter, *shape);
        const int other = 1 - c.tracedSide;
        for (int k = 0; k < 1024; ++k)
            ASSERT_EQ(point(out, c.tracedSide, k), 2000 + k) << k;
        EXPECT_EQ(point(out, other, 0), point(out, c.tracedSide, 512));
        EXPECT_EQ(point(out, other, 512), point(out, c.tracedSide, 0));
        EXPECT_EQ(point(out, other, 513), point(out, c.tracedSide, 1023));
        EXPECT_EQ(point(out, other, 256), point(out, c.tracedSide, 256)) << "90° lies on the mirror axis";
    }
    auto none = circle(400, 2500, 0);
    V1024 formatter(nullptr);
    const QByteArray out = build(formatter, *none);
    EXPECT_EQ(out.left(10240), QByteArray("0000;").repeated(2048));
}

TEST(V1024, TenthsAndHundredthsFields)
{
    struct Case
    {
        float value;
        const char *tenths; // value × 10 + 0.49, cut
        const char *hundredths; // value × 100 + 0.49, cut
    };
    const Case cases[] = {
        { 0.0f, "0000;", "00000;" }, { 5.0f, "0050;", "00500;" }, { 4.25f, "0042;", "00425;" },
        { 4.26f, "0043;", "00426;" }, // 42.6 + 0.49
        { 52.999f, "0530;", "05300;" }, { 99.95f, "0999;", "09995;" },
        { 1000.0f, "1000;", "10000;" }, // 10000 and 100000 keep their first four and five digits
        { 1234.5f, "1234;", "12345;" }, // 12345 keeps four
        { 150.125f, "1501;", "15012;" }, // 15012.5 + 0.49 stays below 15013
        { -3.0f, "-029;", "-0299;" }, // -29.51 cut toward zero
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        auto shape = circle(400, 2500);
        shape->ztiltRight = shape->ztiltLeft = shape->fcrvRight = shape->fcrvLeft = c.value;
        shape->hboxRight = shape->hboxLeft = shape->vboxRight = shape->vboxLeft = shape->dbl = c.value;
        shape->circRight = shape->circLeft = c.value;
        V1024 formatter(nullptr);
        const QByteArray out = build(formatter, *shape);
        ASSERT_EQ(out.size(), 10299);
        EXPECT_EQ(out.mid(10242, 45), QByteArray(c.tenths).repeated(9));
        EXPECT_EQ(out.mid(10287, 12), QByteArray(c.hundredths).repeated(2));
    }
}

TEST(V1024, FieldOrder)
{
    auto shape = circle(400, 2500);
    shape->ztiltRight = 0.1f, shape->ztiltLeft = 0.2f, shape->fcrvRight = 0.3f, shape->fcrvLeft = 0.4f;
    shape->hboxRight = 0.5f, shape->hboxLeft = 0.6f, shape->vboxRight = 0.7f, shape->vboxLeft = 0.8f;
    shape->dbl = 0.9f, shape->circRight = 0.01f, shape->circLeft = 0.02f;
    V1024 formatter(nullptr);
    EXPECT_EQ(build(formatter, *shape).mid(10240), "F;0001;0002;0003;0004;0005;0006;0007;0008;0009;00001;00002;");
}

} // namespace
