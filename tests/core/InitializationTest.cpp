/*
 * Runs the program's start and end against a scratch program folder and checks what they leave in
 * ZK4.INI, in the Init globals and in the message box. The fixture points the environment to that
 * folder and supplies a translation database; a test then writes its settings and calls
 * InitInitialization, or restart() for a further start in the same process. Since the globals and
 * the environment belong to the process, each test is closed with InitFinalization. Start failures
 * are expected as StartupError, while unusable settings fall back to defaults.
 */
#include "DbConnection.h"
#include "FakeMessageBox.h"
#include "FixedClock.h"
#include "Init.h"
#include "Initialization.h"
#include "SqliteFixture.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "TracerModels.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The reminder depends on the age of the build, so the tests count their dates from the real build
// date instead of a fixed one. The format must match ProgramBuildDate(), or the date is invalid;
// BuildDateAndReleaseNotes checks that.
QDate buildDate()
{
    return QDate::fromString(ProgramBuildDate(), u"dd.MM.yyyy"_s);
}

} // namespace

class Startup : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Ten days after the build is well below the reminder's 270, so the other tests get no message
    // box.
    FixedClock clock{QDateTime(buildDate().addDays(10), QTime(9, 30))};
    FakeMessageBox box;

    // Prepares the surroundings but does not start the program, because the tests first place
    // their own INI files or remove the database. The copied LANGUAGE.SQB is required: without it
    // the start ends with a StartupError.
    void SetUp() override
    {
        qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(dir.path()));
        qputenv("COMPUTERNAME", "KASSE1");
        QFile::copy(builtLanguageDatabase(), path(u"LANGUAGE.SQB"_s));
    }
    // Runs after failed starts too, so InitFinalization has to cope with a start that stopped
    // halfway. It comes first, while the folder and the environment it was started with still
    // exist.
    void TearDown() override
    {
        InitFinalization();
        qunsetenv("ZK4_PROGRAM_DIR");
        qunsetenv("COMPUTERNAME");
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    void writeIni(const QByteArray &text) { writeFileBytes(path(u"ZK4.INI"_s), text); }
    QString ini(const QString &section, const QString &key)
    {
        return TIniFile(path(u"ZK4.INI"_s)).ReadString(section, key, u"<none>"_s);
    }
    // Ends the current state and starts anew in the same process. Some tests call it without an
    // earlier start, so InitFinalization must also work when nothing has been set up.
    void restart()
    {
        InitFinalization();
        InitInitialization();
    }
};

TEST_F(Startup, AFirstStartWritesTheIniAndASecondCopiesNothing)
{
    ASSERT_FALSE(QFile::exists(path(u"ZK4.INI"_s)));
    // With no INI file present, the values checked below are the built-in defaults, and the
    // workstation's section is named after COMPUTERNAME.
    InitInitialization();

    EXPECT_EQ(ini(u"MAIN"_s, u"MainDir"_s), dir.path());
    EXPECT_FALSE(ini(u"MAIN"_s, u"MainDir"_s).endsWith(u'/'));
    EXPECT_EQ(ini(u"KASSE1"_s, u"TracerModell"_s), u"0"_s);
    EXPECT_EQ(ini(u"KASSE1"_s, u"TracerPort"_s), u"COM1"_s);
    EXPECT_EQ(ini(u"KASSE1"_s, u"TracerFlowControl"_s), u"Keine"_s);

    EXPECT_EQ(Init::ProgramDir, dir.path());
    EXPECT_EQ(Init::LogPath(), dir.path() + u"/ZK4.LOG"_s);
    EXPECT_EQ(Init::ComputerName, u"KASSE1"_s);
    EXPECT_EQ(Init::ConfigName, u"NORVA"_s);
    EXPECT_EQ(Init::ActiveSupplier, u"NORVA"_s);
    EXPECT_EQ(Init::SubConfigName, u"NONE"_s);
    EXPECT_EQ(Init::LanguageId, u"AT"_s);
    EXPECT_EQ(Init::DbProvider, u"SQLITE"_s);
    EXPECT_FALSE(Init::DebugMode);
    EXPECT_FALSE(Init::ArchiveMode);
    EXPECT_TRUE(Init::UseOrderOptionsTable);
    EXPECT_EQ(Init::NewThickness, 1);
    EXPECT_DOUBLE_EQ(Init::DptWarning, 99.0);
    EXPECT_EQ(Init::ServiceTimeout, 0);
    EXPECT_EQ(Init::StartDay, clock.currentDateTime().date().day());
    EXPECT_EQ(Init::StartMonth, clock.currentDateTime().date().month());
    EXPECT_EQ(Init::StartYear, clock.currentDateTime().date().year());
    EXPECT_EQ(Init::CalcServiceIndex, 1);
    EXPECT_EQ(Init::TracerTable.at(36).TracerNameQintra, u"i-Tronics 1000"_s);
    ASSERT_TRUE(Init::LanguageConnection);
    EXPECT_TRUE(Init::LanguageConnection->isOpen()) << "SQLite is opened at once";
    EXPECT_TRUE(box.shown().isEmpty());

    Init::IniFile->WriteString(u"KASSE1"_s, u"TracerPort"_s, u"COM3"_s);
    // MAIN now offers COM7 for a key that the workstation's section already holds. After the
    // restart COM3 must still be there: neither MAIN's value nor the default COM1 may replace an
    // existing entry.
    Init::IniFile->WriteString(u"MAIN"_s, u"TracerPort"_s, u"COM7"_s);
    restart();
    EXPECT_EQ(ini(u"KASSE1"_s, u"TracerPort"_s), u"COM3"_s);
}

TEST_F(Startup, BuildDateAndReleaseNotes)
{
    InitInitialization();
    EXPECT_TRUE(buildDate().isValid()) << Init::BuildDate.toStdString();
    EXPECT_EQ(Init::BuildDate, ProgramBuildDate());
    EXPECT_TRUE(Init::VersionHistory.startsWith(Init::BuildDate + u" : \r\n"_s));
    EXPECT_TRUE(Init::VersionHistory.endsWith(u"\r\n"_s));
    // Equal counts mean that no line feed stands without a carriage return before it.
    EXPECT_EQ(Init::VersionHistory.count(u'\n'), Init::VersionHistory.count(u"\r\n"_s)) << "every line ends with CR LF";
    // The first line holds just the build date, so two line ends mean at least one line of notes
    // below it.
    EXPECT_GE(Init::VersionHistory.count(u"\r\n"_s), 2);
}

TEST_F(Startup, IniValuesBecomeTheGlobals)
{
    // The checks read the Init globals, so they are kept as functions and run after the restart,
    // not when the table is built.
    struct Case
    {
        QByteArray ini;
        std::function<void()> check;
    };
    // The rules behind the cases: Debug needs exactly "JA" in capitals, whereas section and key
    // names match in any case. NEWTHICK is 0 for the text "0" alone, so "00" gives 1. dptWarnung
    // takes a comma or a point, falls back to 99 when empty or zero, and is read from the section
    // that CONFIG names, so 2,25 under BRAVIK counts once CONFIG is BRAVIK. DBPROVIDER keeps its
    // spelling but selects the engine in lower case too.
    const Case cases[] = {
        {"[MAIN]\r\nDebug=ja\r\n", [] { EXPECT_FALSE(Init::DebugMode); }},
        {"[MAIN]\r\nDebug=JA\r\n", [] { EXPECT_TRUE(Init::DebugMode); }},
        {"[MAIN]\r\nCONFIG=BRAVIK\r\n",
         [] {
             EXPECT_EQ(Init::ConfigName, u"BRAVIK"_s);
             EXPECT_EQ(Init::ActiveSupplier, u"BRAVIK"_s);
         }},
        {"[main]\r\nconfig=TOLMIK\r\nSubConfig=FILIALE\r\nLanguage=EN\r\nExportmaster=X\r\n",
         [] {
             EXPECT_EQ(Init::ConfigName, u"TOLMIK"_s);
             EXPECT_EQ(Init::SubConfigName, u"FILIALE"_s);
             EXPECT_EQ(Init::LanguageId, u"EN"_s);
             EXPECT_EQ(Init::ExportMaster, u"X"_s);
         }},
        {"[MAIN]\r\nNEWTHICK=0\r\n", [] { EXPECT_EQ(Init::NewThickness, 0); }},
        {"[MAIN]\r\nNEWTHICK=00\r\n", [] { EXPECT_EQ(Init::NewThickness, 1); }},
        {"[NORVA]\r\ndptWarnung=\r\n", [] { EXPECT_DOUBLE_EQ(Init::DptWarning, 99.0); }},
        {"[NORVA]\r\ndptWarnung=0\r\n", [] { EXPECT_DOUBLE_EQ(Init::DptWarning, 99.0); }},
        {"[NORVA]\r\ndptWarnung=0,0\r\n", [] { EXPECT_DOUBLE_EQ(Init::DptWarning, 99.0); }},
        {"[NORVA]\r\ndptWarnung=1,5\r\n", [] { EXPECT_DOUBLE_EQ(Init::DptWarning, 1.5); }},
        {"[NORVA]\r\ndptWarnung=1.5\r\n", [] { EXPECT_DOUBLE_EQ(Init::DptWarning, 1.5); }},
        {"[MAIN]\r\nConfig=BRAVIK\r\n[BRAVIK]\r\ndptWarnung=2,25\r\n", [] { EXPECT_DOUBLE_EQ(Init::DptWarning, 2.25); }},
        {"[MAIN]\r\nDBPROVIDER=mysql\r\n",
         [] {
             EXPECT_EQ(Init::DbProvider, u"mysql"_s);
             EXPECT_EQ(Init::LanguageConnection->engine(), DbEngine::MySQL) << "one provider rule for every reader";
             // Unlike SQLite, which is opened during the start, a MySQL connection stays closed,
             // so this case needs no server.
             EXPECT_FALSE(Init::LanguageConnection->isOpen());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        // The new file is in place before restart() ends the previous case; an InitFinalization
        // that wrote old settings back would spoil this one.
        writeIni(c.ini);
        restart();
        c.check();
    }
}

TEST_F(Startup, InstallationSettingsComeFromInstallIni)
{
    InitInitialization();
    for (const QString &link : std::as_const(Init::WebLinks))
        EXPECT_TRUE(link.isEmpty());
    EXPECT_TRUE(Init::FtpHost.isEmpty() && Init::FtpPassword.isEmpty());

    // WebLink1 is filled in on purpose: the start must leave that entry empty while it takes 0, 2,
    // 3 and 4 from the file.
    writeFileBytes(path(u"install.ini"_s),
                   "[Install]\r\nWebLink0=https://lenses.example/\r\nWebLink1=https://ignored.example/\r\n"
                   "WebLink2=https://lenses.example/manual.pdf\r\nWebLink3=https://lenses.example/support\r\n"
                   "WebLink4=https://lenses.example/tracer\r\nUpdateFtpHost=ftp.lenses.example\r\n"
                   "UpdateFtpUser=zk4\r\nUpdateFtpPassword=abc123\r\nCalcServiceHost1=calc.example\r\n");
    restart();
    // Fatal on a mismatch, so the indexed reads below do not run on a list of another size.
    ASSERT_EQ(Init::WebLinks.size(), 100);
    EXPECT_EQ(Init::WebLinks[0], u"https://lenses.example/"_s);
    EXPECT_TRUE(Init::WebLinks[1].isEmpty());
    EXPECT_EQ(Init::WebLinks[2], u"https://lenses.example/manual.pdf"_s);
    EXPECT_EQ(Init::WebLinks[3], u"https://lenses.example/support"_s);
    EXPECT_EQ(Init::WebLinks[4], u"https://lenses.example/tracer"_s);
    EXPECT_TRUE(Init::WebLinks[5].isEmpty());
    EXPECT_EQ(Init::FtpHost, u"ftp.lenses.example"_s);
    EXPECT_EQ(Init::FtpUser, u"zk4"_s);
    EXPECT_EQ(Init::FtpPassword, u"abc123"_s);
    EXPECT_TRUE(Init::CalcServiceUrls[1].startsWith(u"http://calc.example/"_s));
}

TEST_F(Startup, WithoutComputerNameTheHostNameNamesTheWorkstation)
{
    // Undoes what SetUp has set, so the start has to fall back to the machine's host name.
    qunsetenv("COMPUTERNAME");
    writeIni("[MAIN]\r\nDebug=JA\r\n");
    InitInitialization();
    const QString host = QSysInfo::machineHostName();
    ASSERT_FALSE(host.isEmpty());
    EXPECT_EQ(Init::ComputerName, host);
    // The start also puts the name it found into the environment, so a later reader of
    // COMPUTERNAME gets the same workstation; TearDown removes it again.
    EXPECT_EQ(qEnvironmentVariable("COMPUTERNAME"), host);
    EXPECT_EQ(ini(host, u"TracerPort"_s), u"COM1"_s);
    WriteLog(u"Test"_s, u"hello"_s);
    EXPECT_TRUE(readFileBytes(Init::LogPath()).contains((u"("_s + host + u") [Test] hello"_s).toLatin1()));
}

// 270 days after 26.08.2025 is 23.05.2026, counted from midnight. At 00:00:00 of that day the
// limit is reached but not exceeded, so the answer is still false; one second later it is true. A
// build date that cannot be read gives no reminder, however late the current time is.
TEST(UpdateReminder, ComesWhenTheBuildIsOlderThan270Days)
{
    const QString built = u"26.08.2025"_s;
    const std::pair<QDateTime, bool> cases[] = {
        {QDateTime(QDate(2025, 8, 26), QTime(8, 0)), false},
        {QDateTime(QDate(2026, 5, 22), QTime(12, 0)), false},
        {QDateTime(QDate(2026, 5, 22), QTime(23, 59, 59)), false},
        {QDateTime(QDate(2026, 5, 23), QTime(0, 0)), false},
        {QDateTime(QDate(2026, 5, 23), QTime(0, 0, 1)), true},
        {QDateTime(QDate(2026, 5, 23), QTime(15, 0)), true},
        {QDateTime(QDate(2027, 1, 1), QTime(0, 0)), true},
    };
    for (const auto &[now, due] : cases)
        EXPECT_EQ(UpdateReminderDue(built, now), due) << now.toString().toStdString();
    EXPECT_FALSE(UpdateReminderDue(u"garbage"_s, QDateTime(QDate(2030, 1, 1), QTime(0, 0))));
}

TEST_F(Startup, TheReminderShowsTheTranslatedTextsAtEveryStartOnceDue)
{
    // One second past the limit, the earliest whole second at which the reminder is due.
    clock.set(QDateTime(buildDate().addDays(270), QTime(0, 0, 1)));
    InitInitialization();
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown()[0].caption, u"Hinweis"_s);
    EXPECT_TRUE(box.shown()[0].text.startsWith(u"Diese Programmversion ist älter als 270 Tage."_s));
    EXPECT_EQ(box.shown()[0].buttons, int(MessageBox::Ok));

    writeIni("[MAIN]\r\nLanguage=EN\r\n");
    restart();
    // The box collects messages across restarts, so the expected size grows by one with each start
    // that is due.
    ASSERT_EQ(box.shown().size(), 2);
    EXPECT_EQ(box.shown()[1].caption, u"Note"_s);

    QFile::remove(path(u"LANGUAGE.SQB"_s));
    // The table exists but has no rows: the start must go on, and both texts become the
    // placeholder instead of an error.
    makeSqliteFile(path(u"LANGUAGE.SQB"_s),
                   u"CREATE TABLE translations (itemid TEXT, languageid TEXT, translation TEXT, translationUTF8 TEXT);"_s);
    restart();
    ASSERT_EQ(box.shown().size(), 3);
    EXPECT_EQ(box.shown()[2].caption, u"no translation"_s);
    EXPECT_EQ(box.shown()[2].text, u"no translation"_s);

    // One minute before the 270 days are full, so the count has to stay at 3.
    clock.set(QDateTime(buildDate().addDays(269), QTime(23, 59)));
    restart();
    EXPECT_EQ(box.shown().size(), 3);
}

TEST_F(Startup, ABrokenTranslationDatabaseEndsTheStartWithItsReason)
{
    QFile::remove(path(u"LANGUAGE.SQB"_s));
    try {
        InitInitialization();
        FAIL() << "started without LANGUAGE.SQB";
    } catch (const StartupError &error) {
        EXPECT_TRUE(error.message().contains(path(u"LANGUAGE.SQB"_s) + u": the file does not exist"_s))
            << error.what();
    }
    // SQLite by default creates a missing file when it opens it, so the missing file has to be
    // noticed without leaving a new one behind.
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQB"_s))) << "no empty database is left behind";

    // 2000 bytes of plain text, longer than SQLite's 100-byte file header but without its
    // signature.
    writeFileBytes(path(u"LANGUAGE.SQB"_s), QByteArray("translations;texts\r\n").repeated(100));
    try {
        restart();
        FAIL() << "started with a file that is not a database";
    } catch (const StartupError &error) {
        EXPECT_TRUE(error.message().contains(u"not a database"_s)) << error.what();
    }
}

TEST_F(Startup, AnIniThatCannotBeWrittenEndsTheStart)
{
    // A folder of that name exists but can be neither read nor written as a file, and the message
    // has to name its path.
    QDir(dir.path()).mkdir(u"ZK4.INI"_s); // a folder where the file should be
    try {
        InitInitialization();
        FAIL();
    } catch (const StartupError &error) {
        EXPECT_TRUE(error.message().contains(path(u"ZK4.INI"_s))) << error.what();
    }
}

TEST_F(Startup, GarbageInTheIniDoesNotStopTheStart)
{
    // Mixes a section line without its closing bracket, a line with neither key nor value, control
    // characters, an unknown provider, a word where a number belongs and an incomplete hex number.
    // The valid [MAIN] and [NORVA] sections after the broken line make sure that bad values, and
    // not just missing ones, lead to the defaults.
    QByteArray garbage = "\xFF\xFE[MAIN\r\n=\r\n[MAIN]\r\nUSESERVICENR=abc\r\nNEWTHICK=\x01\x02\r\n"
                         "Debug=\r\nDBPROVIDER=Oracle\r\nLanguage=\r\n[NORVA]\r\ndptWarnung=viel\r\n"
                         "[KASSE1]\r\nTracerModell=0x\r\n";
    // Adds one line of 3000 characters and stray brackets, so neither line length nor an empty
    // section name may stop the reader.
    garbage += QByteArray(3000, 'x') + "\r\n\r\n[\r\n]]]\r\n";
    writeIni(garbage);
    ASSERT_NO_THROW(InitInitialization());
    EXPECT_EQ(Init::NewThickness, 1);
    EXPECT_FALSE(Init::DebugMode);
    EXPECT_DOUBLE_EQ(Init::DptWarning, 99.0);
    EXPECT_TRUE(Init::LanguageConnection->isOpen()) << "an unknown provider is SQLite";
    EXPECT_EQ(GetTranslation(u"LABEL_TIP"_s), u"no translation"_s) << "an empty language id";
    // The workstation's section already exists with a TracerModell entry, yet the missing
    // TracerPort is still filled in: defaults are added key by key, not by section.
    EXPECT_EQ(ini(u"KASSE1"_s, u"TracerPort"_s), u"COM1"_s);
}
