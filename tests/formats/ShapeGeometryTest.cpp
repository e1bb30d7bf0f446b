/*
 * Tests the shape calculations on outlines whose answers can be worked out by formula: circles, an
 * ellipse and the egg curve. Records are written as text or made with BuildOmaRecord, passed on in
 * the form the function reads (plain, scrambled hex or hex of ASCII) and compared in millimetres
 * and degrees. Radii in records are 1/100 mm, in a ShapeTable mm. Several cases fix the answer for
 * input without a usable outline: 0, -99 or an unchanged table.
 */
#include "ShapeGeometry.h"
#include "OmaBuilders.h"
#include "OmaRecord.h"
#include "RadiusBytes.h"
#include "ShapeFixtures.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QByteArray asciiCircle(double radius, int points)
{
    QByteArray r = "TRCFMT=1;" + QByteArray::number(points) + ";E;R;F\r";
    // Ten values to a line: i % 10 == 0 opens it with R=, and i % 10 == 9 closes it with CR.
    for (int i = 0; i < points; ++i)
        r += (i % 10 == 0 ? "R=" : ";") + QByteArray::number(MmToHundredths(radius)) + (i % 10 == 9 ? "\r" : "");
    return r + "\r";
}

} // namespace

TEST(GetTracerBoxing, MeasuresTheLastSide)
{
    QStringList memo;
    const MemoSink sink = [&memo](const QString &line) { memo.append(line); };
    struct Case
    {
        const char *what;
        QByteArray record;
        double width;
        double height;
    };
    // With two sides, the right circle's 40 mm must not remain: the answer is 2 * 15 = 30 from the
    // left one. A missing TRCFMT line and a count of 0 both give an empty box.
    const Case cases[] = {
        { "binary circle of 20 mm, 360 points", BuildOmaRecord(CircleTable(20, 360), {}).record, 40, 40 },
        { "binary circle of 20 mm, 1000 points", BuildOmaRecord(CircleTable(20, 1000), {}).record, 40, 40 },
        { "ASCII circle of 20 mm", asciiCircle(20, 100), 40, 40 },
        { "two sides: the box of the last", BuildOmaRecord(CircleTable(20, 360), CircleTable(15, 360)).record, 30, 30 },
        { "no TRCFMT line", "DBL=18\r", 0, 0 },
        { "a count of 0", "TRCFMT=1;0;E;R;F\rR=2000;2000\r", 0, 0 },
    };
    for (const Case &c : cases) {
        const BoxSize box = GetTracerBoxing(ScrambleToHex(c.record), sink);
        EXPECT_NEAR(box.width, c.width, 0.01) << c.what;
        EXPECT_NEAR(box.height, c.height, 0.01) << c.what;
    }
    // The loop has filled memo already, so it is cleared before lines are compared. Empty input
    // writes no line.
    memo.clear();
    const BoxSize empty = GetTracerBoxing("", sink);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_TRUE(memo.isEmpty());
    GetTracerBoxing(ScrambleToHex(BuildOmaRecord(CircleTable(20, 360), {}).record), sink);
    EXPECT_EQ(memo, (QStringList { u"Getting one Tracer String ...."_s, u"First Radius :  20.00"_s }));
}

TEST(ScaleShapeToBoxing, ScalesXAndY)
{
    // an ellipse of 50 x 40 mm at 1 degree steps
    ShapeTable right;
    for (int i = 0; i < 360; ++i) {
        // Polar form of the ellipse, so Angle is the true direction of each point: the radius is
        // 500 / 20 = 25 at 0 degrees and 500 / 25 = 20 at 90.
        const double t = i * M_PI / 180;
        right.push_back({ 25 * 20 / std::hypot(20 * std::cos(t), 25 * std::sin(t)), double(i) });
    }
    right.resize(1001);
    ShapeTable left = right;
    left[7] = { 0, 7 }; // left out before resampling
    // Width goes from 50 to 55 and height stays at 40, so x grows by 1.1 and y is kept: 25 becomes
    // 27.5 and 20 remains. Scaling x moves points off their angles, so the tables must be
    // resampled to whole degrees for the index to equal the angle again.
    ScaleShapeToBoxing(right, left, 360, 50, 55, 40, 40);
    for (const ShapeTable *table : { &right, &left }) {
        for (int i : { 0, 90, 180, 270 }) {
            const TShapeRecord &p = (*table)[std::size_t(i)];
            EXPECT_DOUBLE_EQ(p.Angle, i);
            EXPECT_NEAR(p.Radius, i % 180 == 0 ? 27.5 : 20.0, 0.011) << i;
        }
        // At 45 degrees the polar form reduces to a * b * sqrt(2) / hypot(a, b), about 22.87 mm
        // for 27.5 and 20.
        EXPECT_NEAR((*table)[45].Radius, 27.5 * 20 / std::hypot(20.0, 27.5) * std::sqrt(2.0), 0.02);
    }
    // a box of 0 or a count of 0 leaves the tables as they are
    const ShapeTable before = right;
    ScaleShapeToBoxing(right, left, 360, 0, 55, 40, 40);
    ScaleShapeToBoxing(right, left, 360, 50, 55, 0, 40);
    ScaleShapeToBoxing(right, left, 0, 50, 55, 40, 40);
    ScaleShapeToBoxing(right, left, 360, std::numeric_limits<double>::quiet_NaN(), 55, 40, 40);
    EXPECT_EQ(right, before);
    ShapeTable none(1001, TShapeRecord {});
    ScaleShapeToBoxing(none, none, 360, 50, 55, 40, 40);
    EXPECT_EQ(none[0], TShapeRecord());
}

TEST(ShapeRadiusAtAngle, InterpolatesAndReportsNone)
{
    ShapeTable table;
    for (int i = 0; i < 360; ++i)
        table.push_back({ 20.0 + (i % 2), double(i) });
    struct Case
    {
        double angle;
        double radius;
    };
    // Radii alternate between 20 and 21, so 0.5 gives the mean, 20.5. Past the last point at 359,
    // and below 0, the answer is 20, the radius at 0, with no mean taken across the seam.
    const Case cases[] = { { 0, 20 }, { 1, 21 }, { 0.5, 20.5 }, { 359.5, 20 }, { 359, 21 }, { -5, 20 } };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ShapeRadiusAtAngle(table, c.angle), c.radius) << c.angle;
    const ShapeTable partial(table.begin(), table.begin() + 300);
    // The table ends at 299 degrees, so nothing is known at 320; -99 reports that.
    EXPECT_EQ(ShapeRadiusAtAngle(partial, 320), -99);
    EXPECT_EQ(ShapeRadiusAtAngle({}, 20), -99);
}

TEST(DrillHoleEdgeDistance, FindsTheEdge)
{
    const ShapeTable circle = CircleTable(20, 360);
    DrillHoleTable holes {};
    holes[0] = { 5, 0, 2 };
    holes[1] = { 25, 3, 2 }; // outside
    holes[2] = { 0, -12, 2 }; // straight below the centre
    // Measured from the hole's position to the rim, 20 - 5 = 15 and 20 - 12 = 8; the third field
    // is not taken off. A hole outside gives 0, not a negative distance.
    EXPECT_DOUBLE_EQ(DrillHoleEdgeDistance(circle, holes, 0), 15.0);
    EXPECT_DOUBLE_EQ(DrillHoleEdgeDistance(circle, holes, 1), 0.0);
    EXPECT_DOUBLE_EQ(DrillHoleEdgeDistance(circle, holes, 2), 8.0);
    EXPECT_DOUBLE_EQ(DrillHoleEdgeDistance(CircleTable(80, 360), holes, 0), -99);
    EXPECT_THROW(DrillHoleEdgeDistance(circle, holes, 6), std::out_of_range);
}

TEST(ResampleTracerRecord, ResamplesEachSide)
{
    const ShapeTable egg = EggTable(1000);
    const QByteArray record = BuildOmaRecord(egg, egg).record;
    const QByteArray resampled = ResampleTracerRecord(record, 1024);
    EXPECT_TRUE(resampled.contains("\n\rTRCFMT=3;1024;E;R;F\n\rR="));
    EXPECT_TRUE(resampled.endsWith("\n\r"));
    EXPECT_EQ(resampled.count("\n\r"), record.count('\r') + 1); // the closing GS stays a line of its own
    // the readers split at CR and trim the LF away
    QByteArray plain = resampled;
    plain.replace("\n\r", "\r");
    for (char side : { 'R', 'L' }) {
        const std::vector<int> radii = DecodedSideRadii(plain, side);
        ASSERT_EQ(radii.size(), 1024u); // the first radius and 1023 differences
        // Rounding to 0.01 mm costs up to 0.005 in the input table and again in the output; 0.015
        // leaves a little for interpolation. Steps of 7 end at 1022, hence the separate check of
        // point 1023.
        for (int j = 0; j < 1024; j += 7)
            ASSERT_NEAR(radii[std::size_t(j)] / 100.0, EggRadius(360.0 * j / 1024), 0.015) << j;
        // the last point lies between the last input point and the first at 360 degrees
        EXPECT_NEAR(radii[1023] / 100.0, EggRadius(360.0 * 1023 / 1024), 0.015);
    }
    // a record without TRCFMT line keeps its lines
    EXPECT_EQ(ResampleTracerRecord("DBL=18\rZTILT=0\r", 1024), "DBL=18\n\rZTILT=0\n\r");
}

// A record of many short R= lines or repeated side blocks once grew to tens
// of megabytes: only the first block of each side is resampled, so the
// result holds at most two outlines besides the lines of the input.
TEST(ResampleTracerRecord, GrowsByAtMostTwoOutlines)
{
    const QByteArray shortData("R=\x01\x02\r");
    const struct
    {
        const char *what;
        QByteArray record;
        int outlines;
    } cases[] = {
        {"many R= lines in one block", "TRCFMT=3;1000;E;R;F\r" + shortData.repeated(2000), 1},
        {"one side repeated", QByteArray("TRCFMT=3;10;E;R;F\r" + shortData).repeated(300), 1},
        {"both sides repeated",
         QByteArray("TRCFMT=3;10;E;R;F\r" + shortData + "TRCFMT=1;10;E;L;F\r" + shortData).repeated(150), 2},
        {"sides of no pair", QByteArray("TRCFMT=3;10;E;B;F\r" + shortData).repeated(300), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // For both sides repeated, 150 pairs are 6900 bytes with 600 CR, so the limit is 6900 +
        // 600 + 2 * 3104 = 13708 bytes. Resampling all 300 blocks would take over 300000, even at
        // one byte a point.
        const QByteArray out = ResampleTracerRecord(c.record, 1024);
        EXPECT_EQ(out.count("TRCFMT=3;1024;E;"), c.outlines);
        // LF before every CR, and per outline its 1024 points of three bytes at most
        EXPECT_LE(out.size(), c.record.size() + c.record.count('\r') + c.outlines * (3 * 1024 + 32));
    }
    // the first block of each side is the one resampled
    const QByteArray record = BuildOmaRecord(EggTable(1000), EggTable(1000)).record;
    // Equality means the later R block does not reach the output at all, neither resampled nor
    // copied.
    EXPECT_EQ(ResampleTracerRecord(record + "\rTRCFMT=3;10;E;R;F\r" + shortData, 1024), ResampleTracerRecord(record, 1024));
}

TEST(ShapeReaders, AsciiAndHexRadii)
{
    ShapeTable table(1001);
    // Four values give steps of 360 / 4 = 90 degrees, counted on across lines. In "2,5e2" the
    // comma is the decimal point and the exponent is ignored: 2.5 hundredths are 0.025 mm.
    const QByteArray ascii = "TRCFMT=1;4;E;R;F\r\nR=2500;2600\r\nR=2,5e2;2400\r\n";
    EXPECT_EQ(AsciiTraceToShapeRecords(ascii, table), 4);
    EXPECT_EQ(table[0], (TShapeRecord { 25, 0 }));
    EXPECT_EQ(table[1], (TShapeRecord { 26, 90 }));
    EXPECT_EQ(table[2], (TShapeRecord { 0.025, 180 }));
    EXPECT_EQ(table[3], (TShapeRecord { 24, 270 }));
    EXPECT_EQ(table[4], TShapeRecord());
    ShapeTable small(2);
    // The return value counts the points in the record, not those stored, so it can exceed the
    // table's size.
    EXPECT_EQ(AsciiTraceToShapeRecords(ascii, small), 4); // values beyond the table are left out
    EXPECT_EQ(AsciiTraceToShapeRecords("DBL=18\r\n", table), 0);

    ShapeTable hex(1001);
    // Four hex digits give the first radius, then two digits each signed difference: 09C4 is 2500
    // and FF is -1, so 2499, or 24.99 mm. Unreadable digits count as 0, which leaves 7F, or 127,
    // as 1.27 mm.
    EXPECT_EQ(HexDeltaToShapeRecords(u"09C4FF"_s, hex), 2);
    EXPECT_EQ(hex[0], (TShapeRecord { 25, 0 }));
    EXPECT_DOUBLE_EQ(hex[1].Radius, 24.99);
    EXPECT_DOUBLE_EQ(hex[1].Angle, 180);
    EXPECT_EQ(HexDeltaToShapeRecords(u"ZZZZ7F"_s, hex), 2);
    EXPECT_DOUBLE_EQ(hex[1].Radius, 1.27);
}

TEST(PrescriptionHelpers, TransposeAndRound)
{
    struct Transpose
    {
        double sphere, cylinder;
        int axis;
        double sphereOut, cylinderOut;
        int axisOut;
        bool changed;
    };
    // The cylinder is added to the sphere and changes sign, and the axis turns by 90: -1.0 - 0.5 =
    // -1.5, with 170 becoming 80 and 90 becoming 180, not 0. A sphere of 90 is reckoned as 0. A
    // cylinder of 0 or more changes nothing and returns false.
    const Transpose transposes[] = {
        { -1.0, -0.5, 170, -1.5, 0.5, 80, true },
        { 90, -1.0, 10, -1.0, 1.0, 100, true },
        { 2.0, 0.5, 30, 2.0, 0.5, 30, false },
        { 1.0, -2.0, 90, -1.0, 2.0, 180, true },
        { 0, 0, 45, 0, 0, 45, false },
    };
    for (const Transpose &t : transposes) {
        double s = t.sphere;
        double c = t.cylinder;
        int a = t.axis;
        EXPECT_EQ(TransposeToPlusCyl(s, c, a), t.changed);
        EXPECT_DOUBLE_EQ(s, t.sphereOut);
        EXPECT_DOUBLE_EQ(c, t.cylinderOut);
        EXPECT_EQ(a, t.axisOut);
    }
    struct Round
    {
        int decimals;
        double value, minimum, maximum, expected;
    };
    // Halves go to the even neighbour: 12.5 to 12, 13.5 to 14, 12.25 to 12.2. The limits raise 7.4
    // to 8 and lower 25.0 to 20.
    const Round rounds[] = {
        { 0, 7.4, 8, 20, 8 },
        { 0, 12.5, 8, 20, 12 },
        { 1, 25.0, 8, 20, 20 },
        { 0, 13.5, 8, 20, 14 },
        { 1, 12.25, 8, 20, 12.2 },
    };
    for (const Round &r : rounds)
        EXPECT_NEAR(RoundClamp(r.decimals, r.value, r.minimum, r.maximum), r.expected, 1e-12) << r.value;
}

TEST(BlankSizes, EllipticBlankRadius)
{
    struct Case
    {
        double x, y, a;
    };
    const Case cases[] = { { 25, 15, 30.755 }, { 30, 20, 37.83 }, { 28, 5, 28.648 } };
    for (const Case &c : cases) {
        // The result is the longer half axis; the shorter one is 5 less. For 25 and 15: 625 /
        // 945.9 + 225 / 663.3 = 0.661 + 0.339 = 1.
        const double a = EllipticBlankRadius(c.x, c.y);
        EXPECT_NEAR(a, c.a, 0.01) << c.x << " " << c.y;
        // the point lies on the rim of the blank
        EXPECT_NEAR(c.x * c.x / (a * a) + c.y * c.y / ((a - 5) * (a - 5)), 1.0, 1e-6);
    }
    EXPECT_TRUE(std::isfinite(EllipticBlankRadius(0, 5)));
    EXPECT_TRUE(std::isfinite(EllipticBlankRadius(std::numeric_limits<double>::quiet_NaN(), 1)));
}

TEST(BlankSizes, HexAsciiSideAndMinimumDiameters)
{
    // a circle of 20 mm on both sides as the order export prepares it: hex of an ASCII record
    QByteArray ascii = "TRCFMT=1;360;E;R;F\r\n";
    for (int i = 0; i < 36; ++i)
        ascii += "R=" + QByteArray("2000;").repeated(9) + "2000\r\n";
    ascii += "TRCFMT=1;360;E;L;F\r\n";
    for (int i = 0; i < 36; ++i)
        ascii += "R=" + QByteArray("2000;").repeated(9) + "2000\r\n";
    ascii += "DBL=18.50\r\n";
    const QString hex = QString::fromLatin1(ascii.toHex().toUpper());

    ShapeTable table(1201);
    const AsciiSide side = HexAsciiSideToShapeRecords(hex, table, 'L');
    EXPECT_EQ(side.count, 360);
    EXPECT_NEAR(side.boxWidth, 40, 1e-9);
    EXPECT_NEAR(side.boxHeight, 40, 1e-9);
    EXPECT_DOUBLE_EQ(side.dbl, 18.5);
    EXPECT_EQ(table[359], (TShapeRecord { 20, 359 }));
    EXPECT_EQ(table[360], TShapeRecord());

    // lens centred in the box (PD = A/2 + DBL/2, height = B/2): the blank is the circle itself
    const BlankDiameters centred
        = MinimumDiametersFromRecord(hex, false, true, 40, 40, 18.5, 29.25, 29.25, 20, 20, 0, 0, true);
    EXPECT_NEAR(centred.right, 40, 1.01);
    EXPECT_NEAR(centred.left, 40, 1.01);
    // a decentred optical centre needs a larger blank; a side not wanted is not checked
    const BlankDiameters decentred
        = MinimumDiametersFromRecord(hex, false, true, 40, 40, 18.5, 27.25, 29.25, 20, 20, 0, 0, false);
    // A PD 2 mm below the centred one puts the far rim 20 + 2 = 22 mm from the optical centre, so
    // about 44 mm are needed. With the last argument false, the left side returns 0 or less
    // instead of a diameter.
    EXPECT_GT(decentred.right, centred.right + 3);
    EXPECT_LE(decentred.left, 0);
}
