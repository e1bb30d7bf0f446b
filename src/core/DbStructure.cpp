#include "DbStructure.h"

#include "DbConnection.h"
#include "DbError.h"
#include "Init.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cstring>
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
    // SQLite names the columns of a statement once it is prepared: no row
    // is read and no field values are made (the check runs at every start,
    // over every table of four files)
    if (sqlite3 *db = connection.sqliteHandle()) {
        const QByteArray sql = (u"select * from "_s + table).toUtf8();
        sqlite3_stmt *statement = nullptr;
        const bool prepared =
            sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) == SQLITE_OK;
        QStringList names;
        if (prepared) {
            const int count = sqlite3_column_count(statement);
            names.reserve(count);
            // as QtSql names them: without double quotes
            for (int i = 0; i < count; ++i)
                names.append(QString::fromUtf8(sqlite3_column_name(statement, i)).remove(u'"'));
        }
        sqlite3_finalize(statement);
        if (prepared)
            return names;
        // a missing table is reported as below
    }
    QSqlQuery query = connection.exec(u"select * from "_s + table + u" limit 1"_s);
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

// MySQL error numbers of a refused right: a statement (CREATE, ALTER,
// INDEX) denied on a table, and the database refused to the user.
const QString kCommandDenied = u"1142"_s;
const QString kDatabaseDenied = u"1044"_s;
// How long a workstation waits for another one's check on the same server.
constexpr int kStructureLockSeconds = 120;

// The tables one check created on MySQL, where every statement takes
// effect at once: dropped again when the check fails later, so that a
// refused right leaves no half-made set of tables behind. The check holds
// the server's structure lock, so no other workstation uses them yet.
class CreatedTables
{
public:
    void add(DbConnection &connection, const QString &table)
    {
        if (connection.engine() == DbEngine::MySQL)
            m_tables.append({&connection, table});
    }

    void dropAll()
    {
        for (auto it = m_tables.crbegin(); it != m_tables.crend(); ++it) {
            try {
                it->first->exec(u"DROP TABLE IF EXISTS "_s + it->second);
            } catch (const DbError &error) {
                WriteLogAlways(kLogModule, u"The table made by the failed check stays: "_s + error.message());
            }
        }
        m_tables.clear();
    }

private:
    QList<std::pair<DbConnection *, QString>> m_tables;
};

// The field names of the table, or nothing when the table does not exist.
// Any other failure to read it reaches the caller.
std::optional<QStringList> openTable(DbConnection &connection, const QString &table)
{
    try {
        return fieldNames(connection, table);
    } catch (const DbError &) {
        if (TableExists(connection, table))
            throw;
        return std::nullopt;
    }
}

// What one statement per database tells of its tables and indexes, read
// once before the check looks at them: on MySQL every statement is a round
// trip to the server, and reading each table and index by itself took some
// sixty of them at every start. A table or index found here under its exact
// name is there (a table with these fields); anything not found is looked
// at by itself as before, so every repair takes the same way.
class KnownStructure
{
public:
    explicit KnownStructure(DbConnection &connection)
        : m_mysql(connection.engine() == DbEngine::MySQL)
    {
        if (sqlite3 *db = connection.sqliteHandle()) {
            readSqliteMaster(db);
            return;
        }
        try {
            if (connection.engine() == DbEngine::MySQL) {
                QSqlQuery columns =
                    connection.exec(u"select table_name, column_name from information_schema.columns "
                                    u"where table_schema = database() order by table_name, ordinal_position"_s);
                while (columns.next())
                    m_fields[columns.value(0).toString()].append(columns.value(1).toString());
                QSqlQuery indexes = connection.exec(u"select table_name, index_name from information_schema.statistics "
                                                    u"where table_schema = database()"_s);
                while (indexes.next())
                    m_indexes.insert(indexKey(indexes.value(0).toString(), indexes.value(1).toString()));
            } else {
                QSqlQuery indexes = connection.exec(u"select name from sqlite_master where type = 'index'"_s);
                while (indexes.next())
                    m_indexes.insert(indexes.value(0).toString());
            }
        } catch (const DbError &) {
            // nothing known: each table and index is looked at by itself
            m_fields.clear();
            m_indexes.clear();
        }
    }

    // The table's fields in their order, when the table was found.
    std::optional<QStringList> fields(const QString &table) const
    {
        const auto found = m_fields.constFind(table);
        if (found == m_fields.cend())
            return std::nullopt;
        return *found;
    }

    bool hasIndex(const TIndexDBRecord &index) const
    {
        return m_indexes.contains(m_mysql ? indexKey(index.Tablename, index.IndexName) : index.IndexName);
    }

    // SQLite: the table, under its exact name, was made by this check with
    // the schema's columns (the text SQLite keeps of it says so).
    bool madeWithColumns(const QString &table, const TableSchema &schema) const
    {
        const auto found = m_createText.constFind(table);
        return found != m_createText.cend() && MadeWithSchemaColumns(*found, table, schema);
    }

private:
    static QString indexKey(const QString &table, const QString &index) { return table + u'\n' + index; }

    // The names of the indexes and the statements of the tables, from one
    // read of the file's schema table through SQLite itself.
    void readSqliteMaster(sqlite3 *db)
    {
        static constexpr char kSql[] = "select type, name, sql from sqlite_master where type in ('table', 'index')";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, kSql, int(sizeof kSql - 1), &statement, nullptr) == SQLITE_OK) {
            int stepped;
            while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto text = [statement](int column) {
                    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                             sqlite3_column_bytes(statement, column));
                };
                const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
                if (type && std::strcmp(type, "index") == 0)
                    m_indexes.insert(text(1));
                else
                    m_createText.insert(text(1), text(2));
            }
            if (stepped != SQLITE_DONE) {
                // nothing known: each table and index is looked at by itself
                m_indexes.clear();
                m_createText.clear();
            }
        }
        sqlite3_finalize(statement);
    }

    QHash<QString, QStringList> m_fields;
    QSet<QString> m_indexes;
    QHash<QString, QString> m_createText;
    bool m_mysql = false;
};

// The table's field names as found above, else as openTable reads them.
std::optional<QStringList> knownOrOpenTable(const KnownStructure &known, DbConnection &connection,
                                            const QString &table)
{
    if (std::optional<QStringList> fields = known.fields(table))
        return fields;
    return openTable(connection, table);
}

// The schema's name of the column without its brackets, as a view of it
// (the check runs at every start, over every column of every table); none
// for a name not in brackets, which no table has.
std::optional<QStringView> bareName(const TStrucDBRecord &column)
{
    const QStringView name(column.Feldname);
    if (name.size() < 2 || !name.startsWith(u'[') || !name.endsWith(u']'))
        return std::nullopt;
    return name.sliced(1, name.size() - 2);
}

// The column exists when a field of the table, put in brackets, is the
// schema's name, without regard to case: neither engine tells column names
// apart by case, and would refuse to add the column a second time.
bool hasColumn(const QStringList &fields, const TStrucDBRecord &column)
{
    const std::optional<QStringView> bare = bareName(column);
    if (!bare)
        return false;
    for (const QString &field : fields) {
        if (field.compare(*bare, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// SQLite: the table exists and has every column of the schema, asked of
// the schema SQLite keeps parsed (column names match there without regard
// to case, as SQLite's own). Preparing a statement on each table instead
// costs more than all the rest of the check, which runs at every start
// over every table of four files. False also when it cannot be told: the
// table is then read and checked in full.
bool sqliteHasAllColumns(DbConnection &connection, const QString &table, const TableSchema &schema)
{
    sqlite3 *db = connection.sqliteHandle();
    if (!db)
        return false;
    const QByteArray tableName = table.toUtf8();
    if (sqlite3_table_column_metadata(db, "main", tableName.constData(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
        return false;
    for (const TStrucDBRecord &column : schema) {
        const std::optional<QStringView> bare = bareName(column);
        if (!bare)
            return false;
        if (sqlite3_table_column_metadata(db, "main", tableName.constData(), bare->toUtf8().constData(), nullptr,
                                          nullptr, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

// MySQL: the leading auto-increment key that the program's MySQL tables
// carry (the order list and the archive copy leave it out by name).
void addMySqlId(DbConnection &connection, const QString &table)
{
    connection.exec(u"alter table "_s + table + u" ADD COLUMN id INT AUTO_INCREMENT PRIMARY KEY FIRST"_s);
}

bool checkOrderTable(DbConnection &connection, const KnownStructure &known, const QString &table,
                     CreatedTables &created)
{
    const TableSchema &schema = Schema::Columns(SchemaDatabase::Orders, table);
    if (known.madeWithColumns(table, schema) || sqliteHasAllColumns(connection, table, schema))
        return false;
    const std::optional<QStringList> fields = knownOrOpenTable(known, connection, table);
    if (!fields) {
        WriteLogAlways(kLogModule, u"Creating table "_s + table);
        connection.exec(CreateTableStatement(connection.engine(), table, schema));
        created.add(connection, table);
        if (connection.engine() == DbEngine::MySQL)
            addMySqlId(connection, table);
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

void checkIndexes(DbConnection &connection, const KnownStructure &known, const QList<TIndexDBRecord> &indexes)
{
    for (const TIndexDBRecord &index : indexes) {
        if (known.hasIndex(index))
            continue;
        QSqlQuery query = connection.engine() == DbEngine::MySQL
            ? connection.exec(u"show index from "_s + index.Tablename + u" where key_name = ?"_s, {index.IndexName})
            : connection.exec(u"select * from sqlite_master where type = 'index' and name = ?"_s, {index.IndexName});
        if (!query.next())
            connection.exec(CreateIndexStatement(connection.engine(), index));
    }
}

void checkCatalogue(DbConnection &connection, const KnownStructure &known, SchemaDatabase database,
                    CreatedTables &created)
{
    for (const QString &table : Schema::Tables(database)) {
        const TableSchema &schema = Schema::Columns(database, table);
        if (known.madeWithColumns(table, schema) || sqliteHasAllColumns(connection, table, schema))
            continue;
        std::optional<QStringList> fields = knownOrOpenTable(known, connection, table);
        if (!fields) {
            connection.exec(CreateTableStatement(connection.engine(), table, schema));
            created.add(connection, table);
            if (connection.engine() == DbEngine::MySQL)
                addMySqlId(connection, table);
            fields = fieldNames(connection, table);
        } else if (connection.engine() == DbEngine::MySQL && database == SchemaDatabase::CompleteFrame
                   && !fields->contains(u"id"_s, Qt::CaseInsensitive)) {
            // the complete-frame tables are read in their delivery order too,
            // which MySQL keeps only in the id column (ids follow the order
            // in which the rows went in)
            addMySqlId(connection, table);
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

bool MadeWithSchemaColumns(QStringView text, const QString &table, const TableSchema &columns)
{
    // compared unit by unit (Qt's startsWith weighs the case rules first,
    // and this runs for every column of every table at each start)
    const auto take = [&text](QStringView piece) {
        if (text.size() < piece.size()
            || std::memcmp(text.data(), piece.data(), size_t(piece.size()) * sizeof(QChar)) != 0)
            return false;
        text = text.sliced(piece.size());
        return true;
    };
    // between two columns: the "," that starts each later line of the
    // statement, or what ALTER TABLE writes before a column it adds
    const auto takeSeparator = [&take] { return take(u"\n, ") || take(u"\n,") || take(u", "); };
    if (columns.isEmpty() || !take(u"CREATE TABLE [") || !take(table) || !take(u"] (\n"))
        return false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const TStrucDBRecord &column = columns.at(i);
        if (i > 0 && !takeSeparator())
            return false;
        if (!take(column.Feldname) || !take(u" ") || !take(column.Feldtyp))
            return false;
        if (column.Standardwert == u"NULL"_s ? !take(u" NULL")
                                             : !(take(u" DEFAULT '") && take(column.Standardwert) && take(u"'")))
            return false;
    }
    // the statement's end, or columns of the shop's own added after these
    return text == u"\n)" || text == u")" || takeSeparator();
}

bool TableExists(DbConnection &connection, const QString &table)
{
    if (connection.engine() == DbEngine::MySQL) {
        // kept: the start asks it of several tables, and on a server each
        // new statement is prepared and closed in round trips of their own
        return connection.execKept(u"select table_name from information_schema.tables "
                                   u"where table_schema = database() and table_name = ?"_s,
                                   {table}, [](QSqlQuery &query) { return query.next(); });
    }
    // SQLite's parsed schema knows a table without a statement (it too
    // finds tables without regard to case, and no view); a table it does
    // not know is asked for below, where a file that cannot be read fails
    if (sqlite3 *db = connection.sqliteHandle()) {
        if (sqlite3_table_column_metadata(db, "main", table.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr)
            == SQLITE_OK)
            return true;
    }
    QSqlQuery query =
        connection.exec(u"select name from sqlite_master where type = 'table' and name = ? collate nocase"_s, {table});
    return query.next();
}

DbError ExplainRefusedRight(const DbError &error, const DbConnection &connection)
{
    if (connection.engine() != DbEngine::MySQL
        || (error.nativeCode() != kCommandDenied && error.nativeCode() != kDatabaseDenied))
        return error;
    const DbSettings &s = connection.settings();
    return DbError(connection.description()
                       + u": the user %1 may not create or change the tables of this database. An administrator "
                         u"grants it with: GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, DROP ON `%2`.* "
                         u"TO '%1'  (server: %3)"_s
                             .arg(s.userName, QString(s.databaseName).replace(u'`', u"``"_s),
                                  error.message().section(u" failed: "_s, -1)),
                   error.nativeCode());
}

bool CheckDBStruct(DbConnection &orders, DbConnection & /*oldLensData*/, DbConnection &lensCatalogue,
                   DbConnection &completeFrame)
{
    DbConnection *current = &orders;
    try {
        // one workstation at a time checks and makes the tables of this set
        NamedServerLock lock(orders, u"zk4-structure-"_s + orders.settings().databaseName, kStructureLockSeconds);
        CreatedTables created;
        try {
            CheckTransactions transactions;
            transactions.begin(orders);
            transactions.begin(lensCatalogue);
            transactions.begin(completeFrame);

            const KnownStructure knownOrders(orders);
            bool changed = checkOrderTable(orders, knownOrders, Schema::OrdersTable, created);
            changed = checkOrderTable(orders, knownOrders, Schema::ArchiveTable, created) || changed;
            checkIndexes(orders, knownOrders, Schema::OrderIndexes());
            current = &lensCatalogue;
            const KnownStructure knownLenses(lensCatalogue);
            checkCatalogue(lensCatalogue, knownLenses, SchemaDatabase::LensCatalogue, created);
            checkIndexes(lensCatalogue, knownLenses, Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue));
            current = &completeFrame;
            const KnownStructure knownFrames(completeFrame);
            checkCatalogue(completeFrame, knownFrames, SchemaDatabase::CompleteFrame, created);
            checkIndexes(completeFrame, knownFrames, Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame));

            transactions.commitAll();
            return changed;
        } catch (const DbError &) {
            created.dropAll();
            throw;
        }
    } catch (const DbError &error) {
        const DbError told = ExplainRefusedRight(error, *current);
        WriteLogAlways(kLogModule, u"Structure check failed: "_s + told.message());
        throw told;
    }
}
