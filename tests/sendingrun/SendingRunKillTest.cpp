// Runs killed with SIGKILL at the moments where a run can lose or double an
// order, then run again with the supplier stand-in healthy. The killed run
// is this test program in the role of the program (SendingRunChild), on the
// parent's program folder and databases.
#include "EnginesParam.h"
#include "SendingRunSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Names of the environment variables through which the parent tells its child where to work;
// SendingRunChild reads them under the same names.
const QString kChildFolder = u"ZK_SENDING_CHILD_DIR"_s;
const QString kChildDatabases = u"ZK_SENDING_CHILD_DBS"_s;

// Packs the settings into one text, fields separated by 0x1F in the order decode reads them. The
// three databases are joined by 0x1E one level above, so neither character may occur in a value. A
// new field has to be added in both functions at the same position.
QString encode(const DbSettings &s)
{
    return QStringList({QString::number(int(s.engine)), s.fileName, s.hostName, s.userName, s.password,
                           s.databaseName, QString::number(s.textTag), s.connectOptions})
        .join(u'\x1f');
}

// Reverses encode. value() gives an empty string for an absent field, so a short text yields empty
// settings rather than a crash.
DbSettings decode(const QString &text)
{
    const QStringList f = text.split(u'\x1f');
    DbSettings s;
    s.engine = DbEngine(f.value(0).toInt());
    s.fileName = f.value(1);
    s.hostName = f.value(2);
    s.userName = f.value(3);
    s.password = f.value(4);
    s.databaseName = f.value(5);
    s.textTag = f.value(6).toInt();
    s.connectOptions = f.value(7);
    // The child has to work on the parent's databases; an empty new one in their place would hide
    // a wrong path.
    s.createIfMissing = false;
    return s;
}

class SendingRunKilled : public ::testing::TestWithParam<DbEngine>, public SendingRunFixture
{
protected:
    SendingRunKilled()
        : SendingRunFixture(GetParam())
    {
    }
    void SetUp() override
    {
        // The child and the run after it both send to this server, so nothing below makes sense
        // without it.
        ASSERT_TRUE(sim.isRunning());
        for (qint64 n = 1; n <= 3; ++n)
            add(cleanOrder(n));
    }
    // A failed ASSERT leaves a test early, perhaps with the child still running. It has to end
    // before the fixture's folder and databases are taken down.
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(waitCeilingMs());
        }
    }

    void startChild()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFolder, folder.path());
        // The child reads these by position: orders, lens, frame.
        env.insert(kChildDatabases,
            QStringList({encode(catalogue.orders->settings()), encode(catalogue.lens->settings()),
                            encode(catalogue.frame->settings())})
                .join(u'\x1e'));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The same program file is started again; the filter limits it to the child's test, and
        // the folder variable keeps that test from skipping itself.
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=SendingRunChild.*"_s});
        ASSERT_TRUE(child.waitForStarted(waitCeilingMs()));
    }
    // SIGKILL, unless the run has ended on its own meanwhile.
    void killChild()
    {
        // SIGKILL cannot be caught, so no destructor, commit or clean-up code of the child runs.
        if (child.state() != QProcess::NotRunning)
            ::kill(pid_t(child.processId()), SIGKILL);
        // Waiting for the end matters: only then are the child's connections and locks gone and
        // its files final.
        ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(waitCeilingMs()));
    }
    QProcess child;
};

} // namespace

// The role of the program in the rows below; skipped unless started by them.
TEST(SendingRunChild, RunOnTheParentsFolder)
{
    const QString folder = qEnvironmentVariable("ZK_SENDING_CHILD_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "the killed program of SendingRunKilled";
    // A new process shares none of the parent's globals, so the fixture's Init settings are
    // repeated here. The ini file is the parent's own, which is how entries set before startChild
    // reach the child.
    Init::ProgramDir = folder;
    Init::IniFile = std::make_unique<TIniFile>(folder + u"/ZK4.INI"_s);
    Init::ConfigName = Init::ActiveSupplier = u"NORVA"_s;
    Init::DebugMode = true;
    FillCalcServiceUrls();
    BuiltTranslations texts;
    const QStringList databases = qEnvironmentVariable("ZK_SENDING_CHILD_DBS").split(u'\x1e');
    ASSERT_EQ(databases.size(), 3);
    DbConnection orders(decode(databases[0]));
    DbConnection lens(decode(databases[1]));
    DbConnection frame(decode(databases[2]));
    orders.open();
    lens.open();
    frame.open();
    RecordingRunView view;
    RecordingHost host;
    // The parent's list is not handed over, so the child lists every order in the table, including
    // those that a test added without listing them.
    QSqlQuery q = orders.exec(u"SELECT AUFTNR FROM AUFTRAEGE ORDER BY AUFTNR"_s);
    while (q.next())
        host.sequence.append(q.value(0).toLongLong());
    FakeMessageBox boxes;
    SendingRun(SendingRunConnections {orders, lens, frame}, view, host).Run();
    Init::IniFile.reset();
}

TEST_P(SendingRunKilled, WhileTheStandInDelaysItsAnswer)
{
    // The delay leaves time to kill the child after its request has arrived and before an answer
    // exists.
    sim.setBehaviour(u"ITQCalcService.SendXMLOrder"_s, u"delay 8000"_s);
    startChild();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.soapRequests(u"SendXMLOrder"_s).isEmpty(); }, waitCeilingMs()));
    killChild();
    // the stand-in answers after its delay to a client that is gone
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim.soapRequests(u"SendXMLOrder"_s).value(0).answered; }, waitCeilingMs()));
    EXPECT_FALSE(sim.soapRequests(u"SendXMLOrder"_s).value(0).delivered);
    EXPECT_EQ(statuses(), QStringList({u"1:O"_s, u"2:O"_s, u"3:O"_s})) << "nothing accepted, nothing marked";
    // Copied now, because run() clears the recorded requests.
    const QList<SimRequest> killedRun = sim.soapRequests(u"SendXMLOrder"_s);

    sim.setBehaviour(u"ITQCalcService.SendXMLOrder"_s, {});
    const SendingRun::Result result = run();
    EXPECT_TRUE(result.transfer.accepted());
    EXPECT_EQ(statuses(), QStringList({u"1:S"_s, u"2:S"_s, u"3:S"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.soapRequests(u"SendXMLOrder"_s).value(0).answered; }, waitCeilingMs()));
    const QList<SimRequest> again = sim.soapRequests(u"SendXMLOrder"_s);
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again[0].delivered);
    EXPECT_EQ(again[0].status, 200);
    // The killed run had sent its document once as well, so both runs made a single attempt each.
    ASSERT_EQ(killedRun.size(), 1);
    for (qint64 n = 1; n <= 3; ++n) {
        // cleanOrder gives order 1 the reference K-1; the angle brackets make the match cover the
        // whole element text.
        const QString tag = u">K-"_s + QString::number(n) + u'<';
        EXPECT_TRUE(again[0].param(u"b2bxmlorder"_s).contains(tag)) << n;
    }
}

TEST_P(SendingRunKilled, AfterTheAcceptanceWhileTheMarksWaitOnALock)
{
    // another workstation holds the orders for writing: reads go on, the marks wait
    DbConnection other(catalogue.orders->settings());
    other.open();
    // On MySQL the locks are taken on the three rows; on the other engine BEGIN IMMEDIATE takes
    // the write lock of the whole database. Readers go on in both cases, so the child gets through
    // its checks and sends.
    if (GetParam() == DbEngine::MySQL) {
        other.exec(u"BEGIN"_s);
        other.exec(u"SELECT AUFTNR FROM AUFTRAEGE WHERE AUFTNR IN (1, 2, 3) FOR UPDATE"_s);
    } else {
        other.exec(u"BEGIN IMMEDIATE"_s);
    }
    startChild();
    // the supplier's 200 has arrived and its acceptance is recorded: the marks wait
    const QDir supplierFolder(folder.path() + u"/NORVA"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !supplierFolder.entryList({u"*.accepted"_s}, QDir::Files).isEmpty(); }, waitCeilingMs()));
    const SimRequest accepted = sim.soapRequests(u"SendXMLOrder"_s).value(0);
    EXPECT_EQ(accepted.status, 200);
    // The child has to be dead before the ROLLBACK: with the lock gone first, it could still write
    // its marks and there would be nothing to repair.
    killChild();
    other.exec(u"ROLLBACK"_s);
    EXPECT_EQ(statuses(), QStringList({u"1:O"_s, u"2:O"_s, u"3:O"_s})) << "the marks never reached the table";

    // the next run completes the marks of the accepted document and does not send it again
    sim.clearRequests();
    const SendingRun::Result result = run();
    EXPECT_EQ(statuses(), QStringList({u"1:S"_s, u"2:S"_s, u"3:S"_s}));
    EXPECT_TRUE(sim.soapRequests(u"SendXMLOrder"_s).isEmpty()) << "no order in two accepted documents";
    // Completing the marks does not count as sending, so the result reports no items.
    EXPECT_EQ(result.items, 0);
}

TEST_P(SendingRunKilled, InTheCheckPass)
{
    // With 400 orders the check pass lasts long enough for the kill to land inside it.
    for (qint64 n = 4; n <= 400; ++n)
        add(cleanOrder(n));
    startChild();
    const QString log = folder.path() + u"/ZK4.LOG"_s;
    // The log line shows that the pass has begun.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(log) && readFileBytes(log).contains("Checking order"); }, waitCeilingMs()));
    killChild();
    EXPECT_TRUE(sim.soapRequests(u"SendXMLOrder"_s).isEmpty()) << "killed before its document went out";
    EXPECT_EQ(scalar(*catalogue.orders, u"SELECT COUNT(*) FROM AUFTRAEGE WHERE STATUS = 'O'"_s).toInt(), 400);

    const SendingRun::Result result = run();
    EXPECT_TRUE(result.transfer.accepted());
    // Each clean order has a right and a left lens, so 400 orders make 800 items.
    EXPECT_EQ(result.items, 800);
    EXPECT_EQ(scalar(*catalogue.orders, u"SELECT COUNT(*) FROM AUFTRAEGE WHERE STATUS = 'S'"_s).toInt(), 400);
}

TEST_P(SendingRunKilled, InTheGoodsPassAfterOneAcceptedGoodsOrder)
{
    // Added through the catalogue and not through add(), so they are missing from host.sequence;
    // the child finds them in the table by itself.
    for (qint64 n = 11; n <= 12; ++n) {
        catalogue.addOrder({{u"AUFTNR"_s, n}, {u"STATUS"_s, u"O"_s}, {u"ORDERTYP"_s, u"GOODS"_s}, {u"ISDELETED"_s, 0},
            {u"GOODSPARTS"_s, u"<GoodsList><item><commercialcode>A1</commercialcode><pieces>1</pieces></item></GoodsList>"_s}});
    }
    sim.setBehaviour(u"ITQCalcService.SendBIRVXMLOrder"_s, u"delay 2000"_s);
    startChild();
    // Goods orders go out one at a time: the second request arriving means that the first was
    // answered and marked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.soapRequests(u"SendBIRVXMLOrder"_s).size() == 2; }, waitCeilingMs()));
    killChild();
    EXPECT_EQ(statuses(),
        QStringList({u"1:S"_s, u"2:S"_s, u"3:S"_s, u"11:S"_s, u"12:O"_s}))
        << "the first goods order accepted and marked, the second not answered";

    sim.setBehaviour(u"ITQCalcService.SendBIRVXMLOrder"_s, {});
    sim.clearRequests();
    // The run in this process reads the list from host, which so far knows only orders 1 to 3.
    host.sequence = {1, 2, 3, 11, 12};
    run();
    EXPECT_EQ(statuses(), QStringList({u"1:S"_s, u"2:S"_s, u"3:S"_s, u"11:S"_s, u"12:S"_s}));
    EXPECT_EQ(sim.soapRequests(u"SendBIRVXMLOrder"_s).size(), 1) << "only the open goods order goes again";
    EXPECT_TRUE(sim.soapRequests(u"SendXMLOrder"_s).isEmpty());
}

TEST_P(SendingRunKilled, InTheStatusImportBeforeItsConfirmation)
{
    // The fixture switches the status import off with 1; this test needs it.
    setIni(u"MAIN"_s, u"NOSTATIMP"_s, u"0"_s);
    // An order sent earlier. Its KOMMNR is the reference that the answer below names, which is how
    // the status finds its row.
    catalogue.addOrder({{u"AUFTNR"_s, 50}, {u"STATUS"_s, u"S"_s}, {u"LIEFERANT"_s, u"NORVA"_s},
        {u"KOMMNR"_s, u"REF-50"_s}, {u"ISDELETED"_s, 0}});
    sim.setAnswer(u"GetOrderStatusIncrementalWithConfirmation"_s,
        u"<r><ConfirmationId>C-50</ConfirmationId><items><i><referenceNo>REF-50</referenceNo><orderStatus>"
        u"COMPLETED</orderStatus><estimatedDeliveryDate>05.03.2027</estimatedDeliveryDate></i></items></r>"_s);
    // Holds the child between applying the batch and learning that its confirmation got through.
    sim.setBehaviour(u"ITQCalcService.ConfirmOrderStatusIncremental"_s, u"delay 8000"_s);
    startChild();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sim.soapRequests(u"ConfirmOrderStatusIncremental"_s).isEmpty(); }, waitCeilingMs()));
    killChild();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim.soapRequests(u"ConfirmOrderStatusIncremental"_s).value(0).answered; }, waitCeilingMs()));
    EXPECT_FALSE(sim.soapRequests(u"ConfirmOrderStatusIncremental"_s).value(0).delivered);
    // Order 50 is left out by mid(0, 3); the three lens orders were already sent and marked before
    // the import.
    EXPECT_EQ(statuses().mid(0, 3), QStringList({u"1:S"_s, u"2:S"_s, u"3:S"_s}));

    // the batch comes again, is applied again and now confirmed
    sim.setBehaviour(u"ITQCalcService.ConfirmOrderStatusIncremental"_s, {});
    sim.clearRequests();
    // The answer set above still applies, so this run receives the same batch with the same
    // confirmation id.
    const SendingRun::Result result = run();
    EXPECT_TRUE(result.statusImported);
    QSqlQuery q = catalogue.orders->exec(u"SELECT STATUS, LIEFERDATUM, LIEFSTATUS FROM AUFTRAEGE WHERE AUFTNR = 50"_s);
    ASSERT_TRUE(q.next());
    // The supplier's COMPLETED leaves STATUS alone; it arrives in LIEFSTATUS as German text.
    EXPECT_EQ(q.value(0).toString(), u"S"_s);
    EXPECT_EQ(q.value(1).toString(), u"05.03.2027"_s);
    EXPECT_EQ(q.value(2).toString(), u"Fertiggestellt"_s);
    // the stand-in notes its answer after writing it
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim.soapRequests(u"ConfirmOrderStatusIncremental"_s).value(0).answered; }, waitCeilingMs()));
    const QList<SimRequest> confirmed = sim.soapRequests(u"ConfirmOrderStatusIncremental"_s);
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0].param(u"ConfirmId"_s), u"C-50"_s);
    EXPECT_TRUE(confirmed[0].delivered);
}

// Supplies the engine that GetParam() hands to the fixture; the TEST_P tests above do not run
// without it.
ZK_ON_BOTH_ENGINES(SendingRunKilled);
