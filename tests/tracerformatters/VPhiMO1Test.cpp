// The MO1 record, read back by a small reader of the record's layout written
// for this test: the fixed fields, the polar table, both shapes rebuilt from
// their start point and steps, and the measured fields.
#include "VPhiMO1.h"
#include "FormatterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What a receiving device makes of an MO1 record.
struct Mo1Reader
{
    struct Point
    {
        int x, y;
    };

    explicit Mo1Reader(const QByteArray &record)
        : bytes(record)
    {
    }

    QByteArray field(int offset, int length) const { return bytes.mid(offset, length); }
    // toInt gives 0 for text that is not a number, so a malformed field shows up as a wrong value
    // and not as an error.
    int number(int offset, int length) const { return field(offset, length).toInt(); }
    int int16(int offset) const
    {
        // The low byte comes first: B8 0B reads as 0x0BB8 = 3000. The bytes go through uint8
        // because a plain char may be signed and would smear its sign over the high byte. The
        // outer cast brings back the sign of the whole number.
        return std::int16_t(std::uint16_t(std::uint8_t(bytes[offset]) | (std::uint8_t(bytes[offset + 1]) << 8)));
    }

    // Block at 433 (right) or 2239 (left): x and y of point 0, then 800
    // signed steps of each.
    std::vector<Point> shape(int block) const
    {
        // A block holds x in two bytes, 800 x steps, y in two bytes and 800 y steps, 1604 bytes in
        // all. The right block thus ends at 2036, just before the number at 2037.
        std::vector<Point> points;
        int x = int16(block), y = int16(block + 802);
        points.push_back({ x, y });
        for (int p = 1; p <= 800; ++p) {
            // Each step is one signed byte, -128 to 127, and the points are running sums. A step
            // that does not fit displaces all points after it, not just its own.
            x += std::int8_t(bytes[block + 1 + p]);
            y += std::int8_t(bytes[block + 803 + p]);
            points.push_back({ x, y });
        }
        return points;
    }
    static int width(const std::vector<Point> &points)
    {
        // The extremes are taken from the rebuilt points, so the result includes whatever the
        // stored steps lost. The list must not be empty, which holds for the 801 points of a
        // block.
        const auto [lo, hi]
            = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; });
        return hi->x - lo->x;
    }
    static int height(const std::vector<Point> &points)
    {
        const auto [lo, hi]
            = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
        return hi->y - lo->y;
    }

    // Held by value, so a reader made from a temporary record stays usable.
    QByteArray bytes;
};

// The tracer type is set on the formatter before the record is built; the shape's own type is left
// alone.
QByteArray mo1(TraceShape &shape, int tracerType = -1)
{
    VPhiMO1 formatter(nullptr);
    formatter.TracerTyp = tracerType;
    return build(formatter, shape);
}

TEST(VPhiMO1, FixedFieldsOfTheTemplate)
{
    auto shape = circle(400, 2500);
    const Mo1Reader r(mo1(*shape));
    // The reader indexes bytes without a range check, so the test stops here if the record has
    // another length.
    ASSERT_EQ(r.bytes.size(), 4627);
    struct Field
    {
        int offset;
        QByteArray text;
    };
    // The long zero runs fill the space between the blocks: 200 bytes from 2039 reach up to 2239,
    // where the left block starts, and 200 from 3845 reach the "0" at 4045. The last entry ends at
    // 4617 + 10 = 4627, the end of the record.
    const Field fields[] = {
        { 252, QByteArray(28, '0') },
        { 280, "1" },
        { 293, QByteArray(15, '0') },
        { 308, "MD" },
        { 311, "00000" },
        { 316, "+0000" },
        { 321, "0000" },
        { 325, "2P3" },
        { 350, "1" },
        { 351, "+000+000+000+000" },
        { 367, QByteArray(30, '0') },
        { 397, QByteArray(1, '\0') },
        { 398, "+0000" },
        { 403, "0000" },
        { 407, "2" },
        { 416, "10" },
        { 418, "010100" },
        { 424, "1200" },
        { 428, "00000" },
        { 2039, QByteArray(200, '\0') },
        { 3845, QByteArray(200, '\0') },
        { 4045, "0" },
        { 4046, QByteArray(511, '\0') },
        { 4557, "0103" },
        { 4581, "0101001159" },
        { 4591, "0101001159" },
        { 4601, "+000+000+000+000" },
        { 4617, "**1+000FIN" },
    };
    for (const Field &f : fields)
        EXPECT_EQ(r.field(f.offset, int(f.text.size())), f.text) << f.offset;
    EXPECT_EQ(r.int16(2037), 1200);
    EXPECT_EQ(r.int16(3843), 1200);
}

TEST(VPhiMO1, PolarEntries)
{
    auto shape = circle(400, 2500);
    // Each radius reveals its own index, so the value in a slot shows which j was kept there.
    for (int j = 0; j < 128; ++j)
        shape->right128[j] = 2000 + j;
    shape->right128[3] = 987; // slot 0 keeps j = 3
    shape->right128[127] = -7; // slot 1 keeps j = 127
    shape->right128[7] = 45; // slot 35 keeps j = 7
    const Mo1Reader r(mo1(*shape));
    // An entry is four characters of angle in tenths of a degree and three of radius. j stands for
    // j · 3600 / 128: j = 3 gives 84.375, cut to 0084, and j = 127 gives 3571. Index j goes to
    // slot 36 - 36 · j / 128, or to slot 0 when the quotient is 0.
    EXPECT_EQ(r.field(0, 7), "0084987");
    EXPECT_EQ(r.field(7, 7), "3571-07");
    EXPECT_EQ(r.field(245, 7), "0196045");
    int previous = 3600;
    for (int slot = 1; slot < 36; ++slot) {
        const int angle = r.number(7 * slot, 4);
        EXPECT_LT(angle, previous) << "angles fall from slot 1 to slot 35";
        // The angle is that of the kept j and not a round one for the slot. Slot 27 keeps j = 35
        // and so holds 984, not 900.
        EXPECT_NE(angle % 100, 0) << slot;
        previous = angle;
    }
    // slot 2 keeps j = 124 (36·124/128 = 34): 2124 written with three characters
    EXPECT_EQ(r.field(14, 7), "3487212");
}

TEST(VPhiMO1, CircleOfRadius3000)
{
    auto shape = circle(400, 3000);
    const Mo1Reader r(mo1(*shape));
    for (const int block : { 433, 2239 }) {
        SCOPED_TRACE(block);
        const std::vector<Mo1Reader::Point> points = r.shape(block);
        EXPECT_NEAR(points[0].x, 3000, 2) << "near 180°, the cosine's sign turned";
        // Index 199 of 400 is 179.1°, and 3000 · sin 179.1° = 47.1.
        EXPECT_NEAR(points[0].y, 47, 1) << "at 179.1°: k = 400 falls on index 199";
        for (size_t p = 1; p < points.size(); ++p) {
            // Neighbouring radii lie about 47 apart on this circle, so the steps fit into one byte
            // and the outline can be rebuilt without loss.
            ASSERT_LE(std::abs(points[p].x - points[p - 1].x), 127) << p;
            ASSERT_NEAR(std::hypot(points[p].x, points[p].y), 3000, 2) << p;
        }
    }
    const std::vector<Mo1Reader::Point> right = r.shape(433);
    const int width = Mo1Reader::width(right), height = Mo1Reader::height(right);
    EXPECT_NEAR(width, 6000, 2);
    EXPECT_NEAR(height, 6000, 2);
    // Width and height are each stored three times, and all copies must agree with the outline a
    // reader rebuilds.
    for (const int offset : { 285, 338, 408 })
        EXPECT_EQ(r.number(offset, 4), width) << offset;
    for (const int offset : { 289, 342, 412 })
        EXPECT_EQ(r.number(offset, 4), height) << offset;
}

TEST(VPhiMO1, TracedSideRunsFrom180DegreesDownwards)
{
    auto shape = shapeOf(400, [](int, int i) { return ellipseRadius(2600, 1750, i, 400); });
    const std::vector<Mo1Reader::Point> points = Mo1Reader(mo1(*shape)).shape(433);
    // the record's x is -cos: the traced angle is that of (-x, y)
    const auto angleOf = [](Mo1Reader::Point p) { return std::atan2(p.y, -p.x) * 180.0 / M_PI; };
    EXPECT_NEAR(angleOf(points[0]), 179.1, 0.05) << "k = 400 falls on index 199";
    double turned = 0;
    for (size_t p = 1; p < points.size(); ++p) {
        double step = angleOf(points[p]) - angleOf(points[p - 1]);
        // atan2 jumps from -180° to 180° where the outline crosses that line. Adding or taking off
        // a full turn makes the step there as small as its neighbours, so the sum counts the real
        // rotation.
        step += step > 180 ? -360 : step < -180 ? 360 : 0;
        ASSERT_LE(step, 0) << "point " << p; // 801 points of 400 radii repeat some
        turned += step;
    }
    // The last point is k = 401, which falls on index 200, or 180°. From 179.1° downwards to there
    // is 359.1°.
    EXPECT_NEAR(turned, -359.1, 0.05) << "once round, downwards, to 180°";
}

TEST(VPhiMO1, MissingSideIsTheOtherMirroredInTracedOrder)
{
    for (const int sides : { 2, 1 }) {
        SCOPED_TRACE(sides);
        // The bump on the first quarter breaks the symmetry of the ellipse. Without it, a side
        // copied in the wrong direction or not mirrored would look the same.
        auto shape = shapeOf(
            400, [](int, int i) { return ellipseRadius(2600, 1750, i, 400) + (i < 100 ? 100 : 0); }, sides);
        const Mo1Reader r(mo1(*shape));
        const int traced = sides == 2 ? 2239 : 433, mirrored = sides == 2 ? 433 : 2239;
        const std::vector<Mo1Reader::Point> t = r.shape(traced), m = r.shape(mirrored);
        for (int k = 0; k <= 800; ++k) {
            // the traced block holds k at point (1201 - k) mod 801, the mirrored one at k
            const Mo1Reader::Point a = t[size_t((1201 - k) % 801)], b = m[size_t(k)];
            // Mirroring turns the sign of x and keeps y. For k = 0 the traced point is 1201 mod
            // 801 = 400, and for k = 400 it is point 0.
            ASSERT_NEAR(b.x, -a.x, 1) << k;
            ASSERT_NEAR(b.y, a.y, 1) << k;
        }
    }
}

TEST(VPhiMO1, MeasuredFieldsFollowTheStoredSteps)
{
    // a radius jump of 900 makes steps beyond one byte: the width written is
    // the one a reader rebuilds, not the traced one
    auto shape = shapeOf(400, [](int, int i) { return i < 200 ? 3000 : 2100; });
    const Mo1Reader r(mo1(*shape));
    const std::vector<Mo1Reader::Point> right = r.shape(433);
    EXPECT_EQ(r.number(285, 4), Mo1Reader::width(right));
    EXPECT_EQ(r.number(289, 4), Mo1Reader::height(right));
    EXPECT_EQ(r.number(408, 4), Mo1Reader::width(right));

    // a width of five digits keeps its first four
    auto wide = circle(400, 6000);
    // The circle is 12000 wide, so the field holds "1200". Dividing the rebuilt width by 10 drops
    // the same last digit.
    const Mo1Reader w(mo1(*wide));
    EXPECT_EQ(Mo1Reader::width(w.shape(433)) / 10, w.number(285, 4));
}

TEST(VPhiMO1, NumberFields)
{
    struct Case
    {
        const char *name;
        int sides, traceType, tracerType;
        float circR, circL, dbl;
        QByteArray kind, circs, dblText, type;
    };
    // Reals are written times 100 without a point and cut to the field: 1234.5 gives 123450 and
    // then "12345", and a DBL of 100 gives "1000". A side not marked present takes the other
    // side's circumference, so with no side at all the two values change places. The type is
    // written as tracer type plus 42, so 31 gives 73.
    const Case cases[] = {
        { "both sides, frame", 3, 0, 31, 150.125f, 148.6f, 18.25f, "3", "1501214860", "1825", "000073" },
        { "pattern", 3, 1, 10, 150.0f, 149.0f, 0, "0", "1500014900", "0000", "000052" },
        { "demo lens", 3, 2, -1, 0, 0, 100.0f, "0", "0000000000", "1000", "000041" },
        { "right only", 1, 0, 0, 150.0f, 140.0f, 18.0f, "3", "1500015000", "1800", "000042" },
        { "left only", 2, 0, 0, 150.0f, 140.0f, 18.0f, "3", "1400014000", "1800", "000042" },
        { "no side", 0, 0, 0, 150.0f, 140.0f, 18.0f, "3", "1400015000", "1800", "000042" },
        { "wide circumference", 3, 0, 999958, 1234.5f, -0.5f, -1.0f, "3", "12345-0050", "-100", "1000000" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = circle(400, 2500, c.sides);
        shape->traceType = c.traceType, shape->circRight = c.circR, shape->circLeft = c.circL, shape->dbl = c.dbl;
        const Mo1Reader r(mo1(*shape, c.tracerType));
        ASSERT_EQ(r.bytes.size(), 4627);
        EXPECT_EQ(r.field(310, 1), c.kind);
        EXPECT_EQ(r.field(328, 10), c.circs);
        EXPECT_EQ(r.field(281, 4), c.dblText);
        EXPECT_EQ(r.field(346, 4), c.dblText);
        // The field is 14 spaces and six characters. 999958 + 42 = 1000000 has seven digits, and
        // only the first six remain.
        EXPECT_EQ(r.field(4561, 20), QByteArray(14, ' ') + c.type.left(6));
        // The closing mark must stay at the end even when a number was too wide for its field.
        EXPECT_TRUE(r.bytes.endsWith("FIN"));
    }
}

} // namespace
