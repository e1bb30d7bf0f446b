/*
 * Pins down two byte formats used to store shapes. ScrambleToHex and UnscrambleHex turn bytes into
 * hexadecimal pairs, each XORed with its position counted from 1. The radius functions write
 * numbers low byte first and put an ESC before a final byte below 0x80, setting its top bit.
 * EncodeDifferentialData builds on them with one absolute radius followed by one-byte steps, which
 * RadiusReader takes back in the same order.
 */
#include "ShapeStorage.h"
#include "RadiusBytes.h"
#include "ShapeTypes.h"

#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <QByteArray>

TEST(ShapeStorage, ScramblesAndReadsBack)
{
    struct Case
    {
        QByteArray hex;
        QByteArray plain;
    };
    // In "abc" the bytes 0x61, 0x62 and 0x63 are XORed with 1, 2 and 3, so each becomes 0x60.
    const Case cases[] = {
        { "606060", "abc" },
        { "60606a", "abi" }, // lower case digits
        { "6060\r\n60", "abc" }, // CR LF between two pairs is skipped
        { "ZZ", Bytes({ 0x01 }) }, // not hexadecimal: 0 XOR 1
        { "60606", Bytes({ 'a', 'b', 0x05 }) }, // single last digit 6 XOR 3
        { "", "" },
        { "\r\n\r\n", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnscrambleHex(c.hex), c.plain) << c.hex.toStdString();
    EXPECT_EQ(ScrambleToHex("abc"), "606060");
    EXPECT_EQ(ScrambleToHex(""), "");
    // a lone LF shifts the pairing of what follows
    EXPECT_NE(UnscrambleHex("60\n6060"), "abc");
}

TEST(ShapeStorage, MaskWrapsAtPosition256)
{
    QByteArray plain(600, '\0');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7);
    const QByteArray hex = ScrambleToHex(plain);
    ASSERT_EQ(hex.size(), 1200);
    // position 256 is masked with 0, position 257 with 1
    EXPECT_EQ(hex.mid(2 * 255, 2).toInt(nullptr, 16), static_cast<unsigned char>(plain[255]));
    // The value 255 * 7 = 1785 is 0xF9 as a byte and appears unchanged; 256 * 7 = 1792 is 0x00 and
    // appears as 01.
    EXPECT_EQ(hex.mid(2 * 256, 2).toInt(nullptr, 16), static_cast<unsigned char>(plain[256]) ^ 1);
    // Writing gives upper case digits only, while reading takes both cases.
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(UnscrambleHex(hex), plain);
    EXPECT_EQ(UnscrambleHex(hex.toLower()), plain);
}

TEST(RadiusBytes, EncodesWithEscapes)
{
    struct Case
    {
        int value;
        bool isSigned;
        int count;
        // Result of EncodeRadiusBytes, which raises a low byte of 0x0D to 0x0E so that no CR gets
        // into the data. EncodeEscapedInt, in the next field, leaves it alone.
        QByteArray guarded;
        QByteArray plain;
    };
    // 2500 is 0x09C4: the low byte C4 goes first, then the high byte 09 as 1B 89. The low byte of
    // a pair is written raw even below 0x80, as the 0x40 of 40000 shows.
    const Case cases[] = {
        { 2573, false, 2, Bytes({ 0x0E, 0x1B, 0x8A }), Bytes({ 0x0D, 0x1B, 0x8A }) }, // low byte CR
        { 2500, false, 2, Bytes({ 0xC4, 0x1B, 0x89 }), Bytes({ 0xC4, 0x1B, 0x89 }) },
        { 40000, false, 2, Bytes({ 0x40, 0x9C }), Bytes({ 0x40, 0x9C }) }, // high byte above 0x7F raw
        { 5, true, 1, Bytes({ 0x1B, 0x85 }), Bytes({ 0x1B, 0x85 }) },
        { -5, true, 1, Bytes({ 0xFB }), Bytes({ 0xFB }) },
        { 0, true, 1, Bytes({ 0x1B, 0x80 }), Bytes({ 0x1B, 0x80 }) },
        { 127, true, 1, Bytes({ 0x1B, 0xFF }), Bytes({ 0x1B, 0xFF }) },
        { -128, true, 1, Bytes({ 0x80 }), Bytes({ 0x80 }) },
        { 200, true, 1, Bytes({ 0x1B, 0xFF }), Bytes({ 0x1B, 0xFF }) }, // held at 127
        { -300, true, 1, Bytes({ 0x80 }), Bytes({ 0x80 }) }, // held at -128
        { 70000, false, 2, Bytes({ 0xFF, 0xFF }), Bytes({ 0xFF, 0xFF }) }, // held at 65535
        { 0x1B, false, 1, Bytes({ 0x1B, 0x9B }), Bytes({ 0x1B, 0x9B }) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeRadiusBytes(c.value, c.isSigned, c.count), c.guarded) << c.value;
        EXPECT_EQ(EncodeEscapedInt(c.value, c.isSigned, c.count), c.plain) << c.value;
    }
}

TEST(RadiusBytes, DecodesAndCountsEscapes)
{
    struct Case
    {
        QByteArray text;
        int count;
        bool isSigned;
        int value;
        // The number of ESC pairs met, which a caller needs to know how many bytes the value took:
        // count plus escapes.
        int escapes;
    };
    // An ESC marks an escape only if a byte of 0x80 or more follows; otherwise it stands for
    // itself and takes one byte. So 1B 1B 8A reads as the low byte 1B and then the escaped 0A.
    // Missing bytes count as 0 and surplus bytes are left unread.
    const Case cases[] = {
        { Bytes({ 0xC4, 0x1B, 0x89 }), 2, false, 2500, 1 },
        { Bytes({ 0x0E, 0x1B, 0x8A }), 2, false, 2574, 1 },
        { Bytes({ 0x1B, 0x1B }), 1, true, 27, 0 }, // ESC ESC is the byte 0x1B
        { Bytes({ 0x1B, 0x85, 0x99 }), 1, true, 5, 1 },
        { Bytes({ 0xFB }), 1, true, -5, 0 },
        { Bytes({ 0x80 }), 1, true, -128, 0 },
        { Bytes({ 0x1B, 0x1B, 0x8A }), 2, false, 0x0A1B, 1 }, // low byte 0x1B, escaped high byte
        { Bytes({ 0xC4 }), 2, false, 0xC4, 0 }, // cut after the low byte
        { Bytes({ 0x1B }), 1, true, 27, 0 }, // lone ESC at the end
        { "", 2, false, 0, 0 },
    };
    for (const Case &c : cases) {
        // Starts at -1 because 0 is a valid result: a decoder that never sets it must fail.
        int escapes = -1;
        EXPECT_EQ(DecodeRadiusBytes(c.text, c.count, escapes, c.isSigned), c.value) << c.text.toHex().toStdString();
        EXPECT_EQ(escapes, c.escapes) << c.text.toHex().toStdString();
    }
}

TEST(RadiusBytes, EveryValueRoundTrips)
{
    for (int v = -128; v <= 127; ++v) {
        int escapes = 0;
        const QByteArray encoded = EncodeRadiusBytes(v, true, 1);
        EXPECT_EQ(DecodeRadiusBytes(encoded, 1, escapes, true), v);
        // Negative values take one byte, those from 0 to 127 take two.
        EXPECT_EQ(encoded.size(), 1 + escapes);
    }
    // Up to 0x7FFF the high byte is below 0x80, so every value here needs an escape.
    for (int v = 0; v <= 0x7FFF; v += 7) {
        int escapes = 0;
        const QByteArray encoded = EncodeRadiusBytes(v, false, 2);
        // The CR guard costs one hundredth: 525 is 0x020D and comes back as 526.
        const int expected = (v & 0xFF) == 0x0D ? v + 1 : v;
        EXPECT_EQ(DecodeRadiusBytes(encoded, 2, escapes, false), expected) << v;
        EXPECT_EQ(encoded.size(), 2 + escapes);
        // The low byte is skipped, as it may have any value.
        for (char b : encoded.mid(1))
            EXPECT_TRUE(b == '\x1B' || static_cast<unsigned char>(b) >= 0x80);
    }
}

TEST(RadiusBytes, DifferentialDataFollowsTheDecodedRadius)
{
    // steps of 0.004 mm: rounded one by one they would all be 0
    std::vector<double> radii;
    for (int i = 0; i < 1000; ++i)
        radii.push_back(25.0 + 0.004 * i);
    radii.push_back(radii.back() + 5.0); // a step beyond one byte is carried on
    // The jump of 500 hundredths goes out as 127, 127, 127 and 119, so it needs three entries
    // after its own; the fourth repeats the final radius with a step of 0.
    for (int i = 0; i < 4; ++i)
        radii.push_back(radii.back());
    const QByteArray data = EncodeDifferentialData(radii);
    RadiusReader reader(data);
    int r = reader.readAbsolute();
    EXPECT_EQ(r, 2500);
    std::vector<int> decoded { r };
    // Each step is relative to the radius decoded so far, so the running sum must start from the
    // absolute value, which has to be read first.
    while (!reader.atEnd())
        decoded.push_back(r += reader.readDifference());
    ASSERT_EQ(decoded.size(), radii.size());
    for (std::size_t i = 0; i < 1000; ++i)
        EXPECT_EQ(decoded[i], MmToHundredths(radii[i])) << i;
    EXPECT_EQ(decoded[1000], decoded[999] + 127);
    EXPECT_EQ(decoded[1001], decoded[999] + 2 * 127);
    EXPECT_EQ(decoded.back(), MmToHundredths(radii.back()));
    // the CR guard of the first radius is made good by the next step
    const std::vector<double> cr { 25.73, 25.73 };
    // 2573 is stored as 2574, and the next step is taken from that stored value: 2573 - 2574 = -1,
    // the byte FF.
    const QByteArray guarded = EncodeDifferentialData(cr);
    EXPECT_EQ(guarded, Bytes({ 0x0E, 0x1B, 0x8A, 0xFF }));
}
