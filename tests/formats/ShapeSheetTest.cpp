/*
 * Checks the text that ShapeSheetToPostScript writes. Two built inputs have their opening lines
 * compared with a sheet from CalcResultToPostScript and the rest with golden files; further cases
 * cover input without an outline and texts holding PostScript delimiters. Sheets that carry a
 * print date are made while a FixedClock is alive, so their text stays the same from run to run.
 * They are also run through Ghostscript, because matching text alone does not show that the
 * program executes.
 */
#include "FixedClock.h"
#include "PostScriptSheet.h"
#include "ShapeSheet.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

ShapeTable table(std::initializer_list<TShapeRecord> points)
{
    // The points take the first places in the order given and the rest up to 361 get radius 0:
    // five points leave 356 empty places. A longer list would be cut by the resize.
    ShapeTable t(points);
    t.resize(361, TShapeRecord{0.0, 0.0});
    return t;
}

ShapeSheetInput twoSides()
{
    ShapeSheetInput in;
    in.title = u"Form (A)"_s;
    in.commission = u"K-1 (Müller) a\\b"_s;
    in.frameType = u"Metall (Nylor)"_s;
    in.A = 50;
    in.B = 40;
    in.DBL = 18;
    in.geoDecX = 1.5;
    in.geoDecY = -2;
    in.right = {QString(), 70, 55.5, 32, 22, table({{20, 0}, {20, 90}, {25, 180}, {20, 270}, {20, 360}}), {}};
    in.right.holes[0] = {-20, 3, 2.4, 0, 0, 0, 0};
    in.right.holes[1] = {18, 2, 2, 20, 2, 0, 0};
    in.right.holes[2] = {0, 5, 3, 0, 0, 0, 0}; // no position: an empty place
    // Radius 0 at 90 degrees leaves a gap between two real points.
    in.left = {QString(), 0, 0, 30, 20, table({{22, 0}, {0, 90}, {22, 180}}), {}};
    in.left.holes[0] = {5, 5, 0, 0, 0, 0, 0}; // no diameter: an empty place
    return in;
}

ShapeSheetInput mirroredElliptical()
{
    ShapeSheetInput in;
    in.title = u"T"_s;
    in.A = 40;
    in.B = 30;
    in.DBL = 20;
    in.geoDecX = 2;
    in.geoDecY = 1;
    in.elliptical = true;
    in.mirror = -1;
    in.right = {QString(), 70, 60, 31, 16, table({{20, 0}, {15, 90}, {20, 180}}), {}};
    in.right.holes[0] = {-15, 2, 2, 0, 0, 0, 0};
    // Every place of this side is empty, so only the right side has an outline.
    in.left = {QString(), 70, 0, 29, 14, table({}), {}};
    return in;
}

QList<QByteArray> sheetLines(const QByteArray &sheet)
{
    // Lines end in LF CR, so splitting at LF leaves the CR at the head of the next piece.
    // "a\n\rb\n\r" splits into "a", "\rb" and a lone "\r"; the last piece is dropped and the
    // leading CRs are removed.
    EXPECT_TRUE(sheet.endsWith("\n\r"));
    QList<QByteArray> lines = sheet.split('\n');
    lines.removeLast();
    for (QByteArray &l : lines) {
        if (l.startsWith('\r'))
            l.remove(0, 1);
    }
    return lines;
}

void renders(const QByteArray &sheet, const QString &png)
{
    // The PostScript file vanishes with this directory on return; the PNG goes to the artifact
    // path and stays.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sheet.ps"_s);
    writeFileBytes(file, sheet);
    QProcess gs;
    gs.start(u"gs"_s, {u"-q"_s, u"-dSAFER"_s, u"-dBATCH"_s, u"-dNOPAUSE"_s, u"-sDEVICE=png16m"_s, u"-r40"_s,
                       u"-sOutputFile="_s + artifactPath(png), file});
    // Also fails when gs cannot be started. The assertion leaves only this function, so the
    // calling test goes on.
    ASSERT_TRUE(gs.waitForFinished(60000));
    EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString() << gs.readAllStandardOutput().toStdString();
}

} // namespace

TEST(ShapeSheet, TwoFixturesLineByLineAgainstTheirGoldenSheetsAndRendered)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 41)));
    CalcSheetInput calc;
    // One point with a radius is enough here, since only the opening lines of this sheet are used.
    calc.right.shape = table({{20, 0}});
    const QList<QByteArray> calcLines = sheetLines(CalcResultToPostScript(calc));
    const struct
    {
        const char *golden;
        ShapeSheetInput input;
    } cases[] = {{"shape-sheet-two-sides.ps", twoSides()},
                 {"shape-sheet-mirrored-elliptical.ps", mirroredElliptical()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        const QByteArray sheet = ShapeSheetToPostScript(c.input);
        const QList<QByteArray> lines = sheetLines(sheet);
        // the calculation sheet's prolog and page set-up, the creator apart
        const qsizetype setup = calcLines.indexOf("-18500 0 rlineto") + 3;
        ASSERT_GT(setup, 3);
        ASSERT_GT(lines.size(), setup);
        for (qsizetype i = 0; i < setup; ++i) {
            if (i == 3)
                EXPECT_EQ(lines[i], "%% Ersteller : OMA File");
            else
                EXPECT_EQ(lines[i], calcLines[i]) << i;
        }
        // A golden file holds only the lines after the common set-up, ended by a plain LF. Its
        // final LF yields an empty last piece, hence the size() - 1 below.
        const QList<QByteArray> golden =
            readFileBytes(testDataPath(u"formats/"_s + QString::fromLatin1(c.golden))).split('\n');
        const QList<QByteArray> rest = lines.mid(setup);
        for (qsizetype i = 0; i < std::min(rest.size(), golden.size() - 1); ++i)
            EXPECT_EQ(rest[i], golden[i]) << "line " << i + 1;
        // The loop stops at the shorter list, so surplus or lacking lines show up only here.
        EXPECT_EQ(rest.size(), golden.size() - 1);
        renders(sheet, QString::fromLatin1(c.golden).replace(u".ps"_s, u".png"_s));
    }
}

TEST(ShapeSheet, NoPointWithARadiusGivesTheOneLineSheet)
{
    ShapeSheetInput in = twoSides();
    in.right.shape = table({{-1, -1}, {0, 90}});
    in.left.shape = ShapeTable(361, TShapeRecord{-1, -1});
    EXPECT_EQ(ShapeSheetToPostScript(in), "showpage\n\r");
    // a radius beyond the 361 places does not count
    in.right.shape.resize(400, TShapeRecord{0, 0});
    in.right.shape[380] = {20, 20};
    EXPECT_EQ(ShapeSheetToPostScript(in), "showpage\n\r");
}

TEST(ShapeSheet, TextsWithParenthesesBackslashesAndUmlautsStayOneString)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    ShapeSheetInput in = twoSides();
    in.title = u"(Titel) ö\\"_s;
    in.commission = u")) show quit (("_s;
    // Unescaped, the parenthesis would close the string early and the text after it would run as
    // PostScript.
    in.frameType = u"Rand) show (x"_s;
    in.remark = u"ÄÖÜß"_s;
    const QByteArray sheet = ShapeSheetToPostScript(in);
    // Parentheses and the backslash get a backslash in front, and the umlaut becomes an octal
    // escape.
    EXPECT_TRUE(sheet.contains("(\\(Titel\\) \\224\\\\) show"));
    EXPECT_TRUE(sheet.contains("(Kommission/Kundennr : \\)\\) show quit \\(\\() show"));
    EXPECT_TRUE(sheet.contains("(Fassungstyp         : Rand\\) show \\(x) show"));
    EXPECT_TRUE(sheet.contains("(Druckdatum          : 31.12.2026 23:59) show"));
    renders(sheet, u"shape-sheet-texts.png"_s);
}
