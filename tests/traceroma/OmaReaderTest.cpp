/*
 * Checks the reader from the bottom up: label and value codes, then tokens, then the typed reads
 * built on tokens, and last the raw reads that work on bytes. Data goes in through setData and
 * each read moves one shared position, so the calls in a test must follow the order of the bytes.
 * The dialect matters throughout: the default one appends CR, 0x1E and 0x1D to the data, while
 * Huvitz appends nothing and gives back tokens that the default consumes.
 */
#include "OmaReader.h"

#include <gtest/gtest.h>

namespace {

TEST(OmaLabelTable, CodesOfTheDictionary)
{
    struct Case
    {
        const char *label;
        int code;
    };
    // the fixed codes, the lens list from 100 (an off-by-one anywhere in it
    // moves these), the shared codes and the labels behind them
    const Case standard[] = {{"ANS", 1}, {"CRC", 2}, {"DEF", 4}, {"JOB", 10}, {"REQ", 19}, {"TRCFMT", 23},
        {"ZFMT", 25}, {"A", 100}, {"BEVC", 114}, {"CIRC", 124}, {"DBL", 131}, {"FCRV", 147}, {"FTYP", 158},
        {"HBOX", 167}, {"R", 204}, {"SEGHT", 224}, {"SPH", 231}, {"SWIDTH", 233}, {"THKA", 224}, {"TPTYP", 232},
        {"VBOX", 233}, {"Z", 234}, {"ZA", 235}, {"ZTILT", 236}, {"DRILL", 237}, {"DRILLE", 238}, {"CIRC3D", 239},
        {"hbox", 9999}, {"HBOXX", 9999}, {"", 9999}, {"P_R_CIR", 9999}};
    for (const Case &c : standard)
        EXPECT_EQ(OmaReader::labelCode(c.label), c.code) << c.label;
    // Codes are not unique: SWIDTH and VBOX share 233, as SEGHT and THKA share 224, so a code
    // alone does not tell which of the two labels was read.
    EXPECT_EQ(OmaReader::labelCode("SWIDTH"), OmaReader::labelCode("VBOX"));

    // Huvitz labels take over codes of standard ones, P_R_CIR the 124 of CIRC and FTYPE the 158 of
    // FTYP, and the standard spellings then become unknown. The left side has the right side's
    // code with a 1 behind it: 124 and 1241, 147 and 1471, 236 and 2361.
    const Case huvitz[] = {{"P_R_CIR", 124}, {"P_FPD", 1311}, {"P_R_FC", 147}, {"FTYPE", 158},
        {"P_R_3D_ANGLE", 236}, {"P_L_CIR", 1241}, {"P_L_FC", 1471}, {"P_L_3D_ANGLE", 2361}, {"LAYOUT", 2362},
        {"CIRC", 9999}, {"DBL", 9999}, {"FCRV", 9999}, {"FTYP", 9999}, {"ZTILT", 9999}, {"DRILL", 9999},
        {"CIRC3D", 9999}, {"HBOX", 167}, {"R", 204}, {"A", 100}, {"VBOX", 233}, {"SWIDTH", 233}};
    for (const Case &c : huvitz)
        EXPECT_EQ(OmaReader::labelCode(c.label, OmaReader::Dialect::Huvitz), c.code) << c.label;
}

TEST(OmaLabelTable, ValueDictionaries)
{
    EXPECT_EQ(OmaReader::devValueCode("TRC"), 39);
    EXPECT_EQ(OmaReader::devValueCode("DNL"), 47);
    // The same 9999 that labelCode gives for a label it does not know.
    EXPECT_EQ(OmaReader::devValueCode("XYZ"), 9999);
    EXPECT_EQ(OmaReader::reqValueCode("INI"), 26);
    EXPECT_EQ(OmaReader::reqValueCode("INF"), 38);
    EXPECT_EQ(OmaReader::reqValueCode("5"), 400);
}

TEST(OmaReaderTokens, SeparatorsWordsAndTheEnd)
{
    OmaReader r;
    r.setData(QByteArray("\x1cJOB=\"a b\";?@,*\x11\x13\x06\x15\x1a"));
    const struct
    {
        int code;
        bool separator;
        QByteArray text;
    } expected[] = {{1000, true, "\x1c"}, {9999, false, "JOB"}, {1012, true, "="}, {9999, false, "\"a b\""},
        {1011, true, ";"}, {1016, true, "?"}, {1013, true, "@"}, {1014, true, ","}, {1015, true, "*"},
        {1002, true, "\x11"}, {1003, true, "\x13"}, {1004, true, "\x06"}, {1005, true, "\x15"},
        {1008, true, "\x1a"}, {1009, true, "\r"}, {1007, true, "\x1e"}, {1001, true, "\x1d"}, {9998, false, ""}};
    // Quotes stay in the text of a quoted word, and the blank inside does not split it. The three
    // separators after 0x1A are not in the input; they are the bytes the default dialect appends.
    for (const auto &e : expected) {
        const OmaToken t = r.nextToken(false);
        EXPECT_EQ(t.code, e.code) << e.text.toHex().constData();
        EXPECT_EQ(t.separator, e.separator);
        EXPECT_EQ(t.text, e.text);
    }
    // The end can be asked for again and gives the same code.
    EXPECT_EQ(r.nextToken(false).code, 9998);
}

TEST(OmaReaderTokens, CrBlankOrStop)
{
    OmaReader r;
    r.setData(QByteArray("\r\n  A"));
    EXPECT_EQ(r.nextToken(false).code, OmaReader::CR);
    // Between them the two calls pass the LF and both blanks. The word comes back whole because
    // the appended CR ends it.
    EXPECT_EQ(r.nextToken(true).text, QByteArray("A"));
}

TEST(OmaReaderTokens, UnterminatedQuoteThrows)
{
    OmaReader r;
    r.setData(QByteArray("JOB=\"open"));
    // The label and the equals sign are taken first, so that the open quote is what nextToken
    // meets. The reader throws a plain int, which a handler for std::exception would not catch.
    r.readLabel();
    r.expect(OmaReader::Equals);
    try {
        r.nextToken(false);
        FAIL() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, 9876);
    }
}

TEST(OmaReaderTokens, LastByteEndsAWordWithoutBeingTaken)
{
    OmaReader r(OmaReader::Dialect::Huvitz); // nothing appended
    r.setData(QByteArray("AB"));
    EXPECT_EQ(r.nextToken(false).text, QByteArray("A"));
    EXPECT_EQ(r.nextToken(false).code, 9998);
    EXPECT_TRUE(r.atEnd());
}

TEST(OmaReaderFields, TypedReadsAndWhatTheyGiveBack)
{
    OmaReader r;
    // A zero has several sources here: 0x1A is consumed whole and gives 0, abc gives 0 and stays
    // in place, and a question mark read as a real is consumed. The next call must therefore match
    // what the last one left behind.
    r.setData(QByteArray("010;-7;0x1A;abc;12.5;?;-0.25e1;x;"));
    EXPECT_EQ(r.readInteger(), 10); // decimal, not octal
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_EQ(r.readInteger(), -7);
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_EQ(r.readInteger(), 0); // the decimal part of 0x1A
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_EQ(r.readInteger(), 0); // no number: given back
    EXPECT_EQ(r.readText(), QByteArray("abc"));
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_FLOAT_EQ(r.readReal(), 12.5f);
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_FLOAT_EQ(r.readReal(), 0.0f); // "?" consumed
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_FLOAT_EQ(r.readReal(), -2.5f);
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_FLOAT_EQ(r.readReal(), 0.0f); // given back
    EXPECT_EQ(r.readText(), QByteArray("x"));
    // A failed expect leaves the token where it is, so the semicolon is still there for the two
    // calls that follow.
    EXPECT_FALSE(r.expect(OmaReader::Equals));
    EXPECT_EQ(r.readInteger(), 0); // ";" given back
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_EQ(r.readText(), QByteArray()); // CR given back
    EXPECT_TRUE(r.expect(OmaReader::CR));
}

TEST(OmaReaderFields, HuvitzGivesEverySeparatorBack)
{
    OmaReader r(OmaReader::Dialect::Huvitz);
    // Unlike the default dialect, readReal leaves the question mark in place, and readInteger
    // reports a word as INT32_MIN, which keeps it apart from a real 0.
    r.setData(QByteArray("?;x;?\r"));
    EXPECT_EQ(r.readText(), QByteArray());
    EXPECT_FLOAT_EQ(r.readReal(), 0.0f);
    EXPECT_TRUE(r.expect(OmaReader::Question));
    EXPECT_TRUE(r.expect(OmaReader::Semicolon));
    EXPECT_EQ(r.readInteger(), INT32_MIN);
    EXPECT_EQ(r.readText(), QByteArray("x"));
    EXPECT_EQ(r.length(), 6); // nothing appended
}

TEST(OmaReaderFields, HugeNumbersStayInRange)
{
    OmaReader r;
    // Integers stop at the limits of 32 bits. A real too large for a float is given back like a
    // word, so readText has to take 1e300 out before the semicolon can be matched.
    r.setData(QByteArray("99999999999999999999;-99999999999999999999;1e300;123456789012345678901234567890.5"));
    EXPECT_EQ(r.readInteger(), INT32_MAX);
    r.expect(OmaReader::Semicolon);
    EXPECT_EQ(r.readInteger(), INT32_MIN);
    r.expect(OmaReader::Semicolon);
    EXPECT_FLOAT_EQ(r.readReal(), 0.0f); // no float holds it: read as no number
    r.readText();
    r.expect(OmaReader::Semicolon);
    EXPECT_GT(r.readReal(), 1e29f);
}

TEST(OmaReaderRaw, ResultsAndEscape)
{
    struct Case
    {
        QByteArray data;
        int wanted;
        OmaReader::RawResult result;
        QByteArray bytes;
        qsizetype position; // where the reader stands afterwards
    };
    // An escape is ESC and a byte with 0x80 added: 0x80 stands for 0 and 0x8D for CR. It fills one
    // place in the result but two in the data, so three bytes wanted end at position 4. A bare CR
    // is consumed, while LF and 0x1D stay unread. Some literals are split because a hex escape
    // would swallow a following c as another digit.
    const Case cases[] = {
        {"ab;=c", 5, OmaReader::RawFull, "ab;=c", 5},
        {"ab\x1b\x80" "c", 3, OmaReader::RawFull, QByteArray("ab\0", 3), 4},
        {QByteArray("a\x1b\x8d\xff", 4), 3, OmaReader::RawFull, QByteArray("a\r\xff", 3), 4},
        {"ab\rcd", 5, OmaReader::RawCr, "ab", 3},
        {"ab\ncd", 5, OmaReader::RawControl, "ab", 2},
        {"ab\x1d" "cd", 5, OmaReader::RawControl, "ab", 2},
        {QByteArray("a\x7f\x80\x01", 4), 4, OmaReader::RawFull, QByteArray("a\x7f\x80\x01", 4), 4},
        {"abc", 5, OmaReader::RawEnd, "abc", 3},
        {"ab\x1b", 5, OmaReader::RawEnd, "ab", 3}, // ESC as the last byte
    };
    for (const Case &c : cases) {
        OmaReader r(OmaReader::Dialect::Huvitz);
        r.setData(c.data);
        unsigned char buffer[16] = {};
        // Goes in as the count wanted and comes back as the count stored, which is less when the
        // read stops early.
        int n = c.wanted;
        EXPECT_EQ(r.readRaw(buffer, n), c.result) << c.data.toHex().constData();
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), n), c.bytes) << c.data.toHex().constData();
        EXPECT_EQ(r.position(), c.position) << c.data.toHex().constData();
    }
}

TEST(OmaReaderRaw, RawLineRestOfLineAndSkip)
{
    OmaReader r;
    r.setData(QByteArray("ab\x1b\x80" "c\rDRILL=0123456789\nnext"));
    unsigned char buffer[8];
    // The escape counts once, so five bytes of data give 4. The CR stays unread; skipLine below
    // needs it, or it would drop the DRILL line instead.
    EXPECT_EQ(r.readRawLine(buffer, 8), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 4), QByteArray("ab\0c", 4));
    r.skipLine();
    // A limit cuts the text but loses nothing: the next call goes on with the byte after it.
    EXPECT_EQ(r.readRestOfLine(8), QByteArray("DRILL=01"));
    EXPECT_EQ(r.readRestOfLine(80), QByteArray("23456789"));
    r.skipLine();
    // A line over the limit gives 0 and not its first three bytes.
    EXPECT_EQ(r.readRawLine(buffer, 3), 0); // "next" is longer than the limit
    OmaReader end(OmaReader::Dialect::Huvitz);
    end.setData(QByteArray("abc"));
    EXPECT_EQ(end.readRawLine(buffer, 8), 0); // the end comes before CR or LF
}

} // namespace
