/*
 * Checks the functions that turn the texts of an old order into column values, with no database or
 * files. The packed individual values and the frame information are cut by character position, so
 * the inputs here are built to exact offsets. The results come back as column and value pairs,
 * which byColumn makes searchable by name. The dates are judged against a fixed day, so the
 * outcome does not depend on when the test runs.
 */
#include "OldOrderRow.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// A column given twice would keep its last value and count once, so the size of the map is the
// number of different columns.
QHash<QString, QVariant> byColumn(const ColumnValues &values)
{
    QHash<QString, QVariant> map;
    for (const auto &[column, value] : values)
        map.insert(column, value);
    return map;
}

} // namespace

TEST(OldOrderRow, SideFilesAreNumberedWithSevenDigits)
{
    EXPECT_EQ(OldOrders::SideFileNumber(12), u"0000012"_s);
    EXPECT_EQ(OldOrders::SideFileNumber(1234567), u"1234567"_s);
    // Seven digits are a minimum width: a longer number is not cut.
    EXPECT_EQ(OldOrders::SideFileNumber(123456789), u"123456789"_s);
}

TEST(OldOrderRow, PackedIndividualValuesAreReadByPosition)
{
    // The text is cut into three values of four characters and two of three. The first row reads
    // as 35.0, 40.5, 38,0, then 13 and 8, with either decimal sign. A blank or missing part gives
    // 0, and in the last row the 19th character is ignored.
    const struct
    {
        QString packed;
        double ferne, mitte, naehe, hsa, inklination;
    } cases[] = {
        { u"35.040.538,0 13  8"_s, 35.0, 40.5, 38.0, 13, 8 },
        { u"  34"_s, 34, 0, 0, 0, 0 },
        { u""_s, 0, 0, 0, 0, 0 },
        { u"    12.5    14 -2"_s, 0, 12.5, 0, 14, -2 },
        { u"1234567890123456789"_s, 1234, 5678, 9012, 345, 678 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packed.toStdString());
        const auto right = byColumn(OldOrders::PackedIndividualValues(c.packed, u"R"_s));
        EXPECT_DOUBLE_EQ(right.value(u"RIFERNE"_s).toDouble(), c.ferne);
        EXPECT_DOUBLE_EQ(right.value(u"RIMITTE"_s).toDouble(), c.mitte);
        EXPECT_DOUBLE_EQ(right.value(u"RINAEHE"_s).toDouble(), c.naehe);
        EXPECT_DOUBLE_EQ(right.value(u"RHSA"_s).toDouble(), c.hsa);
        EXPECT_DOUBLE_EQ(right.value(u"RINKLINATION"_s).toDouble(), c.inklination);
        // The same text gives the same numbers for the left side; only the first letter of the
        // column names changes.
        const auto left = byColumn(OldOrders::PackedIndividualValues(c.packed, u"L"_s));
        EXPECT_DOUBLE_EQ(left.value(u"LIFERNE"_s).toDouble(), c.ferne);
        EXPECT_DOUBLE_EQ(left.value(u"LINKLINATION"_s).toDouble(), c.inklination);
    }
}

TEST(OldOrderRow, PolishIsSetOnlyByTheExactWordTrue)
{
    // Five columns of 20 characters come before the word, which takes up positions 100 to 103.
    // With " true" those four characters are " tru", so the flag stays 0.
    const QString before = QString(100, u' ');
    const std::pair<QString, int> cases[] = {
        { u"true"_s, 1 },
        { u"TRUE"_s, 0 },
        { u"True"_s, 0 },
        { u"    "_s, 0 },
        { u"tru"_s, 0 },
        { u" true"_s, 0 },
    };
    for (const auto &[word, polish] : cases) {
        SCOPED_TRACE(word.toStdString());
        const auto values = byColumn(OldOrders::FrameInformationValues(before + word));
        EXPECT_EQ(values.value(u"EDGINGPOLISH"_s).toInt(), polish);
    }
}

TEST(OldOrderRow, AShortFrameInformationLineLeavesTheRestEmpty)
{
    const auto values = byColumn(OldOrders::FrameInformationValues(u"Metall              Facette"_s));
    EXPECT_EQ(values.value(u"FRAMEMATERIAL"_s).toString(), u"Metall"_s);
    EXPECT_EQ(values.value(u"EDGINGTYPE"_s).toString(), u"Facette"_s);
    EXPECT_EQ(values.value(u"BEVELTYPE"_s).toString(), QString());
    EXPECT_DOUBLE_EQ(values.value(u"DP4_L_DM"_s).toDouble(), 0.0);
    EXPECT_EQ(values.value(u"FASSUNGSNAME"_s).toString(), QString());
    // The 51 are 9 columns up to GROOVEDEPTH, 32 coordinates, 8 diameters, SIZECORR and
    // FASSUNGSNAME. Missing text comes back empty and missing numbers as 0.
    EXPECT_EQ(values.size(), 51) << "every column of the file is given";
}

TEST(OldOrderRow, OrderDatesAreWrittenWithAFourDigitYear)
{
    const QDate today(2025, 6, 30);
    // A two-digit year is placed in this century unless the date would then lie after today:
    // 30.06.25 is today and becomes 2025, 01.07.25 is one day later and becomes 1925. Text that is
    // no valid date, such as 31.02.2005, is returned as it was.
    const std::pair<QString, QString> cases[] = {
        { u"12.03.2005"_s, u"12.03.2005"_s },
        { u"12.03.05"_s, u"12.03.2005"_s },
        { u"1.7.98"_s, u"01.07.1998"_s },
        { u"30.06.25"_s, u"30.06.2025"_s },
        { u"01.07.25"_s, u"01.07.1925"_s },
        { u"20040701"_s, u"01.07.2004"_s },
        { u"2004-07-01"_s, u"01.07.2004"_s },
        { u" 12.03.2005 "_s, u"12.03.2005"_s },
        { u"31.02.2005"_s, u"31.02.2005"_s },
        { u"gestern"_s, u"gestern"_s },
        { u""_s, u""_s },
    };
    for (const auto &[stored, written] : cases)
        EXPECT_EQ(OldOrders::OrderDateText(stored, today), written) << stored.toStdString();
}
