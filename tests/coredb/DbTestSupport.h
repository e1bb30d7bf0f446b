#pragma once

#include "DbConnection.h"
#include "Schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// The databases of one test on either engine: SQLite files in a temporary
// folder, or databases on the MariaDB test server whose names begin with a
// prefix of this test's own (dropped again at the end), so that tests do
// not meet each other's tables.
class ScratchDatabases
{
public:
    explicit ScratchDatabases(DbEngine engine);
    ~ScratchDatabases();

    DbEngine engine() const { return m_engine; }
    // The folder of the SQLite files (also a program folder for tests).
    QString folder() const { return m_dir.path(); }
    // The prefix of the MySQL database names.
    QString prefix() const { return m_prefix; }

    // Settings for the database of that name: SQLite the file
    // folder/name.SQB, MySQL prefix + name (created when missing).
    DbSettings settings(const QString &name);
    std::unique_ptr<DbConnection> open(const QString &name);

    // Creates the MySQL database prefix + name (nothing on SQLite).
    void createDatabase(const QString &name);

private:
    DbEngine m_engine;
    QTemporaryDir m_dir;
    QString m_prefix;
    QStringList m_created;
};

// The orders database ZK4CONNECT with an empty orders table, opened so that
// a table another connection locks fails the statement within about a
// second (SQLite's busy time-out, MySQL's lock waits of the session).
std::unique_ptr<DbConnection> openOrdersWithShortLockWaits(ScratchDatabases &scratch);

// Settings of the MariaDB test server as user root, without a database.
DbSettings mysqlServerSettings();

// The columns of a table read back from the engine (pragma table_info,
// SHOW COLUMNS): names in order, and their types in lower case.
QStringList columnNames(DbConnection &connection, const QString &table);
QList<std::pair<QString, QString>> columnTypes(DbConnection &connection, const QString &table);
// The schema's column names without brackets.
QStringList schemaNames(const TableSchema &columns);
// Whether the table has an index of that name.
bool hasIndex(DbConnection &connection, const QString &table, const QString &index);
// The names of every index of the database, in name order.
QStringList catalogueIndexNames(DbConnection &connection);
// One value of a statement's first row.
QVariant scalar(DbConnection &connection, const QString &sql, const QVariantList &values = {});
