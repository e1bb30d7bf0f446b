#include "LensDataImport.h"

#include "DbConnection.h"
#include "DbError.h"
#include "ExtractionFolder.h"
#include "Init.h"
#include "IoError.h"
#include "LensDataLines.h"
#include "TextLineReader.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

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

// A statement prepared on the sqlite3 handle of an open connection.
class SqliteStatement
{
public:
    SqliteStatement(DbConnection &connection, const QString &sql)
    {
        const QVariant handle = connection.database().driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(handle.constData());
        if (!m_db)
            throw DbError(connection.description() + u": no SQLite handle"_s);
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw DbError(connection.description() + u": "_s + error());
    }
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool run(const QVariantList &values)
    {
        sqlite3_reset(m_statement);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values[i];
            int result;
            if (value.isNull()) {
                result = sqlite3_bind_null(m_statement, i + 1);
            } else if (value.typeId() == QMetaType::LongLong) {
                result = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
            } else {
                const QString text = value.toString();
                result = sqlite3_bind_text16(m_statement, i + 1, text.utf16(), int(text.size() * sizeof(char16_t)),
                                             SQLITE_TRANSIENT);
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
        m_reader.open();
        const QString table = m_connection.sqlName(u'[' + m_table.name + u']');
        if (m_sf6Id.isEmpty())
            m_connection.exec(u"DELETE FROM "_s + table);
        else
            m_connection.exec(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(table, m_connection.sqlName(u"[SF6ID]"_s)),
                              {m_sf6Id});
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

    [[noreturn]] void storeFailed(const QString &why) const
    {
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

    // The row of the line, followed by the extra rows of the export master.
    QList<QVariantList> rowsOf(const QString &line) const
    {
        LensDataRows rows = LensDataLineToValues(m_table.name, m_sf6Id, m_options.exportMaster, line);
        if (!rows.error.isEmpty())
            badLine(rows.error);
        QList<QVariantList> all {std::move(rows.values)};
        for (QVariantList *extra : {&rows.extraRow1, &rows.extraRow2}) {
            if (!extra->isEmpty())
                all.append(std::move(*extra));
        }
        return all;
    }

    // A HEAD row that the database refuses is left out.
    void importHead()
    {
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
        QString line;
        while (nextLine(&line)) {
            for (const QVariantList &values : rowsOf(line)) {
                if (!insert.run(values))
                    storeFailed(insert.error());
                ++m_rows;
            }
        }
    }

    void importInBatches()
    {
        const QString head = GetLensDataInsertHead(m_table.name, m_sf6Id);
        const QString row = LensDataRowPlaceholders(m_table.name, m_sf6Id);
        QList<QVariantList> batch;
        const auto send = [&] {
            if (batch.isEmpty())
                return;
            QStringList rows(batch.size(), row);
            QSqlQuery insert = prepare(head + rows.join(u" , \n"_s));
            int index = 0;
            for (const QVariantList &values : std::as_const(batch)) {
                for (const QVariant &value : values)
                    insert.bindValue(index++, value);
            }
            if (!insert.exec())
                storeFailed(insert.lastError().text());
            m_rows += int(batch.size());
            batch.clear();
        };
        QString line;
        while (nextLine(&line)) {
            batch.append(rowsOf(line));
            if (batch.size() >= kMySqlBatchRows)
                send();
        }
        send();
    }

    DbConnection &m_connection;
    const LensDataTable &m_table;
    const LensDataImportOptions &m_options;
    const QString m_sf6Id;
    TextLineReader m_reader;
    int m_lineNumber = 0;
    int m_rows = 0;
};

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
    for (const QString &entry : std::as_const(entries))
        entryByName.insert(entry.toUpper(), entry);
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
        DbTransaction transaction(connection);
        const QList<LensDataTable> &tables = LensDataTables();
        for (int index = 0; index < tables.size(); ++index) {
            const LensDataTable &table = tables[index];
            const QString entry = entryByName.value(table.fileName);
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

    if (!QFile::remove(archivePath))
        WriteLogAlways(kLogModule, u"The imported archive %1 cannot be deleted"_s.arg(archivePath));
    WriteLog(kLogModule, u"%1 imported from %2: %3 rows"_s.arg(dataSet, archivePath).arg(rows));
    return true;
}
