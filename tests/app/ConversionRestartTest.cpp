/*
 * Runs the conversion twice on the same program folder and compares what the first run left with
 * what the second makes of it. The first two tests stop the first run with a value that is not a
 * number, then write a corrected file; the third restores the old file name after a complete run.
 * The checks rest on three traces: the stored order numbers, the .migrated names and the side
 * files still present. Together they show that each order file is committed by itself.
 */
#include "ConversionFixture.h"
#include "FakeMessageBox.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

// A run that stops half-way leaves the database and the older files so
// that the next run completes, with no row twice.

namespace {

// The sphere is passed as text so that a test can put something that is not a number into the
// numeric field.
QVariantMap order(int number, const QString &sphere = u"-1.00"_s)
{
    return { { u"AUFTNR"_s, QString::number(number) }, { u"LIEFERANT"_s, u"NORVA"_s }, { u"RSPHAERE"_s, sphere },
        { u"STATUS"_s, u"O"_s } };
}

// A lens list with a single record, used to tell whether a run got as far as the brand folder.
const DbfFixtureTable kLensHead
    = { { { u"VERSION"_s, 'C', 2 }, { u"HERNAME"_s, 'C', 30 } }, { { u"04"_s, u"Norva"_s } } };

} // namespace

TEST_F(ConversionTest, ABadRowStopsTheRunAndASecondRunCompletesIt)
{
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2), order(3, u"ab"_s) }));
    writeTextFile(programFile(u"TAN0000001.TXT"_s), { u"TAN-1"_s });
    writeTextFile(programFile(u"C0000002.TXT"_s), { u"Bemerkung 2"_s });
    writeDbfFixture(brandFile(u"GLHEAD.DBF"_s), kLensHead);
    // Kept to prove that the failed run does not change a byte of the order file.
    const QByteArray before = readFileBytes(programFile(u"AUFTRAG.DBF"_s));

    {
        // The fake box records the message so that the test can examine it. Its scope ends before
        // the second run.
        FakeMessageBox box;
        const Run run = runConversion();
        EXPECT_FALSE(run.complete);
        ASSERT_EQ(box.shown().size(), 1);
        EXPECT_EQ(box.shown().at(0).icon, MessageBox::Icon::Critical);
        EXPECT_EQ(box.shown().at(0).caption, text(u"CONVERT_CAPTION"_s));
        // The record number in the message counts from one: order 3 is the third record, although
        // its index in the list is 2.
        EXPECT_EQ(box.shown().at(0).text,
            programFile(u"AUFTRAG.DBF"_s) + u": record 3, field RSPHAERE is not a number: \"ab\""_s);
        // Orders 1 and 2 were reported as done before record 3 failed, and both are rolled back
        // below. The count therefore tells how far the run came, not what was stored.
        EXPECT_EQ(run.rowsDone, 2);
        EXPECT_FALSE(run.lines.contains(text(u"CONVERT_MSG08"_s)));
    }
    EXPECT_TRUE(orderNumbers(u"AUFTRAEGE"_s).isEmpty()) << "the rows of the file were rolled back";
    EXPECT_EQ(readFileBytes(programFile(u"AUFTRAG.DBF"_s)), before);
    EXPECT_FALSE(QFile::exists(programFile(u"AUFTRAG.DBF.migrated"_s)));
    EXPECT_TRUE(QFile::exists(programFile(u"TAN0000001.TXT"_s))) << "side files go only after the commit";
    EXPECT_TRUE(QFile::exists(programFile(u"C0000002.TXT"_s)));
    EXPECT_TRUE(QFile::exists(brandFile(u"GLHEAD.DBF"_s))) << "the run ended before the lens lists";

    // The operator mends the row; the next run completes.
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2), order(3, u"-3.00"_s) }));
    // The second run starts from the same folder and database. Because nothing of the first try
    // was kept, it reads all three records, and the side files are still there to be taken in.
    const Run second = runConversion();
    ASSERT_TRUE(second.complete);
    EXPECT_EQ(orderNumbers(u"AUFTRAEGE"_s), (QList<qint64> { 1, 2, 3 }));
    const QList<QVariantMap> stored = rows(u"ZK4CONNECT.SQB"_s, u"AUFTRAEGE"_s, u"AUFTNR"_s);
    EXPECT_EQ(stored.at(0).value(u"TANCODE"_s).toString(), u"TAN-1"_s);
    EXPECT_EQ(stored.at(1).value(u"BEMERKUNG"_s).toString(), u"Bemerkung 2"_s);
    EXPECT_FALSE(QFile::exists(programFile(u"TAN0000001.TXT"_s)));
    EXPECT_FALSE(QFile::exists(programFile(u"C0000002.TXT"_s)));
    EXPECT_TRUE(QFile::exists(programFile(u"AUFTRAG.DBF.migrated"_s)));
    // The one row shows that this run went on from the orders to the lens lists, which the first
    // run did not reach.
    EXPECT_EQ(rows(u"LENSDATA.SQB"_s, u"GLHEAD"_s).size(), 1);
}

TEST_F(ConversionTest, AFileConvertedBeforeTheStopIsNotReadAgain)
{
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2) }));
    writeTextFile(programFile(u"TAN0000002.TXT"_s), { u"TAN-2"_s });
    // Record 1 of the archive is valid and record 2 is not, so the empty ARCHIV table below shows
    // that order 7 was rolled back with it.
    writeDbfFixture(programFile(u"ARCHIV.DBF"_s), orderTable({ order(7), { { u"AUFTNR"_s, u"x8"_s } } }));
    {
        FakeMessageBox box;
        EXPECT_FALSE(runConversion().complete);
        ASSERT_EQ(box.shown().size(), 1);
        EXPECT_TRUE(box.shown().at(0).text.contains(u"ARCHIV.DBF: record 2, field AUFTNR is not a number"_s));
    }
    // The open orders were committed and their file renamed before the archive was begun, so the
    // later failure does not take them back.
    EXPECT_EQ(orderNumbers(u"AUFTRAEGE"_s), (QList<qint64> { 1, 2 }));
    EXPECT_TRUE(orderNumbers(u"ARCHIV"_s).isEmpty());
    EXPECT_TRUE(QFile::exists(programFile(u"AUFTRAG.DBF.migrated"_s)));
    EXPECT_FALSE(QFile::exists(programFile(u"TAN0000002.TXT"_s)));
    EXPECT_TRUE(QFile::exists(programFile(u"ARCHIV.DBF"_s)));

    writeDbfFixture(programFile(u"ARCHIV.DBF"_s), orderTable({ order(7), order(8) }));
    const Run second = runConversion();
    ASSERT_TRUE(second.complete);
    // The signal comes once for each file copied. Had AUFTRAG.DBF been read again, the list would
    // be { 2, 2 }.
    EXPECT_EQ(second.rowCounts, QList<int> { 2 }) << "only the archive is read";
    EXPECT_EQ(orderNumbers(u"AUFTRAEGE"_s), (QList<qint64> { 1, 2 }));
    EXPECT_EQ(orderNumbers(u"ARCHIV"_s), (QList<qint64> { 7, 8 }));
}

// A run stopped between the commit and the rename (the machine went off)
// left the rows stored and the file under its old name: the next run skips
// the orders that are there and keeps their side files.
TEST_F(ConversionTest, OrdersAlreadyStoredAreSkipped)
{
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2) }));
    writeTextFile(programFile(u"TAN0000002.TXT"_s), { u"TAN-2"_s });
    ASSERT_TRUE(runConversion().complete);
    // Undoing the rename brings back the old file name while orders 1 and 2 remain stored. The
    // file is then rewritten with order 3 added, so that the run has both known and new orders.
    ASSERT_TRUE(QFile::rename(programFile(u"AUFTRAG.DBF.migrated"_s), programFile(u"AUFTRAG.DBF"_s)));
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2), order(3) }));
    // The text differs from the stored TAN-2, so overwriting the row would be noticed below.
    writeTextFile(programFile(u"TAN0000002.TXT"_s), { u"TAN-2 again"_s });
    writeTextFile(programFile(u"TAN0000003.TXT"_s), { u"TAN-3"_s });

    const Run run = runConversion();
    ASSERT_TRUE(run.complete);
    // One memo line is expected for each skipped order, the translated text followed by its
    // number; order 3 is new and must not be among them.
    EXPECT_EQ(run.lines.filter(text(u"CONVERT_MSG10"_s)),
        (QStringList { text(u"CONVERT_MSG10"_s) + u" 1"_s, text(u"CONVERT_MSG10"_s) + u" 2"_s }));
    EXPECT_EQ(orderNumbers(u"AUFTRAEGE"_s), (QList<qint64> { 1, 2, 3 }));
    EXPECT_EQ(rows(u"ZK4CONNECT.SQB"_s, u"AUFTRAEGE"_s, u"AUFTNR"_s).at(1).value(u"TANCODE"_s).toString(), u"TAN-2"_s)
        << "the stored row stays as it was";
    EXPECT_TRUE(QFile::exists(programFile(u"TAN0000002.TXT"_s))) << "a skipped order's files are not touched";
    EXPECT_FALSE(QFile::exists(programFile(u"TAN0000003.TXT"_s)));
    EXPECT_TRUE(QFile::exists(programFile(u"AUFTRAG.DBF.migrated"_s)));
}
