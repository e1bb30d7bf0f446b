/*
 * Checks the PostScript calculation sheet on two levels: the bytes CalcResultToPostScript returns,
 * and the page Ghostscript makes of them. A test takes a CalcSheetInput, from sampleInput() or
 * built by hand, changes single fields and passes it on; linesOf, hasLine and lineAfter then find
 * lines in the result, while render and expectClean run it through gs. Sheet coordinates are in
 * 1/100 mm. The tests that render need a gs program on the search path and leave their files at
 * the artifact path.
 */
#include "CalcResult.h"
#include "FixedClock.h"
#include "PostScriptSheet.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// an elliptical frame shape of 50 x 40 mm: points 0 to 360 at whole degrees,
// the rest of the 1001 places unused
ShapeTable frameShape()
{
    ShapeTable shape;
    for (int i = 0; i <= 360; ++i) {
        const double a = i * std::numbers::pi / 180;
        const double x = 25 * std::cos(a);
        const double y = 20 * std::sin(a);
        shape.push_back({std::hypot(x, y), double(i)});
    }
    while (shape.size() < 1001)
        shape.push_back({-1, -1});
    return shape;
}

// Returns a new object on each call, so a test can change fields freely. The table values expected
// in HeaderAndTable come from the XML file in the test data, not from the numbers here.
CalcSheetInput sampleInput()
{
    CalcSheetInput in;
    in.title = u"Berechnung : Auftrag 1042"_s;
    in.commission = u"Müller"_s;
    in.product = u"EXA15"_s;
    in.A = 50;
    in.B = 40;
    in.DBL = 18;
    // Field order, as the sheet prints it: ordered diameter, sphere, cylinder, axis, addition, PD,
    // height H, wished MD and RD, then the shape. The sides differ in diameter, powers, axis, PD
    // and height, so swapping them would show in HeaderAndTable.
    in.right = {65, -2.25, -0.75, 175, 0, 32, 22, 2.1, 0, frameShape()};
    in.left = {70, -2.0, -0.5, 5, 0, 31.5, 22.5, 2.1, 0, frameShape()};
    in.resultXml = QString::fromUtf8(readFileBytes(testDataPath(u"formats/calcresult.xml"_s)));
    return in;
}

// The CR sits at the front of the next part because lines end in LF CR, not CR LF. Text that ends
// with a complete line gives one empty last element.
QList<QByteArray> linesOf(const QByteArray &ps)
{
    QList<QByteArray> lines = ps.split('\n');
    for (QByteArray &line : lines) {
        if (line.startsWith('\r'))
            line.remove(0, 1);
    }
    return lines;
}

// Matches whole lines only: a line end, or the start of the text, must stand before the line and a
// line end after it, so the tail of a longer line is no match.
bool hasLine(const QByteArray &ps, const QByteArray &line)
{
    return ps.startsWith(line + "\n\r") || ps.contains("\n\r" + line + "\n\r");
}

// the line that follows the first line equal to "first"
QByteArray lineAfter(const QByteArray &ps, const QByteArray &first)
{
    const QList<QByteArray> lines = linesOf(ps);
    const qsizetype i = lines.indexOf(first);
    return i >= 0 && i + 1 < lines.size() ? lines[i + 1] : QByteArray("<none>");
}

struct Rendered
{
    // Stays -1 until a run has ended normally, so a gs that is missing, hangs or crashes fails
    // expectClean.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    QByteArray text; // what the page shows
};

// Ghostscript as a PostScript printer would run the sheet: a PNG kept for a
// reader, and the page's text.
Rendered render(const QByteArray &ps, const QString &name)
{
    // The directory is deleted when render returns, so both gs runs must read their input before
    // that. The copy written to the artifact path is the one that stays.
    QTemporaryDir dir;
    const QString file = dir.filePath(name + u".ps"_s);
    writeFileBytes(file, ps);
    writeFileBytes(artifactPath(name + u".ps"_s), ps);
    Rendered r;
    QProcess gs;
    gs.start(u"gs"_s, {u"-dSAFER"_s, u"-dBATCH"_s, u"-dNOPAUSE"_s, u"-sDEVICE=png16m"_s,
                       u"-sOutputFile="_s + artifactPath(name + u".png"_s), file});
    if (!gs.waitForFinished(60000))
        return r;
    r.exitCode = gs.exitStatus() == QProcess::NormalExit ? gs.exitCode() : -1;
    r.output = gs.readAllStandardOutput();
    r.errors = gs.readAllStandardError();

    QProcess text;
    // The txtwrite device sends the page's text to standard output, and -q keeps the gs banner out
    // of it. This run's exit code is not looked at: a failure shows only as text missing in the
    // caller's checks.
    text.start(u"gs"_s, {u"-q"_s, u"-dSAFER"_s, u"-dBATCH"_s, u"-dNOPAUSE"_s, u"-sDEVICE=txtwrite"_s,
                         u"-sOutputFile=-"_s, file});
    if (text.waitForFinished(60000))
        r.text = text.readAllStandardOutput();
    return r;
}

// gs can report PostScript errors on standard output, so exit code and standard error alone are
// not enough and the output is searched too.
void expectClean(const Rendered &r)
{
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, QByteArray());
    EXPECT_FALSE(r.output.contains("Error")) << r.output.toStdString();
}

} // namespace

// Umlauts and similar letters become octal escapes that match the codes in the sheet's prolog: ß
// turns into \341, and the prolog holds "8#341 /germandbls". Parentheses and backslashes get a
// backslash because they delimit or escape PostScript strings; a typed \204 must become \\204, or
// it would print as ä. A letter without an escape, such as é, passes unchanged.
TEST(PSEscapeText, EscapesForTheGermanFonts)
{
    struct Case {
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {u"Höhe"_s, u"H\\224he"_s},
        {u"äöüÄÖÜß"_s, u"\\204\\224\\201\\216\\231\\232\\341"_s},
        {u"øæšŠ"_s, u"\\233\\234\\235\\236"_s},
        {u"Meier (Filiale)"_s, u"Meier \\(Filiale\\)"_s},
        {u"C:\\temp\\"_s, u"C:\\\\temp\\\\"_s},
        {u"\\204"_s, u"\\\\204"_s},
        {u")("_s, u"\\)\\("_s},
        {u"é-Prisma 2/3"_s, u"é-Prisma 2/3"_s},
        {u""_s, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PSEscapeText(c.text), c.escaped) << c.text.toStdString();
}

TEST(PostScriptSheet, LinesEndInLfCr)
{
    const QByteArray ps = CalcResultToPostScript(sampleInput());
    ASSERT_TRUE(ps.startsWith("%!PS-Adobe-2.0\n\r%% ----"));
    ASSERT_TRUE(ps.endsWith("\n\rshowpage\n\r"));
    // After the split at LF, each part but the first must open with the CR of the line end before
    // it, and the last part is that CR alone.
    const QList<QByteArray> parts = ps.split('\n');
    EXPECT_EQ(parts.last(), QByteArray("\r"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray &part = parts[i];
        SCOPED_TRACE(part.toStdString());
        if (i > 0) {
            ASSERT_TRUE(part.startsWith('\r')) << "LF is followed by CR";
        }
        ASSERT_FALSE(part.mid(i > 0 ? 1 : 0).contains('\r')) << "no other CR";
    }
    // AppendPSLine encodes but does not escape: ö goes out as the single byte F6, while text that
    // passed PSEscapeText holds \224 in its place.
    QByteArray line;
    AppendPSLine(line, u"Höhe"_s);
    EXPECT_EQ(line, QByteArray("H\xF6he\n\r")) << "Windows-1252";
}

TEST(PostScriptSheet, HeaderAndTable)
{
    // The 42 seconds must not appear: the sheet prints 09:07.
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 42)));
    CalcSheetInput in = sampleInput();
    in.right.orderedDiameter = 0;
    const QByteArray ps = CalcResultToPostScript(in);

    // "72 2540 div dup scale" sets the unit: 72 points are one inch, or 2540 hundredths of a
    // millimetre, so a unit is 0.01 mm and "400 scalefont" gives 4 mm type.
    const QByteArray prolog[] = {
        "%% Ersteller : ZK4",
        "%%             Courier Schrift in 4 mm ",
        "/Ellipsedict 7 dict def",
        "/Reencsmalldict 12 dict def",
        "8#341 /germandbls",
        "%%EndProlog",
        "/Courier /Courier-German GermanVec ReEncodeSmall",
        "72 2540 div dup scale",
        "/Courier-German findfont 400 scalefont setfont",
        "1500 1000 moveto",
        "-18500 0 rlineto",
    };
    for (const QByteArray &line : prolog)
        EXPECT_TRUE(hasLine(ps, line)) << line.toStdString();

    struct Entry {
        QByteArray position;
        QByteArray text;
    };
    const Entry header[] = {
        {"2000 25000 moveto", "(Calc-Session ID     : 470815) show"},
        {"2000 24500 moveto", "(Druckdatum          : 05.03.2024 09:07) show"},
        {"2000 24000 moveto", "(Kommission          : M\\201ller) show"},
        {"2000 23500 moveto", "(Produkt             : EXA15) show"},
        {"2000 22800 moveto", "(Boxing              : Breite: 50.00 mm   H\\224he: 40.00 mm   Steg: 18.00 mm) show"},
        {"2000 22000 moveto", "(Seite R    DM       : 99 mm) show"},
        {"2000 21500 moveto", "(           Sph      :  -2.25 dpt) show"},
        {"12000 21500 moveto", "(H\\224he H             : 22.00 mm) show"},
        {"2000 21000 moveto", "(           Zyl      :  -0.75 dpt) show"},
        {"12000 21000 moveto", "(PD                 : 32.00 mm) show"},
        {"2000 20500 moveto", "(           Axe      : 175 Grad) show"},
        {"2000 20000 moveto", "(           Add      :   0.00 dpt) show"},
        {"12000 20000 moveto", "(gew\\201nschte MD      :  2.10 mm) show"},
        {"12000 19500 moveto", "(gew\\201nschte RD      :  0.00 mm) show"},
        {"2000 19000 moveto", "(Seite L    DM       : 70 mm) show"},
        {"2000 18500 moveto", "(           Sph      :  -2.00 dpt) show"},
        {"12000 18500 moveto", "(H\\224he H             : 22.50 mm) show"},
        {"2000 17500 moveto", "(           Axe      : 5 Grad) show"},
        {"2000 26000 moveto", "(Berechnung : Auftrag 1042) show"},
        {"18000 13500 moveto", "(R) show"},
        {"2000 13500 moveto", "(L) show"},
        {"1700 1200 moveto", "(Created by Quarvex 3) show"},
        // the result's table: left column first, at 2000 unless mirrored
        {"2000.00 6000 moveto", "(Mittendicke        : 2.05  mm) show"},
        {"2000.00 5500 moveto", "(Randdicke min      : 1.48 mm / 0) show"},
        {"11500.00 6000 moveto", "(Mittendicke        : 2.10 mm) show"},
        {"11500.00 5500 moveto", "(Randdicke min      : 1.53 mm / 180) show"},
        {"11500.00 5000 moveto", "(Randdicke max      : 4,87 mm / 0) show"},
        {"11500.00 4500 moveto", "(Kurve aussen       : 4.25 dpt) show"},
        {"11500.00 4000 moveto", "(Gewicht            : 12.3 g) show"},
    };
    for (const Entry &e : header)
        EXPECT_EQ(lineAfter(ps, e.position), e.text) << e.position.toStdString();
    // For these three lines only the label is compared, so a changed value would pass.
    EXPECT_TRUE(lineAfter(ps, "12000 20500 moveto").startsWith("(minimal ben. DM    : ")) << "right minimum";
    EXPECT_TRUE(lineAfter(ps, "2000.00 3500 moveto").startsWith("(Randdicke nasal    : "));
    EXPECT_TRUE(lineAfter(ps, "11500.00 2000 moveto").startsWith("(Randdicke unten    : "));

    // an ordered diameter of 0 is drawn as 99 mm around the right optical centre
    EXPECT_TRUE(ps.contains("     4950      4950 0 360 Ellipse closepath\n\r")) << "round blank of 99 mm";
    EXPECT_TRUE(hasLine(ps, "/Courier findfont 400 scalefont setfont"));
    EXPECT_EQ(ps.count("0.5 setgray newpath [] 0 setdash"), 4) << "four edge markers";
}

TEST(PostScriptSheet, GeometryOfOneSide)
{
    CalcSheetInput in;
    in.A = 50;
    in.B = 40;
    in.DBL = 20;
    in.right = {60, 0, 0, 0, 0, 30, 20, 0, 0, {{25, 0}, {20, 90}, {25, 180}, {20, 270}, {25, 360}}};
    in.resultXml = u"<TQCalcResult><status>0</status><lens side=\"RIGHT\"><opticalcenter><BCSGIN>2</BCSGIN>"
                   "<BCSGUP>1</BCSGUP></opticalcenter><thickness><edgeshape><min><value>1.5</value><axis>90</axis>"
                   "<radius>10</radius></min></edgeshape></thickness></lens></TQCalcResult>"_s;
    for (const int mirror : {1, -1}) {
        SCOPED_TRACE(mirror);
        in.mirror = mirror;
        const QByteArray ps = CalcResultToPostScript(in);
        const auto F9 = [](int v) { return QByteArray::number(v).rightJustified(9, ' '); };
        // x is mirrored at the page centre, 10000: the box centre is 13500 or 6500, Q is 13200 or
        // 6800 and P is 13000 or 7000. Heights do not depend on mirror: the box centre is at 11000
        // and its bottom at 9000, which puts Q at 10900 and P at 11000.
        const int boxX = 10000 + mirror * 3500;            // DBL/2 + A/2 = 35 mm
        const int qx = 10000 + mirror * 3200;              // PD + BCSGIN = 32 mm
        const int qy = 11000 - 2000 + 1900;                // bottom of the box + H - BCSGUP
        const int px = 10000 + mirror * 3000;
        const int py = 11000 - 2000 + 2000;
        // boxing around the box centre, since there is a shape
        EXPECT_TRUE(hasLine(ps, F9(boxX - 2500) + " " + F9(11000 - 2000) + " moveto"));
        EXPECT_TRUE(hasLine(ps, F9(5000) + " 0 rlineto"));
        EXPECT_TRUE(hasLine(ps, "0 " + F9(4000) + " rlineto"));
        EXPECT_TRUE(hasLine(ps, F9(-5000) + " 0 rlineto"));
        // ordered blank around Q, the centration mark at P
        EXPECT_TRUE(hasLine(ps, F9(qx) + " " + F9(qy) + " " + F9(3000) + " " + F9(3000) + " 0 360 Ellipse closepath"));
        EXPECT_TRUE(hasLine(ps, F9(px - 200) + " " + F9(py) + " moveto"));
        EXPECT_TRUE(hasLine(ps, F9(px) + " " + F9(py + 200) + " lineto"));
        // the shape: angle 0 lies towards the page centre for the right lens (x mirrored by the sign)
        EXPECT_TRUE(hasLine(ps, F9(boxX - mirror * 2500) + " " + F9(11000) + " moveto"));
        // Angle 90 lies 20 mm above the box centre for both signs. Angle 0, checked before, is at
        // 13500 - 2500 = 11000, or at 6500 + 2500 = 9000 when mirrored.
        EXPECT_TRUE(hasLine(ps, F9(boxX) + " " + F9(11000 + 2000) + " lineto"));
        // the minimum-edge marker 10 mm above Q, 1.5 mm across
        EXPECT_TRUE(hasLine(ps, F9(qx) + " " + F9(qy + 1000) + " " + F9(75) + " 0 360 arc closepath"));
        // The circle's radius is half the thickness, 1.5 mm / 2 = 75 units; its cross starts 250
        // units left of and below the centre.
        EXPECT_TRUE(hasLine(ps, F9(qx - 250) + " " + F9(qy + 1000 - 250) + " moveto"));
        // the right label and column change sides with the mirror sign
        EXPECT_EQ(lineAfter(ps, "(L) show"), "5 setlinewidth");
        const QList<QByteArray> lines = linesOf(ps);
        const qsizetype rightLabel = lines.indexOf("(R) show");
        ASSERT_GT(rightLabel, 0);
        EXPECT_EQ(lines[rightLabel - 1], mirror == 1 ? "18000 13500 moveto" : "2000 13500 moveto");
        // The left lens's column is written first for both signs, and only its x changes. Its
        // value is blank because the XML has no LEFT lens. An index of 0 or -1 must stop the test,
        // as the next check reads the line before.
        const qsizetype firstColumn = lines.indexOf("(Mittendicke        : ) show");
        ASSERT_GT(firstColumn, 0) << "the left column, empty";
        EXPECT_EQ(lines[firstColumn - 1], mirror == 1 ? "2000.00 6000 moveto" : "11500.00 6000 moveto");
    }
}

TEST(PostScriptSheet, WhatAResultWithoutValuesLeavesOut)
{
    struct Case {
        const char *name;
        QString xml;
        bool table;
    };
    // The table depends on the XML being readable, not on what it holds: status 1, or a result
    // without lens elements, still gives a table, with 0.00 as the nasal edge. Cut-off XML counts
    // as no result and does not throw.
    const Case cases[] = {
        {"empty", u""_s, false},
        {"not XML", u"<TQCalcResult><status>0"_s, false},
        {"stock lens", u"<TQCalcResult><SessionId>99</SessionId><status>1</status></TQCalcResult>"_s, true},
        {"lacks sides", u"<TQCalcResult><SessionId>98</SessionId><status>0</status></TQCalcResult>"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalcSheetInput in = sampleInput();
        in.resultXml = c.xml;
        in.right.shape.clear();
        in.left.shape.clear();
        const QByteArray ps = CalcResultToPostScript(in);
        EXPECT_TRUE(ps.endsWith("showpage\n\r"));
        EXPECT_TRUE(hasLine(ps, "(Created by Quarvex 3) show"));
        EXPECT_EQ(ps.contains("Mittendicke"), c.table);
        EXPECT_EQ(hasLine(ps, "(Randdicke nasal    : 0.00 mm) show"), c.table);
        EXPECT_EQ(ps.count("        0 0 360 arc closepath"), c.table ? 4 : 0) << "markers of size 0";
        // without a shape the boxing lies around Q and no shape is drawn
        EXPECT_FALSE(ps.contains("[400 100]")) << "the ordered outline is solid";
        // A cross is two strokes with one lineto each: two centration marks give 4 and four
        // markers 8 more, so 12 with a table. The cleared shapes add none.
        EXPECT_EQ(ps.count(" lineto\n\r"), 4 + (c.table ? 8 : 0)) << "the centration marks and the markers' crosses";
        if (c.table) {
            EXPECT_TRUE(ps.contains("(Calc-Session ID     : 9"));
        }
    }
}

TEST(PostScriptSheet, AnUnreadableValueStopsTheSheetWithItsError)
{
    CalcSheetInput in = sampleInput();
    // This XML is well formed, but weight holds an element beside its text. Unlike a missing
    // value, that throws, and the caller gets no sheet at all.
    in.resultXml = u"<TQCalcResult><status>0</status><lens side=\"RIGHT\"><weight>1<g/></weight></lens></TQCalcResult>"_s;
    EXPECT_THROW(CalcResultToPostScript(in), CalcResultError);
}

TEST(PostScriptSheet, GhostscriptRendersTheSheet)
{
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    CalcSheetInput in = sampleInput();
    in.elliptical = true;
    const Rendered r = render(CalcResultToPostScript(in), u"calc-sheet"_s);
    expectClean(r);
    EXPECT_TRUE(r.text.contains("05.03.2024 09:07")) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains("Müller")) << "umlauts through the German font";
    EXPECT_TRUE(r.text.contains("Höhe"));
    EXPECT_TRUE(r.text.contains("Created by Quarvex 3"));
    EXPECT_TRUE(QFile::exists(artifactPath(u"calc-sheet.png"_s)));

    // For the mirrored, optimised sheet without a result, only a run free of errors is asked for.
    in.mirror = -1;
    in.optimised = true;
    in.resultXml.clear();
    expectClean(render(CalcResultToPostScript(in), u"calc-sheet-mirrored-no-result"_s));
}

TEST(PostScriptSheet, ParenthesesAndBackslashesInEveryFieldPrintAsTyped)
{
    // The unmatched closing parenthesis would end a PostScript string early, and the final
    // backslash would escape the string's own closing parenthesis. xmlText below has the same
    // traps but no character that is special in XML, so it can be pasted into the markup
    // unescaped.
    const QString nasty = u"a(b)c\\d)\\"_s;
    CalcSheetInput in = sampleInput();
    in.title = nasty + u" : T"_s;
    in.commission = u"K"_s + nasty;
    in.product = u"P"_s + nasty;
    const QString xmlText = u"x(y)\\z)\\"_s;
    const QString value = u"<value>"_s + xmlText + u"</value><axis>"_s + xmlText + u"</axis>"_s;
    in.resultXml = u"<TQCalcResult><SessionId>S"_s + xmlText + u"</SessionId><status>0</status>"
                   "<lens side=\"RIGHT\"><thickness><center><value>"_s + xmlText + u"</value></center><edgeshape>"
                   "<min>"_s + value + u"</min><max>"_s + value + u"</max></edgeshape></thickness><curve><front>"_s
                   + xmlText + u"</front></curve><weight>"_s + xmlText + u"</weight></lens></TQCalcResult>"_s;
    const QByteArray ps = CalcResultToPostScript(in);
    EXPECT_TRUE(hasLine(ps, "(Kommission          : Ka\\(b\\)c\\\\d\\)\\\\) show"));
    EXPECT_TRUE(hasLine(ps, "(Gewicht            : x\\(y\\)\\\\z\\)\\\\ g) show"));

    // Escaping is tested twice: above as bytes in the file, here as page text after the
    // interpreter has undone it, which must equal what was typed.
    const Rendered r = render(ps, u"calc-sheet-escapes"_s);
    expectClean(r);
    const QByteArray typed = nasty.toUtf8();
    const QByteArray shownTexts[] = {"K" + typed, "P" + typed, typed + " : T", "Sx(y)\\z)\\", "x(y)\\z)\\ g",
                                     "x(y)\\z)\\ dpt", "x(y)\\z)\\ mm / x(y)\\z)\\"};
    for (const QByteArray &shown : shownTexts)
        EXPECT_TRUE(r.text.contains(shown)) << shown.toStdString() << "\n" << r.text.toStdString();
}
