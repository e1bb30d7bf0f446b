/*
 * Carries the data of an older installation into SQLite. run() is the single entry and turns
 * exceptions into an error text; runSteps fixes the order: databases and tables first, then
 * orders, then lens lists, since the transfers insert into tables that must exist. Each dBASE file
 * goes the same way: open and check, copy row by row in one transaction, close, then
 * commitWithRename. An IoError from opening or checking ends in refuse() and skips that file,
 * while other exceptions travel up to run(). The new file name is what marks a finished transfer,
 * so a later run does not find the file again.
 */
#include "OldDataConversion.h"

#include "Clock.h"
#include "ConversionSchema.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbfTable.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "MessageBox.h"
#include "OldFileFolder.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString kLogTag = u"Convert"_s;
const QString kMigratedSuffix = u".migrated"_s;

// The eight older lens lists in the order they are converted.
const QStringList kLensLists
    = { u"GLHEAD"_s, u"GLBESCH"_s, u"GLZUSCH"_s, u"GLWIRK"_s, u"GLTYP"_s, u"GLFARB"_s, u"GLKOMBI"_s, u"GLPREIS"_s };

DbSettings sqliteFile(const QString &file)
{
    DbSettings settings;
    settings.engine = DbEngine::SQLite;
    settings.fileName = file;
    return settings;
}

// A table counts as there when it can be read, whatever stops it otherwise.
bool tableOpens(DbConnection &connection, const QString &table)
{
    try {
        // LIMIT 0 fetches no rows, but the statement still fails when the table is missing.
        connection.exec(u"SELECT * FROM [%1] LIMIT 0"_s.arg(table));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

// "INSERT INTO [T] ([A], [B]) VALUES (?, ?)" for bracketed schema names.
QString insertStatement(const QString &table, const QStringList &columns)
{
    const QStringList marks(columns.size(), u"?"_s);
    return u"INSERT INTO [%1] (%2) VALUES (%3)"_s.arg(table, columns.join(u", "_s), marks.join(u", "_s));
}

QSet<qint64> orderNumbers(DbConnection &orders, const QString &table)
{
    QSet<qint64> numbers;
    // NULL is left out because toLongLong() would turn it into 0 and make order 0 look present.
    QSqlQuery query = orders.exec(u"SELECT AUFTNR FROM [%1] WHERE AUFTNR IS NOT NULL"_s.arg(table));
    while (query.next())
        numbers.insert(query.value(0).toLongLong());
    return numbers;
}

// The fields an order file must have in a form that can be read; a field
// of the order that the file lacks leaves its column empty and is logged.
void checkOrderFields(const DbfTable &table)
{
    auto fail = [&](const QString &reason) { throw IoError(table.path() + u": "_s + reason); };
    // AUFTNR is required because both the check for orders already present and the names of the
    // side files rest on it.
    if (table.fieldIndex(u"AUFTNR"_s) < 0)
        fail(u"has no field AUFTNR, so it holds no orders"_s);
    const QStringList numeric = OldOrders::IntegerColumns() + OldOrders::NumberColumns();
    // RZU6BEZ and LZU6BEZ are named here separately because ReadOrderRow takes them raw and
    // unpacks them, so they are not in TextColumns().
    const QStringList all = numeric + OldOrders::TextColumns() + QStringList { u"RZU6BEZ"_s, u"LZU6BEZ"_s };
    QStringList missing;
    for (const QString &name : all) {
        const int index = table.fieldIndex(name);
        if (index < 0) {
            missing.append(name);
            continue;
        }
        const char type = table.fields().at(index).type;
        if (type == 'M')
            fail(u"field %1 is a memo field, whose contents are not read"_s.arg(name));
        if (type == 'D' && numeric.contains(name))
            fail(u"field %1 holds dates, not numbers"_s.arg(name));
    }
    if (!missing.isEmpty())
        WriteLogAlways(
            kLogTag, u"%1 has no fields %2; their columns stay empty"_s.arg(table.path(), missing.join(u", "_s)));
}

} // namespace

// m_brandDir is built from the member, not from the parameter, which has been moved from by then.
// This relies on m_programDir being declared before m_brandDir in the class.
OldDataConversion::OldDataConversion(QString programDir, QString configName, QObject *parent)
    : QObject(parent)
    , m_programDir(std::move(programDir))
    , m_brandDir(m_programDir + u'/' + configName)
{
}

bool OldDataConversion::run()
{
    m_errorText.clear();
    try {
        runSteps();
        return true;
    } catch (const DbError &error) {
        m_errorText = error.message();
    } catch (const IoError &error) {
        m_errorText = error.message();
    } catch (const std::exception &error) {
        m_errorText = QString::fromLocal8Bit(error.what());
    }
    WriteLogAlways(kLogTag, u"The data conversion stopped: "_s + m_errorText);
    MessageBox::error(GetTranslation(u"CONVERT_CAPTION"_s), m_errorText);
    return false;
}

void OldDataConversion::runSteps()
{
    emit overallProgress(0);
    line(u"CONVERT_MSG01"_s);
    createDatabases();
    line(u"CONVERT_MSG06"_s);
    transferOrders();
    transferLensLists();
    emit overallProgress(ConversionSteps::Last);
    line(u"CONVERT_MSG08"_s);
}

void OldDataConversion::createDatabases()
{
    for (const ConversionDatabase &database : ConversionDatabases()) {
        QString file = m_programDir + u'/' + database.fileName;
        if (database.inBrandFolder) {
            line(u"CONVERT_MSG05"_s);
            // SQLite creates a missing database file but not a missing folder; mkpath also
            // succeeds when the folder exists.
            if (!QDir().mkpath(m_brandDir))
                throw IoError(u"Cannot create the folder "_s + m_brandDir);
            file = m_brandDir + u'/' + database.fileName;
        }
        DbConnection connection(sqliteFile(file));
        connection.open();
        if (database.connectedStep > 0)
            emit overallProgress(database.connectedStep);
        for (const ConversionTable &table : database.tables) {
            line(u"CONVERT_MSG02"_s, table.name);
            if (!tableOpens(connection, table.name)) {
                line(u"CONVERT_MSG03"_s, table.name);
                const QStringList indexes = ConversionIndexStatements(database.schema, table.name);
                // Table and indexes are created together. If an index fails, the table goes too;
                // otherwise the next run would see that the table opens and would not add the
                // missing index.
                DbTransaction transaction(connection);
                connection.exec(
                    CreateTableStatement(DbEngine::SQLite, table.name, Schema::Columns(database.schema, table.name)));
                if (database.announceIndexes && !indexes.isEmpty())
                    line(u"CONVERT_MSG04"_s, table.name);
                for (const QString &statement : indexes)
                    connection.exec(statement);
                transaction.commit();
            }
            emit overallProgress(table.step);
        }
    }
}

void OldDataConversion::transferOrders()
{
    OldFileFolder folder(m_programDir);
    DbConnection orders(sqliteFile(m_programDir + u"/ZK4CONNECT.SQB"_s));
    orders.open();
    const std::pair<QString, QString> files[] = {
        { u"AUFTRAG.DBF"_s, Schema::OrdersTable },
        { u"ARCHIV.DBF"_s, Schema::ArchiveTable },
    };
    for (const auto &[name, table] : files) {
        const QString path = folder.find(name);
        // A file already converted has its new suffix and is not found under this name, so a
        // repeated run passes over it.
        if (path.isEmpty())
            continue;
        line(u"CONVERT_MSG07"_s, name);
        convertOrderFile(orders, folder, path, table);
    }
    emit overallProgress(ConversionSteps::OrdersConverted);
}

void OldDataConversion::convertOrderFile(
    DbConnection &orders, OldFileFolder &folder, const QString &path, const QString &table)
{
    std::unique_ptr<DbfTable> dbf;
    try {
        dbf = std::make_unique<DbfTable>(path);
        checkOrderFields(*dbf);
    } catch (const IoError &error) {
        refuse(error.message());
        return;
    }
    emit rowsStarted(dbf->recordCount());
    processEvents();

    // Read once per target table before copying, so an order in the archive does not hold back the
    // same number in the order table.
    const QSet<qint64> present = orderNumbers(orders, table);
    const QDate today = Clock::now().date();
    QStringList sideFiles;
    DbTransaction transaction(orders);
    for (bool more = dbf->first(); more; more = dbf->next()) {
        const qint32 number = TableFieldAsInteger(*dbf, u"AUFTNR"_s);
        if (present.contains(number)) {
            const QString text = GetTranslation(u"CONVERT_MSG10"_s) + u' ' + QString::number(number);
            emit memoLine(text);
            WriteLogAlways(kLogTag, u"%1: order %2 is in %3 already and is skipped"_s.arg(path).arg(number).arg(table));
        } else {
            const OldOrderRow row = OldOrders::ReadOrderRow(*dbf, folder, today);
            insertRow(orders, table, row.values);
            // Collected for copied orders only; the side files of a skipped order stay on disk.
            sideFiles += row.sideFiles;
        }
        emit rowDone(dbf->recordNumber());
        processEvents();
    }
    // The reader is released first so that no open handle can stand in the way of the rename,
    // which Windows may refuse.
    dbf.reset();
    if (!commitWithRename(transaction, path))
        return;
    // Deletion waits for the commit, since a rollback would otherwise lose the contents. forget()
    // then keeps the ARCHIV.DBF pass, which uses the same folder listing, from finding a path that
    // is gone.
    for (const QString &file : std::as_const(sideFiles)) {
        DeleteFileSafe(file);
        folder.forget(file);
    }
}

void OldDataConversion::transferLensLists()
{
    OldFileFolder folder(m_brandDir);
    DbConnection lensData(sqliteFile(m_brandDir + u"/LENSDATA.SQB"_s));
    lensData.open();
    int step = ConversionSteps::OrdersConverted;
    for (const QString &list : kLensLists) {
        // The step moves on before the file is looked up, so the progress also advances for lists
        // that are absent.
        emit overallProgress(++step);
        const QString path = folder.find(list + u".DBF"_s);
        if (path.isEmpty())
            continue;
        line(u"CONVERT_MSG07"_s, list);
        convertLensList(lensData, path, list);
    }
}

void OldDataConversion::convertLensList(DbConnection &lensData, const QString &path, const QString &table)
{
    std::unique_ptr<DbfTable> dbf;
    QStringList columns;
    try {
        dbf = std::make_unique<DbfTable>(path);
        // Stricter than for orders: a field without a column refuses the whole file, since its
        // values would otherwise be dropped. Columns without a field are simply left out of the
        // insert.
        const TableSchema &schema = Schema::Columns(SchemaDatabase::OldLensData, table);
        for (const DbfTable::Field &field : dbf->fields()) {
            const TStrucDBRecord *column = Schema::FindColumn(schema, field.name);
            if (!column)
                throw IoError(u"%1: field %2 is not a column of table %3"_s.arg(path, field.name, table));
            // Compared by schema name, so two fields that resolve to the same column are caught
            // here and not by a failing insert.
            if (columns.contains(column->Feldname))
                throw IoError(u"%1: field %2 appears twice"_s.arg(path, field.name));
            if (field.type == 'M')
                throw IoError(u"%1: field %2 is a memo field, whose contents are not read"_s.arg(path, field.name));
            columns.append(column->Feldname);
        }
    } catch (const IoError &error) {
        refuse(error.message());
        return;
    }
    emit rowsStarted(dbf->recordCount());
    processEvents();

    const QString insert = insertStatement(table, columns);
    DbTransaction transaction(lensData);
    for (bool more = dbf->first(); more; more = dbf->next()) {
        QVariantList values;
        for (int field = 0; field < dbf->fields().size(); ++field)
            values.append(dbf->text(field));
        lensData.exec(insert, values);
        emit rowDone(dbf->recordNumber());
        processEvents();
    }
    dbf.reset();
    commitWithRename(transaction, path);
}

bool OldDataConversion::commitWithRename(DbTransaction &transaction, const QString &path)
{
    const QString target = path + kMigratedSuffix;
    QFile file(path);
    // The rename comes first because it can be undone. Were the commit first and the rename to
    // fail, the rows would be stored while the file kept its name, and the next run would insert a
    // lens list a second time. QFile::rename does not overwrite, so an existing ".migrated" file
    // also leads to a refusal.
    if (!file.rename(target)) {
        refuse(u"%1: cannot be renamed to %2: %3"_s.arg(path, QFileInfo(target).fileName(), file.errorString()));
        return false;
    }
    try {
        transaction.commit();
    } catch (...) {
        // The old name is restored so that the next run finds the file; the exception then ends
        // this run.
        QFile::rename(target, path);
        throw;
    }
    return true;
}

void OldDataConversion::insertRow(DbConnection &connection, const QString &table, const ColumnValues &values)
{
    QStringList columns;
    QVariantList bound;
    for (const auto &[name, value] : values) {
        const TStrucDBRecord *column = Schema::FindColumn(Schema::OrderColumns(), name);
        // A name unknown to the schema is a mistake in the program, not in the old file, so it
        // ends the run instead of refusing the file.
        if (!column)
            throw std::logic_error("the order tables have no column " + name.toStdString());
        columns.append(column->Feldname);
        bound.append(value);
    }
    connection.exec(insertStatement(table, columns), bound);
}

void OldDataConversion::refuse(const QString &reason)
{
    emit memoLine(GetTranslation(u"CONVERT_MSG09"_s) + u' ' + reason);
    WriteLogAlways(kLogTag, u"Not converted: "_s + reason);
}

void OldDataConversion::line(const QString &key)
{
    emit memoLine(GetTranslation(key));
}

void OldDataConversion::line(const QString &key, const QString &name)
{
    emit memoLine(GetTranslation(key) + u' ' + name + u"..."_s);
}

void OldDataConversion::processEvents()
{
    // Without an application object there are no events to process. Handlers started from the copy
    // loops run while the transaction is still open.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
