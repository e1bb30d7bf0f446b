/*
 * Checks the functions that take single things out of a plain tracer record: drill holes, labelled
 * values, and one side as ASCII text or as a shape table, and those that find or drop a side. Most
 * inputs are built by BuildOmaRecord from egg or circle tables, so the expected radii are known
 * exactly. Where 1000 points are needed, the record first goes through NormalizeTracerRecord,
 * which also adds the mirrored left side that the built record lacks.
 */
#include "OmaSides.h"
#include "DrillHoles.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "ShapeFixtures.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<int> asciiValues(const QByteArray &ascii)
{
    QList<int> values;
    // Splitting at LF leaves a CR at the end of the line; trimmed() takes it off, as toInt() would
    // otherwise see it behind the last value.
    for (const QByteArray &line : ascii.split('\n')) {
        const QByteArray body = line.trimmed();
        if (!body.startsWith("R="))
            continue;
        for (const QByteArray &v : body.mid(2).split(';'))
            values.append(v.toInt());
    }
    return values;
}

} // namespace

TEST(DrillRecords, ReadsHolesOfBothSides)
{
    struct Case
    {
        const char *what;
        QByteArray record;
        DrillHoleRecord right0;
        DrillHoleRecord left0;
        bool found;
    };
    // ParseDrillRecords turns the sign of x and keeps y, so x = 10 on the right is stored as -10.
    // If one side has holes and the other none, the other gets them with x mirrored: the R slot at
    // 12.5 gives -12.5 right and 12.5 left. A decimal comma is read like a point. Five numbers
    // make a slot with a second end point, three a round hole.
    const Case cases[] = {
        { "DRILLE of both sides", "DRILLE=R;C;10;5;2.5\rDRILLE=L;C;-10;5;2.5\r", { -10, 5, 2.5 }, { 10, 5, 2.5 },
            true },
        { "DRILL of side B is copied and mirrored", "DRILL=B;12;4;3\r", { -12, 4, 3 }, { 12, 4, 3 }, true },
        { "a slot", "DRILL=R;12,5;4;3;15;4.5\r\n", { -12.5, 4, 3, -15, 4.5 }, { 12.5, 4, 3, 15, 4.5 }, true },
        { "DRILLE slot", "DRILLE=L;C;8;-2;2;9;-3\r", { 8, -2, 2, 9, -3 }, { -8, -2, 2, -9, -3 }, true },
        { "reference other than C", "DRILLE=R;B;10;5;2.5\r", {}, {}, false },
        { "no holes", "TRCFMT=1;1;E;R;F\rR=2500\r", {}, {}, false },
    };
    for (const Case &c : cases) {
        DrillHoleTable right {};
        DrillHoleTable left {};
        EXPECT_EQ(ParseDrillRecords(c.record, right, left), c.found) << c.what;
        EXPECT_EQ(right[0], c.right0) << c.what;
        EXPECT_EQ(left[0], c.left0) << c.what;
        EXPECT_EQ(right[1], DrillHoleRecord()) << c.what;
    }
    DrillHoleTable right {};
    DrillHoleTable left {};
    // The raw form keeps the signs of the record: 10 stays 10, where the form above gives -10.
    EXPECT_TRUE(ParseDrillRecordsRaw("DRILLE=R;C;10;5;2.5\rDRILLE=L;C;-10;5;2.5\r", right, left));
    EXPECT_EQ(right[0].X, 10);
    EXPECT_EQ(left[0].X, -10);
    // at most six holes per side
    QByteArray many;
    for (int i = 1; i <= 8; ++i)
        many += "DRILL=R;" + QByteArray::number(i) + ";1;1\r";
    right = {};
    left = {};
    EXPECT_TRUE(ParseDrillRecords(many, right, left));
    // Index 5 is the sixth hole. Had the seventh or eighth replaced it, x would be -7 or -8 here.
    EXPECT_EQ(right[5].X, -6);
    EXPECT_EQ(left[5].X, 6);
}

TEST(GetOmaField, ReadsValuesAndFields)
{
    const QByteArray record = "\x1C"
                              "ANS=001\rDBL=18.50 \rZTILT=5.00; 3.00\rFRAM=M\xFC"
                              "ller\rGWIDTH=\r";
    struct Case
    {
        QByteArray label;
        int n;
        QString expected;
    };
    // Fields count from 1, and -1 asks for the whole value. A field past the end, an empty value
    // and a label that is not there all give an empty string. DB must not match the DBL line, and
    // the byte 0xFC is read as Latin-1.
    const Case cases[] = {
        { "DBL", 0, u"18.50"_s },
        { "ZTILT", 2, u"3.00"_s },
        { "ZTILT", 1, u"5.00"_s },
        { "ZTILT", 3, u""_s },
        { "ZTILT", -1, u"5.00; 3.00"_s },
        { "FRAM", 0, u"Müller"_s },
        { "GWIDTH", 0, u""_s },
        { "GDEPTH", 0, u""_s },
        { "ANS", 0, u"001"_s },
        { "DB", 0, u""_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetOmaField(record, c.label, c.n), c.expected) << c.label.toStdString() << c.n;
}

TEST(TracerSideToAscii, WritesTheNearestPoints)
{
    const ShapeTable egg = EggTable(360);
    const QByteArray built = BuildOmaRecord(egg, {}).record;
    // a 360-point side with n = 360: every point, none lost, not turned
    const QByteArray ascii = TracerSideToAscii(built, 360, 'R');
    EXPECT_TRUE(ascii.startsWith("TRCFMT=1;360;E;R;F\r\nR="));
    EXPECT_FALSE(ascii.endsWith('\n'));
    const QList<int> values = asciiValues(ascii);
    ASSERT_EQ(values.size(), 360);
    // Compared without a tolerance, since points are picked and not interpolated when the counts
    // agree.
    for (int j = 0; j < 360; ++j)
        ASSERT_EQ(values[j], MmToHundredths(egg[std::size_t(j)].Radius)) << j;
    EXPECT_EQ(ascii.count("\r\nR="), 36);

    // a stored record of 1000 points: 360 values, ten per line, value j the point nearest to j degrees
    const QByteArray stored = UnscrambleHex(NormalizeTracerRecord(built));
    const std::vector<int> radii = DecodedSideRadii(stored, 'R');
    const QByteArray ascii1000 = TracerSideToAscii(stored, 360, 'R');
    const QList<int> values1000 = asciiValues(ascii1000);
    ASSERT_EQ(values1000.size(), 360);
    // Degree 1 falls at 2.78 and takes point 3; degree 359 falls at 997.2 and takes point 997.
    for (int j = 0; j < 360; ++j)
        ASSERT_EQ(values1000[j], radii[std::size_t(std::lround(j * 1000.0 / 360.0) % 1000)]) << j;
    // The first line is TRCFMT; nine semicolons mean ten values on each R= line.
    for (const QByteArray &line : ascii1000.split('\n').mid(1))
        EXPECT_EQ(line.count(';'), 9);

    // The built record has no left side, so the header comes alone, still with the count asked for
    // and with its line end.
    EXPECT_EQ(TracerSideToAscii(built, 360, 'L'), "TRCFMT=1;360;E;L;F\r\n");
}

TEST(TracerSideToShapeRecords, ResamplesToOnePointPerDegree)
{
    const QByteArray stored = UnscrambleHex(NormalizeTracerRecord(BuildOmaRecord(EggTable(360), {}).record));
    for (char side : { 'R', 'L' }) {
        const ShapeTable table = TracerSideToShapeRecords(stored, 360, side);
        ASSERT_EQ(table.size(), 1001u);
        for (int k = 0; k < 360; ++k) {
            // The left side at k degrees is the right one at 180 - k; 540 keeps the operand of %
            // positive. For k = 200 that is 340 degrees.
            const double expected = EggRadius(side == 'R' ? k : (540 - k) % 360);
            ASSERT_NEAR(table[std::size_t(k)].Radius, expected, 0.02) << side << k;
            ASSERT_DOUBLE_EQ(table[std::size_t(k)].Angle, k);
        }
        // The table has 1001 entries, and the one behind the last degree must stay unset.
        EXPECT_EQ(table[360], TShapeRecord());
    }
    // a 360-point record gives its own points, the last one included
    const ShapeTable small = EggTable(360);
    const ShapeTable table = TracerSideToShapeRecords(BuildOmaRecord(small, {}).record, 360, 'R');
    for (int k = 0; k < 360; ++k)
        ASSERT_NEAR(table[std::size_t(k)].Radius, small[std::size_t(k)].Radius, 1e-9) << k;
    EXPECT_EQ(TracerSideToShapeRecords(BuildOmaRecord(small, {}).record, 360, 'L')[0], TShapeRecord());
}

TEST(TraceSides, FindsAndDropsSides)
{
    const ShapeTable circle = CircleTable(22, 360);
    const QByteArray both = BuildOmaRecord(circle, circle).record;
    // a left side whose first radius is 0, as a tracer may leave it
    QByteArray emptyLeft = both;
    // 21 is the length of the text searched for, so left points at the first radius byte behind
    // R=.
    const qsizetype left = emptyLeft.indexOf("TRCFMT=3;360;E;L;F\rR=") + 21;
    // The length is given because a zero byte would otherwise end the string at once.
    emptyLeft.replace(left, 3, QByteArray("\x00\x1B\x80", 3));

    EXPECT_EQ(FindEmptyTraceSide(emptyLeft), "L");
    EXPECT_EQ(FindEmptyTraceSide(both), "");
    const QByteArray dropped = DropEmptyTraceSides(emptyLeft);
    EXPECT_EQ(dropped.count("TRCFMT="), 1);
    EXPECT_EQ(DecodedSideRadii(dropped, 'R'), DecodedSideRadii(both, 'R'));
    // Dropping a side also takes off the end of the record behind the CRC line, its last CR and
    // the 0x1D byte.
    EXPECT_FALSE(dropped.endsWith('\r'));
    EXPECT_TRUE(dropped.endsWith("CRC=00000"));

    const QByteArray noLeft = DropTraceSide(both, 'L');
    EXPECT_EQ(noLeft.count("TRCFMT="), 1);
    EXPECT_TRUE(noLeft.contains("TRCFMT=3;360;E;R;F\r"));
    // The TRCFMT line and its radii go, while the ZFMT line of the same side stays.
    EXPECT_TRUE(noLeft.contains("ZFMT=3;250;E;L;F\r"));
    EXPECT_FALSE(noLeft.endsWith('\x1D'));
    EXPECT_EQ(noLeft, DropEmptyTraceSides(BuildOmaRecord(circle, {}).record));
    EXPECT_EQ(DropTraceSide(both, 'R').count("TRCFMT=3;360;E;L;F"), 1);
    EXPECT_EQ(DropTraceSide(both, 'R').count("TRCFMT="), 1);
}
