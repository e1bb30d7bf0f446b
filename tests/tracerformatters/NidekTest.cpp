// The two Nidek shape records: header values, byte order, series and their
// one-byte steps, the sides each series takes.
#include "FormatterFixtures.h"
#include "VNidekLANTrc.h"
#include "VNidekTrc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// High byte first. The casts matter where char is signed: 0xC8 would otherwise enter the sum as
// -56.
int be16(const QByteArray &b, int offset)
{
    return (std::uint8_t(b[offset]) << 8) | std::uint8_t(b[offset + 1]);
}
int le16(const QByteArray &b, int offset)
{
    return std::uint8_t(b[offset]) | (std::uint8_t(b[offset + 1]) << 8);
}

// A reader of the series: the first value (16 bits) and 999 signed steps.
std::vector<int> series(const QByteArray &b, int offset, bool bigEndian)
{
    // The first value takes two bytes, so step i lies at offset + 1 + i and the series covers 1001
    // bytes, 6 to 1006 for one that starts at 6.
    std::vector<int> values { bigEndian ? be16(b, offset) : le16(b, offset) };
    for (int i = 1; i < 1000; ++i)
        values.push_back(values.back() + std::int8_t(b[offset + 1 + i]));
    return values;
}

// Header inputs in the order of the table's columns, followed by the three values expected in both
// records.
struct HeaderCase
{
    const char *name;
    float ztiltR, ztiltL, fcrvR, fcrvL, hboxR, hboxL, dbl;
    int tiltSum, frontCurve, widthPlusBridge;
};

TEST(Nidek, HeaderValuesInBothRecords)
{
    // Tilts are cut to tenths and added, and a single one counts twice: 1.25 and 2.0 give 12 + 20
    // = 32, 2.55 alone gives 25 x 2 = 50. Front curves are averaged in tenths: 4.25 and 4.0 give
    // 41. The last value is the mean box width plus DBL in hundredths: 49.5 + 18 gives 6750, and
    // one box stands for both. A tilt or DBL of 0.1 counts as absent, and without DBL the field is
    // 0.
    const HeaderCase cases[] = {
        { "tilt right only", 5.0f, 0, 0, 0, 0, 0, 0, 100, 0, 0 },
        { "tilt left only", 0, 2.55f, 0, 0, 0, 0, 0, 50, 0, 0 },
        { "tilts both", 1.25f, 2.0f, 0, 0, 0, 0, 0, 32, 0, 0 },
        { "tilt 0.1 is absent", 0.1f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0 },
        { "tilt sum low 8 bits", 20.0f, 0, 0, 0, 0, 0, 0, 400 & 0xFF, 0, 0 },
        { "front curve right", 0, 0, 4.25f, 0, 0, 0, 0, 0, 42, 0 },
        { "front curve left", 0, 0, 0, 4.25f, 0, 0, 0, 0, 42, 0 },
        { "front curves halved and cut", 0, 0, 4.25f, 4.0f, 0, 0, 0, 0, 41, 0 },
        // values on a step stay on it, though their floats lie just below
        { "front curve on its step", 0, 0, 4.7f, 0, 0, 0, 0, 0, 47, 0 },
        { "front curve between steps is cut", 0, 0, 4.79f, 0, 0, 0, 0, 0, 47, 0 },
        { "tilt on its step", 1.3f, 0, 0, 0, 0, 0, 0, 26, 0, 0 },
        { "width and bridge on their steps", 0, 0, 0, 0, 52.3f, 52.3f, 17.9f, 0, 0, 7020 },
        { "width and bridge", 0, 0, 0, 0, 50.0f, 49.0f, 18.0f, 0, 0, 6750 },
        { "one box", 0, 0, 0, 0, 0, 49.0f, 18.0f, 0, 0, 6700 },
        { "no box", 0, 0, 0, 0, 0, 0, 18.0f, 0, 0, 1800 },
        { "DBL 0.1 hides the box", 0, 0, 0, 0, 50.0f, 49.0f, 0.1f, 0, 0, 0 },
        { "DBL 0 hides the box", 0, 0, 0, 0, 50.0f, 49.0f, 0, 0, 0, 0 },
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh circle has zeros in these header fields, so what appears in the header comes
        // from the case alone.
        auto s = circle(1000, 2500);
        s->ztiltRight = c.ztiltR, s->ztiltLeft = c.ztiltL, s->fcrvRight = c.fcrvR, s->fcrvLeft = c.fcrvL;
        s->hboxRight = c.hboxR, s->hboxLeft = c.hboxL, s->dbl = c.dbl;
        VNidekTrc serial(nullptr);
        VNidekLANTrc lan(nullptr);
        const QByteArray a = build(serial, *s), b = build(lan, *s);
        for (const QByteArray &out : { a, b }) {
            EXPECT_EQ(out[0], 'F');
            EXPECT_EQ(out[1], 1);
            // Read as unsigned, because the sum 400 leaves 144 in its low 8 bits, which a signed
            // char would show as negative.
            EXPECT_EQ(std::uint8_t(out[2]), c.tiltSum);
            EXPECT_EQ(std::uint8_t(out[3]), c.frontCurve);
        }
        // Both records hold the same number; the serial one has the high byte first, the LAN one
        // the low byte.
        EXPECT_EQ(be16(a, 4), c.widthPlusBridge);
        EXPECT_EQ(le16(b, 4), c.widthPlusBridge);
    }
    // frame width 50 and 49 mm with an 18 mm bridge, as bytes
    auto s = circle(1000, 2500);
    s->hboxRight = 50.0f, s->hboxLeft = 49.0f, s->dbl = 18.0f, s->traceType = 1;
    VNidekTrc serial(nullptr);
    VNidekLANTrc lan(nullptr);
    // Trace type 1 turns the leading F into P, and 6750 is 0x1A5E. The explicit length keeps the
    // zero bytes in the expected value.
    EXPECT_EQ(build(serial, *s).mid(0, 6), QByteArray("P\x01\x00\x00\x1A\x5E", 6));
    EXPECT_EQ(build(lan, *s).mid(0, 6), QByteArray("P\x01\x00\x00\x5E\x1A", 6));
}

TEST(Nidek, SerialRecordCarriesTheRadiiAndNothingElse)
{
    // 1000 radii: fraction 0 at every point, so the series is the radii
    auto s = shapeOf(1000, [](int side, int i) { return side ? 9999 : 2000 + (i * 37) % 100; });
    s->circRight = 150.125f, s->circLeft = 148.6f;
    VNidekTrc formatter(nullptr);
    const QByteArray out = build(formatter, *s);
    ASSERT_EQ(out.size(), 1152);
    const std::vector<int> values = series(out, 6, true);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(values[size_t(i)], s->rightRadii[i]) << i;
    // 150.125 is 15012.5 hundredths, and the half is dropped.
    EXPECT_EQ(be16(out, 1012), 15012);
    EXPECT_EQ(be16(out, 1014), 14860);
    // The series ends at byte 1006; the bytes from there to the circumferences at 1012 stay zero,
    // as does the rest of the record after them.
    EXPECT_EQ(out.mid(1007, 5), QByteArray(5, '\0'));
    EXPECT_EQ(out.mid(1016), QByteArray(1152 - 1016, '\0'));
}

TEST(Nidek, StepsAreWrittenModulo256)
{
    // A single raised point gives one step of +200 and one of -200, both outside the signed byte
    // range.
    auto s = shapeOf(1000, [](int, int i) { return i == 10 ? 2200 : 2000; });
    VNidekTrc serial(nullptr);
    VNidekLANTrc lan(nullptr);
    const QByteArray a = build(serial, *s), b = build(lan, *s);
    // 6 is the start of the series, 2 the size of its first value, and 9 the index of the step
    // that leads to point 10.
    EXPECT_EQ(std::uint8_t(a[6 + 2 + 9]), 0xC8) << "a rise of 200";
    EXPECT_EQ(std::int8_t(a[6 + 2 + 10]), 56) << "a fall of 200 (0x38)";
    EXPECT_EQ(std::uint8_t(b[6 + 2 + 9]), 0xC8);
    // 0xC8 as a signed byte is -56, so such a reader sees 1944 instead of 2200. The next step, 56,
    // brings it back to 2000, so the error does not spread past this point.
    EXPECT_EQ(series(a, 6, true)[10], 2000 - 56) << "a reader taking the byte as signed";
}

TEST(Nidek, SeriesOfEachSide)
{
    // smooth and not symmetric about the mirror axis: a mirrored series differs
    const auto radius = [](int side, int i) {
        // The bases 3000 and 2000 tell which side a value came from, and the phase of 0.3 breaks
        // the symmetry, so mirroring shows. Steps stay far below the signed byte limit.
        return (side == 0 ? 3000 : 2000) + int(std::lround(100 * std::sin(2 * M_PI * i / 1000 + 0.3)));
    };
    struct Case
    {
        int sides;
        int serialFrom, serialMirrored; // side taken, mirrored or not
        int aFrom, aMirrored, bFrom, bMirrored; // LAN series A and B
    };
    // The serial record takes the right side as traced, or the left one mirrored when it is alone.
    // LAN series A prefers the right and is never mirrored; series B prefers the left and is
    // mirrored whichever side it takes. A side of -1 means that the series is all zeros.
    const Case cases[] = {
        { 3, 0, 0, 0, 0, 1, 1 },
        { 1, 0, 0, 0, 0, 0, 1 },
        { 2, 1, 1, 1, 0, 1, 1 },
        { 0, -1, 0, -1, 0, -1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sides);
        auto s = shapeOf(1000, radius, c.sides);
        const auto expected = [&](int from, int mirrored, int k) {
            if (from < 0)
                return 0;
            // Mirroring maps an angle to 180° minus itself: k = 0 reads point 500, k = 250 stays
            // at 250, k = 501 reads 999. Starting from 1500 keeps the number positive before the
            // modulo.
            return radius(from, mirrored ? (1500 - k) % 1000 : k);
        };
        VNidekTrc serial(nullptr);
        VNidekLANTrc lan(nullptr);
        const QByteArray a = build(serial, *s), b = build(lan, *s);
        ASSERT_EQ(b.size(), 2072);
        const std::vector<int> one = series(a, 6, true), seriesA = series(b, 6, false),
                               seriesB = series(b, 1070, false);
        for (int k = 0; k < 1000; ++k) {
            ASSERT_EQ(one[size_t(k)], expected(c.serialFrom, c.serialMirrored, k)) << k;
            ASSERT_EQ(seriesA[size_t(k)], expected(c.aFrom, c.aMirrored, k)) << k;
            ASSERT_EQ(seriesB[size_t(k)], expected(c.bFrom, c.bMirrored, k)) << k;
        }
    }
}

TEST(Nidek, LanRecordFields)
{
    auto s = circle(400, 2500);
    s->circRight = 150.125f, s->circLeft = 148.6f, s->dbl = 18.25f;
    VNidekLANTrc lan(nullptr);
    const QByteArray out = build(lan, *s);
    EXPECT_EQ(le16(out, 1012), 15012);
    EXPECT_EQ(le16(out, 1014), 14860);
    // DBL in hundredths, low byte first: 18.25 gives 1825.
    EXPECT_EQ(le16(out, 1030), 1825);
    // Series B starts here with its first radius in full.
    EXPECT_EQ(le16(out, 1070), 2500);
    // The ranges exclude their end. They are the gaps around the circumferences at 1012 to 1015
    // and the DBL at 1030 and 1031.
    for (const auto &[from, to] : { std::pair { 1007, 1012 }, { 1016, 1030 }, { 1032, 1070 } })
        EXPECT_EQ(out.mid(from, to - from), QByteArray(to - from, '\0')) << from;
}

// Point k reads the radii at k x 500 / 1000, so k = 999 falls at 499.5 and wraps to radius 0.
// V1024 rounds instead and would turn the same 2000.5 into 2001.
TEST(Nidek, ResamplingCutsTowardZero)
{
    // 500 radii: the odd points fall half-way; 2000 and 2001 give 2000.5, cut to 2000
    auto s = shapeOf(500, [](int, int i) { return 2000 + i % 2; });
    VNidekTrc formatter(nullptr);
    const std::vector<int> values = series(build(formatter, *s), 6, true);
    EXPECT_EQ(values[0], 2000);
    EXPECT_EQ(values[1], 2000);
    EXPECT_EQ(values[2], 2001);
    EXPECT_EQ(values[999], 2000) << "between the last radius (2001) and the first (2000)";
}

} // namespace
