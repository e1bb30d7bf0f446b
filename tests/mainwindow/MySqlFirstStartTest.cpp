// A new shop on a MariaDB server: four empty databases made by the
// administrator, and the program's start-up on them, read back with the
// mariadb command-line client.
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "ProgramMain.h"
#include "Schema.h"
#include "TestPeers.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QFile>
#include <QProcess>
#include <QTabWidget>

#include <QSqlQuery>

#include <future>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Names without the prefix; db() adds it. Creating, dropping and counting tables all walk this one
// list, so a database added here takes part in each of those steps.
const QStringList kDatabases = {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s, u"LANGUAGE"_s};

// The rows of a statement as the mariadb client prints them: one line per
// row, the values separated by tabs.
QStringList client(const QString &sql)
{
    // A failure of the client is recorded as a test failure and then returned as an empty list,
    // which on its own looks the same as a statement without rows.
    QProcess process;
    // --no-defaults has to be the first option, or the client rejects it. It keeps option files on
    // the machine from changing the login or the output; -N drops the heading line, so the first
    // line is already a row.
    process.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket="_s + qEnvironmentVariable("MYSQL_UNIX_PORT"),
                                 u"-uroot"_s, u"-N"_s, u"-B"_s, u"-e"_s, sql});
    // waitForFinished is false after 30 seconds and also when the client could not be started; the
    // exit code is asked for only once the process has ended.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "mariadb: " << sql.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    // The output ends with a newline, so a plain split would add an empty last entry. Skipping
    // empty parts also drops a row whose only value is an empty string.
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A database that does not exist gives an empty list, just like one without tables, because
// information_schema simply has no rows for it.
QStringList tablesOf(const QString &database)
{
    return client(u"select table_name from information_schema.tables where table_schema = '%1' order by 1"_s.arg(
        database));
}

// Ordered by position in the table, so comparing with an expected list checks the order of the
// columns as well as their names.
QStringList columnsOf(const QString &database, const QString &table)
{
    return client(u"select column_name from information_schema.columns where table_schema = '%1' "
                  u"and table_name = '%2' order by ordinal_position"_s.arg(database, table));
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Counts the texts in the LANGUAGE.SQB of the build, so the expected number follows that file and
// needs no change here when texts are added.
int shippedTexts()
{
    DbSettings settings;
    settings.fileName = qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s;
    DbConnection source(settings);
    source.open();
    return scalar(source, u"select count(*) from translations"_s).toInt();
}

} // namespace

// Fixture for starts against a real server. SetUp points ZK4.INI at the scratch prefix but creates
// no database, so each test decides what the program finds. The checks look at the server through
// the separate client, at the message box and at ZK4.LOG.
class MySqlFirstStart : public MainWindowFixture
{
protected:
    ScratchDatabases server{DbEngine::MySQL};
    // Kept as a member because the tests also search the messages and the log for it.
    QString password = TestPeers::mysqlPassword();

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        setIni(u"DBPROVIDER"_s, u"MYSQL"_s);
        setIni(u"MY_HOST"_s, u"localhost"_s);
        setIni(u"MY_USER"_s, TestPeers::mysqlUser());
        setIni(u"MY_PASS"_s, password);
        // The same prefix that db() uses, so the program and the checks mean the same databases.
        setIni(u"MY_PREFIX"_s, server.prefix());
    }

    QString db(const QString &name) const { return server.prefix() + name; }
    void createAll()
    {
        for (const QString &name : kDatabases)
            server.createDatabase(name);
    }
    // Databases that are missing count as 0, so the sum also works for cases that create only some
    // of them.
    int tablesOnServer()
    {
        int n = 0;
        for (const QString &name : kDatabases)
            n += int(tablesOf(db(name)).size());
        return n;
    }
    // Latin-1 gives every byte a character, so decoding cannot fail, and ASCII text is found
    // whatever the encoding of the rest.
    QString logText() const { return QString::fromLatin1(readFileBytes(path(u"ZK4.LOG"_s))); }
    // Counts lines, not occurrences: a line holding the text twice still adds 1.
    int linesContaining(const QString &text) const
    {
        int n = 0;
        for (const QString &line : logLines())
            n += line.contains(text);
        return n;
    }
    // The program's start-up as main() runs it, up to the event loop when
    // the start fails.
    int runProgram()
    {
        // InitFinalization follows every run, failed ones too, so that the program can be started
        // again in the same process.
        const int code = RunProgram();
        InitFinalization();
        return code;
    }
};

// The client has a session of its own, so these checks see what the server really stored and not
// what the program's connections believe.
TEST_F(MySqlFirstStart, FourEmptyDatabasesGetEveryTableAndTextAndTheSecondStartChangesNothing)
{
    createAll();
    THauptform &w = start();
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
    EXPECT_EQ(w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s)->tabText(0), u"Aufträge"_s);
    EXPECT_EQ(w.QOrderlist().count(), 0);

    // The schema's column list leaves out the id, which is expected as the first column of each
    // table.
    QStringList orderColumns = schemaNames(Schema::OrderColumns());
    orderColumns.prepend(u"id"_s);
    EXPECT_EQ(tablesOf(db(u"ZK4CONNECT"_s)), (QStringList{u"ARCHIV"_s, u"AUFTRAEGE"_s}));
    for (const QString &table : Schema::Tables(SchemaDatabase::Orders))
        EXPECT_EQ(columnsOf(db(u"ZK4CONNECT"_s), table), orderColumns) << table.toStdString();
    EXPECT_EQ(client(u"select extra from information_schema.columns where table_schema = '%1' and "
                     u"table_name = 'AUFTRAEGE' and column_name = 'id'"_s.arg(db(u"ZK4CONNECT"_s))),
              QStringList{u"auto_increment"_s});
    // The statistics table has one row per column of an index, so an index over two columns gives
    // two rows; the check asks only that there is at least one.
    for (const TIndexDBRecord &index : Schema::OrderIndexes())
        EXPECT_FALSE(client(u"select 1 from information_schema.statistics where table_schema = '%1' and "
                            u"index_name = '%2'"_s.arg(db(u"ZK4CONNECT"_s), index.IndexName))
                         .isEmpty())
            << index.IndexName.toStdString();

    const QStringList catalogue = Schema::Tables(SchemaDatabase::LensCatalogue);
    EXPECT_EQ(tablesOf(db(u"LENSDATA6"_s)), sorted(catalogue));
    EXPECT_EQ(tablesOf(db(u"LENSDATAKB6"_s)), sorted(Schema::Tables(SchemaDatabase::CompleteFrame)));
    // Both catalogues are checked with the same table names, but each against its own column list.
    for (const QString &table : catalogue) {
        QStringList withId = schemaNames(Schema::Columns(SchemaDatabase::LensCatalogue, table));
        withId.prepend(u"id"_s);
        EXPECT_EQ(columnsOf(db(u"LENSDATA6"_s), table), withId) << table.toStdString();
        QStringList frameWithId = schemaNames(Schema::Columns(SchemaDatabase::CompleteFrame, table));
        frameWithId.prepend(u"id"_s);
        EXPECT_EQ(columnsOf(db(u"LENSDATAKB6"_s), table), frameWithId) << table.toStdString();
    }

    EXPECT_EQ(client(u"select count(*) from `%1`.translations"_s.arg(db(u"LANGUAGE"_s))),
              QStringList{QString::number(shippedTexts())});
    EXPECT_EQ(client(u"select languageid from `%1`.languages order by 1"_s.arg(db(u"LANGUAGE"_s))),
              (QStringList{u"AT"_s, u"DE"_s, u"EN"_s}));
    EXPECT_TRUE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_EQ(linesContaining(u"no table LENSRANGE yet"_s), 1) << "the lists waited for the check";
    EXPECT_FALSE(logText().contains(password));

    // the second start: no table made, no text merged
    window.reset();
    InitFinalization();
    // The log goes on in the same file. With 40 lines from the first start, mid(40) begins at the
    // first line of the second.
    const int logged = int(logLines().size());
    start();
    EXPECT_TRUE(box.shown().isEmpty());
    const QStringList second = logLines().mid(logged);
    for (const QString &line : second) {
        // The search is case-sensitive, hence both spellings of "creating table".
        EXPECT_FALSE(line.contains(u"Creating table"_s) || line.contains(u"creating table"_s)
                     || line.contains(u"Adding one field"_s) || line.contains(u"no table"_s)
                     || line.startsWith(u"Checking new translations"_s))
            << line.toStdString();
    }
    // Without this line the loop above would also pass if the second start had logged nothing.
    EXPECT_TRUE(second.contains(u"Checking database structures : DONE"_s));
}

// What an administrator sets wrong: the program names it in one message,
// makes nothing, and ends with code 1.
TEST_F(MySqlFirstStart, AMissingDatabaseARefusedRightOrABadPrefixEndsTheStartAndMakesNothing)
{
    createAll(); // so that the scratch databases are dropped at the end
    const QString user = server.prefix() + u"u"_s;
    const QString userPassword = u"Nur-Lesen-4711"_s;
    DbConnection admin(mysqlServerSettings());
    admin.open();
    // Dropping the login first lets each case begin with exactly its own grants, with nothing left
    // from the case before.
    auto createUser = [&](const QStringList &grants) {
        admin.exec(u"DROP USER IF EXISTS '%1'@'localhost'"_s.arg(user));
        admin.exec(u"CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'"_s.arg(user, userPassword));
        for (const QString &grant : grants)
            admin.exec(grant.arg(user));
    };
    // Filled in two steps: a case puts in the database and the text %1 for the login, giving for
    // example GRANT ... ON `p_LANGUAGE`.* TO '%1'@'localhost'; createUser then puts the user into
    // that %1.
    const QString readWrite = u"GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO '%2'@'localhost'"_s;
    const QString all = u"GRANT ALL ON `%1`.* TO '%2'@'localhost'"_s;

    struct Case
    {
        const char *what;
        QStringList databases; // created empty before the start
        std::function<void()> setUp;
        QStringList expected; // parts of the message
        // Counted over all four databases. Only the case refused in the translation database keeps
        // tables: the two order tables and the lens tables twice, so 5 lens tables would give 2 +
        // 2 * 5 = 12.
        int tablesLeft = 0;
    };
    // The last two cases need no databases, since the name itself is refused. Sixty letters and
    // LANGUAGE make 68 characters, and the server allows 64.
    const Case cases[] = {
        {"no translation database",
         {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s},
         [] {},
         {db(u"LANGUAGE"_s), u"does not exist"_s, u"CREATE DATABASE `%1`"_s.arg(db(u"LANGUAGE"_s))}},
        {"no complete-frame catalogue",
         {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LANGUAGE"_s},
         [] {},
         {db(u"LENSDATAKB6"_s), u"CREATE DATABASE `%1`"_s.arg(db(u"LENSDATAKB6"_s))}},
        {"a login that may only read and write rows",
         kDatabases,
         [&] {
             createUser({readWrite.arg(db(u"ZK4CONNECT"_s), u"%1"_s), readWrite.arg(db(u"LENSDATA6"_s), u"%1"_s),
                         readWrite.arg(db(u"LENSDATAKB6"_s), u"%1"_s), readWrite.arg(db(u"LANGUAGE"_s), u"%1"_s)});
             setIni(u"MY_USER"_s, user);
             setIni(u"MY_PASS"_s, userPassword);
         },
         {db(u"ZK4CONNECT"_s), u"may not create or change the tables"_s, u"GRANT "_s}},
        {"a login refused on the lens catalogue only, after the order tables",
         kDatabases,
         [&] {
             // The order tables can be made here, yet 0 tables are expected: the refusal on the
             // second database has to undo the work on the first.
             createUser({all.arg(db(u"ZK4CONNECT"_s), u"%1"_s), readWrite.arg(db(u"LENSDATA6"_s), u"%1"_s),
                         all.arg(db(u"LENSDATAKB6"_s), u"%1"_s), all.arg(db(u"LANGUAGE"_s), u"%1"_s)});
             setIni(u"MY_USER"_s, user);
             setIni(u"MY_PASS"_s, userPassword);
         },
         {db(u"LENSDATA6"_s), u"may not create or change the tables"_s}},
        // the structure check's tables are whole; the translation tables wait
        {"a login that may not make tables in the translation database",
         kDatabases,
         [&] {
             createUser({all.arg(db(u"ZK4CONNECT"_s), u"%1"_s), all.arg(db(u"LENSDATA6"_s), u"%1"_s),
                         all.arg(db(u"LENSDATAKB6"_s), u"%1"_s), readWrite.arg(db(u"LANGUAGE"_s), u"%1"_s)});
             setIni(u"MY_USER"_s, user);
             setIni(u"MY_PASS"_s, userPassword);
         },
         {db(u"LANGUAGE"_s), u"may not create or change the tables"_s},
         2 + 2 * int(Schema::Tables(SchemaDatabase::LensCatalogue).size())},
        {"a prefix with a character the server does not allow in a database name",
         {},
         [&] {
             // a UTF-8 ZK4.INI can hold characters beyond U+FFFF
             writeFileBytes(path(u"ZK4.INI"_s),
                            "\xEF\xBB\xBF[MAIN]\r\nDebug=JA\r\nDBPROVIDER=MYSQL\r\nMY_HOST=localhost\r\nMY_USER=zk\r\n"
                            "MY_PASS=" + password.toUtf8() + "\r\nMY_PREFIX=Filiale\xF0\x9F\x98\x80_\r\n");
         },
         {u"Filiale\U0001F600_LANGUAGE"_s, u"does not allow this database name"_s, u"MAIN/MY_PREFIX"_s}},
        {"a prefix too long for a database name",
         {},
         [&] { setIni(u"MY_PREFIX"_s, QString(60, u'p')); },
         {QString(60, u'p') + u"LANGUAGE"_s, u"does not allow this database name"_s, u"MAIN/MY_PREFIX"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the working login and prefix, since earlier cases overwrite them.
        // The case that writes ZK4.INI whole includes provider and host, so the case after it
        // still reaches the server.
        setIni(u"MY_USER"_s, TestPeers::mysqlUser());
        setIni(u"MY_PASS"_s, password);
        setIni(u"MY_PREFIX"_s, server.prefix());
        for (const QString &name : kDatabases)
            admin.exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(db(name)));
        for (const QString &name : c.databases)
            admin.exec(u"CREATE DATABASE `%1`"_s.arg(db(name)));
        // Runs after the reset, so the wrong settings of the case win.
        c.setUp();
        // Message box and log are emptied so that the checks below see this run alone.
        box.clear();
        QFile::remove(path(u"ZK4.LOG"_s));

        EXPECT_EQ(runProgram(), 1);
        ASSERT_EQ(box.shown().size(), 1);
        const QString message = box.shown()[0].text;
        for (const QString &part : c.expected)
            EXPECT_TRUE(message.contains(part)) << part.toStdString() << "\n" << message.toStdString();
        EXPECT_FALSE(message.contains(NoTranslation)) << message.toStdString();
        EXPECT_FALSE(message.contains(password) || message.contains(userPassword)) << message.toStdString();
        EXPECT_FALSE(logText().contains(password) || logText().contains(userPassword));
        EXPECT_TRUE(logText().contains(u"Start-up ended: "_s));
        EXPECT_EQ(tablesOnServer(), c.tablesLeft) << "nothing half made";
        // A start that finds this file skips the merge, so a failed start must not leave it
        // behind.
        EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    }
    // A login belongs to the server and not to a database, so it would outlive the scratch
    // databases.
    admin.exec(u"DROP USER IF EXISTS '%1'@'localhost'"_s.arg(user));
}

// The server drops the lens catalogue's session while the check waits for
// another workstation: the order tables it made are taken back, and the
// next start completes the set-up.
TEST_F(MySqlFirstStart, ALostConnectionDuringTheCheckLeavesNothingAndTheNextStartCompletes)
{
    createAll();
    // another workstation holds the structure lock; while this one waits
    // for it, the server drops its sessions on the lens catalogue
    std::promise<void> held;
    // This local name hides the fixture's server for the rest of the test; db() still uses the
    // fixture's.
    std::thread server([&] {
        DbConnection other(mysqlServerSettings());
        other.open();
        // Must be the very name the program locks, or the program would not wait and the sessions
        // would not be dropped at the intended moment.
        const QString lock = u"zk4-structure-"_s + db(u"ZK4CONNECT"_s);
        scalar(other, u"select GET_LOCK(?, 10)"_s, {lock});
        // Set only after the lock call has returned, so the program, started after the wait below,
        // cannot get there first.
        held.set_value();
        const QString waiting =
            u"select count(*) from information_schema.processlist where db = ? and state = 'User lock'"_s;
        // Waits up to 1500 times 20 ms, about 30 seconds, until a session on the order database is
        // seen waiting for the lock.
        for (int i = 0; i < 1500 && scalar(other, waiting, {db(u"ZK4CONNECT"_s)}).toInt() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Picks only sessions on the lens catalogue; the one waiting for the lock is on the order
        // database and stays alive.
        QSqlQuery ids = other.exec(u"select id from information_schema.processlist where db = ?"_s,
                                   {db(u"LENSDATA6"_s)});
        QStringList sessions;
        while (ids.next())
            sessions.append(ids.value(0).toString());
        for (const QString &id : sessions)
            other.exec(u"KILL CONNECTION "_s + id);
        // Released only after the sessions are gone, so the check goes on with the connection
        // already lost.
        scalar(other, u"select RELEASE_LOCK(?)"_s, {lock});
    });
    held.get_future().wait();
    const int code = runProgram();
    // Joined before the first ASSERT, which may leave the test: destroying a thread that is still
    // joinable ends the whole process.
    server.join();

    EXPECT_EQ(code, 1);
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_TRUE(box.shown()[0].text.contains(db(u"LENSDATA6"_s))) << box.shown()[0].text.toStdString();
    EXPECT_EQ(tablesOnServer(), 0);

    box.clear();
    start();
    EXPECT_TRUE(box.shown().isEmpty());
    EXPECT_EQ(tablesOf(db(u"LENSDATA6"_s)).size(), Schema::Tables(SchemaDatabase::LensCatalogue).size());
    EXPECT_TRUE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
}

// A translation table of an older layout, without the text column the
// program reads: the start ends with a message that names the database and
// the column, the server's rows stay, and the start after an administrator
// has added the column completes the set-up.
TEST_F(MySqlFirstStart, AnOlderTranslationTableEndsTheStartUntilItsColumnIsAdded)
{
    createAll();
    auto language = server.open(u"LANGUAGE"_s);
    language->exec(u"create table languages (languageid VARCHAR(10), languagename VARCHAR(50))"_s);
    language->exec(u"create table translations (itemid VARCHAR(50), languageid VARCHAR(10))"_s);
    // A row of the shop's own, which must survive both the failed start and the later merge.
    language->exec(u"insert into translations values ('SHOP_NOTE', 'AT')"_s);

    EXPECT_EQ(runProgram(), 1);
    ASSERT_EQ(box.shown().size(), 1);
    const QString message = box.shown()[0].text;
    // The quotes matter: without them the table name translations would match too.
    EXPECT_TRUE(message.contains(db(u"LANGUAGE"_s)) && message.contains(u"'translation'"_s)) << message.toStdString();
    EXPECT_EQ(scalar(*language, u"select count(*) from translations"_s).toInt(), 1);

    language->exec(u"alter table translations add translation TEXT"_s);
    box.clear();
    start();
    EXPECT_TRUE(box.shown().isEmpty());
    // All shipped texts plus the shop's own row.
    EXPECT_EQ(scalar(*language, u"select count(*) from translations"_s).toInt(), shippedTexts() + 1);
    EXPECT_EQ(window->findChild<QTabWidget *>(u"AdvToolBarPager1"_s)->tabText(0), u"Aufträge"_s);
    EXPECT_TRUE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
}
