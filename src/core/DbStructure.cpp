#include "DbStructure.h"

#include "DbConnection.h"
#include "DbError.h"
#include "Init.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <QSqlRecord>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kLogModule = u"CheckDBStruct"_s;

// The SQLite transactions of one check: begun before the first statement,
// committed together at the end, rolled back when anything fails.
class CheckTransactions
{
public:
    void begin(DbConnection &connection)
    {
        if (connection.engine() != DbEngine::SQLite || connection.inTransaction())
            return;
        connection.beginTransaction(DbConnection::Transaction::Deferred);
        m_open.append(&connection);
    }

    void commitAll()
    {
        while (!m_open.isEmpty()) {
            DbConnection *connection = m_open.takeFirst();
            connection->commit();
        }
    }

    ~CheckTransactions()
    {
        for (DbConnection *connection : m_open)
            connection->rollback();
    }

private:
    QList<DbConnection *> m_open;
};

QStringList fieldNames(DbConnection &connection, const QString &table)
{
    QSqlQuery query = connection.exec(u"select * from "_s + table + u" limit 1"_s);
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

bool tableExists(DbConnection &connection, const QString &table)
{
    QSqlQuery query = connection.engine() == DbEngine::MySQL
        ? connection.exec(u"select table_name from information_schema.tables "
                          u"where table_schema = database() and table_name = ?"_s,
                          {table})
        : connection.exec(u"select name from sqlite_master where type = 'table' and name = ? collate nocase"_s,
                          {table});
    return query.next();
}

// The field names of the table, or nothing when the table does not exist.
// Any other failure to read it reaches the caller.
std::optional<QStringList> openTable(DbConnection &connection, const QString &table)
{
    try {
        return fieldNames(connection, table);
    } catch (const DbError &) {
        if (tableExists(connection, table))
            throw;
        return std::nullopt;
    }
}

// The column exists when a field of the table, put in brackets, is the
// schema's name exactly.
bool hasColumn(const QStringList &fields, const TStrucDBRecord &column)
{
    for (const QString &field : fields) {
        if (u'[' + field + u']' == column.Feldname)
            return true;
    }
    return false;
}

bool checkOrderTable(DbConnection &connection, const QString &table)
{
    const TableSchema &schema = Schema::Columns(SchemaDatabase::Orders, table);
    const std::optional<QStringList> fields = openTable(connection, table);
    if (!fields) {
        WriteLogAlways(kLogModule, u"Creating table "_s + table);
        connection.exec(CreateTableStatement(connection.engine(), table, schema));
        return true;
    }
    bool added = false;
    for (const TStrucDBRecord &column : schema) {
        if (hasColumn(*fields, column))
            continue;
        WriteLogAlways(kLogModule, u"Adding one field to table %1 :%2"_s.arg(table, column.Feldname));
        connection.exec(AddColumnStatement(connection.engine(), table, column));
        added = true;
    }
    return added;
}

void checkOrderIndexes(DbConnection &connection)
{
    for (const TIndexDBRecord &index : Schema::OrderIndexes()) {
        QSqlQuery query = connection.engine() == DbEngine::MySQL
            ? connection.exec(u"show index from "_s + index.Tablename + u" where key_name = ?"_s, {index.IndexName})
            : connection.exec(u"select * from sqlite_master where type = 'index' and name = ?"_s, {index.IndexName});
        if (!query.next())
            connection.exec(CreateIndexStatement(connection.engine(), index));
    }
}

void checkCatalogue(DbConnection &connection, SchemaDatabase database)
{
    for (const QString &table : Schema::Tables(database)) {
        const TableSchema &schema = Schema::Columns(database, table);
        std::optional<QStringList> fields = openTable(connection, table);
        if (!fields) {
            connection.exec(CreateTableStatement(connection.engine(), table, schema));
            if (connection.engine() == DbEngine::MySQL && database == SchemaDatabase::LensCatalogue)
                connection.exec(u"alter table "_s + table + u" ADD COLUMN id INT AUTO_INCREMENT PRIMARY KEY FIRST"_s);
            fields = fieldNames(connection, table);
        }
        // all missing columns of the table are added after its check
        QStringList statements;
        for (const TStrucDBRecord &column : schema) {
            if (!hasColumn(*fields, column))
                statements.append(AddColumnStatement(connection.engine(), table, column));
        }
        for (const QString &statement : statements)
            connection.exec(statement);
    }
}

} // namespace

bool CheckDBStruct(DbConnection &orders, DbConnection & /*oldLensData*/, DbConnection &lensCatalogue,
                   DbConnection &completeFrame)
{
    try {
        CheckTransactions transactions;
        transactions.begin(orders);
        transactions.begin(lensCatalogue);
        transactions.begin(completeFrame);

        bool changed = checkOrderTable(orders, Schema::OrdersTable);
        changed = checkOrderTable(orders, Schema::ArchiveTable) || changed;
        checkOrderIndexes(orders);
        checkCatalogue(lensCatalogue, SchemaDatabase::LensCatalogue);
        checkCatalogue(completeFrame, SchemaDatabase::CompleteFrame);

        transactions.commitAll();
        return changed;
    } catch (const DbError &error) {
        WriteLogAlways(kLogModule, u"Structure check failed: "_s + error.message());
        throw;
    }
}
