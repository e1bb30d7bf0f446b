#include "CatalogueFixtures.h"
#include "CompleteFrameDataCheck.h"
#include "HttpTestServer.h"
#include "Init.h"
#include "StoredOrderRows.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <string_view>

using namespace Qt::StringLiterals;
using StoredOrderRows::PlainLensOrder;
using StoredOrderRows::With;

namespace {

// A data-set archive whose LENSTYPE holds one lens of the order's code.
ZipEntries dataSet(const QByteArray &lensName)
{
    return withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, "100002"}, {7, lensName}}) + "\r\n");
}

// A stored complete-spectacles order whose data set "CF0" the catalogue
// does not hold, loaded with the supplier stand-in as the calculation
// service and the test server serving data-set archives.
class CompleteFrameDataCheckTest : public ::testing::Test
{
protected:
    SupplierSim sim;
    QTemporaryDir files;
    HttpTestServer server{files.path()};
    std::unique_ptr<LoadingEntry> e;
    QString savedProgramDir;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        ASSERT_TRUE(server.isRunning());
        savedProgramDir = Init::ProgramDir;
        e = std::make_unique<LoadingEntry>();
        Init::ProgramDir = e->h.dir.path();
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        Init::NewThickness = 1;
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        e->h.setIni(u"NORVA"_s, u"Kundennr"_s, u"0004711"_s);
        e->h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        writeZip(files.filePath(u"CF9.ZIP"_s), dataSet("Neu aus CF9"));
    }
    void TearDown() override
    {
        e.reset();
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
        Init::ProgramDir = savedProgramDir;
    }

    void load(const QString &sf6Id = u"CF0"_s)
    {
        e->load(With(PlainLensOrder(), {{u"SF6ID"_s, sf6Id}, {u"KBNUMMER"_s, u"KB-314"_s},
                                        {u"KBFASSUNG"_s, u"F-1"_s}}));
    }
    QList<SimRequest> asked() const { return sim.soapRequests(u"GetCFSF6ID"_s); }
    QString log() const { return QString::fromLatin1(readFileBytes(Init::ProgramDir + Init::LogFileName)); }
    QByteArray proxyRecord() const
    {
        QFile f(server.recordFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file below the program folder, relative to it.
    QStringList programFiles() const
    {
        QStringList names;
        QDirIterator it(Init::ProgramDir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(QDir(Init::ProgramDir).relativeFilePath(it.next()));
        names.sort();
        return names;
    }
    QStringList waitShownWith(const QString &step) const
    {
        return {u"show "_s + e->h.tr(u"INPUT_KBMSG01"_s) + u" ("_s + step + u") / "_s + e->h.tr(u"INPUT_KBMSG02"_s),
                u"hide"_s};
    }
};

TEST_F(CompleteFrameDataCheckTest, ALensInItsOwnDataSetAsksNobody)
{
    load(u"CF1"_s);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_TRUE(e->waitLog.isEmpty());
    EXPECT_EQ(e->state().CFSF6id, u"CF1"_s);
    EXPECT_TRUE(e->state().IsKomplettbrille);
    EXPECT_EQ(e->c().text(u"RGlascode"_s), u"Einstärken 1.6 Mineral"_s);
    EXPECT_EQ(e->cursorShape, Qt::ArrowCursor) << "the loading ends with the normal cursor";
}

// The request as the service received it: the customer number as an
// integer, the fixed language, the glazing offer.
TEST_F(CompleteFrameDataCheckTest, ANewDataSetPresentLocallyIsTakenWithoutDownload)
{
    sim.setAnswer(u"GetCFSF6ID"_s, u" CF2 ; "_s + server.url(u"/files"_s) + u";x;y"_s);
    load();
    const QList<SimRequest> requests = asked();
    ASSERT_EQ(requests.size(), 1);
    const SimRequest &r = requests[0];
    EXPECT_EQ(r.paramNames(),
              (QStringList{u"manufacturer"_s, u"customerid"_s, u"password"_s, u"glasingcode"_s, u"languageid"_s}));
    EXPECT_EQ(r.param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(r.param(u"password"_s), u"geheim"_s);
    EXPECT_EQ(r.param(u"glasingcode"_s), u"KB-314"_s);
    EXPECT_EQ(r.param(u"languageid"_s), u"DE"_s);
    EXPECT_EQ(e->state().CFSF6id, u"CF2"_s);
    EXPECT_EQ(e->waitLog, waitShownWith(u"SF6ID"_s)) << "no second window: nothing to fetch";
    EXPECT_FALSE(QDir(Init::ProgramDir + u"/CFCache"_s).exists());
    // the lens lists come from the answered data set
    EXPECT_EQ(e->c().text(u"RGlascode"_s), u"Einstärken 1.6 Mineral"_s);
}

TEST_F(CompleteFrameDataCheckTest, AMissingDataSetIsFetchedImportedAndListed)
{
    sim.setAnswer(u"GetCFSF6ID"_s, u"CF9;"_s + server.url(u"/files"_s));
    load();
    EXPECT_EQ(e->state().CFSF6id, u"CF9"_s);
    EXPECT_EQ(e->waitLog, waitShownWith(u"SF6ID"_s) + waitShownWith(u"ImpSF6"_s));
    EXPECT_TRUE(e->c().items(u"RGlascode"_s).contains(u"Neu aus CF9"_s));
    EXPECT_EQ(e->c().text(u"RGlascode"_s), u"Neu aus CF9"_s);
    EXPECT_TRUE(QDir(Init::ProgramDir + u"/CFCache"_s).exists());
    EXPECT_FALSE(QFile::exists(Init::ProgramDir + u"/CFCache/CF9.ZIP"_s)) << "the import removes the archive";
    EXPECT_EQ(e->cursorShape, Qt::ArrowCursor);
    // a second order of the set finds it without asking
    sim.clearRequests();
    e->load(With(PlainLensOrder(777), {{u"SF6ID"_s, u"CF9"_s}}));
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(e->state().CFSF6id, u"CF9"_s);
}

// What the service may answer, and how the check ends: the order keeps its
// data set unless the answer names one; a download only from an http or
// https address, into a file named by a plain id.
TEST_F(CompleteFrameDataCheckTest, AnswersAndFailuresEndSilently)
{
    writeFileBytes(files.filePath(u"BAD.ZIP"_s), "not a zip archive");
    struct Case
    {
        const char *name;
        QString answer;      // empty: the service is unreachable
        QString dataSet;     // CFSF6id afterwards
        bool fetched;        // the test server was asked for an archive
        QStringList wait;    // the steps that showed the wait window
    };
    const QString base = server.url(u"/files"_s);
    const QList<Case> cases = {
        {"one piece without a separator", u"CF9"_s, u"CF0"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an empty answer", u" "_s, u"CF0"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"the service unreachable", QString(), u"CF0"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an id that climbs out of the cache", u"../../evil;"_s + base, u"CF0"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an id with a slash", u"a/b;"_s + base, u"CF0"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an id with a drive", u"C:CF9;"_s + base, u"CF0"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an address that is not http", u"CF9;file:///etc"_s, u"CF9"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an ftp address", u"CF9;ftp://127.0.0.1/files"_s, u"CF9"_s, false, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an archive the server lacks", u"CF7;"_s + base, u"CF7"_s, true, {u"SF6ID"_s, u"ImpSF6"_s}},
        {"an archive that is not a ZIP", u"BAD;"_s + base, u"BAD"_s, true, {u"SF6ID"_s, u"ImpSF6"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        e = std::make_unique<LoadingEntry>();
        Init::ProgramDir = e->h.dir.path();
        e->h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        Init::CalcServiceUrls[1] = c.answer.isNull() ? SupplierSim::refusingUrl(u"/wsdl"_s) : sim.wsdlUrl();
        sim.setAnswer(u"GetCFSF6ID"_s, c.answer);
        const QStringList before = programFiles();
        load();
        EXPECT_EQ(e->state().CFSF6id, c.dataSet);
        QStringList wait;
        for (const QString &step : c.wait)
            wait += waitShownWith(step);
        EXPECT_EQ(e->waitLog, wait);
        EXPECT_FALSE(e->waitShown);
        EXPECT_EQ(e->cursorShape, Qt::ArrowCursor);
        EXPECT_EQ(e->c().text(u"RGlascode"_s), QString()) << "the order's lens is missing";
        EXPECT_FALSE(e->c().items(u"RGlascode"_s).contains(u"Neu aus CF9"_s));
        // nothing but the log line and the kept archive below the program folder
        QStringList added;
        for (const QString &file : programFiles()) {
            if (!before.contains(file) && file != Init::LogFileName.mid(1))
                added.append(file);
        }
        EXPECT_EQ(added, c.name == std::string_view("an archive that is not a ZIP") ? QStringList{u"CFCache/BAD.ZIP"_s}
                                                                                    : QStringList());
        EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 2) << "nothing written beside the served files";
    }
    Init::CalcServiceUrls[1] = sim.wsdlUrl();
}

// No customer password at all: no call, a log line that says why. A key
// that is there but empty is no password either.
TEST_F(CompleteFrameDataCheckTest, NoCustomerPasswordNoCall)
{
    for (const char *stored : {"missing", "", "  "}) {
        SCOPED_TRACE(stored);
        sim.clearRequests();
        if (std::string_view(stored) == "missing")
            e->h.ini->DeleteKey(u"NORVA"_s, u"KundenID"_s);
        else
            e->h.setIni(u"NORVA"_s, u"KundenID"_s, QString::fromLatin1(stored));
        sim.setAnswer(u"GetCFSF6ID"_s, u"CF2;"_s + server.url(u"/files"_s));
        load();
        EXPECT_TRUE(asked().isEmpty());
        EXPECT_TRUE(sim.soapRequests(u"CheckStatus"_s).isEmpty());
        EXPECT_EQ(e->state().CFSF6id, u"CF0"_s);
        EXPECT_TRUE(log().contains(u"No customer password"_s)) << log().toStdString();
        EXPECT_TRUE(e->h.box.shown().isEmpty());
    }
}

// The customer number as the service expects it.
TEST_F(CompleteFrameDataCheckTest, TheCustomerNumberIsSentAsAnInteger)
{
    for (const auto &[stored, sent] : {std::pair{u"0004711"_s, u"4711"_s}, std::pair{QString(), u"9999999"_s}}) {
        SCOPED_TRACE(stored.toStdString());
        sim.clearRequests();
        e = std::make_unique<LoadingEntry>();
        Init::ProgramDir = e->h.dir.path();
        e->h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        if (!stored.isNull())
            e->h.setIni(u"NORVA"_s, u"Kundennr"_s, stored);
        load();
        ASSERT_EQ(asked().size(), 1);
        EXPECT_EQ(asked()[0].param(u"customerid"_s), sent);
    }
}

// Through the proxy of the settings, its login sent at once only with
// basic authentication; without a proxy server the download is direct.
TEST_F(CompleteFrameDataCheckTest, TheDownloadGoesThroughTheConfiguredProxy)
{
    struct Case
    {
        const char *name;
        QString proxy;
        QString basic;
        QByteArray record;
    };
    const QList<Case> cases = {
        {"basic in lower case", u"127.0.0.1"_s, u"true"_s, "Basic a3VuZGU6Z2VoZWlt\n"},
        {"basic in upper case", u"127.0.0.1"_s, u"TRUE"_s, "Basic a3VuZGU6Z2VoZWlt\n"},
        {"another word", u"127.0.0.1"_s, u"yes"_s, ""},
        {"no proxy server, a user set", QString(), u"TRUE"_s, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(server.recordFile());
        writeZip(files.filePath(u"CF9.ZIP"_s), dataSet("Neu aus CF9"));
        e = std::make_unique<LoadingEntry>();
        Init::ProgramDir = e->h.dir.path();
        e->h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        e->h.setIni(u"MAIN"_s, u"ProxyServer"_s, c.proxy);
        e->h.setIni(u"MAIN"_s, u"ProxyPort"_s, QString::number(server.port()));
        e->h.setIni(u"MAIN"_s, u"ProxyUsername"_s, u"kunde"_s);
        e->h.setIni(u"MAIN"_s, u"ProxyPassword"_s, u"geheim"_s);
        e->h.setIni(u"MAIN"_s, u"BasicAuthentication"_s, c.basic);
        // through the proxy, the archive's host need not exist
        const QString base = c.proxy.isEmpty() ? server.url(u"/files"_s) : u"http://sets.invalid/files"_s;
        sim.setAnswer(u"GetCFSF6ID"_s, u"CF9;"_s + base);
        load();
        EXPECT_EQ(e->c().text(u"RGlascode"_s), u"Neu aus CF9"_s);
        EXPECT_EQ(proxyRecord(), c.record);
    }
}

// The pieces of an answer and the names the check accepts.
TEST(CompleteFrameDataCheckRules, PiecesIdsAndAddresses)
{
    EXPECT_EQ(CompleteFrameDataCheck::AnswerPieces(u" A ; http://h/x ;"_s), (QStringList{u"A"_s, u"http://h/x"_s, {}}));
    const QStringList many = CompleteFrameDataCheck::AnswerPieces(u"1;2;3;4;5;6;7;8;9;10;11;12;13"_s);
    EXPECT_EQ(many.size(), 11);
    EXPECT_EQ(many.mid(0, 2), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(many.last(), u"11;12;13"_s);

    const std::pair<QString, bool> ids[] = {
        {u"CF9"_s, true}, {u"SET-2026_01.A"_s, true}, {u""_s, false}, {u"."_s, false}, {u".."_s, false},
        {u"a..b"_s, false}, {u"../x"_s, false}, {u"a/b"_s, false}, {u"a\\b"_s, false}, {u"C:x"_s, false},
        {u"a\nb"_s, false},
    };
    for (const auto &[id, bare] : ids)
        EXPECT_EQ(CompleteFrameDataCheck::IsBareDataSetId(id), bare) << id.toStdString();
    const std::pair<QString, bool> addresses[] = {
        {u"http://h/x"_s, true}, {u"HTTPS://h:8443/x/"_s, true}, {u"ftp://h/x"_s, false},
        {u"file:///etc"_s, false}, {u"h/x"_s, false}, {u"http:///x"_s, false}, {u""_s, false},
        {u"javascript:alert(1)"_s, false},
    };
    for (const auto &[address, web] : addresses)
        EXPECT_EQ(CompleteFrameDataCheck::IsWebAddress(address), web) << address.toStdString();
}

} // namespace
