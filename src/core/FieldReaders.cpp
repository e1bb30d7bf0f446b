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
    for (const char *open = std::strchr(declaredType, '('); open; open = std::strchr(open + 1, '(')) {
        const char *p = open + 1;
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        if (*p < '0' || *p > '9')
            continue;
        long long size = 0;
        while (*p >= '0' && *p <= '9') {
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

int sqliteDeclaredSize(const QSqlQuery &query, int index)
{
    sqlite3_stmt *statement = sqliteStatement(query);
    return statement ? declaredSize(sqlite3_column_decltype(statement, index)) : 0;
}

int mysqlDeclaredWidth(const QSqlQuery &query, int index)
{
    const QSqlField field = query.record().field(index);
    const int type = field.typeID();
    if (type != MySqlTypeVarchar && type != MySqlTypeVarString && type != MySqlTypeString)
        return 0;
    const int charBytes = std::max(1, query.driver()->property("zk_charBytes").toInt());
    return int(field.length() / charBytes);
}

QString decodeUtf8Bytes(const QString &text)
{
    bool anyHigh = false;
    for (const QChar ch : text) {
        if (!Cp1252::canEncode(ch))
            return text; // characters beyond the code page: already decoded text
        if (ch.unicode() >= 0x80)
            anyHigh = true;
    }
    if (!anyHigh)
        return text;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(Cp1252::encode(text));
    return decoder.hasError() ? text : decoded;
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

QString FieldAsPaddedTextAt(const QSqlQuery &query, int index)
{
    QString text;
    int width;
    if (DbEngineOf(query.driver()) == DbEngine::MySQL) {
        text = DecodeMySqlText(query.value(index), TextTagOf(query));
        width = mysqlDeclaredWidth(query, index);
    } else {
        text = query.value(index).toString();
        width = sqliteDeclaredSize(query, index);
    }
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u';', u',');
    if (text.size() < width)
        text += QString(width - text.size(), u' ');
    return text;
}

QString FieldAsText(const QSqlQuery &query, const QString &fieldName)
{
    return FieldAsTextAt(query, fieldIndex(query, fieldName));
}

QString FieldAsTextAt(const QSqlQuery &query, int index)
{
    const QVariant value = query.value(index);
    if (DbEngineOf(query.driver()) == DbEngine::MySQL)
        return DecodeMySqlText(value, TextTagOf(query));
    return value.isNull() ? QString() : value.toString();
}

qint32 FieldAsInt(const QSqlQuery &query, const QString &fieldName)
{
    return FieldAsIntAt(query, fieldIndex(query, fieldName));
}

qint32 FieldAsIntAt(const QSqlQuery &query, int index)
{
    const QVariant value = query.value(index);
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

double FieldAsFloat(const QSqlQuery &query, const QString &fieldName)
{
    const QVariant value = query.value(fieldIndex(query, fieldName));
    if (value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return StrToFloatSafe(value.toString());
    return value.toDouble();
}
