/*
 * Checks that the conversion refuses damaged or unsuitable older files one by one without giving
 * up the run. Small dBASE files are built as bytes, spoiled in a chosen way and put into a program
 * folder, and then the run's memo lines and the files on disc are compared with what is expected.
 * The suffix .migrated is the sign of a converted file, so a refused file must keep both its name
 * and its bytes.
 */
#include "ConversionFixture.h"
#include "FakeMessageBox.h"
#include "Init.h"
#include "TestSupport.h"

#include <QFile>

using namespace Qt::StringLiterals;

// An older file that cannot be read as a table is named in the memo and
// left as it was; the rest of the run goes on.

namespace {

QVariantMap order(int number)
{
    return { { u"AUFTNR"_s, QString::number(number) }, { u"STATUS"_s, u"O"_s } };
}

// Serves twice: as a good lens list to be spoiled, and, under the name of the orders file, as a
// readable table that lacks AUFTNR.
const DbfFixtureTable kCoatings = { { { u"CODE"_s, 'C', 6 }, { u"BEZEICHNUN"_s, 'C', 25 } },
    { { u"HC"_s, u"Hartschicht"_s }, { u"AR"_s, u"Entspiegelung"_s } } };

// Changes the type letter of one field, counted from 0, in a copy of the bytes. A dBASE header has
// 32 bytes, followed by 32 bytes per field with the type at offset 11; for field 3 that is byte 32
// + 96 + 11 = 139.
QByteArray withFieldType(QByteArray bytes, int field, char type)
{
    bytes[32 + 32 * field + 11] = type;
    return bytes;
}

} // namespace

TEST_F(ConversionTest, AnUnreadableOlderFileIsNamedAndLeftAsItWas)
{
    const QByteArray orders = dbfFixtureBytes(orderTable({ order(1), order(2) }));
    const QByteArray coatings = dbfFixtureBytes(kCoatings);
    const struct
    {
        const char *name;
        QString file; // below the program folder
        QByteArray bytes;
        const char16_t *reason;
    } cases[] = {
        { "orders cut off", u"AUFTRAG.DBF"_s, orders.left(orders.size() - 40), u"is shorter than its header says" },
        { "orders with a field of unknown type", u"AUFTRAG.DBF"_s, withFieldType(orders, 3, 'G'),
            u"has field KOMMTEXT of the unknown type G" },
        { "orders not a dBASE file", u"AUFTRAG.DBF"_s, QByteArray("AUFTNR;STATUS\r\n1;O\r\n"),
            u"is not a dBASE table" },
        { "orders without order numbers", u"AUFTRAG.DBF"_s, coatings, u"has no field AUFTNR" },
        { "orders with a memo field", u"AUFTRAG.DBF"_s, withFieldType(orders, 3, 'M'),
            u"field KOMMTEXT is a memo field" },
        { "lens list cut off", u"NORVA/GLBESCH.DBF"_s, coatings.left(coatings.size() - 10),
            u"is shorter than its header says" },
        { "lens list with a field of unknown type", u"NORVA/GLBESCH.DBF"_s, withFieldType(coatings, 1, '@'),
            u"has field BEZEICHNUN of the unknown type @" },
        { "lens list not a dBASE file", u"NORVA/GLBESCH.DBF"_s, QByteArray(2000, '\0'), u"is not a dBASE table" },
        { "lens list with a field the table lacks", u"NORVA/GLBESCH.DBF"_s, orders,
            u"field AUFTNR is not a column of table GLBESCH" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no .migrated file of an earlier case can influence the
        // next.
        QTemporaryDir folder;
        Init::ProgramDir = folder.path();
        const QString path = folder.filePath(c.file);
        writeFileBytes(path, c.bytes);
        // good files beside it are converted all the same
        writeDbfFixture(folder.filePath(u"ARCHIV.DBF"_s), orderTable({ order(5) }));
        writeDbfFixture(folder.filePath(u"NORVA/GLHEAD.DBF"_s), { { { u"VERSION"_s, 'C', 2 } }, { { u"04"_s } } });

        FakeMessageBox box;
        const Run run = runConversion();
        EXPECT_TRUE(run.complete);
        // A bad older file is reported in the memo alone; no message box may hold up the run.
        EXPECT_TRUE(box.shown().isEmpty());
        const QStringList refused = run.lines.filter(text(u"CONVERT_MSG09"_s));
        // Exactly one refusal also proves that the good files beside it were accepted, and it
        // makes at(0) below valid.
        ASSERT_EQ(refused.size(), 1) << run.lines.join(u'\n').toStdString();
        EXPECT_TRUE(
            refused.at(0).startsWith(text(u"CONVERT_MSG09"_s) + u' ' + path + u": "_s + QString::fromUtf16(c.reason)))
            << refused.at(0).toStdString();
        // The closing line must still come last, which shows that the run went on to its end after
        // the refusal.
        EXPECT_EQ(run.lines.last(), text(u"CONVERT_MSG08"_s));

        EXPECT_EQ(readFileBytes(path), c.bytes) << "left as it was";
        EXPECT_FALSE(QFile::exists(path + u".migrated"_s));
        EXPECT_TRUE(QFile::exists(folder.filePath(u"ARCHIV.DBF.migrated"_s)));
        EXPECT_TRUE(QFile::exists(folder.filePath(u"NORVA/GLHEAD.DBF.migrated"_s)));
    }
}

TEST_F(ConversionTest, AFileThatCannotBeRenamedIsNotConverted)
{
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2) }));
    writeTextFile(programFile(u"TAN0000001.TXT"_s), { u"TAN-1"_s });
    // The target name of the rename is already taken, which is what makes the rename fail.
    writeFileBytes(programFile(u"AUFTRAG.DBF.migrated"_s), "converted long ago");
    const QByteArray before = readFileBytes(programFile(u"AUFTRAG.DBF"_s));

    const Run run = runConversion();
    // The run counts as complete although a file was refused.
    ASSERT_TRUE(run.complete);
    const QStringList refused = run.lines.filter(text(u"CONVERT_MSG09"_s));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(
        refused.at(0).contains(programFile(u"AUFTRAG.DBF"_s) + u": cannot be renamed to AUFTRAG.DBF.migrated"_s))
        << refused.at(0).toStdString();
    // The rename has to succeed before rows are kept: otherwise orders 1 and 2 would be in the
    // table while AUFTRAG.DBF still waited to be converted.
    EXPECT_TRUE(orderNumbers(u"AUFTRAEGE"_s).isEmpty()) << "no rows without the rename, so a later run adds none twice";
    EXPECT_EQ(readFileBytes(programFile(u"AUFTRAG.DBF"_s)), before);
    EXPECT_EQ(readFileBytes(programFile(u"AUFTRAG.DBF.migrated"_s)), "converted long ago");
    // The text file beside the refused orders stays under its own name too.
    EXPECT_TRUE(QFile::exists(programFile(u"TAN0000001.TXT"_s)));
}
