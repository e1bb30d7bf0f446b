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
#include <QVarLengthArray>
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
// A step of the reading looks at its clock and at the window's input after
// this many rows (a row takes some microseconds).
constexpr int kRowsBetweenLooks = 32;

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

namespace {

// QStringView or QLatin1StringView: the same comparisons, Qt folding the
// letter case of both sides alike. Qt searches Latin-1 text for other
// characters (Ÿ for ÿ, Greek Μ for µ) without folding, so a Latin-1 text
// is searched as UTF-16.
template <typename View>
bool matchesPattern(View text, const QStringList &parts)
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
    if constexpr (std::is_same_v<View, QLatin1StringView>) {
        if (parts.size() > 1) {
            QVarLengthArray<char16_t, 256> units(text.size());
            std::transform(text.begin(), text.end(), units.begin(),
                           [](char c) { return char16_t(static_cast<unsigned char>(c)); });
            return matchesPattern(QStringView(units.constData(), units.size()), parts);
        }
    }
    qsizetype from = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i == 0) {
            if (!text.startsWith(QStringView(part), Qt::CaseInsensitive))
                return false;
            from = part.size();
            continue;
        }
        if (part.isEmpty())
            continue;
        const qsizetype at = text.indexOf(QStringView(part), from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

} // namespace

bool MatchesFilterPattern(QStringView text, const QStringList &parts)
{
    return matchesPattern(text, parts);
}

bool MatchesFilterPattern(QLatin1StringView text, const QStringList &parts)
{
    return matchesPattern(text, parts);
}

namespace {

constexpr size_t kChunkUnits = size_t(1) << 19; // a block of values of many rows: 1 MiB
constexpr size_t kChunkBytes = kChunkUnits * sizeof(char16_t);

// A number as QVariant writes it, which is how the list always showed it.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The values of a row as the list keeps them, in units of a byte (texts in
// Latin-1) or of two (texts in UTF-16). Each column starts with a unit:
// below kNumber the length of the text that follows; kNumber: a double's
// bytes follow; kLong: a length of four bytes follows, then the text.
template <typename Unit>
struct RowCoding
{
    static constexpr Unit kNumber = Unit(Unit(~Unit(0)) - 1);
    static constexpr Unit kLong = Unit(~Unit(0));
    static constexpr size_t kNumberUnits = sizeof(double) / sizeof(Unit);
    static constexpr size_t kLengthUnits = sizeof(std::uint32_t) / sizeof(Unit);

    struct Column
    {
        const Unit *text = nullptr;
        std::uint32_t length = 0;
        bool isNumber = false;
        double number = 0;
    };

    static void appendLength(std::vector<Unit> &to, size_t length)
    {
        if (length < kNumber) {
            to.push_back(Unit(length));
            return;
        }
        const auto value = std::uint32_t(length);
        Unit units[kLengthUnits];
        std::memcpy(units, &value, sizeof value);
        to.push_back(kLong);
        to.insert(to.end(), units, units + kLengthUnits);
    }
    static void appendNumber(std::vector<Unit> &to, double value)
    {
        Unit units[kNumberUnits];
        std::memcpy(units, &value, sizeof value);
        to.push_back(kNumber);
        to.insert(to.end(), units, units + kNumberUnits);
    }
    // Reads the column at p; returns where the next one starts.
    static const Unit *read(const Unit *p, Column &column)
    {
        const Unit head = *p++;
        if (head == kNumber) {
            column.isNumber = true;
            std::memcpy(&column.number, p, sizeof(double));
            return p + kNumberUnits;
        }
        column.isNumber = false;
        if (head == kLong) {
            std::memcpy(&column.length, p, sizeof(std::uint32_t));
            p += kLengthUnits;
        } else {
            column.length = head;
        }
        column.text = p;
        return p + column.length;
    }
    static const Unit *skip(const Unit *p)
    {
        Column column;
        return read(p, column);
    }
};

using Narrow = RowCoding<unsigned char>;
using Wide = RowCoding<char16_t>;

// The length in Latin-1 of UTF-8 text, or -1 when it holds other
// characters or bytes that are not UTF-8 (which QString::fromUtf8()
// replaces).
qsizetype latin1Length(const unsigned char *bytes, qsizetype size)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < size; ++length) {
        if (bytes[i] < 0x80) {
            ++i;
        } else if ((bytes[i] == 0xC2 || bytes[i] == 0xC3) && i + 1 < size && (bytes[i + 1] & 0xC0) == 0x80) {
            i += 2;
        } else {
            return -1;
        }
    }
    return length;
}

} // namespace

// Collects the values of one row as the compact form keeps them: in
// Latin-1 until a text needs more, then the row in UTF-16.
class OrderList::RowReader
{
public:
    explicit RowReader(OrderList &list) : m_list(list) { }

    void begin()
    {
        m_row = CompactRow();
        m_narrow.clear();
        m_wide.clear();
        m_isWide = false;
    }
    void null()
    {
        if (m_isWide)
            m_wide.push_back(0);
        else
            m_narrow.push_back(0);
    }
    // UTF-8 bytes of a text.
    void utf8(const char *text, int size)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(text);
        if (!m_isWide) {
            const qsizetype length = latin1Length(bytes, size);
            if (length == size) {
                Narrow::appendLength(m_narrow, size_t(size));
                m_narrow.insert(m_narrow.end(), bytes, bytes + size);
                return;
            }
            if (length >= 0) {
                Narrow::appendLength(m_narrow, size_t(length));
                for (qsizetype i = 0; i < size; ++i) {
                    if (bytes[i] < 0x80) {
                        m_narrow.push_back(bytes[i]);
                    } else {
                        m_narrow.push_back(
                            static_cast<unsigned char>(((bytes[i] & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
                        ++i;
                    }
                }
                return;
            }
        }
        textColumn(QString::fromUtf8(text, size));
    }
    void textColumn(QStringView value)
    {
        if (!m_isWide) {
            const bool latin1 =
                std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x100; });
            if (latin1) {
                Narrow::appendLength(m_narrow, size_t(value.size()));
                for (const QChar c : value)
                    m_narrow.push_back(static_cast<unsigned char>(c.unicode()));
                return;
            }
            widen();
        }
        Wide::appendLength(m_wide, size_t(value.size()));
        const auto *units = reinterpret_cast<const char16_t *>(value.utf16());
        m_wide.insert(m_wide.end(), units, units + value.size());
    }
    void number(double value)
    {
        if (m_isWide)
            Wide::appendNumber(m_wide, value);
        else
            Narrow::appendNumber(m_narrow, value);
    }
    void integer(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        utf8(digits, int(end - digits));
    }
    void presence(int column, bool present)
    {
        if (present)
            m_row.presence |= std::uint8_t(1u << (column - kFirstPresenceColumn));
    }
    void orderNumber(int number) { m_row.orderNumber = number; }
    void rowid(qint64 rowid) { m_row.rowid = rowid; }

    // The row read, its values stored.
    CompactRow finish()
    {
        m_row.wide = m_isWide;
        if (m_isWide)
            m_list.store(m_row, m_wide.data(), m_wide.size() * sizeof(char16_t));
        else
            m_list.store(m_row, m_narrow.data(), m_narrow.size());
        return m_row;
    }

private:
    // The row's values so far in UTF-16.
    void widen()
    {
        const unsigned char *p = m_narrow.data();
        const unsigned char *end = p + m_narrow.size();
        while (p < end) {
            Narrow::Column column;
            p = Narrow::read(p, column);
            if (column.isNumber) {
                Wide::appendNumber(m_wide, column.number);
            } else {
                Wide::appendLength(m_wide, column.length);
                m_wide.insert(m_wide.end(), column.text, column.text + column.length);
            }
        }
        m_narrow.clear();
        m_isWide = true;
    }

    OrderList &m_list;
    CompactRow m_row;
    std::vector<unsigned char> m_narrow;
    std::vector<char16_t> m_wide;
    bool m_isWide = false;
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

void OrderList::store(CompactRow &row, const void *values, size_t bytes)
{
    // a row in UTF-16 starts at a whole unit
    size_t at = row.wide ? (m_chunkUsed + 1) & ~size_t(1) : m_chunkUsed;
    if (m_chunks.empty() || at + bytes > kChunkBytes) {
        // not cleared: only what is stored is ever read, and a block's pages
        // are then touched only as far as it is filled
        m_chunks.push_back(std::make_unique_for_overwrite<char16_t[]>(std::max(kChunkUnits, (bytes + 1) / 2)));
        at = 0;
    }
    std::memcpy(reinterpret_cast<unsigned char *>(m_chunks.back().get()) + at, values, bytes);
    m_chunkUsed = at + bytes;
    row.chunk = std::uint32_t(m_chunks.size() - 1);
    row.at = std::uint32_t(at);
}

const unsigned char *OrderList::valuesOf(const CompactRow &row) const
{
    return reinterpret_cast<const unsigned char *>(m_chunks[row.chunk].get()) + row.at;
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
}

bool OrderList::readMore(std::chrono::milliseconds budget, const std::function<bool()> &stopEarly)
{
    if (!m_reading)
        return false;
    try {
        if (m_orders.engine() == DbEngine::MySQL ? readMySqlStep(budget, stopEarly)
                                                 : readSqliteStep(budget, stopEarly))
            return true;
    } catch (const DbError &error) {
        failReading(error.message());
        return false;
    }
    endReading();
    return false;
}

// Rows by rowid for about the given time; false once the last was read.
bool OrderList::readSqliteStep(std::chrono::milliseconds budget, const std::function<bool()> &stopEarly)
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
        if (++rows % kRowsBetweenLooks == 0 && (clock.elapsed() >= budget.count() || (stopEarly && stopEarly())))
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
}

// Statements of a few hundred rows each, by id, for about the given time;
// false once the last one came back short.
bool OrderList::readMySqlStep(std::chrono::milliseconds budget, const std::function<bool()> &stopEarly)
{
    // about 3 ms of decoding each, so that a step keeps near its time
    constexpr int kStepRows = 250;
    QElapsedTimer clock;
    clock.start();
    const int tag = m_orders.textTag();
    const QString sql = u"select id, "_s + statement().mid(7) + u" and id > ? order by id limit ?"_s;
    RowReader reader(*this);
    bool stopped = false;
    do {
        // prepared once for the whole reading (and the next ones)
        const int rows = m_orders.execKept(sql, {m_readAfter, kStepRows}, [&](QSqlQuery &query) {
            int read = 0;
            while (query.next()) {
                m_readAfter = query.value(0).toLongLong();
                readMySqlRow(query, 1, tag, reader);
                reader.rowid(qint64(m_rows.size()));
                m_rows.push_back(reader.finish());
                // the next step goes on after the last id read
                if (++read % kRowsBetweenLooks == 0 && stopEarly && stopEarly()) {
                    stopped = true;
                    break;
                }
            }
            return read;
        });
        if (stopped)
            return true;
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

namespace {

template <typename Coding, typename Unit>
QString columnText(const typename Coding::Column &column)
{
    if (column.isNumber)
        return numberText(column.number);
    if constexpr (sizeof(Unit) == 1)
        return QString::fromLatin1(reinterpret_cast<const char *>(column.text), column.length);
    else
        return QString(reinterpret_cast<const QChar *>(column.text), column.length);
}

template <typename Coding, typename Unit>
bool columnMatches(const typename Coding::Column &column, const QStringList &parts)
{
    if (column.isNumber)
        return MatchesFilterPattern(numberText(column.number), parts);
    if constexpr (sizeof(Unit) == 1)
        return MatchesFilterPattern(QLatin1StringView(reinterpret_cast<const char *>(column.text), column.length),
                                    parts);
    else
        return MatchesFilterPattern(QStringView(column.text, column.length), parts);
}

template <typename Unit>
void rowTexts(const Unit *p, OrderListRow &row)
{
    using Coding = RowCoding<Unit>;
    typename Coding::Column column;
    for (int c = 0; c < kFirstPresenceColumn; ++c) {
        p = Coding::read(p, column);
        row.values[size_t(c)] = columnText<Coding, Unit>(column);
    }
}

// KOMMTEXT, KOMMNR, BEMERKUNG, and where asked KOMMTEXT2, which come early
// in the row.
template <typename Unit>
bool rowMatches(const Unit *p, const QStringList &parts, bool commissionText2)
{
    using Coding = RowCoding<Unit>;
    using C = OrderListColumn;
    static_assert(int(C::AUFTNR) == 0 && int(C::KOMMNR) == 1 && int(C::KOMMTEXT) == 2 && int(C::KOMMTEXT2) == 3
                  && int(C::DATUM) == 4 && int(C::BEMERKUNG) == 5);
    typename Coding::Column commissionNumber, commissionText, commissionText2Column, remark;
    p = Coding::skip(p);
    p = Coding::read(p, commissionNumber);
    p = Coding::read(p, commissionText);
    if (columnMatches<Coding, Unit>(commissionText, parts) || columnMatches<Coding, Unit>(commissionNumber, parts))
        return true;
    p = Coding::read(p, commissionText2Column);
    p = Coding::skip(p);
    Coding::read(p, remark);
    return columnMatches<Coding, Unit>(remark, parts)
        || (commissionText2 && columnMatches<Coding, Unit>(commissionText2Column, parts));
}

} // namespace

OrderListRow OrderList::rowAt(int rowIndex) const
{
    const CompactRow &compact = m_rows[size_t(rowIndex)];
    OrderListRow row;
    if (compact.wide)
        rowTexts(reinterpret_cast<const char16_t *>(valuesOf(compact)), row);
    else
        rowTexts(valuesOf(compact), row);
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
    const CompactRow &row = m_rows[size_t(rowIndex)];
    const bool commissionText2 = m_orders.engine() != DbEngine::MySQL;
    if (row.wide)
        return rowMatches(reinterpret_cast<const char16_t *>(valuesOf(row)), m_filterParts, commissionText2);
    return rowMatches(valuesOf(row), m_filterParts, commissionText2);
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
