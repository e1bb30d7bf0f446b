/*
 * Checks the functions that write OMA records from point tables, NIDEK traces and shape files, and
 * those that read them back. Radii travel as hundredths of a millimetre: a first absolute value
 * followed by differences in format 3, plain numbers in format 1. Sides are mirrored by reading
 * the points at 180 degrees minus the angle, which the index arithmetic in several tests repeats.
 * Small helpers build ASCII input, pick single lines out of a plain record and work out the
 * expected box.
 */
#include "OmaBuilders.h"
#include "OmaRecord.h"
#include "RadiusBytes.h"
#include "ShapeFixtures.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the first match only, and an empty array if no line has the prefix, so a comparison with
// a non-empty text also proves that the line exists.
QByteArray lineWith(const QByteArray &plain, const QByteArray &prefix)
{
    for (const QByteArray &line : RecordLines(plain))
        if (line.startsWith(prefix))
            return line;
    return {};
}

// Writes ten radii to a line, for example 36 lines for 360 points. The inner limit lets a last
// line be shorter when the number is no multiple of ten.
QByteArray asciiRecord(const QByteArray &head, const ShapeTable &points, const QByteArray &tail)
{
    QByteArray r = head;
    for (std::size_t i = 0; i < points.size(); i += 10) {
        QList<QByteArray> items;
        for (std::size_t j = i; j < std::min(points.size(), i + 10); ++j)
            items.append(QByteArray::number(MmToHundredths(points[j].Radius)));
        r += "R=" + items.join(';') + "\r\n";
    }
    return r + tail;
}

// Both limits start at 0, so the centre always counts as part of the box. For an outline around
// the centre that changes nothing; an empty table gives 0.
double boxWidthOf(const ShapeTable &points)
{
    double low = 0;
    double high = 0;
    for (const TShapeRecord &p : points) {
        const double x = p.Radius * std::cos(p.Angle * M_PI / 180.0);
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return high - low;
}

} // namespace

// An escaped byte is ESC followed by the byte plus 0x80: 0x09 becomes 1B 89 and a zero step
// becomes 1B 80. The expected line is built from 718 zero bytes, of which each pair is replaced by
// one such two-byte step.
TEST(BuildOmaRecord, CircleAnswerRecordByteForByte)
{
    const ShapeTable circle = CircleTable(25.0, 360);
    const OmaBuildResult built = BuildOmaRecord(circle, circle);
    EXPECT_EQ(built.record, readFileBytes(testDataPath(u"formats/circle360.answer"_s)));
    EXPECT_NEAR(built.boxWidth, 50.0, 1e-9);
    EXPECT_NEAR(built.boxHeight, 50.0, 1e-9);
    // 25 mm = 0x09C4: low byte raw, high byte escaped, then 359 escaped zero steps
    EXPECT_EQ(lineWith(built.record, "R="),
        "R=\xC4\x1B\x89" + QByteArray(359 * 2, '\0').replace(QByteArray(2, '\0'), "\x1B\x80"));
}

TEST(BuildOmaRecord, LeavesOutASideWithoutRadius)
{
    const ShapeTable circle = CircleTable(20.0, 360);
    // A table full of zero radii counts as no side, just like an empty table. Only the TRCFMT
    // block is left out; the ZFMT lines stay for both sides.
    const ShapeTable empty = CircleTable(0.0, 360);
    const QByteArray record = BuildOmaRecord(circle, empty).record;
    EXPECT_EQ(record.count("TRCFMT="), 1);
    EXPECT_TRUE(record.contains("TRCFMT=3;360;E;R;F\r"));
    EXPECT_TRUE(record.contains("ZFMT=3;250;E;R;F\r"));
    EXPECT_TRUE(record.contains("ZFMT=3;250;E;L;F\r"));
    EXPECT_EQ(BuildOmaRecord({}, {}).record.count("TRCFMT="), 0);

    EXPECT_EQ(lineWith(BuildOmaRecordDbl(circle, circle, 18).record, "DBL="), "DBL= 18.00");
    // The name is written in Latin-1, with Ä as the single byte C4. The literal is split because
    // the compiler would otherwise read the following 1 as part of the hex escape.
    EXPECT_EQ(lineWith(BuildOmaRecordFram(circle, circle, u"Fassung Ä1"_s).record, "FRAM="),
        "FRAM=Fassung \xC4"
        "1");
    EXPECT_EQ(lineWith(BuildOmaRecord(circle, circle).record, "HBOX="), "HBOX=40.00;40.00");
    // a radius whose low byte would be CR is written 0.01 mm larger
    const QByteArray guarded = BuildOmaRecord(CircleTable(25.73, 360), {}).record;
    // 2573 is 0x0A0D, and its low byte 0x0D would end the line. Only the first radius is stored in
    // absolute form, so only it moves to 2574; the next step is -1 and leads back to 2573.
    EXPECT_EQ(DecodedSideRadii(guarded, 'R')[0], 2574);
    EXPECT_EQ(DecodedSideRadii(guarded, 'R')[1], 2573);
}

TEST(BuildOmaRecord, FullRecordMirrorsTheRightSide)
{
    const QByteArray circle = BuildOmaRecordFull(CircleTable(25.0, 1000), 4.5, 4.25, 5, 3, 18).record;
    // One table is given and both sides come out; for a circle the mirrored side has to be
    // identical.
    EXPECT_EQ(DecodedSideRadii(circle, 'R'), DecodedSideRadii(circle, 'L'));
    EXPECT_EQ(lineWith(circle, "DBL="), "DBL=18.00");
    EXPECT_EQ(lineWith(circle, "ZTILT="), "ZTILT=5.00;3.00");
    EXPECT_EQ(lineWith(circle, "FCRV="), "FCRV=4.50;4.25");
    EXPECT_EQ(lineWith(circle, "CIRC="), "CIRC=0.00;0.00");

    const int n = 1000;
    const OmaBuildResult egg = BuildOmaRecordFull(EggTable(n), 0, 0, 0, 0, 0);
    const std::vector<int> right = DecodedSideRadii(egg.record, 'R');
    const std::vector<int> left = DecodedSideRadii(egg.record, 'L');
    ASSERT_EQ(right.size(), std::size_t(n));
    ASSERT_EQ(left.size(), std::size_t(n));
    // Half a turn is 500 of 1000 points, so left k equals right 500 - k. The double remainder
    // brings negative values back into range: k = 600 gives -100 and then 900.
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(left[std::size_t(k)], right[std::size_t(((n / 2 - k) % n + n) % n)]) << k;
    EXPECT_NEAR(egg.boxWidth, boxWidthOf(EggTable(n)), 1e-9);
}

TEST(NidekBinaryToOma, ConvertsTheFixture)
{
    const QByteArray trace = readFileBytes(testDataPath(u"formats/nidek.bin"_s));
    const QByteArray expected = readFileBytes(testDataPath(u"formats/nidek.oma"_s));
    ASSERT_EQ(trace.size(), 1016);
    const QByteArray record = NidekBinaryToOma(trace, 50.5, 38.25);
    EXPECT_EQ(record, expected);
    // the right line carries the first radius and all 1000 differences
    const std::vector<int> right = DecodedSideRadii(record, 'R');
    const std::vector<int> left = DecodedSideRadii(record, 'L');
    ASSERT_EQ(right.size(), 1001u);
    ASSERT_EQ(left.size(), 1001u);
    // The left side mirrors the right one about index 500, a half turn: 0 takes 500, 100 takes
    // 400, and 600 takes -100, which wraps to 900.
    EXPECT_EQ(left[0], right[500]);
    EXPECT_EQ(left[100], right[400]);
    EXPECT_EQ(left[600], right[900]);

    // One byte less than the 1016 of the fixture is already refused.
    EXPECT_TRUE(NidekBinaryToOma(trace.left(1015), 50, 40).isEmpty());
    // a first radius with a CR low byte is kept as it is
    QByteArray cr = trace;
    // Bytes 6 and 7 hold the first radius with the high byte first, here 0x0A0D. The record has
    // the low byte first, so a raw CR follows "R=" directly.
    cr[6] = 0x0A;
    cr[7] = 0x0D;
    EXPECT_TRUE(NidekBinaryToOma(cr, 50, 40).contains("TRCFMT=3;1000;E;R;F\rR=\r\x1B\x8A"));
}

TEST(ParseTracerBlock, ReadsTheOrderFileBlock)
{
    const ShapeTable egg = EggTable(360);
    // The side letter B gives one list of radii for both sides; the left one is derived by
    // mirroring.
    const QByteArray block
        = asciiRecord("REQ=FIL\r\nTRCFMT=1;360;E;B;F\r\n", egg, "DBL=17.50\r\nZTILT=5.00;3.00\r\nFCRV=4.25;4.00\r\n");
    const QByteArray plain = UnscrambleHex(ParseTracerBlock(block));
    const std::vector<int> right = DecodedSideRadii(plain, 'R');
    const std::vector<int> left = DecodedSideRadii(plain, 'L');
    ASSERT_EQ(right.size(), 1000u);
    ASSERT_EQ(left.size(), 1000u);
    // The 360 points are resampled to 1000, so index 250 is a quarter turn and is compared with 90
    // degrees. One hundredth of tolerance allows for rounding.
    EXPECT_NEAR(right[0], MmToHundredths(EggRadius(0)), 1);
    EXPECT_NEAR(right[250], MmToHundredths(EggRadius(90)), 1);
    EXPECT_EQ(left[0], right[500]);
    EXPECT_EQ(lineWith(plain, "ZTILT="), "ZTILT=5.00;3.00");
    EXPECT_EQ(lineWith(plain, "FCRV="), "FCRV=4.25;4.00");
    EXPECT_EQ(lineWith(plain, "DBL="), "DBL=17.50");

    // the left block alone is not read
    EXPECT_TRUE(ParseTracerBlock(asciiRecord("TRCFMT=1;360;E;L;F\r\n", egg, "")).isEmpty());
    // A block without any TRCFMT line gives an empty result as well.
    EXPECT_TRUE(ParseTracerBlock("DBL=18\r\n").isEmpty());
}

TEST(ParseTracerRecord, NormalisesShapeFiles)
{
    const ShapeTable egg = EggTable(400);
    const QByteArray ascii = asciiRecord("TRCFMT=1;400;E;R;F\r\n", egg, "DBL=19.5\r\n");
    // Only a right side is supplied; the missing left side is made from it as its mirror image.
    const ParsedTracerRecord parsed = ParseTracerRecord(ascii);
    const QByteArray plain = UnscrambleHex(parsed.storage);
    const std::vector<int> right = DecodedSideRadii(plain, 'R');
    const std::vector<int> left = DecodedSideRadii(plain, 'L');
    ASSERT_EQ(right.size(), 1000u);
    ASSERT_EQ(left.size(), 1000u);
    EXPECT_EQ(left[0], right[500]);
    EXPECT_DOUBLE_EQ(parsed.dbl, 19.5);
    EXPECT_EQ(lineWith(plain, "DBL="), "DBL= 19.50");
    // the box covers both sides, the right one and its mirror image
    const ShapeTable egg1000 = EggTable(1000);
    ShapeTable mirrored = egg1000;
    for (TShapeRecord &p : mirrored)
        p.Angle = 180 - p.Angle;
    // The width depends only on the extreme x values, so the points of both sides can go into one
    // table in any order.
    mirrored.insert(mirrored.end(), egg1000.begin(), egg1000.end());
    EXPECT_NEAR(parsed.boxWidth, boxWidthOf(mirrored), 0.02);

    // binary absolute radii
    QByteArray binary = "TRCFMT=2;4;E;L;F\r\nR=";
    // Absolute radii take two unsigned bytes each, unlike the signed one-byte differences of
    // format 3.
    for (int r : { 2000, 2400, 2000, 2400 })
        binary += EncodeRadiusBytes(r, false, 2);
    const ParsedTracerRecord fromBinary = ParseTracerRecord(binary + "\r\n");
    // Four points stand at 0, 90, 180 and 270 degrees. After resampling to 1000, index 250 is the
    // second point, 2400. Mirroring maps 90 degrees onto itself (500 - 250 = 250), so the right
    // side has the same value there.
    EXPECT_EQ(DecodedSideRadii(UnscrambleHex(fromBinary.storage), 'L')[250], 2400);
    EXPECT_EQ(DecodedSideRadii(UnscrambleHex(fromBinary.storage), 'R')[250], 2400);

    // format 3 comes back as it is, without a box
    const QByteArray format3 = "TRCFMT=3;1000;E;R;F\r\nR=\xC4\x1B\x89\r\nDBL=18\r\n";
    const ParsedTracerRecord kept = ParseTracerRecord(format3);
    // Only the line ends change, from CR LF to CR. The data is not checked against the count: one
    // radius for 1000 points is passed through.
    EXPECT_EQ(UnscrambleHex(kept.storage), "TRCFMT=3;1000;E;R;F\rR=\xC4\x1B\x89\rDBL=18\r");
    EXPECT_EQ(kept.boxWidth, 0.0);
    EXPECT_EQ(kept.boxHeight, 0.0);
    EXPECT_DOUBLE_EQ(kept.dbl, 18.0);

    EXPECT_TRUE(ParseTracerRecord("TRCFMT=1;400;E;R;F\r\nDBL=18\r\n").storage.isEmpty());
}

TEST(StoredRecords, ShapeRoundTrips)
{
    // a shape written as a record and read back gives the same radii
    const ShapeTable egg = EggTable(360);
    const QByteArray storage = ScrambleToHex(BuildOmaRecord(egg, egg).record);
    for (char side : { 'R', 'L' }) {
        const DecodedSide decoded = DecodeTracerSide(storage, side, 1001);
        // count is the number announced in the TRCFMT line, points the number of radii actually
        // decoded.
        EXPECT_EQ(decoded.count, 360);
        ASSERT_EQ(decoded.points, 360);
        for (std::size_t i = 0; i < 360; ++i) {
            // The record stores whole hundredths, so such an exact comparison holds only for radii
            // without finer digits.
            EXPECT_DOUBLE_EQ(decoded.table[i].Radius, egg[i].Radius) << i;
            EXPECT_DOUBLE_EQ(decoded.table[i].Angle, egg[i].Angle) << i;
        }
        // Places behind the last decoded point keep their default value.
        EXPECT_EQ(decoded.table[360], TShapeRecord());
    }
}

TEST(StoredRecords, DecodesASideCutAtACr)
{
    // a first radius of 25.73 mm (low byte CR) without the guard, as a NIDEK trace has it
    const QByteArray plain = "TRCFMT=3;4;E;R;F\rR=" + EncodeEscapedInt(2573, false, 2) + EncodeRadiusBytes(10, true, 1)
        + EncodeRadiusBytes(-10, true, 1) + EncodeRadiusBytes(-10, true, 1) + "\r";
    // The raw CR belongs to the first radius and must not end the line. The steps +10, -10 and -10
    // give 25.83, 25.73 and 25.63, and four points put the last one at 3 * 90 = 270 degrees.
    const DecodedSide decoded = DecodeTracerSide(ScrambleToHex(plain), 'R', 10);
    ASSERT_EQ(decoded.points, 4);
    EXPECT_DOUBLE_EQ(decoded.table[0].Radius, 25.73);
    EXPECT_DOUBLE_EQ(decoded.table[1].Radius, 25.83);
    EXPECT_DOUBLE_EQ(decoded.table[3].Radius, 25.63);
    EXPECT_DOUBLE_EQ(decoded.table[3].Angle, 270.0);
}

TEST(MirrorShapeSide, ReplacesTheOtherSide)
{
    const ShapeTable egg = EggTable(360);
    const QByteArray storage = ScrambleToHex(BuildOmaRecord(CircleTable(20, 360), egg).record);
    // The letter names the side to copy from: L is kept, and the circle on the right is replaced
    // by the mirrored egg.
    const QByteArray plain = UnscrambleHex(MirrorShapeSide(storage, 'L'));
    const std::vector<int> right = DecodedSideRadii(plain, 'R');
    const std::vector<int> left = DecodedSideRadii(plain, 'L');
    ASSERT_EQ(right.size(), 360u);
    ASSERT_EQ(left.size(), 360u);
    // Adding 360 keeps the index positive past the half turn: k = 359 reads left point 181.
    for (int k = 0; k < 360; ++k)
        ASSERT_EQ(right[std::size_t(k)], left[std::size_t((180 - k + 360) % 360)]) << k;
    EXPECT_EQ(left[0], MmToHundredths(egg[0].Radius));

    // without the side to copy, nothing is lost
    const QByteArray rightOnly = ScrambleToHex(BuildOmaRecord(egg, {}).record);
    // The left side is missing, so the storage comes back unchanged and the existing right side is
    // not replaced by nothing.
    EXPECT_EQ(MirrorShapeSide(rightOnly, 'L'), rightOnly);
}
