#include "OrderNumbers.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Schema.h"

#include <QCryptographicHash>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// How long a workstation waits for another one that is storing an order.
constexpr int kLockTimeoutSeconds = 30;

int maxOrderNumber(DbConnection &connection, const QString &table, bool lockingRead)
{
    QString sql = u"select max(AUFTNR) as Maximum from "_s + table;
    // In a MySQL transaction a locking read sees the latest committed rows,
    // whatever snapshot the transaction has read before.
    if (lockingRead && connection.engine() == DbEngine::MySQL)
        sql += u" lock in share mode"_s;
    // drawn for every stored order (an import stores many in a row): the
    // statement is kept
    const std::optional<FieldRow> row = connection.readKeptRow(sql, {});
    return row ? StrToIntSafe(row->value(0).toString()) : 0;
}

QString orderNumberLockName(const DbConnection &orders)
{
    // MySQL lock names are server-wide and at most 64 characters long.
    const QString name = u"zk4connect.auftnr."_s + orders.settings().databaseName;
    if (name.size() <= 64)
        return name;
    return u"zk4connect.auftnr."_s
        + QString::fromLatin1(
               QCryptographicHash::hash(orders.settings().databaseName.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

int GetMaxOrderNumber(DbConnection &connection, const QString &table)
{
    const QString name = Schema::TableName(SchemaDatabase::Orders, table);
    if (name.isEmpty())
        throw DbError(u"%1 is not an order table"_s.arg(table));
    return maxOrderNumber(connection, name, false);
}

int GetNextOrderNumber(DbConnection &orders)
{
    const int a = GetMaxOrderNumber(orders, Schema::OrdersTable);
    const int b = GetMaxOrderNumber(orders, Schema::ArchiveTable);
    return std::max(a, b) + 1;
}

int InsertOrderWithNextNumber(DbConnection &orders, const QVariantMap &values)
{
    const TableSchema &schema = Schema::OrderColumns();
    QStringList names{orders.sqlName(u"[AUFTNR]"_s)};
    QVariantList bound{QVariant()};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const TStrucDBRecord *column = Schema::FindColumn(schema, it.key());
        if (!column)
            throw DbError(u"%1 is not a column of the order table"_s.arg(it.key()));
        if (column->Feldname == u"[AUFTNR]"_s)
            throw DbError(u"The order number is drawn when the order is stored"_s);
        names.append(orders.sqlName(column->Feldname));
        bound.append(it.value());
    }
    QStringList placeholders(names.size(), u"?"_s);
    const QString sql = u"insert into "_s + Schema::OrdersTable + u" ("_s + names.join(u", "_s) + u") values ("_s
        + placeholders.join(u", "_s) + u')';

    DbTransaction transaction(orders, DbConnection::Transaction::Write);
    orders.holdNamedLock(orderNumberLockName(orders), kLockTimeoutSeconds);
    const int number = std::max(maxOrderNumber(orders, Schema::OrdersTable, true),
                           maxOrderNumber(orders, Schema::ArchiveTable, true))
        + 1;
    bound[0] = number;
    orders.execKept(sql, bound, [](QSqlQuery &) { return 0; });
    transaction.commit();
    return number;
}
