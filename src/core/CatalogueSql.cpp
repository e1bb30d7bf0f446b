#include "CatalogueSql.h"

#include "DbConnection.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

QString compared(const DbConnection &connection, const QString &column, const QString &op)
{
    // the value, not the column, is made binary: so the column's index
    // still finds the rows
    if (connection.engine() == DbEngine::MySQL)
        return column + op + u"BINARY ?"_s;
    return column + op + u'?';
}

} // namespace

QString SameText(const DbConnection &connection, const QString &column)
{
    return compared(connection, column, u" = "_s);
}

QString OtherText(const DbConnection &connection, const QString &column)
{
    return compared(connection, column, u" <> "_s);
}

QString DeliveryOrder(DbConnection &connection, const QString &table)
{
    if (connection.engine() == DbEngine::SQLite)
        return u" ORDER BY rowid"_s;
    // connection names are never reused within a run
    static QHash<QString, bool> hasId;
    const QString key = connection.database().connectionName() + u'/' + table.toUpper();
    auto found = hasId.constFind(key);
    if (found == hasId.constEnd()) {
        QSqlQuery probe = connection.exec(u"SELECT * FROM "_s + table + u" LIMIT 0"_s);
        found = hasId.insert(key, probe.record().indexOf(u"id"_s) >= 0);
    }
    return found.value() ? u" ORDER BY id"_s : QString();
}
