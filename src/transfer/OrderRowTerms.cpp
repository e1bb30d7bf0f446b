#include "OrderRowTerms.h"

#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "OrderRowColumns.h"
#include "Schema.h"

#include <QLocale>
#include <QSqlRecord>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<OrderRowTerms> OrderRowTerms::Read(DbConnection &orders, qint64 auftnr)
{
    QSqlQuery query = orders.exec(u"SELECT * FROM "_s + Schema::OrdersTable + u" WHERE AUFTNR = ?"_s, {auftnr});
    if (!query.next())
        return std::nullopt;
    return OrderRowTerms(std::move(query));
}

OrderRowTerms::OrderRowTerms(QSqlQuery query)
    : m_query(std::move(query))
{
    // the record once: building it reads every value of the wide row
    const QSqlRecord record = m_query.record();
    m_columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        m_columns.insert(record.fieldName(i).toUpper(), i);
}

int OrderRowTerms::indexOf(const QString &column) const
{
    const auto found = m_columns.constFind(column.toUpper());
    if (found == m_columns.constEnd())
        throw DbError(u"The order row has no column %1."_s.arg(column));
    return *found;
}

QString OrderRowTerms::padded(const QString &column) const
{
    return FieldAsPaddedText(m_query, column);
}

QString OrderRowTerms::trimmed(const QString &column) const
{
    return padded(column).trimmed();
}

QString OrderRowTerms::number(const QString &column) const
{
    const QVariant v = m_query.value(indexOf(column));
    if (v.isNull())
        return {};
    const bool mysql = DbEngineOf(m_query.driver()) == DbEngine::MySQL;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ShortestNumberText(v.toDouble(), mysql || v.typeId() == QMetaType::Float)
            .replace(QLocale().decimalPoint(), u"."_s);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    default:
        return CommaToPoint(FieldAsText(m_query, column).trimmed());
    }
}

double OrderRowTerms::value(const QString &column) const
{
    indexOf(column);
    const double d = FieldAsFloat(m_query, column);
    return std::isfinite(d) ? d : 0;
}

QByteArray OrderRowTerms::bytes(const QString &column) const
{
    const QVariant v = m_query.value(indexOf(column));
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

bool OrderRowTerms::isStockLine() const
{
    const QVariant v = m_query.value(indexOf(u"RRANDDICKE"_s));
    if (v.isNull() || FieldAsText(m_query, u"RRANDDICKE"_s).trimmed().isEmpty())
        return false;
    return std::llround(value(u"RRANDDICKE"_s) * 100.0) == 9999;
}

QString OrderRowTerms::fixed(double x, int width, int decimals)
{
    return FloatToStrFixed(x, width, decimals).trimmed();
}
