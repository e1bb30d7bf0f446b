#include "OrderList.h"

#include "CatalogueSql.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbProvider.h"
#include "FieldReaders.h"
#include "Schema.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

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

bool MatchesFilterPattern(QStringView text, const QStringList &parts)
{
    // most texts differ in their first character already
    if (!parts.isEmpty() && !parts.first().isEmpty()) {
        if (text.isEmpty())
            return false;
        const char16_t a = text.front().unicode();
        const char16_t b = parts.first().front().unicode();
        if (a != b && !QChar::isSurrogate(a) && !QChar::isSurrogate(b)) {
            const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
            if (a < 0x80 && b < 0x80 ? lower(a) != lower(b) : QChar::toCaseFolded(a) != QChar::toCaseFolded(b))
                return false;
        }
    }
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

namespace {

constexpr std::uint32_t kChunkBits = 20;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits; // texts of many rows, in UTF-16 units
constexpr int kNumberUnits = int(sizeof(double) / sizeof(char16_t));

// A number as QVariant writes it, which is how the list always showed it.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Collects the values of one row as the compact form keeps them.
class OrderList::RowReader
{
public:
    explicit RowReader(OrderList &list) : m_list(list) { }

    void begin()
    {
        m_row = CompactRow();
        m_texts.clear();
        m_column = 0;
    }
    void null() { endColumn(); }
    // UTF-8 bytes of a text.
    void utf8(const char *bytes, int size)
    {
        bool ascii = true;
        for (int i = 0; i < size && ascii; ++i)
            ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
        if (ascii)
            m_texts.append(bytes, bytes + size);
        else
            text(QString::fromUtf8(bytes, size));
        endColumn();
    }
    void text(QStringView value)
    {
        m_texts.append(reinterpret_cast<const char16_t *>(value.utf16()), size_t(value.size()));
    }
    void textColumn(QStringView value)
    {
        text(value);
        endColumn();
    }
    void number(double value)
    {
        char16_t units[kNumberUnits];
        std::memcpy(units, &value, sizeof value);
        m_texts.append(units, kNumberUnits);
        m_row.numbers |= std::uint64_t(1) << m_column;
        endColumn();
    }
    void integer(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_texts.append(digits, end);
        endColumn();
    }
    void presence(int column, bool present)
    {
        if (present)
            m_row.presence |= std::uint8_t(1u << (column - kFirstPresenceColumn));
    }
    void orderNumber(int number) { m_row.orderNumber = number; }
    void rowid(qint64 rowid) { m_row.rowid = rowid; }

    // The row read, its texts stored.
    CompactRow finish()
    {
        if (m_texts.size() > 0xFFFF) {
            // a row of very long texts keeps them as they are
            OrderListRow full;
            std::uint32_t from = 0;
            for (int c = 0; c < kFirstPresenceColumn; ++c) {
                const QStringView value(m_texts.data() + from, m_longEnds[size_t(c)] - from);
                if (m_row.numbers & (std::uint64_t(1) << c)) {
                    double number;
                    std::memcpy(&number, value.data(), sizeof number);
                    full.values[size_t(c)] = numberText(number);
                } else {
                    full.values[size_t(c)] = value.toString();
                }
                from = m_longEnds[size_t(c)];
            }
            for (int c = kFirstPresenceColumn; c < int(OrderListColumn::Count); ++c) {
                if (m_row.presence & (1u << (c - kFirstPresenceColumn)))
                    full.values[size_t(c)] = u"1"_s;
            }
            full.orderNumber = m_row.orderNumber;
            m_list.m_long.insert_or_assign(m_row.rowid, std::move(full));
            m_row.numbers = 0;
            m_row.ends.fill(0);
            m_texts.clear();
        } else {
            for (int c = 0; c < kFirstPresenceColumn; ++c)
                m_row.ends[size_t(c)] = std::uint16_t(m_longEnds[size_t(c)]);
        }
        m_row.text = m_list.store(m_texts);
        return m_row;
    }

private:
    void endColumn()
    {
        m_longEnds[size_t(m_column)] = std::uint32_t(m_texts.size());
        ++m_column;
    }

    OrderList &m_list;
    CompactRow m_row;
    std::u16string m_texts;
    std::array<std::uint32_t, kFirstPresenceColumn> m_longEnds {};
    int m_column = 0;
};

OrderList::OrderList(DbConnection &orders)
    : m_orders(orders), m_table(Schema::OrdersTable)
{
}

OrderList::~OrderList()
{
    stopWatching();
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
    ensureRead();
    m_sort = sort;
    resort();
    rebuildVisible();
}

std::uint32_t OrderList::store(const std::u16string &texts)
{
    if (m_chunks.empty() || m_chunkUsed + texts.size() > kChunkSize) {
        // not cleared: only what is stored is ever read, and a block's pages
        // are then touched only as far as it is filled
        m_chunks.push_back(std::make_unique_for_overwrite<char16_t[]>(kChunkSize));
        m_chunkUsed = 0;
    }
    const std::uint32_t at = (std::uint32_t(m_chunks.size() - 1) << kChunkBits) | m_chunkUsed;
    std::copy(texts.begin(), texts.end(), m_chunks.back().get() + m_chunkUsed);
    m_chunkUsed += std::uint32_t(texts.size());
    return at;
}

const char16_t *OrderList::textOf(const CompactRow &row) const
{
    return m_chunks[row.text >> kChunkBits].get() + (row.text & (kChunkSize - 1));
}

void OrderList::open()
{
    ensureRead();
    if (m_open)
        return;
    close();
    try {
        if (m_orders.engine() == DbEngine::SQLite)
            readSqlite();
        else
            readWithQuery();
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    resort();
    rebuildVisible();
    m_current = count() > 0 ? 0 : -1;
}

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

Statement prepareOn(sqlite3 *db, DbConnection &connection, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        throw DbError(connection.description() + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
    return Statement(statement, sqlite3_finalize);
}

// A number the statement returns in its first column.
qint64 singleNumber(sqlite3 *db, DbConnection &connection, const QString &sql)
{
    const Statement statement = prepareOn(db, connection, sql);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        throw DbError(connection.description() + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
    return sqlite3_column_int64(statement.get(), 0);
}

} // namespace

// One row of "select rowid, <the list's columns>" as SQLite holds it,
// without a value object per column.
static void readSqliteRow(sqlite3_stmt *query, auto &reader)
{
    reader.begin();
    reader.rowid(sqlite3_column_int64(query, 0));
    for (int i = 0; i < kFirstPresenceColumn; ++i) {
        // one call into the statement per column; the value's own readers
        // take no lock
        sqlite3_value *value = sqlite3_column_value(query, i + 1);
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: reader.null(); break;
        case SQLITE_INTEGER: reader.integer(sqlite3_value_int64(value)); break;
        case SQLITE_FLOAT: reader.number(sqlite3_value_double(value)); break;
        default: {
            const char *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
            reader.utf8(bytes, sqlite3_value_bytes(value));
        }
        }
    }
    for (int i = kFirstPresenceColumn; i < int(OrderListColumn::Count); ++i)
        reader.presence(i, sqlite3_column_int64(query, i + 1) != 0);
    const int auftnr = int(OrderListColumn::AUFTNR) + 1;
    switch (sqlite3_column_type(query, auftnr)) {
    case SQLITE_INTEGER: reader.orderNumber(sqlite3_column_int(query, auftnr)); break;
    case SQLITE_FLOAT: reader.orderNumber(QVariant(sqlite3_column_double(query, auftnr)).toInt()); break;
    case SQLITE_NULL: break;
    default:
        reader.orderNumber(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, auftnr)),
                                             sqlite3_column_bytes(query, auftnr))
                               .toInt());
    }
}

// SQLite: the values straight from the connection's own handle.
void OrderList::readSqlite()
{
    sqlite3 *db = m_orders.sqliteHandle();
    if (!db)
        throw DbError(m_orders.description() + u": no SQLite handle"_s);
    startSqliteRead(db, true);
    const Statement query = prepareOn(db, m_orders, u"select rowid, "_s + statement().mid(7));
    RowReader reader(*this);
    int result;
    bool inRowidOrder = true;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        readSqliteRow(query.get(), reader);
        const CompactRow row = reader.finish();
        inRowidOrder = inRowidOrder && (m_rows.empty() || m_rows.back().rowid < row.rowid);
        m_rows.push_back(row);
    }
    if (result != SQLITE_DONE)
        throw DbError(m_orders.description() + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
    // the rows stay in the order of reading, which is the rowid's
    if (!inRowidOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const CompactRow &a, const CompactRow &b) { return a.rowid < b.rowid; });
}

// What a read of the whole table starts with: what changes from here on is
// seen by the next reopen().
void OrderList::startSqliteRead(sqlite3 *db, bool countNow)
{
    watchChanges(db);
    m_dataVersion = singleNumber(db, m_orders, u"PRAGMA data_version"_s);
    m_tableRows = countNow ? singleNumber(db, m_orders, u"select count(*) from "_s + m_table) : 0;
    m_readTable = m_table;
    m_changedRows.clear();
    m_changesLost = false;
    m_rowsRereadSinceFullRead = 0;
}

void OrderList::openInSteps(int firstScreenRows, Start start)
{
    ensureRead();
    if (m_open)
        return;
    close();
    m_start = start;
    sqlite3 *db = m_orders.sqliteHandle();
    const bool mysql = !db && m_orders.engine() == DbEngine::MySQL;
    if (firstScreenRows <= 0 || isFiltered() || (!db && !(mysql && mySqlReadsInSteps()))) {
        open();
        m_current = startRow();
        return;
    }
    try {
        if (db) {
            // the table's rows are counted when the reading ends
            startSqliteRead(db, false);
            readFirstScreen(db, firstScreenRows);
        } else {
            readMySqlFirstScreen(firstScreenRows);
        }
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    m_reading = true;
    m_readAfter = std::numeric_limits<qint64>::min();
    m_readError.clear();
}

bool OrderList::firstScreenAtTheEnd() const
{
    return m_start == Start::Newest && m_sort == Sort::Ascending;
}

int OrderList::startRow() const
{
    return count() == 0 ? -1 : firstScreenAtTheEnd() ? count() - 1 : 0;
}

// The order of the first screen's statement: the rows at the first
// screen's end of the sort order, as the whole list will show them (by
// AUFTNR, rows of the same number in the order of reading); at the end of
// the sort order they come last first and are turned round.
static QString firstScreenOrder(bool atTheEnd, bool ascending)
{
    if (atTheEnd)
        return u" order by AUFTNR desc, rowid desc limit ?"_s;
    return ascending ? u" order by AUFTNR asc, rowid asc limit ?"_s : u" order by AUFTNR desc, rowid asc limit ?"_s;
}

void OrderList::readFirstScreen(sqlite3 *db, int rows)
{
    const bool atTheEnd = firstScreenAtTheEnd();
    const Statement query =
        prepareOn(db, m_orders,
                  u"select rowid, "_s + statement().mid(7)
                      + firstScreenOrder(atTheEnd, m_sort == Sort::Ascending));
    sqlite3_bind_int(query.get(), 1, rows);
    RowReader reader(*this);
    int result;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        readSqliteRow(query.get(), reader);
        m_rows.push_back(reader.finish());
        m_firstScreen.push_back(rowAt(int(m_rows.size()) - 1));
    }
    if (result != SQLITE_DONE)
        throw DbError(m_orders.description() + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
    if (atTheEnd)
        std::reverse(m_firstScreen.begin(), m_firstScreen.end());
    // the whole read stores these rows again, in their place
    m_rows.clear();
    m_chunks.clear();
    m_chunkUsed = 0;
    m_long.clear();
}

bool OrderList::readMore(std::chrono::milliseconds budget)
{
    if (!m_reading)
        return false;
    try {
        if (m_orders.engine() == DbEngine::MySQL ? readMySqlStep(budget) : readSqliteStep(budget))
            return true;
    } catch (const DbError &error) {
        failReading(error.message());
        return false;
    }
    endReading();
    return false;
}

// Rows by rowid for about the given time; false once the last was read.
bool OrderList::readSqliteStep(std::chrono::milliseconds budget)
{
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = m_orders.sqliteHandle();
    if (!db || db != m_watched)
        throw DbError(m_orders.description() + u": the connection changed while the order list was read"_s);
    // each step ends its statement, so that no read stays open on the
    // file while the window waits for the operator
    const Statement query = prepareOn(db, m_orders,
                                      u"select rowid, "_s + statement().mid(7) + u" and rowid > ? order by rowid"_s);
    sqlite3_bind_int64(query.get(), 1, m_readAfter);
    RowReader reader(*this);
    int result;
    int rows = 0;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        readSqliteRow(query.get(), reader);
        m_rows.push_back(reader.finish());
        m_readAfter = m_rows.back().rowid;
        // the clock asked often enough that a step keeps to a budget of a
        // millisecond or two (a row takes some microseconds)
        if (++rows % 32 == 0 && clock.elapsed() >= budget.count())
            return true;
    }
    if (result != SQLITE_DONE)
        throw DbError(m_orders.description() + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
    // what the changes seen from here on are counted from (a change
    // that another connection made meanwhile changed data_version)
    m_tableRows = singleNumber(db, m_orders, u"select count(*) from "_s + m_table);
    return false;
}

void OrderList::endReading()
{
    m_reading = false;
    m_firstScreen.clear();
    resort();
    rebuildVisible();
    // nothing can have moved the current row while the first screen was
    // shown: any use of the list read the rest first
    m_current = startRow();
    if (m_readingEnded)
        m_readingEnded();
}

void OrderList::failReading(const QString &message)
{
    close();
    m_readError = message;
    if (m_readingEnded)
        m_readingEnded();
}

void OrderList::ensureRead() const
{
    if (!m_reading)
        return;
    // the list's contents are only complete once the reading is over; the
    // rest is read now rather than shown half read
    auto *self = const_cast<OrderList *>(this);
    while (self->readMore(std::chrono::hours(1))) {
    }
}

int OrderList::shownCount() const
{
    return m_reading ? int(m_firstScreen.size()) : count();
}

OrderListRow OrderList::shownRow(int index) const
{
    return m_reading ? m_firstScreen.at(size_t(index)) : row(index);
}

int OrderList::shownCurrent() const
{
    if (!m_reading)
        return current();
    if (m_firstScreen.empty())
        return -1;
    return firstScreenAtTheEnd() ? int(m_firstScreen.size()) - 1 : 0;
}

int OrderList::count() const
{
    ensureRead();
    return int(visibleCount());
}

int OrderList::current() const
{
    ensureRead();
    return m_current;
}

int OrderList::loadedCount() const
{
    ensureRead();
    return int(m_rows.size());
}

// The lists that watch one connection's changes: SQLite has one change
// hook per connection, which tells them all.
struct OrderList::Watchers
{
    std::vector<OrderList *> lists;
};

std::unordered_map<sqlite3 *, OrderList::Watchers> &OrderList::watchers()
{
    static std::unordered_map<sqlite3 *, Watchers> byConnection;
    return byConnection;
}

void OrderList::watchChanges(sqlite3 *db)
{
    if (m_watched == db)
        return;
    stopWatching();
    Watchers &entry = watchers()[db];
    if (entry.lists.empty())
        sqlite3_update_hook(db, &OrderList::rowChanged, &entry);
    entry.lists.push_back(this);
    m_watched = db;
}

void OrderList::stopWatching()
{
    if (!m_watched)
        return;
    const auto found = watchers().find(m_watched);
    if (found != watchers().end()) {
        std::erase(found->second.lists, this);
        if (found->second.lists.empty()) {
            // only while the connection still has that handle (a closed one
            // took its hook with it)
            if (m_orders.sqliteHandle() == m_watched)
                sqlite3_update_hook(m_watched, nullptr, nullptr);
            watchers().erase(found);
        }
    }
    m_watched = nullptr;
}

// Whether the hook still tells the lists of the connection; when something
// replaced it, it is set again and every list of the connection reads its
// table whole the next time.
bool OrderList::stillWatching(sqlite3 *db)
{
    const auto found = watchers().find(db);
    if (found == watchers().end())
        return false;
    Watchers *entry = &found->second;
    if (sqlite3_update_hook(db, &OrderList::rowChanged, entry) == entry)
        return true;
    for (OrderList *list : entry->lists)
        list->m_changesLost = true;
    return false;
}

void OrderList::rowChanged(void *data, int operation, const char *database, const char *table, qint64 rowid)
{
    if (qstrcmp(database, "main") != 0)
        return;
    const QString name = QString::fromUtf8(table);
    for (OrderList *list : static_cast<Watchers *>(data)->lists) {
        if (name.compare(list->m_readTable, Qt::CaseInsensitive) != 0)
            continue;
        if (operation == SQLITE_INSERT)
            ++list->m_tableRows;
        else if (operation == SQLITE_DELETE)
            --list->m_tableRows;
        if (list->m_changedRows.size() >= 1000)
            list->m_changesLost = true;
        else
            list->m_changedRows.push_back(rowid);
    }
}

void OrderList::reopen()
{
    ensureRead();
    if (!rereadChangedRows()) {
        close();
        open();
        return;
    }
    resort();
    rebuildVisible();
    m_current = count() > 0 ? 0 : -1;
}

// Reads again only the rows this connection changed, when that is all that
// changed; false when the whole table is to be read.
bool OrderList::rereadChangedRows()
{
    if (!m_open || m_orders.engine() != DbEngine::SQLite || !m_watched || m_changesLost || m_readTable != m_table
        || m_rowsRereadSinceFullRead > 20000)
        return false;
    sqlite3 *db = m_orders.sqliteHandle();
    if (db != m_watched || !stillWatching(db) || m_changesLost)
        return false;
    try {
        if (singleNumber(db, m_orders, u"PRAGMA data_version"_s) != m_dataVersion
            || singleNumber(db, m_orders, u"select count(*) from "_s + m_table) != m_tableRows)
            return false;
        std::vector<qint64> changed;
        changed.swap(m_changedRows);
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        if (changed.empty())
            return true;
        const Statement query =
            prepareOn(db, m_orders, u"select rowid, "_s + statement().mid(7) + u" and rowid = ?"_s);
        RowReader reader(*this);
        for (const qint64 rowid : changed) {
            const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), rowid,
                                             [](const CompactRow &row, qint64 id) { return row.rowid < id; });
            sqlite3_reset(query.get());
            sqlite3_bind_int64(query.get(), 1, rowid);
            const int result = sqlite3_step(query.get());
            if (result != SQLITE_ROW && result != SQLITE_DONE)
                return false;
            m_long.erase(rowid);
            if (result == SQLITE_ROW) {
                readSqliteRow(query.get(), reader);
                const CompactRow row = reader.finish();
                if (at != m_rows.end() && at->rowid == rowid)
                    *at = row;
                else
                    m_rows.insert(at, row);
            } else if (at != m_rows.end() && at->rowid == rowid) {
                m_rows.erase(at);
            }
        }
        m_rowsRereadSinceFullRead += int(changed.size());
        return true;
    } catch (const DbError &) {
        return false;
    }
}

// One row of the list's columns through the driver, from the column
// `first` on; texts decoded by the connection's text tag.
static void readMySqlRow(const QSqlQuery &query, int first, int tag, auto &reader)
{
    reader.begin();
    for (int i = 0; i < kFirstPresenceColumn; ++i) {
        const QVariant value = query.value(first + i);
        if (value.isNull())
            reader.null();
        else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
            reader.textColumn(DecodeMySqlText(value, tag));
        else if (value.typeId() == QMetaType::Double)
            reader.number(value.toDouble());
        else
            reader.textColumn(value.toString());
    }
    for (int i = kFirstPresenceColumn; i < int(OrderListColumn::Count); ++i)
        reader.presence(i, query.value(first + i).toInt() != 0);
    reader.orderNumber(query.value(first + int(OrderListColumn::AUFTNR)).toInt());
}

// MySQL: the whole table in one statement, in the order of its id column
// where it has one (the order of reading in steps too).
void OrderList::readWithQuery()
{
    const int tag = m_orders.textTag();
    QSqlQuery query = m_orders.exec(statement() + DeliveryOrder(m_orders, m_table));
    RowReader reader(*this);
    while (query.next()) {
        readMySqlRow(query, 0, tag, reader);
        reader.rowid(qint64(m_rows.size()));
        m_rows.push_back(reader.finish());
    }
}

// MySQL reads in steps by the table's id column, which the program's
// tables carry; a table without it is read whole.
bool OrderList::mySqlReadsInSteps()
{
    return !DeliveryOrder(m_orders, m_table).isEmpty();
}

// The first screen's rows found on the AUFTNR index: the number at the
// screen's far edge, then the rows from there on (a few more only where
// numbers repeat), put in the list's order here. Ordered by AUFTNR and the
// id, the server would sort the whole table instead.
void OrderList::readMySqlFirstScreen(int rows)
{
    const bool ascending = m_sort == Sort::Ascending;
    const bool atTheEnd = firstScreenAtTheEnd();
    const bool highest = atTheEnd || !ascending;
    QSqlQuery edge = m_orders.exec(u"select AUFTNR from "_s + m_table + u" where ISDELETED=0 order by AUFTNR "_s
                                       + (highest ? u"desc"_s : u"asc"_s) + u" limit 1 offset ?"_s,
                                   {rows - 1});
    QString sql = u"select id, "_s + statement().mid(7);
    QVariantList values;
    // fewer rows than a screen, or numbers missing up to the edge: every
    // row; a missing number, listed as 0, is read in any case
    if (edge.next() && !edge.value(0).isNull()) {
        sql += highest ? u" and (AUFTNR >= ? or AUFTNR is null)"_s : u" and (AUFTNR <= ? or AUFTNR is null)"_s;
        values.append(edge.value(0));
    }
    const int tag = m_orders.textTag();
    QSqlQuery query = m_orders.exec(sql, values);
    RowReader reader(*this);
    std::vector<std::pair<qint64, int>> ids; // per row read: its id, its index
    while (query.next()) {
        readMySqlRow(query, 1, tag, reader);
        reader.rowid(qint64(m_rows.size()));
        m_rows.push_back(reader.finish());
        ids.emplace_back(query.value(0).toLongLong(), int(m_rows.size()) - 1);
    }
    // as resort() orders the whole list read by id
    std::sort(ids.begin(), ids.end());
    std::vector<int> order;
    for (const auto &[id, index] : ids)
        order.push_back(index);
    std::stable_sort(order.begin(), order.end(), [this, ascending](int a, int b) {
        const int na = m_rows[size_t(a)].orderNumber;
        const int nb = m_rows[size_t(b)].orderNumber;
        return ascending ? na < nb : na > nb;
    });
    const size_t shown = std::min(order.size(), size_t(rows));
    const size_t from = atTheEnd ? order.size() - shown : 0;
    for (size_t i = from; i < from + shown; ++i)
        m_firstScreen.push_back(rowAt(order[i]));
    // the whole read stores these rows again, in their place
    m_rows.clear();
    m_chunks.clear();
    m_chunkUsed = 0;
    m_long.clear();
}

// Statements of a few hundred rows each, by id, for about the given time;
// false once the last one came back short.
bool OrderList::readMySqlStep(std::chrono::milliseconds budget)
{
    // about 3 ms of decoding each, so that a step keeps near its time
    constexpr int kStepRows = 250;
    QElapsedTimer clock;
    clock.start();
    const int tag = m_orders.textTag();
    const QString sql = u"select id, "_s + statement().mid(7) + u" and id > ? order by id limit ?"_s;
    RowReader reader(*this);
    do {
        // prepared once for the whole reading (and the next ones)
        const int rows = m_orders.execKept(sql, {m_readAfter, kStepRows}, [&](QSqlQuery &query) {
            int read = 0;
            while (query.next()) {
                m_readAfter = query.value(0).toLongLong();
                readMySqlRow(query, 1, tag, reader);
                reader.rowid(qint64(m_rows.size()));
                m_rows.push_back(reader.finish());
                ++read;
            }
            return read;
        });
        if (rows < kStepRows)
            return false;
        // another statement only when it fits in the time as the last did
    } while (clock.elapsed() * 2 < budget.count());
    return true;
}

void OrderList::close()
{
    m_open = false;
    m_reading = false;
    m_firstScreen.clear();
    m_readError.clear();
    m_readTable.clear();
    m_changedRows.clear();
    m_rows.clear();
    m_chunks.clear();
    m_chunkUsed = 0;
    m_long.clear();
    std::vector<int>().swap(m_sorted);
    m_sortedInReadOrder = true;
    m_sortedCount = 0;
    std::vector<int>().swap(m_visible);
    m_allVisible = true;
    m_current = -1;
}

void OrderList::setFilter(const QString &searchText)
{
    ensureRead();
    // A text that only grows the one before matches a part of its rows:
    // every part of the shorter pattern is found where the longer one's is.
    const bool narrowing = m_open && !m_allVisible && !m_filter.isEmpty() && searchText.startsWith(m_filter);
    m_filter = searchText;
    m_filterParts = searchText.isEmpty() ? QStringList() : searchText.split(u'*');
    if (narrowing) {
        std::erase_if(m_visible, [this](int index) { return !matches(index); });
        if (m_current >= count())
            m_current = count() - 1;
    } else {
        rebuildVisible();
    }
    if (m_open)
        m_current = count() > 0 ? 0 : -1;
}

QStringView OrderList::text(int rowIndex, int column, QString &scratch) const
{
    const CompactRow &row = m_rows[size_t(rowIndex)];
    if (!m_long.empty()) {
        if (const auto found = m_long.find(row.rowid); found != m_long.end())
            return found->second.values[size_t(column)];
    }
    const char16_t *texts = textOf(row);
    const std::uint16_t from = column == 0 ? 0 : row.ends[size_t(column - 1)];
    const std::uint16_t to = row.ends[size_t(column)];
    if (row.numbers & (std::uint64_t(1) << column)) {
        double number;
        std::memcpy(&number, texts + from, sizeof number);
        scratch = numberText(number);
        return scratch;
    }
    return QStringView(texts + from, to - from);
}

OrderListRow OrderList::rowAt(int rowIndex) const
{
    const CompactRow &compact = m_rows[size_t(rowIndex)];
    if (const auto found = m_long.find(compact.rowid); found != m_long.end())
        return found->second;
    OrderListRow row;
    QString scratch;
    for (int c = 0; c < kFirstPresenceColumn; ++c)
        row.values[size_t(c)] = text(rowIndex, c, scratch).toString();
    for (int c = kFirstPresenceColumn; c < int(OrderListColumn::Count); ++c) {
        if (compact.presence & (1u << (c - kFirstPresenceColumn)))
            row.values[size_t(c)] = u"1"_s;
    }
    row.orderNumber = compact.orderNumber;
    return row;
}

bool OrderList::matches(int rowIndex) const
{
    if (m_filterParts.isEmpty())
        return true;
    QString scratch;
    using C = OrderListColumn;
    for (const C column : {C::KOMMTEXT, C::KOMMNR, C::BEMERKUNG}) {
        if (MatchesFilterPattern(text(rowIndex, int(column), scratch), m_filterParts))
            return true;
    }
    return m_orders.engine() != DbEngine::MySQL
        && MatchesFilterPattern(text(rowIndex, int(OrderListColumn::KOMMTEXT2), scratch), m_filterParts);
}

// The rows by AUFTNR; rows of the same number keep the order of reading.
void OrderList::resort()
{
    m_sortedCount = m_rows.size();
    // orders are mostly stored in the order of their numbers
    bool increasing = true;
    for (size_t i = 1; i < m_rows.size() && increasing; ++i)
        increasing = m_rows[i - 1].orderNumber < m_rows[i].orderNumber;
    m_sortedInReadOrder = increasing;
    if (increasing) {
        std::vector<int>().swap(m_sorted);
        return;
    }
    const bool ascending = m_sort == Sort::Ascending;
    m_sorted.resize(m_rows.size());
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [this, ascending](int a, int b) {
        const int na = m_rows[size_t(a)].orderNumber;
        const int nb = m_rows[size_t(b)].orderNumber;
        return ascending ? na < nb : na > nb;
    });
}

int OrderList::sortedAt(size_t place) const
{
    if (!m_sortedInReadOrder)
        return m_sorted.at(place);
    if (place >= m_sortedCount)
        throw std::out_of_range("OrderList: no row at that place");
    return int(m_sort == Sort::Ascending ? place : m_sortedCount - 1 - place);
}

int OrderList::visibleAt(size_t place) const
{
    return m_allVisible ? sortedAt(place) : m_visible.at(place);
}

void OrderList::rebuildVisible()
{
    m_allVisible = m_filterParts.isEmpty();
    if (m_allVisible) {
        std::vector<int>().swap(m_visible);
    } else {
        m_visible.clear();
        for (size_t place = 0; place < m_sortedCount; ++place) {
            const int index = sortedAt(place);
            if (matches(index))
                m_visible.push_back(index);
        }
    }
    if (m_current >= count())
        m_current = count() - 1;
}

OrderListRow OrderList::row(int index) const
{
    ensureRead();
    return rowAt(visibleAt(size_t(index)));
}

int OrderList::orderNumber(int index) const
{
    ensureRead();
    return m_rows[size_t(visibleAt(size_t(index)))].orderNumber;
}

void OrderList::setCurrent(int index)
{
    ensureRead();
    m_current = count() == 0 ? -1 : std::clamp(index, 0, count() - 1);
}

const OrderListRow *OrderList::currentRow() const
{
    ensureRead();
    if (m_current < 0)
        return nullptr;
    m_currentRow = row(m_current);
    return &m_currentRow;
}

QSqlRecord OrderList::readFullRow(int orderNumber) const
{
    QSqlQuery query = m_orders.exec(u"select * from "_s + m_table + u" where AUFTNR = ?"_s, {orderNumber});
    return query.next() ? query.record() : QSqlRecord();
}
