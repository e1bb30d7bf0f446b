#pragma once

#include "DbProvider.h"
#include "FieldReaders.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// Where a connection goes. SQLite uses the file name; MySQL the host, the
// user, the password and the database name.
struct DbSettings
{
    DbEngine engine = DbEngine::SQLite;
    QString fileName;
    QString hostName;
    QString userName;
    QString password;
    QString databaseName;
    // How MySQL text arrives: 0, the columns hold UTF-8 bytes to decode;
    // any other value, the text is used as the server returns it. SQLite
    // readers do not look at it.
    int textTag = 0;
    // SQLite: whether opening a missing file creates it; when not, the
    // missing file is reported.
    bool createIfMissing = true;
    // Extra driver options ("KEY=value;..."), added to the ones the
    // connection always sets.
    QString connectOptions;
};

// One database connection of the program on either engine.
//
// Every statement goes through exec(), which binds its values and throws
// DbError on failure; the error text names the database and never holds
// the password. The text tag is also kept on the driver,
// so that the field readers can tell them from a query alone.
class DbConnection
{
public:
    enum class Transaction {
        Write,    // SQLite BEGIN IMMEDIATE (takes the write lock at once); MySQL START TRANSACTION
        Deferred, // SQLite BEGIN (the write lock comes with the first change); MySQL START TRANSACTION
    };

    explicit DbConnection(DbSettings settings);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Opens the connection and makes sure the other side is a database of
    // the engine; throws DbError. Opening an open connection does nothing.
    // A MySQL database that does not exist is reported with the statement
    // that creates it; a name the server would refuse is reported before
    // connecting.
    void open();
    void close();
    bool isOpen() const;
    // Takes over the open connection of another object to the same
    // database, with its kept statements, instead of opening one of its
    // own; the other is left closed. Throws std::logic_error when this one
    // is open, the other is not or is inside a transaction.
    void takeOver(DbConnection &other);

    DbEngine engine() const { return m_settings.engine; }
    int textTag() const { return m_settings.textTag; }
    const DbSettings &settings() const { return m_settings; }
    // "SQLite file /x/ZK4CONNECT.SQB" or "MySQL database ZK4CONNECT on localhost (user root)".
    QString description() const;
    QSqlDatabase database() const;
    // The SQLite library's own handle of an open SQLite connection, for the
    // few readers that need no QtSql values; nullptr otherwise.
    sqlite3 *sqliteHandle() const;

    // Runs one statement with its values bound in order; a query that
    // returns rows is positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});

    // Runs a read that this connection runs many times with other values
    // (a text looked up for every caption): the statement is prepared once
    // and kept until the connection closes. `read` takes what it needs from
    // the rows; the statement is reset afterwards, so that no read stays
    // open between two runs. Throws DbError as exec() does.
    template <typename Read>
    auto execKept(const QString &sql, const QVariantList &values, Read read)
    {
        QSqlQuery &query = keptQuery(sql, values);
        struct Reset
        {
            QSqlQuery &query;
            ~Reset() { query.finish(); }
        } reset{query};
        return read(query);
    }

    // The first row of a read kept as execKept keeps it (a row by its key,
    // read again and again), its values taken; none when there is no row.
    // The names of the statement's columns are kept with the statement.
    std::optional<FieldRow> readKeptRow(const QString &sql, const QVariantList &values);

    // A bracketed schema name in this engine's form.
    QString sqlName(const QString &bracketedName) const { return SqlName(engine(), bracketedName); }

    void beginTransaction(Transaction kind = Transaction::Write);
    // Commit and rollback also release the named locks taken since the
    // transaction began.
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // MySQL: takes the server-wide named lock, waiting at most the given
    // time, and holds it until the transaction ends (throws DbError when it
    // cannot be had). SQLite has no named locks: its write transaction is
    // the lock, so this does nothing there.
    void holdNamedLock(const QString &name, int timeoutSeconds);

private:
    [[noreturn]] void fail(const QString &what, const QString &driverText,
                           const QString &nativeCode = QString()) const;
    QString withoutPassword(const QString &text) const;
    void releaseNamedLocks();
    QSqlQuery runNew(const QString &sql, const QVariantList &values, bool prepared);
    QSqlQuery &keptQuery(const QString &sql, const QVariantList &values);

    DbSettings m_settings;
    QString m_connectionName;
    bool m_inTransaction = false;
    QStringList m_heldLocks;
    // the statements of execKept, by their text
    std::map<QString, QSqlQuery> m_kept;
    // the columns of the kept statements that readKeptRow read, by their text
    std::map<QString, std::shared_ptr<const FieldRow::Columns>> m_keptColumns;
    // SQLite: readKeptRow's statements, prepared through the library itself
    // (the Qt driver describes every column anew at each run of a statement)
    std::map<QString, sqlite3_stmt *> m_keptRowStatements;
    // SQLite: the library's handle while the connection is open
    sqlite3 *m_sqlite = nullptr;
};

// One unit of work in a transaction. The constructor begins it, unless the
// connection is inside a transaction already: then the work joins the
// caller's transaction, and commit() and the roll-back are the caller's.
// A transaction of its own that is left without commit(), by an exception
// or a return, is rolled back.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &connection, DbConnection::Transaction kind = DbConnection::Transaction::Write)
        : m_connection(connection)
        , m_own(!connection.inTransaction())
    {
        if (m_own)
            m_connection.beginTransaction(kind);
    }
    ~DbTransaction()
    {
        if (m_own)
            m_connection.rollback();
    }
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    void commit()
    {
        if (m_own)
            m_connection.commit();
    }

private:
    DbConnection &m_connection;
    bool m_own;
};

// A server-wide named lock held for a scope, outside any transaction (a
// step that creates tables, which MySQL commits by itself). The name is
// hashed when it is longer than the server allows. SQLite has no named
// locks: there this does nothing. Throws DbError when the lock cannot be
// had within the time.
class NamedServerLock
{
public:
    NamedServerLock(DbConnection &connection, const QString &name, int timeoutSeconds);
    ~NamedServerLock();
    NamedServerLock(const NamedServerLock &) = delete;
    NamedServerLock &operator=(const NamedServerLock &) = delete;

private:
    DbConnection &m_connection;
    QString m_name;
    bool m_held = false;
};
