/*
 * Checks that the database layer answers unusable input with a DbError that names the cause, and
 * that it leaves existing data as it was. The SQLite cases use a scratch folder: they provoke a
 * failure on opening or in CheckDBStruct, then compare file bytes, columns and the log. Changes
 * made before the failure must be rolled back, also those in another database. The MySQL cases
 * need a running server and look only at the error message and the state of the connection.
 */
#include "DbError.h"
#include "DbStructure.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TestPeers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Root ignores the permission bits, so there the driver is asked to open
// the file read-only, as SQLite does by itself for anybody else.
void makeReadOnly(DbSettings &settings)
{
    ::chmod(QFile::encodeName(settings.fileName).constData(), 0444);
    // Has an effect only when a connection is opened, so the caller must call this before building
    // the connection from the settings.
    if (::geteuid() == 0)
        settings.connectOptions = u"QSQLITE_OPEN_READONLY"_s;
}

class SqliteBadInput : public ::testing::Test
{
protected:
    ScratchDatabases scratch{DbEngine::SQLite};

    void SetUp() override
    {
        Init::ProgramDir = scratch.folder();
        Init::DebugMode = false;
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    // An orders database whose tables lack IMPORTEDFROM, with one order.
    void writeOlderOrders(const QString &name)
    {
        // The connection closes when the function returns, so the caller can then write-protect
        // the file or open it anew.
        auto db = scratch.open(name);
        // The first 185 order columns end before IMPORTEDFROM, which gives the structure check
        // something to add in both tables.
        const TableSchema older = Schema::OrderColumns().mid(0, 185);
        db->exec(CreateTableStatement(DbEngine::SQLite, u"AUFTRAEGE"_s, older));
        db->exec(CreateTableStatement(DbEngine::SQLite, u"ARCHIV"_s, older));
        db->exec(u"insert into AUFTRAEGE (AUFTNR, LIEFERANT) values (1, 'NORVA')"_s);
    }
};

} // namespace

TEST_F(SqliteBadInput, AFileThatIsNotADatabaseIsNamedAndLeftAsItIs)
{
    DbSettings settings = scratch.settings(u"ZK4CONNECT"_s);
    // The text is 6000 bytes long, far more than a SQLite header, so the file is refused for its
    // content and not for being short or empty.
    const QByteArray garbage = QByteArray("Auftragsliste vom 12.03.2026\r\n").repeated(200);
    writeFileBytes(settings.fileName, garbage);
    DbConnection orders(settings);
    try {
        orders.open();
        // FAIL records the failure and returns from the test without throwing a DbError, so the
        // catch below cannot hide it.
        FAIL() << "opened a file that is not a database";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(settings.fileName)) << error.what();
        EXPECT_TRUE(error.message().contains(u"not a database"_s)) << error.what();
    }
    EXPECT_FALSE(orders.isOpen());
    EXPECT_EQ(readFileBytes(settings.fileName), garbage);
}

TEST_F(SqliteBadInput, AReadOnlyFileThatNeedsAColumnStaysUnchanged)
{
    writeOlderOrders(u"ZK4CONNECT"_s);
    DbSettings settings = scratch.settings(u"ZK4CONNECT"_s);
    makeReadOnly(settings);
    // Taken after the older tables are written and before the first open, so it also covers
    // anything that opening alone might change.
    const QByteArray before = readFileBytes(settings.fileName);
    DbConnection orders(settings);
    auto lensData = scratch.open(u"LENSDATA"_s);
    auto lens = scratch.open(u"LENSDATA6"_s);
    auto frame = scratch.open(u"LENSDATAKB6"_s);
    // Opening works, since a read-only file can be read. The error comes only when the check tries
    // to add the missing column.
    orders.open();
    try {
        CheckDBStruct(orders, *lensData, *lens, *frame);
        FAIL() << "the check changed a read-only file";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(settings.fileName)) << error.what();
        EXPECT_TRUE(error.message().contains(u"readonly"_s)) << error.what();
    }
    // Closed first, so that the bytes compared are those the connection finally leaves behind.
    orders.close();
    EXPECT_EQ(readFileBytes(settings.fileName), before);
    EXPECT_TRUE(readFileBytes(Init::LogPath()).contains("[CheckDBStruct] Structure check failed: "));
}

TEST_F(SqliteBadInput, AFailureInALaterDatabaseUndoesTheEarlierChanges)
{
    writeOlderOrders(u"ZK4CONNECT"_s);
    scratch.open(u"LENSDATAKB6"_s); // an empty file, then read-only
    DbSettings frameSettings = scratch.settings(u"LENSDATAKB6"_s);
    makeReadOnly(frameSettings);
    auto orders = scratch.open(u"ZK4CONNECT"_s);
    auto lensData = scratch.open(u"LENSDATA"_s);
    auto lens = scratch.open(u"LENSDATA6"_s);
    DbConnection frame(frameSettings);
    frame.open();

    // The orders, passed first, could be upgraded; the write-protected frame database makes the
    // check fail. SQLite takes changes of structure into its transactions, so columns, indexes and
    // new tables can all be undone.
    EXPECT_THROW(CheckDBStruct(*orders, *lensData, *lens, frame), DbError);
    EXPECT_FALSE(orders->inTransaction());
    EXPECT_FALSE(columnNames(*orders, u"AUFTRAEGE"_s).contains(u"IMPORTEDFROM"_s));
    EXPECT_FALSE(columnNames(*orders, u"ARCHIV"_s).contains(u"IMPORTEDFROM"_s));
    EXPECT_FALSE(hasIndex(*orders, u"AUFTRAEGE"_s, u"IDX_AUFTRAEGE_AUFTRAGNR"_s));
    // For a table that does not exist columnNames gives an empty list on SQLite, so this shows
    // that HEAD was not left behind.
    EXPECT_TRUE(columnNames(*lens, u"HEAD"_s).isEmpty());
    EXPECT_EQ(scalar(*orders, u"select LIEFERANT from AUFTRAEGE where AUFTNR = 1"_s).toString(), u"NORVA"_s);
}

TEST_F(SqliteBadInput, AFailureInTheSameFileUndoesTheColumnsAddedBeforeIt)
{
    auto orders = scratch.open(u"ZK4CONNECT"_s);
    orders->exec(CreateTableStatement(DbEngine::SQLite, u"AUFTRAEGE"_s, Schema::OrderColumns().mid(0, 185)));
    // ARCHIV as a view: it can be read, but no column can be added to it
    orders->exec(u"create view ARCHIV as select AUFTNR, LIEFERANT from AUFTRAEGE"_s);
    auto lensData = scratch.open(u"LENSDATA"_s);
    auto lens = scratch.open(u"LENSDATA6"_s);
    auto frame = scratch.open(u"LENSDATAKB6"_s);

    // AUFTRAEGE gets its column first, then the view refuses one. Both lie in the same file, so
    // the rollback has to take back a change that had already succeeded.
    EXPECT_THROW(CheckDBStruct(*orders, *lensData, *lens, *frame), DbError);
    EXPECT_FALSE(columnNames(*orders, u"AUFTRAEGE"_s).contains(u"IMPORTEDFROM"_s));
    // Log lines are not rolled back: the undone column of AUFTRAEGE is still listed. The view
    // offers only AUFTNR and LIEFERANT, so KOMMNR is the column at which the check stops.
    const QByteArray log = readFileBytes(Init::LogPath());
    EXPECT_TRUE(log.contains("Adding one field to table AUFTRAEGE :[IMPORTEDFROM]"));
    EXPECT_TRUE(log.contains("Adding one field to table ARCHIV :[KOMMNR]")) << "the log names the failing column";
    EXPECT_TRUE(log.contains("Structure check failed: "));
}

TEST(MySqlBadInput, ARefusedLoginSaysWhyWithoutThePassword)
{
    // A distinctive text, so that finding it in the message could not be chance.
    const QString password = u"wrong-secret-4711"_s;
    DbSettings settings = mysqlServerSettings();
    settings.userName = TestPeers::mysqlUser();
    settings.password = password;
    DbConnection connection(settings);
    try {
        connection.open();
        FAIL() << "a wrong password was accepted";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"Access denied"_s)) << error.what();
        EXPECT_TRUE(error.message().contains(u"user zk"_s)) << error.what();
        EXPECT_FALSE(error.message().contains(password)) << error.what();
    }
    EXPECT_FALSE(connection.isOpen());
}

TEST(MySqlBadInput, AServerThatIsDownOrAMissingDatabaseIsNamed)
{
    DbSettings down = mysqlServerSettings();
    // For localhost the MySQL client goes through a Unix socket. A path that does not exist fails
    // at once, whether or not a server is running.
    down.connectOptions = u"UNIX_SOCKET=/nonexistent/mysqld.sock"_s;
    DbConnection downConnection(down);
    try {
        downConnection.open();
        FAIL();
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"MySQL database"_s)) << error.what();
        EXPECT_TRUE(error.message().contains(u"/nonexistent/mysqld.sock"_s)) << error.what();
    }

    DbSettings missing = mysqlServerSettings();
    // Set directly and not through ScratchDatabases, which would create the database. Here the
    // server answers and the login works, so only the name can be at fault.
    missing.databaseName = u"no_such_zk4_database"_s;
    DbConnection missingConnection(missing);
    try {
        missingConnection.open();
        FAIL();
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"no_such_zk4_database"_s)) << error.what();
        EXPECT_TRUE(error.message().contains(u"Unknown database"_s)) << error.what();
    }
}
