#include "OrderList.h"

#include "DbConnection.h"
#include "DbProvider.h"
#include "FieldReaders.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFirstPresenceColumn = int(OrderListColumn::HAS_TRACERBIN);

QString presenceExpression(const QString &column)
{
    return u"CASE WHEN LENGTH(%1) > 0 THEN 1 ELSE 0 END AS HAS_%1"_s.arg(column);
}

} // namespace

const QStringList &OrderListColumnNames()
{
    static const QStringList names = {
        u"AUFTNR"_s, u"KOMMNR"_s, u"KOMMTEXT"_s, u"KOMMTEXT2"_s, u"DATUM"_s, u"BEMERKUNG"_s, u"STATUS"_s,
        u"TANCODE"_s, u"LIEFERDATUM"_s, u"LIEFSTATUS"_s, u"LIEFERKUNDE"_s, u"SENDEDATEI"_s, u"KBNUMMER"_s,
        u"EDGINGTYPE"_s, u"ORDERTYP"_s,
        u"RGLASCODE"_s, u"RGLASBEZ"_s, u"RDURCHM"_s, u"RDURCHM2"_s, u"RSPHAERE"_s, u"RZYLINDER"_s, u"RACHSE"_s,
        u"RADDITION"_s, u"RFARBCODE"_s, u"RFARBZUSAT"_s, u"RZU1BEZ"_s, u"RZU2BEZ"_s, u"RZU3BEZ"_s, u"RZU4BEZ"_s,
        u"RZU5BEZ"_s, u"RZU6BEZ"_s, u"RP1_CODE"_s, u"RP1_WERT"_s, u"RP1_ACHSE"_s, u"RP2_CODE"_s, u"RP2_WERT"_s,
        u"RP2_ACHSE"_s, u"RRANDDICKE"_s, u"RMITTENDIC"_s,
        u"LGLASCODE"_s, u"LGLASBEZ"_s, u"LDURCHM"_s, u"LDURCHM2"_s, u"LSPHAERE"_s, u"LZYLINDER"_s, u"LACHSE"_s,
        u"LADDITION"_s, u"LFARBCODE"_s, u"LFARBZUSAT"_s, u"LZU1BEZ"_s, u"LZU2BEZ"_s, u"LZU3BEZ"_s, u"LZU4BEZ"_s,
        u"LZU5BEZ"_s, u"LZU6BEZ"_s, u"LP1_CODE"_s, u"LP1_WERT"_s, u"LP1_ACHSE"_s, u"LP2_CODE"_s, u"LP2_WERT"_s,
        u"LP2_ACHSE"_s, u"LRANDDICKE"_s, u"LMITTENDIC"_s,
        u"TRACERBIN"_s, u"DIGISHAPEXML_R"_s, u"DIGISHAPEXML_L"_s, u"CALCRESULTXML0"_s, u"CALCRESULTXML1"_s,
    };
    static_assert(int(OrderListColumn::Count) == 68);
    return names;
}

QString OrderListSelectList()
{
    const QStringList &names = OrderListColumnNames();
    QStringList parts = names.mid(0, kFirstPresenceColumn);
    for (int i = kFirstPresenceColumn; i < names.size(); ++i)
        parts.append(presenceExpression(names.at(i)));
    return parts.join(u", "_s);
}

bool MatchesFilterPattern(const QString &text, const QStringList &parts)
{
    qsizetype from = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i == 0) {
            if (!text.startsWith(part, Qt::CaseInsensitive))
                return false;
            from = part.size();
            continue;
        }
        if (part.isEmpty())
            continue;
        const qsizetype at = text.indexOf(part, from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

OrderList::OrderList(DbConnection &orders)
    : m_orders(orders), m_table(Schema::OrdersTable)
{
}

void OrderList::setTable(const QString &table)
{
    m_table = table.compare(Schema::ArchiveTable, Qt::CaseInsensitive) == 0 ? Schema::ArchiveTable
                                                                               : Schema::OrdersTable;
}

QString OrderList::statement() const
{
    return u"select "_s + OrderListSelectList() + u" from "_s + m_table + u" where ISDELETED=0"_s;
}

void OrderList::setSort(Sort sort)
{
    m_sort = sort;
    rebuildVisible();
}

void OrderList::open()
{
    if (m_open)
        return;
    const bool mysql = m_orders.engine() == DbEngine::MySQL;
    const int tag = m_orders.textTag();
    QSqlQuery query = m_orders.exec(statement());
    std::vector<OrderListRow> rows;
    while (query.next()) {
        OrderListRow row;
        for (int i = 0; i < int(OrderListColumn::Count); ++i) {
            const QVariant value = query.value(i);
            if (value.isNull())
                continue;
            if (i >= kFirstPresenceColumn)
                row.values[size_t(i)] = value.toInt() != 0 ? u"1"_s : QString();
            else if (mysql && (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray))
                row.values[size_t(i)] = DecodeMySqlText(value, tag);
            else
                row.values[size_t(i)] = value.toString();
        }
        row.orderNumber = query.value(int(OrderListColumn::AUFTNR)).toInt();
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    m_open = true;
    rebuildVisible();
    m_current = count() > 0 ? 0 : -1;
}

void OrderList::close()
{
    m_open = false;
    m_rows.clear();
    m_visible.clear();
    m_current = -1;
}

void OrderList::setFilter(const QString &searchText)
{
    m_filter = searchText;
    m_filterParts = searchText.isEmpty() ? QStringList() : searchText.split(u'*');
    rebuildVisible();
    if (m_open)
        m_current = count() > 0 ? 0 : -1;
}

bool OrderList::matches(const OrderListRow &row) const
{
    if (m_filterParts.isEmpty())
        return true;
    if (MatchesFilterPattern(row[OrderListColumn::KOMMTEXT], m_filterParts)
        || MatchesFilterPattern(row[OrderListColumn::KOMMNR], m_filterParts)
        || MatchesFilterPattern(row[OrderListColumn::BEMERKUNG], m_filterParts))
        return true;
    return m_orders.engine() != DbEngine::MySQL && MatchesFilterPattern(row[OrderListColumn::KOMMTEXT2], m_filterParts);
}

void OrderList::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (matches(m_rows[size_t(i)]))
            m_visible.push_back(i);
    }
    const bool ascending = m_sort == Sort::Ascending;
    std::stable_sort(m_visible.begin(), m_visible.end(), [this, ascending](int a, int b) {
        const int na = m_rows[size_t(a)].orderNumber;
        const int nb = m_rows[size_t(b)].orderNumber;
        return ascending ? na < nb : na > nb;
    });
    if (m_current >= count())
        m_current = count() - 1;
}

const OrderListRow &OrderList::row(int index) const
{
    return m_rows.at(size_t(m_visible.at(size_t(index))));
}

void OrderList::setCurrent(int index)
{
    m_current = count() == 0 ? -1 : std::clamp(index, 0, count() - 1);
}

const OrderListRow *OrderList::currentRow() const
{
    return m_current >= 0 ? &row(m_current) : nullptr;
}
