#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

// The printed list of orders: which rows a choice takes, the texts of each
// order's band, and the status change after the sent orders were printed.
namespace OrderListReport {

// The lists the print dialog offers; None is the empty choice, which lists
// every row of the table, deleted ones too.
enum class Choice { All, Open, Sent, None };

// One lens line of an order's band.
struct Side
{
    QString lens;
    QString diameter;
    QString sphere;
    QString cylinder;
    QString axis;
    QString addition;
    QStringList options; // the five option names, empty ones included
};

// One order's band: line 1 and the two lens sides.
struct Row
{
    int orderNumber = 0;
    QString status;
    QString commission;
    QString commissionText;
    QString date;
    Side right;
    Side left;
};

// "%2.2f" with the locale's decimal separator: at least two characters,
// two decimals.
QString ReportNumber(double value);

// The rows of the table (AUFTRAEGE or ARCHIV) that the choice lists, in the
// table's own order. Throws DbError.
QList<Row> ReadRows(DbConnection &orders, const QString &table, Choice choice);

// Whether printing this list from this table asks to mark the sent orders
// as printed: only the sent list of the order table does.
bool AsksToMarkPrinted(const QString &table, Choice choice);

// Sets STATUS "X" on the printed orders that are still sent and not deleted
// (an order stored meanwhile, or one sent again since, is not in the list
// and stays "S"), in one transaction. Returns the number of rows changed.
// Throws DbError; nothing is changed then.
int MarkPrinted(DbConnection &orders, const QList<Row> &printed);

} // namespace OrderListReport
