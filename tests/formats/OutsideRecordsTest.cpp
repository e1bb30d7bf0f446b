/*
 * Runs records with foreign line ends, an unknown radius format, oversized counts or labels of
 * their own through the readers and writers together. Most tests compare a variant with the same
 * record in CR form, or look for lines that must or must not appear. Some functions take the plain
 * bytes and others the scrambled hex text, so records pass through ScrambleToHex and UnscrambleHex
 * on the way. The tests also fix the difference between a format that is kept unread and a count
 * that makes the whole side disappear.
 */
#include "DigiShape.h"
#include "DrillHoles.h"
#include "OmaBuilders.h"
#include "OmaExports.h"
#include "OmaNormalize.h"
#include "OmaRecord.h"
#include "OmaSides.h"
#include "ShapeFixtures.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Tracer records as other systems write them: other line ends, formats the
// readers do not know, counts that no table holds, and labels the writers
// set themselves.

namespace {

// The record (CR or CR LF line ends) with other line ends.
QByteArray withLineEnds(QByteArray record, const char *lineEnd)
{
    // CR LF is reduced to CR first; otherwise the second step would turn it into CR LF LF. The
    // parameter is a copy because replace() changes the array in place.
    return record.replace("\r\n", "\r").replace("\r", lineEnd);
}

// Everything a reader makes of a record: the stored record's radii, box and
// DigiShape, and what the parser and the box of the plain record give.
struct Readings
{
    std::vector<int> right;
    std::vector<int> left;
    double boxWidth = 0;
    double boxHeight = 0;
    QString digiShape;
    double parsedWidth = 0;
    double parsedHeight = 0;
    double parsedDbl = 0;
    QByteArray asciiRight;
};

// One record goes down three paths: box and DigiShape are read from the stored hex text, radii and
// ASCII values from its plain form, and the parsed sizes from the record as it came in. A line end
// that one path mishandles shows up in that path's fields.
Readings read(const QByteArray &record)
{
    Readings r;
    const QByteArray stored = NormalizeTracerRecord(record);
    const QByteArray plain = UnscrambleHex(stored);
    r.right = DecodedSideRadii(plain, 'R');
    r.left = DecodedSideRadii(plain, 'L');
    const BoxSize box = GetTracerBoxing(stored);
    r.boxWidth = box.width;
    r.boxHeight = box.height;
    r.digiShape = TracerSideToDigiShape(stored, 'R', 360, false);
    const ParsedTracerRecord parsed = ParseTracerRecord(record);
    r.parsedWidth = parsed.boxWidth;
    r.parsedHeight = parsed.boxHeight;
    r.parsedDbl = parsed.dbl;
    r.asciiRight = TracerSideToAscii(plain, 360, 'R');
    return r;
}

} // namespace

TEST(OutsideRecords, EveryLineEndGivesTheSameShape)
{
    const QByteArray ascii = readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s));
    ASSERT_TRUE(ascii.contains('\r'));
    const QByteArray bothSides = "TRCFMT=1;8;E;R;F\rR=2500;2400;2300;2400;2500;2400;2300;2400\r"
                                 "TRCFMT=1;8;E;L;F\rR=2500;2450;2300;2450;2500;2450;2300;2450\rDBL=18.50\r";
    // The steps are subtracted, so the radii are 25, 24, 23, 24, 25, 24, 23 and 24 mm, the same
    // pattern as the right side of bothSides.
    const QByteArray clockwise = "TRCFMT=5;8;E;R;F\rR=25000;1000;1000;-1000;-1000;1000;1000;-1000\rDBL=17.00\r";
    // The angles are in 1/100 degree. They lie 90 degrees apart, but the U makes the reader take
    // them from the A= line.
    const QByteArray unequal = "TRCFMT=1;4;U;R;F\rR=2500;2300;2500;2300\rA=0;9000;18000;27000\r";
    const struct {
        const char *what;
        QByteArray record;
    } cases[] = {
        { "400 ASCII points of one side", ascii },
        { "both sides and DBL", bothSides },
        { "format 5", clockwise },
        { "unequal angles", unequal },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Readings expected = read(c.record);
        // Two failed readings would be equal, so the CR reading must first prove that it holds a
        // shape.
        ASSERT_FALSE(expected.right.empty());
        ASSERT_GT(expected.boxWidth, 10);
        for (const char *lineEnd : { "\r\n", "\n" }) {
            // Hex makes the line end visible in a failure message, as 0d0a or 0a.
            SCOPED_TRACE(QByteArray(lineEnd).toHex().constData());
            const Readings got = read(withLineEnds(c.record, lineEnd));
            EXPECT_EQ(got.right, expected.right);
            EXPECT_EQ(got.left, expected.left);
            EXPECT_DOUBLE_EQ(got.boxWidth, expected.boxWidth);
            EXPECT_DOUBLE_EQ(got.boxHeight, expected.boxHeight);
            EXPECT_EQ(got.digiShape, expected.digiShape);
            EXPECT_DOUBLE_EQ(got.parsedWidth, expected.parsedWidth);
            EXPECT_DOUBLE_EQ(got.parsedHeight, expected.parsedHeight);
            EXPECT_DOUBLE_EQ(got.parsedDbl, expected.parsedDbl);
            EXPECT_EQ(got.asciiRight, expected.asciiRight);
        }
    }
}

// A record that is stored as it came (format 3 with 1000 points) is read
// alike by every reader of stored records, whatever its line ends.
TEST(OutsideRecords, StoredRecordsReadAlikeWithEveryLineEnd)
{
    // Normalising this first gives a record that already is format 3 with 1000 points, the kind
    // that is stored without conversion.
    const QByteArray built = UnscrambleHex(NormalizeTracerRecord(
        "TRCFMT=1;8;E;R;F\rR=2500;2400;2300;2400;2500;2400;2300;2400\rDBL=18.50\rZTILT=5.00;3.00\r"));
    const QByteArray cr = RecordLines(built).join('\r');
    // An LF among the radius bytes could not be told from a line end once the CRs are replaced by
    // LF, so the test needs data without one.
    ASSERT_FALSE(cr.contains('\n')) << "the fixture must hold no LF radius byte";
    DrillHoleTable holes {};
    holes[0] = { 12.5, 3, 2.2 };
    for (const char *lineEnd : { "\r\n", "\n" }) {
        SCOPED_TRACE(QByteArray(lineEnd).toHex().constData());
        const QByteArray other = withLineEnds(cr, lineEnd);
        // This side goes through NormalizeTracerRecord with the foreign line ends, while the
        // expected table comes from the CR form scrambled directly.
        const DecodedSide stored = DecodeTracerSide(NormalizeTracerRecord(other), 'L', 1201);
        EXPECT_EQ(stored.points, 1000);
        EXPECT_EQ(stored.table, DecodeTracerSide(ScrambleToHex(cr), 'L', 1201).table);
        const BoxSize a = GetTracerBoxing(ScrambleToHex(cr));
        // ScrambleToHex alone does not touch the line ends, so here the reader itself meets the CR
        // LF or LF.
        const BoxSize b = GetTracerBoxing(ScrambleToHex(other));
        // The radii run from 23 to 25 mm, so a real box is wider than 40; two empty boxes would be
        // equal as well.
        EXPECT_GT(a.width, 40);
        EXPECT_DOUBLE_EQ(a.width, b.width);
        EXPECT_DOUBLE_EQ(a.height, b.height);
        EXPECT_EQ(TracerSideToDigiShape(ScrambleToHex(other), 'L', 360, true),
            TracerSideToDigiShape(ScrambleToHex(cr), 'L', 360, true));
        // From here on the functions take the plain bytes, not the hex text.
        EXPECT_EQ(TracerSideToAscii(other, 360, 'R'), TracerSideToAscii(cr, 360, 'R'));
        EXPECT_EQ(BuildOmaExport(other), BuildOmaExport(cr));
        EXPECT_EQ(BuildOmaUpload(other, 18), BuildOmaUpload(cr, 18));
        EXPECT_EQ(BuildOmaFrameFile(other, 18, holes), BuildOmaFrameFile(cr, 18, holes));
        EXPECT_EQ(ResampleTracerRecord(other, 1024), ResampleTracerRecord(cr, 1024));
        EXPECT_EQ(GetOmaField(other, "ZTILT", 2), u"3.00"_s);
        EXPECT_EQ(FindEmptyTraceSide(other), FindEmptyTraceSide(cr));
        EXPECT_EQ(DropTraceSide(other, 'L').count("TRCFMT="), 1);
    }
}

// What is written keeps its own line ends: stored records CR, exports CR LF.
TEST(OutsideRecords, WrittenLineEndsStayAsTheyWere)
{
    const QByteArray lf = "TRCFMT=1;4;E;R;F\nR=2500;2400;2500;2400\nDBL=18.00\n";
    const QByteArray stored = UnscrambleHex(NormalizeTracerRecord(lf));
    // An LF kept in front of an added CR would leave this pair behind.
    EXPECT_FALSE(stored.contains("\n\r"));
    EXPECT_TRUE(stored.contains("DBL=18.00\r"));
    EXPECT_EQ(stored.count("TRCFMT=3;1000;E;"), 2);
    const QByteArray exported = BuildOmaExport(stored);
    EXPECT_TRUE(exported.contains("DBL=18.00\r\n"));
    // A doubled CR would mean that a line end had been written twice.
    EXPECT_FALSE(exported.contains("\r\r"));
}

TEST(OutsideRecords, UnknownRadiusFormatsHaveNoPoints)
{
    // hex text in a format the readers do not know, in front of a good left side
    const QByteArray left = BuildOmaRecord(CircleTable(0, 360), EggTable(360)).record;
    // The circle of radius 0 counts as no right side, so the left block is the only one here.
    ASSERT_EQ(left.count("TRCFMT="), 1);
    const QByteArray unknown = "TRCFMT=6;1200;E;R;F\rR=" + QByteArray("3F2A1B0C").repeated(300) + "\rDBL=18.00\r";
    const QByteArray record = unknown + left;

    // The unknown side is tried alone and in front of a readable left side, since a reader might
    // otherwise take the L radii for R.
    for (const QByteArray &r : { unknown, record }) {
        SCOPED_TRACE(r.left(20).constData());
        EXPECT_EQ(DecodeTracerSide(ScrambleToHex(r), 'R', 1201).points, 0);
        EXPECT_FALSE(TracerSideToDigiShape(ScrambleToHex(r), 'R', 360, false).contains(u"<item>"_s));
        // The answer is the same as for a side that is not there: a header with the requested
        // count and no R= line.
        EXPECT_EQ(TracerSideToAscii(r, 360, 'R'), "TRCFMT=1;360;E;R;F\r\n");
        for (const TShapeRecord &p : TracerSideToShapeRecords(r, 360, 'R'))
            EXPECT_EQ(p, TShapeRecord());
        ShapeTable table(1201);
        EXPECT_EQ(HexAsciiSideToShapeRecords(QString::fromLatin1(BuildOmaUpload(r, 18).toHex()), table, 'R').boxWidth,
            0.0);
    }
    // the side's box is missing, never made up
    const BoxSize leftBox = GetTracerBoxing(ScrambleToHex(left));
    EXPECT_GT(leftBox.width, 40);
    // The box comes from the left side alone; the unknown right side in front must not change it.
    EXPECT_DOUBLE_EQ(GetTracerBoxing(ScrambleToHex(record)).width, leftBox.width);
    EXPECT_EQ(GetTracerBoxing(ScrambleToHex(unknown)).width, 0.0);
    EXPECT_EQ(GetTracerBoxing(ScrambleToHex(unknown)).height, 0.0);
    // The 2400 characters of unknown data must not keep the reader from finding the block behind
    // them.
    EXPECT_EQ(DecodeTracerSide(ScrambleToHex(record), 'L', 1201).points, 360);

    // stored as it came: the other lines are kept
    const QByteArray stored = UnscrambleHex(NormalizeTracerRecord(unknown));
    EXPECT_TRUE(stored.contains("TRCFMT=6;1200;E;R;F"));
    EXPECT_TRUE(stored.contains("DBL=18.00"));

    // no writer declares the side as another format, nor turns its text into radii
    DrillHoleTable holes {};
    // Six writers get the same record. The unknown block must come out under its own header.
    // Format 1 with 1200 points would mean that its text was written as values, and format 3 with
    // 1024 that it was resampled.
    for (const QByteArray &text : { BuildOmaExport(record), BuildOmaUpload(record, 18),
             BuildOmaUploadNamed(record, u"F"_s, 18), BuildOmaFrameFile(record, 18, holes),
             BuildFrameDbOma(record, {}, u"F"_s, {}, {}, 18, holes).text, ResampleTracerRecord(record, 1024) }) {
        EXPECT_TRUE(text.contains("TRCFMT=6;1200;E;R;F")) << text.left(200).constData();
        EXPECT_FALSE(text.contains("TRCFMT=1;1200")) << text.left(200).constData();
        EXPECT_FALSE(text.contains("TRCFMT=3;1024;E;R")) << text.left(200).constData();
    }
}

TEST(OutsideRecords, DeclaredCountsBeyondEveryTable)
{
    const QByteArray huge = readFileBytes(testDataPath(u"formats/oma-export-huge-count.oma"_s));
    ASSERT_TRUE(huge.startsWith("TRCFMT=3;10000000;"));
    // The largest 32-bit int: adding one to this count, or multiplying it for a buffer size, would
    // overflow.
    const QByteArray maxInt = "TRCFMT=3;2147483647;E;R;F\rR=\x1BM-D\x01\x01\r";
    // One more than the 1500 points that are still read at the end of this test, with just three
    // values behind it.
    const QByteArray ascii = "TRCFMT=1;1501;E;R;F\rR=2500;2500;2500\rDBL=18.00\r";
    DrillHoleTable holes {};
    for (const QByteArray &record : { huge, maxInt, ascii }) {
        SCOPED_TRACE(record.left(24).constData());
        for (const QByteArray &text : { BuildOmaExport(record), BuildOmaUpload(record, 18),
                 BuildOmaUploadNamed(record, u"F"_s, 18), BuildOmaFrameFile(record, 18, holes),
                 BuildFrameDbOma(record, {}, u"F"_s, {}, {}, 18, holes).text, ResampleTracerRecord(record, 1024) }) {
            // A writer that filled the output up to the declared count would go far beyond this
            // size.
            EXPECT_LT(text.size(), 1000);
            // The block goes together with its header, unlike an unknown format, whose header is
            // kept.
            EXPECT_FALSE(text.contains("TRCFMT")) << text.constData();
        }
        // The result is empty although the third record has a DBL line as well; a record of
        // unknown format keeps that line.
        EXPECT_TRUE(NormalizeTracerRecord(record).isEmpty());
        EXPECT_EQ(GetTracerBoxing(ScrambleToHex(record)).width, 0.0);
        EXPECT_EQ(DecodeTracerSide(ScrambleToHex(record), 'R', 1201).points, 0);
        ShapeTable table(1201);
        EXPECT_EQ(AsciiTraceToShapeRecords(record, table), 0);
    }
    // the largest table still reads
    const QByteArray largest = "TRCFMT=1;1500;E;R;F\r" + ("R=" + QByteArray("2500;").repeated(10) + '\r').repeated(150);
    // 150 lines of ten values make exactly 1500 points. The semicolon at the end of each line adds
    // no point.
    const QByteArray stored = UnscrambleHex(NormalizeTracerRecord(largest));
    EXPECT_EQ(DecodedSideRadii(stored, 'R').size(), 1000u);
    // The header now promises 1500 points while the data holds 1000. The export follows the header
    // for the right side, with 150 lines of ten, and adds 100 lines for the left side.
    const QByteArray declared1500 = QByteArray(stored).replace("TRCFMT=3;1000;E;R;F", "TRCFMT=3;1500;E;R;F");
    EXPECT_EQ(BuildOmaExport(declared1500).count("R="), 150 + 100);
}

TEST(OutsideRecords, WriterLabelsStandOnce)
{
    const QByteArray stored = UnscrambleHex(NormalizeTracerRecord("TRCFMT=1;4;E;R;F\rR=2500;2400;2500;2400\r"));
    // Labels the writers set themselves, with old values that can be told from the new ones. DBL
    // stands here twice, so replacing just the first line would leave 16.00 behind.
    const QByteArray own = "ANS=001\rJOB=\"?\"\rREQ=OLD\rDEV=OLD\rOMAV=1.00\rDO=X\rFNAM=OLD\rDBL=17.00\rDBL=16.00\r"
                           "FED=40.00\rCIRC3D=12.00;\rDRILLE=R;C;10.00;5.00;2.50\r"
        + stored;
    DrillHoleTable right {};
    DrillHoleTable left {};
    ASSERT_TRUE(ParseDrillRecords(own, right, left));
    // The '=' is part of the comparison, so DRILL does not count DRILLE lines. Splitting at LF
    // suits the CR LF output of the writers; the CR left at the end does no harm to a comparison
    // of line starts.
    const auto countOf = [](const QByteArray &text, const char *label) {
        int n = 0;
        for (const QByteArray &line : text.split('\n'))
            n += line.startsWith(QByteArray(label) + '=') ? 1 : 0;
        return n;
    };
    // A label under once must start exactly one line, which catches both a missing label and a
    // doubled one. The texts under absent are searched in the whole output, to show that the old
    // value is gone and not merely moved.
    const struct {
        const char *writer;
        QByteArray text;
        QList<const char *> once;
        QList<QByteArray> absent;
    } cases[] = {
        { "export", BuildOmaExport(own), { "ANS", "JOB", "OMAV", "DO" }, { "OMAV=1.00", "DO=X" } },
        { "upload", BuildOmaUpload(own, 18), { "REQ", "DEV", "JOB", "OMAV", "DO", "DBL" },
            { "REQ=OLD", "DEV=OLD", "OMAV=1.00", "DO=X", "DBL=17.00", "DBL=16.00" } },
        { "named upload", BuildOmaUploadNamed(own, u"NAME"_s, 18), { "REQ", "DEV", "FNAM", "DBL", "DO" },
            { "REQ=OLD", "DEV=OLD", "FNAM=OLD", "DBL=17.00" } },
        { "frame file", BuildOmaFrameFile(own, 18, right), { "REQ", "JOB", "CIRC3D", "DRILLE", "DBL" },
            { "REQ=OLD", "CIRC3D=12.00", "DRILLE=R;C" } },
        { "frame database", BuildFrameDbOma(own, u"ZK4 Connect"_s, u"F"_s, u"METAL"_s, u"52"_s, 18, right).text,
            { "FED", "FMFR", "FRAM", "OMAV", "DO", "DBL", "DRILLE" }, { "FED=40.00", "OMAV=1.00", "DO=X", "DRILLE=R;C" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writer);
        for (const char *label : c.once)
            EXPECT_EQ(countOf(c.text, label), 1) << label << "\n" << c.text.constData();
        for (const QByteArray &line : c.absent)
            EXPECT_FALSE(c.text.contains(line)) << line.constData();
    }
    EXPECT_TRUE(BuildOmaUpload(own, 18).startsWith("REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\nOMAV=3.07\r\nDO=B\r\n"));
    // The hole at x = 10 on side R was read as -10 and mirrored to the left, so both sides fit in
    // one B line. This is why the record's own R line is among the absent texts above.
    EXPECT_TRUE(BuildOmaFrameFile(own, 18, right).contains("DRILLE=B;C;-10.00;5.00;2.50\r\n"));

    // a hole of a DRILL line is written once, as the writer's DRILLE line
    const QByteArray drill = "DRILL=B;12;4;3\r" + stored;
    ASSERT_TRUE(ParseDrillRecords(drill, right, left));
    const QByteArray frameFile = BuildOmaFrameFile(drill, 18, right);
    // A DRILL line left beside the DRILLE line would describe the same hole twice.
    EXPECT_EQ(countOf(frameFile, "DRILL"), 0);
    EXPECT_EQ(countOf(frameFile, "DRILLE"), 1);
    // without holes of its own the writer keeps the record's
    EXPECT_EQ(countOf(BuildOmaFrameFile(own, 18, DrillHoleTable {}), "DRILLE"), 1);
    // An empty hole table leaves the DRILL line as it stands, without turning it into DRILLE.
    EXPECT_EQ(countOf(BuildOmaFrameFile(drill, 18, DrillHoleTable {}), "DRILL"), 1);
}
