/*
 * Feeds shape files of five kinds to the importers and checks the record, box, holes and bridge
 * they give. OMA and raw files lead straight to a result. Job text, DBF tables and SQLite orders
 * lead first to a list of jobs with one display line per job; ShapeJobKey takes the order key from
 * a line and ShapeFromJob builds the result for it. Box sizes are measured on the shape, so
 * ellipses of known half axes tell which data was used. Refused input is expected as an IoError.
 */
#include "ShapeFileImport.h"

#include "DbfFixture.h"
#include "FrameTestShapes.h"
#include "IoError.h"
#include "OmaBuilders.h"
#include "OmaExports.h"
#include "ShapeFileWriter.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// a and b are half axes in millimetres: 25 and 20 belong to a lens of 50 by 40.
double ellipseRadius(double a, double b, double degrees)
{
    return EllipseRadius(a, b, degrees);
}

QString radiusString(int n, double a = 25.0, double b = 20.0)
{
    return EllipseRadiusString(n, a, b);
}

// An OMA text of one ASCII side (written here from the format, not by the
// program's writers), with holes, frame and edge type, groove and a box the
// shape does not have.
QByteArray omaText(char side = 'R', bool holes = true)
{
    QByteArray text = "REQ=FIL\r\nJOB=4711\r\nDBL=18.50\r\nHBOX=99.00;99.00\r\nVBOX=77.00;77.00\r\n"
                      "FTYP=2\r\nETYP=3\r\nGWIDTH=0.60\r\nGDEPTH=0.45\r\n";
    // The header promises 360 radii, one a degree, so the loop below has to write exactly that
    // many: 36 lines of ten.
    text += "TRCFMT=1;360;E;" + QByteArray(1, side) + ";F\r\n";
    for (int i = 0; i < 360; i += 10) {
        QByteArray line = "R=";
        for (int k = i; k < i + 10; ++k) {
            if (k > i)
                line += ';';
            // Hundredths of a millimetre as whole numbers: 25 mm at 0 degrees is written as 2500.
            // Rounding costs up to 0.005 mm, which the tolerances of the tests allow for.
            line += QByteArray::number(std::lround(ellipseRadius(25, 20, k) * 100));
        }
        text += line + "\r\n";
    }
    if (holes) {
        text += "DRILLE=R;C;12.50;3.00;2.20;14.00;4.50\r\n";
        text += "DRILLE=L;C;-12.50;3.00;2.20\r\n";
    }
    return text;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed write marks the test as failed but does not end it; the path is returned either
    // way. The file is closed on return, so an importer called with the path finds the bytes on
    // disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The radii of one side of a stored record at the 1000 angles.
ShapeTable sidePoints(const QString &storage, char side)
{
    return DecodeTracerSide(storage.toLatin1(), side).table;
}

class ShapeFileImportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(ShapeFileImportTest, KindByUpperCasedExtension)
{
    // Only the last extension counts, in upper or lower case, so orders.db3.bak is unknown. The
    // names alone decide; none of these files is created.
    const struct
    {
        const char *name;
        ShapeFileKind kind;
    } cases[] = {
        { "a.raw", ShapeFileKind::Raw },
        { "a.Oma", ShapeFileKind::Oma },
        { "JOBS.DAT", ShapeFileKind::Dat },
        { "x/order_header.dbf", ShapeFileKind::Dbf },
        { "orders.db3", ShapeFileKind::Db3 },
        { "orders.db3.bak", ShapeFileKind::Unknown },
        { "noextension", ShapeFileKind::Unknown },
        { "shape.xml", ShapeFileKind::Unknown },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShapeFileKindOf(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST_F(ShapeFileImportTest, OmaFileGivesShapeHolesTypesAndMeasuredBox)
{
    for (const char side : { 'R', 'L' }) {
        SCOPED_TRACE(side);
        const ShapeFileResult r = ImportOmaShapeFile(writeFile(dir, u"shape.oma"_s, omaText(side)));
        ASSERT_FALSE(r.ShapeDataOMA.isEmpty());
        // the stated box (99 by 77) is not taken: the box is that of the shape
        EXPECT_NEAR(r.BoxingA, 50.0, 0.05);
        EXPECT_NEAR(r.BoxingB, 40.0, 0.05);
        EXPECT_DOUBLE_EQ(r.Stegbreite, 18.5);
        EXPECT_EQ(r.OMA_FTyp, 2);
        EXPECT_EQ(r.OMA_ETyp, 3);
        EXPECT_DOUBLE_EQ(r.OMA_GWIDTH, 0.6);
        EXPECT_DOUBLE_EQ(r.OMA_GDEPTH, 0.45);
        ASSERT_TRUE(r.HasHoles);
        // x as written in the file
        EXPECT_DOUBLE_EQ(r.R_Drillholes[0].X, 12.5);
        EXPECT_DOUBLE_EQ(r.R_Drillholes[0].Diameter, 2.2);
        EXPECT_DOUBLE_EQ(r.L_Drillholes[0].X, -12.5);
        // both sides are in the record, 1000 points each
        for (const char s : { 'R', 'L' }) {
            // The file gave 360 radii of one side; the record has 1000 points for each of the two.
            const DecodedSide decoded = DecodeTracerSide(r.ShapeDataOMA.toLatin1(), s);
            EXPECT_EQ(decoded.count, 1000) << s;
        }
    }
}

TEST_F(ShapeFileImportTest, OmaFileWithoutHolesOrTypesGivesZeros)
{
    QByteArray text = omaText('R', false);
    text.replace("FTYP=2\r\nETYP=3\r\nGWIDTH=0.60\r\nGDEPTH=0.45\r\n", "");
    const ShapeFileResult r = ImportOmaShapeFile(writeFile(dir, u"plain.OMA"_s, text));
    EXPECT_FALSE(r.ShapeDataOMA.isEmpty());
    EXPECT_FALSE(r.HasHoles);
    EXPECT_EQ(r.OMA_FTyp, 0);
    EXPECT_EQ(r.OMA_ETyp, 0);
    EXPECT_EQ(r.OMA_GWIDTH, 0.0);
    EXPECT_EQ(r.R_Drillholes, DrillHoleTable{});
}

TEST_F(ShapeFileImportTest, OmaExportImportedAgainKeepsTheRadii)
{
    const ShapeFileResult first = ImportOmaShapeFile(writeFile(dir, u"first.oma"_s, omaText()));
    const QByteArray exported = BuildOmaExport(UnscrambleHex(first.ShapeDataOMA.toLatin1()));
    const ShapeFileResult again = ImportOmaShapeFile(writeFile(dir, u"again.oma"_s, exported));
    for (const char side : { 'R', 'L' }) {
        const ShapeTable a = sidePoints(first.ShapeDataOMA, side);
        const ShapeTable b = sidePoints(again.ShapeDataOMA, side);
        for (int i = 0; i < 1000; ++i) {
            // One hundredth of a millimetre is allowed for the round trip, while the angles must
            // not move beyond floating-point noise.
            ASSERT_NEAR(a[std::size_t(i)].Radius, b[std::size_t(i)].Radius, 0.01) << side << " point " << i;
            ASSERT_NEAR(a[std::size_t(i)].Angle, b[std::size_t(i)].Angle, 1e-9) << side << " point " << i;
        }
    }
    EXPECT_NEAR(again.BoxingA, first.BoxingA, 0.01);
    EXPECT_NEAR(again.BoxingB, first.BoxingB, 0.01);
}

// OMA files of another system's writer in each radius dialect: the shape of
// both sides (the right side 50 x 40 mm, the left one 48 x 36 mm; a side
// the file lacks is the other one mirrored), the box measured on the
// record's last side whatever box the file states, the holes as written.
TEST_F(ShapeFileImportTest, OmaFilesOfAnotherWriterInEveryDialect)
{
    struct Side
    {
        int count; // 0: not in the stored record
        double a, b;
    };
    // The ellipse is symmetric: its radius at 180 - a equals that at a, so a mirrored side is
    // expected with the same half axes as its source.
    const Side right{1000, 25, 20}, left{1000, 24, 18}, mirroredRight{1000, 25, 20}, mirroredLeft{1000, 24, 18};
    // The box columns follow the last side in the record: 48 by 36 when the left side has its own
    // shape, 50 by 40 when it is a mirror of the right one or absent.
    const struct
    {
        const char *dialect;
        Side r, l;
        double boxA, boxB;
        double rightHoleX, leftHoleX; // first hole of each side
    } cases[] = {
        {"ascii", right, mirroredRight, 50, 40, 12.5, -12.5},
        {"ascii-left", mirroredLeft, left, 48, 36, 12.5, -12.5},
        {"ascii-both", right, left, 48, 36, 12.5, -12.5},
        {"ascii-unequal", right, mirroredRight, 50, 40, 12.5, -12.5},
        // a drill record of the right side only: the left side gets its mirror image
        {"binary-absolute", right, left, 48, 36, 10.0, -10.0},
        // stored as the file has it
        {"binary-diff", right, left, 48, 36, 12.5, -12.5},
        {"binary-diff-360", {360, 25, 20}, {0, 0, 0}, 50, 40, 12.5, -12.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialect);
        const QString path = dir.filePath(QString::fromLatin1(c.dialect) + u".OMA"_s);
        ASSERT_TRUE(WriteOmaFile(QString::fromLatin1(c.dialect), path));
        const ShapeFileResult r = ImportOmaShapeFile(path);
        ASSERT_FALSE(r.ShapeDataOMA.isEmpty());
        EXPECT_NEAR(r.BoxingA, c.boxA, 0.05);
        EXPECT_NEAR(r.BoxingB, c.boxB, 0.05);
        EXPECT_DOUBLE_EQ(r.Stegbreite, 18.5);
        EXPECT_EQ(r.OMA_FTyp, 2);
        EXPECT_EQ(r.OMA_ETyp, 3);
        EXPECT_DOUBLE_EQ(r.OMA_GWIDTH, 0.6);
        EXPECT_DOUBLE_EQ(r.OMA_GDEPTH, 0.45);
        EXPECT_TRUE(r.HasHoles);
        EXPECT_DOUBLE_EQ(r.R_Drillholes[0].X, c.rightHoleX);
        EXPECT_DOUBLE_EQ(r.L_Drillholes[0].X, c.leftHoleX);
        for (const auto &[letter, side] : {std::pair{'R', c.r}, std::pair{'L', c.l}}) {
            const DecodedSide decoded = DecodeTracerSide(r.ShapeDataOMA.toLatin1(), letter);
            // A side missing from the record must decode to 0 points; the loop below then does not
            // run, so nothing is divided by zero.
            ASSERT_EQ(decoded.points, side.count) << letter;
            for (int i = 0; i < side.count; ++i) {
                const TShapeRecord &p = decoded.table[std::size_t(i)];
                ASSERT_NEAR(p.Angle, 360.0 * i / side.count, 1e-9) << letter << " point " << i;
                ASSERT_NEAR(p.Radius, ellipseRadius(side.a, side.b, p.Angle), 0.03) << letter << " point " << i;
            }
        }
    }

    // the same files with LF line ends only (no CR anywhere) read as they did
    for (const char *dialect : {"ascii-both", "ascii-unequal"}) {
        SCOPED_TRACE(dialect);
        // Uses the files the loop above left in the folder, so this part has to stay behind it.
        const QString withCr = dir.filePath(QString::fromLatin1(dialect) + u".OMA"_s);
        QFile file(withCr);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString lfOnly
            = writeFile(dir, QString::fromLatin1(dialect) + u"-lf.oma"_s, file.readAll().replace("\r\n", "\n"));
        const ShapeFileResult a = ImportOmaShapeFile(withCr);
        const ShapeFileResult b = ImportOmaShapeFile(lfOnly);
        EXPECT_EQ(b.ShapeDataOMA, a.ShapeDataOMA);
        EXPECT_EQ(b.BoxingA, a.BoxingA);
        EXPECT_EQ(b.R_Drillholes, a.R_Drillholes);
    }
}

TEST_F(ShapeFileImportTest, RawFileIsTakenAsItStandsWithItsMeasuredBox)
{
    const ShapeFileResult oma = ImportOmaShapeFile(writeFile(dir, u"s.oma"_s, omaText()));
    const ShapeFileResult raw = ImportRawShapeFile(writeFile(dir, u"s.RAW"_s, oma.ShapeDataOMA.toLatin1()));
    // The file held the record without a line end; the imported text has one added.
    EXPECT_EQ(raw.ShapeDataOMA, oma.ShapeDataOMA + "\r\n"_L1);
    EXPECT_NEAR(raw.BoxingA, 50.0, 0.05);
    EXPECT_NEAR(raw.BoxingB, 40.0, 0.05);
    EXPECT_FALSE(raw.HasHoles);
}

TEST_F(ShapeFileImportTest, JobFileListsJobLines)
{
    const QString pattern = radiusString(1000);
    // Of these four lines two are jobs: the HEADER line and the lower-case ordcpyid are passed
    // over. Both %1 are filled by the one arg call.
    const QString text = u"HEADER;ORDNUMBER=1\r\n"
                         "ORDCPYID=1; ORDNUMBER=A-17 ;PATTERN=%1;DBL=18.5;OFLD:1=Smith;OFLD:3=x\r\n"
                         "ordcpyid=2;ORDNUMBER=lower\r\n"
                         "ORDCPYID=3;PATTERN=%1\r\n"_s.arg(pattern);
    const ShapeJobList list = ReadShapeJobText(text);
    ASSERT_EQ(list.jobs.size(), 2u);
    // A line is the trimmed key, a bar and eight comma-separated fields; OFLD:1 and OFLD:3 fill
    // the first and third, the rest stay empty.
    EXPECT_EQ(list.lines, QStringList({ u"A-17 | Smith,,x,,,,,"_s, u" | ,,,,,,,"_s }));
    EXPECT_EQ(list.jobs[0].ShapeData, pattern);
    EXPECT_DOUBLE_EQ(list.jobs[0].Stegbreite, 18.5);
    // without DBL= the bridge is 0, without ORDNUMBER= the key is empty
    EXPECT_EQ(list.jobs[1].Stegbreite, 0.0);
    EXPECT_EQ(ShapeJobKey(list.lines[1]), QString());
    EXPECT_EQ(ShapeJobKey(list.lines[0]), u"A-17"_s);

    // A blank before ORDCPYID already keeps a line from counting as a job, and a text without jobs
    // gives an empty list, not an error.
    EXPECT_TRUE(ReadShapeJobText(u"HEADER\r\nORDER=1\r\n ORDCPYID=1\r\n"_s).jobs.empty());
}

TEST_F(ShapeFileImportTest, JobLimits)
{
    // parts after the 100th are left out
    QString line = u"ORDCPYID=1"_s;
    // ORDCPYID and these 99 make 100 parts, which puts ORDNUMBER at 101: the job is still listed,
    // but without its number.
    for (int i = 0; i < 99; ++i)
        line += u";X=%1"_s.arg(i);
    ShapeJobList list = ReadShapeJobText(line + u";ORDNUMBER=late\r\n"_s);
    ASSERT_EQ(list.jobs.size(), 1u);
    EXPECT_TRUE(list.jobs[0].ShapeNr.isEmpty());
    // at most 100 jobs
    QString many;
    // The 30 jobs too many are dropped without an error, and the display lines stop at the same
    // number.
    for (int i = 0; i < 130; ++i)
        many += u"ORDCPYID=%1;ORDNUMBER=%1\r\n"_s.arg(i);
    list = ReadShapeJobText(many);
    EXPECT_EQ(list.jobs.size(), 100u);
    EXPECT_EQ(list.lines.size(), 100);
}

TEST_F(ShapeFileImportTest, JobTakenIsBuiltOfBothSidesWithTheMeasuredBox)
{
    // 1201 points are still accepted, 1202 are refused in the next test. Two points do not
    // describe a usable box, so for them only the point counts and the bridge are checked.
    for (const int n : { 1000, 360, 1201, 1 + 1 }) {
        SCOPED_TRACE(n);
        ShapeJobList list;
        // Both jobs carry key 7 but differ in shape and bridge: 60 by 30 with 16.0 here, 50 by 40
        // with 18.0 in the later one, so the result shows which was taken.
        list.jobs.push_back({ u"7"_s, radiusString(n, 30, 15), u"NIDEK"_s, 1, 2, 16.0, {} });
        list.jobs.push_back({ u"7"_s, radiusString(n), u"NIDEK"_s, 1, 2, 18.0, {} });
        const ShapeFileResult r = ShapeFromJob(list, u"7"_s);
        ASSERT_FALSE(r.ShapeDataOMA.isEmpty());
        EXPECT_DOUBLE_EQ(r.Stegbreite, 18.0); // the last job of the key wins
        if (n > 2) {
            EXPECT_NEAR(r.BoxingA, 50.0, 0.1);
            EXPECT_NEAR(r.BoxingB, 40.0, 0.1);
        }
        const ShapeTable right = sidePoints(r.ShapeDataOMA, 'R');
        const ShapeTable left = sidePoints(r.ShapeDataOMA, 'L');
        EXPECT_EQ(DecodeTracerSide(r.ShapeDataOMA.toLatin1(), 'R').count, 1000);
        EXPECT_EQ(DecodeTracerSide(r.ShapeDataOMA.toLatin1(), 'L').count, 1000);
        // At 0.36 degrees a point, left[100] is at 36 and right[400] at 144 degrees, which is 180
        // - 36; right[250] is at 90, where the radius is the half axis 20.
        if (n > 2) {
            // the left side is the mirror image: the radius at 180 - a
            EXPECT_NEAR(left[100].Radius, right[400].Radius, 0.02);
            EXPECT_NEAR(right[250].Radius, 20.0, 0.02);
        }
    }
    EXPECT_TRUE(ShapeFromJob({}, u"7"_s).ShapeDataOMA.isEmpty());
}

TEST_F(ShapeFileImportTest, MalformedRadiusStringsAreRefused)
{
    // The strings go into the list unchecked; the refusal comes when the job is taken. G1 replaces
    // two digits by two characters, so the length stays as it was and only the G is wrong.
    const struct
    {
        const char *what;
        QString hex;
    } cases[] = {
        { "odd digits", radiusString(100) + u"0"_s },
        { "non-hex", radiusString(100).replace(20, 2, u"G1"_s) },
        { "more than 1201 points", radiusString(1202) },
        { "too short", u"0A"_s },
        { "empty", QString() },
        { "radius down to 0", u"0002FEFE"_s },
    };
    for (const auto &c : cases) {
        ShapeJobList list;
        list.jobs.push_back({ u"1"_s, c.hex, u"NIDEK"_s, 0, 0, 0, {} });
        EXPECT_THROW(ShapeFromJob(list, u"1"_s), IoError) << c.what;
    }
}

// order_shape.dbf and order_header.dbf as a lab program leaves them.
void writeDbfPair(const QDir &dir, const QList<QStringList> &shapes, const QList<QStringList> &headers,
    const QString &shapeName = u"order_shape.dbf"_s)
{
    writeDbfFixture(dir.filePath(shapeName),
        { { { u"FORM"_s, 'C', 254 }, { u"ORDNUMB"_s, 'C', 20 }, { u"DBL"_s, 'N', 6, 2 } }, shapes });
    writeDbfFixture(dir.filePath(u"order_header.dbf"_s),
        { { { u"ORDNUMB"_s, 'C', 20 }, { u"REFERENCE"_s, 'C', 40 }, { u"ENTRYDATE"_s, 'D', 8 } }, headers });
}

TEST_F(ShapeFileImportTest, DbfTablesGiveOneJobPerOrder)
{
    // The first 12 characters are no radius data: 50 at their start marks a row that holds a
    // shape, 40 one that is passed over, and the rest of the field becomes ShapeData.
    const QString form = u"50XXXXXXXXXX"_s + radiusString(100);
    const QString other = u"50XXXXXXXXXX"_s + radiusString(100, 30, 15);
    // Four shape rows end as one job: a100 and A100 are the same order whatever the case, and the
    // later row replaces the earlier. A200 is not a shape row and A300 has no header to join. The
    // upper-case file name is found too.
    writeDbfPair(QDir(dir.path()),
        {
            { form, u"a100"_s, u"17.00"_s },
            { u"40XXXXXXXXXX"_s + radiusString(100), u"A200"_s, u"1"_s }, // no shape row
            { other, u"A100"_s, u"19.50"_s }, // the same order, later in the file
            { form, u"A300"_s, u"18"_s }, // no header row
        },
        { { u"A100 "_s, u"Miller"_s, u"20240131"_s }, { u"A200"_s, u"Jones"_s, u"20240201"_s } },
        u"ORDER_SHAPE.DBF"_s);
    const ShapeJobList list = ReadDbfShapeJobs(dir.path());
    ASSERT_EQ(list.jobs.size(), 1u);
    EXPECT_EQ(list.lines, QStringList({ u"A100 | Miller (31.01.2024)"_s }));
    EXPECT_EQ(list.jobs[0].ShapeNr, u"A100"_s);
    EXPECT_DOUBLE_EQ(list.jobs[0].Stegbreite, 19.5);
    EXPECT_EQ(list.jobs[0].ShapeData, radiusString(100, 30, 15));
    const ShapeFileResult r = ShapeFromJob(list, ShapeJobKey(list.lines[0]));
    EXPECT_NEAR(r.BoxingA, 60.0, 0.15);
    EXPECT_NEAR(r.BoxingB, 30.0, 0.15);
}

TEST_F(ShapeFileImportTest, BadDbfTablesAreRefusedNamingTheFile)
{
    QDir d(dir.path());
    const QList<QStringList> shapes = { { u"50XXXXXXXXXX"_s + radiusString(50), u"A1"_s, u"18"_s } };
    const QList<QStringList> headers = { { u"A1"_s, u"R"_s, u"20240101"_s } };
    const struct
    {
        const char *what;
        // Writes a complete pair of tables first and then spoils one, so the error can come from
        // that one alone.
        std::function<void()> make;
        const char *named;
    } cases[] = {
        { "no header table", [&] { writeDbfPair(d, shapes, headers); QFile::remove(d.filePath(u"order_header.dbf"_s)); },
            "order_header.dbf" },
        { "truncated", [&] {
             writeDbfPair(d, shapes, headers);
             QFile f(d.filePath(u"order_shape.dbf"_s));
             f.open(QIODevice::ReadWrite);
             // A dBASE header has 32 bytes and then 32 for each field, so 40 bytes end inside the
             // first field description.
             f.resize(40);
         }, "order_shape.dbf" },
        { "no dBASE file", [&] {
             writeDbfPair(d, shapes, headers);
             QFile f(d.filePath(u"order_header.dbf"_s));
             f.open(QIODevice::WriteOnly);
             f.write("this is plain text, not a table\n");
         }, "order_header.dbf" },
        { "field missing", [&] {
             writeDbfPair(d, shapes, headers);
             writeDbfFixture(d.filePath(u"order_header.dbf"_s),
                 { { { u"ORDNUMB"_s, 'C', 20 }, { u"ENTRYDATE"_s, 'D', 8 } }, { { u"A1"_s, u"20240101"_s } } });
         }, "REFERENCE" },
    };
    for (const auto &c : cases) {
        for (const QString &name : d.entryList(QDir::Files))
            d.remove(name);
        c.make();
        try {
            ReadDbfShapeJobs(dir.path());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const IoError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named))) << c.what << ": " << e.message().toStdString();
        }
    }
}

// An order document of the other program with the tracer data it holds.
QString orderXml(const QString &tracer, const QString &original, const QString &bridge)
{
    // The tracer argument is the format, a colon and the data, split below at the first colon. A
    // null string leaves its block out, while an empty one would still write it. As in the DBF
    // field, 12 characters stand before the data and must be skipped by the reader.
    QString xml = u"<order><frame><distanceBetweenLenses>%1</distanceBetweenLenses></frame>"_s.arg(bridge);
    if (!tracer.isNull())
        xml += u"<tracerData><binaries format=\"%1\">HEADERHEADER%2</binaries></tracerData>"_s.arg(
            tracer.section(u':', 0, 0), tracer.section(u':', 1));
    if (!original.isNull())
        xml += u"<tracerDataOriginal><binaries format=\"NIDEK\">HEADERHEADER%1</binaries></tracerDataOriginal>"_s.arg(
            original);
    return xml + u"</order>"_s;
}

class SqliteOrderFileTest : public ShapeFileImportTest
{
protected:
    QString path;

    void SetUp() override
    {
        path = dir.filePath(u"orders.db3"_s);
        QString sql = u"CREATE TABLE ClientOrder (OID INTEGER PRIMARY KEY, XML TEXT, reference TEXT, Date TEXT);\n"_s;
        // The values go in between single quotes without escaping, so the XML passed here may
        // contain double quotes but no single ones.
        const auto row = [&](int oid, const QString &xml, const QString &ref) {
            sql += u"INSERT INTO ClientOrder VALUES (%1, '%2', '%3', '2024-03-05 10:11:12.345');\n"_s.arg(
                QString::number(oid), xml, ref);
        };
        // Order 1 gives one job, order 2 gives two, and order 3 none, as its block is not in NIDEK
        // format: three jobs in all.
        row(1, orderXml(u"NIDEK:"_s + radiusString(500), {}, u"17"_s), u"first"_s);
        row(2, orderXml(u"NIDEK:"_s + radiusString(400, 30, 15), radiusString(400), u"18.5"_s), u"both"_s);
        row(3, orderXml(u"OMA:0000"_s, {}, u"18"_s), u"other format"_s);
        runSqlite(sql);
    }

    // Runs the sqlite3 command-line tool, which must be on the path. A failed ASSERT leaves this
    // helper only, not the SetUp that called it.
    void runSqlite(const QString &sql)
    {
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, { path });
        ASSERT_TRUE(sqlite.waitForStarted(waitCeilingMs()));
        sqlite.write(sql.toUtf8());
        // End of input makes the tool finish; with the channel open it would wait for more
        // statements and the wait below would run out.
        sqlite.closeWriteChannel();
        ASSERT_TRUE(sqlite.waitForFinished(waitCeilingMs()));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    }
};

TEST_F(SqliteOrderFileTest, OrdersNewestFirstTwoJobsForTwoNidekBlocksFileUnchanged)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken before the import, to show below that reading leaves the bytes and the time stamp
    // alone and puts no journal or other file beside the database.
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime modified = QFileInfo(path).lastModified();

    const ShapeJobList list = ReadSqliteShapeJobs(path);
    // The orders share one date, so it cannot be the date that puts order 2 ahead of 1. Order 2
    // has one line for each of its jobs, and the fraction of the second is cut off.
    EXPECT_EQ(list.lines, QStringList({ u"2 | both (2024-03-05 10:11:12)"_s, u"2 | both (2024-03-05 10:11:12)"_s,
                              u"1 | first (2024-03-05 10:11:12)"_s }));
    ASSERT_EQ(list.jobs.size(), 3u);
    EXPECT_DOUBLE_EQ(list.jobs[0].Stegbreite, 18.5);
    // either line of order 2 takes the later job: that of tracerDataOriginal
    const ShapeFileResult r = ShapeFromJob(list, ShapeJobKey(list.lines[0]));
    // 50 by 40 is the shape of the original; the first block of order 2 would measure 60 by 30.
    EXPECT_NEAR(r.BoxingA, 50.0, 0.1);
    EXPECT_NEAR(r.BoxingB, 40.0, 0.1);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ u"orders.db3"_s }));
}

TEST_F(SqliteOrderFileTest, BadFilesAreRefusedNamingTheFile)
{
    const QString notSqlite = writeFile(dir, u"text.db3"_s, "SQLite? no, just text\n");
    const QString noTable = dir.filePath(u"empty.db3"_s);
    {
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, { noTable, u"CREATE TABLE Other (x);"_s });
        ASSERT_TRUE(sqlite.waitForFinished(waitCeilingMs()));
    }
    // A copy of the good database in which only order 1 gets a document type with an entity. One
    // such document is enough to refuse the file, though order 2 is unchanged.
    const QString withDtd = dir.filePath(u"dtd.db3"_s);
    QFile::copy(path, withDtd);
    {
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s,
            { withDtd,
                u"UPDATE ClientOrder SET XML = '<!DOCTYPE order [<!ENTITY e \"x\">]><order>&e;</order>' WHERE OID = 1;"_s });
        ASSERT_TRUE(sqlite.waitForFinished(waitCeilingMs()));
    }
    for (const QString &bad : { notSqlite, noTable, withDtd, dir.filePath(u"missing.db3"_s) }) {
        // The inner catch looks at the message and throws on, so that EXPECT_THROW still sees the
        // exception; if nothing is thrown, the outer check fails.
        EXPECT_THROW(
            {
                try {
                    ReadSqliteShapeJobs(bad);
                } catch (const IoError &e) {
                    EXPECT_TRUE(e.message().contains(QFileInfo(bad).fileName())) << e.message().toStdString();
                    throw;
                }
            },
            IoError)
            << bad.toStdString();
    }
    // SQLite by default creates a database that it is asked to open and does not find; the reader
    // must not leave one behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"missing.db3"_s)));
}

TEST_F(SqliteOrderFileTest, FileLockedByAWriterIsRefused)
{
    QSqlDatabase writer = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"writer"_s);
    writer.setDatabaseName(path);
    ASSERT_TRUE(writer.open());
    {
        // The query lives in a block of its own, as it must be gone before the connection is
        // removed.
        QSqlQuery q(writer);
        // An exclusive transaction keeps other connections from reading this database until it
        // ends.
        ASSERT_TRUE(q.exec(u"BEGIN EXCLUSIVE"_s));
        ASSERT_TRUE(q.exec(u"DELETE FROM ClientOrder WHERE OID = 1"_s));
        EXPECT_THROW(ReadSqliteShapeJobs(path), IoError);
        // Undoes the deletion as well as the lock, which is why all three jobs are back at the
        // end.
        ASSERT_TRUE(q.exec(u"ROLLBACK"_s));
    }
    writer.close();
    // Drops the last handle on the connection; removeDatabase warns when one is still in use.
    writer = {};
    QSqlDatabase::removeDatabase(u"writer"_s);
    EXPECT_EQ(ReadSqliteShapeJobs(path).jobs.size(), 3u);
}

TEST_F(ShapeFileImportTest, MalformedTextFilesAreRefusedNamingTheFile)
{
    QByteArray cut = omaText();
    // 28 characters behind the first R= are kept: five whole radii of four digits with their
    // semicolons, and three digits of the sixth.
    cut.truncate(cut.indexOf("R=") + 30);
    QByteArray noRadii = omaText();
    noRadii.replace("R=", "X=");
    // The long case starts with a complete OMA text, so it is the size alone that gets it refused.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        { "noise", QByteArray("\x01\xff\x13garbage;;==\r\n\x1c\x1d", 17).repeated(50) },
        { "no R= line", noRadii },
        { "1 MB long", omaText() + QByteArray(ShapeFileMaxBytes, 'x') },
        { "empty", QByteArray() },
    };
    for (const auto &c : cases) {
        const QString path = writeFile(dir, u"bad.oma"_s, c.bytes);
        try {
            ImportOmaShapeFile(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const IoError &e) {
            EXPECT_TRUE(e.message().contains(u"bad.oma"_s)) << c.what;
        }
    }
    // a text cut inside a radius line keeps what stands before the cut
    const ShapeFileResult partial = ImportOmaShapeFile(writeFile(dir, u"cut.oma"_s, cut));
    EXPECT_FALSE(partial.ShapeDataOMA.isEmpty());
    EXPECT_THROW(ReadShapeJobFile(writeFile(dir, u"big.dat"_s, QByteArray(ShapeFileMaxBytes + 1, 'O'))), IoError);
    EXPECT_THROW(ImportRawShapeFile(dir.filePath(u"missing.raw"_s)), IoError);
}

} // namespace
