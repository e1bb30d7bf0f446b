#include "TranslationMerge.h"

#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"Hauptmaske"_s;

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
    const QStringList columns =
        sharedColumns(source.database().record(table), target.database().record(table));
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
    call(progress.languagesStarted);
    WriteLog(kLog, u"Checking new translations to be imported into MYSQL Server : Languages..."_s);
    result.languagesAdded = mergeTable(source, target, u"languages"_s, {u"languageid"_s}, result, progress, false);
    call(progress.translationsStarted);
    WriteLog(kLog, u"Checking new translations to be imported into MYSQL Server : Translations..."_s);
    result.translationsAdded =
        mergeTable(source, target, u"translations"_s, {u"languageid"_s, u"itemid"_s}, result, progress, true);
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
    try {
        source.open();
        target.open();
        MergeTranslations(source, target, progress);
    } catch (const DbError &error) {
        WriteLogAlways(kLog, u"Translations not imported into MYSQL Server : "_s + error.message());
        return false;
    }
    source.close();
    CopyFileKeepDate(file, dir.filePath(u"LANGUAGE.SQBMY"_s));
    return true;
}
