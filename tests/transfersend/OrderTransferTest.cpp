/*
 * Tests the transfer of lens orders from b2boptic.xml to the supplier's answer and everything it
 * leaves behind: memo lines, marks, the document, its copy and the requests received. The first
 * suite sends by SOAP on the standard route, the second by the partner routes, FTP or SOAP. Both
 * drive TransferOrderFile against a simulated supplier and compare the outcome with a table of
 * cases. As the cases of a test share one folder, database and clock, each round first undoes what
 * the round before left, or moves the clock to get a new copy name.
 */
#include "OwnFtpServer.h"
#include "TestPeers.h"
#include "TransferTestSupport.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSend = u"SendXMLOrder"_s;

QString answer(const QString &result)
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><SendXMLOrder>"_s + result + u"</SendXMLOrder>"_s;
}

class OrderTransferTest : public ::testing::Test, public TransferFixture
{
protected:
    OrderTransferTest()
        : TransferFixture(DbEngine::SQLite)
    {
    }
    // The transfer lists below name these orders in different mixtures; 103 and 104 are there to
    // show that an order needs both the right supplier and a place in the list to be marked.
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        addOrder(101);
        addOrder(102);
        addOrder(103, u"O"_s, u"BRAVIK"_s); // in the list, but of another supplier
        addOrder(104);                      // open, not in the list
    }
    // The "delay 6000" behaviour further down is twice this value, so the client gives up before
    // that answer comes.
    BaseReceiveTimeout receiveTimeout{3000};
};

} // namespace

// Each row of the failure table: what the memo says, what becomes of the
// orders, b2boptic.xml and the copy, and what the stand-in received.
TEST_F(OrderTransferTest, EveryEndingOfTheStandardRoute)
{
    struct Case
    {
        const char *name;
        // Runs after the common reset and after the document is written, so a case changes just
        // the one thing it is about.
        std::function<void(OrderTransferTest &)> setUp;
        TransferOutcome outcome;
        QStringList memo; // translation keys; "+" after a key: the line goes on with more text
        bool marked;
        bool documentKept;
        // The copy stays when the order was accepted, and also when the document went out but the
        // answer gave no clear yes or no. It is deleted on a clear refusal, and none is left when
        // nothing was sent.
        bool copyKept;
        bool sent; // SendXMLOrder reached the stand-in
    };
    // The returned function holds its text by value, because it runs in the loop, long after the
    // argument given here is gone.
    const auto answering = [](const QString &result) {
        return [result](OrderTransferTest &t) { t.sim.setAnswer(kSend, answer(result)); };
    };
    const auto behaving = [](const QString &target, const QString &mode) {
        return [target, mode](OrderTransferTest &t) { t.sim.setBehaviour(target, mode); };
    };
    // A result is read as a number with blanks around it ignored, so " 404 " is a refusal. A
    // readable answer without a usable number is OtherCode; an answer that cannot be read, is cut
    // off or does not come is NoAnswer.
    const Case cases[] = {
        {"accepted", answering(u"<result>200</result>"_s), TransferOutcome::Accepted, {u"EXPORT_MSG08"_s}, true,
            false, true, true},
        {"refused 401", answering(u"<result>401</result>"_s), TransferOutcome::Rejected,
            {u"EXPORT_MSG06"_s, u"EXPORT_MSG09"_s}, false, true, false, true},
        {"refused 404", answering(u"<result> 404 </result>"_s), TransferOutcome::Rejected,
            {u"EXPORT_MSG07"_s, u"EXPORT_MSG09"_s}, false, true, false, true},
        {"other code", answering(u"<result>500</result>"_s), TransferOutcome::OtherCode, {u"EXPORT_MSG09"_s}, false,
            true, true, true},
        {"no result element", answering(u"<status>200</status>"_s), TransferOutcome::OtherCode, {u"EXPORT_MSG09"_s},
            false, true, true, true},
        {"result no number", answering(u"<result>OK</result>"_s), TransferOutcome::OtherCode, {u"EXPORT_MSG09"_s},
            false, true, true, true},
        {"answer not XML", [](OrderTransferTest &t) { t.sim.setAnswer(kSend, u"200 <<& fine"_s); },
            TransferOutcome::NoAnswer, {u"EXPORT_MSG09+"_s}, false, true, true, true},
        {"SOAP fault", behaving(u"ITQCalcService.SendXMLOrder"_s, u"fault database offline"_s),
            TransferOutcome::NoAnswer, {u"EXPORT_MSG09+"_s}, false, true, true, true},
        {"body not XML", behaving(u"ITQCalcService.SendXMLOrder"_s, u"garbage"_s), TransferOutcome::NoAnswer,
            {u"EXPORT_MSG09+"_s}, false, true, true, true},
        {"10 MB answer", behaving(u"ITQCalcService.SendXMLOrder"_s, u"huge"_s), TransferOutcome::NoAnswer,
            {u"EXPORT_MSG09+"_s}, false, true, true, true},
        {"stall", behaving(u"ITQCalcService.SendXMLOrder"_s, u"stall"_s), TransferOutcome::NoAnswer,
            {u"EXPORT_MSG09+"_s}, false, true, true, true},
        {"answer cut", behaving(u"ITQCalcService.SendXMLOrder"_s, u"cut"_s), TransferOutcome::NoAnswer,
            {u"EXPORT_MSG09+"_s}, false, true, true, true},
        {"service not reachable", behaving(u"ITQCalcService.WSDL"_s, u"refuse"_s), TransferOutcome::NoService,
            {u"EXPORT_MSG09"_s}, false, true, false, false},
        {"dial-up fails",
            [](OrderTransferTest &t) {
                // Modus 1 makes the transfer dial first, and the Modem name tells the helper how
                // the call ends; the reset before each case puts Modus back to 2.
                t.setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
                t.setIni(u"NORVA"_s, u"Modem"_s, u"Fails"_s);
            },
            TransferOutcome::DialUpFailed, {u"EXPORT_MSG03"_s}, false, true, false, false},
        {"dial-up without marker",
            [](OrderTransferTest &t) {
                t.setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
                t.setIni(u"NORVA"_s, u"Modem"_s, u"Silent"_s);
            },
            TransferOutcome::DialUpFailed, {u"EXPORT_MSG03"_s}, false, true, false, false},
        {"transfer mode not SOAP", [](OrderTransferTest &t) { t.setIni(u"NORVA"_s, u"TransferMode"_s, u"FTP"_s); },
            TransferOutcome::NoRoute, {u"EXPORT_MSG09"_s}, false, true, false, false},
        {"no customer password", [](OrderTransferTest &t) { t.setIni(u"NORVA"_s, u"KundenID"_s, QString()); },
            TransferOutcome::NotConfigured, {u"EXPORT_NOTCONFIGURED"_s, u"EXPORT_MSG09"_s}, false, true, false, false},
        {"no document", [](OrderTransferTest &t) { QFile::remove(t.documentPath()); }, TransferOutcome::NoDocument,
            {u"EXPORT_NODOCUMENT"_s, u"EXPORT_MSG09"_s}, false, false, false, false},
    };
    FakeDialHelper helper(folder.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'O', SENDEDATEI = NULL, SENDEDATUM = NULL"_s);
        // The clock stands still in this test, so every case would use the same copy name. A copy
        // left by the case before would push the next one to a later second, and the checks on
        // copyPath() would look at the wrong file.
        for (const QString &name : supplierFiles())
            QFile::remove(supplierFolder() + u'/' + name);
        sim.clearRequests();
        // Drops the behaviour and the answer that the case before gave the simulator, so that a
        // case without settings of its own meets a normal service.
        QDir(sim.folder() + u"/control"_s).removeRecursively();
        QDir(sim.folder() + u"/answers"_s).removeRecursively();
        setIni(u"NORVA"_s, u"Modus"_s, u"2"_s);
        setIni(u"NORVA"_s, u"TransferMode"_s, u"SOAP"_s);
        setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        view = {};
        finished = 0;
        // Has to come before the case's own setup, since the "no document" case deletes the file
        // again.
        const QByteArray document = writeDocument();
        c.setUp(*this);

        // The list has an empty entry and the order of another supplier; both have to be passed
        // over without changing the outcome.
        const OrderTransferResult result = transfer(u",101,,102,103"_s);

        EXPECT_EQ(result.outcome, c.outcome);
        // Stops the test on a different number of lines, because the loop below reads view.memo by
        // the index of the expected lines.
        ASSERT_EQ(view.memo.size(), c.memo.size()) << view.memo.join(u" / "_s).toStdString();
        for (int i = 0; i < c.memo.size(); ++i) {
            QString key = c.memo[i];
            // For "EXPORT_MSG09+" the sign is cut off and the line must begin with the translation
            // followed by " (", so the varying detail is not compared. A key without the sign must
            // match the whole line.
            const bool more = key.endsWith(u'+');
            if (more)
                key.chop(1);
            if (more) {
                EXPECT_TRUE(view.memo[i].startsWith(GetTranslation(key) + u" ("_s)) << view.memo[i].toStdString();
                // The detail comes from the failed call, whose request holds the password, so it
                // is checked for it here.
                EXPECT_FALSE(view.memo[i].contains(u"geheim"_s));
            } else {
                EXPECT_EQ(view.memo[i], GetTranslation(key));
            }
        }
        const QString sent = u"S|"_s + copyPath() + u"|18.12.2026"_s;
        EXPECT_EQ(marks(101), c.marked ? sent : u"O||"_s);
        EXPECT_EQ(marks(102), c.marked ? sent : u"O||"_s);
        EXPECT_EQ(marks(103), u"O||"_s) << "another supplier's order is never marked";
        EXPECT_EQ(marks(104), u"O||"_s) << "an order not in the list is never marked";
        EXPECT_EQ(QFile::exists(documentPath()), c.documentKept);
        EXPECT_EQ(QFile::exists(copyPath()), c.copyKept);
        if (c.copyKept) {
            EXPECT_EQ(readFileBytes(copyPath()), document);
        }
        EXPECT_FALSE(QFile::exists(copyPath() + u".accepted"_s)) << "marks stored: no record left";
        // A failed dial-up is the one ending that does not call Finish; it enables OK instead, so
        // that the user can try again. In every other case Finish comes once and OK is left alone.
        EXPECT_EQ(finished, c.outcome == TransferOutcome::DialUpFailed ? 0 : 1);
        EXPECT_EQ(view.okEnabled, c.outcome == TransferOutcome::DialUpFailed ? 1 : 0);

        const QList<SimRequest> requests = sim.soapRequests(kSend);
        // Also shows that a failed call is not repeated, and keeps requests[0] below from reading
        // an empty list.
        ASSERT_EQ(requests.size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(requests[0].error, QString());
            EXPECT_EQ(requests[0].param(u"manufacturer"_s), u"VEJK"_s);
            EXPECT_EQ(requests[0].param(u"customerid"_s), u"4711"_s) << "the plain integer";
            EXPECT_EQ(requests[0].param(u"password"_s), u"geheim"_s);
            EXPECT_EQ(requests[0].param(u"b2bxmlorder"_s).toUtf8(), document);
        }
    }
    // The log is not cleared between the cases, so this one check covers all of them.
    EXPECT_FALSE(logText().contains(u"geheim"_s)) << "the password stays out of the log";
}

// The stand-in's log tells what the client received: only a whole answer
// to a client still connected counts as delivered.
TEST_F(OrderTransferTest, TheStandInRecordsTheAnswerAndWhetherItReachedTheClient)
{
    struct Case
    {
        QString behaviour;
        TransferOutcome outcome;
        // The status the simulator sent, or 0 when it sent none, as in a stall. It tells nothing
        // about the outcome by itself: a cut answer has 200 and still ends as NoAnswer.
        int status;
        bool delivered;
    };
    // Outcome and delivery are separate matters: the 503 reaches the client whole and is still no
    // answer to the order, while the delayed 200 is complete but finds the client gone.
    const Case cases[] = {
        {QString(), TransferOutcome::Accepted, 200, true},
        {u"cut"_s, TransferOutcome::NoAnswer, 200, false},
        {u"stall"_s, TransferOutcome::NoAnswer, 0, false},
        {u"delay 6000"_s, TransferOutcome::NoAnswer, 200, false},
        {u"status 503"_s, TransferOutcome::NoAnswer, 503, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.behaviour.toStdString());
        sim.clearRequests();
        sim.setBehaviour(u"ITQCalcService.SendXMLOrder"_s, c.behaviour);
        // The files of the earlier rounds stay in the folder here, so a new minute gives each
        // transfer a copy name not yet in use.
        clock.set(clock.currentDateTime().addSecs(60));
        writeDocument();
        // the window is served while the call waits
        int ticks = 0;
        // This timer can fire only if the transfer handles events while it waits. A stall lasts
        // until the time limit, long enough for many ticks of 50 ms; asking for just two keeps a
        // slow machine from failing the test.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);
        EXPECT_EQ(transfer(u",101"_s).outcome, c.outcome);
        timer.stop();
        if (c.behaviour == u"stall"_s) {
            EXPECT_GE(ticks, 2) << "timers run while the call waits";
        }
        // The client may give up before the simulator has finished its entry, as with the delay,
        // so the log is polled until the single request is marked as answered.
        const auto answered = [this] {
            const QList<SimRequest> requests = sim.soapRequests(kSend);
            return requests.size() == 1 && requests[0].answered;
        };
        ASSERT_TRUE(waitUntil(answered));
        const SimRequest request = sim.soapRequests(kSend)[0];
        EXPECT_EQ(request.status, c.status);
        EXPECT_EQ(request.delivered, c.delivered);
        orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'O'"_s);
    }
}

TEST_F(OrderTransferTest, TheManufacturerCodeOfEachConfigurationOnTheStandardRoute)
{
    // A configuration without a code of its own still sends its order; the manufacturer is then
    // empty.
    const std::pair<QString, QString> cases[] = {
        {u"NORVA"_s, u"VEJK"_s}, {u"BRAVIK"_s, u"VKQ"_s}, {u"TOLMIK"_s, u"KWJ"_s}, {u"OTHER"_s, QString()}};
    for (const auto &[config, code] : cases) {
        SCOPED_TRACE(config.toStdString());
        sim.clearRequests();
        // Both names are switched together, and the section, folder and document below are created
        // for the new configuration, since the transfer looks for them under its name.
        Init::ConfigName = Init::ActiveSupplier = config;
        setIni(config, u"Kundennr"_s, u"4711"_s);
        setIni(config, u"KundenID"_s, u"geheim"_s);
        QDir().mkpath(folder.path() + u'/' + config);
        writeFileBytes(folder.path() + u'/' + config + u"/b2boptic.xml"_s, "<b2bRezod/>");
        // This speaks of the supplier's answer only; whether order 101 gets marked in the later
        // rounds is not looked at here.
        EXPECT_TRUE(transfer(u",101"_s).accepted());
        ASSERT_EQ(sim.soapRequests(kSend).size(), 1);
        EXPECT_EQ(sim.soapRequests(kSend)[0].param(u"manufacturer"_s), code);
    }
}

TEST_F(OrderTransferTest, ASecondTransferInTheSameSecondGetsTheNextSecondsName)
{
    writeDocument("<b2bRezod>first</b2bRezod>");
    ASSERT_TRUE(transfer(u",101"_s).accepted());
    const QByteArray second = writeDocument("<b2bRezod>second</b2bRezod>");
    // The clock has not moved, so the name ending in 090507 is already taken by the first copy and
    // the second goes to 090508. The order must be marked with that later name and not with the
    // time of the clock.
    const OrderTransferResult result = transfer(u",102"_s);
    ASSERT_TRUE(result.accepted());
    EXPECT_EQ(result.copyPath, copyPath(u"20261218090508"_s));
    EXPECT_EQ(readFileBytes(copyPath()), "<b2bRezod>first</b2bRezod>") << "the first record is kept";
    EXPECT_EQ(readFileBytes(result.copyPath), second);
    EXPECT_EQ(marks(101), u"S|"_s + copyPath() + u"|18.12.2026"_s);
    EXPECT_EQ(marks(102), u"S|"_s + result.copyPath + u"|18.12.2026"_s);
}

TEST_F(OrderTransferTest, ALineDialledByTheRunServesItsLaterStepsAndIsHungUpAtItsEnd)
{
    FakeDialHelper helper(folder.path());
    setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
    setIni(u"NORVA"_s, u"Modem"_s, u"Mobil Funk"_s);
    {
        // Declared in a block of its own because the session hangs up when it is destroyed, which
        // the check after the block relies on. The context uses it and therefore comes after it.
        DialUpSession run;
        OrderTransferContext context{*orders, view, run, [] {}};
        writeDocument();
        EXPECT_TRUE(TransferOrderFile(u",101"_s, context).accepted());
        writeDocument();
        clock.set(clock.currentDateTime().addSecs(60));
        // The second transfer finds the line already up: the helper has seen a single dial call so
        // far.
        EXPECT_TRUE(TransferOrderFile(u",102"_s, context).accepted());
        EXPECT_TRUE(run.isDialled());
        EXPECT_EQ(helper.calls(), QStringList{u"d|Mobil Funk"_s});
    }
    EXPECT_EQ(helper.calls(), QStringList({u"d|Mobil Funk"_s, u"h|Mobil Funk"_s}));
    // The memo line comes with each transfer, even when the line was already dialled, hence two of
    // them for one call.
    EXPECT_EQ(view.memo.count(T("EXPORT_MSG02")), 2);
}

// --- partner routes -----------------------------------------------------------------

class PartnerRouteTest : public ::testing::Test, public TransferFixture
{
protected:
    PartnerRouteTest()
        : TransferFixture(DbEngine::SQLite, true)
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        ASSERT_FALSE(sim.ftpHostPort().isEmpty());
        // Together with the inbox settings on the next line, this takes the transfers of this
        // suite away from the supplier's standard route.
        Init::ExportMaster = u"1"_s;
        usePartnerInbox(sim.ftpHostPort());
        addOrder(101);
        addOrder(102);
    }
    // Sorted by name and holding every file, so a comparison with a one-entry list also rules out
    // a leftover .part file.
    QStringList inbox() const { return QDir(sim.ftpInbox()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(PartnerRouteTest, TheRouteOfEachExportMasterMode)
{
    struct Case
    {
        QString mode; // empty: not set
        bool ftp;
    };
    // Only the exact text "SOAP" selects SOAP. An unset mode, an unknown one and the lower-case
    // "soap" all go by FTP.
    const Case cases[] = {{QString(), true}, {u"FTP"_s, true}, {u"SOAP"_s, false}, {u"soap"_s, true}, {u"X"_s, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        sim.clearRequests();
        setIni(u"MAIN"_s, u"ExportMasterMode"_s, c.mode);
        // The inbox is compared as a whole below, so the document of the round before has to go
        // first.
        for (const QString &name : inbox())
            QFile::remove(sim.ftpInbox() + u'/' + name);
        clock.set(clock.currentDateTime().addSecs(60));
        const QByteArray document = writeDocument();
        const OrderTransferResult result = transfer(u",101"_s);
        ASSERT_TRUE(result.accepted());
        const QString name = QFileInfo(result.copyPath).fileName();
        if (c.ftp) {
            EXPECT_TRUE(sim.soapRequests(kSend).isEmpty());
            EXPECT_EQ(inbox(), QStringList{name});
            EXPECT_EQ(readFileBytes(sim.ftpInbox() + u'/' + name), document);
        } else {
            EXPECT_TRUE(inbox().isEmpty());
            ASSERT_EQ(sim.soapRequests(kSend).size(), 1);
            // The partner gets a manufacturer code of its own, although the active configuration
            // is the one that sends VEJK on the standard route.
            EXPECT_EQ(sim.soapRequests(kSend)[0].param(u"manufacturer"_s), u"VURMA"_s);
            EXPECT_EQ(sim.soapRequests(kSend)[0].param(u"password"_s), u"geheim"_s);
        }
        EXPECT_EQ(marks(101), u"S|"_s + result.copyPath + u"|18.12.2026"_s);
        // Opens the order again; a sent order is not marked a second time, and the next round
        // would find the old copy path.
        orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'O'"_s);
    }
}

TEST_F(PartnerRouteTest, TheCopyIsUploadedUnderATemporaryNameAndRenamedWhenComplete)
{
    for (const QString &mode : {u"Passive"_s, u"Active"_s}) {
        SCOPED_TRACE(mode.toStdString());
        setIni(u"MAIN"_s, u"FTPMode"_s, mode);
        // Starts the log afresh, so that the line about the ftp mode comes from this round.
        QFile::remove(Init::LogPath());
        clock.set(clock.currentDateTime().addSecs(60));
        // With the two tags around it, the document has 200021 bytes, the size that the inbox must
        // report for the upload.
        const QByteArray document = writeDocument(QByteArray(200000, 'x').prepend("<b2bRezod>").append("</b2bRezod>"));
        const OrderTransferResult result = transfer(u",101,102"_s);
        ASSERT_TRUE(result.accepted());
        EXPECT_EQ(view.memo.last(), T("EXPORT_MSG08"));
        const QString name = QFileInfo(result.copyPath).fileName();
        EXPECT_EQ(readFileBytes(sim.ftpInbox() + u'/' + name), document);
        EXPECT_FALSE(QFile::exists(sim.ftpInbox() + u'/' + name + u".part"_s));
        // the inbox logs a rename after its answer
        ASSERT_TRUE(waitUntil([&] {
            // The name differs in each round because the clock has moved, so a rename from the
            // round before cannot end the wait.
            const QList<SupplierSim::FtpEvent> events = sim.ftpEvents();
            return !events.isEmpty() && events.last().renamedTo.endsWith(name);
        }));
        const QList<SupplierSim::FtpEvent> events = sim.ftpEvents();
        ASSERT_GE(events.size(), 2);
        // The upload has to be the event just before the rename; the size check above keeps this
        // index from going below zero.
        const SupplierSim::FtpEvent upload = events[events.size() - 2];
        EXPECT_EQ(upload.name, u"Volume_1/ftpvurma/"_s + name + u".part"_s);
        EXPECT_EQ(upload.bytes, document.size());
        EXPECT_TRUE(upload.complete);
        EXPECT_EQ(events.last().renamedTo, u"Volume_1/ftpvurma/"_s + name);
        EXPECT_TRUE(logText().contains(mode == u"Passive"_s ? u"Using ftp passive mode"_s : u"Using ftp active mode"_s));
        EXPECT_FALSE(logText().contains(SupplierSim::FtpPassword));
        EXPECT_EQ(marks(101), u"S|"_s + result.copyPath + u"|18.12.2026"_s);
        EXPECT_FALSE(QFile::exists(documentPath()));
        orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'O'"_s);
    }
}

TEST_F(PartnerRouteTest, EveryFailureOfTheFtpRouteLeavesTheOrdersOpenAndNoCopy)
{
    struct Case
    {
        const char *name;
        std::function<void(PartnerRouteTest &)> setUp;
        TransferOutcome outcome;
        QString firstMemo; // the line before EXPORT_MSG09, if any
        // The count shows what is tried again. A refused login and a missing directory both lead
        // to eight logins, so the connection is repeated even when the login itself works. A
        // refused rename leaves it at one: the upload is not repeated. With incomplete settings no
        // connection is made.
        int logins;        // the inbox's logins (accepted or refused)
    };
    const Case cases[] = {
        {"login refused", [](PartnerRouteTest &t) { t.usePartnerInbox(t.sim.ftpHostPort(), u"wrong"_s); },
            TransferOutcome::FtpNoConnection, QString(), 8},
        {"no inbox directory", [](PartnerRouteTest &t) { QDir(t.sim.ftpInbox()).removeRecursively(); },
            TransferOutcome::FtpNoConnection, QString(), 8},
        {"nothing listens", [](PartnerRouteTest &t) {
                // The helper returns a URL; cutting its first seven characters, the http scheme,
                // leaves the host and port that the setting expects.
                t.usePartnerInbox(SupplierSim::refusingUrl(QString()).mid(7)); },
            TransferOutcome::FtpNoConnection, QString(), 0},
        {"rename refused", [](PartnerRouteTest &t) { t.sim.setFtpRefuseRename(true); },
            TransferOutcome::FtpUploadFailed, QString(), 1},
        {"no host", [](PartnerRouteTest &t) { t.setInstall("PartnerFtpPassword=x\r\n"); },
            TransferOutcome::NotConfigured, T("EXPORT_FTPNOTCONFIGURED"), 0},
        {"no password", [](PartnerRouteTest &t) { t.setInstall("PartnerFtpHost=" + t.sim.ftpHostPort().toUtf8() + "\r\n"); },
            TransferOutcome::NotConfigured, T("EXPORT_FTPNOTCONFIGURED"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view = {};
        finished = 0;
        // Undoes the setup of the case before: wrong password, refused rename or deleted
        // directory. Without this, a later case could fail for an earlier case's reason.
        usePartnerInbox(sim.ftpHostPort());
        sim.setFtpRefuseRename(false);
        QDir().mkpath(sim.ftpInbox());
        // The simulator's events add up over the whole test, so the logins of this case are
        // counted from this position on.
        const qsizetype eventsBefore = sim.ftpEvents().size();
        writeDocument();
        c.setUp(*this);

        const OrderTransferResult result = transfer(u",101,102"_s);

        EXPECT_EQ(result.outcome, c.outcome);
        QStringList memo;
        if (!c.firstMemo.isEmpty())
            memo << c.firstMemo;
        // One line more than the expected first line, which is EXPORT_MSG09. The assertion also
        // makes sure that last() below has something to return.
        ASSERT_EQ(view.memo.size(), memo.size() + 1) << view.memo.join(u" / "_s).toStdString();
        EXPECT_TRUE(view.memo.last().startsWith(T("EXPORT_MSG09")));
        EXPECT_FALSE(view.memo.join(u' ').contains(SupplierSim::FtpPassword));
        EXPECT_EQ(marks(101), u"O||"_s);
        EXPECT_TRUE(QFile::exists(documentPath()));
        // The document itself stays, so the same orders can be sent again once the cause is
        // removed.
        EXPECT_EQ(supplierFiles(), QStringList{u"b2boptic.xml"_s}) << "no copy, no acceptance record";
        EXPECT_TRUE(inbox().isEmpty()) << "no document, cut or whole, in the inbox";
        EXPECT_EQ(finished, 1);
        // Reads the events anew at each call, as the wait below needs; events without a login
        // name, such as uploads, are left out.
        const auto logins = [&] {
            const QList<SupplierSim::FtpEvent> events = sim.ftpEvents().mid(eventsBefore);
            return int(std::count_if(events.begin(), events.end(), [](const auto &e) { return !e.login.isEmpty(); }));
        };
        // a refused login is logged after its answer
        waitUntil([&] { return logins() >= c.logins; });
        // The result of the wait is not used: if too few logins arrive, this comparison fails and
        // shows the number. It also catches logins beyond the expected ones that are already
        // logged by then.
        EXPECT_EQ(logins(), c.logins);
    }
    sim.setFtpRefuseRename(false);
    EXPECT_FALSE(logText().contains(SupplierSim::FtpPassword));
}

TEST_F(PartnerRouteTest, AServerKilledDuringTheUploadFailsTheRouteAndLeavesNoDocumentUnderItsName)
{
    // The test needs a server it can kill, while the simulator of the fixture has to stay up.
    OwnFtpServer server(0, 20000);
    ASSERT_TRUE(server.isRunning());
    const QString inboxDir = server.root() + u"/Volume_1/ftpvurma"_s;
    QDir().mkpath(inboxDir);
    setInstall("PartnerFtpHost=" + server.hostPort().toUtf8() + "\r\nPartnerFtpUser=" + TestPeers::ftpUser().toUtf8()
        + "\r\nPartnerFtpPassword=" + TestPeers::ftpPassword().toUtf8() + "\r\n");
    setIni(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    // Large enough that the upload is still under way when the watch sees its first bytes; a small
    // document could be complete before that.
    writeDocument(QByteArray(400000, 'y').prepend("<b2bRezod>").append("</b2bRezod>"));

    // killed once the first bytes have arrived under the temporary name
    bool killed = false;
    QTimer watch;
    // The watch runs in the same thread as the transfer and gets its turn because the transfer
    // handles events while it waits. The flag keeps the server from being killed twice.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QFileInfo &file : QDir(inboxDir).entryInfoList(QDir::Files))
            if (!killed && file.fileName().endsWith(u".part"_s) && file.size() > 0) {
                server.kill();
                killed = true;
            }
    });
    watch.start(10);
    const OrderTransferResult result = transfer(u",101"_s);
    watch.stop();

    // Had the upload ended before the watch saw it, the checks below would say nothing about a
    // broken connection.
    EXPECT_TRUE(killed);
    EXPECT_EQ(result.outcome, TransferOutcome::FtpUploadFailed);
    EXPECT_TRUE(view.memo.last().startsWith(T("EXPORT_MSG09")));
    EXPECT_EQ(marks(101), u"O||"_s);
    EXPECT_EQ(supplierFiles(), QStringList{u"b2boptic.xml"_s});
    // A cut .part file may remain, as the dead server can no longer delete it. What must not exist
    // is a file under the final name, which would look like a complete order.
    for (const QString &name : QDir(inboxDir).entryList(QDir::Files))
        EXPECT_TRUE(name.endsWith(u".part"_s)) << name.toStdString();
}
