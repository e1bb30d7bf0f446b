/*
 * Tests the connection test, which dials if configured, fetches UPDATE.TXT from an FTP server and
 * reports each step as a memo line, and the loading of its settings from an ini file. The fixture
 * prepares server and ini entries, run() collects the lines, and the tests compare these with the
 * expected translations. Which lines appear shows how far the connection got; the local copy of
 * the file shows whether the transfer took place.
 */
#include "WebConnection.h"

#include "Init.h"
#include "OnlineTestSupport.h"
#include "TIniFile.h"
#include "Translations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Turns keys into the texts of the current language, so that expectations name the messages and do
// not depend on their wording.
QStringList texts(const QStringList &keys)
{
    QStringList result;
    for (const QString &key : keys)
        result.append(GetTranslation(key));
    return result;
}

class ConnectionTestTest : public ::testing::Test
{
protected:
    OnlineFixture fixture;
    WebConnectionTest test;
    QStringList lines;

    void SetUp() override
    {
        test.timeouts = { 3000, 3000, 5000 };
        fixture.useOwnFtpServer();
        ASSERT_TRUE(fixture.ftp->isRunning());
        fixture.putOnServer(u"UPDATE.TXT"_s, "15.03.2026N\r\n");
        // Differs from the file on the server, so its content tells afterwards whether it was
        // replaced, removed or left alone.
        writeFileBytes(fixture.programFile(u"UPDATE.TXT"_s), "01.01.2020N\r\n");
    }

    // Appends to lines without clearing them. A test that runs twice has to empty the list in
    // between.
    bool run()
    {
        return test.run([this](const QString &line) { lines.append(line); });
    }
};

} // namespace

TEST_F(ConnectionTestTest, DirectFetchesTheInformationFile)
{
    fixture.setIni(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    EXPECT_TRUE(run());
    // No WebDial entry is set, and the result is a direct connection. Messages 02 and 03 belong to
    // it; a dialled connection has 04 and 05 there and 13 at the end.
    EXPECT_EQ(lines,
        texts({ u"WEBCFG_MSG01"_s, u"WEBCFG_MSG02"_s, u"WEBCFG_MSG03"_s, u"WEBCFG_MSG07"_s, u"WEBCFG_MSG08"_s,
            u"WEBCFG_MSG09"_s, u"WEBCFG_MSG10"_s, u"WEBCFG_MSG12"_s }));
    EXPECT_EQ(readFileBytes(fixture.programFile(u"UPDATE.TXT"_s)), "15.03.2026N\r\n");
}

TEST_F(ConnectionTestTest, DialUpEntryWithBlanksIsDialledAndHungUp)
{
    FakeDialHelper helper(fixture.base.programDir());
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialIn"_s, u"Mobil Funk"_s);
    EXPECT_TRUE(run());
    EXPECT_EQ(lines,
        texts({ u"WEBCFG_MSG01"_s, u"WEBCFG_MSG04"_s, u"WEBCFG_MSG05"_s, u"WEBCFG_MSG07"_s, u"WEBCFG_MSG08"_s,
            u"WEBCFG_MSG09"_s, u"WEBCFG_MSG10"_s, u"WEBCFG_MSG12"_s, u"WEBCFG_MSG13"_s }));
    // The blank stays inside the name, so the entry must reach the helper as one argument.
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Mobil Funk"_s, u"h|Mobil Funk"_s }));
}

TEST_F(ConnectionTestTest, FailedDialUpEndsTheTest)
{
    FakeDialHelper helper(fixture.base.programDir());
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialIn"_s, u"Fails"_s);
    EXPECT_FALSE(run());
    EXPECT_EQ(lines, texts({ u"WEBCFG_MSG01"_s, u"WEBCFG_MSG04"_s, u"WEBCFG_MSG06"_s }));
    // Nothing is hung up here, unlike in the update check, which hangs up after a failed dial-up
    // too. The old UPDATE.TXT also stays, because the transfer was not started.
    EXPECT_EQ(helper.calls(), QStringList { u"d|Fails"_s });
    EXPECT_EQ(readFileBytes(fixture.programFile(u"UPDATE.TXT"_s)), "01.01.2020N\r\n");
}

TEST_F(ConnectionTestTest, ServerFailuresAreMemoLines)
{
    // no information file on the server, then no server at all
    QFile::remove(QDir(fixture.ftp->root()).filePath(u"UPDATE.TXT"_s));
    EXPECT_FALSE(run());
    // Skips the four lines that come before the server is contacted. With the file missing, 11
    // takes the place of 10; with the server gone, 08 and 09 are absent as well.
    EXPECT_EQ(lines.mid(4), texts({ u"WEBCFG_MSG08"_s, u"WEBCFG_MSG09"_s, u"WEBCFG_MSG11"_s, u"WEBCFG_MSG12"_s }));
    // The old copy is gone after the failed fetch, so an outdated date cannot be mistaken for a
    // fetched one.
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"UPDATE.TXT"_s)));

    lines.clear();
    fixture.ftp->kill();
    EXPECT_FALSE(run());
    EXPECT_EQ(lines.mid(4), texts({ u"WEBCFG_MSG11"_s, u"WEBCFG_MSG12"_s }));
}

namespace {

struct LoadCase
{
    const char *name;
    QByteArray ini;
    bool direct;
    QString dialEntry;
    bool passive;
    QString proxyServer; // what the fields hold afterwards (they start as "keep")
    bool firewall;
    QString firewallPassword;
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsTest : public ::testing::TestWithParam<LoadCase>
{
};

} // namespace

TEST_P(SettingsTest, LoadsWhatTheConnectionKindNames)
{
    const LoadCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ZK4.INI"_s);
    writeFileBytes(path, "[MAIN]\r\n" + c.ini);
    TIniFile ini(path);
    WebConnectionSettings settings;
    // A marker that tells apart a field load() did not touch from one it set to an empty text
    // because the entry is missing.
    settings.proxyServer = u"keep"_s;
    settings.firewallPassword = u"keep"_s;
    settings.load(ini);
    EXPECT_EQ(settings.direct, c.direct);
    EXPECT_EQ(settings.dialEntry, c.dialEntry);
    EXPECT_EQ(settings.passive, c.passive);
    EXPECT_EQ(settings.proxyServer, c.proxyServer);
    EXPECT_EQ(settings.firewall, c.firewall);
    EXPECT_EQ(settings.firewallPassword, c.firewallPassword);
}

// Each connection kind reads its own entries. Direct ignores WebDialin, and DialUp leaves the
// proxy as "keep" although the file names one. An empty section counts as direct. The value of
// FTPMode is compared with its exact case, so "passive" does not switch the mode on.
INSTANTIATE_TEST_SUITE_P(Files, SettingsTest,
    ::testing::Values(LoadCase { "Empty", "", true, QString(), false, QString(), false, QString() },
        LoadCase { "Direct",
            "WebDial=DIRECT\r\nWebPXServer=proxy.example\r\nWebFW=JA\r\nWebFWPassword=pw\r\n"
            "WebDialin=unused\r\nFTPMode=Passive\r\n",
            true, QString(), true, u"proxy.example"_s, true, u"pw"_s },
        LoadCase { "DialUp", "WebDial=DIAL\r\nWebDialin=Mobil Funk\r\nWebPXServer=proxy.example\r\n", false,
            u"Mobil Funk"_s, false, u"keep"_s, false, u"keep"_s },
        LoadCase { "LowerCasePassive", "FTPMode=passive\r\nWebFW=nein\r\n", true, QString(), false, QString(), true,
            QString() }),
    [](const auto &info) { return std::string(info.param.name); });
