/*
 * Imports a ZIP archive of table files into the database, replacing the rows of one data set or,
 * without a data-set id, whole tables. The archive is unpacked, checked for the required files and
 * read table by table inside one transaction; it is deleted only after the commit. TableImport
 * takes the lines of a file through the cutter into BoundRows, which the SQLite or MySQL statement
 * binds through the driver's own handle, while HEAD rows go through QtSql. Failures travel as
 * exceptions up to ImportLensDataZip, which turns DbError, IoError and BadLine into a logged
 * message and false.
 */
#include "LensDataImport.h"

#include "DbConnection.h"
#include "DbError.h"
#include "ExtractionFolder.h"
#include "Init.h"
#include "IoError.h"
#include "LensDataLines.h"
#include "MariaDbLibrary.h"
#include "TextLineReader.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <poll.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kLogModule = u"ImportLensDataZip"_s;

// No line of a table file is longer: the widest layout ends at character
// 262, and a file without line ends is refused before it fills the memory.
constexpr qint64 kMaxLineLength = 4096;

// MySQL gets the rows of a table in multi-row inserts of this many rows.
constexpr int kMySqlBatchRows = 100;

// A line of a table file that cannot be stored.
class BadLine : public std::runtime_error
{
public:
    explicit BadLine(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The values of one or more rows as they are bound: texts as UTF-8 bytes
// one after the other, whole numbers, nulls.
class BoundRows
{
public:
    // A text is an offset and a size within m_bytes; a whole number stands in `number`. An offset
    // and not a pointer is kept because m_bytes may move as it grows with later rows.
    struct Value
    {
        LensDataField::Kind kind;
        qsizetype offset;
        qsizetype size;
        qint64 number;
    };

    // Invalidates what text() returned, so it may run only when no statement still needs the rows
    // for its execution.
    void clear()
    {
        m_bytes.clear();
        m_values.clear();
        m_rows = 0;
    }
    // Appends the fields in column order and the data-set id last, where the insert built with the
    // same id has to expect it. Without an id nothing is added for it, so the row has one value
    // fewer.
    void add(const std::vector<LensDataField> &fields, QStringView sf6Id)
    {
        for (const LensDataField &field : fields) {
            if (field.kind == LensDataField::Kind::Text)
                addText(field.text);
            else
                m_values.push_back({field.kind, 0, 0, field.number});
        }
        if (!sf6Id.isEmpty())
            addText(sf6Id);
        ++m_rows;
    }
    int rows() const { return m_rows; }
    const std::vector<Value> &values() const { return m_values; }
    const char *text(const Value &value) const { return m_bytes.data() + value.offset; }

private:
    void addText(QStringView text)
    {
        const qsizetype offset = qsizetype(m_bytes.size());
        appendUtf8(text);
        m_values.push_back({LensDataField::Kind::Text, offset, qsizetype(m_bytes.size()) - offset, 0});
    }
    // One UTF-16 unit, or a surrogate pair read as one character, becomes one to four bytes.
    // U+00FC takes the two-byte branch: 0xC0 | 3 gives C3, then 0x80 | 0x3C gives BC.
    void appendUtf8(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t u = text[i].unicode();
            if (u < 0x80) {
                m_bytes.push_back(char(u));
                continue;
            }
            // A surrogate without its partner cannot be written in UTF-8 and becomes U+FFFD, the
            // bytes EF BF BD.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
                u = QChar::surrogateToUcs4(char16_t(u), text[++i].unicode());
            else if (QChar::isSurrogate(u))
                u = QChar::ReplacementCharacter;
            if (u < 0x800) {
                m_bytes.push_back(char(0xC0 | (u >> 6)));
            } else if (u < 0x10000) {
                m_bytes.push_back(char(0xE0 | (u >> 12)));
                m_bytes.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            } else {
                m_bytes.push_back(char(0xF0 | (u >> 18)));
                m_bytes.push_back(char(0x80 | ((u >> 12) & 0x3F)));
                m_bytes.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            }
            m_bytes.push_back(char(0x80 | (u & 0x3F)));
        }
    }

    std::string m_bytes;
    std::vector<Value> m_values;
    int m_rows = 0;
};

// The driver's own handle of an open connection ("sqlite3*", "MYSQL*").
template<typename Handle>
Handle *driverHandle(DbConnection &connection, const char *typeName)
{
    // The QVariant holds the pointer itself, so constData() points to that pointer. The type name
    // is compared first because the cast would take another driver's handle without notice.
    const QVariant handle = connection.database().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), typeName) == 0)
        return *static_cast<Handle *const *>(handle.constData());
    throw DbError(connection.description() + u": no "_s + QString::fromLatin1(typeName) + u" handle"_s);
}

// The client library's functions for the MySQL handle of the connection;
// a library that cannot be loaded fails the import with its reason.
const MariaDbLibrary &loadedMariaDb(DbConnection &connection)
{
    const MariaDbLibrary &api = mariaDb();
    if (!api.isLoaded())
        throw DbError(connection.description() + u": the MariaDB client library cannot be loaded: "_s + api.error);
    return api;
}

// A statement prepared on the sqlite3 handle of an open connection. Texts
// are bound as the UTF-8 bytes the file is stored in, without a copy.
class SqliteStatement
{
public:
    SqliteStatement(DbConnection &connection, const QString &sql)
        : m_db(driverHandle<sqlite3>(connection, "sqlite3*"))
    {
        const QByteArray text = sql.toUtf8();
        // A failed prepare leaves m_statement null, so there is nothing to finalize when the
        // constructor throws and the destructor does not run.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw DbError(connection.description() + u": "_s + error());
    }
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Inserts the one row of values.
    bool run(const BoundRows &row)
    {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(m_statement);
        int index = 0;
        for (const BoundRows::Value &value : row.values()) {
            ++index;
            int result = SQLITE_OK;
            switch (value.kind) {
            case LensDataField::Kind::Text:
                // SQLITE_STATIC makes SQLite use the bytes in place, so the row must not change
                // until the step below is done.
                result = sqlite3_bind_text(m_statement, index, row.text(value), int(value.size), SQLITE_STATIC);
                break;
            case LensDataField::Kind::Integer: result = sqlite3_bind_int64(m_statement, index, value.number); break;
            case LensDataField::Kind::Null: result = sqlite3_bind_null(m_statement, index); break;
            }
            if (result != SQLITE_OK)
                return false;
        }
        return sqlite3_step(m_statement) == SQLITE_DONE;
    }

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// A multi-row insert prepared once on the MySQL handle of an open
// connection (inside its transaction) and executed for every batch of its
// size: the server parses it once, and the values travel as UTF-8 bytes
// and numbers in the binary protocol.
class MySqlStatement
{
public:
    MySqlStatement(DbConnection &connection, const QString &sql)
        : m_api(loadedMariaDb(connection))
        , m_mysql(driverHandle<MYSQL>(connection, "st_mysql*"))
        , m_statement(m_api.stmtInit(m_mysql))
    {
        if (!m_statement)
            throw DbError(connection.description() + u": out of memory for a statement"_s);
        const QByteArray text = sql.toUtf8();
        if (m_api.stmtPrepare(m_statement, text.constData(), text.size()) != 0) {
            // The reason is read before the close, as it belongs to the statement. The close has
            // to happen here because an object whose constructor throws gets no destructor call.
            const QString why = error();
            m_api.stmtClose(m_statement);
            m_statement = nullptr;
            throw DbError(connection.description() + u": "_s + why);
        }
    }
    ~MySqlStatement()
    {
        // An exception in the import can leave an insert under way; it has to end before the
        // statement is closed, and its result no longer matters.
        finish();
        if (m_statement)
            m_api.stmtClose(m_statement);
    }
    MySqlStatement(const MySqlStatement &) = delete;
    MySqlStatement &operator=(const MySqlStatement &) = delete;

    bool run(const BoundRows &rows) { return bind(rows) && m_api.stmtExecute(m_statement) == 0; }

    // Sends the insert of the rows without waiting for the server, when the
    // connection can do that (else it waits); finish() waits for the end.
    // The rows stay as they are until then.
    bool start(const BoundRows &rows)
    {
        if (!bind(rows))
            return false;
        // Here the result is known at once and m_pending stays false, so the later finish()
        // returns true without waiting.
        if (!m_nonBlocking)
            return m_api.stmtExecute(m_statement) == 0;
        // A status of 0 means that the insert has already ended; otherwise its bits say what to
        // wait for. m_pending is set in both cases, since finish() is where m_result is judged.
        m_status = m_api.stmtExecuteStart(&m_result, m_statement);
        m_pending = true;
        return true;
    }
    bool finish()
    {
        if (!m_pending)
            return true;
        m_pending = false;
        const my_socket socket = m_api.getSocket(m_mysql);
        // Each round waits for the events that the library named and hands back those that came,
        // until the status is 0. If only MYSQL_WAIT_READ is set, poll() watches for POLLIN with no
        // time limit, and its arrival goes back as MYSQL_WAIT_READ.
        while (m_status != 0) {
            pollfd wait{socket, 0, 0};
            if (m_status & MYSQL_WAIT_READ)
                wait.events |= POLLIN;
            if (m_status & MYSQL_WAIT_WRITE)
                wait.events |= POLLOUT;
            if (m_status & MYSQL_WAIT_EXCEPT)
                wait.events |= POLLPRI;
            const int timeout = (m_status & MYSQL_WAIT_TIMEOUT) ? int(m_api.getTimeoutValueMs(m_mysql)) : -1;
            const int ready = poll(&wait, 1, timeout);
            int happened = 0;
            if (ready == 0)
                happened = MYSQL_WAIT_TIMEOUT;
            // An error or a hang-up counts as readable, so that the library reads the socket and
            // finds the broken connection itself.
            if (wait.revents & (POLLIN | POLLERR | POLLHUP))
                happened |= MYSQL_WAIT_READ;
            if (wait.revents & POLLOUT)
                happened |= MYSQL_WAIT_WRITE;
            if (wait.revents & POLLPRI)
                happened |= MYSQL_WAIT_EXCEPT;
            m_status = m_api.stmtExecuteCont(&m_result, m_statement, happened);
        }
        return m_result == 0;
    }
    void setNonBlocking(bool nonBlocking) { m_nonBlocking = nonBlocking; }

    QString error() const { return QString::fromUtf8(m_api.stmtError(m_statement)); }

private:
    bool bind(const BoundRows &rows)
    {
        const std::vector<BoundRows::Value> &values = rows.values();
        // stmtBindParam() takes no count and reads as many binds as the statement has parameters,
        // so a shorter array would be read past its end.
        if (values.size() != m_api.stmtParamCount(m_statement))
            return false;
        m_binds.assign(values.size(), MYSQL_BIND());
        // Both vectors get their full size before the loop, because the binds point into m_lengths
        // and are used until the execution ends. Resizing later could leave those pointers
        // dangling.
        m_lengths.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const BoundRows::Value &value = values[i];
            MYSQL_BIND &bind = m_binds[i];
            switch (value.kind) {
            case LensDataField::Kind::Text:
                m_lengths[i] = static_cast<unsigned long>(value.size);
                bind.buffer_type = MYSQL_TYPE_STRING;
                // The API wants a pointer to non-const but only reads a parameter's buffer. The
                // pointer leads into the rows, which therefore have to stay unchanged until the
                // execution ends.
                bind.buffer = const_cast<char *>(rows.text(value));
                bind.buffer_length = m_lengths[i];
                bind.length = &m_lengths[i];
                break;
            case LensDataField::Kind::Integer:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = const_cast<qint64 *>(&value.number);
                break;
            case LensDataField::Kind::Null: bind.buffer_type = MYSQL_TYPE_NULL; break;
            }
        }
        return m_api.stmtBindParam(m_statement, m_binds.data()) == 0;
    }

    // Declaration order matters: the constructor initialises m_statement from m_api and m_mysql,
    // so these two have to stand before it.
    const MariaDbLibrary &m_api;
    MYSQL *m_mysql;
    MYSQL_STMT *m_statement;
    bool m_nonBlocking = false;
    bool m_pending = false;
    int m_status = 0;
    int m_result = 0;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<unsigned long> m_lengths;
};

class TableImport
{
public:
    TableImport(DbConnection &connection, const LensDataTable &table, const LensDataImportOptions &options,
                const QString &path)
        : m_connection(connection), m_table(table), m_options(options), m_sf6Id(options.sf6Id), m_reader(path)
    {
    }

    // Replaces the data set's rows of the table (without a data set, all of
    // them) by the lines of its file; returns the number of rows inserted.
    int run()
    {
        m_reader.setMaxLineLength(kMaxLineLength);
        // Comes before the DELETE, so that an exception from opening the file ends the import
        // before this table is touched.
        m_reader.open();
        const QString table = m_connection.sqlName(u'[' + m_table.name + u']');
        // An empty id means the whole table, so its rows go whatever data set they belong to. The
        // delete runs in the caller's transaction and is not committed when a later line fails.
        if (m_sf6Id.isEmpty())
            m_connection.exec(u"DELETE FROM "_s + table);
        else
            m_connection.exec(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(table, m_connection.sqlName(u"[SF6ID]"_s)),
                              {m_sf6Id});
        // HEAD is taken out first because its refused rows are skipped one by one, which a
        // multi-row insert could not do.
        if (m_table.name == u"HEAD"_s)
            importHead();
        else if (m_connection.engine() == DbEngine::MySQL)
            importInBatches();
        else
            importRowByRow();
        return m_rows;
    }

private:
    // The next non-blank line; false at the end of the file.
    bool nextLine(QString *line)
    {
        while (m_reader.readLine(line)) {
            // Blank lines count too, so that messages name the line as an editor shows it, and
            // progress is reported for them as well.
            ++m_lineNumber;
            if (m_options.lineRead)
                m_options.lineRead(m_reader.position(), m_reader.size());
            if (!IsBlankLensDataLine(*line))
                return true;
        }
        return false;
    }

    [[noreturn]] void badLine(const QString &why) const
    {
        throw BadLine(u"%1 line %2: %3"_s.arg(m_table.fileName).arg(m_lineNumber).arg(why));
    }

    // The line named is the last one read. With MySQL the rows are sent in batches, so the refused
    // row may stand further up in the file.
    [[noreturn]] void storeFailed(const QString &why) const
    {
        // The arg() overload with several strings replaces the markers in one pass, so a %1 within
        // the database's message is left alone.
        throw DbError(u"%1: the rows of %2 (line %3) cannot be stored: %4"_s.arg(
            m_connection.description(), m_table.fileName, QString::number(m_lineNumber), why.trimmed()));
    }

    QSqlQuery prepare(const QString &sql) const
    {
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            storeFailed(query.lastError().text());
        return query;
    }

    // Cuts the line into its row and the export master's extra rows.
    void cut(LensDataLineCutter &cutter, const QString &line) const
    {
        QString why;
        if (!cutter.cut(line, &why))
            badLine(why);
    }

    // A HEAD row that the database refuses is left out.
    void importHead()
    {
        // With a data-set id, a column, a placeholder and a bound value are added: here, in the
        // VALUES part and in the loop. The three conditions have to agree.
        const QString columns = m_connection.sqlName(u"[FELDNAME]"_s) + u", "_s
                                + m_connection.sqlName(u"[FELDWERT]"_s)
                                + (m_sf6Id.isEmpty() ? QString() : u", "_s + m_connection.sqlName(u"[SF6ID]"_s));
        QSqlQuery insert = prepare(u"INSERT INTO %1 (%2) VALUES (?, ?%3)"_s.arg(
            m_connection.sqlName(u"[HEAD]"_s), columns, m_sf6Id.isEmpty() ? QString() : u", ?"_s));
        QString line;
        while (nextLine(&line)) {
            const LensDataHeadLine head = LensDataHeadLineValues(line, m_options.headValuesAsTheyStand);
            if (!head.error.isEmpty())
                badLine(head.error);
            insert.bindValue(0, head.name);
            insert.bindValue(1, head.value);
            if (!m_sf6Id.isEmpty())
                insert.bindValue(2, m_sf6Id);
            if (insert.exec())
                ++m_rows;
        }
    }

    // SQLite gets every row bound to one statement prepared on the
    // connection's own handle: QtSql's per-value bookkeeping would cost
    // several times what SQLite needs for the row.
    void importRowByRow()
    {
        SqliteStatement insert(m_connection, GetLensDataInsertHead(m_table.name, m_sf6Id)
                                                 + LensDataRowPlaceholders(m_table.name, m_sf6Id));
        LensDataLineCutter cutter(m_table, m_options.exportMaster);
        BoundRows row;
        QString line;
        while (nextLine(&line)) {
            cut(cutter, line);
            for (int i = 0; i < cutter.rowCount(); ++i) {
                // A row slot of the cutter can be empty; there is nothing to insert then.
                if (cutter.row(i).empty())
                    continue;
                row.clear();
                row.add(cutter.row(i), m_sf6Id);
                if (!insert.run(row))
                    storeFailed(insert.error());
                ++m_rows;
            }
        }
    }

    // MySQL gets the rows in inserts of at most a hundred rows; each size
    // of insert (the full one, and the one of the rest) is prepared once.
    // While the server stores one batch, the next is cut.
    void importInBatches()
    {
        const QString head = GetLensDataInsertHead(m_table.name, m_sf6Id);
        const QString row = LensDataRowPlaceholders(m_table.name, m_sf6Id);
        MYSQL *mysql = driverHandle<MYSQL>(m_connection, "st_mysql*");
        // If the library refuses the option, start() waits for the server itself, and the import
        // works in the same way without the overlap.
        const bool nonBlocking = loadedMariaDb(m_connection).options(mysql, MYSQL_OPT_NONBLOCK, nullptr) == 0;
        // Keyed by the number of rows. A file with 250 rows sends 100, 100 and 50, so two
        // statements are prepared and the first is used twice.
        std::map<int, std::unique_ptr<MySqlStatement>> statements;
        // One batch belongs to the insert under way while the other is filled; `filling` is the
        // index of the latter.
        std::array<BoundRows, 2> batches;
        int filling = 0;
        MySqlStatement *pending = nullptr;
        int pendingRows = 0;
        // Rows are counted only once the server has confirmed them. `pending` is cleared before
        // finish(), so a failed insert is not waited for again.
        const auto waitForPending = [&] {
            if (!pending)
                return;
            MySqlStatement *insert = std::exchange(pending, nullptr);
            if (!insert->finish())
                storeFailed(insert->error());
            m_rows += pendingRows;
        };
        // Starts the insert of the filled batch and turns to the other one. Waiting first also
        // frees that other batch, which the previous insert had bound, so that it can be cleared
        // and filled again.
        const auto send = [&] {
            BoundRows &batch = batches[size_t(filling)];
            if (batch.rows() == 0)
                return;
            // one statement at a time on the connection
            waitForPending();
            std::unique_ptr<MySqlStatement> &insert = statements[batch.rows()];
            if (!insert) {
                try {
                    insert = std::make_unique<MySqlStatement>(m_connection,
                                                              head + QStringList(batch.rows(), row).join(u" , \n"_s));
                } catch (const DbError &e) {
                    // Thrown again through storeFailed(), so that the message also names the table
                    // file and the line.
                    storeFailed(e.message());
                }
                insert->setNonBlocking(nonBlocking);
            }
            if (!insert->start(batch))
                storeFailed(insert->error());
            pending = insert.get();
            pendingRows = batch.rows();
            filling = 1 - filling;
            batches[size_t(filling)].clear();
        };
        LensDataLineCutter cutter(m_table, m_options.exportMaster);
        QString line;
        while (nextLine(&line)) {
            cut(cutter, line);
            for (int i = 0; i < cutter.rowCount(); ++i) {
                if (cutter.row(i).empty())
                    continue;
                batches[size_t(filling)].add(cutter.row(i), m_sf6Id);
                if (batches[size_t(filling)].rows() >= kMySqlBatchRows)
                    send();
            }
        }
        // Sends the rest, if there is one: after exactly 200 rows the batch is empty and send()
        // returns without waiting. The last insert is then ended by waitForPending(), without
        // which its rows would be neither checked nor counted.
        send();
        waitForPending();
    }

    DbConnection &m_connection;
    const LensDataTable &m_table;
    const LensDataImportOptions &m_options;
    const QString m_sf6Id;
    TextLineReader m_reader;
    int m_lineNumber = 0;
    int m_rows = 0;
};

// Returns false in each case, so that callers can log, fill `error` and leave in one statement.
bool failed(const QString &message, QString *error)
{
    WriteLogAlways(kLogModule, message);
    if (error)
        *error = message;
    return false;
}

} // namespace

bool ImportLensDataZip(const QString &archivePath, DbConnection &connection, const QString &sf6Id, QString *error)
{
    // A blank id is refused here because the overload below takes an empty id as an order to
    // replace whole tables.
    if (sf6Id.trimmed().isEmpty())
        return failed(u"No data-set id for the archive %1; nothing imported"_s.arg(archivePath), error);
    LensDataImportOptions options;
    options.sf6Id = sf6Id;
    return ImportLensDataZip(archivePath, connection, options, error);
}

bool ImportLensDataZip(const QString &archivePath, DbConnection &connection, const LensDataImportOptions &options,
                       QString *error, QString *missingTable)
{
    const QString dataSet = options.sf6Id.isEmpty() ? u"the lens catalogue"_s : u"data set "_s + options.sf6Id;
    const QFileInfo archive(archivePath);
    if (!archive.isFile())
        return failed(u"The archive %1 does not exist; nothing imported"_s.arg(archivePath), error);

    ExtractionFolder extraction(archive.absolutePath(), u"TEMP-"_s);
    if (!extraction.isValid())
        return failed(u"No extraction folder beside %1: %2"_s.arg(archivePath, extraction.errorString()), error);
    QString why;
    QStringList entries;
    if (!ExtractZipArchive(archivePath, extraction.path(), &entries, &why))
        return failed(why + u"; %1 not imported"_s.arg(dataSet), error);

    QHash<QString, QString> entryByName;
    // The upper-case key finds an entry however its name is written in the archive. Of two names
    // that differ only in case, the later one counts.
    for (const QString &entry : std::as_const(entries))
        entryByName.insert(entry.toUpper(), entry);
    // The required files are checked before the transaction begins, so an incomplete archive
    // changes nothing in the database. Other files may be missing.
    for (const LensDataTable &table : LensDataTables()) {
        if (table.required && !entryByName.contains(table.fileName)) {
            if (missingTable)
                *missingTable = table.fileName;
            return failed(u"The archive %1 lacks %2; %3 not imported"_s.arg(archivePath, table.fileName, dataSet),
                          error);
        }
    }

    const QDir folder(extraction.path());
    int rows = 0;
    try {
        // One transaction spans the tables: an exception leaves the block before commit(), so
        // tables finished earlier are not committed either.
        DbTransaction transaction(connection);
        const QList<LensDataTable> &tables = LensDataTables();
        for (int index = 0; index < tables.size(); ++index) {
            const LensDataTable &table = tables[index];
            const QString entry = entryByName.value(table.fileName);
            // A table without a file is skipped before its DELETE, so its rows stay. The callbacks
            // get the position in LensDataTables(), which then jumps over it.
            if (entry.isEmpty())
                continue;
            if (options.tableStarted)
                options.tableStarted(index, table.name);
            rows += TableImport(connection, table, options, folder.filePath(entry)).run();
            if (options.tableFinished)
                options.tableFinished(index, table.name);
        }
        transaction.commit();
    } catch (const DbError &e) {
        return failed(e.message() + u"; %1 kept as it was"_s.arg(dataSet), error);
    } catch (const IoError &e) {
        return failed(e.message() + u"; %1 kept as it was"_s.arg(dataSet), error);
    } catch (const BadLine &e) {
        return failed(u"The archive %1 cannot be imported: %2; %3 kept as it was"_s.arg(archivePath, e.message(),
                                                                                        dataSet),
                      error);
    }

    // The data is committed by now, so a failed delete is only logged and the import still counts
    // as done.
    if (!QFile::remove(archivePath))
        WriteLogAlways(kLogModule, u"The imported archive %1 cannot be deleted"_s.arg(archivePath));
    WriteLog(kLogModule, u"%1 imported from %2: %3 rows"_s.arg(dataSet, archivePath).arg(rows));
    return true;
}
