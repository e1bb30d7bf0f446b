/*
 * Checks the low-level steps of reading a record: cutting it into lines and fields, and repairing
 * a radius line that was cut short because a radius byte was itself a CR. Each repair case gives
 * the data left on the line, the line after it and the bytes expected back.
 */
#include "OmaRecord.h"
#include "RadiusBytes.h"

#include "ShapeFixtures.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kCr(1, '\r');
const QByteArray kEsc(1, '\x1B');

struct RepairCase
{
    const char *what;
    QByteArray data;
    // Used in place of data when data is empty.
    QByteArray next;
    QByteArray expected;
};

} // namespace

TEST(RepairRadiusLine, PutsBackWhatTheCutTook)
{
    const QByteArray at350 = EncodeRadiusBytes(35000, false, 2) + Bytes({ 0x1B, 0x80, 0xFF });
    const QByteArray escBelow11 = Bytes({ 0x1B, 0x85, 0x1B, 0x84, 0xFF }); // 10.29 mm
    const QByteArray at12 = EncodeRadiusBytes(1200, false, 2) + Bytes({ 0xFF });
    const QByteArray at25 = EncodeRadiusBytes(2500, false, 2) + Bytes({ 0x1B, 0x81 });
    // The radius at the start of the data decides: 25 mm is left alone, while 350 mm or about 10
    // to 12 mm shows that a leading CR is gone. At 12 mm the ESC is put back too.
    const RepairCase cases[] = {
        { "empty data, next line at 350 mm", "", at350, kCr + at350 },
        { "leading ESC below 11 mm", escBelow11, "TRCFMT=3", kCr + escBelow11 },
        { "12 mm without ESC", at12, "", kCr + kEsc + at12 },
        { "25 mm", at25, "ZFMT=3", at25 },
        { "empty data, next line 25 mm", "", at25, at25 },
        { "nothing at all", "", "", "" },
    };
    for (const RepairCase &c : cases)
        EXPECT_EQ(Oma::RepairRadiusLine(c.data, c.next), c.expected) << c.what;
}

TEST(RepairRadiusLine, CheckedFormDropsImplausibleRadii)
{
    const QByteArray at5 = EncodeRadiusBytes(500, false, 2);
    const QByteArray at120 = EncodeRadiusBytes(12000, false, 2);
    const QByteArray at25 = EncodeRadiusBytes(2500, false, 2) + Bytes({ 0x1B, 0x81 });
    // the CR of 25.73 mm cut the line; what is left starts with the escaped high byte
    const QByteArray cut = Bytes({ 0x1B, 0x8A, 0x03 });
    // 2573 is 10 * 256 + 13. The low byte comes first and equals CR, so the line ended there and
    // the high byte 10 was left in front.
    const RepairCase cases[] = {
        { "5 mm", at5, "", "" },
        { "120 mm", at120, "", "" },
        { "25 mm", at25, "", at25 },
        { "empty data takes the next line", "", at25, at25 },
        { "cut at a CR", cut, "", kCr + cut },
    };
    for (const RepairCase &c : cases)
        EXPECT_EQ(Oma::RepairRadiusLineChecked(c.data, c.next), c.expected) << c.what;
}

TEST(OmaRecord, SplitsLinesAndFields)
{
    const QByteArray record = "\x1C"
                              "ANS=001\r\nTRCFMT= 1 ;400;E;R;F\r\n\r\nCRC=00000\r\x1D";
    // Lines end at CR. Trimming removes the LF and the control bytes at both ends, and a blank
    // line stays as an empty entry.
    const QList<QByteArray> trimmed = Oma::SplitLines(record, 1000, Oma::Trim::Both);
    EXPECT_EQ(trimmed, (QList<QByteArray> { "ANS=001", "TRCFMT= 1 ;400;E;R;F", "", "CRC=00000", "" }));
    // The limit of 2 drops the lines after the second, and without trimming the LF stays in front.
    EXPECT_EQ(Oma::SplitLines(record, 2, Oma::Trim::None),
        (QList<QByteArray> { "\x1C"
                             "ANS=001",
            "\nTRCFMT= 1 ;400;E;R;F" }));
    const Oma::TrcfmtFields f = Oma::ParseTrcfmt(trimmed[1]);
    EXPECT_EQ(f.format, "1");
    EXPECT_EQ(f.count, 400);
    EXPECT_EQ(f.spacing, "E");
    EXPECT_EQ(f.side, "R");
    EXPECT_EQ(f.fieldCount, 5);
    EXPECT_EQ(Oma::ParseTrcfmt("TRCFMT=3;x;E").count, 0);
    // An empty field in the middle is kept, one after the last semicolon is not.
    EXPECT_EQ(Oma::SplitFields("1;;2;"), (QList<QByteArray> { "1", "", "2" }));
    EXPECT_EQ(Oma::RemoveLineFeedsAfterCr("A\r\nB\nC\r"), "A\rB\nC\r");
}
