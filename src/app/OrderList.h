#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class DbConnection;
class QSqlQuery;
struct sqlite3;

// The columns of an order row that the order list reads. Texts are kept as
// the list shows them: MySQL text decoded by the connection's text tag; the
// large shape and result columns only as "present or not".
enum class OrderListColumn {
    AUFTNR, KOMMNR, KOMMTEXT, KOMMTEXT2, DATUM, BEMERKUNG, STATUS, TANCODE, LIEFERDATUM, LIEFSTATUS,
    LIEFERKUNDE, SENDEDATEI, KBNUMMER, EDGINGTYPE, ORDERTYP,
    RGLASCODE, RGLASBEZ, RDURCHM, RDURCHM2, RSPHAERE, RZYLINDER, RACHSE, RADDITION, RFARBCODE, RFARBZUSAT,
    RZU1BEZ, RZU2BEZ, RZU3BEZ, RZU4BEZ, RZU5BEZ, RZU6BEZ, RP1_CODE, RP1_WERT, RP1_ACHSE, RP2_CODE, RP2_WERT,
    RP2_ACHSE, RRANDDICKE, RMITTENDIC,
    LGLASCODE, LGLASBEZ, LDURCHM, LDURCHM2, LSPHAERE, LZYLINDER, LACHSE, LADDITION, LFARBCODE, LFARBZUSAT,
    LZU1BEZ, LZU2BEZ, LZU3BEZ, LZU4BEZ, LZU5BEZ, LZU6BEZ, LP1_CODE, LP1_WERT, LP1_ACHSE, LP2_CODE, LP2_WERT,
    LP2_ACHSE, LRANDDICKE, LMITTENDIC,
    // "1" when the column holds something, else ""
    HAS_TRACERBIN, HAS_DIGISHAPEXML_R, HAS_DIGISHAPEXML_L, HAS_CALCRESULTXML0, HAS_CALCRESULTXML1,
    Count
};

// One row of the list: each column's text (NULL reads as the empty text),
// numbers as the engine returns them ("1.25").
struct OrderListRow
{
    std::array<QString, int(OrderListColumn::Count)> values;
    int orderNumber = 0;

    const QString &operator[](OrderListColumn column) const { return values[size_t(column)]; }
    QString &operator[](OrderListColumn column) { return values[size_t(column)]; }
};

// The main window's order list: the rows of AUFTRAEGE (or, in the archive
// view, ARCHIV) that are not marked deleted, read into memory, sorted by
// AUFTNR and filtered there. Reopening reads the table again; the filter
// and the sort order stay set across reopenings.
//
// The rows are kept in a compact form of their own: the values of a row one
// after the other in one buffer, each behind its length, texts a byte a
// character where the whole row is Latin-1 (else in UTF-16), numbers as
// numbers, the pictures' columns as bits. A row's texts are made only when
// it is painted (row()); what the rest of the program needs of an order
// beyond the list's columns is read by its number (readFullRow()).
class OrderList
{
public:
    enum class Sort { Ascending, Descending };

    // "AUFTRAEGE" or "ARCHIV"; takes effect with the next open().
    void setTable(const QString &table);
    QString table() const { return m_table; }
    // The statement open() runs.
    QString statement() const;

    // Sorting reorders the rows in memory; the current row stays
    // positioned by index (callers move to the first or last row).
    void setSort(Sort sort);
    Sort sort() const { return m_sort; }

    explicit OrderList(DbConnection &orders);
    ~OrderList();
    OrderList(const OrderList &) = delete;
    OrderList &operator=(const OrderList &) = delete;

    // Reads the rows (throws DbError); the current row becomes the first.
    void open();
    void close();
    // Reads the table again; the current row becomes the first. On SQLite
    // only the rows this connection changed since the last read are read
    // again, when nothing else can have changed the table (no other
    // connection wrote to the file, and the table holds as many rows as
    // the changes account for); otherwise the whole table.
    void reopen();
    bool isOpen() const { return m_open; }

    // Which row is current once a list opened in steps is read.
    enum class Start {
        Newest,  // the newest order (the last row ascending, the first descending)
        FirstRow // the first row, as open() leaves it
    };
    // Opens the list with the first screen read at once: the given number
    // of rows at the end of the sort order where the current row will be.
    // The rest is read by readMore(), and any other use of the list (its
    // rows, count, current row, filter, sorting, reopen()) reads the rest
    // first, so that it sees the whole list. Between two readMore() calls
    // the table is not held. The rows end as open() reads them, in the same
    // order. With a filter set, for no rows, or on a MySQL table without
    // its id column, the whole list is read at once (the current row all
    // the same). Throws DbError when the first screen cannot be read.
    void openInSteps(int firstScreenRows, Start start = Start::Newest);
    // Whether openInSteps() is still reading.
    bool isReading() const { return m_reading; }
    // Reads on for about the given time; false once the reading is over.
    // stopEarly, when given, is asked every 32 rows: true ends the step
    // there (the window has input waiting), after at least those rows.
    bool readMore(std::chrono::milliseconds budget, const std::function<bool()> &stopEarly = {});
    // Called when a reading by openInSteps() is over: the whole list read,
    // or it failed (readError() then says why and the list is closed).
    void setReadingEnded(std::function<void()> ended) { m_readingEnded = std::move(ended); }
    QString readError() const { return m_readError; }

    // What a view shows without waiting for the reading: while
    // openInSteps() reads, its first screen (in sort order, the newest
    // current); otherwise the list itself.
    int shownCount() const;
    OrderListRow shownRow(int index) const;
    int shownCurrent() const;

    // A prefix match of the search text ("*" standing for any rest, the
    // rest of the text taken as it stands, letter case ignored) against
    // KOMMTEXT, KOMMNR and BEMERKUNG, and on SQLite also KOMMTEXT2. An empty
    // text removes the filter.
    void setFilter(const QString &searchText);
    void removeFilter() { setFilter(QString()); }
    bool isFiltered() const { return !m_filter.isEmpty(); }
    QString filter() const { return m_filter; }

    // The rows shown (after the filter), in sort order.
    int count() const;
    // The texts of the row shown at the index.
    OrderListRow row(int index) const;
    int orderNumber(int index) const;

    // The current row; -1 when the list is closed or shows no rows.
    int current() const;
    void setCurrent(int index);
    void first() { setCurrent(0); }
    void last() { setCurrent(count() - 1); }
    // The texts of the current row, or nullptr; valid until the next call
    // or the next change of the list.
    const OrderListRow *currentRow() const;

    // Rows read by the last open() (before the filter).
    int loadedCount() const;

    // Every column of the order of that number in the list's table, read
    // now (throws DbError); an empty record when there is none.
    QSqlRecord readFullRow(int orderNumber) const;

private:
    // One row read: where its values start in m_chunks, and whether its
    // texts are UTF-16 units (else Latin-1 bytes).
    struct CompactRow
    {
        qint64 rowid = 0; // SQLite's rowid; on MySQL the position read
        std::uint32_t chunk = 0;
        std::uint32_t at = 0; // in bytes
        int orderNumber = 0;
        std::uint8_t presence = 0;
        bool wide = false;
    };
    class RowReader;

    void readSqlite();
    void startSqliteRead(sqlite3 *db, bool countNow);
    void readFirstScreen(sqlite3 *db, int rows);
    bool readSqliteStep(std::chrono::milliseconds budget, const std::function<bool()> &stopEarly);
    bool mySqlReadsInSteps();
    void readMySqlFirstScreen(int rows);
    bool readMySqlStep(std::chrono::milliseconds budget, const std::function<bool()> &stopEarly);
    // Whether the first screen is the end of the sort order (else its start).
    bool firstScreenAtTheEnd() const;
    int startRow() const;
    void endReading();
    void failReading(const QString &message);
    // The rest of a reading in steps, when one is going on.
    void ensureRead() const;
    void readWithQuery();
    bool rereadChangedRows();
    struct Watchers;
    static std::unordered_map<sqlite3 *, Watchers> &watchers();
    void watchChanges(sqlite3 *db);
    void stopWatching();
    static bool stillWatching(sqlite3 *db);
    static void rowChanged(void *list, int operation, const char *database, const char *table, qint64 rowid);
    void resort();
    void rebuildVisible();
    // The row index at that place of the sort order, and of the rows shown
    // (std::out_of_range past the end).
    int sortedAt(size_t place) const;
    int visibleAt(size_t place) const;
    size_t visibleCount() const { return m_allVisible ? m_sortedCount : m_visible.size(); }
    bool matches(int rowIndex) const;
    OrderListRow rowAt(int rowIndex) const;
    const unsigned char *valuesOf(const CompactRow &row) const;
    // Stores the values of a row and where they start.
    void store(CompactRow &row, const void *values, size_t bytes);

    DbConnection &m_orders;
    QString m_table;
    Sort m_sort = Sort::Ascending;
    bool m_open = false;
    QString m_filter;
    QStringList m_filterParts; // the search text cut at each "*"
    // Rows and their values grow in pieces (blocks of values), so that
    // reading never holds a second copy of what was read so far. A row's
    // values never straddle two blocks; a row larger than a block gets one
    // of its own.
    std::deque<CompactRow> m_rows;
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    size_t m_chunkUsed = 0; // bytes of the last block
    // SQLite: what this connection changed in the table since the last read.
    sqlite3 *m_watched = nullptr;
    QString m_readTable;
    qint64 m_dataVersion = -1;
    qint64 m_tableRows = 0; // rows of the table (deleted ones too) as the changes account for them
    std::vector<qint64> m_changedRows;
    bool m_changesLost = false;
    int m_rowsRereadSinceFullRead = 0;
    // a reading in steps: the rows shown meanwhile, and the last rowid (on
    // MySQL the last id) read
    bool m_reading = false;
    Start m_start = Start::Newest;
    std::vector<OrderListRow> m_firstScreen;
    qint64 m_readAfter = 0;
    QString m_readError;
    std::function<void()> m_readingEnded;
    // Row indexes in sort order. Rows read in the order of their numbers
    // (the usual case) need no list: m_sortedCount rows, the n-th of them
    // row n (ascending) or the n-th from the end (descending).
    std::vector<int> m_sorted;
    bool m_sortedInReadOrder = true;
    size_t m_sortedCount = 0;
    // The rows of the sort order that pass the filter; without a filter
    // every row passes and the sort order is not copied.
    std::vector<int> m_visible;
    bool m_allVisible = true;
    int m_current = -1;
    mutable OrderListRow m_currentRow;
};

// The column names the list reads, in OrderListColumn order, and the
// select list of its statement.
const QStringList &OrderListColumnNames();
QString OrderListSelectList();

// Whether the text matches the filter pattern: the parts of the search text
// cut at "*" found one after the other, the first at the start (letter case
// ignored). A pattern without "*" is a prefix.
bool MatchesFilterPattern(QStringView text, const QStringList &parts);
bool MatchesFilterPattern(QLatin1StringView text, const QStringList &parts);
