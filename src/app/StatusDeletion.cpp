/*
 * Flags the orders of one table as deleted with a single UPDATE, after the table name was checked
 * and the choice turned into a status code.
 */
#include "StatusDeletion.h"

#include "DbConnection.h"
#include "DbError.h"
#include "Schema.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace StatusDeletion {

int DeleteOrders(DbConnection &orders, const QString &table, Choice choice)
{
    // the table name is part of the statement's text: only the two order tables
    if (table != Schema::OrdersTable && table != Schema::ArchiveTable)
        throw DbError(u"Not an order table: "_s + table);
    QString status;
    switch (choice) {
    case Choice::Open:
        status = u"O"_s;
        break;
    case Choice::Sent:
        status = u"S"_s;
        break;
    case Choice::Printed:
        status = u"X"_s;
        break;
    // All leaves the status empty, which picks the statement without a WHERE below. Unknown has to
    // return before that, or it would mark the whole table.
    case Choice::All:
        break;
    case Choice::Unknown:
        return 0;
    }
    QSqlQuery query = status.isEmpty()
                          ? orders.exec(u"UPDATE "_s + table + u" SET ISDELETED=1"_s)
                          : orders.exec(u"UPDATE "_s + table + u" SET ISDELETED=1 WHERE STATUS=?"_s, {status});
    // Qt reports -1 when the count cannot be determined; that becomes 0.
    return qMax(0, query.numRowsAffected());
}

} // namespace StatusDeletion
