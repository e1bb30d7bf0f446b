/*
 * Checks the text helpers for padding, trimming, finding a delimiter and splitting, mostly at
 * their edges: empty text, text that is too long and very long input. The three splitters for
 * QString share one table and must agree on it. The byte variants differ from SplitString in
 * stopping at 255 items, and SplitAnsi also in leaving blanks around an item.
 */
#include "Helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Padding, CutsAndAligns)
{
    const QString twelve = u"abcdefghijkl"_s;
    // The last argument asks for right alignment. It also decides which end is cut: twelve
    // characters in a width of ten lose the last two when aligned left and the first two when
    // aligned right.
    EXPECT_EQ(PadToWidth(twelve, 10, false), u"abcdefghij"_s);
    EXPECT_EQ(PadToWidth(twelve, 10, true), u"cdefghijkl"_s);
    EXPECT_EQ(PadToWidth(u"ab"_s, 4, false), u"ab  "_s);
    EXPECT_EQ(PadToWidth(u"ab"_s, 4, true), u"  ab"_s);
    EXPECT_EQ(PadRight(u""_s, 3), u"   "_s);
    EXPECT_EQ(PadRight(u"abcdef"_s, 3), u"abc"_s);
    EXPECT_EQ(PadLeftWith(u"42"_s, 6, u"0"_s), u"000042"_s);
    // Unlike PadRight, this one does not shorten: seven digits stay whole in a width of six.
    EXPECT_EQ(PadLeftWith(u"1234567"_s, 6, u"0"_s), u"1234567"_s);
    EXPECT_EQ(RepeatChar(u'x', 3), u"xxx"_s);
    EXPECT_EQ(RepeatChar(u'x', 0), u""_s);
    EXPECT_EQ(IfThenStr(true, u"a"_s, u"b"_s), u"a"_s);
    EXPECT_EQ(IfThenStr(false, u"a"_s, u"b"_s), u"b"_s);
}

TEST(Trimming, RemovesControlCharactersOnly)
{
    EXPECT_EQ(TrimControl(u"\t\r\n a b \x01"_s), u"a b"_s);
    // a non-breaking space is not a control character
    EXPECT_EQ(TrimControl(u"\u00a0x"_s), u"\u00a0x"_s);
}

TEST(LastDelimiterPos, FindsTheLastOccurrence)
{
    // Positions count from 1, which leaves 0 free for "not found": the last semicolon of "a;b;c"
    // is the fourth character.
    EXPECT_EQ(LastDelimiterPos(u";"_s, u"a;b;c"_s), 4);
    EXPECT_EQ(LastDelimiterPos(u";"_s, u"abc"_s), 0);
    EXPECT_EQ(LastDelimiterPos(u";"_s, u""_s), 0);
    // a delimiter far behind the previous one is still found
    const QString longGap = u";"_s + QString(300, u'x') + u";y"_s;
    // One semicolon and 300 letters come first, so the last delimiter is character 302.
    EXPECT_EQ(LastDelimiterPos(u";"_s, longGap), 302);
}

TEST(SplitString, KeepsEmptyInnerItemsAndDropsABlankLastOne)
{
    struct Case
    {
        QString text;
        QString delimiter;
        QStringList items;
    };
    // Items are trimmed, and a last item is dropped when nothing but blanks is left, so "a; b
    // ;;c;" gives four items and a blank text none. With a blank as delimiter the extra blanks
    // vanish in the trimming. An empty delimiter leaves the text in one piece.
    const Case cases[] = {
        {u"a; b ;;c;"_s, u";"_s, {u"a"_s, u"b"_s, u""_s, u"c"_s}},
        {u" ; x"_s, u";"_s, {u""_s, u"x"_s}},
        {u""_s, u";"_s, {}},
        {u"   "_s, u";"_s, {}},
        {u"abc"_s, u";"_s, {u"abc"_s}},
        {u"a::b"_s, u"::"_s, {u"a"_s, u":b"_s}},
        {u"a   b c"_s, u" "_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a;b"_s, u""_s, {u"a;b"_s}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SplitString(c.text, c.delimiter), c.items) << c.text.toStdString();
        EXPECT_EQ(SplitWide(c.text, c.delimiter), c.items) << c.text.toStdString();
        EXPECT_EQ(SplitWideByte(c.text, c.delimiter), c.items) << c.text.toStdString();
    }
}

TEST(SplitString, ByteVariantsStopAt255Items)
{
    const QString many = u"x;"_s.repeated(1000);
    // The text ends in a delimiter, so there are 1000 items and no empty one after them.
    EXPECT_EQ(SplitString(many, u";"_s).size(), 1000);
    EXPECT_EQ(SplitWideByte(many, u";"_s).size(), 255);
    EXPECT_EQ(SplitAnsi(QByteArray("x;").repeated(1000), ";").size(), 255);
}

TEST(SplitAnsi, TrimsNothing)
{
    EXPECT_EQ(SplitAnsi(" a ;b ", ";"), (QList<QByteArray>{" a ", "b "}));
    // The last item is dropped for being blank, although blanks inside the kept items stay.
    EXPECT_EQ(SplitAnsi("a;;b;  ", ";"), (QList<QByteArray>{"a", "", "b"}));
    EXPECT_TRUE(SplitAnsi("", ";").isEmpty());
}

TEST(SplitString, HandlesAMegabyteOfText)
{
    const QString text = QString(1 << 20, u'a');
    EXPECT_EQ(SplitString(text, u";"_s).size(), 1);
    // 65,536 delimiters alone give as many empty items; the empty rest behind the last one does
    // not count.
    EXPECT_EQ(SplitString(u";"_s.repeated(1 << 16), u";"_s).size(), 1 << 16);
}
