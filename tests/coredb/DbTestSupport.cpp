/*
 * Gives tests throwaway databases on either engine and reads their structure back in one common
 * form. On SQLite a database is a file in a temporary folder; on MySQL it is created on the local
 * server under a unique prefix, remembered and dropped when the ScratchDatabases object ends.
 * Connections opened from it should therefore be gone before it is.
 */
#include "DbTestSupport.h"

#include "DbProvider.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> scratchCounter{0};

} // namespace

// No database is named, so the connection can create and drop databases. Callers that want a
// certain one add its name.
DbSettings mysqlServerSettings()
{
    DbSettings settings;
    settings.engine = DbEngine::MySQL;
    settings.hostName = u"localhost"_s;
    settings.userName = u"root"_s;
    return settings;
}

// Process number and counter keep parallel test runs and several objects in one process apart: the
// third object of process 4242 gets the prefix t4242_3_.
ScratchDatabases::ScratchDatabases(DbEngine engine)
    : m_engine(engine),
      m_prefix(u"t%1_%2_"_s.arg(QCoreApplication::applicationPid()).arg(++scratchCounter))
{
}

ScratchDatabases::~ScratchDatabases()
{
    // On SQLite nothing is ever recorded, so no server is needed there.
    if (m_created.isEmpty())
        return;
    DbConnection server(mysqlServerSettings());
    server.open();
    for (const QString &name : m_created)
        server.exec(u"DROP DATABASE IF EXISTS `"_s + name + u'`');
}

void ScratchDatabases::createDatabase(const QString &name)
{
    if (m_engine != DbEngine::MySQL || m_created.contains(m_prefix + name))
        return;
    DbConnection server(mysqlServerSettings());
    server.open();
    server.exec(u"CREATE DATABASE `"_s + m_prefix + name + u'`');
    // Recorded only after the statement has succeeded. A second call for the same name then
    // returns early, and the destructor drops just what was made here.
    m_created.append(m_prefix + name);
}

DbSettings ScratchDatabases::settings(const QString &name)
{
    if (m_engine == DbEngine::SQLite) {
        DbSettings settings;
        settings.fileName = m_dir.filePath(name + u".SQB"_s);
        return settings;
    }
    // On MySQL asking for settings already creates the database, while a SQLite file appears only
    // when it is opened.
    createDatabase(name);
    DbSettings settings = mysqlServerSettings();
    settings.databaseName = m_prefix + name;
    return settings;
}

std::unique_ptr<DbConnection> ScratchDatabases::open(const QString &name)
{
    auto connection = std::make_unique<DbConnection>(settings(name));
    connection->open();
    return connection;
}

std::unique_ptr<DbConnection> openOrdersWithShortLockWaits(ScratchDatabases &scratch)
{
    DbSettings settings = scratch.settings(QStringLiteral("ZK4CONNECT"));
    // Makes a blocked statement fail quickly. SQLite takes its limit, 200 milliseconds, as an
    // option before opening; the MySQL limits belong to the session and can be set only
    // afterwards, in whole seconds.
    if (scratch.engine() == DbEngine::SQLite)
        settings.connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=200");
    else
        settings.connectOptions.clear();
    auto orders = std::make_unique<DbConnection>(settings);
    orders->open();
    if (scratch.engine() == DbEngine::MySQL) {
        orders->exec(QStringLiteral("SET SESSION lock_wait_timeout = 1"));
        orders->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    }
    orders->exec(CreateTableStatement(scratch.engine(), Schema::OrdersTable, Schema::OrderColumns()));
    return orders;
}

QList<std::pair<QString, QString>> columnTypes(DbConnection &connection, const QString &table)
{
    QList<std::pair<QString, QString>> columns;
    QSqlQuery query = connection.engine() == DbEngine::MySQL
        ? connection.exec(u"SHOW COLUMNS FROM "_s + table)
        : connection.exec(u"pragma table_info("_s + table + u')');
    // SHOW COLUMNS starts with name and type, while table_info puts a running number before them.
    // In both the type follows the name.
    const int nameColumn = connection.engine() == DbEngine::MySQL ? 0 : 1;
    while (query.next())
        columns.append({query.value(nameColumn).toString(), query.value(nameColumn + 1).toString().toLower()});
    return columns;
}

QStringList columnNames(DbConnection &connection, const QString &table)
{
    QStringList names;
    for (const auto &column : columnTypes(connection, table))
        names.append(column.first);
    return names;
}

QStringList schemaNames(const TableSchema &columns)
{
    QStringList names;
    // The brackets go so that the names equal those columnNames reads from a database.
    for (const TStrucDBRecord &column : columns)
        names.append(StripBrackets(column.Feldname));
    return names;
}

bool hasIndex(DbConnection &connection, const QString &table, const QString &index)
{
    QSqlQuery query = connection.engine() == DbEngine::MySQL
        ? connection.exec(u"SHOW INDEX FROM "_s + table + u" WHERE key_name = ?"_s, {index})
        : connection.exec(u"select name from sqlite_master where type = 'index' and tbl_name = ? and name = ?"_s,
                          {table, index});
    // MySQL returns one row per indexed column, so the first row already answers the question.
    return query.next();
}

QStringList catalogueIndexNames(DbConnection &connection)
{
    // The statistics view also has a row per indexed column, hence the distinct.
    QSqlQuery query = connection.engine() == DbEngine::SQLite
        ? connection.exec(u"select name from sqlite_master where type = 'index' order by name"_s)
        : connection.exec(u"select distinct index_name from information_schema.statistics where table_schema = "
                          u"database() order by index_name"_s);
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QVariant scalar(DbConnection &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = connection.exec(sql, values);
    // No row and a NULL in the first column both give a null QVariant, so a caller cannot tell
    // them apart by isNull().
    return query.next() ? query.value(0) : QVariant();
}
