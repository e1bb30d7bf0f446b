/*
 * Pins down the Windows-1252 conversion in both directions: bytes decode to UTF-16 text and encode
 * back to the same bytes. The tests split the byte range between 27 bytes that differ from Latin-1
 * and the rest, which decode to their own value, and then cover characters that have no byte at
 * all.
 */
#include "Cp1252.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    // The counter is an int because an unsigned char would wrap at 255 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1252::encode(text), all);
}

TEST(Cp1252, HighRangeDiffersFromLatin1WhereWindowsDefinesIt)
{
    struct Case
    {
        unsigned char byte;
        char16_t unicode;
    };
    const Case defined[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
        {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
        {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
        {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
        {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
    };
    ASSERT_EQ(std::size(defined), 27u);
    std::set<int> differing;
    for (const Case &c : defined) {
        EXPECT_EQ(Cp1252::decodeByte(c.byte).unicode(), c.unicode) << int(c.byte);
        EXPECT_EQ(Cp1252::encode(QString(QChar(c.unicode))), QByteArray(1, char(c.byte))) << int(c.byte);
        differing.insert(c.byte);
    }
    // Bytes missing from the table must equal Latin-1; this includes the five undefined ones, as
    // 27 + 5 fill 0x80 to 0x9F.
    for (int b = 0; b < 256; ++b) {
        if (!differing.count(b)) {
            EXPECT_EQ(Cp1252::decodeByte(uchar(b)).unicode(), b) << "byte " << b << " is Latin-1";
        }
    }
}

TEST(Cp1252, UndefinedBytesKeepTheirValue)
{
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(Cp1252::decodeByte(b).unicode(), b);
        EXPECT_EQ(Cp1252::encode(QString(QChar(char16_t(b)))), QByteArray(1, char(b)));
    }
}

TEST(Cp1252, UnrepresentableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(Cp1252::encode(QStringLiteral("a\u0100b")), QByteArray("a?b"));
    // one character outside the BMP is one question mark
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    // The UTF-8 input is ö and €, so one Latin-1 byte and one from the remapped range come out
    // side by side.
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("\xC3\xB6\xE2\x82\xAC")), QByteArray("\xF6\x80"));
    EXPECT_FALSE(Cp1252::canEncode(QChar(0x0100)));
    EXPECT_TRUE(Cp1252::canEncode(QChar(0x20AC)));
}
