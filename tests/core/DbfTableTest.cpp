/*
 * Checks the reader of dBASE tables against files built in a scratch folder. A fixture table is
 * turned into bytes, written to disk and opened with DbfTable, whose cursor is moved by first()
 * and next() before fields are read as text, number or integer. The later tests damage or change
 * single bytes of a good file, so that each refusal or code page can be traced to one header
 * position. Errors are expected as IoError with a message that starts with the file's path.
 */
#include "DbfTable.h"
#include "DbfFixture.h"
#include "IoError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Four records of 46 bytes: one byte for the deletion mark plus field widths 8 + 12 + 6 + 8 + 1 +
// 10. The expected messages in RefusesMalformedFiles quote both numbers, so a change to a width or
// a record here must be carried over there.
DbfFixtureTable sampleTable()
{
    DbfFixtureTable table;
    table.fields = { { u"AUFTNR"_s, 'N', 8 }, { u"KOMMTEXT"_s, 'C', 12 }, { u"RSPHAERE"_s, 'N', 6, 2 },
        { u"DATUM"_s, 'D', 8 }, { u"GEDRUCKT"_s, 'L', 1 }, { u"NOTIZ"_s, 'M', 10 } };
    table.records = {
        { u"12"_s, u"  Müller"_s, u"-2.25"_s, u"20050312"_s, u"T"_s, u"1"_s },
        { u"13"_s, u"gelöscht"_s, u"1.00"_s, u""_s, u"F"_s, u""_s },
        { u""_s, u""_s, u"******"_s, u"00000000"_s, u"?"_s, u""_s },
        { u"14.6"_s, u"O'Neil"_s, u"0,75"_s, u"2005"_s, u"n"_s, u""_s },
    };
    // This index counts from 0, while recordNumber() counts from 1: the deleted entry is the one
    // read as record 2.
    table.deleted = { 1 };
    return table;
}

} // namespace

TEST(DbfTable, ReadsFieldsAndRecordsInFileOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"AUFTRAG.DBF"_s);
    writeDbfFixture(path, sampleTable());

    DbfTable table(path);
    ASSERT_EQ(table.fields().size(), 6);
    EXPECT_EQ(table.fields().at(2).name, u"RSPHAERE"_s);
    EXPECT_EQ(table.fields().at(2).type, 'N');
    EXPECT_EQ(table.fields().at(2).width, 6);
    EXPECT_EQ(table.fields().at(2).decimals, 2);
    EXPECT_EQ(table.fieldIndex(u"kommtext"_s), 1);
    EXPECT_EQ(table.fieldIndex(u"NOSUCH"_s), -1);
    // The count comes out as 4 because it includes the deleted record, although first() and next()
    // visit just three.
    EXPECT_EQ(table.recordCount(), 4);

    // record 2 is marked deleted and passed over
    ASSERT_TRUE(table.first());
    EXPECT_EQ(table.recordNumber(), 1);
    EXPECT_EQ(table.text(1), u"  Müller"_s) << "leading blanks stay, trailing ones go";
    EXPECT_EQ(table.text(0), u"12"_s);
    EXPECT_DOUBLE_EQ(table.number(2), -2.25);
    EXPECT_EQ(table.text(3), u"12.03.2005"_s);
    EXPECT_EQ(table.text(4), u"1"_s);
    EXPECT_EQ(TableFieldAsInteger(table, u"AUFTNR"_s), 12);
    // The raw value keeps the full field width of 12 and the Windows-1252 byte for ü; text() of
    // the same field drops the four trailing blanks.
    EXPECT_EQ(table.rawValue(1), QByteArray("  M\xFCller    "));
    EXPECT_THROW(table.text(5), IoError) << "memo contents are not read";

    // The cursor goes from record 1 straight to 3. That record holds unset values: an empty
    // number, asterisks, a date of zeros and a logical '?', which read as empty text, while the
    // numeric reads give 0 instead of throwing.
    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.recordNumber(), 3);
    EXPECT_EQ(table.text(0), QString());
    EXPECT_EQ(table.text(2), QString()) << "a number of '*' is unset";
    EXPECT_EQ(table.text(3), QString());
    EXPECT_EQ(table.text(4), QString());
    EXPECT_EQ(TableFieldAsInteger(table, u"AUFTNR"_s), 0);
    EXPECT_DOUBLE_EQ(table.number(2), 0.0);

    ASSERT_TRUE(table.next());
    // The stored value is 14.6, so cutting off the decimals would give 14 and fail here.
    EXPECT_EQ(TableFieldAsInteger(table, u"AUFTNR"_s), 15) << "rounded to the nearest integer";
    EXPECT_EQ(table.text(1), u"O'Neil"_s);
    // Stored as "0,75": a decimal comma is accepted as well as the point in record 1's -2.25.
    EXPECT_DOUBLE_EQ(table.number(2), 0.75);
    EXPECT_EQ(table.text(3), u"2005"_s) << "not a date: as stored";
    // Logical values read as "1" or "0" whatever letter is stored: T gave "1" in record 1, and the
    // lower-case n gives "0" here.
    EXPECT_EQ(table.text(4), u"0"_s);
    EXPECT_DOUBLE_EQ(table.number(4), 0.0);

    EXPECT_FALSE(table.next());
    EXPECT_TRUE(table.eof());
}

// Text that is no number has to raise an error rather than become 0, since 0 is what an unset
// field yields. The message must let a user find the spot, so it is compared as a whole, with
// path, record number, field name and the stored text.
TEST(DbfTable, ValuesThatAreNoNumbersNameTheFileRecordAndField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ARCHIV.DBF"_s);
    DbfFixtureTable fixture;
    fixture.fields = { { u"AUFTNR"_s, 'N', 12 }, { u"KOMMNR"_s, 'C', 10 }, { u"DATUM"_s, 'D', 8 } };
    fixture.records
        = { { u"1"_s, u"1.5.2"_s, u"20050101"_s }, { u"1e3"_s, u"x"_s, u""_s }, { u"99999999999"_s, u""_s, u""_s } };
    writeDbfFixture(path, fixture);

    DbfTable table(path);
    ASSERT_TRUE(table.first());
    try {
        table.number(1);
        FAIL() << "read 1.5.2 as a number";
    } catch (const IoError &error) {
        EXPECT_EQ(error.message(), path + u": record 1, field KOMMNR is not a number: \"1.5.2\""_s);
    }
    EXPECT_THROW(table.number(2), IoError) << "a date is not a number";
    // fieldIndex() answers -1 for an unknown name, but reading an integer by such a name throws.
    EXPECT_THROW(TableFieldAsInteger(table, u"RACHSE"_s), IoError);
    ASSERT_TRUE(table.next());
    // The stored value is "1e3": exponent notation is refused, not read as 1000.
    EXPECT_THROW(TableFieldAsInteger(table, u"AUFTNR"_s), IoError);
    ASSERT_TRUE(table.next());
    // 99999999999 is a well-formed number that fits the field's 12 characters, but it exceeds
    // 2147483647, the largest signed 32-bit value.
    EXPECT_THROW(TableFieldAsInteger(table, u"AUFTNR"_s), IoError) << "beyond 32 bits";
}

TEST(DbfTable, FindsTheFileWhateverTheCaseOfItsExtension)
{
    QTemporaryDir dir;
    // The third name has no extension at all; the path given to the writer is also the one given
    // to the reader.
    for (const QString &name : { u"glhead.Dbf"_s, u"GLTYP.dbf"_s, u"GLWIRK"_s }) {
        const QString path = dir.filePath(name);
        writeDbfFixture(path, sampleTable());
        DbfTable table(path);
        EXPECT_EQ(table.recordCount(), 4) << name.toStdString();
    }
}

// Files that are no dBASE tables, or damaged ones, are refused with a
// message naming the file; none of them reaches a read beyond its bytes.
TEST(DbfTable, RefusesMalformedFiles)
{
    const QByteArray good = dbfFixtureBytes(sampleTable());
    // The header length is stored low byte first, so the bytes 0x21 0x00 mean 33. The shift binds
    // tighter than the |, which is why no parentheses are needed. The result locates the
    // terminator, the last byte of the header.
    const int headerLength = quint8(good.at(8)) | quint8(good.at(9)) << 8;
    // Overwrites as many bytes as it is given and works on a copy, so the length stays the same
    // and no case sees the damage of another. Offsets below 32 lie in the file header; the first
    // field's entry starts at 32, the second at 64, each with its type at +11 and its width at
    // +16.
    auto patched = [&](int offset, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    // The reason is the whole message after the path, so the order of the reader's checks matters:
    // a file that breaks two rules must report the one listed. The count 2147483647 times 46 bytes
    // is about 98.8 billion, which no 32-bit size can hold, and four 0xFF bytes are -1 as a signed
    // count.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char16_t *reason;
    } cases[] = {
        { "empty", QByteArray(), u"is not a dBASE table: it is too short" },
        { "text file", QByteArray("AUFTNR;KOMMTEXT\r\n12;Mueller\r\n13;Huber\r\n"), u"is not a dBASE table" },
        { "header only half there", good.left(20), u"is not a dBASE table: it is too short" },
        { "unknown version", patched(0, QByteArray(1, '\x07')), u"is not a dBASE table" },
        { "month 13", patched(2, QByteArray(1, '\x0D')), u"is not a dBASE table" },
        { "header longer than the file", patched(8, QByteArray("\xFF\xFF", 2)),
            u"is not a dBASE table: its header is not consistent" },
        { "header shorter than a field", patched(8, QByteArray("\x21\x00", 2)),
            u"is not a dBASE table: its field list is not complete" },
        { "record length zero", patched(10, QByteArray("\x00\x00", 2)),
            u"is not a dBASE table: its header is not consistent" },
        { "record length wrong", patched(10, QByteArray("\x05\x00", 2)),
            u"is not a dBASE table: its fields do not fill its records" },
        { "no terminator", patched(headerLength - 1, QByteArray(1, ' ')),
            u"is not a dBASE table: its field list is not complete" },
        { "field without name", patched(32, QByteArray(11, '\0')), u"is not a dBASE table: a field has no valid name" },
        { "field of width zero", patched(32 + 16, QByteArray(1, '\0')),
            u"is not a dBASE table: field AUFTNR has no width" },
        { "unknown field type", patched(32 + 32 + 11, QByteArray(1, 'X')),
            u"has field KOMMTEXT of the unknown type X" },
        { "unprintable field type", patched(32 + 32 + 11, QByteArray(1, '\x01')),
            u"has field KOMMTEXT of the unknown type 0x01" },
        { "cut off in a record", good.left(good.size() - 20),
            u"is shorter than its header says (4 records of 46 bytes): the file is cut off" },
        { "record count too large", patched(4, QByteArray("\xFF\xFF\xFF\x7F", 4)),
            u"is shorter than its header says (2147483647 records of 46 bytes): the file is cut off" },
        { "record count negative", patched(4, QByteArray("\xFF\xFF\xFF\xFF", 4)),
            u"is not a dBASE table: its header is not consistent" },
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"BAD.DBF"_s);
        writeFileBytes(path, c.bytes);
        try {
            DbfTable table(path);
            // A non-fatal failure, so the remaining cases still run when one damaged file is
            // opened.
            ADD_FAILURE() << "opened";
        } catch (const IoError &error) {
            EXPECT_EQ(error.message(), path + u": "_s + QString::fromUtf16(c.reason));
        }
    }
    EXPECT_THROW(DbfTable(dir.filePath(u"MISSING.DBF"_s)), IoError);
}

// Order files of DOS programs name their code page in the header's
// language-driver byte; files without one stay Windows-1252.
TEST(DbfTable, CharacterFieldsInTheCodePageOfTheLanguageDriver)
{
    DbfFixtureTable fixture;
    fixture.fields = { { u"KOMMTEXT"_s, 'C', 12 } };
    // The # signs are one-byte placeholders for ü, ö and ß; the loop below puts the raw bytes of
    // each case in their place.
    fixture.records = { { u"M#ller Gr##e"_s } };
    const QByteArray plain = dbfFixtureBytes(fixture);
    const qsizetype text = plain.indexOf("M#ller");
    // Guards the writes below: indexOf gives -1 when the text is not found, and a match must lie
    // beyond the 32-byte file header.
    ASSERT_GT(text, 32);
    const struct {
        int driver;
        QByteArray bytes; // of "Müller Größe"
        QString expected;
    } cases[] = {
        { 0x02, "\x81\x94\xE1", u"Müller Größe"_s }, // DOS 850
        { 0x37, "\x81\x94\xE1", u"Müller Größe"_s }, // DOS 850, English (US)
        { 0x01, "\x81\x94\xE1", u"Müller Größe"_s }, // DOS 437
        { 0x0F, "\x81\x94\xE1", u"Müller Größe"_s }, // DOS 437, German
        { 0x00, "\xFC\xF6\xDF", u"Müller Größe"_s }, // none: Windows-1252
        { 0x03, "\xFC\xF6\xDF", u"Müller Größe"_s }, // Windows ANSI
        { 0x57, "\xFC\xF6\xDF", u"Müller Größe"_s }, // ANSI
        { 0x00, "\x81\x94\xE1", u"M\u0081ller Gr\u201D\u00E1e"_s }, // as before: no driver, no guess
        { 0xF0, "\xFC\xF6\xDF", u"Müller Größe"_s }, // a byte that names no code page
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"AUFTRAG.DBF"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        QByteArray bytes = plain;
        // Offset 29 of the header is the language-driver byte.
        bytes[29] = char(c.driver);
        bytes[text + 1] = c.bytes[0];
        // In "M#ller Gr##e" the placeholders stand at 1, 9 and 10, counted from the start of the
        // text.
        bytes[text + 9] = c.bytes[1];
        bytes[text + 10] = c.bytes[2];
        writeFileBytes(path, bytes);
        DbfTable table(path);
        ASSERT_TRUE(table.first());
        EXPECT_EQ(table.text(0), c.expected);
    }
}
