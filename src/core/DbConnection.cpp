/*
 * Runs SQL on one named Qt connection to SQLite or MySQL and reports failures as DbError. open()
 * connects and tests the database; exec() makes a new statement per call, while keptQuery() and
 * readKeptRow() hold prepared statements by their SQL text until close(). On SQLite readKeptRow()
 * goes past QSqlQuery and steps the statement through the handle that open() stored. Named server
 * locks taken with holdNamedLock() belong to the open transaction and end with its commit or
 * rollback, whereas NamedServerLock holds one for the life of a scope.
 */
#include "DbConnection.h"

#include "DbError.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Numbers the connections from 1 (zk-db-1, zk-db-2). Atomic, so that objects built on different
// threads do not get the same Qt connection name.
std::atomic<int> connectionCounter{0};

// A bounded wait for a busy SQLite file (another workstation process
// writing) and for a MySQL server that does not answer.
const QString kSqliteOptions = u"QSQLITE_BUSY_TIMEOUT=10000"_s;
const QString kMySqlOptions = u"MYSQL_OPT_CONNECT_TIMEOUT=10"_s;

QString joinOptions(const QString &fixed, const QString &extra)
{
    return extra.isEmpty() ? fixed : fixed + u';' + extra;
}

// MySQL error numbers that get a message of their own.
const QString kUnknownDatabase = u"1049"_s;
const QString kIncorrectDatabaseName = u"1102"_s;

// A name as a MySQL statement quotes it.
QString quotedMySqlName(const QString &name)
{
    // A backtick within the name is doubled, so that it does not end the quoted name early.
    QString quoted = name;
    quoted.replace(u'`', u"``"_s);
    return u'`' + quoted + u'`';
}

// What the server refuses in a database name: more than 64 characters, a
// blank at the end, NUL, or a character beyond U+FFFF.
bool allowedMySqlDatabaseName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name.endsWith(u' '))
        return false;
    // With surrogates refused here, the UTF-16 units counted above are whole characters.
    for (QChar c : name) {
        if (c.isNull() || c.isSurrogate())
            return false;
    }
    return true;
}

QString statementForMessage(const QString &sql)
{
    QString text = sql.simplified();
    // 157 characters and three dots make exactly 160.
    if (text.size() > 160)
        text = text.left(157) + u"..."_s;
    return text;
}

} // namespace

DbConnection::DbConnection(DbSettings settings)
    : m_settings(std::move(settings)),
      m_connectionName(u"zk-db-%1"_s.arg(++connectionCounter))
{
}

DbConnection::~DbConnection()
{
    // The order matters: ROLLBACK needs the open connection, and Qt wants the connection closed
    // and no longer used by queries when its name is removed.
    if (m_inTransaction)
        rollback();
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString DbConnection::description() const
{
    if (m_settings.engine == DbEngine::MySQL)
        return u"MySQL database %1 on %2 (user %3)"_s.arg(m_settings.databaseName, m_settings.hostName,
                                                          m_settings.userName);
    return u"SQLite file %1"_s.arg(m_settings.fileName);
}

QSqlDatabase DbConnection::database() const
{
    // The false keeps Qt from opening the connection as a side effect of looking it up.
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3 *DbConnection::sqliteHandle() const
{
    return m_sqlite;
}

namespace {

sqlite3 *driverSqliteHandle(const QSqlDatabase &db)
{
    // The variant holds a sqlite3* by value, so constData() points to that pointer and is
    // dereferenced once. The type name is compared first, since the cast would accept any content.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

bool DbConnection::isOpen() const
{
    // only close() closes the connection, and it forgets the handle
    if (m_sqlite)
        return true;
    // Reached on MySQL, which has no stored handle, and on a SQLite connection that is closed or
    // still being tested by open().
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void DbConnection::open()
{
    if (isOpen())
        return;
    const bool mysql = m_settings.engine == DbEngine::MySQL;
    // SQLite would create a missing file on opening, so its existence has to be tested beforehand.
    if (!mysql && !m_settings.createIfMissing && !QFileInfo(m_settings.fileName).isFile())
        fail(u"the file does not exist"_s, QString());
    if (mysql && !m_settings.databaseName.isEmpty() && !allowedMySqlDatabaseName(m_settings.databaseName))
        fail(u"the server does not allow this database name (at most 64 characters, no blank at the end, "
             u"no character beyond U+FFFF); check the prefix MAIN/MY_PREFIX in ZK4.INI"_s,
             QString());
    // close() leaves the name registered with Qt, so opening again reuses that entry instead of
    // adding a second one under the same name.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? database()
        : QSqlDatabase::addDatabase(mysql ? u"QMYSQL"_s : u"QSQLITE"_s, m_connectionName);
    if (!db.isValid())
        fail(u"cannot open"_s, db.lastError().text());
    if (mysql) {
        db.setHostName(m_settings.hostName);
        db.setUserName(m_settings.userName);
        db.setPassword(m_settings.password);
        db.setDatabaseName(m_settings.databaseName);
        db.setConnectOptions(joinOptions(kMySqlOptions, m_settings.connectOptions));
    } else {
        db.setDatabaseName(m_settings.fileName);
        db.setConnectOptions(joinOptions(kSqliteOptions, m_settings.connectOptions));
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        if (mysql && error.nativeErrorCode() == kUnknownDatabase)
            fail(u"the database does not exist on the server (%1); an administrator creates it with: "
                 u"CREATE DATABASE %2 CHARACTER SET utf8mb4"_s.arg(error.databaseText().trimmed(),
                                                                  quotedMySqlName(m_settings.databaseName)),
                 QString(), error.nativeErrorCode());
        if (mysql && error.nativeErrorCode() == kIncorrectDatabaseName)
            fail(u"the server does not allow this database name; check the prefix MAIN/MY_PREFIX in ZK4.INI"_s,
                 error.text(), error.nativeErrorCode());
        fail(u"cannot open"_s, error.text(), error.nativeErrorCode());
    }

    int charBytes = 1;
    sqlite3 *handle = nullptr;
    try {
        if (mysql) {
            // Declared sizes of text columns arrive in bytes of the result
            // character set; the field readers turn them into characters.
            QSqlQuery q = exec(u"SELECT MAXLEN FROM information_schema.CHARACTER_SETS "
                               u"WHERE CHARACTER_SET_NAME = @@character_set_results"_s);
            // With utf8mb4 MAXLEN is 4, so a column of 20 characters arrives with size 80. Without
            // a usable row the factor stays 1.
            if (q.next() && q.value(0).toInt() > 0)
                charBytes = q.value(0).toInt();
        } else {
            // SQLite opens any file lazily; the first read tells whether it
            // is a database at all (it reads the file's schema, which every
            // later statement needs)
            handle = driverSqliteHandle(db);
            if (!handle)
                fail(u"cannot open"_s, u"no SQLite handle"_s);
            sqlite3_stmt *statement = nullptr;
            static constexpr char kFirstRead[] = "SELECT count(*) FROM sqlite_master";
            int result = sqlite3_prepare_v2(handle, kFirstRead, int(sizeof kFirstRead - 1), &statement, nullptr);
            // A count(*) yields one row even for an empty schema, so any result other than
            // SQLITE_ROW is a failure. Finalizing is harmless when the prepare failed, as the
            // pointer is then null.
            if (result == SQLITE_OK)
                result = sqlite3_step(statement);
            sqlite3_finalize(statement);
            if (result != SQLITE_ROW)
                fail(u"statement \"%1\" failed"_s.arg(QString::fromLatin1(kFirstRead)),
                     QString::fromUtf8(sqlite3_errmsg(handle)), QString::number(sqlite3_errcode(handle)));
        }
    } catch (const DbError &) {
        // Left open, the connection would make the next open() return at once through isOpen(),
        // without the test and without a stored handle.
        db.close();
        throw;
    }
    // Both values sit on the driver, so they stay with the Qt connection when takeOver() moves it
    // to another object.
    db.driver()->setProperty("zk_textTag", m_settings.textTag);
    db.driver()->setProperty("zk_charBytes", charBytes);
    // Stored last, so readKeptRow() gets the handle only after the file has passed its test.
    m_sqlite = handle;
}

// Moves other's open connection here and leaves other closed. The kept statements must move along,
// as they were prepared on that connection. The names are swapped, so each destructor removes the
// one its object ends up with. m_settings is not swapped: a later open() of either object uses its
// own.
void DbConnection::takeOver(DbConnection &other)
{
    if (isOpen() || !other.isOpen() || other.m_inTransaction)
        throw std::logic_error("DbConnection::takeOver needs a closed connection and an open one outside a transaction");
    // Clears whatever this side still keeps before the swap, so that other does not receive
    // statements of a dead connection.
    close();
    std::swap(m_connectionName, other.m_connectionName);
    std::swap(m_sqlite, other.m_sqlite);
    std::swap(m_kept, other.m_kept);
    std::swap(m_keptColumns, other.m_keptColumns);
    std::swap(m_keptRowStatements, other.m_keptRowStatements);
    std::swap(m_heldLocks, other.m_heldLocks);
}

void DbConnection::close()
{
    // kept statements end before their connection does
    m_kept.clear();
    m_keptColumns.clear();
    for (const auto &[sql, statement] : m_keptRowStatements)
        sqlite3_finalize(statement);
    m_keptRowStatements.clear();
    m_sqlite = nullptr;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
}

QSqlQuery DbConnection::exec(const QString &sql, const QVariantList &values)
{
    return runNew(sql, values, !values.isEmpty());
}

// A new statement on the open connection, run with its values bound:
// prepared first when it has values or is kept, else run as it is.
QSqlQuery DbConnection::runNew(const QString &sql, const QVariantList &values, bool prepared)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        fail(u"not open"_s, QString());
    QSqlQuery query(db);
    // Must be set before the statement runs. It spares Qt from caching the rows, and callers can
    // then only move forward through the result.
    query.setForwardOnly(true);
    bool ok;
    if (!prepared) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = query.exec();
        }
    }
    if (!ok)
        fail(u"statement \"%1\" failed"_s.arg(statementForMessage(sql)), query.lastError().text(),
             query.lastError().nativeErrorCode());
    return query;
}

// Returns the query kept for this SQL text, run with the new values. The reference is shared: the
// next call with the same text runs the same object again and replaces its result, so a caller
// must finish reading first.
QSqlQuery &DbConnection::keptQuery(const QString &sql, const QVariantList &values)
{
    const auto kept = m_kept.find(sql);
    if (kept != m_kept.end()) {
        QSqlQuery &query = kept->second;
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values[i]);
        if (query.exec())
            return query;
        // the statement may have ended with its connection (closed and
        // opened again past close()): prepared anew below, and a real fault
        // is reported from there
        m_kept.erase(kept);
    }
    // The column data belonged to the statement just dropped and must not be applied to its
    // successor.
    m_keptColumns.erase(sql);
    // runNew() throws before anything is inserted, so a statement that fails leaves no entry
    // behind.
    return m_kept.insert_or_assign(sql, runNew(sql, values, true)).first->second;
}

namespace {

// Binds one value by its own type, so that numbers reach SQLite as numbers and not as text.
// SQLITE_TRANSIENT makes SQLite copy texts and blobs at once, which is needed because the local
// buffers are gone on return.
int bindSqlite(sqlite3_stmt *statement, int position, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString text = value.toString();
        // as UTF-8, the files' text encoding: SQLite converts UTF-16 itself, more slowly
        if (QStringView(text).isValidUtf16()) {
            const QByteArray utf8 = text.toUtf8();
            return sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        // Text with a lone surrogate comes here, because toUtf8() would replace that unit. The
        // length is in bytes, two for each unit.
        return sqlite3_bind_text16(statement, position, text.utf16(), int(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
}

} // namespace

// Reads the first row of the result, or nothing when there is none; further rows are not looked
// at. On SQLite the statement is reset before the function returns, so the row has to be read out
// of it first.
std::optional<FieldRow> DbConnection::readKeptRow(const QString &sql, const QVariantList &values)
{
    if (sqlite3 *handle = sqliteHandle()) {
        // A reference into the map: a new text creates a null entry, which the prepare below fills
        // in place.
        sqlite3_stmt *&statement = m_keptRowStatements[sql];
        if (!statement) {
            m_keptColumns.erase(sql);
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                                   nullptr)
                != SQLITE_OK) {
                const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
                const QString code = QString::number(sqlite3_errcode(handle));
                sqlite3_finalize(statement);
                // Without this the map would keep a pointer that is no longer valid, and the next
                // call would take it for a prepared statement.
                m_keptRowStatements.erase(sql);
                fail(u"statement \"%1\" failed"_s.arg(statementForMessage(sql)), error, code);
            }
        }
        // Runs on every way out from here on, exceptions included. The reset ends the read, so
        // that the statement does not keep the file locked, and clearing the bindings keeps one
        // call's values out of the next.
        struct Reset
        {
            sqlite3_stmt *statement;
            ~Reset()
            {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
        } reset{statement};
        for (qsizetype i = 0; i < values.size(); ++i) {
            // SQLite counts parameters from 1, so values[0] goes to position 1.
            if (bindSqlite(statement, int(i + 1), values[i]) != SQLITE_OK)
                fail(u"statement \"%1\" failed"_s.arg(statementForMessage(sql)),
                     QString::fromUtf8(sqlite3_errmsg(handle)), QString::number(sqlite3_errcode(handle)));
        }
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_DONE)
            return std::nullopt;
        if (stepped != SQLITE_ROW)
            fail(u"statement \"%1\" failed"_s.arg(statementForMessage(sql)),
                 QString::fromUtf8(sqlite3_errmsg(handle)), QString::number(sqlite3_errcode(handle)));
        // The returned row is built before the Reset object is destroyed, while the statement
        // still stands on it.
        return FieldRow::FromSqliteStatement(statement, m_keptColumns[sql]);
    }
    return execKept(sql, values, [&](QSqlQuery &query) -> std::optional<FieldRow> {
        if (!query.next())
            return std::nullopt;
        return FieldRow(query, m_keptColumns[sql]);
    });
}

// For Write, BEGIN IMMEDIATE takes SQLite's write lock at once, so waiting for another writer
// happens here and not halfway through the work. MySQL starts alike for both kinds. Transactions
// do not nest, and the flag is set only once the statement has succeeded.
void DbConnection::beginTransaction(Transaction kind)
{
    if (m_inTransaction)
        fail(u"a transaction is already open"_s, QString());
    if (engine() == DbEngine::MySQL)
        exec(u"START TRANSACTION"_s);
    else
        exec(kind == Transaction::Write ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
    m_inTransaction = true;
}

void DbConnection::commit()
{
    if (!m_inTransaction)
        fail(u"no transaction to commit"_s, QString());
    try {
        exec(u"COMMIT"_s);
    } catch (const DbError &) {
        // A failed COMMIT can leave the transaction open, so it is ended here, and its locks
        // released, before the error goes on to the caller.
        rollback();
        throw;
    }
    m_inTransaction = false;
    // Released only after the commit, so that the next holder of a lock finds the committed data.
    releaseNamedLocks();
}

void DbConnection::rollback()
{
    if (!m_inTransaction)
        return;
    // Cleared first: if ROLLBACK fails, the object still counts as outside a transaction and the
    // destructor does not try again.
    m_inTransaction = false;
    try {
        exec(u"ROLLBACK"_s);
    } catch (const DbError &) {
        // the engine has already ended the transaction (a failed commit, a
        // lost connection): nothing is left to undo
    }
    releaseNamedLocks();
}

void DbConnection::holdNamedLock(const QString &name, int timeoutSeconds)
{
    // A name already held is not requested again, because MySQL counts repeated GET_LOCK calls and
    // the single release later would not free it.
    if (engine() != DbEngine::MySQL || m_heldLocks.contains(name))
        return;
    if (!m_inTransaction)
        fail(u"the lock %1 needs an open transaction"_s.arg(name), QString());
    QSqlQuery q = exec(u"SELECT GET_LOCK(?, ?)"_s, {name, timeoutSeconds});
    // GET_LOCK gives 1 when the lock is taken, 0 after the timeout and NULL on an error, which is
    // told apart here from mere waiting.
    if (!q.next() || q.value(0).isNull())
        fail(u"cannot take the lock %1"_s.arg(name), q.lastError().text());
    if (q.value(0).toInt() != 1)
        fail(u"another workstation holds the lock %1 for more than %2 s"_s.arg(name).arg(timeoutSeconds), QString());
    m_heldLocks.append(name);
}

void DbConnection::releaseNamedLocks()
{
    // The list is emptied before the first release, so a failing release leaves no name behind to
    // be taken for a held lock.
    const QStringList locks = std::exchange(m_heldLocks, {});
    for (const QString &name : locks) {
        try {
            exec(u"SELECT RELEASE_LOCK(?)"_s, {name});
        } catch (const DbError &) {
            // the server drops the locks of a lost session by itself
        }
    }
}

QString DbConnection::withoutPassword(const QString &text) const
{
    // Replacing an empty text would insert the mask between all the characters of the message.
    if (m_settings.password.isEmpty())
        return text;
    QString result = text;
    result.replace(m_settings.password, u"********"_s);
    return result;
}

// Always throws, and callers rely on that by continuing without a return. The password is masked
// in the finished message, so the driver's text is covered too.
void DbConnection::fail(const QString &what, const QString &driverText, const QString &nativeCode) const
{
    QString message = description() + u": "_s + what;
    if (!driverText.trimmed().isEmpty())
        message += u": "_s + driverText.trimmed();
    throw DbError(withoutPassword(message), nativeCode);
}

NamedServerLock::NamedServerLock(DbConnection &connection, const QString &name, int timeoutSeconds)
    : m_connection(connection), m_name(name)
{
    if (connection.engine() != DbEngine::MySQL)
        return;
    // MySQL limits lock names to 64 characters. A longer one becomes its 32-digit MD5 value, which
    // is the same on every workstation, so they still compete for one lock.
    if (m_name.size() > 64)
        m_name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex());
    QSqlQuery q = connection.exec(u"SELECT GET_LOCK(?, ?)"_s, {m_name, timeoutSeconds});
    // NULL converts to 0, so a server error throws here just as a timeout does. The message shows
    // the name as given, not its hash.
    if (!q.next() || q.value(0).toInt() != 1)
        throw DbError(connection.description()
                      + u": another workstation has held the lock %1 for more than %2 s"_s.arg(name).arg(timeoutSeconds));
    m_held = true;
}

NamedServerLock::~NamedServerLock()
{
    // Only a lock that was really taken is released, under the possibly shortened m_name it was
    // taken with.
    if (!m_held)
        return;
    try {
        m_connection.exec(u"SELECT RELEASE_LOCK(?)"_s, {m_name});
    } catch (const DbError &) {
        // the server drops the locks of a lost session by itself
    }
}
