/*
 * Checks what the order list shows on a real database of either engine: which rows it reads, how
 * it sorts and filters them, and what stays set when it is closed and reopened. The fixture stores
 * ten orders through OrdersDatabase before the list is opened, and the tests then compare the
 * list's rows with the known numbers. Numbers are given out in the order of storing, so the
 * expected values depend on the order of the inserts in SetUp. The list and the direct SQL
 * statements share one connection.
 */
#include "EnginesParam.h"
#include "Init.h"
#include "OrderList.h"
#include "OrdersFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

class OrderListOnEngine : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrdersDatabase db{GetParam()};
    // Built from the connection inside db, so db has to stay declared above it: members are
    // constructed in the order of declaration and destroyed in reverse.
    OrderList list{db.orders()};

    void SetUp() override
    {
        // ProgramDir is shared by the whole process; TearDown clears it so that no later test
        // works in this test's folder.
        Init::ProgramDir = db.folder();
        // These become orders 1 to 4. Order 3 is the one marked deleted, and "Müller" stands in
        // the name of order 1 but in the remark of order 4, which lets one filter text hit two
        // different fields.
        const QList<QVariantMap> orders = {
            {{u"KOMMNR"_s, u"K-1001"_s}, {u"KOMMTEXT"_s, u"Müller, Anna"_s}, {u"KOMMTEXT2"_s, u"Anna Schön"_s},
             {u"BEMERKUNG"_s, u"Abholung Freitag"_s}, {u"STATUS"_s, u"O"_s}},
            {{u"KOMMNR"_s, u"K-1002"_s}, {u"KOMMTEXT"_s, u"O'Brien, Liam"_s}, {u"STATUS"_s, u"S"_s},
             {u"TRACERBIN"_s, u"54"_s}, {u"CALCRESULTXML1"_s, u"<r/>"_s}},
            {{u"KOMMNR"_s, u"A-7"_s}, {u"KOMMTEXT"_s, u"gelöscht"_s}, {u"ISDELETED"_s, 1}},
            {{u"KOMMNR"_s, u"B-7"_s}, {u"KOMMTEXT"_s, u"Weber; Jonas"_s}, {u"BEMERKUNG"_s, u"Müller bringt ab"_s}},
        };
        for (const QVariantMap &order : orders)
            db.insert(order);
        // The commission ends in the order number, Z-5 to Z-10. Together with 1, 2 and 4 this
        // gives nine rows to show, and 10 tells sorting by number from sorting by text.
        for (int i = 5; i <= 10; ++i)
            db.insert({{u"KOMMNR"_s, u"Z-%1"_s.arg(i)}});
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    // Goes through row(i), so it gives the numbers as shown, after filter and sort, not as stored.
    QList<int> numbers() const
    {
        QList<int> result;
        for (int i = 0; i < list.count(); ++i)
            result.append(list.row(i).orderNumber);
        return result;
    }
};

TEST_P(OrderListOnEngine, ReadsTheRowsNotMarkedDeletedSortedByNumber)
{
    list.open();
    EXPECT_EQ(list.loadedCount(), 9);
    EXPECT_EQ(numbers(), QList<int>({1, 2, 4, 5, 6, 7, 8, 9, 10})) << "numbers, not texts: 10 comes last";
    EXPECT_EQ(list.current(), 0);
    const OrderListRow &first = list.row(0);
    EXPECT_EQ(first[OrderListColumn::KOMMTEXT], u"Müller, Anna"_s) << "the engine's text decoded";
    EXPECT_EQ(first[OrderListColumn::AUFTNR], u"1"_s);
    // The HAS_ columns tell only whether there is content: empty for order 1, filled for order 2,
    // which was stored with a TRACERBIN and a CALCRESULTXML1 but no CALCRESULTXML0.
    EXPECT_TRUE(first[OrderListColumn::HAS_TRACERBIN].isEmpty());
    EXPECT_FALSE(list.row(1)[OrderListColumn::HAS_TRACERBIN].isEmpty());
    EXPECT_FALSE(list.row(1)[OrderListColumn::HAS_CALCRESULTXML1].isEmpty());
    EXPECT_TRUE(list.row(1)[OrderListColumn::HAS_CALCRESULTXML0].isEmpty());

    list.setSort(OrderList::Sort::Descending);
    EXPECT_EQ(numbers(), QList<int>({10, 9, 8, 7, 6, 5, 4, 2, 1}));
    // The last row is the last one shown, so in descending order it is the lowest number.
    list.last();
    EXPECT_EQ(list.currentRow()->orderNumber, 1);
}

// Rows whose numbers are not in the order they were stored (a number
// changed, two orders of one number): the list is sorted by number, rows of
// the same number in the order of reading, with and without a filter.
TEST_P(OrderListOnEngine, RowsStoredOutOfNumberOrderAreSortedByNumber)
{
    // K-1002 moves from 2 to 20 and Z-5 from 5 to 1, where it meets K-1001.
    db.orders().exec(u"UPDATE AUFTRAEGE SET AUFTNR = 20 WHERE AUFTNR = 2"_s);
    db.orders().exec(u"UPDATE AUFTRAEGE SET AUFTNR = 1 WHERE AUFTNR = 5"_s);
    list.open();
    const auto commissions = [this] {
        QStringList result;
        for (int i = 0; i < list.count(); ++i)
            result.append(list.row(i)[OrderListColumn::KOMMNR]);
        return result;
    };
    EXPECT_EQ(numbers(), QList<int>({1, 1, 4, 6, 7, 8, 9, 10, 20}));
    EXPECT_EQ(commissions().mid(0, 2), QStringList({u"K-1001"_s, u"Z-5"_s}));
    list.setSort(OrderList::Sort::Descending);
    EXPECT_EQ(numbers(), QList<int>({20, 10, 9, 8, 7, 6, 4, 1, 1}));
    // Turning the sort round must not turn rows of equal number round: K-1001 stays ahead of Z-5
    // at indexes 7 and 8.
    EXPECT_EQ(commissions().mid(7), QStringList({u"K-1001"_s, u"Z-5"_s}));
    list.setFilter(u"Z-"_s);
    EXPECT_EQ(numbers(), QList<int>({10, 9, 8, 7, 6, 1}));
    list.setFilter(u"Z-1"_s); // narrows the rows shown
    EXPECT_EQ(numbers(), QList<int>({10}));
    list.removeFilter();
    EXPECT_EQ(numbers(), QList<int>({20, 10, 9, 8, 7, 6, 4, 1, 1}));
    EXPECT_THROW(list.row(list.count()), std::out_of_range);
}

// Rows stored in the order of their numbers, as a shop's usually are: the
// same sort orders, and no row past the end.
TEST_P(OrderListOnEngine, RowsInNumberOrderShowInBothSortOrders)
{
    // Set before open(), so the sort has to be kept and applied to the rows once they are read.
    list.setSort(OrderList::Sort::Descending);
    list.open();
    EXPECT_EQ(numbers(), QList<int>({10, 9, 8, 7, 6, 5, 4, 2, 1}));
    EXPECT_THROW(list.row(list.count()), std::out_of_range);
    list.setFilter(u"K-"_s);
    EXPECT_EQ(numbers(), QList<int>({2, 1}));
    list.removeFilter();
    list.setSort(OrderList::Sort::Ascending);
    EXPECT_EQ(numbers(), QList<int>({1, 2, 4, 5, 6, 7, 8, 9, 10}));
    // Index 8 is the last of the nine rows; 9 is the first that must throw.
    EXPECT_EQ(list.orderNumber(8), 10);
    EXPECT_THROW(list.orderNumber(9), std::out_of_range);
}

TEST_P(OrderListOnEngine, FiltersByPrefixOfTheCommissionFieldsAndTheRemark)
{
    list.open();
    const bool sqlite = GetParam() == DbEngine::SQLite;
    // The deleted order 3 must not turn up in any result. "_-7" would find B-7 of order 4 if "_"
    // reached SQL as a wildcard, and "%" would find every row.
    const std::pair<QString, QList<int>> cases[] = {
        {u"Mü"_s, {1, 4}},        // KOMMTEXT of 1, BEMERKUNG of 4
        {u"mÜLLER"_s, {1, 4}},    // letter case is ignored
        {u"k-100"_s, {1, 2}},     // KOMMNR
        {u"O'Bri"_s, {2}},        // a quote is text like any other
        {u"Abholung"_s, {1}},     // BEMERKUNG
        {u"Freitag"_s, {}},       // a prefix, not a part
        {u"*Freitag"_s, {1}},     // "*" stands for any text
        {u"K-*2"_s, {2}},
        {u"Weber;"_s, {4}},       // the text as stored, ";" included
        {u"Anna Sch"_s, sqlite ? QList<int>{1} : QList<int>{}}, // the end customer only on SQLite
        {u"%"_s, {}},             // no SQL wildcard
        {u"_-7"_s, {}},
    };
    for (const auto &[text, expected] : cases) {
        // Each text replaces the one before without removeFilter() between them, so the list must
        // also widen again, as from "mÜLLER" to "k-100".
        list.setFilter(text);
        EXPECT_TRUE(list.isFiltered());
        EXPECT_EQ(numbers(), expected) << text.toStdString();
    }
    list.removeFilter();
    EXPECT_EQ(list.count(), 9);
}

TEST_P(OrderListOnEngine, TheFilterAndTheSortStayAcrossReopening)
{
    list.setSort(OrderList::Sort::Descending);
    list.setFilter(u"K-"_s);
    list.open();
    EXPECT_EQ(numbers(), QList<int>({2, 1}));
    // Stored as order 11 while the list is open; the reopened list has to read it and pass it
    // through the kept filter.
    db.insert({{u"KOMMNR"_s, u"K-1011"_s}});
    list.close();
    EXPECT_EQ(list.current(), -1);
    EXPECT_EQ(list.count(), 0);
    list.open();
    EXPECT_EQ(numbers(), QList<int>({11, 2, 1}));
}

TEST_P(OrderListOnEngine, TheArchiveViewReadsTheArchiveTable)
{
    // One row to show and one marked deleted: the archive leaves out deleted rows just as the
    // order table does.
    db.orders().exec(u"INSERT INTO ARCHIV (AUFTNR, KOMMNR, STATUS, ISDELETED) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"_s,
                     {77, u"ALT-77"_s, u"X"_s, 0, 78, u"ALT-78"_s, u"X"_s, 1});
    // Given in small letters on purpose; table() returns the name in capitals.
    list.setTable(u"archiv"_s);
    EXPECT_EQ(list.table(), u"ARCHIV"_s);
    list.open();
    EXPECT_EQ(numbers(), QList<int>({77}));
    list.close();
    list.setTable(u"AUFTRAEGE"_s);
    list.open();
    EXPECT_EQ(list.count(), 9);
}

ZK_ON_BOTH_ENGINES(OrderListOnEngine);
