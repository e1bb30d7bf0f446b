/*
 * Checks the texts that are made from a plain OMA record for export, upload, frame files and the
 * frame database. Complete outputs are compared with stored files, and the other tests vary one
 * rule at a time: header lines, empty sides, names, value counts and material codes. textLines
 * splits an output and checks its line ends on the way, and valueCount uses it to count the radii
 * of one side.
 */
#include "OmaExports.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "ShapeFixtures.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray circleRecord()
{
    return readFileBytes(testDataPath(u"formats/circle360.answer"_s));
}

// The last line must end with a line feed too, which leaves an empty piece to drop after the
// split. Each remaining piece must end in CR, so calling this also checks that every line ends
// with CR LF.
QList<QByteArray> textLines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        line.chop(1);
    }
    return lines;
}

// A block starts at exactly the given TRCFMT line and covers the R= lines directly behind it; any
// other line closes it. A line with n semicolons has n + 1 values.
qsizetype valueCount(const QByteArray &text, const QByteArray &trcfmt)
{
    const QList<QByteArray> lines = textLines(text);
    qsizetype count = 0;
    bool inBlock = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("TRCFMT="))
            inBlock = line == trcfmt;
        else if (inBlock && line.startsWith("R="))
            count += line.count(';') + 1;
        else
            inBlock = false;
    }
    return count;
}

// The holes differ in how many values are set; values left out are zero or the default of the
// type.
DrillHoleTable twoHoles()
{
    DrillHoleTable holes {};
    holes[0] = { 12.5, 3, 2.2 };
    holes[1] = { -8, -2.5, 1.8, -9.5, -2.5 };
    holes[5] = { 7, 7, 7 }; // only the first five places are written
    return holes;
}

} // namespace

TEST(OmaExports, GoldenTexts)
{
    const QByteArray record = circleRecord();
    struct Case
    {
        const char *file;
        QByteArray text;
    };
    const Case cases[] = {
        { "formats/circle360.export", BuildOmaExport(record) },
        { "formats/circle360.upload", BuildOmaUpload(record, 18) },
        { "formats/circle360.framedb",
            BuildFrameDbOma(record, u"ZK4 Connect"_s, u"Rund 50"_s, u"METAL"_s, u"50"_s, 18, twoHoles()).text },
        { "formats/circle360.framefile", BuildOmaFrameFile(record, 18, twoHoles()) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.text, readFileBytes(testDataPath(QString::fromLatin1(c.file)))) << c.file;
        // The bytes 1C, 1D, 1E and NUL must not get into any of these texts.
        for (char framing : { '\x1C', '\x1D', '\x1E', '\0' })
            EXPECT_FALSE(c.text.contains(framing)) << c.file;
        textLines(c.text);
    }
    // The circle has a radius of 25 mm, and fed comes out as its diameter.
    EXPECT_DOUBLE_EQ(BuildFrameDbOma(record, u""_s, u""_s, u""_s, u""_s, 0, {}).fed, 50.0);
}

TEST(OmaExports, ExportOfAParsedRecord)
{
    const ShapeTable egg = EggTable(400);
    QByteArray ascii = "TRCFMT=1;400;E;R;F\r\n";
    // Ten values make one line: the first of each ten opens it with "R=" and the tenth closes it.
    // 400 points fill the last line exactly, so DBL starts on a new one.
    for (std::size_t i = 0; i < egg.size(); ++i)
        ascii += (i % 10 == 0 ? "R=" : ";") + QByteArray::number(MmToHundredths(egg[i].Radius))
            + (i % 10 == 9 ? "\r\n" : "");
    const QByteArray record = UnscrambleHex(ParseTracerRecord(ascii + "DBL=18\r\n").storage);
    const QByteArray text = BuildOmaExport(record);
    const QList<QByteArray> lines = textLines(text);
    // Four header lines, then for each side one TRCFMT line and 100 lines of ten radii, then six
    // closing lines: 212 in all. So the right radii are at 5 to 104, the left header at 105 and
    // the closing lines from 206.
    ASSERT_EQ(lines.size(), 4 + 2 * 101 + 6);
    EXPECT_EQ(lines.mid(0, 5),
        (QList<QByteArray> { "ANS=TRC", "JOB=12345678", "OMAV=03.06", "DO=B", "TRCFMT=1;1000;E;R;F" }));
    EXPECT_EQ(lines[105], "TRCFMT=1;1000;E;L;F");
    for (int i = 5; i < 105; ++i)
        EXPECT_EQ(lines[i].count(';'), 9);
    QList<QByteArray> labels;
    for (const QByteArray &line : lines.mid(206))
        labels.append(line.left(line.indexOf('=')));
    EXPECT_EQ(labels, (QList<QByteArray> { "DBL", "ZTILT", "FCRV", "CIRC", "HBOX", "VBOX" }));
    // the values are the decoded radii of the record
    const std::vector<int> right = DecodedSideRadii(record, 'R');
    // Field 3 can be read directly because the "R=" stands in front of field 0 only; for field 0
    // it has to be removed first.
    EXPECT_EQ(lines[5].split(';').value(3).toInt(), right[3]);
    EXPECT_EQ(lines[5].mid(2).split(';').value(0).toInt(), right[0]);
}

TEST(OmaExports, HeaderAndSideRules)
{
    const ShapeTable circle = CircleTable(22, 360);
    // a normalised tracer record has neither ANS nor JOB
    const QByteArray normalised = UnscrambleHex(NormalizeTracerRecord("TRCFMT=1;4;E;R;F\r\nR=2200;2200;2200;2200\r\n"));
    // The header lines OMAV and DO are not added to a record that lacks ANS and JOB.
    const QByteArray exported = BuildOmaExport(normalised);
    EXPECT_FALSE(exported.contains("OMAV="));
    EXPECT_FALSE(exported.contains("DO="));

    // an empty side is dropped, but still counts for DO
    QByteArray emptyLeft = BuildOmaRecord(circle, circle).record;
    // The searched text is 21 characters long, so the replacement hits the three bytes of the
    // first left radius. It becomes 0, and as all differences of a circle are zero, the whole side
    // is 0. The length 3 is given because the literal starts with a NUL.
    emptyLeft.replace(emptyLeft.indexOf("TRCFMT=3;360;E;L;F\rR=") + 21, 3, QByteArray("\x00\x1B\x80", 3));
    for (const QByteArray &text : { BuildOmaExport(emptyLeft), BuildOmaFrameFile(emptyLeft, 18, {}) }) {
        EXPECT_TRUE(text.contains("TRCFMT=1;360;E;R;F\r\n"));
        EXPECT_FALSE(text.contains(";E;L;F"));
    }
    EXPECT_TRUE(BuildOmaExport(emptyLeft).contains("DO=B\r\n"));
    // With no left block in the record at all, DO names the right side alone.
    EXPECT_TRUE(BuildOmaExport(BuildOmaRecord(circle, {}).record).contains("DO=R\r\n"));

    // upload of a record without DBL: appended at the end
    const QByteArray upload = BuildOmaUpload(normalised, 17.25);
    // The four points given became 1000 through normalising, and the upload announces that number.
    EXPECT_TRUE(upload.startsWith("REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\nTRCFMT=1;1000;E;R;F\r\n"));
    EXPECT_TRUE(upload.endsWith("\r\nDBL= 17.25\r\n"));

    // the named upload: FNAM in front without a FRAM line, the FRAM line replaced otherwise
    const QByteArray named = BuildOmaUploadNamed(BuildOmaRecord(circle, circle).record, u"Modell Ö"_s, 18);
    EXPECT_TRUE(named.startsWith("FNAM=Modell \xD6\r\nREQ=FIL\r\nDEV=TRC\r\nJOB=?\r\n"));
    const QByteArray withFram = BuildOmaUploadNamed(BuildOmaRecordFram(circle, circle, u"Alt"_s).record, u"Neu"_s, 18);
    // With a FRAM line present the name goes there, and no FNAM line is put in front.
    EXPECT_TRUE(withFram.startsWith("REQ=FIL\r\n"));
    EXPECT_TRUE(withFram.contains("\r\nFRAM=Neu\r\n"));
    EXPECT_FALSE(withFram.contains("Alt"));
}

TEST(OmaExports, NidekRecordValueCounts)
{
    // 1000 differences after the first radius: 1001 values in upload and
    // export, 1000 in the frame texts
    const QByteArray nidek = readFileBytes(testDataPath(u"formats/nidek.oma"_s));
    EXPECT_EQ(valueCount(BuildOmaExport(nidek), "TRCFMT=1;1000;E;R;F"), 1001);
    EXPECT_EQ(valueCount(BuildOmaUpload(nidek, 18), "TRCFMT=1;1000;E;L;F"), 1001);
    EXPECT_EQ(valueCount(BuildOmaFrameFile(nidek, 18, {}), "TRCFMT=1;1000;E;R;F"), 1000);
    EXPECT_EQ(valueCount(BuildFrameDbOma(nidek, {}, {}, {}, {}, 18, {}).text, "TRCFMT=1;1000;E;L;F"), 1000);
    // a short side is filled up with its last value
    const QByteArray shortSide = "TRCFMT=3;20;E;R;F\rR=\xC4\x1B\x89\x1B\x81\r";
    EXPECT_TRUE(BuildOmaExport(shortSide).contains("R=2500;2501;2501;2501;2501;2501;2501;2501;2501;2501\r\n"));
    // The filling goes up to the count in the TRCFMT line, here 20, although only two radii were
    // stored.
    EXPECT_EQ(valueCount(BuildOmaExport(shortSide), "TRCFMT=1;20;E;R;F"), 20);
}

TEST(OmaExports, FrameDatabaseRecord)
{
    // The record already carries its own name, maker, type and size lines. They must give way to
    // the new values, so the old ones are set to texts that would be recognised in the output.
    const QByteArray record
        = BuildOmaRecordFram(CircleTable(20, 360), {}, u"Innen"_s).record + "FMFR=Alt\rFTYP=9\rETYP=9\rEYESIZ=9\r";
    struct Case
    {
        QString material;
        QByteArray ftyp;
        QByteArray etyp;
    };
    // German and English words for a material lead to the same codes. An unknown material still
    // gets an FTYP line, but an empty one, whereas an empty etyp here means that no ETYP line is
    // written.
    const Case cases[] = {
        { u"Kunststoff"_s, "1", "" },
        { u"PLASTIC"_s, "1", "" },
        { u"Metall"_s, "2", "" },
        { u"METAL"_s, "2", "" },
        { u"Nylor"_s, "3", "3" },
        { u"NYLOR"_s, "3", "3" },
        { u"Bohrbrille"_s, "3", "2" },
        { u"DRILLED"_s, "3", "2" },
        { u"Holz"_s, "", "" },
    };
    for (const Case &c : cases) {
        const FrameDbOma db = BuildFrameDbOma(record, u"ZK4 Connect"_s, u"Rund"_s, c.material, u"48"_s, 18, {});
        // The order of the header lines is fixed as well. FED is the 40 mm diameter of the circle,
        // padded to six characters, and DO is R because the left table was empty.
        const QByteArray expected = "FMFR=ZK4 Connect\r\nFRAM=Rund\r\nEYESIZ=48\r\nFED= 40.00\r\nFTYP=" + c.ftyp
            + "\r\n" + (c.etyp.isEmpty() ? QByteArray() : "ETYP=" + c.etyp + "\r\n")
            + "OMAV=03.06\r\nDO=R\r\nTRCFMT=1;360;E;R;F\r\n";
        EXPECT_TRUE(db.text.startsWith(expected)) << c.material.toStdString();
        // Exactly one line per label shows that the old line was replaced and not just followed by
        // a new one.
        for (const char *label : { "FMFR=", "FRAM=", "FTYP=", "EYESIZ=" })
            EXPECT_EQ(db.text.count(label), 1) << label;
        EXPECT_EQ(db.text.count("ETYP="), c.etyp.isEmpty() ? 0 : 1);
        EXPECT_TRUE(db.text.endsWith("\r\nDBL=18.00\r\n"));
        EXPECT_DOUBLE_EQ(db.fed, 40.0);
    }
}
