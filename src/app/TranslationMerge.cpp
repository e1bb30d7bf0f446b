#include "TranslationMerge.h"

#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbStructure.h"
#include "Helpers.h"
#include "Init.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"Hauptmaske"_s;
// How long a workstation waits for another one's merge into the same server.
constexpr int kMergeLockSeconds = 300;
// MySQL: the server has gone away, the connection was lost.
const QStringList kConnectionLost = {u"2006"_s, u"2013"_s};

struct MergedTable
{
    QString name;
    QStringList keyColumns;
    // what the program reads from the server's table besides the keys
    QStringList readColumns;
};

const QList<MergedTable> &mergedTables()
{
    static const QList<MergedTable> tables = {
        {u"languages"_s, {u"languageid"_s}, {u"languagename"_s}},
        {u"translations"_s, {u"languageid"_s, u"itemid"_s}, {u"translation"_s}},
    };
    return tables;
}

const MergedTable &mergedTable(const QString &name)
{
    for (const MergedTable &table : mergedTables()) {
        if (table.name == name)
            return table;
    }
    throw std::out_of_range("no merged table");
}

// A server table of an older layout without a column the program reads
// gets no row: rows without the text would stay so (the merge never
// changes a row), while after the column is added the next start's merge
// fills them whole.
bool lacksReadColumns(const QSqlRecord &target, const MergedTable &table, const DbConnection &connection)
{
    QStringList missing;
    for (const QString &column : table.keyColumns + table.readColumns) {
        if (!target.contains(column))
            missing.append(column);
    }
    if (missing.isEmpty())
        return false;
    WriteLogAlways(kLog, connection.description() + u": table "_s + table.name + u" has no column "_s
                             + missing.join(u", "_s)
                             + u", which the program reads; nothing is imported into it until the column is added"_s);
    return true;
}

// The MySQL column definition for a column of the local file: its
// VARCHAR width kept, INTEGER as INT, everything else TEXT; a key column
// needs a width for the unique key.
QString mysqlColumnType(const QString &sqliteType, bool key)
{
    static const QRegularExpression varchar(u"^\\s*VARCHAR\\s*\\(\\s*(\\d{1,3})\\s*\\)\\s*$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = varchar.match(sqliteType);
    if (match.hasMatch() && match.captured(1).toInt() > 0 && match.captured(1).toInt() <= 255)
        return u"VARCHAR(%1)"_s.arg(match.captured(1).toInt());
    if (key)
        return u"VARCHAR(100)"_s;
    if (sqliteType.trimmed().compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0)
        return u"INT"_s;
    return u"TEXT"_s;
}

// A new shop's server: the table is made with the columns of the local
// file (names that are plain identifiers only) and a unique key on the
// columns that identify a row, so that no text is stored twice.
void createTargetTable(DbConnection &source, DbConnection &target, const MergedTable &table)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]{0,63}$"_s);
    QSqlQuery info = source.exec(u"pragma table_info("_s + table.name + u')');
    QStringList definitions;
    QStringList names;
    while (info.next()) {
        const QString name = info.value(1).toString();
        if (!identifier.match(name).hasMatch())
            continue;
        const bool key = table.keyColumns.contains(name, Qt::CaseInsensitive);
        definitions.append(u'`' + name + u"` "_s + mysqlColumnType(info.value(2).toString(), key));
        names.append(name.toLower());
    }
    for (const QString &key : table.keyColumns) {
        if (!names.contains(key))
            throw DbError(source.description() + u": table "_s + table.name + u" has no column "_s + key);
    }
    WriteLogAlways(kLog, target.description() + u": creating table "_s + table.name);
    target.exec(u"CREATE TABLE IF NOT EXISTS "_s + table.name + u" ("_s + definitions.join(u", "_s)
                + u", UNIQUE KEY ("_s + table.keyColumns.join(u", "_s) + u"))"_s);
}

// The columns of the local file that the server's table lacks (an older
// layout): named in the log, the rest is copied.
void logMissingColumns(const QSqlRecord &source, const QSqlRecord &target, const QString &table,
                       const DbConnection &connection)
{
    QStringList missing;
    for (int i = 0; i < source.count(); ++i) {
        if (!target.contains(source.fieldName(i)))
            missing.append(source.fieldName(i));
    }
    if (!missing.isEmpty())
        WriteLogAlways(kLog, connection.description() + u": table "_s + table + u" has no column "_s
                                 + missing.join(u", "_s) + u"; the other columns are imported"_s);
}

void call(const std::function<void()> &f)
{
    if (f)
        f();
}

// The columns of the source table that the target table has too, by name
// without regard to case, in the source's order.
QStringList sharedColumns(const QSqlRecord &source, const QSqlRecord &target)
{
    QStringList columns;
    for (int i = 0; i < source.count(); ++i) {
        const QString name = source.fieldName(i);
        for (int j = 0; j < target.count(); ++j) {
            if (target.fieldName(j).compare(name, Qt::CaseInsensitive) == 0) {
                columns.append(target.fieldName(j));
                break;
            }
        }
    }
    return columns;
}

// Adds the source row to the target unless the target has one with the
// same key values; true when added. Throws DbError.
bool addMissingRow(DbConnection &target, const QString &table, const QStringList &keyColumns,
                   const QStringList &columns, const QSqlRecord &row)
{
    QStringList conditions;
    QVariantList keys;
    for (const QString &key : keyColumns) {
        conditions.append(key + u"=?"_s);
        keys.append(row.value(key).toString());
    }
    QSqlQuery existing =
        target.exec(u"select 1 from "_s + table + u" where "_s + conditions.join(u" and "_s), keys);
    if (existing.next())
        return false;
    QVariantList values;
    for (const QString &column : columns)
        values.append(row.value(column).isNull() ? QVariant() : QVariant(row.value(column).toString()));
    target.exec(u"insert into "_s + table + u" ("_s + columns.join(u',') + u") values ("_s
                    + QStringList(columns.size(), u"?"_s).join(u',') + u')',
                values);
    return true;
}

// Merges one table; returns the rows added.
int mergeTable(DbConnection &source, DbConnection &target, const QString &table, const QStringList &keyColumns,
               TranslationMergeResult &result, const TranslationMergeProgress &progress, bool reportRows)
{
    const QSqlRecord targetRecord = target.database().record(table);
    const QStringList columns = sharedColumns(source.database().record(table), targetRecord);
    if (!targetRecord.isEmpty()) {
        if (lacksReadColumns(targetRecord, mergedTable(table), target)) {
            ++result.failedRows;
            return 0;
        }
        logMissingColumns(source.database().record(table), targetRecord, table, target);
    }
    int count = 0;
    if (reportRows) {
        QSqlQuery counted = source.exec(u"select count(*) from "_s + table);
        count = counted.next() ? counted.value(0).toInt() : 0;
    }
    QSqlQuery rows = source.exec(u"select * from "_s + table);
    int added = 0;
    int number = 0;
    while (rows.next()) {
        ++number;
        if (reportRows && progress.translationRow)
            progress.translationRow(number, count);
        call(progress.keepAlive);
        try {
            if (columns.isEmpty())
                throw DbError(target.description() + u": table "_s + table + u" has none of the columns"_s);
            if (addMissingRow(target, table, keyColumns, columns, rows.record()))
                ++added;
        } catch (const DbError &error) {
            // without the server no later row can be merged either
            if (kConnectionLost.contains(error.nativeCode()))
                throw;
            ++result.failedRows;
            WriteLog(kLog, u"Translation row not merged : "_s + error.message());
        }
    }
    return added;
}

} // namespace

bool TranslationMergeNeeded(const QString &programDir)
{
    const QDir dir(programDir);
    return !FilesEqual(dir.filePath(u"LANGUAGE.SQB"_s), dir.filePath(u"LANGUAGE.SQBMY"_s));
}

TranslationMergeResult MergeTranslations(DbConnection &source, DbConnection &target,
                                         const TranslationMergeProgress &progress)
{
    TranslationMergeResult result;
    // one workstation at a time: a second one starting at the same moment
    // finds every row of the first and adds none twice
    NamedServerLock lock(target, u"zk4-translations-"_s + target.settings().databaseName, kMergeLockSeconds);
    for (const MergedTable &table : mergedTables()) {
        if (target.engine() == DbEngine::MySQL && !TableExists(target, table.name))
            createTargetTable(source, target, table);
    }
    // all rows or none: a lost server leaves nothing half merged
    DbTransaction transaction(target);
    call(progress.languagesStarted);
    WriteLog(kLog, u"Checking new translations to be imported into MYSQL Server : Languages..."_s);
    result.languagesAdded = mergeTable(source, target, u"languages"_s, {u"languageid"_s}, result, progress, false);
    call(progress.translationsStarted);
    WriteLog(kLog, u"Checking new translations to be imported into MYSQL Server : Translations..."_s);
    result.translationsAdded =
        mergeTable(source, target, u"translations"_s, {u"languageid"_s, u"itemid"_s}, result, progress, true);
    transaction.commit();
    WriteLog(kLog, u"Checking new translations to be imported into MYSQL Server : DONE"_s);
    return result;
}

bool RunTranslationMerge(const QString &programDir, DbConnection &target, const TranslationMergeProgress &progress)
{
    const QDir dir(programDir);
    const QString file = dir.filePath(u"LANGUAGE.SQB"_s);
    WriteLog(kLog, u"Checking new translations to be imported into MYSQL Server..."_s);
    if (!QFileInfo(file).isFile()) {
        WriteLog(kLog, u"No translation file "_s + file + u" to import into MYSQL Server"_s);
        return false;
    }
    DbSettings settings;
    settings.fileName = file;
    settings.createIfMissing = false;
    settings.connectOptions = u"QSQLITE_OPEN_READONLY"_s;
    DbConnection source(settings);
    TranslationMergeResult result;
    try {
        source.open();
        target.open();
        result = MergeTranslations(source, target, progress);
    } catch (const DbError &error) {
        const DbError told = ExplainRefusedRight(error, target);
        WriteLogAlways(kLog, u"Translations not imported into MYSQL Server : "_s + told.message());
        // without the right to make its tables the shop would see no text
        if (told.message() != error.message())
            throw told;
        return false;
    }
    source.close();
    // the copy marks the merge as done: only when every row is on the server
    if (result.failedRows > 0) {
        WriteLogAlways(kLog, u"Translations imported into MYSQL Server except %1 rows; the import runs again at "
                             u"the next start"_s.arg(result.failedRows));
        return false;
    }
    CopyFileKeepDate(file, dir.filePath(u"LANGUAGE.SQBMY"_s));
    return true;
}

bool TranslationTablesMissing(DbConnection &target)
{
    if (target.engine() != DbEngine::MySQL)
        return false;
    if (!target.isOpen())
        target.open();
    for (const MergedTable &table : mergedTables()) {
        if (!TableExists(target, table.name))
            return true;
    }
    return false;
}
