/*
 * Retires old orders with SQL statements over whole sets of rows: one step marks rows of AUFTRAEGE
 * deleted, the other moves rows to ARCHIV. Both select by status and a shared date condition,
 * whose SQL depends on the engine but takes a single cut-off, so the bound values are the status
 * and then the date. RunAgeingAndArchiving drives them with the rules from the ini file, ageing
 * first. The current day is passed in, so nothing here reads the clock.
 */
#include "OrderAgeing.h"

#include "DbConnection.h"
#include "DbError.h"
#include "Init.h"
#include "Schema.h"
#include "TIniFile.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// "DATUM lies before the cut-off date", the cut-off bound to it.
QString oldOrderCondition(DbEngine engine)
{
    // Comparing as text gives date order because the rearranged value runs from year to day in
    // fixed widths: 1999-12-31 sorts before 2000-01-01.
    if (engine == DbEngine::MySQL) {
        // The date read by position as yyyy-mm-dd text: a server in strict
        // mode refuses the whole statement when a date conversion fails on
        // one row, so nothing is converted. The cut-off is the program's
        // day, as on SQLite.
        return u"(DATUM LIKE '__.__.____' OR DATUM LIKE '__/__/____') AND "
               u"CONCAT(SUBSTR(DATUM,7,4),'-',SUBSTR(DATUM,4,2),'-',SUBSTR(DATUM,1,2)) < ?"_s;
    }
    // SUBSTR counts from 1, so 31.12.1999 is rearranged to 1999-12-31. A DATUM that gives no valid
    // date makes STRFTIME return NULL; the comparison is then not true and the row stays.
    return u"(STRFTIME('%s', ?) - STRFTIME('%s', SUBSTR(DATUM,7,4)||'-'||SUBSTR(DATUM,4,2)||'-'||SUBSTR(DATUM,1,2))) > 0"_s;
}

// With today the 20th and 14 days the cut-off is the 6th: an order of the 5th is old, one of the
// 6th is not.
QVariantList oldOrderValues(int days, const QDate &today)
{
    return {today.addDays(-days).toString(u"yyyy-MM-dd"_s)};
}

// Qt reports -1 when the number of rows cannot be determined; that becomes 0 here.
int affectedRows(const QSqlQuery &query)
{
    return std::max(0, query.numRowsAffected());
}

} // namespace

AgeingRules ReadAgeingRules(const TIniFile &ini)
{
    const QString main = u"MAIN"_s;
    AgeingRules rules;
    // The last arguments apply when a key is absent and repeat the defaults in AgeingRules, so
    // change both together.
    rules.ageDays = ini.ReadInteger(main, u"Alter"_s, 14);
    rules.ageStatus = ini.ReadString(main, u"AlterStatus"_s, u"X"_s);
    rules.archiveDays = ini.ReadInteger(main, u"Archiv"_s, 45);
    rules.archiveStatus = ini.ReadString(main, u"ArchivStatus"_s, u"X"_s);
    return rules;
}

int AgeOrders(DbConnection &orders, int days, const QString &status, const QDate &today)
{
    const DbEngine engine = orders.engine();
    // the status first: the date is computed only for the rows of that status
    QVariantList values{status};
    values.append(oldOrderValues(days, today));
    QSqlQuery query = orders.exec(u"UPDATE AUFTRAEGE SET ISDELETED=1 WHERE STATUS = ? AND ISDELETED=0 AND "_s
                                      + oldOrderCondition(engine),
                                  values);
    return affectedRows(query);
}

QStringList SharedOrderColumns(DbConnection &orders)
{
    const QSqlRecord source = orders.database().record(Schema::OrdersTable);
    const QSqlRecord target = orders.database().record(Schema::ArchiveTable);
    // An unreadable table gives an empty record; going on would build an insert with no columns.
    if (source.isEmpty() || target.isEmpty())
        throw DbError(orders.description() + u": the tables AUFTRAEGE and ARCHIV cannot be read"_s);
    QStringList columns;
    for (int i = 0; i < source.count(); ++i) {
        const QString name = source.fieldName(i);
        if (name.compare(u"id"_s, Qt::CaseInsensitive) == 0)
            continue;
        bool shared = false;
        for (int j = 0; j < target.count() && !shared; ++j)
            shared = target.fieldName(j).compare(name, Qt::CaseInsensitive) == 0;
        if (shared)
            columns.append(name);
    }
    return columns;
}

int ArchiveOrders(DbConnection &orders, int days, const QString &status, const QDate &today)
{
    const DbEngine engine = orders.engine();
    // One condition and one value list serve the probe, the copy and the removal, so rows are
    // removed by the same test that copied them.
    QString where = u" WHERE STATUS = ?"_s;
    // On MySQL moved rows stay in AUFTRAEGE marked deleted, so this test keeps the next start from
    // copying them again.
    if (engine == DbEngine::MySQL)
        where += u" AND ISDELETED=0"_s;
    where += u" AND "_s + oldOrderCondition(engine);
    QVariantList values{status};
    values.append(oldOrderValues(days, today));
    // most starts find nothing to move: then neither the tables' columns
    // nor a transaction are needed
    if (!orders.exec(u"SELECT 1 FROM AUFTRAEGE"_s + where + u" LIMIT 1"_s, values).next())
        return 0;
    const QString columns = SharedOrderColumns(orders).join(u',');

    DbTransaction transaction(orders);
    QSqlQuery copy = orders.exec(
        u"INSERT INTO ARCHIV ("_s + columns + u") SELECT "_s + columns + u" FROM AUFTRAEGE"_s + where, values);
    const int copied = affectedRows(copy);
    if (engine == DbEngine::MySQL)
        orders.exec(u"UPDATE AUFTRAEGE SET ISDELETED=1"_s + where, values);
    else
        orders.exec(u"DELETE FROM AUFTRAEGE"_s + where, values);
    transaction.commit();
    return copied;
}

void RunAgeingAndArchiving(DbConnection &orders, const AgeingRules &rules, const QDate &today)
{
    // Each step has its own try, so a failed ageing does not keep the archiving from running.
    if (rules.ageDays != 0) {
        try {
            const int aged = AgeOrders(orders, rules.ageDays, rules.ageStatus, today);
            WriteLog(u"Hauptmaske"_s, u"Orders aged : %1"_s.arg(aged));
        } catch (const DbError &error) {
            WriteLogAlways(u"Hauptmaske"_s, u"Ageing of orders failed : "_s + error.message());
        }
    }
    if (rules.archiveDays != 0) {
        try {
            const int archived = ArchiveOrders(orders, rules.archiveDays, rules.archiveStatus, today);
            WriteLog(u"Hauptmaske"_s, u"Orders archived : %1"_s.arg(archived));
        } catch (const DbError &error) {
            WriteLogAlways(u"Hauptmaske"_s, u"Archiving of orders failed, nothing moved : "_s + error.message());
        }
    }
}
