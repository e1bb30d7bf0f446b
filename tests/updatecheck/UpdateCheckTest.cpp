/*
 * Drives the update check against a simulated supplier service and an FTP server, then judges it
 * by what a recording view, a lock counter and faked message boxes have collected. Each test first
 * writes the ini entries and the answers, because run() works from that configuration, and calls
 * run() next. The dates found online end up as the software and the catalogue row, whose states
 * decide about locks and messages. acknowledge() comes last, since it turns the row states into
 * the stored check day. The tests at the end cover banner rotation and link filtering without a
 * check.
 */
#include "UpdateCheck.h"

#include "FakeMessageBox.h"
#include "Init.h"
#include "OnlineTestSupport.h"
#include "TIniFile.h"
#include "TestPeers.h"
#include "TestSupport.h"
#include "Translations.h"
#include "UpdateHelpers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Replaces the window. Lists keep the whole history of calls, so tests can check order and
// repetition, while a row keeps just the state reported last.
struct RecordingCheckView final : UpdateCheckView
{
    QStringList lines;
    QStringList statuses;
    QList<bool> checking;
    UpdateRow rows[2];
    QList<TDisplayList> shown;
    int rotations = 0;

    void setChecking(bool value) override { checking.append(value); }
    void setStatus(const QString &value) override { statuses.append(value); }
    void addLine(const QString &value) override { lines.append(value); }
    // The enum value is the array index, so Software and Catalogue have to stay 0 and 1 as long as
    // rows has two elements.
    void showRow(Row row, const UpdateRow &state) override { rows[row] = state; }
    void showBanner(const TDisplayList &banner) override { shown.append(banner); }
    void startBannerRotation() override { ++rotations; }
};

// An update check of the brand NORVA against the supplier stand-in, with
// the catalogue valid from 01.01.2025 installed and the program of
// 01.03.2026 running.
class UpdateCheckTest : public ::testing::Test
{
protected:
    OnlineFixture fixture;
    FakeMessageBox boxes;
    RecordingCheckView view;
    // Declared after fixture and view because it is built from both. Members are constructed in
    // this order and destroyed in reverse, so the check is gone before the view it reports to.
    UpdateCheck check { *fixture.base.lens, view };
    int locks = 0;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.sim.isRunning());
        check.timeouts = { 3000, 3000, 5000, 0, 0 };
        // Counts the requests to lock instead of locking anything. Each row that is overdue adds
        // one, so two overdue rows give 2.
        check.lockOrderButtons = [this] { ++locks; };
    }

    // The service route: the offered software and catalogue from the service.
    void offerByService(const QString &information, const QString &catalogue)
    {
        // Without this entry the tests expect the dates from the FTP update server. The two
        // answers below differ by funckey, which lets a test refuse one offer and grant the other.
        fixture.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SWZK4C"_s, information);
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SF6"_s, catalogue);
    }

    // Returns the funcparms of the requests with this funckey, in the order in which the simulator
    // lists them. A repeated request therefore shows up as a second entry, and an empty list means
    // that none was sent.
    QStringList serviceCalls(const QString &funckey)
    {
        QStringList calls;
        for (const SimRequest &request : fixture.sim.soapRequests(u"GetConnectUpdates"_s)) {
            if (request.param(u"funckey"_s) == funckey)
                calls.append(request.param(u"funcparms"_s));
        }
        return calls;
    }

    UpdateRow row(UpdateCheckView::Row which) const { return view.rows[which]; }
    // The default of -1 stands for a missing entry, which is how the tests recognise that no check
    // day was written.
    int lastUpdateCheck() const { return Init::IniFile->ReadInteger(u"MAIN"_s, u"LastUpdateCheck"_s, -1); }
};

} // namespace

TEST_F(UpdateCheckTest, ReportsTheWorkstationStoresBannersAndComparesOverTheUpdateServer)
{
    // the workstation with a serial tracer, the automatic order import on
    fixture.setIni(u"KASSE1"_s, u"TracerModell"_s, u"60"_s);
    // The first element fixes the pair type for the braced ones after it. All six values come back
    // in the report as one comma-separated field, in the order port, rate, character length, stop
    // bits, flow control, parity.
    for (const auto &[key, value] : { std::pair { u"TracerPort"_s, u"COM2"_s }, { u"TracerDataRate"_s, u"9600"_s },
             { u"TracerCharLength"_s, u"8"_s }, { u"TracerStopBits"_s, u"1"_s }, { u"TracerFlowControl"_s, u"Keine"_s },
             { u"TracerParity"_s, u"Gerade"_s } })
        fixture.setIni(u"KASSE1"_s, key, value);
    fixture.setIni(u"MAIN"_s, u"AUTOXMLDIR"_s, u"C:\\Import"_s);
    fixture.setIni(u"MAIN"_s, u"LastImportSoftware"_s, u"OptiKasse 7"_s);
    // The code is used twice: as the second field of the report and as the directory below the
    // brand on the update server.
    fixture.setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"12345678"_s);

    // banners: two pictures, one of them with a link that must not open,
    // and two the check leaves out
    const QString red = QString::fromLatin1(jpegPicture(40, 30, Qt::red).toBase64());
    const QString blue = QString::fromLatin1(jpegPicture(40, 30, Qt::blue).toBase64());
    // Expected result: herbst.jpg is kept with its link, winter.jpg is kept without one, the GIF
    // is dropped because of its content and the last name is dropped because its path leads out of
    // the brand folder.
    fixture.sim.setAnswer(u"GetSupplierMarketing"_s,
        marketingAnswer({ { u"herbst.jpg"_s, red, u"https://lieferant.example/herbst?a=1&b=2"_s },
            { u"gif.jpg"_s, QString::fromLatin1(QByteArray("GIF89a\x01\x00\x01\x00").toBase64()), QString() },
            { u"../ausserhalb.jpg"_s, red, QString() }, { u"winter.jpg"_s, blue, u"javascript:alert(1)"_s } }));

    // the update server: a newer program and a newer catalogue in the
    // customer group's directory
    fixture.useOwnFtpServer();
    ASSERT_TRUE(fixture.ftp->isRunning());
    // The row is expected to show 15.03.2026, so the letter and the line end after the date must
    // not reach the comparison.
    fixture.putOnServer(u"UPDATE.TXT"_s, "15.03.2026N\r\n");
    fixture.putOnServer(u"NORVA/12345678/VEJK-SF6-STD-DE-20250101.ZIP"_s, "older");
    fixture.putOnServer(u"NORVA/12345678/VEJK-SF6-STD-DE-20260310.ZIP"_s, "current");
    // Its date is later than both files of the group. If the brand directory were searched as
    // well, the row would show 01.01.2027 instead of 10.03.2026.
    fixture.putOnServer(u"NORVA/VEJK-SF6-STD-DE-20270101.ZIP"_s, "of the brand, not of the group");
    // A leftover from before the check, which has to be gone once run() is through.
    writeFileBytes(fixture.programFile(u"GLHEAD.TMP"_s), "old");

    check.run();

    // The whole string is compared, so a field that moves or is added breaks this test. The tracer
    // model is sent as its name, not as the number from the ini file.
    EXPECT_EQ(serviceCalls(u"PUT_INFO"_s),
        QStringList { u"KASSE1;12345678;01.03.2026;NORVA;TopCon FR50 (OMA mode);COM2,9600,8,1,Keine,Gerade;1;"
                      u"OptiKasse 7"_s });
    const SimRequest report = fixture.sim.soapRequests(u"GetConnectUpdates"_s).first();
    EXPECT_EQ(report.param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(report.param(u"customerid"_s), u"1234567"_s);
    EXPECT_EQ(report.param(u"password"_s), u"geheim"_s);

    // the banners as bitmaps in the brand folder; links only over http(s)
    ASSERT_EQ(check.banners().DisplayCount(), 2);
    const TDisplayList first = check.banners().DisplayList()[0];
    EXPECT_EQ(first.Filename, fixture.base.brandFile(u"herbst.jpg.bmp"_s));
    EXPECT_EQ(first.URL, u"https://lieferant.example/herbst?a=1&b=2"_s);
    EXPECT_EQ(check.banners().DisplayList()[1].URL, QString());
    // The size of the source picture, 40 by 30, shows that the stored bitmap was really made from
    // the JPEG data.
    EXPECT_EQ(QImage(first.Filename, "BMP").size(), QSize(40, 30));
    EXPECT_FALSE(QFile::exists(fixture.base.brandFile(u"gif.jpg"_s)));
    EXPECT_FALSE(QFile::exists(fixture.base.brandFile(u"gif.jpg.bmp"_s)));
    // The name starts with "..", so a plain join with the brand folder would have put the file
    // here.
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"ausserhalb.jpg"_s)));
    // Two banners are stored, but run() shows the first one itself and then starts the rotation
    // once. Showing the second is left to the rotation.
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].Filename, first.Filename);
    EXPECT_EQ(view.rotations, 1);

    // both rows outdated, neither for longer than the grace period
    EXPECT_EQ(row(UpdateCheckView::Software).yourDate, u"01.03.2026"_s);
    EXPECT_EQ(row(UpdateCheckView::Software).onlineDate, u"15.03.2026"_s);
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::Outdated);
    EXPECT_EQ(row(UpdateCheckView::Software).verdict, TranslatedText("UPDCHK_MSG05"));
    EXPECT_EQ(row(UpdateCheckView::Catalogue).yourDate, u"01.01.2025"_s);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).onlineDate, u"10.03.2026"_s);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::Outdated);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).verdict, TranslatedText("UPDCHK_MSG08"));
    // Today is 20.03.2026 in the fixture: the program was offered 5 days ago and the catalogue 10
    // days ago, both within the default 14 days.
    EXPECT_EQ(locks, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(readFileBytes(fixture.programFile(u"UPDATE.TXT"_s)), "15.03.2026N\r\n");
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"GLHEAD.TMP"_s)));
    // Just the beginning of the memo is fixed. Lines that follow may change without breaking this
    // test.
    EXPECT_EQ(view.lines.mid(0, 3),
        (QStringList {
            TranslatedText("UPDCHK_MSG01"), TranslatedText("UPDCHK_MSG02"), TranslatedText("UPDCHK_MSG03") }));
    // Exactly one start and one end, in this order. A missing false would leave the view in its
    // checking state.
    EXPECT_EQ(view.checking, (QList<bool> { true, false }));
    EXPECT_EQ(view.statuses.last(), QString());
    EXPECT_FALSE(check.closeRequested());

    // an outdated row: OK leaves the day open, the check comes again
    check.acknowledge();
    EXPECT_EQ(lastUpdateCheck(), -1);
}

// Works on a server that other runs may be using too, so what it puts there has to stay apart from
// their files.
TEST_F(UpdateCheckTest, ComparesOnTheFtpTestServerInPassiveMode)
{
    // a brand of its own on the shared server; the software row is off
    const QString brand = u"B"_s + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    // Has to come before the customer number is written, because the brand is also the name of the
    // ini section.
    Init::ConfigName = brand;
    fixture.setIni(brand, u"Kundennr"_s, u"1234567"_s);
    fixture.setIni(u"MAIN"_s, u"NOEXECHECK"_s, u"JA"_s);
    fixture.setIni(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    fixture.base.useFtpServer(
        u"127.0.0.1:%1"_s.arg(TestPeers::ftpPort()), TestPeers::ftpUser(), TestPeers::ftpPassword());
    FtpBrandTree tree(TestPeers::ftpRoot(), brand);
    fillUpdateServer(tree);

    check.run();

    // Open means that the row was not judged at all, which differs from a server that could not be
    // reached.
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::Open);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).onlineDate, u"01.03.2026"_s);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::Outdated);
    // offered on 01.03.2026, today is the 20th: past the 14 days
    EXPECT_EQ(locks, 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, TranslatedText("UPDCHK_MSG18"));
}

namespace {

// One offer seen on one day. The expected messages are translation keys, which the test body turns
// into texts once the fixture is set up.
struct GraceCase
{
    const char *name;
    QDate today;
    int gracePeriod; // 0: the default of 14 days
    QString information;
    QString catalogue;
    int locks;
    QStringList messages;
};

// Found by GoogleTest through the namespace of the type, so it has to stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const GraceCase &c, std::ostream *os)
{
    *os << c.name;
}

// Uses WithParamInterface because UpdateCheckTest already derives from testing::Test.
// TestWithParam would bring in a second Test base.
class GracePeriodTest : public UpdateCheckTest, public ::testing::WithParamInterface<GraceCase>
{
};

} // namespace

TEST_P(GracePeriodTest, LocksTheOrderButtonsOnlyAfterTheGracePeriod)
{
    const GraceCase &c = GetParam();
    // Eight in the morning of day 14 is more than 14 times 24 hours after the offered date began,
    // yet nothing may be locked. The period is thus counted in whole days.
    fixture.clock.set(QDateTime(c.today, QTime(8, 0)));
    // With 0 the entry stays out of the ini file, so that the built-in default is what gets
    // tested.
    if (c.gracePeriod > 0)
        fixture.setIni(u"MAIN"_s, u"UpdateGracePeriod"_s, QString::number(c.gracePeriod));
    offerByService(c.information, c.catalogue);

    check.run();

    EXPECT_EQ(locks, c.locks);
    QStringList messages;
    for (const FakeMessageBox::Shown &box : boxes.shown()) {
        EXPECT_EQ(box.caption, QString());
        messages.append(box.text);
    }
    QStringList expected;
    for (const QString &key : c.messages)
        expected.append(GetTranslation(key));
    // Comparing the lists as a whole also checks the number of messages and their order, the
    // software before the catalogue.
    EXPECT_EQ(messages, expected);
}

// A refused catalogue keeps its row out of the count, so in the first three cases a lock can come
// from the program alone. In BothRows the offers are 30 and 31 days old. UpToDate lies far beyond
// 14 days and still locks nothing, because age matters just for an outdated row.
INSTANTIATE_TEST_SUITE_P(Dates, GracePeriodTest,
    ::testing::Values(
        // the program offered on 15.03.2026: 14 days later nothing is locked
        GraceCase { "Day14", QDate(2026, 3, 29), 0, u"15.03.2026N"_s, u"ERROR no catalogue"_s, 0, {} },
        GraceCase {
            "Day15", QDate(2026, 3, 30), 0, u"15.03.2026N"_s, u"ERROR no catalogue"_s, 1, { u"UPDCHK_MSG10"_s } },
        GraceCase { "LongerGrace", QDate(2026, 3, 30), 30, u"15.03.2026N"_s, u"ERROR no catalogue"_s, 0, {} },
        // the catalogue offered on 01.03.2026 and the program too: both lock
        GraceCase { "BothRows", QDate(2026, 4, 1), 0, u"02.03.2026"_s, u"VEJK-SF6-STD-DE-20260301.ZIP"_s, 2,
            { u"UPDCHK_MSG10"_s, u"UPDCHK_MSG18"_s } },
        // the installed program is the offered one
        GraceCase { "UpToDate", QDate(2027, 1, 1), 0, u"01.03.2026"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s, 0, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, OkWritesTheDayOnlyWhenBothRowsAreUpToDate)
{
    // Both offers carry the installed dates. Equal counts as up to date, so a newer date is needed
    // before a row becomes outdated.
    offerByService(u"01.03.2026"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s);
    check.run();
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::UpToDate);
    EXPECT_EQ(row(UpdateCheckView::Software).verdict, TranslatedText("UPDCHK_MSG06"));
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::UpToDate);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).verdict, TranslatedText("UPDCHK_MSG09"));
    EXPECT_EQ(lastUpdateCheck(), -1); // the check alone writes nothing
    check.acknowledge();
    // A count of days from 30.12.1899: 46023 for 01.01.2026 plus 78 days up to 20.03.2026.
    EXPECT_EQ(lastUpdateCheck(), 46101); // 20 March 2026
    EXPECT_EQ(DayNumberOf(QDate(2026, 3, 20)), 46101);
}

TEST_F(UpdateCheckTest, NothingReachableIsNoSuccessAndNamesTheServers)
{
    fixture.useUnreachableService();
    // Read after the switch to the unreachable address, so that the expected text names the host
    // the check will really try. The URL needs an explicit port, since QUrl::port() gives -1
    // without one.
    const QUrl service(Init::CalcServiceUrls.value(1));
    const QString serviceHost = service.host() + u':' + QString::number(service.port());
    const QString ftpHost = SupplierSim::refusingUrl(QString()).mid(7);
    fixture.base.useFtpServer(ftpHost, u"zk"_s, u"geheim"_s);
    check.run();
    // The two rows differ after the same failure: the software row remains open without a date,
    // while the catalogue row says that nothing was reached.
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::Open);
    EXPECT_EQ(row(UpdateCheckView::Software).onlineDate, QString());
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::NotReached);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).verdict, TranslatedText("UPDCHK_MSG20"));
    EXPECT_EQ(row(UpdateCheckView::Catalogue).yourDate, u"01.01.2025"_s);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).onlineDate, TranslatedText("UPDCHK_LB005"))
        << "never the installed date compared with itself";
    EXPECT_TRUE(view.shown.isEmpty());
    // the memo and the log name both hosts, never the access
    EXPECT_TRUE(view.lines.contains(TranslatedText("UPDCHK_MSG21").replace(u"[HOST]"_s, ftpHost)))
        << view.lines.join(u'|').toStdString();
    EXPECT_TRUE(view.lines.contains(TranslatedText("UPDCHK_MSG22").replace(u"[HOST]"_s, serviceHost)))
        << view.lines.join(u'|').toStdString();
    const QString log = QString::fromLatin1(readFileBytes(fixture.programFile(u"ZK4.LOG"_s)));
    EXPECT_TRUE(log.contains(u"The update server %1 could not be reached"_s.arg(ftpHost)));
    EXPECT_TRUE(log.contains(u"The web service %1 could not be reached"_s.arg(serviceHost)));
    // The service and the update server have the same password in this test, so one search of the
    // log covers both.
    EXPECT_FALSE(log.contains(u"geheim"_s));
    EXPECT_FALSE(view.lines.join(u'|').contains(u"geheim"_s));
    // the next start checks again
    check.acknowledge();
    EXPECT_EQ(lastUpdateCheck(), -1);
}

// With no address configured there is nothing to name: the memo says so in
// the operator's language instead of showing a "?" for the host.
TEST_F(UpdateCheckTest, WithoutAnAddressTheMemoSaysThatNoneIsConfigured)
{
    fixture.useNoServiceAddress();
    fixture.base.useFtpServer(QString(), u"zk"_s, u"geheim"_s);
    check.run();
    const QString memo = view.lines.join(u'|');
    EXPECT_TRUE(view.lines.contains(TranslatedText("UPDCHK_MSG23"))) << memo.toStdString();
    EXPECT_TRUE(view.lines.contains(TranslatedText("UPDCHK_MSG24"))) << memo.toStdString();
    // The lines above compare one lookup with another. The literal texts make sure that both keys
    // really have a German entry.
    EXPECT_EQ(TranslatedText("UPDCHK_MSG23"), u"Es ist kein Update-Server eingerichtet."_s);
    EXPECT_EQ(TranslatedText("UPDCHK_MSG24"), u"Es ist keine Webservice-Adresse eingerichtet."_s);
    EXPECT_FALSE(memo.contains(u'?')) << memo.toStdString();
    // A run sends several requests to the service, and each of them would meet the missing
    // address.
    EXPECT_EQ(memo.count(TranslatedText("UPDCHK_MSG24")), 1) << "once per check";
    const QString log = QString::fromLatin1(readFileBytes(fixture.programFile(u"ZK4.LOG"_s)));
    EXPECT_TRUE(log.contains(u"The update server could not be reached: no address is configured"_s));
    EXPECT_TRUE(log.contains(u"The web service could not be reached: no address is configured"_s));
    EXPECT_FALSE(log.contains(u" ? "_s));
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::Open);
}

namespace {

// The catalogue row against the installed catalogue of 01.01.2025.
struct CatalogueRowCase
{
    const char *name;
    QString offered; // the INFO_SF6 answer; empty: the service cannot be reached
    UpdateRow::State state;
    const char *verdict;
    bool acknowledged; // OK writes LastUpdateCheck
};

void PrintTo(const CatalogueRowCase &c, std::ostream *os)
{
    *os << c.name;
}

class CatalogueRowTest : public UpdateCheckTest, public ::testing::WithParamInterface<CatalogueRowCase>
{
};

} // namespace

// Checks the link between state, shown date and acknowledgement for one answer at a time.
TEST_P(CatalogueRowTest, OnlyAReachedOnlineDateGivesAVerdict)
{
    const CatalogueRowCase &c = GetParam();
    fixture.clock.set(QDateTime(QDate(2025, 1, 5), QTime(8, 0))); // inside the grace period
    offerByService(u"ERROR"_s, c.offered);
    // Comes after offerByService(), so the service mode is kept and just the address is replaced.
    // The prepared answers are then not reached.
    if (c.offered.isEmpty())
        fixture.useUnreachableService();

    check.run();

    const UpdateRow catalogue = row(UpdateCheckView::Catalogue);
    EXPECT_EQ(catalogue.state, c.state);
    EXPECT_EQ(catalogue.verdict, TranslatedText(c.verdict));
    EXPECT_EQ(catalogue.yourDate, u"01.01.2025"_s);
    const bool verdict = catalogue.state == UpdateRow::UpToDate || catalogue.state == UpdateRow::Outdated;
    // Holds in both directions: a verdict needs a real online date, and without a verdict the
    // placeholder text stands there. An unreadable date such as the one in Invalid therefore shows
    // the placeholder as well.
    EXPECT_EQ(verdict, catalogue.onlineDate != TranslatedText("UPDCHK_LB005")) << catalogue.onlineDate.toStdString();
    EXPECT_EQ(locks, 0);
    check.acknowledge();
    // An unknown row is acknowledged like one that is up to date. Outdated and not reached leave
    // the day unwritten, so that the check is repeated.
    EXPECT_EQ(lastUpdateCheck() != -1, c.acknowledged);
}

// Newer is one day past the installed 01.01.2025 and three days old on the test day, so it is
// outdated but locks nothing. Older is not a downgrade offer but counts as up to date. Invalid has
// a month 13 and a day 41.
INSTANTIATE_TEST_SUITE_P(States, CatalogueRowTest,
    ::testing::Values(
        CatalogueRowCase { "Newer", u"VEJK-SF6-STD-DE-20250102.ZIP"_s, UpdateRow::Outdated, "UPDCHK_MSG08", false },
        CatalogueRowCase { "Equal", u"VEJK-SF6-STD-DE-20250101.ZIP"_s, UpdateRow::UpToDate, "UPDCHK_MSG09", true },
        CatalogueRowCase { "Older", u"VEJK-SF6-STD-DE-20241231.ZIP"_s, UpdateRow::UpToDate, "UPDCHK_MSG09", true },
        CatalogueRowCase { "Unreachable", QString(), UpdateRow::NotReached, "UPDCHK_MSG20", false },
        CatalogueRowCase { "NothingOffered", u"ERROR no catalogue"_s, UpdateRow::NotReached, "UPDCHK_MSG20", false },
        CatalogueRowCase { "Invalid", u"VEJK-SF6-STD-DE-20251341.ZIP"_s, UpdateRow::Unknown, "UPDCHK_MSG19", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, CatalogueRequestWithoutCustomerDirectoryIsRepeatedOnce)
{
    fixture.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
    fixture.setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"87654321"_s);
    // The general answer, used where no more specific one matches. It is what the repeated
    // catalogue request receives, because its parameter is empty.
    fixture.sim.setAnswer(u"GetConnectUpdates"_s, u"VEJK-SF6-STD-DE-20260301.ZIP"_s);
    fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SWZK4C"_s, u"ERROR"_s);
    fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"PUT_INFO"_s, u"OK"_s);
    // Tied to the customer group, so the first catalogue request fails with ERROR_CD and the
    // second, sent without the group, succeeds.
    fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funcparms"_s, u"87654321"_s, u"ERROR_CD"_s);

    check.run();

    // Exactly two requests: the group code first, then no directory. A further repetition would
    // add a third entry.
    EXPECT_EQ(serviceCalls(u"INFO_SF6"_s), (QStringList { u"87654321"_s, QString() }));
    EXPECT_EQ(row(UpdateCheckView::Catalogue).onlineDate, u"01.03.2026"_s);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::Outdated);
    // a refused information line leaves no UPDATE.TXT: the software row stays open
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"UPDATE.TXT"_s)));
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::Open);
}

// A failed dial-up does not stop run(). It is remembered, and closeRequested() reports it when
// everything else is done.
TEST_F(UpdateCheckTest, FailedDialUpClosesTheWindowAtTheEnd)
{
    FakeDialHelper helper(fixture.base.programDir());
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialin"_s, u"Fails"_s);
    offerByService(u"01.03.2026"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s);
    check.run();
    EXPECT_TRUE(check.closeRequested());
    // the later steps still ran, and the line is hung up
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::UpToDate);
    // The helper records "d" for dialling and "h" for hanging up, each with the entry name. The
    // hang-up is expected even though dialling failed.
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Fails"_s, u"h|Fails"_s }));
}

namespace {

// Puts a broken date in one of three places: the installed catalogue, the offered program or the
// offered catalogue. Each row has its own expected state, as a bad date in one must not affect the
// other.
struct BadInputCase
{
    const char *name;
    QString validFrom; // HEAD "Valid-from"
    QString information;
    QString catalogue;
    UpdateRow::State software;
    UpdateRow::State catalogueRow;
};

void PrintTo(const BadInputCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadInputTest : public UpdateCheckTest, public ::testing::WithParamInterface<BadInputCase>
{
};

} // namespace

TEST_P(BadInputTest, ADateThatIsNotADateMakesTheRowUnknown)
{
    const BadInputCase &c = GetParam();
    DbConnection &lens = *fixture.base.lens;
    // Changes the installed date in the catalogue database itself, before run() reads it. The
    // value is bound as a parameter, so text that is no date passes through unchanged.
    lens.exec(lens.sqlName(u"UPDATE [HEAD] SET [FELDWERT] = ? WHERE [FELDNAME] = 'Valid-from'"_s), { c.validFrom });
    offerByService(c.information, c.catalogue);

    check.run();

    EXPECT_EQ(row(UpdateCheckView::Software).state, c.software);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, c.catalogueRow);
    for (const UpdateCheckView::Row which : { UpdateCheckView::Software, UpdateCheckView::Catalogue }) {
        if (row(which).state == UpdateRow::Unknown) {
            EXPECT_EQ(row(which).verdict, TranslatedText("UPDCHK_MSG19"));
        }
    }
    // In InstalledCatalogue the offer is 19 days old and would lock if the row were taken for
    // outdated. Unknown must not lead to a lock.
    EXPECT_EQ(locks, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
    check.acknowledge();
    // without an online catalogue date the check comes again
    EXPECT_EQ(lastUpdateCheck(), c.catalogueRow == UpdateRow::NotReached ? -1 : 46101);
}

// ImpossibleDay has the right form but names 31 February, so checking the pattern alone would not
// be enough. In NoInstalledDateNoOffer the missing offer takes precedence over the missing
// installed date, which gives NotReached instead of Unknown.
INSTANTIATE_TEST_SUITE_P(Dates, BadInputTest,
    ::testing::Values(BadInputCase { "InstalledCatalogue", u"2025AB01"_s, u"01.03.2026"_s,
                          u"VEJK-SF6-STD-DE-20260301.ZIP"_s, UpdateRow::UpToDate, UpdateRow::Unknown },
        BadInputCase { "NoInstalledDateNoOffer", QString(), u"01.03.2026"_s, u"ERROR"_s, UpdateRow::UpToDate,
            UpdateRow::NotReached },
        BadInputCase { "OfferedCatalogue", u"20250101"_s, u"01.03.2026"_s, u"VEJK-SF6-STD-DE-2026XX01.ZIP"_s,
            UpdateRow::UpToDate, UpdateRow::Unknown },
        BadInputCase { "ImpossibleDay", u"20250101"_s, u"31.02.2026"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s,
            UpdateRow::Unknown, UpdateRow::UpToDate },
        BadInputCase { "Words", u"20250101"_s, u"naechste Woche"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s,
            UpdateRow::Unknown, UpdateRow::UpToDate }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, BannersThatAreNoPicturesAreLeftOut)
{
    offerByService(u"01.03.2026"_s, u"ERROR"_s);
    const QString jpeg = QString::fromLatin1(jpegPicture(8, 8, Qt::green).toBase64());
    // kept from an earlier check: an answer without banners leaves them
    fixture.sim.setAnswer(u"GetSupplierMarketing"_s, marketingAnswer({ { u"alt.jpg"_s, jpeg, QString() } }));
    check.run();
    ASSERT_EQ(check.banners().DisplayCount(), 1);

    struct Answer
    {
        QString text;
        int count;
    };
    // The answers build on each other, so their order matters. The first two cannot be read as
    // banners and leave the earlier one in place. From the third on the answer is well formed and
    // replaces the list, even if every picture in it is refused. The last one fills it again,
    // without its ftp link.
    for (const Answer &answer : {
             Answer { u"kein XML <"_s, 1 },
             Answer { u"<GetSupplierMarketing><nothing/></GetSupplierMarketing>"_s, 1 },
             Answer { marketingAnswer({ { u"a.jpg"_s, u"@@@@ not base64"_s, QString() } }), 0 },
             Answer { marketingAnswer({ { u"b.jpg"_s, u"QUJD"_s, QString() } }), 0 }, // "ABC"
             Answer { marketingAnswer({ { QString(), jpeg, QString() } }), 0 },
             Answer { marketingAnswer({ { u"LENSDATA6.SQB"_s, jpeg, QString() } }), 0 },
             Answer { marketingAnswer({ { u"d.jpg"_s, jpeg, u"ftp://lieferant.example/x"_s } }), 1 },
         }) {
        fixture.sim.setAnswer(u"GetSupplierMarketing"_s, answer.text);
        check.run();
        EXPECT_EQ(check.banners().DisplayCount(), answer.count) << answer.text.left(80).toStdString();
        // Neither the banner kept from the start nor the last one may have a link, so one check
        // serves both.
        if (answer.count == 1) {
            EXPECT_EQ(check.banners().DisplayList()[0].URL, QString());
        }
    }
    EXPECT_FALSE(QFile::exists(fixture.base.brandFile(u"b.jpg.bmp"_s)));
    // the catalogue beside the banners is not touched
    EXPECT_EQ(fixture.base.head(u"Valid-from"_s), u"20250101"_s);
}

TEST_F(UpdateCheckTest, WithoutACustomerPasswordTheServiceIsNotAsked)
{
    // Without this entry the service is not contacted at all, neither for the report nor for
    // banners, although answers are ready.
    Init::IniFile->DeleteKey(u"NORVA"_s, u"KundenID"_s);
    offerByService(u"15.03.2026N"_s, u"VEJK-SF6-STD-DE-20260301.ZIP"_s);
    check.run();
    EXPECT_TRUE(fixture.sim.soapRequests().isEmpty());
    EXPECT_TRUE(view.lines.contains(TranslatedText("UPDCHK_NOTCONFIGURED")));
    EXPECT_EQ(row(UpdateCheckView::Software).state, UpdateRow::Open);
    EXPECT_EQ(row(UpdateCheckView::Catalogue).state, UpdateRow::NotReached);
}

// The first display comes from current(), each later one from next().
TEST(UpdateBannersTest, RotateWithTheFirstShownTwice)
{
    QTemporaryDir folder;
    UpdateBanners banners;
    const QString jpeg = QString::fromLatin1(jpegPicture(8, 8, Qt::green).toBase64());
    ASSERT_TRUE(banners.load(marketingAnswer({ { u"1.jpg"_s, jpeg, QString() }, { u"2.jpg"_s, jpeg, QString() },
                                 { u"3.jpg"_s, jpeg, QString() } }),
        folder.path()));
    QStringList order { QFileInfo(banners.current()->Filename).fileName() }; // the first display
    // Five steps are enough to see the first banner again, the other two, and the return to the
    // start: 1, 1, 2, 3, 1, 2.
    for (int tick = 0; tick < 5; ++tick)
        order.append(QFileInfo(banners.next()->Filename).fileName());
    EXPECT_EQ(order,
        (QStringList {
            u"1.jpg.bmp"_s, u"1.jpg.bmp"_s, u"2.jpg.bmp"_s, u"3.jpg.bmp"_s, u"1.jpg.bmp"_s, u"2.jpg.bmp"_s }));

    UpdateBanners none;
    // An empty list gives a null pointer from both methods, so callers have to test the result
    // before using it.
    EXPECT_EQ(none.current(), nullptr);
    EXPECT_EQ(none.next(), nullptr);
}

TEST(UpdateBannersTest, OnlyWebLinksAreKept)
{
    for (const auto &[url, kept] : { std::pair { u"http://a.example/x"_s, true }, { u"HTTPS://a.example"_s, true },
             { u"https://"_s, false }, { u"javascript:alert(1)"_s, false }, { u"file:///etc/passwd"_s, false },
             { u"C:\\\\Windows\\\\calc.exe"_s, false }, { u"mailto:a@b.example"_s, false }, { QString(), false } })
        EXPECT_EQ(!BannerLink(url).isEmpty(), kept) << url.toStdString();
}
