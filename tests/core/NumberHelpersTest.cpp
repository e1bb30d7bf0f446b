/*
 * Pins down how typed text becomes numbers and how numbers become text, using tables of input and
 * expected result. The float and integer readers take the part they can read and give 0 when there
 * is none, whereas the hexadecimal reader takes the whole text or gives 0. The writers treat a
 * width as a minimum and do not cut digits.
 */
#include "Helpers.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct FloatCase
{
    QString text;
    double expected;
};

struct IntCase
{
    QString text;
    qint64 expected;
};

// The calls run while the table is being built, so each row already holds the finished text when
// the loop compares it.
struct TextCase
{
    QString actual;
    QString expected;
};

} // namespace

TEST(StrToFloatSafe, ReadsTypedNumbers)
{
    // Decimals after the sixth are cut, not rounded: 1.23456789 gives 1.234567 and 0.0000009 gives
    // 0. An exponent is not read, so 1e3 stops at the e and gives 1.
    const FloatCase cases[] = {
        {u"1,5"_s, 1.5},
        {u"1.5"_s, 1.5},
        {u""_s, 0.0},
        {u"   "_s, 0.0},
        {u"abc"_s, 0.0},
        {u"-0,25"_s, -0.25},
        {u",5"_s, 0.5},
        {u"-.5"_s, -0.5},
        {u"+2.5"_s, 2.5},
        {u"1.23456789"_s, 1.234567},
        {u"1e3"_s, 1.0},
        {u"- 2"_s, -2.0},
        {u"\t 3,75 \r\n"_s, 3.75},
        {u"-12,5"_s, -12.5},
        {u"0.000001"_s, 0.000001},
        {u"0.0000009"_s, 0.0},
        // only the digits read place the decimal point
        {u"1,2,3"_s, 1.2},
        {u"1.5mm"_s, 1.5},
        {u"1,25 mm"_s, 1.25},
        {u"2."_s, 2.0},
        {u"7.x"_s, 7.0},
    };
    for (const FloatCase &c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatSafe(c.text), c.expected) << c.text.toStdString();
}

TEST(StrToIntSafe, ReadsAsFarAsTheTextIsANumber)
{
    // A minus counts only if the whole text is read: -12 gives -12, but -12abc gives 12. Hex
    // digits fill 32 bits, so $FFFFFFFF is -1.
    const IntCase cases[] = {
        {u" 42 "_s, 42},
        {u"12abc"_s, 12},
        {u"-12abc"_s, 12},
        {u"-12"_s, -12},
        {u"+7"_s, 7},
        {u"$1F"_s, 31},
        {u"0x1f"_s, 31},
        {u"X1f"_s, 31},
        {u"1.9"_s, 1},
        {u""_s, 0},
        {u"abc"_s, 0},
        {u"-"_s, 0},
        {u"$FFFFFFFF"_s, -1},
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, -2147483647LL - 1},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(StrToIntSafe(c.text), c.expected) << c.text.toStdString();
}

TEST(StrToIntSafe, OutOfRangeValuesStayInRange)
{
    // Before the last digit the value is 214748364, which does not exceed the limit for reading
    // on, so the 9 is read and the result is held at 2147483647.
    EXPECT_EQ(StrToIntSafe(u"2147483649"_s), 2147483647);
    EXPECT_EQ(StrToIntSafe(u"-2147483649"_s), -2147483647 - 1);
    // reading stops once the value exceeds 214748364 before the next digit
    EXPECT_EQ(StrToIntSafe(u"99999999999"_s), 999999999);
}

TEST(StrToInt64Safe, KeepsTheSignOfAPartlyReadValue)
{
    // Unlike in StrToIntSafe, -12abc keeps its minus here.
    const IntCase cases[] = {
        {u"9000000000"_s, 9000000000LL},
        {u"-12abc"_s, -12},
        {u"-9000000000"_s, -9000000000LL},
        {u"$7FFFFFFFFFFFFFFF"_s, 0x7FFFFFFFFFFFFFFFLL},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(StrToInt64Safe(c.text), c.expected) << c.text.toStdString();
}

TEST(HexToIntSafe, ReadsTheWholeTextOrNothing)
{
    // Eight digits fill 32 bits, so FFFFFFFF is -1, while the ninth digit of 100000000 makes the
    // result 0. One trailing blank is enough to reject the text.
    const IntCase cases[] = {
        {u"1f"_s, 31}, {u"FFFFFFFF"_s, -1}, {u"1F "_s, 0}, {u"G1"_s, 0}, {u""_s, 0},
        {u"100000000"_s, 0}, {u"0000001F"_s, 31}, {u"7fffffff"_s, 2147483647},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(HexToIntSafe(c.text), c.expected) << c.text.toStdString();
}

TEST(NumberReaders, SurviveLargeAndOddInput)
{
    const QString big(1 << 20, u'9');
    const QString noise = QString(1 << 20, u'\u00e4') + u"1,5"_s;
    EXPECT_TRUE(std::isfinite(StrToFloatSafe(big)));
    EXPECT_EQ(StrToFloatSafe(noise), 0.5) << "the fraction after the point still counts";
    EXPECT_EQ(StrToIntSafe(noise), 0);
    EXPECT_EQ(HexToIntSafe(big), 0);
    EXPECT_EQ(StrToFloatSafe(QString(1 << 20, u',')), 0.0);
}

TEST(CommaAndPoint, ReplaceOnlyTheFirst)
{
    EXPECT_EQ(CommaToPoint(u"1,2,3"_s), u"1.2,3"_s);
    EXPECT_EQ(PointToComma(u"1.2.3"_s), u"1,2.3"_s);
    EXPECT_EQ(CommaToPoint(u""_s), u""_s);
}

TEST(FloatToStrFixed, WritesAPointWhateverTheLocale)
{
    // Ties round away from zero on the decimal value as written: 1.005 gives 1.01 although the
    // double nearest to it lies slightly below. Rounding happens once, so 0.1499999 gives 0.1 and
    // not 0.2 by way of 0.15. A minus survives even when only zeros remain.
    const TextCase cases[] = {
        {FloatToStrFixed(2.5, 6, 2), u"  2.50"_s},
        {FloatToStrFixed(2.5, 0, 2), u"2.50"_s},
        {FloatToStrFixed(-0.125, 0, 1), u"-0.1"_s},
        {FloatToStrFixed(-0.001, 0, 2), u"-0.00"_s},
        {FloatToStrFixed(0.125, 0, 2), u"0.13"_s},
        {FloatToStrFixed(1.005, 0, 2), u"1.01"_s},
        {FloatToStrFixed(2.675, 0, 2), u"2.68"_s},
        {FloatToStrFixed(7.0, 3, 0), u"  7"_s},
        {FloatToStrFixed(-1234.5, 3, 1), u"-1234.5"_s},
        {FloatToStrFixed(0.1499999, 0, 1), u"0.1"_s},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(FormatDecimal, PadsTheIntegerPartAndUsesTheLocaleSeparator)
{
    // The integer part is padded to width minus decimals: 6 and 2 leave four places, so 1.5
    // becomes three blanks and a 1. A forced sign stands before that padding. FormatDecimal drops
    // the minus of -0, while FormatSignedDecimal keeps it and does not pad. The commas need a
    // default locale with a decimal comma, which this test does not set itself.
    const TextCase cases[] = {
        {FormatDecimal(u"1.5"_s, 6, 2, true), u"+   1,50"_s},
        {FormatDecimal(u"-2.25"_s, 6, 2, false), u"  -2,25"_s},
        {FormatDecimal(u"0.999"_s, 6, 2, false), u"   1,00"_s},
        {FormatDecimal(u""_s, 6, 2, false), u"   0,00"_s},
        {FormatDecimal(u"-0"_s, 6, 2, false), u"   0,00"_s},
        {FormatDecimal(u"5"_s, 3, 0, false), u"  5,"_s},
        {FormatDecimal(u"-1,5"_s, 6, 2, true), u"-   1,50"_s},
        {FormatDecimal(u"12345"_s, 4, 2, false), u"12345,00"_s},
        {FormatSignedDecimal(u"3,5"_s, 5, 2, false), u"3,50"_s},
        {FormatSignedDecimal(u"-0"_s, 5, 2, false), u"-0,00"_s},
        {FormatSignedDecimal(u"0,25"_s, 5, 2, true), u"+0,25"_s},
        {FloatToSignedStr(1.25, 6, 2), u"+   1,25"_s},
        {FloatToSignedStr(-0.75, 6, 2), u"-   0,75"_s},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(IntegerText, PadsButNeverCuts)
{
    const TextCase cases[] = {
        {IntToStrZero(7, 2), u"07"_s},
        {IntToStrZero(123, 2), u"123"_s},
        {IntToStrZero(0, 3), u"000"_s},
        {IntToStrWidth(7, 3), u"  7"_s},
        {IntToStrWidth(12345, 3), u"12345"_s},
        {BlanksToZeros(u" 1 2"_s), u"0102"_s},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(SmallConversions, ByteToShortInt)
{
    EXPECT_EQ(ByteToShortInt(0), 0);
    EXPECT_EQ(ByteToShortInt(127), 127);
    // Values from 128 up wrap by 256: 128 - 256 is -128 and 255 - 256 is -1.
    EXPECT_EQ(ByteToShortInt(128), -128);
    EXPECT_EQ(ByteToShortInt(255), -1);
    EXPECT_EQ(IdentityInt(-5), -5);
}
