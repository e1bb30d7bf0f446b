/*
 * Checks how the provider, the folders and the MAIN section of the ini file become the settings of
 * the four main databases, and that start-up opens these databases and brings their tables into
 * being on both engines. The input is the global state in Init, which the fixture points at a
 * temporary folder. A test has to set the provider and the ini keys before it asks for settings or
 * opens anything. The first two tests only compute settings, the last two run openAndCheck.
 */
#include "DbError.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "MainDatabases.h"
#include "Schema.h"
#include "TIniFile.h"
#include "TestPeers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

class MainDatabasesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    // Leaves DbProvider alone: each test chooses its engine itself.
    void SetUp() override
    {
        Init::ProgramDir = dir.path();
        Init::ConfigName = u"NORVA"_s;
        Init::DebugMode = false;
        Init::IniFile = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
    }
    // Init outlives the fixture, so anything left set would reach the next test in this process.
    // The ini object goes here, before the temporary folder is removed along with dir.
    void TearDown() override
    {
        Init::IniFile.reset();
        Init::ProgramDir.clear();
        Init::ConfigName.clear();
        Init::DbProvider.clear();
        Init::DebugMode = false;
    }

    // Writes to whatever ini object Init holds at that moment.
    void setMain(const QString &key, const QString &value) { Init::IniFile->WriteString(u"MAIN"_s, key, value); }
};

TEST_F(MainDatabasesTest, SqliteFilesLieInTheProgramAndBrandFolders)
{
    Init::DbProvider = u"SQLITE"_s;
    // The orders lie directly in the program folder, the lens databases in the subfolder named
    // after ConfigName.
    const std::pair<MainDatabase, QString> cases[] = {
        {MainDatabase::Orders, dir.path() + u"/ZK4CONNECT.SQB"_s},
        {MainDatabase::LensData, dir.path() + u"/NORVA/LENSDATA.SQB"_s},
        {MainDatabase::LensData6, dir.path() + u"/NORVA/LENSDATA6.SQB"_s},
        {MainDatabase::CompleteFrame, dir.path() + u"/NORVA/LENSDATAKB6.SQB"_s},
    };
    for (const auto &[database, file] : cases) {
        const DbSettings settings = MainDatabaseSettings(database);
        EXPECT_EQ(settings.engine, DbEngine::SQLite);
        EXPECT_EQ(settings.fileName, file);
        EXPECT_EQ(settings.textTag, 0);
    }
}

TEST_F(MainDatabasesTest, MySqlNamesCarryThePrefixAndTheTagFollowsMyTrans)
{
    // Lower case on purpose: the provider's name is accepted in either case.
    Init::DbProvider = u"mysql"_s;
    setMain(u"MY_HOST"_s, u"db.shop.example"_s);
    setMain(u"MY_USER"_s, u"kasse"_s);
    setMain(u"MY_PASS"_s, u"geheim"_s);
    setMain(u"MY_PREFIX"_s, u"filiale2_"_s);
    // LensData and LensData6 share one database on MySQL, while on SQLite they are two files.
    const std::pair<MainDatabase, QString> names[] = {
        {MainDatabase::Orders, u"filiale2_ZK4CONNECT"_s},
        {MainDatabase::LensData, u"filiale2_LENSDATA6"_s},
        {MainDatabase::LensData6, u"filiale2_LENSDATA6"_s},
        {MainDatabase::CompleteFrame, u"filiale2_LENSDATAKB6"_s},
    };
    for (const auto &[database, name] : names) {
        const DbSettings settings = MainDatabaseSettings(database);
        EXPECT_EQ(settings.engine, DbEngine::MySQL);
        EXPECT_EQ(settings.databaseName, name);
        EXPECT_EQ(settings.hostName, u"db.shop.example"_s);
        EXPECT_EQ(settings.userName, u"kasse"_s);
        EXPECT_EQ(settings.password, u"geheim"_s);
    }
    // Only the exact value NO gives tag 1. A missing key, a lower-case no and YES all give 0.
    const std::pair<QString, int> tags[] = {{QString(), 0}, {u"NO"_s, 1}, {u"no"_s, 0}, {u"YES"_s, 0}};
    for (const auto &[value, tag] : tags) {
        // An empty value stands for a missing key, so the key is deleted instead of being written
        // empty.
        if (value.isEmpty())
            Init::IniFile->DeleteKey(u"MAIN"_s, u"MY_TRANS"_s);
        else
            setMain(u"MY_TRANS"_s, value);
        EXPECT_EQ(MainDatabaseSettings(MainDatabase::Orders).textTag, tag) << value.toStdString();
    }

    // A new ini object on a file that was never written drops all the keys set above, which leaves
    // the defaults, among them a name without prefix.
    Init::IniFile = std::make_unique<TIniFile>(dir.filePath(u"EMPTY.INI"_s));
    const DbSettings defaults = MainDatabaseSettings(MainDatabase::Orders);
    EXPECT_EQ(defaults.hostName, u"localhost"_s);
    EXPECT_EQ(defaults.userName, u"root"_s);
    EXPECT_EQ(defaults.password, QString());
    EXPECT_EQ(defaults.databaseName, u"ZK4CONNECT"_s);
}

TEST_F(MainDatabasesTest, StartUpOpensChecksAndLogsOnSqlite)
{
    Init::DbProvider = u"SQLITE"_s;
    Init::DebugMode = true;
    // SQLite creates a missing database file but not a missing folder, so the brand folder has to
    // exist before the opening.
    QDir(dir.path()).mkdir(u"NORVA"_s);
    {
        MainDatabases databases;
        databases.openAndCheck();
        EXPECT_TRUE(databases.orders.isOpen());
        EXPECT_TRUE(databases.completeFrame.isOpen());
        // These are the schema's columns alone. The tables on MariaDB have one more, an id in
        // first place, hence the 187 in the next test.
        EXPECT_EQ(columnNames(databases.orders, u"AUFTRAEGE"_s).size(), 186);
        EXPECT_EQ(columnNames(databases.lensData6, u"LENSGEO"_s).size(), 27);
        EXPECT_EQ(columnNames(databases.completeFrame, u"LENSGEO"_s).size(), 28);
    }
    const QByteArray log = readFileBytes(Init::LogPath());
    EXPECT_TRUE(log.contains("[Hauptmaske] Checking database structures...\r\n"));
    // The DONE line shows that the check ran to its end and not just that it began.
    EXPECT_TRUE(log.contains("[Hauptmaske] Checking database structures : DONE\r\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"NORVA/LENSDATA.SQB"_s)));
}

TEST_F(MainDatabasesTest, StartUpOnMariaDbWithThePrefixAndAWrongPassword)
{
    ScratchDatabases scratch(DbEngine::MySQL);
    // Three databases serve the four connections, because LensData and LensData6 use the same one.
    // Created through scratch, they are dropped again at the end.
    for (const QString &name : {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s})
        scratch.createDatabase(name);
    Init::DbProvider = u"MYSQL"_s;
    // The prefix leads the settings to the databases of this test. MY_HOST stays unset, so
    // localhost is used.
    setMain(u"MY_PREFIX"_s, scratch.prefix());
    setMain(u"MY_USER"_s, TestPeers::mysqlUser());
    setMain(u"MY_PASS"_s, TestPeers::mysqlPassword());
    {
        MainDatabases databases;
        databases.openAndCheck();
        EXPECT_EQ(columnNames(databases.orders, u"ARCHIV"_s).size(), 187) << "the schema's columns and id";
        EXPECT_EQ(columnNames(databases.orders, u"ARCHIV"_s).first(), u"id"_s);
        EXPECT_EQ(columnNames(databases.lensData6, u"HEAD"_s), (QStringList{u"id"_s, u"FELDNAME"_s, u"FELDWERT"_s}));
        EXPECT_EQ(columnNames(databases.completeFrame, u"HEAD"_s),
                  (QStringList{u"id"_s, u"FELDNAME"_s, u"FELDWERT"_s, u"SF6ID"_s}));
    }

    setMain(u"MY_PASS"_s, u"Falsch-Passwort-99"_s);
    MainDatabases databases;
    // Caught by hand instead of with EXPECT_THROW because the message matters: it must name the
    // database with its prefix, but never show the password.
    try {
        databases.openAndCheck();
        FAIL() << "opened with a wrong password";
    } catch (const DbError &error) {
        EXPECT_FALSE(error.message().contains(u"Falsch-Passwort-99"_s)) << error.what();
        EXPECT_TRUE(error.message().contains(scratch.prefix() + u"ZK4CONNECT"_s)) << error.what();
    }
}
