/*
 * Feeds XML texts to ReadCalcResult and checks the structure it returns: load state, session, one
 * lens record per side and a flat grid of depth items. One test reads a complete fixture file; the
 * others build small documents that isolate a single rule each. Unusable XML is reported through
 * loaded and parseError, whereas an element holding elements where a text is expected raises
 * CalcResultError.
 */
#include "CalcResult.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString fixture()
{
    return QString::fromUtf8(readFileBytes(testDataPath(u"formats/calcresult.xml"_s)));
}

// Compares the numeric part of a thickness; its display text is checked separately by the callers.
void expectPoint(const TThickData &p, double value, int angle, double radius)
{
    EXPECT_DOUBLE_EQ(p.Value, value);
    EXPECT_EQ(p.angle, angle);
    EXPECT_DOUBLE_EQ(p.radius, radius);
}

// Wraps a body in a root with status 0, the status under which lenses are read, and session 7,
// which is why the tables below expect that id.
QString result(const QString &body)
{
    return u"<TQCalcResult><SessionId>7</SessionId><status>0</status>"_s + body + u"</TQCalcResult>"_s;
}

} // namespace

TEST(CalcResult, ReadsEveryValueOfTheFixture)
{
    const CalcResult r = ReadCalcResult(fixture());
    ASSERT_TRUE(r.loaded) << r.parseError.toStdString();
    EXPECT_TRUE(r.hasRoot);
    EXPECT_EQ(r.sessionId, u"470815"_s);
    EXPECT_EQ(r.status, u"0"_s);
    // Stops the test here if a side is missing, since the checks below would then just repeat that
    // one failure many times.
    ASSERT_TRUE(r.hasRight);
    ASSERT_TRUE(r.hasLeft);

    const CalcResultLens &R = r.right;
    EXPECT_EQ(R.messages, u"Dicke optimiert"_s);
    EXPECT_EQ(R.centreText, u"2.10 mm"_s);
    expectPoint(R.centre, 2.10, 0, 0);
    // edgeshape wins over an edge element of the same thickness element
    EXPECT_EQ(R.minEdgeText, u"1.53 mm / 180"_s);
    // The text keeps its decimal comma, yet the number compared below is 4.87, so the conversion
    // has to accept a comma as well as a point.
    EXPECT_EQ(R.maxEdgeText, u"4,87 mm / 0"_s);
    // The display text carries value and angle; the radius appears in the numeric record alone.
    expectPoint(R.minEdge, 1.53, 180, 24.5);
    expectPoint(R.maxEdge, 4.87, 0, 26.25);
    EXPECT_EQ(R.curveText, u"4.25 dpt"_s);
    EXPECT_EQ(R.weightText, u"12.3 g"_s);
    // Both arrays are matched by index, so their order must stay the same; a failure prints the
    // index.
    const double rightOffsets[] = {R.BCOCIN, R.BCOCUP, R.BCSGIN, R.BCSGUP, R.FCOCIN, R.FCOCUP, R.FCSGIN, R.FCSGUP};
    const double rightExpected[] = {0.1, 0.2, 1.5, -2.0, 0.3, 0.4, 0.5, 0.6};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(rightOffsets[i], rightExpected[i]) << i;

    const CalcResultLens &L = r.left;
    EXPECT_EQ(L.messages, u""_s);
    EXPECT_EQ(L.centreText, u"2.05  mm"_s) << "trimmed only at the ends";
    expectPoint(L.centre, 2.05, 0, 0);
    EXPECT_EQ(L.minEdgeText, u"1.48 mm / 0"_s) << "edge is used without edgeshape";
    EXPECT_EQ(L.maxEdgeText, u"4.70 mm / 180"_s);
    expectPoint(L.minEdge, 1.48, 0, 24.0);
    expectPoint(L.maxEdge, 4.70, 180, 26.0);
    EXPECT_EQ(L.curveText, u"4.00 dpt"_s);
    EXPECT_EQ(L.weightText, u"12.1 g"_s);
    EXPECT_DOUBLE_EQ(L.BCSGIN, 1.2);
    EXPECT_DOUBLE_EQ(L.BCSGUP, -1.5);
    EXPECT_DOUBLE_EQ(L.FCOCIN, 0);

    // every child of data3Ditems is an item, whatever its name; an empty one reads as zeros
    struct Item { char16_t side; int angle; int diameter; double depth1; double depth2; };
    // The right lens's items come first, then the left one's, each in document order. The last row
    // is the empty item: its numbers are zero, but it still carries the side of its lens.
    const Item expected[] = {
        {u'R', 0, 40, 0.5, 3.0}, {u'R', 0, 45, 0.8, 4.0}, {u'R', 10, 40, 0.6, 3.2},
        {u'R', 10, 45, 0.9, 4.3}, {u'L', 350, 50, 1.0, 5.0}, {u'L', 0, 0, 0, 0},
    };
    // Must hold before the loop, which indexes the grid up to 5.
    ASSERT_EQ(r.grid.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.grid[i].Side, QChar(expected[i].side));
        EXPECT_EQ(r.grid[i].Angle, expected[i].angle);
        EXPECT_EQ(r.grid[i].Diameter, expected[i].diameter);
        EXPECT_DOUBLE_EQ(r.grid[i].Depth1, expected[i].depth1);
        EXPECT_DOUBLE_EQ(r.grid[i].Depth2, expected[i].depth2);
    }
}

TEST(CalcResult, DocumentsWithoutResultValues)
{
    // The cases differ in how far reading gets. Malformed text, and text with a document type, is
    // not loaded at all; a foreign root loads without hasRoot; a proper root still gives its
    // session id even when no lens is taken.
    struct Case {
        const char *name;
        QString xml;
        bool loaded;
        bool hasRoot;
        QString sessionId;
    };
    // A status of 1, a missing status or one with a leading space each keep the lens from being
    // read, so the comparison with 0 is exact. The side must match in case too. The binary case
    // passes its length of 6 because it contains a zero byte, at which a plain C string would end.
    const Case cases[] = {
        {"empty", u""_s, false, false, u""_s},
        {"not XML", u"status=0; lens RIGHT"_s, false, false, u""_s},
        {"cut off", u"<TQCalcResult><SessionId>7</SessionId><status>0</status><lens side=\"RIGHT\">"_s, false, false,
         u""_s},
        {"two roots", u"<TQCalcResult/><TQCalcResult/>"_s, false, false, u""_s},
        {"binary noise", QString::fromLatin1(QByteArray("\x01\xff<\x00>\x80", 6)), false, false, u""_s},
        {"document type", u"<!DOCTYPE TQCalcResult [<!ENTITY a \"aaaaaaaa\">]><TQCalcResult><SessionId>&a;</SessionId></TQCalcResult>"_s,
         false, false, u""_s},
        {"external entity", u"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><TQCalcResult><SessionId>&x;</SessionId></TQCalcResult>"_s,
         false, false, u""_s},
        {"other root", u"<CalcAnswer><status>0</status></CalcAnswer>"_s, true, false, u""_s},
        {"stock lens", u"<TQCalcResult><SessionId>12</SessionId><status>1</status><lens side=\"RIGHT\"><weight>3</weight></lens></TQCalcResult>"_s,
         true, true, u"12"_s},
        {"status not exactly 0", u"<TQCalcResult><SessionId>13</SessionId><status> 0</status><lens side=\"RIGHT\"/></TQCalcResult>"_s,
         true, true, u"13"_s},
        {"no status", u"<TQCalcResult><SessionId>14</SessionId><lens side=\"RIGHT\"/></TQCalcResult>"_s, true, true,
         u"14"_s},
        {"lacks sides", result(u"<weight>1</weight>"_s), true, true, u"7"_s},
        {"lens without side", result(u"<lens><weight>1</weight><data3Ditems><i/></data3Ditems></lens>"_s), true,
         true, u"7"_s},
        {"lower-case side", result(u"<lens side=\"right\"><weight>1</weight></lens>"_s), true, true, u"7"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CalcResult r = ReadCalcResult(c.xml);
        EXPECT_EQ(r.loaded, c.loaded);
        // An error text is expected just when a non-empty input fails to load; empty input is not
        // loaded either, but counts as no parse error.
        EXPECT_EQ(r.parseError.isEmpty(), c.loaded || c.xml.isEmpty()) << r.parseError.toStdString();
        EXPECT_EQ(r.hasRoot, c.hasRoot);
        EXPECT_EQ(r.sessionId, c.sessionId);
        EXPECT_FALSE(r.hasRight);
        EXPECT_FALSE(r.hasLeft);
        EXPECT_TRUE(r.grid.isEmpty());
        EXPECT_EQ(r.right.centreText, u""_s) << "values stay empty, not \"mm\"";
        EXPECT_EQ(r.right.weightText, u""_s);
    }
}

TEST(CalcResult, MissingElementsReadAsEmptyTextWithTheUnit)
{
    // Here the lens itself is present, unlike in the table above, so its texts are composed and
    // the units appear although no values do.
    const CalcResult r = ReadCalcResult(result(u"<lens side=\"RIGHT\"/>"_s));
    ASSERT_TRUE(r.hasRight);
    EXPECT_EQ(r.right.centreText, u"mm"_s);
    // Value, unit, slash and angle are joined and then trimmed: without the numbers " mm / " is
    // left, which becomes "mm /". The curve and weight texts are not trimmed and keep their
    // leading space.
    EXPECT_EQ(r.right.minEdgeText, u"mm /"_s);
    EXPECT_EQ(r.right.maxEdgeText, u"mm /"_s);
    EXPECT_EQ(r.right.curveText, u" dpt"_s);
    EXPECT_EQ(r.right.weightText, u" g"_s);
    expectPoint(r.right.minEdge, 0, 0, 0);
    EXPECT_TRUE(r.grid.isEmpty());
    EXPECT_FALSE(r.hasLeft);
}

TEST(CalcResult, LookupRules)
{
    // the root may sit inside a wrapper; only a LEFT lens gives only "L" items
    const CalcResult wrapped = ReadCalcResult(
        u"<soap><body><TQCalcResult><status>0</status><lens side=\"LEFT\"><weight>9</weight>"
        "<data3Ditems><a><angle>20</angle></a><a><angle>20</angle></a></data3Ditems></lens></TQCalcResult></body></soap>"_s);
    // True although the document's outermost element is soap, so hasRoot means that the result
    // element was found, not that it is the top one.
    EXPECT_TRUE(wrapped.hasRoot);
    EXPECT_FALSE(wrapped.hasRight);
    EXPECT_TRUE(wrapped.hasLeft);
    EXPECT_EQ(wrapped.left.weightText, u"9 g"_s);
    ASSERT_EQ(wrapped.grid.size(), 2) << "an item with the same angle and diameter is kept too";
    EXPECT_EQ(wrapped.grid[0].Side, u'L');
    EXPECT_EQ(wrapped.grid[1].Side, u'L');

    // a value missing directly under center is taken from deeper inside center, never from outside
    const CalcResult deep = ReadCalcResult(result(
        u"<lens side=\"RIGHT\"><thickness><value>8</value><center><x><value>1.9</value></x></center></thickness></lens>"_s));
    // The 8 comes earlier in the document but lies beside center, so the nested 1.9 is taken; with
    // an empty center, as in the next case, the 8 is still not used.
    EXPECT_EQ(deep.right.centreText, u"1.9 mm"_s);
    const CalcResult outside = ReadCalcResult(
        result(u"<lens side=\"RIGHT\"><thickness><value>8</value><center/></thickness></lens>"_s));
    EXPECT_EQ(outside.right.centreText, u"mm"_s);

    // once the root has a lens child, any direct child with the side attribute is taken
    const CalcResult anyName = ReadCalcResult(
        result(u"<lens side=\"LEFT\"/><glass side=\"RIGHT\"><weight>5</weight></glass>"_s));
    EXPECT_TRUE(anyName.hasRight);
    EXPECT_EQ(anyName.right.weightText, u"5 g"_s);
}

TEST(CalcResult, AnElementWithElementsWhereATextIsReadFailsWithItsName)
{
    // Each case puts an element into a different text: weight, messages, the centre value, a grid
    // angle and the status. Even the empty <i/> behind the 2 is enough to raise the error.
    const QString cases[] = {
        result(u"<lens side=\"RIGHT\"><weight>12<b>3</b></weight></lens>"_s),
        result(u"<lens side=\"RIGHT\"><messages><p>Hinweis</p></messages></lens>"_s),
        result(u"<lens side=\"RIGHT\"><thickness><center><value>2<i/></value></center></thickness></lens>"_s),
        result(u"<lens side=\"LEFT\"><data3Ditems><item><angle><deg>10</deg></angle></item></data3Ditems></lens>"_s),
        u"<TQCalcResult><status><code>0</code></status></TQCalcResult>"_s,
    };
    for (const QString &xml : cases) {
        SCOPED_TRACE(xml.toStdString());
        try {
            ReadCalcResult(xml);
            // Reached just when the call returns normally; without this line a missing exception
            // would let the case pass.
            ADD_FAILURE() << "no error";
        } catch (const CalcResultError &e) {
            EXPECT_TRUE(e.message().contains(u"holds elements"_s)) << e.what();
        }
    }
    // comments and CDATA are no elements
    const CalcResult fine = ReadCalcResult(
        result(u"<lens side=\"RIGHT\"><weight>1<!-- g -->2<![CDATA[.5]]></weight></lens>"_s));
    // The pieces around the comment are joined: 1, then 2, then .5 from the CDATA section give
    // 12.5.
    EXPECT_EQ(fine.right.weightText, u"12.5 g"_s);
}

// A result nested far deeper than any real one is refused before a tree is
// built; deep but bounded nesting still reads.
TEST(CalcResult, DeepNestingIsRefused)
{
    // Hides the file's result() inside this test. The root counts as a level of its own, so a
    // depth of 256 makes 257 levels and is refused, while 250 makes 251 and is read.
    const auto result = [](int depth) {
        return QString::fromLatin1("<TQCalcResult><SessionId>S1</SessionId><status>0</status>"
            + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</TQCalcResult>");
    };
    for (int depth : { 50000, 10000, 256 }) {
        const CalcResult r = ReadCalcResult(result(depth));
        EXPECT_FALSE(r.loaded) << depth;
        // The text has no line breaks, so the reported line is 1 whatever the depth.
        EXPECT_EQ(r.parseError, u"Line 1: elements nest deeper than 256 levels."_s);
    }
    const CalcResult r = ReadCalcResult(result(250));
    EXPECT_TRUE(r.loaded) << r.parseError.toStdString();
    EXPECT_EQ(r.sessionId, u"S1"_s);
}
