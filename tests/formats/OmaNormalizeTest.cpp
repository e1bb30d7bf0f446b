/*
 * Checks how NormalizeTracerRecord turns tracer records in formats 1, 2, 3 and 5 into format 3
 * with 1000 points a side. Inputs come from a data file, from literals or from asciiBlock. The
 * helper normalised undoes the hex scrambling, and DecodedSideRadii then gives one side's radii in
 * 1/100 mm, where index i stands for i * 0.36 degrees. A missing or empty side is made by
 * mirroring the other, so left point i matches right point 500 - i, modulo 1000.
 */
#include "OmaNormalize.h"
#include "RadiusBytes.h"
#include "ShapeFixtures.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// NormalizeTracerRecord returns scrambled hex text, so it is turned back into plain record bytes
// before a test looks for labels or radii.
QByteArray normalised(const QByteArray &record)
{
    return UnscrambleHex(NormalizeTracerRecord(record));
}

// "TRCFMT=<format>;<count>;<spacing>;<side>;F" and the values as R= lines of ten.
QByteArray asciiBlock(
    const QByteArray &format, char side, const QList<int> &values, const QByteArray &spacing = "E", int count = -1)
{
    // A negative count stands for the number of values. 0 is written as given, which lets
    // CountZeroGivesNothing declare no points although values follow.
    QByteArray block = "TRCFMT=" + format + ';' + QByteArray::number(count < 0 ? values.size() : count) + ';' + spacing
        + ';' + side + ";F\r\n";
    // Twelve values would give one line of ten and one of two; an empty list leaves the TRCFMT
    // line alone.
    for (qsizetype i = 0; i < values.size(); i += 10) {
        QList<QByteArray> items;
        for (qsizetype j = i; j < qMin(values.size(), i + 10); ++j)
            items.append(QByteArray::number(values[j]));
        block += "R=" + items.join(';') + "\r\n";
    }
    return block;
}

QList<int> eggValues(int points)
{
    QList<int> values;
    for (const TShapeRecord &p : EggTable(points))
        values.append(MmToHundredths(p.Radius));
    return values;
}

// Keeps the order and the repeats of the labels but drops the values, so an R block and an L block
// look alike here. A line without '=' gives an empty entry, because indexOf returns -1 and left(0)
// takes nothing.
QList<QByteArray> labels(const QByteArray &plain)
{
    QList<QByteArray> out;
    for (const QByteArray &line : RecordLines(plain))
        if (!line.isEmpty())
            out.append(line.left(line.indexOf('=') + 1));
    return out;
}

} // namespace

TEST(NormalizeTracerRecord, AsciiTraceBecomesTwoBinarySides)
{
    const QByteArray input = readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s));
    const QByteArray expected = readFileBytes(testDataPath(u"formats/ascii400_right.normalised"_s));
    ASSERT_FALSE(input.isEmpty());
    const QByteArray plain = normalised(input);
    EXPECT_EQ(plain, expected);

    const std::vector<int> right = DecodedSideRadii(plain, 'R');
    const std::vector<int> left = DecodedSideRadii(plain, 'L');
    ASSERT_EQ(right.size(), 1000u);
    ASSERT_EQ(left.size(), 1000u);
    // the left side is the mirror image: its point at 0 degrees is the right one at 180
    EXPECT_EQ(left[0], right[500]);
    // Index 250 is 90 degrees, which the mirror maps onto itself. Index 100 is 36 degrees and
    // takes the right side's value at 144 degrees, index 400.
    EXPECT_EQ(left[250], right[250]);
    EXPECT_EQ(left[100], right[400]);
    EXPECT_EQ(right[0], 2500);
    // The search covers all bytes, so it also rules out an LF among the binary radii, not just at
    // line ends.
    EXPECT_FALSE(plain.contains('\n'));
}

TEST(NormalizeTracerRecord, KeepsRecordsItDoesNotConvert)
{
    // The literal is split after the first escape because a hex escape takes in all hex digits
    // that follow, and the A of ANS is one. One full radius and 999 single bytes make up the 1000
    // declared points.
    const QByteArray binary1000 = "\x1C"
                                  "ANS=001\r\nTRCFMT=3;1000;E;R;F\r\nR="
        + EncodeRadiusBytes(2500, false, 2) + QByteArray(999, '\x80') + "\r\nCRC=00000\r\n\x1D";
    const QByteArray format4 = "TRCFMT=4;100;E;R;F\r\nR=\x8A\n\x9B\r\nDBL=18\r\n"; // LF inside the data stays
    const QByteArray noTrcfmt = "JOB=1\r\nDBL=18\r\n";
    struct Case
    {
        const char *what;
        QByteArray input;
        QByteArray expected;
    };
    // These records change in their line ends alone: CR LF becomes CR, while the radius data and
    // the control bytes around the record stay.
    const Case cases[] = {
        { "format 3 with 1000 points", binary1000, QByteArray(binary1000).replace("\r\n", "\r") },
        { "format 4", format4, "TRCFMT=4;100;E;R;F\rR=\x8A\n\x9B\rDBL=18\r" },
        { "no TRCFMT line", noTrcfmt, "JOB=1\rDBL=18\r" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(normalised(c.input), c.expected) << c.what;
}

TEST(NormalizeTracerRecord, KeepsOtherLabelsInPlace)
{
    const QByteArray input = "OMAV=3.06\r\nMODEL=X1\r\n" + asciiBlock("1", 'R', eggValues(4), "U")
        + "A=0;9000;18000;27000\r\n_CHK_D=7\r\nDBL=17.50\r\n";
    const QByteArray plain = normalised(input);
    // The right block is replaced where it stood and the mirrored left side goes to the end, after
    // DBL. The A= line stays although the new TRCFMT line says E.
    EXPECT_EQ(labels(plain),
        (QList<QByteArray> { "OMAV=", "MODEL=", "TRCFMT=", "R=", "A=", "_CHK_D=", "DBL=", "TRCFMT=", "R=" }));
    EXPECT_TRUE(plain.contains("\rA=0;9000;18000;27000\r_CHK_D=7\rDBL=17.50\r"));
    EXPECT_TRUE(plain.startsWith("OMAV=3.06\rMODEL=X1\rTRCFMT=3;1000;E;R;F\rR="));
}

// Four equal steps put the given points at indexes 0, 250, 500 and 750, and the points between are
// interpolated, so index 125 between 2000 and 3000 is 2500. With points at 45 and 180 degrees,
// index 250 (90 degrees) is a third of the way: 2333. An empty second angle becomes 90 degrees,
// which puts index 375 halfway.
TEST(NormalizeTracerRecord, ReadsEveryDialect)
{
    // each case: the record and probes (index, radius in 1/100 mm) of the right side
    struct Probe
    {
        int index;
        int radius;
    };
    struct Case
    {
        const char *what;
        QByteArray record;
        std::vector<Probe> probes;
    };
    const QByteArray binary2 = "TRCFMT=2;4;E;R;F\rR=" + EncodeRadiusBytes(2000, false, 2)
        + EncodeRadiusBytes(2400, false, 2) + EncodeRadiusBytes(2000, false, 2) + EncodeRadiusBytes(2400, false, 2)
        + "\r";
    // One absolute radius, then signed steps: 2000, +100, -100 and -20 give 2000, 2100, 2000 and
    // 1980.
    const QByteArray binary3 = "TRCFMT=3;4;E;R;F\rR=" + EncodeRadiusBytes(2000, false, 2)
        + EncodeRadiusBytes(100, true, 1) + EncodeRadiusBytes(-100, true, 1) + EncodeRadiusBytes(-20, true, 1) + "\r";
    // 14605 is 57 * 256 + 13, and 13 is CR, which would end the line inside the data. Format 5
    // steps are subtracted: 25000, 0, -5000 and 5000 give 25, 25, 30 and 25 mm at 270, 180, 90 and
    // 0 degrees.
    const Case cases[] = {
        { "format 1, equal steps", asciiBlock("1", 'R', { 2000, 3000, 2000, 3000 }),
            { { 0, 2000 }, { 125, 2500 }, { 250, 3000 }, { 375, 2500 } } },
        { "format 1, given angles", asciiBlock("1", 'R', { 2000, 2000, 3000, 3000 }, "U") + "A=0;4500;18000;27000\r\n",
            { { 0, 2000 }, { 125, 2000 }, { 250, 2333 }, { 500, 3000 } } },
        { "format 1, an empty angle falls back to the equal step",
            asciiBlock("1", 'R', { 2000, 2000, 3000, 3000 }, "U") + "A=0;;18000;27000\r\n",
            { { 125, 2000 }, { 250, 2000 }, { 375, 2500 } } },
        { "format 1, first value of 10001 or more: steps from it",
            // 14605 has a CR low byte and is written as 14606; the steps after it follow 14605
            asciiBlock("1", 'R', { 12345, 12355, 12345, 12335 }),
            { { 0, 14606 }, { 250, 14615 }, { 500, 14605 }, { 750, 14595 } } },
        { "format 2", binary2, { { 0, 2000 }, { 250, 2400 }, { 500, 2000 } } },
        { "format 3 below 1000 points", binary3, { { 0, 2000 }, { 250, 2100 }, { 500, 2000 }, { 750, 1980 } } },
        { "format 5: 1/1000 mm, clockwise from 270 degrees", asciiBlock("5", 'R', { 25000, 0, -5000, 5000 }),
            { { 0, 2500 }, { 250, 3000 }, { 500, 2500 }, { 750, 2500 } } },
    };
    for (const Case &c : cases) {
        const QByteArray plain = normalised(c.record);
        const std::vector<int> right = DecodedSideRadii(plain, 'R');
        // Checked before the probes, which index the vector without a bounds check.
        ASSERT_EQ(right.size(), 1000u) << c.what;
        EXPECT_EQ(DecodedSideRadii(plain, 'L').size(), 1000u) << c.what;
        for (const Probe &p : c.probes)
            EXPECT_EQ(right[std::size_t(p.index)], p.radius) << c.what << " at " << p.index;
    }
}

TEST(NormalizeTracerRecord, MirrorsAMissingSide)
{
    // left side only: the right side is its mirror image, put behind the record
    const QByteArray leftOnly = asciiBlock("1", 'L', eggValues(360)) + "DBL=18.00\r\n";
    QByteArray plain = normalised(leftOnly);
    EXPECT_EQ(labels(plain), (QList<QByteArray> { "TRCFMT=", "R=", "TRCFMT=", "R=", "DBL=" }));
    std::vector<int> right = DecodedSideRadii(plain, 'R');
    std::vector<int> left = DecodedSideRadii(plain, 'L');
    ASSERT_EQ(right.size(), 1000u);
    // The tolerance of 1/100 mm leaves room for rounding and for a radius raised by one to avoid a
    // CR byte, as 14605 is in ReadsEveryDialect.
    EXPECT_NEAR(right[0], left[500], 1);
    EXPECT_NEAR(left[0], MmToHundredths(EggRadius(0)), 1);

    // a format 2 side whose first value is 0 is empty and becomes the mirror of
    // the other; its own block takes the data, so each side has one block
    const QByteArray emptyRight = asciiBlock("1", 'L', eggValues(360))
        + "TRCFMT=2;360;E;R;F\rR=" + EncodeRadiusBytes(0, false, 2) + EncodeRadiusBytes(2400, false, 2) + "\r";
    plain = normalised(emptyRight);
    // The empty right block is filled in place; a second R block behind it would make this count
    // 2.
    EXPECT_EQ(plain.count("TRCFMT=3;1000;E;R;F"), 1);
    EXPECT_EQ(plain.count("TRCFMT=3;1000;E;L;F"), 1);
    right = DecodedSideRadii(plain, 'R');
    left = DecodedSideRadii(plain, 'L');
    ASSERT_EQ(right.size(), 1000u);
    EXPECT_NEAR(right[0], left[500], 1);
    EXPECT_NEAR(right[100], left[400], 1);
}

TEST(NormalizeTracerRecord, SideBlockBIsNotRead)
{
    // The two blocks differ in radius so that any use of block B would show as 3000. The left side
    // is mirrored from R and must be 2000 as well.
    const QByteArray record
        = asciiBlock("1", 'R', { 2000, 2000, 2000, 2000 }) + asciiBlock("1", 'B', { 3000, 3000, 3000, 3000 });
    const QByteArray plain = normalised(record);
    for (char side : { 'R', 'L' })
        for (int r : DecodedSideRadii(plain, side))
            ASSERT_EQ(r, 2000);
}

TEST(NormalizeTracerRecord, EachSideUsesItsOwnCount)
{
    // right side of 4 points, left side of 8: the right side keeps its 4 points
    const QByteArray record = asciiBlock("1", 'R', { 2000, 3000, 2000, 3000 }) + asciiBlock("1", 'L', eggValues(8));
    // With the left side's count of 8, the four right points would lie 45 degrees apart and end at
    // 135 degrees, and index 625 would not be 2500.
    const std::vector<int> right = DecodedSideRadii(normalised(record), 'R');
    ASSERT_EQ(right.size(), 1000u);
    EXPECT_EQ(right[625], 2500); // 225 degrees, between 20 mm at 180 and 30 mm at 270
}

TEST(NormalizeTracerRecord, CountZeroGivesNothing)
{
    EXPECT_TRUE(NormalizeTracerRecord(asciiBlock("1", 'R', { 2000, 2000 }, "E", 0)).isEmpty());
    EXPECT_TRUE(NormalizeTracerRecord("TRCFMT=1;0;E;R;F\r\n").isEmpty());
    // a count but no data: the record without radius data
    const QByteArray plain = normalised("TRCFMT=2;400;E;R;F\rR=" + EncodeRadiusBytes(0, false, 2) + "\rDBL=18\r");
    // With no radii on either side there is nothing to mirror, so no L block is added. The TRCFMT
    // line is rewritten all the same and the R= line goes.
    EXPECT_EQ(plain, "TRCFMT=3;1000;E;R;F\rDBL=18\r");
}
