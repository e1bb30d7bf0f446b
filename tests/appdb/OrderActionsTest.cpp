/*
 * These tests run the actions of the order list on both engines: delete, park, archive, copy,
 * export the shape and open for editing. An action takes a flag for the table shown, true for
 * ARCHIV, and an order number, and reads the row again before it acts, because another workstation
 * may have changed it. Its result is an outcome, a new number or an edit target. Questions and
 * messages go to a fake message box, the copy count comes from a callback and the date from a
 * fixed clock, so no window is needed. The tests then compare the rows of both tables, the log
 * file and the messages shown.
 */
#include "EnginesParam.h"
#include "FakeMessageBox.h"
#include "FixedClock.h"
#include "Init.h"
#include "OmaBuilders.h"
#include "OrderActions.h"
#include "OrdersFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Turns a tracer file from the test data into the text form kept in the TRACERBIN column, so the
// orders carry a shape that the export can read back.
QString storedShape()
{
    return QString::fromLatin1(ParseTracerRecord(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s))).storage);
}

} // namespace

class OrderActionsOnRows : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrdersDatabase db{GetParam()};
    // Answers are queued before the call that asks. The messages are collected in shown(), where
    // the tests read them afterwards.
    FakeMessageBox box;
    // Copies take their date from this clock, which is why 05.03.2024 is expected in them.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    // No value means that the count dialog was cancelled.
    std::optional<QString> countAnswer;
    // Declared after the members it uses, so they exist when it is built. The first callback reads
    // countAnswer at the moment of the call, so a test can change the answer between two calls.
    // The second returns the key followed by %1, so a message about order 1 reads
    // "ORDERACT_MSG_GONE 1".
    OrderActions actions{db.orders(),
                         {[this] { return countAnswer; }, [](const QString &key) { return key + u" %1"_s; }}};

    // The log file is written to the program folder, so this setting keeps each test's log apart.
    // Debugging is off to show that these entries don't depend on it.
    void SetUp() override
    {
        Init::ProgramDir = db.folder();
        Init::DebugMode = false;
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    // Inserts an order with plain defaults. The values in "more" replace a default of the same
    // name, because inserting one map into another overwrites existing keys.
    int order(const QString &status, const QVariantMap &more = {})
    {
        QVariantMap values{{u"STATUS"_s, status}, {u"DATUM"_s, u"01.02.2024"_s}, {u"ISDELETED"_s, 0},
                           {u"KOMMTEXT"_s, u"Kunde "_s + status}};
        values.insert(more);
        return db.insert(values);
    }
    // Writes directly to ARCHIV under a chosen number, so a test can have the same number in both
    // tables or a gap between them.
    void archiveRow(int auftnr, const QString &status)
    {
        db.orders().exec(u"insert into ARCHIV (AUFTNR, STATUS, ISDELETED, KOMMTEXT) values (?, ?, 0, ?)"_s,
                         {auftnr, status, u"Archiv "_s + status});
    }
    QStringList orders() { return db.rows(u"select AUFTNR, STATUS, ISDELETED from AUFTRAEGE order by AUFTNR"_s); }
    QStringList archive() { return db.rows(u"select AUFTNR, STATUS, ISDELETED from ARCHIV order by AUFTNR"_s); }
    // A file that was never written gives an empty list, which lets a test check that nothing was
    // logged.
    QStringList log() const
    {
        QFile file(db.folder() + Init::LogFileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
};

TEST_P(OrderActionsOnRows, DeleteMarksTheRowOfTheShownTableOnlyAfterYes)
{
    const int n = order(u"S"_s);
    // The same number now exists in both tables, so the delete must follow the table flag and not
    // just the number.
    archiveRow(n, u"S"_s);

    box.queueAnswer(MessageBox::No);
    // The row is unchanged after No, and the log at the end has two lines for three calls, so the
    // refused one left no entry.
    EXPECT_EQ(actions.deleteOrder(true, n), OrderActions::Outcome::Cancelled);
    EXPECT_EQ(archive(), QStringList{u"1|S|0"_s});

    box.queueAnswer(MessageBox::Yes);
    EXPECT_EQ(actions.deleteOrder(true, n), OrderActions::Outcome::Done);
    EXPECT_EQ(archive(), QStringList{u"1|S|1"_s});
    EXPECT_EQ(orders(), QStringList{u"1|S|0"_s}) << "the order row of the same number stays";

    box.queueAnswer(MessageBox::Yes);
    EXPECT_EQ(actions.deleteOrder(false, n), OrderActions::Outcome::Done);
    EXPECT_EQ(orders(), QStringList{u"1|S|1"_s});

    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 2) << "written with debugging off";
    EXPECT_TRUE(lines[0].endsWith(u"[DeleteOrder] Deleting order from archive table : 1 (Set isdeleted=1)"_s))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"[DeleteOrder] Deleting order from order table : 1 (Set isdeleted=1)"_s));
}

TEST_P(OrderActionsOnRows, ParkingTogglesOpenAndParkedOnly)
{
    // Each row gives the status before, the status expected after the call and the outcome. O and
    // P change into each other; the other three stay as they are.
    const struct
    {
        QString status;
        QString after;
        OrderActions::Outcome outcome;
    } cases[] = {
        {u"O"_s, u"P"_s, OrderActions::Outcome::Done},
        {u"P"_s, u"O"_s, OrderActions::Outcome::Done},
        {u"D"_s, u"D"_s, OrderActions::Outcome::NotApplicable},
        {u"S"_s, u"S"_s, OrderActions::Outcome::NotApplicable},
        {u"X"_s, u"X"_s, OrderActions::Outcome::NotApplicable},
    };
    for (const auto &c : cases) {
        const int n = order(c.status);
        EXPECT_EQ(actions.toggleParking(false, n), c.outcome) << c.status.toStdString();
        EXPECT_EQ(db.rows(u"select STATUS from AUFTRAEGE where AUFTNR=%1"_s.arg(n)), QStringList{c.after});
    }
    const int open = order(u"O"_s);
    // The number belongs to an open order, but the flag says that the archive is shown, so parking
    // doesn't apply and the order isn't touched.
    EXPECT_EQ(actions.toggleParking(true, open), OrderActions::Outcome::NotApplicable);
    EXPECT_EQ(db.rows(u"select STATUS from AUFTRAEGE where AUFTNR=%1"_s.arg(open)), QStringList{u"O"_s});
    // An action that doesn't apply is silent. It is told apart by its outcome alone.
    EXPECT_TRUE(box.shown().isEmpty());
}

TEST_P(OrderActionsOnRows, ArchiveMovesSentOrdersOnceAndRefusesANumberAlreadyArchived)
{
    // The shape and the lens value are there to show that the whole row is moved and not just its
    // key columns.
    const int sent = order(u"S"_s, {{u"TRACERBIN"_s, storedShape()}, {u"RSPHAERE"_s, 1.25}});
    const int printed = order(u"X"_s);
    const int open = order(u"O"_s);
    EXPECT_EQ(actions.archive(false, printed), OrderActions::Outcome::NotApplicable);
    EXPECT_EQ(actions.archive(false, open), OrderActions::Outcome::NotApplicable);
    // A sent order qualifies by its status, but a row shown from the archive can't be archived
    // again.
    EXPECT_EQ(actions.archive(true, sent), OrderActions::Outcome::NotApplicable);
    EXPECT_TRUE(archive().isEmpty());

    EXPECT_EQ(actions.archive(false, sent), OrderActions::Outcome::Done);
    EXPECT_EQ(orders(), QStringList({u"1|S|1"_s, u"2|X|0"_s, u"3|O|0"_s}));
    // The archived row carries ISDELETED 0, while the order it came from is now marked with 1.
    EXPECT_EQ(archive(), QStringList{u"1|S|0"_s});
    // The shape is long, so the database compares both copies itself and returns 1 if they are
    // equal.
    EXPECT_EQ(db.rows(u"select KOMMTEXT, RSPHAERE, TRACERBIN = (select TRACERBIN from AUFTRAEGE where AUFTNR=1) "
                      "from ARCHIV"_s),
              QStringList{u"Kunde S|1.25|1"_s});
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].endsWith(
        u"[ArchiveOrder] Deleting order from order table because it has been archived : 1 (Set isdeleted=1)"_s));

    // the order row back (say, restored by hand): a second archive of the
    // same number is refused and changes nothing
    db.orders().exec(u"update AUFTRAEGE set ISDELETED=0 where AUFTNR=1"_s);
    // Number 1 is already in ARCHIV. Going on would give two archive rows with one number, so the
    // action stops before it marks the order again.
    EXPECT_EQ(actions.archive(false, sent), OrderActions::Outcome::Refused);
    EXPECT_EQ(orders(), QStringList({u"1|S|0"_s, u"2|X|0"_s, u"3|O|0"_s}));
    EXPECT_EQ(archive(), QStringList{u"1|S|0"_s});
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown()[0].text, u"ORDERACT_MSG_ARCHIVED 1"_s);
}

TEST_P(OrderActionsOnRows, ACopyIsANewOpenOrderOfTodayWithoutSendDataADraftStaysADraft)
{
    // The first three values describe the sending and must not reach a copy. The others describe
    // the order itself and must.
    const QVariantMap sendData{{u"LIEFSTATUS"_s, u"geliefert"_s}, {u"SENDEDATUM"_s, u"02.02.2024"_s},
                               {u"SENDEDATEI"_s, u"A0001.XML"_s}, {u"TRACERBIN"_s, storedShape()},
                               {u"RGLASCODE"_s, u"R123"_s}, {u"RSPHAERE"_s, -2.5}, {u"BOX_A"_s, 50.5}};
    const int sent = order(u"S"_s, sendData);
    const int draft = order(u"D"_s, sendData);

    // The orders have the numbers 1 and 2, so the copies get 3 and 4. The return value is the
    // number of the new order.
    EXPECT_EQ(actions.copy(false, sent), 3);
    EXPECT_EQ(actions.copy(false, draft), 4);
    // coalesce makes NULL visible as the word "null", so the check also tells an emptied column
    // from one that holds an empty string.
    EXPECT_EQ(db.rows(u"select AUFTNR, STATUS, DATUM, ISDELETED, coalesce(LIEFSTATUS, 'null'), "
                      "coalesce(SENDEDATUM, 'null'), coalesce(SENDEDATEI, 'null'), KOMMTEXT, RGLASCODE, RSPHAERE, "
                      "BOX_A from AUFTRAEGE where AUFTNR > 2 order by AUFTNR"_s),
              QStringList({u"3|O|05.03.2024|0|null|null|null|Kunde S|R123|-2.5|50.5"_s,
                           u"4|D|05.03.2024|0|null|null|null|Kunde D|R123|-2.5|50.5"_s}));
    // Gives 1 if the shape of order 1 and that of its copy are equal; a difference would give 0.
    EXPECT_EQ(db.rows(u"select count(*) from AUFTRAEGE a, AUFTRAEGE b where a.AUFTNR=1 and b.AUFTNR=3 "
                      "and a.TRACERBIN = b.TRACERBIN"_s),
              QStringList{u"1"_s});
    EXPECT_EQ(orders().mid(0, 2), QStringList({u"1|S|0"_s, u"2|D|0"_s})) << "the sources are left alone";
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"[CopyOrder] New Order, number from database :3 for Copy of Order 1"_s));
}

TEST_P(OrderActionsOnRows, ACopyFromTheArchiveGoesIntoTheOrdersTableUnderANumberAboveBoth)
{
    order(u"S"_s);
    archiveRow(7, u"X"_s);
    // The highest order number is 1 and the highest archive number is 7, so the copy gets 8.
    // Counting from the orders alone would give 2, a number that could later meet an archived one.
    EXPECT_EQ(actions.copy(true, 7), 8);
    EXPECT_EQ(db.rows(u"select AUFTNR, STATUS, KOMMTEXT from AUFTRAEGE where AUFTNR=8"_s),
              QStringList{u"8|O|Archiv X"_s});
    // The archived row is only the source and stays where it is.
    EXPECT_EQ(archive(), QStringList{u"7|X|0"_s});
}

TEST_P(OrderActionsOnRows, MultiCopyMakesTheAskedCountOfConsecutiveCopies)
{
    const int n = order(u"S"_s);
    // A count that is zero, negative or no number gives the same empty result as a cancelled
    // dialog.
    const struct
    {
        std::optional<QString> answer;
        std::optional<int> made;
    } cases[] = {
        {u"3"_s, 3}, {u"0"_s, std::nullopt}, {u"-1"_s, std::nullopt}, {u"drei"_s, std::nullopt},
        {std::nullopt, std::nullopt}, // cancelled
    };
    for (const auto &c : cases) {
        countAnswer = c.answer;
        EXPECT_EQ(actions.multiCopy(false, n), c.made) << c.answer.value_or(u"cancel"_s).toStdString();
    }
    // Only the answer "3" added rows, numbered 2 to 4. The four answers after it left the table
    // alone.
    EXPECT_EQ(orders(), QStringList({u"1|S|0"_s, u"2|O|0"_s, u"3|O|0"_s, u"4|O|0"_s}));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].endsWith(u"[MultiCopyOrder] New Order, number from database :4 for Copy of Order 1"_s));

    if (GetParam() == DbEngine::SQLite) { // once is enough for the cap
        countAnswer = u"150"_s;
        // The request for 150 is cut to the limit and not refused. Four rows existed before and
        // 103 afterwards, so 99 were added.
        EXPECT_EQ(actions.multiCopy(false, n), OrderActions::kMaxCopies);
        EXPECT_EQ(db.rows(u"select count(*) from AUFTRAEGE"_s), QStringList{u"103"_s});
    }
}

// Another workstation deleted or archived the order after this list was
// read: every action names it and changes nothing.
TEST_P(OrderActionsOnRows, AnOrderGoneMeanwhileIsNamedAndNothingChanges)
{
    const int n = order(u"O"_s);
    // A row marked deleted counts as gone, just like one that is no longer there.
    db.orders().exec(u"update AUFTRAEGE set ISDELETED=1 where AUFTNR=?"_s, {n});
    const QStringList before = orders();
    // A valid count lets multiCopy get past its question, so the missing order is what stops it.
    countAnswer = u"2"_s;

    // The deletion is confirmed, so the outcome Gone can't be mistaken for a cancelled question.
    box.queueAnswer(MessageBox::Yes);
    EXPECT_EQ(actions.deleteOrder(false, n), OrderActions::Outcome::Gone);
    EXPECT_EQ(actions.toggleParking(false, n), OrderActions::Outcome::Gone);
    EXPECT_EQ(actions.archive(false, n), OrderActions::Outcome::Gone);
    EXPECT_EQ(actions.copy(false, n), std::nullopt);
    EXPECT_EQ(actions.multiCopy(false, n), std::nullopt);
    EXPECT_EQ(actions.exportShape(false, n, db.folder()), OrderActions::Outcome::Gone);
    EXPECT_FALSE(actions.stillThere(false, n));
    EXPECT_EQ(orders(), before);
    EXPECT_TRUE(archive().isEmpty());
    int gone = 0;
    for (const auto &shown : box.shown())
        gone += shown.text == u"ORDERACT_MSG_GONE 1"_s;
    // Seven calls were made, stillThere included, and each of them named the order once.
    EXPECT_EQ(gone, 7);
    EXPECT_TRUE(log().isEmpty());
}

TEST_P(OrderActionsOnRows, ShapeExportWritesTheRightSideWithItsHolesForTheEdger)
{
    // The first right-hand hole has no end point and becomes a round one with three numbers. The
    // second has X1 and Y1 and becomes a slot with five. The 99 on the left side must not turn up
    // in the file.
    const int n = order(u"O"_s, {{u"TRACERBIN"_s, storedShape()}, {u"BOX_STEG"_s, 18.5},
                                 {u"DP1_R_X"_s, 12.5}, {u"DP1_R_Y"_s, 3}, {u"DP1_R_DM"_s, 1.4},
                                 {u"DP2_R_X"_s, -14}, {u"DP2_R_Y"_s, 2}, {u"DP2_R_DM"_s, 1.2},
                                 {u"DP2_R_X1"_s, -16}, {u"DP2_R_Y1"_s, 2}, {u"DP1_L_X"_s, 99}});
    const QString folder = db.folder() + u"/weco"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(actions.exportShape(false, n, folder), OrderActions::Outcome::Done);
    const QByteArray file = readFileBytes(folder + u"/WecoFormTracer.txt"_s);
    // The file starts with the request and a job number of zeros, not with the order's own number.
    ASSERT_TRUE(file.startsWith("REQ=FIL\r\nJOB=000000\r\n")) << file.left(80).toStdString();
    EXPECT_TRUE(file.endsWith("FCRV=0;\r\n\r\n")) << "one line: the text and its line end";
    EXPECT_TRUE(file.contains("\r\nDBL=18.50\r\n"));
    EXPECT_TRUE(file.contains("\r\nTRCFMT=1;1024;E;R;F\r\n"));
    EXPECT_FALSE(file.contains(";L;")) << "the left side is dropped";
    // the right lens's holes, a slot with its end; the left lens's are not written
    EXPECT_TRUE(file.contains("\r\nDRILLE=B;C;12.50;3.00;1.40\r\nDRILLE=B;C;-14.00;2.00;1.20;-16.00;2.00\r\nCIRC="))
        << file.toStdString();
    EXPECT_EQ(file.count("DRILLE="), 2);

    // The exported file is parsed again and compared with the source record. The box may differ by
    // up to 0.2, because the shape has been converted and written anew, while the bridge of 18.5
    // comes from the order and must match exactly.
    const ParsedTracerRecord back = ParseTracerRecord(file);
    const ParsedTracerRecord source = ParseTracerRecord(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s)));
    EXPECT_FALSE(back.storage.isEmpty());
    EXPECT_NEAR(back.boxWidth, source.boxWidth, 0.2);
    EXPECT_NEAR(back.boxHeight, source.boxHeight, 0.2);
    EXPECT_EQ(back.dbl, 18.5);
    EXPECT_TRUE(box.shown().isEmpty());
}

TEST_P(OrderActionsOnRows, ShapeExportWritesNothingWithoutShapeOrFolderAndSaysWhyWhenItCannot)
{
    const QString folder = db.folder() + u"/weco"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + u"/WecoFormTracer.txt"_s;
    // The three orders get the numbers 1, 2 and 3. The messages checked at the end name order 2,
    // the one with the unreadable shape.
    const int noShape = order(u"O"_s);
    const int garbage = order(u"O"_s, {{u"TRACERBIN"_s, u"ZZZZ-not-a-shape"_s}});
    const int shaped = order(u"O"_s, {{u"TRACERBIN"_s, storedShape()}});

    // An order without a shape and an export without a folder are ordinary cases, so they end
    // without a message.
    EXPECT_EQ(actions.exportShape(false, noShape, folder), OrderActions::Outcome::NotApplicable);
    EXPECT_EQ(actions.exportShape(false, shaped, QString()), OrderActions::Outcome::NotApplicable);
    EXPECT_TRUE(box.shown().isEmpty());
    EXPECT_FALSE(QFile::exists(target));

    // Here a shape and a folder are given but can't be used, so the user is told why. In both
    // cases the target file must not appear.
    EXPECT_EQ(actions.exportShape(false, garbage, folder), OrderActions::Outcome::Refused);
    EXPECT_EQ(actions.exportShape(false, shaped, folder + u"/missing"_s), OrderActions::Outcome::Refused);
    EXPECT_FALSE(QFile::exists(target));

    // an earlier export stays whole when the new one cannot be written
    ASSERT_EQ(actions.exportShape(false, shaped, folder), OrderActions::Outcome::Done);
    // The shape has to be read completely before the target is touched; otherwise this failed
    // export would destroy the good file.
    const QByteArray earlier = readFileBytes(target);
    EXPECT_EQ(actions.exportShape(false, garbage, folder), OrderActions::Outcome::Refused);
    EXPECT_EQ(readFileBytes(target), earlier);
    // The old file has to go first, because a folder can't be created under a name that a file
    // still uses.
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QDir().mkpath(target)); // a folder in the file's place: the rename fails
    EXPECT_EQ(actions.exportShape(false, shaped, folder), OrderActions::Outcome::Refused);
    // The new content is first written under another name in the same folder, and that file must
    // be removed when the rename fails.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << "no half-written file is left";

    // Four refusals give four messages, in the order of the calls. The two calls that didn't apply
    // and the successful export added none.
    ASSERT_EQ(box.shown().size(), 4);
    EXPECT_EQ(box.shown()[0].text, u"ORDERACT_MSG_NOSHAPE 2"_s);
    EXPECT_TRUE(box.shown()[1].text.startsWith(u"ORDERACT_MSG_NOFOLDER"_s));
    EXPECT_EQ(box.shown()[2].text, u"ORDERACT_MSG_NOSHAPE 2"_s);
    EXPECT_TRUE(box.shown()[3].text.startsWith(u"ORDERACT_MSG_WRITE"_s));
}

TEST_P(OrderActionsOnRows, EditOpensByTableAndNumberAndKeepsAGoodsListThatIsNoXmlClosed)
{
    // The orders get the numbers 1, 2 and 3, in this order. Only the last has a goods list that
    // breaks off before its elements are closed.
    const int lens = order(u"S"_s);
    const int goods = order(u"O"_s, {{u"ORDERTYP"_s, u"GOODS"_s},
                                     {u"GOODSPARTS"_s, u"<GoodsList><item><pieces>2</pieces></item></GoodsList>"_s}});
    const int broken = order(u"O"_s, {{u"ORDERTYP"_s, u"GOODS"_s}, {u"GOODSPARTS"_s, u"<GoodsList><item>"_s}});
    archiveRow(9, u"S"_s);

    const auto lensTarget = actions.editTarget(false, lens);
    // The target names the table and says which kind of order to open: goods is true for ORDERTYP
    // GOODS and false for an order without that type.
    ASSERT_TRUE(lensTarget);
    EXPECT_EQ(lensTarget->table, u"AUFTRAEGE"_s);
    EXPECT_FALSE(lensTarget->goods);
    const auto goodsTarget = actions.editTarget(false, goods);
    ASSERT_TRUE(goodsTarget);
    EXPECT_TRUE(goodsTarget->goods);
    const auto archived = actions.editTarget(true, 9);
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->table, u"ARCHIV"_s);
    EXPECT_TRUE(box.shown().isEmpty());

    EXPECT_FALSE(actions.editTarget(false, broken));
    // Order 1 exists, but only in AUFTRAEGE. The lookup stays with the table that was asked for
    // and doesn't fall back to the other one.
    EXPECT_FALSE(actions.editTarget(true, lens)) << "not in the archive";
    ASSERT_EQ(box.shown().size(), 2);
    EXPECT_EQ(box.shown()[0].text, u"ORDERACT_MSG_GOODSXML 3"_s);
    EXPECT_EQ(box.shown()[1].text, u"ORDERACT_MSG_GONE 1"_s);
}

// Eight workstations copying the same order at the same moment never share
// a number.
TEST_P(OrderActionsOnRows, EightProcessesCopyingOneOrderGetEightDistinctNumbers)
{
    const int n = order(u"S"_s, {{u"TRACERBIN"_s, storedShape()}});
    constexpr int workers = 8;
    // The workers open their own connections, so they need to know where the database is: by name
    // on MySQL, by file on SQLite.
    const DbSettings settings = db.orders().settings();
    const bool mysql = GetParam() == DbEngine::MySQL;
    std::vector<std::unique_ptr<QProcess>> processes;
    // All the processes are started before the first one is waited for. Waiting inside this loop
    // would run them one after the other, and they would never compete for a number.
    for (int w = 0; w < workers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->start(QString::fromUtf8(ZK_ORDER_COPIER),
                       {mysql ? u"mysql"_s : u"sqlite"_s, mysql ? settings.databaseName : settings.fileName,
                        QString::number(n), u"1"_s});
        processes.push_back(std::move(process));
    }
    QSet<int> numbers;
    for (auto &process : processes) {
        // The assertion stops the test at a worker that hangs, since its output couldn't be used
        // anyway.
        ASSERT_TRUE(process->waitForFinished(waitCeilingMs(60000)));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        // A duplicate number would collapse in the set and leave fewer than eight entries. Output
        // that is no number becomes 0, which isn't in the expected set either.
        numbers.insert(process->readAllStandardOutput().trimmed().toInt());
    }
    EXPECT_EQ(numbers, QSet<int>({2, 3, 4, 5, 6, 7, 8, 9}));
    // Checks the table as well as the reported numbers: eight new rows with eight distinct
    // numbers, so no worker reported a number without storing its copy.
    EXPECT_EQ(db.rows(u"select count(*), count(distinct AUFTNR), min(STATUS) from AUFTRAEGE where AUFTNR > 1"_s),
              QStringList{u"8|8|O"_s});
}

// Runs the whole group on both engines, which matters most for the numbering, where locking
// differs between a file and a server.
ZK_ON_BOTH_ENGINES(OrderActionsOnRows);
