/*
 * Reads single fields of a current row as text, whole number or float, from a live QSqlQuery or
 * from a FieldRow copy, on SQLite and MySQL. Both routes end in the same conversion helpers, which
 * keeps their results alike. A read by name first turns the name into a position and throws
 * DbError when there is none. With an SQLite statement at hand, names and declared sizes come from
 * the statement itself, otherwise from QSqlRecord. A FieldRow copies the values at once and shares
 * the column description with other rows through a pointer that the caller passes from row to row.
 */
#include "FieldReaders.h"

#include "Cp1252.h"
#include "DbError.h"
#include "DbProvider.h"
#include "Helpers.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

#include <sqlite3.h>

#include <climits>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// MySQL column types of the client protocol that hold text of a declared size.
constexpr int MySqlTypeVarchar = 15;
constexpr int MySqlTypeVarString = 253;
constexpr int MySqlTypeString = 254;

// Gets the raw statement out of the driver's handle. The type name is checked first because the
// variant's data is reinterpreted as a pointer to the statement pointer; for another driver the
// result is null, which callers use as the sign to take the QSqlRecord route.
sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    if (!query.result())
        return nullptr;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

int fieldIndex(const QSqlQuery &query, const QString &fieldName)
{
    // SQLite names the columns of its statement: asked directly, as
    // QSqlQuery::record() would make the row's whole record, every value
    // read, for each field read
    if (sqlite3_stmt *statement = sqliteStatement(query)) {
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            const char *name = sqlite3_column_name(statement, i);
            if (name && QLatin1StringView(name).compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    // Reached without an SQLite statement, and also when the loop above found no match; the record
    // then has the last word before the error.
    const int index = query.record().indexOf(fieldName);
    if (index < 0)
        throw DbError(u"The query has no field %1"_s.arg(fieldName));
    return index;
}

// The size in a declared type such as "VARCHAR(25)"; 0 when it has none.
// Read for every padded value: scanned by hand rather than by a regular
// expression.
int declaredSize(const char *declaredType)
{
    if (!declaredType)
        return 0;
    // Tries each opening bracket in turn and takes the first that encloses a single number.
    // "VARCHAR(25)" gives 25; "DECIMAL(10,2)" gives 0, as a comma follows the digits and no
    // further bracket comes.
    for (const char *open = std::strchr(declaredType, '('); open; open = std::strchr(open + 1, '(')) {
        const char *p = open + 1;
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        if (*p < '0' || *p > '9')
            continue;
        long long size = 0;
        while (*p >= '0' && *p <= '9') {
            // Capping at 2^31 keeps a long run of digits from overflowing; the capped value is
            // above INT_MAX and so ends as 0 below.
            size = std::min(size * 10 + (*p - '0'), 1LL << 31);
            ++p;
        }
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        if (*p == ')')
            return size > INT_MAX ? 0 : int(size);
    }
    return 0;
}

// SQLite has no declared type for a column that is an expression and returns null for it;
// declaredSize turns that into 0, so such a column is not padded.
int sqliteDeclaredSize(const QSqlQuery &query, int index)
{
    sqlite3_stmt *statement = sqliteStatement(query);
    return statement ? declaredSize(sqlite3_column_decltype(statement, index)) : 0;
}

int mysqlCharBytes(const QSqlQuery &query)
{
    // An unset property reads as 0; raising it to 1 keeps the division in mysqlDeclaredWidth
    // defined.
    return std::max(1, query.driver()->property("zk_charBytes").toInt());
}

// The field length is divided by the bytes per character to get characters: a length of 100 at 4
// bytes each gives a width of 25. Other column types give 0, which means no padding.
int mysqlDeclaredWidth(const QSqlField &field, int charBytes)
{
    const int type = field.typeID();
    if (type != MySqlTypeVarchar && type != MySqlTypeVarString && type != MySqlTypeString)
        return 0;
    return int(field.length() / charBytes);
}

int mysqlDeclaredWidth(const QSqlQuery &query, int index)
{
    return mysqlDeclaredWidth(query.record().field(index), mysqlCharBytes(query));
}

// Undoes one layer of UTF-8 read as code page text. "Ã¼" goes back to the bytes C3 BC and decodes
// to "ü"; a proper "Müller" gives the byte FC, which is not valid UTF-8, so the text comes back
// unchanged.
QString decodeUtf8Bytes(const QString &text)
{
    bool anyHigh = false;
    for (const QChar ch : text) {
        if (!Cp1252::canEncode(ch))
            return text; // characters beyond the code page: already decoded text
        if (ch.unicode() >= 0x80)
            anyHigh = true;
    }
    // Plain ASCII is the same in both encodings, so the decoding can be skipped.
    if (!anyHigh)
        return text;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(Cp1252::encode(text));
    return decoder.hasError() ? text : decoded;
}

// Works on its own copy of the text. The replacements swap one character for one, so they do not
// shift the padding: "65" at width 4 becomes "65" and two blanks.
QString paddedText(QString text, int width)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u';', u',');
    if (text.size() < width)
        text += QString(width - text.size(), u' ');
    return text;
}

QString plainText(const QVariant &value, DbEngine engine, int textTag)
{
    if (engine == DbEngine::MySQL)
        return DecodeMySqlText(value, textTag);
    return value.isNull() ? QString() : value.toString();
}

// The conversion depends on the stored type: a real is rounded, a text is read up to its first
// character that is not a digit. So the real 2.7 gives 3, while the text "2.7" gives 2.
qint32 intOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return StrToIntSafe(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return qint32(qRound64(value.toDouble()));
    default:
        return qint32(value.toLongLong());
    }
}

double floatOf(const QVariant &value)
{
    if (value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return StrToFloatSafe(value.toString());
    return value.toDouble();
}

} // namespace

int FieldIndex(const QSqlQuery &query, const QString &fieldName)
{
    return fieldIndex(query, fieldName);
}

QString DecodeMySqlText(const QVariant &value, int textTag)
{
    if (value.isNull())
        return {};
    // Binary values arrive as raw bytes and are decoded here once; values that are already text
    // have been through the driver's decoding and may need the second pass of decodeUtf8Bytes.
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return textTag == 0 ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
    }
    const QString text = value.toString();
    return textTag == 0 ? decodeUtf8Bytes(text) : text;
}

int TextTagOf(const QSqlQuery &query)
{
    return query.driver() ? query.driver()->property("zk_textTag").toInt() : 0;
}

QString FieldAsPaddedText(const QSqlQuery &query, const QString &fieldName)
{
    return FieldAsPaddedTextAt(query, fieldIndex(query, fieldName));
}

// The width is looked up anew on each call, on MySQL by building the query's record. A NULL gives
// an empty text and so, for a column with a declared size, a field full of blanks.
QString FieldAsPaddedTextAt(const QSqlQuery &query, int index)
{
    if (DbEngineOf(query.driver()) == DbEngine::MySQL)
        return paddedText(DecodeMySqlText(query.value(index), TextTagOf(query)), mysqlDeclaredWidth(query, index));
    return paddedText(query.value(index).toString(), sqliteDeclaredSize(query, index));
}

QString FieldAsText(const QSqlQuery &query, const QString &fieldName)
{
    return FieldAsTextAt(query, fieldIndex(query, fieldName));
}

QString FieldAsTextAt(const QSqlQuery &query, int index)
{
    const DbEngine engine = DbEngineOf(query.driver());
    // The tag has a meaning for MySQL alone, so the driver property is not looked up for SQLite.
    return plainText(query.value(index), engine, engine == DbEngine::MySQL ? TextTagOf(query) : 0);
}

qint32 FieldAsInt(const QSqlQuery &query, const QString &fieldName)
{
    return FieldAsIntAt(query, fieldIndex(query, fieldName));
}

qint32 FieldAsIntAt(const QSqlQuery &query, int index)
{
    return intOf(query.value(index));
}

double FieldAsFloat(const QSqlQuery &query, const QString &fieldName)
{
    return floatOf(query.value(fieldIndex(query, fieldName)));
}

namespace {

// The names and padded widths of the query's columns, and the values of
// its current row.
struct ColumnsAndValues
{
    // The three lists run in parallel: position i in each belongs to column i of the query.
    QStringList names;
    QList<int> widths;
    QList<QVariant> values;
};

// Reads names, widths and values in a single pass. Both branches must fill all three lists for
// each column, since FieldRow uses one position for all of them.
ColumnsAndValues columnsAndValues(const QSqlQuery &query, DbEngine engine)
{
    ColumnsAndValues read;
    if (sqlite3_stmt *statement = sqliteStatement(query)) {
        // named by the statement itself: no record of the row built
        const int count = sqlite3_column_count(statement);
        read.names.reserve(count);
        read.widths.reserve(count);
        read.values.reserve(count);
        for (int i = 0; i < count; ++i) {
            read.names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
            read.widths.append(declaredSize(sqlite3_column_decltype(statement, i)));
            read.values.append(query.value(i));
        }
        return read;
    }
    const QSqlRecord record = query.record();
    // Looked up once here rather than per column, as the value belongs to the connection.
    const int charBytes = engine == DbEngine::MySQL ? mysqlCharBytes(query) : 1;
    read.names.reserve(record.count());
    read.widths.reserve(record.count());
    read.values.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        read.names.append(field.name());
        read.widths.append(engine == DbEngine::MySQL ? mysqlDeclaredWidth(field, charBytes) : 0);
        read.values.append(field.value());
    }
    return read;
}

} // namespace

FieldRow::FieldRow(const QSqlQuery &query)
{
    // An empty local pointer never matches, so the columns are read afresh and the description is
    // kept by this row alone.
    std::shared_ptr<const Columns> none;
    *this = FieldRow(query, none);
}

// Two checks decide whether the shared columns still hold. For SQLite the statement and its
// recompile count are compared before anything is read; without a statement, names and widths have
// to be read first and are then compared. If neither check succeeds, a new description is built
// and left in the shared pointer.
FieldRow::FieldRow(const QSqlQuery &query, std::shared_ptr<const Columns> &shared)
{
    const DbEngine engine = DbEngineOf(query.driver());
    const int textTag = engine == DbEngine::MySQL ? TextTagOf(query) : 0;
    sqlite3_stmt *statement = sqliteStatement(query);
    // The last argument 0 leaves SQLite's counter as it is, so that later rows can compare with
    // it. A changed count means the statement was compiled again, after which its columns may
    // differ.
    const int recompiled = statement ? sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0) : -1;
    // The column count is compared as well, so that the loop below asks for columns the statement
    // really has.
    if (statement && shared && shared->statement == statement && shared->recompiled == recompiled
        && shared->engine == engine && shared->names.size() == sqlite3_column_count(statement)) {
        // the columns of this statement as they were: only the values read
        m_columns = shared;
        m_values.reserve(m_columns->names.size());
        for (int i = 0; i < m_columns->names.size(); ++i)
            m_values.append(query.value(i));
        return;
    }
    ColumnsAndValues read = columnsAndValues(query, engine);
    m_values = std::move(read.values);
    if (!statement && shared && shared->engine == engine && shared->textTag == textTag
        && shared->names == read.names && shared->paddedWidths == read.widths) {
        m_columns = shared;
        return;
    }
    auto columns = std::make_shared<Columns>();
    columns->engine = engine;
    columns->textTag = textTag;
    columns->statement = statement;
    columns->recompiled = recompiled;
    columns->upperIndex.reserve(read.names.size());
    // insert() overwrites an earlier entry, hence the backward walk: for the columns ID, NAME, ID
    // the entry for ID is first 2 and then 0.
    for (int i = int(read.names.size()) - 1; i >= 0; --i)
        columns->upperIndex.insert(read.names.at(i).toUpper(), i); // the first of equal names stays
    // The names are moved out only now, as the index above was built from them.
    columns->names = std::move(read.names);
    columns->paddedWidths = std::move(read.widths);
    m_columns = columns;
    // Rows taken earlier keep their old description alive through their own pointers; replacing
    // the shared one does not touch them.
    shared = m_columns;
}

namespace {

// A column's value as the Qt SQLite driver reads it (type by the stored
// value, a NULL as a null text, numbers in double precision).
QVariant sqliteValue(sqlite3_stmt *statement, int i)
{
    // The type has to be asked before the value is fetched, because fetching it in another form
    // may convert it and make the type meaningless.
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_BLOB:
        // The constructor copies the bytes, which SQLite keeps only until the statement moves on.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, i)),
                          sqlite3_column_bytes(statement, i));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, i);
    case SQLITE_NULL:
        // A null variant of text type, so that isNull() holds and the number readers give 0.
        return QVariant(QMetaType::fromType<QString>());
    default:
        // SQLite reports the length in bytes, QString wants UTF-16 units: 10 bytes are 5
        // characters.
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(statement, i)),
                       sqlite3_column_bytes16(statement, i) / qsizetype(sizeof(QChar)));
    }
}

} // namespace

// Builds a row straight from the statement, without a QSqlQuery. The statement must stand on a
// row. Rows made here and rows made from a query of the same statement can pass on the same shared
// columns, since both routes compare statement, recompile count, engine and column count.
FieldRow FieldRow::FromSqliteStatement(sqlite3_stmt *statement, std::shared_ptr<const Columns> &shared)
{
    FieldRow row;
    const int count = sqlite3_column_count(statement);
    const int recompiled = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (shared && shared->statement == statement && shared->recompiled == recompiled
        && shared->engine == DbEngine::SQLite && shared->names.size() == count) {
        row.m_columns = shared;
    } else {
        // Engine and text tag keep their defaults, SQLite and 0, which the check above relies on
        // for the next row.
        auto columns = std::make_shared<Columns>();
        columns->statement = statement;
        columns->recompiled = recompiled;
        columns->names.reserve(count);
        columns->paddedWidths.reserve(count);
        columns->upperIndex.reserve(count);
        for (int i = 0; i < count; ++i) {
            columns->names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
            columns->paddedWidths.append(declaredSize(sqlite3_column_decltype(statement, i)));
        }
        for (int i = count - 1; i >= 0; --i)
            columns->upperIndex.insert(columns->names.at(i).toUpper(), i); // the first of equal names stays
        row.m_columns = columns;
        shared = row.m_columns;
    }
    row.m_values.reserve(count);
    for (int i = 0; i < count; ++i)
        row.m_values.append(sqliteValue(statement, i));
    return row;
}

// A row made by the default constructor has no columns and finds nothing, so indexOf throws for it
// whatever the name.
int FieldRow::find(const QString &fieldName) const
{
    if (!m_columns)
        return -1;
    const auto found = m_columns->upperIndex.constFind(fieldName.toUpper());
    return found == m_columns->upperIndex.constEnd() ? -1 : *found;
}

int FieldRow::indexOf(const QString &fieldName) const
{
    const int index = find(fieldName);
    if (index < 0)
        throw DbError(u"The query has no field %1"_s.arg(fieldName));
    return index;
}

int FieldIndex(const FieldRow &row, const QString &fieldName)
{
    return row.indexOf(fieldName);
}

QString FieldAsPaddedText(const FieldRow &row, const QString &fieldName)
{
    return FieldAsPaddedTextAt(row, row.indexOf(fieldName));
}

// The counterpart of the query version, with engine, tag and width taken from the stored columns,
// so it works after the query has moved on. The position must lie within the row, as QList::at
// requires.
QString FieldAsPaddedTextAt(const FieldRow &row, int index)
{
    const QVariant &value = row.value(index);
    const QString text = row.engine() == DbEngine::MySQL ? DecodeMySqlText(value, row.textTag()) : value.toString();
    return paddedText(text, row.paddedWidth(index));
}

QString FieldAsText(const FieldRow &row, const QString &fieldName)
{
    return FieldAsTextAt(row, row.indexOf(fieldName));
}

QString FieldAsTextAt(const FieldRow &row, int index)
{
    return plainText(row.value(index), row.engine(), row.textTag());
}

qint32 FieldAsInt(const FieldRow &row, const QString &fieldName)
{
    return intOf(row.value(fieldName));
}

qint32 FieldAsIntAt(const FieldRow &row, int index)
{
    return intOf(row.value(index));
}

double FieldAsFloat(const FieldRow &row, const QString &fieldName)
{
    return floatOf(row.value(fieldName));
}

double FieldAsFloatAt(const FieldRow &row, int index)
{
    return floatOf(row.value(index));
}
