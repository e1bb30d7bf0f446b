/*
 * Reads order rows from one of the two order tables into plain Row values for a report and, once
 * they are printed, moves sent orders on to status X. ReadRows builds the statement and fills both
 * lens sides through readSide. AsksToMarkPrinted tells whether MarkPrinted applies to that table
 * and choice; MarkPrinted then works on the rows ReadRows returned.
 */
#include "OrderListReport.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Schema.h"

#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace OrderListReport {

namespace {

// The table name goes into the statement's text, so only the two order
// tables are accepted.
QString checkedTable(const QString &table)
{
    if (table != Schema::OrdersTable && table != Schema::ArchiveTable)
        throw DbError(u"Not an order table: "_s + table);
    return table;
}

QString numberField(const QSqlQuery &query, const QString &name)
{
    return ReportNumber(FieldAsFloat(query, name));
}

Side readSide(const QSqlQuery &query, const QString &prefix)
{
    Side side;
    side.lens = FieldAsText(query, prefix + u"GLASBEZ"_s);
    side.diameter = FieldAsText(query, prefix + u"DURCHM"_s);
    side.sphere = numberField(query, prefix + u"SPHAERE"_s);
    side.cylinder = numberField(query, prefix + u"ZYLINDER"_s);
    side.axis = FieldAsText(query, prefix + u"ACHSE"_s);
    side.addition = numberField(query, prefix + u"ADDITION"_s);
    // Appended whether or not there is text, so the position stays tied to the column: ZU1BEZ is
    // at index 0, ZU5BEZ at index 4.
    for (int i = 1; i <= 5; ++i)
        side.options.append(FieldAsText(query, prefix + u"ZU"_s + QString::number(i) + u"BEZ"_s));
    return side;
}

} // namespace

QString ReportNumber(double value)
{
    // QString::number writes a point whatever the locale, hence the replacement: 1.5 becomes
    // "1.50", then "1,50" under a German default locale.
    QString text = QString::number(value, 'f', 2);
    text.replace(u'.', QLocale().decimalPoint());
    return text.rightJustified(2, u' ');
}

QList<Row> ReadRows(DbConnection &orders, const QString &table, Choice choice)
{
    QString sql = u"SELECT * FROM "_s + checkedTable(table);
    QVariantList values;
    switch (choice) {
    case Choice::All:
        sql += u" WHERE ISDELETED=0"_s;
        break;
    case Choice::Open:
        sql += u" WHERE ISDELETED=0 AND STATUS=?"_s;
        values.append(u"O"_s);
        break;
    case Choice::Sent:
        sql += u" WHERE ISDELETED=0 AND STATUS=?"_s;
        values.append(u"S"_s);
        break;
    // Without a condition, rows marked deleted are read too.
    case Choice::None:
        break;
    }
    QSqlQuery query = orders.exec(sql, values);
    QList<Row> rows;
    while (query.next()) {
        Row row;
        row.orderNumber = FieldAsInt(query, u"AUFTNR"_s);
        row.status = FieldAsText(query, u"STATUS"_s);
        row.commission = FieldAsText(query, u"KOMMNR"_s);
        row.commissionText = FieldAsText(query, u"KOMMTEXT"_s);
        row.date = FieldAsText(query, u"DATUM"_s);
        row.right = readSide(query, u"R"_s);
        row.left = readSide(query, u"L"_s);
        rows.append(row);
    }
    return rows;
}

bool AsksToMarkPrinted(const QString &table, Choice choice)
{
    return table == Schema::OrdersTable && choice == Choice::Sent;
}

// Updates AUFTRAEGE whatever table the rows came from, so archive rows must not be passed in.
// Returns the number of orders changed.
int MarkPrinted(DbConnection &orders, const QList<Row> &printed)
{
    int changed = 0;
    DbTransaction transaction(orders);
    for (const Row &row : printed) {
        if (row.status != u"S"_s)
            continue;
        // Status is tested again in the statement because the row in memory may be outdated: an
        // order no longer at S keeps its status and isn't counted.
        QSqlQuery query = orders.exec(u"UPDATE AUFTRAEGE SET STATUS=? WHERE AUFTNR=? AND STATUS=? AND ISDELETED=0"_s,
                                      {u"X"_s, row.orderNumber, u"S"_s});
        // numRowsAffected() gives -1 when the count is unknown, which would otherwise lower the
        // total.
        changed += qMax(0, query.numRowsAffected());
    }
    transaction.commit();
    return changed;
}

} // namespace OrderListReport
