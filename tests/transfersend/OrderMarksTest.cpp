/*
 * Tests what follows an accepted transfer: writing status, copy path and date into the order rows,
 * and placing an adapted copy in the export folder. MarkOrdersSent does both in one call. When the
 * table is locked, the transfer leaves an .accepted record beside the copy, and
 * CompletePendingMarks later reads the orders from it. The marking tests run on each database
 * engine, since their locks differ; the export tests need SQLite alone.
 */
#include "EnginesParam.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class OrderMarksTest : public ::testing::TestWithParam<DbEngine>, public TransferFixture
{
protected:
    OrderMarksTest()
        : TransferFixture(GetParam())
    {
    }
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }

    // Holds the order table the way another workstation's long write does.
    std::unique_ptr<DbConnection> lockOrders()
    {
        // A connection of its own is needed, since a session is not stopped by its own locks. The
        // caller has to keep the returned connection for as long as the table is to stay locked
        // and then roll it back.
        auto other = scratch.open(u"ZK4CONNECT"_s);
        if (GetParam() == DbEngine::SQLite) {
            other->exec(u"BEGIN IMMEDIATE"_s);
        } else {
            // Row locks from FOR UPDATE last until the transaction ends; without an open
            // transaction they would be gone as soon as the statement is done.
            other->exec(u"START TRANSACTION"_s);
            other->exec(u"SELECT * FROM AUFTRAEGE FOR UPDATE"_s);
        }
        return other;
    }
};

} // namespace

TEST_P(OrderMarksTest, OnlyOpenOrdersOfTheSupplierInTheListAreMarkedAndAChangeOfAnotherWorkstationStays)
{
    // Each row stands for one reason to mark or to leave: 101 is plain, 102 changes under the run,
    // 103 has its supplier in lower case, 104 is already sent, 105 is of another supplier and 106
    // is missing from the list.
    addOrder(101);
    addOrder(102);
    addOrder(103, u"O"_s, u"norva"_s);
    addOrder(104, u"S"_s);
    addOrder(105, u"O"_s, u"BRAVIK"_s);
    addOrder(106);
    writeFileBytes(copyPath(), "<b2bRezod/>");
    {
        // another workstation takes order 102 before the marks are written
        auto other = scratch.open(u"ZK4CONNECT"_s);
        other->exec(u"UPDATE AUFTRAEGE SET STATUS = 'X' WHERE AUFTNR = 102"_s);
    }

    // Empty entries and "abc" are passed over and the blanks around 103 are ignored. The result is
    // true although 102, 104 and 105 are left as they are: an order that does not qualify is no
    // failure.
    EXPECT_TRUE(MarkOrdersSent(*orders, copyPath(), u",101,,102, 103 ,104,105,abc"_s, view));

    const QString sent = u"S|"_s + copyPath() + u"|18.12.2026"_s;
    EXPECT_EQ(marks(101), sent);
    EXPECT_EQ(marks(102), u"X||"_s) << "the other workstation's status stays";
    EXPECT_EQ(marks(103), sent) << "the supplier is compared upper-cased";
    EXPECT_EQ(marks(104), u"S||"_s) << "an order no longer open is not touched";
    EXPECT_EQ(marks(105), u"O||"_s);
    EXPECT_EQ(marks(106), u"O||"_s);
    EXPECT_EQ(view.refreshed, 1);
    EXPECT_TRUE(logText().contains(u"[Export] Updating order nr 103"_s));
}

// The supplier accepted, but the table is locked: the acceptance record
// names the orders, and the next run marks exactly those once, without
// sending anything again.
TEST_P(OrderMarksTest, MarksThatCannotBeWrittenAreCompletedByTheNextRunFromTheAcceptanceRecord)
{
    addOrder(101);
    addOrder(102);
    addOrder(103);
    writeDocument();
    OrderTransferResult result;
    {
        auto other = lockOrders();
        // The supplier's answer comes while the marks are blocked, so the result is accepted but
        // not marked, and b2boptic.xml is gone all the same.
        result = transfer(u",101,102"_s);
        other->rollback();
    }
    ASSERT_TRUE(result.accepted());
    EXPECT_FALSE(result.marked);
    EXPECT_EQ(marks(101), u"O||"_s);
    EXPECT_EQ(marks(102), u"O||"_s);
    ASSERT_TRUE(QFile::exists(copyPath() + u".accepted"_s));
    EXPECT_FALSE(QFile::exists(documentPath()));
    EXPECT_TRUE(view.memo.contains(T("EXPORT_NOTMARKED") + u" 101, 102"_s)) << view.memo.join(u" / "_s).toStdString();
    // With debug mode off from here on, the line about completing the marks, checked at the end,
    // has to reach the log without it.
    Init::DebugMode = false;
    // the next day's run
    clock.set(QDateTime(QDate(2026, 12, 19), QTime(8, 0)));
    view = {};

    EXPECT_EQ(CompletePendingMarks(*orders, view), 1);

    const QString sent = u"S|"_s + copyPath() + u"|18.12.2026"_s;
    EXPECT_EQ(marks(101), sent) << "the date of the copy's name";
    EXPECT_EQ(marks(102), sent);
    EXPECT_EQ(marks(103), u"O||"_s) << "an open order that the record does not name";
    EXPECT_FALSE(QFile::exists(copyPath() + u".accepted"_s));
    EXPECT_EQ(view.memo, QStringList{T("EXPORT_PENDINGDONE") + u' ' + QFileInfo(copyPath()).fileName()});
    EXPECT_EQ(CompletePendingMarks(*orders, view), 0) << "done once";
    EXPECT_EQ(sim.soapRequests(u"SendXMLOrder"_s).size(), 1) << "nothing is sent again";
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"orders 101, 102 could not be marked sent"_s)) << "always written";
    EXPECT_TRUE(log.contains(u"Completing the marks of "_s + QFileInfo(copyPath()).fileName()));
}

TEST_P(OrderMarksTest, ARecordThatStillCannotBeCompletedStaysForTheRunAfter)
{
    addOrder(101);
    writeFileBytes(copyPath(), "<b2bRezod/>");
    // The record written by hand: the kind of transfer, the supplier and the order list in the
    // same comma form that the transfer takes.
    writeFileBytes(copyPath() + u".accepted"_s, "kind=lens\nsupplier=NORVA\norders=,101\n");
    {
        auto other = lockOrders();
        // A record that meets the lock is not counted and not deleted, which is what lets the
        // second call below finish the job.
        EXPECT_EQ(CompletePendingMarks(*orders, view), 0);
        other->rollback();
    }
    EXPECT_EQ(marks(101), u"O||"_s);
    EXPECT_TRUE(QFile::exists(copyPath() + u".accepted"_s));
    EXPECT_EQ(CompletePendingMarks(*orders, view), 1);
    EXPECT_EQ(marks(101), u"S|"_s + copyPath() + u"|18.12.2026"_s);
}

// Supplies the engine that GetParam() hands to the fixture; the TEST_P bodies above do not run
// without such an instantiation.
ZK_ON_BOTH_ENGINES(OrderMarksTest);

// --- the export copy --------------------------------------------------------------

class ExportCopyTest : public ::testing::Test, public TransferFixture
{
protected:
    ExportCopyTest()
        : TransferFixture(DbEngine::SQLite)
    {
    }
};

TEST_F(ExportCopyTest, TheCopyHasItsHolesDiametersTanRemarkTracerTypeAndAxisAdapted)
{
    addOrder(101);
    const QString exportFolder = folder.path() + u"/export/b2b"_s; // created with its parent
    setIni(u"MAIN"_s, u"EXPORTB2B"_s, exportFolder);
    const QByteArray source = readFileBytes(testDataPath(u"transfersend/export-source.xml"_s));
    writeFileBytes(copyPath(), source);

    // The export copy is made inside this call, from the transfer copy and under the same file
    // name.
    EXPECT_TRUE(MarkOrdersSent(*orders, copyPath(), u",101"_s, view));

    const QString exported = exportFolder + u'/' + QFileInfo(copyPath()).fileName();
    const QByteArray written = readFileBytes(exported);
    // Stored before the comparison, so that a differing export copy can be looked at afterwards.
    writeFileBytes(artifactPath(u"export-copy.xml"_s), written);
    EXPECT_EQ(written, readFileBytes(testDataPath(u"transfersend/export-expected.xml"_s)));
    EXPECT_EQ(readFileBytes(copyPath()), source) << "the transfer copy itself stays as sent";
    EXPECT_EQ(marks(101), u"S|"_s + copyPath() + u"|18.12.2026"_s);
    EXPECT_TRUE(view.memo.isEmpty());
}

TEST_F(ExportCopyTest, AnExportFolderThatCannotBeCreatedIsToldAndTheOrdersAreStillMarked)
{
    addOrder(101);
    // The path leads through ZK4.INI, and no folder can be created below a file.
    setIni(u"MAIN"_s, u"EXPORTB2B"_s, folder.path() + u"/ZK4.INI/b2b"_s);
    writeFileBytes(copyPath(), "<b2bRezod><items/></b2bRezod>");

    EXPECT_TRUE(MarkOrdersSent(*orders, copyPath(), u",101"_s, view));

    // The failed export costs one memo line, with the details after the key's text; the result of
    // the call and the marks do not depend on it.
    ASSERT_EQ(view.memo.size(), 1);
    EXPECT_TRUE(view.memo[0].startsWith(T("EXPORT_NOEXPORTCOPY") + u' ')) << view.memo[0].toStdString();
    EXPECT_EQ(marks(101), u"S|"_s + copyPath() + u"|18.12.2026"_s);
    EXPECT_TRUE(logText().contains(u"No export copy of "_s));
}
