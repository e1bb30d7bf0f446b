/*
 * Checks WecoTrc's decoding of a complete text record, and its two static helpers directly,
 * without a serial session. The simulator builds a record from options, import feeds it through
 * ImportTracerData, and GetShape sums the samples, rebuilds the outline and fills a TraceShape.
 * Options named "fields" overwrite characters at a byte offset of the record; the left side's
 * fields lie 379 bytes after the right side's, as with 157 and 536 or 498 and 877. Reference
 * outlines are ellipses in hundredths of a millimetre, while circumferences, boxes and depths are
 * in millimetres.
 */
#include "DriverFixture.h"
#include "WecoTrc.h"

#include <cmath>

namespace {

constexpr double Pi2 = 6.283185307179586;

// Half-axis a points to angle 0 and b to 90 degrees: a = 2500 and b = 1800 give 2500 at 0 and 1800
// a quarter turn on.
double ellipseRadius(double a, double b, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return a * b / std::sqrt((b * c) * (b * c) + (a * s) * (a * s));
}

// A record built by the simulated tracer, imported as SetData hands it over.
void import(WecoTrc &driver, const QJsonObject &options)
{
    const QByteArray hex = simRecord("weco_sim", nullptr, options);
    ASSERT_EQ(hex.size(), 2 * WecoTrc::RecordSize);
    driver.TracerTyp = 50;
    ASSERT_EQ(driver.ImportTracerData(hex), 0);
}

// Clears the shape before GetShape fills it, so a refused record cannot hand leftover memory to
// the caller's comparisons.
TraceShape decoded(WecoTrc &driver, int expected = 0)
{
    TraceShape shape;
    shape.clear();
    EXPECT_EQ(driver.GetShape(&shape), expected);
    return shape;
}

// Largest deviation of the right radii from the ellipse 2500 by 1800. It suits only records that
// keep the simulator's default outline.
double worstRadiusError(const TraceShape &s)
{
    double worst = 0;
    for (int i = 0; i < 1000; ++i)
        worst = std::max(worst, std::abs(s.rightRadii[i] - ellipseRadius(2500, 1800, i * Pi2 / 1000)));
    return worst;
}

// With the stylus offset the envelope of 55 mm circles gives the outline
// back; without it the samples are the outline itself and the radii between
// them are interpolated (never the 99 mm of an envelope of radius 0).
TEST(WecoShape, BothOffsetModesGiveTheTracedOutline)
{
    for (bool offset : { true, false }) {
        SCOPED_TRACE(offset ? "55 mm offset" : "no offset");
        WecoTrc driver;
        import(driver, QJsonObject { { QStringLiteral("offset"), offset } });
        const TraceShape s = decoded(driver);
        EXPECT_EQ(s.radiusCount, 1000);
        EXPECT_LT(worstRadiusError(s), 12.0); // hundredths of a millimetre
        for (int i = 0; i < 1000; i += 9)
            EXPECT_EQ(s.leftRadii[(1500 - i) % 1000], s.rightRadii[i]) << i;
        // A slot takes the radius just before its first index, unlike the Nidek decoders. Slot 1
        // begins at 1000 / 128 = 7.8, so its first index is 8 and index 7 is taken; for slot 0 the
        // index before 0 wraps round to 999.
        EXPECT_EQ(s.right128[0], s.rightRadii[999]);
        EXPECT_EQ(s.right128[1], s.rightRadii[7]);
        EXPECT_EQ(s.zCount, 0);
    }
}

TEST(WecoShape, SidesAndWhereTheirValuesComeFrom)
{
    // Both circumference fields are filled in all the rows, in tenths: 1400 is 140.0 mm. A side
    // that was not traced takes the value of the other one, not of its own field.
    struct Case
    {
        const char *name;
        const char *options;
        int sides;
        float circRight, circLeft;
    } cases[] = {
        { "both", R"({"fields": {"498": "1400", "877": "1500"}})", 3, 140.0f, 150.0f },
        { "right only", R"({"sides": "right", "fields": {"498": "1400", "877": "1500"}})", 1, 140.0f, 140.0f },
        { "right flag word 0000", R"({"sides": "left", "fields": {"498": "1400", "877": "1500"}})", 2, 150.0f, 150.0f },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WecoTrc driver;
        import(driver, json(c.options));
        const TraceShape s = decoded(driver);
        EXPECT_EQ(s.sidesPresent, c.sides);
        EXPECT_FLOAT_EQ(s.circRight, c.circRight);
        EXPECT_FLOAT_EQ(s.circLeft, c.circLeft);
        EXPECT_LT(worstRadiusError(s), 12.0);
    }
}

TEST(WecoShape, NoSideTracedDeliversNoShape)
{
    WecoTrc driver;
    import(driver, json(R"({"fields": {"157": "0000", "536": "2000"}})"));
    TraceShape shape;
    shape.clear();
    // A marker: with no side present GetShape must return before it writes to the caller's shape.
    shape.radiusCount = 5;
    EXPECT_EQ(driver.GetShape(&shape), -99);
    EXPECT_EQ(shape.radiusCount, 5);
}

// Sample 47 sets how far sample 48 (position 16, the direction of radius
// 125) lies below it: 80 counts +128, 81 counts -127, in units of the step
// of the flag word's bits 14-15.
TEST(WecoShape, SampleValuesAndSteps)
{
    struct Case
    {
        int stepBits;
        const char *sample;
        int value;
        double step;
    } cases[] = {
        { 0, "80", 128, 0.01220703125 },
        { 0, "81", -127, 0.01220703125 },
        { 1, "80", 128, 0.01220703125 },
        { 2, "81", -127, 0.0244140625 },
        { 3, "80", 128, 0.048828125 },
        { 3, "7F", 127, 0.048828125 },
    };
    // A sample takes two characters, and two more characters follow every 32 samples. Sample 47
    // has one such gap before it: 163 + 2 * (47 + 1) = 259.
    constexpr int Sample47 = 163 + 2 * (47 + 47 / 32);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " step bits " + std::to_string(c.stepBits));
        // Without the offset the samples are the outline itself, so a change shows up in the
        // direction of its own sample. With it, the circles round neighbouring samples would have
        // a part in the radius.
        const QJsonObject options { { QStringLiteral("offset"), false }, { QStringLiteral("step_bits"), c.stepBits } };
        WecoTrc plain;
        import(plain, options);
        // Buffer holds the record as text, so the two characters at the offset are the sample's
        // hexadecimal digits.
        const QByteArray original(reinterpret_cast<const char *>(plain.Buffer.get()) + Sample47, 2);
        int before = original.toInt(nullptr, 16);
        // Values above 128 are negative, and 128 itself stays positive: 0x80 is +128 and 0x81 is
        // 129 - 256 = -127. Usual two's complement would read 0x80 as -128.
        if (before > 128)
            before -= 256;
        QJsonObject changed = options;
        changed.insert(
            QStringLiteral("fields"), QJsonObject { { QString::number(Sample47), QLatin1StringView(c.sample) } });
        WecoTrc driver;
        import(driver, changed);
        const TraceShape a = decoded(plain);
        const TraceShape b = decoded(driver);
        // A larger sample value lowers the following point, hence the minus sign; the factor 100
        // turns millimetres into hundredths. At the widest step, 128 counts are 128 * 0.048828125
        // = 6.25 mm, or 625 units.
        EXPECT_NEAR(b.rightRadii[125] - a.rightRadii[125], -(c.value - before) * c.step * 100, 1.0);
        // Sample 48 is position 16, so position 0 is sample 32. It comes before the changed one,
        // and the sum up to it is the same.
        EXPECT_EQ(b.rightRadii[0], a.rightRadii[0]); // earlier samples stay
    }
}

TEST(WecoShape, DepthTiltAndTheFrontCurve)
{
    struct Case
    {
        const char *name;
        const char *extended;
        const char *status;
        float tilt;
        double depth;
    } cases[] = {
        { "plain decimal 025", "025", "07", 0, 0 },
        { "A00 with both valid", "A00", "07", 24, 2.34375 },
        { "A00 with tilts valid", "A00", "05", 24, 0 },
        { "A00 with depths valid", "A00", "03", 0, 2.34375 },
        { "A00 with neither", "A00", "01", 0, 0 },
        { "tilt 31 means none", "A07", "07", 0, 2.34375 },
        { "depth 95 means none", "FC8", "07", 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WecoTrc driver;
        import(driver,
            QJsonObject { { QStringLiteral("extended"), QLatin1StringView(c.extended) },
                { QStringLiteral("status"),
                    QLatin1StringView(c.status) } });
        const TraceShape s = decoded(driver);
        EXPECT_FLOAT_EQ(s.ztiltRight, c.tilt);
        EXPECT_FLOAT_EQ(s.ztiltLeft, c.tilt);
        // The depth is added to the circumference field's 136.0, so a depth counted as none leaves
        // it unchanged.
        EXPECT_FLOAT_EQ(s.circRight, float(136.0 + c.depth));
        if (c.depth == 0) {
            // Without a depth there is no curve to compute, and -1 says so; 0 would look like a
            // measured value.
            EXPECT_FLOAT_EQ(s.fcrvRight, -1.0f);
        } else {
            EXPECT_TRUE(std::isfinite(s.fcrvRight));
            EXPECT_GT(s.fcrvRight, 0.0f);
            EXPECT_FLOAT_EQ(s.fcrvLeft, s.fcrvRight);
        }
    }
}

TEST(WecoShape, TraceTypeCharacters)
{
    WecoTrc frame, other;
    import(frame, QJsonObject { { QStringLiteral("frame"), true } });
    import(other, QJsonObject { { QStringLiteral("frame"), false } });
    EXPECT_EQ(decoded(frame).traceType, 0);
    EXPECT_EQ(decoded(other).traceType, 1);
}

// Odd but complete records: every value finite.
TEST(WecoShape, OddRecordsGiveFiniteValues)
{
    const char *cases[] = {
        R"({"fields": {"157": "0a3d"}})", // lower case counts as 0
        R"({"fields": {"163": "GZ", "165": "80", "167": "80", "169": "80", "171": "80"}})",
        R"({"fields": {"43": "FF", "440": "FFF", "819": "FFF", "129": "-999", "498": "abcd"}})",
        R"({"fields": {"157": "0001", "536": "0FFF"}})",
    };
    for (const char *options : cases) {
        SCOPED_TRACE(options);
        WecoTrc driver;
        import(driver, json(options));
        const TraceShape s = decoded(driver);
        for (float v :
            { s.vboxRight, s.hboxLeft, s.dbl, s.fcrvRight, s.fcrvLeft, s.ztiltRight, s.circRight, s.circLeft })
            EXPECT_TRUE(std::isfinite(v));
    }
}

// Samples summing far outside any frame: 128 values of +128 each.
TEST(WecoShape, SamplesFarOutsideTheShapeStayFinite)
{
    QJsonObject fields;
    for (int i = 0; i < 128; ++i)
        fields.insert(QString::number(163 + 2 * (i + i / 32)), QStringLiteral("80"));
    // At step bits 3 each sample lowers the next point by 6.25 mm, 800 mm over all 128, which
    // carries the points through the centre and out on the other side. The limit of 100000 units
    // is one metre.
    for (bool offset : { true, false }) {
        WecoTrc driver;
        import(driver,
            QJsonObject { { QStringLiteral("fields"), fields }, { QStringLiteral("offset"), offset },
                { QStringLiteral("step_bits"),
                    3 } });
        const TraceShape s = decoded(driver);
        for (int i = 0; i < 1000; ++i)
            ASSERT_LT(std::abs(s.rightRadii[i]), 100000) << i;
        EXPECT_TRUE(std::isfinite(s.fcrvRight));
    }
}

TEST(WecoEnvelope, CirclesRoundACircleGiveItBack)
{
    double samples[128];
    for (double &s : samples)
        s = 20 + 55;
    double out[1000];
    WecoTrc::InnerEnvelope(samples, 55, 1000, out);
    for (int j = 0; j < 1000; j += 13)
        EXPECT_NEAR(out[j], 20.0, 0.01) << j;
    // without a radius the circles are points: met only where a sample lies
    WecoTrc::InnerEnvelope(samples, 0, 1000, out);
    // Of 128 samples and 1000 directions only 8 coincide, the greatest common divisor of the two
    // counts; these give 75. In the others no circle is met and the value stays at 99.
    int met = 0;
    for (double v : out)
        met += v < 99;
    EXPECT_EQ(met, 8);
}

TEST(WecoEnvelope, ExtendedBcd)
{
    const struct
    {
        // A code of decimal digits is read as decimal: 0x123 is 123. A code with a letter gives
        // its rank among all codes with a letter: 0x00A is the first, so 0, and 0xA00 is 2560 less
        // the 1000 decimal codes below it, 1560. For 0x19A there are 156 such codes below 0x100
        // and 6 in each of the nine rows 0x10 to 0x18, which makes 210.
        int v, decoded;
    } cases[] = { { 0x123, 123 }, { 0xA00, 1560 }, { 0x0A0, 60 }, { 0x00A, 0 }, { 0x19A, 156 + 6 * 9 + 10 - 10 },
        { 0xFFF, 3095 } };
    for (const auto &c : cases)
        EXPECT_EQ(WecoTrc::DecodeExtendedBcd(c.v), c.decoded) << std::hex << c.v;
}

} // namespace
