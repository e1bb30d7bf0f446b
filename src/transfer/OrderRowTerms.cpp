/*
 * Reads one order row whole and hands out its columns as padded text, trimmed text, number text,
 * number or bytes. Read fetches the row, and the column readings then find their column through
 * indexOf, so a misspelled name ends in a DbError and not in an empty value. The object keeps its
 * own row and needs no connection afterwards.
 */
#include "OrderRowTerms.h"

#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "OrderRowColumns.h"
#include "Schema.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<OrderRowTerms> OrderRowTerms::Read(DbConnection &orders, qint64 auftnr)
{
    std::optional<FieldRow> row
        = orders.readKeptRow(u"SELECT * FROM "_s + Schema::OrdersTable + u" WHERE AUFTNR = ?"_s, {auftnr});
    if (!row)
        return std::nullopt;
    return OrderRowTerms(std::move(*row));
}

OrderRowTerms::OrderRowTerms(FieldRow row)
    : m_row(std::move(row))
{
}

int OrderRowTerms::indexOf(const QString &column) const
{
    const int index = m_row.find(column);
    if (index < 0)
        throw DbError(u"The order row has no column %1."_s.arg(column));
    return index;
}

QString OrderRowTerms::padded(const QString &column) const
{
    return FieldAsPaddedTextAt(m_row, indexOf(column));
}

QString OrderRowTerms::trimmed(const QString &column) const
{
    return padded(column).trimmed();
}

QString OrderRowTerms::number(const QString &column) const
{
    const int index = indexOf(column);
    const QVariant &v = m_row.value(index);
    if (v.isNull())
        return {};
    const bool mysql = m_row.engine() == DbEngine::MySQL;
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
        return CommaToPoint(FieldAsTextAt(m_row, index).trimmed());
    }
}

double OrderRowTerms::value(const QString &column) const
{
    const double d = FieldAsFloatAt(m_row, indexOf(column));
    // Infinite and not-a-number values become 0, so callers can round the result without checking
    // it.
    return std::isfinite(d) ? d : 0;
}

QByteArray OrderRowTerms::bytes(const QString &column) const
{
    const QVariant &v = m_row.value(indexOf(column));
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

bool OrderRowTerms::isStockLine() const
{
    const int index = indexOf(u"RRANDDICKE"_s);
    if (m_row.value(index).isNull() || FieldAsTextAt(m_row, index).trimmed().isEmpty())
        return false;
    // Stored with four bytes, 99.99 is about 99.989998; times 100 that rounds to 9999, as the
    // double value does. 99.98 gives 9998 and is no stock line.
    return std::llround(value(u"RRANDDICKE"_s) * 100.0) == 9999;
}

QString OrderRowTerms::fixed(double x, int width, int decimals)
{
    return FloatToStrFixed(x, width, decimals).trimmed();
}
