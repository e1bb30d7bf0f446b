#include "DbConnection.h"
#include "DbError.h"
#include "DemoOrders.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderList.h"
#include "OrdersFixture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2024, 3, 15);
constexpr int kScreen = 6;

// Every text of every row, one line per row, in the list's order.
QStringList texts(const OrderList &list, bool shown = false)
{
    QStringList lines;
    const int count = shown ? list.shownCount() : list.count();
    for (int i = 0; i < count; ++i) {
        const OrderListRow row = shown ? list.shownRow(i) : list.row(i);
        lines.append(QStringList(row.values.begin(), row.values.end()).join(u'|'));
    }
    return lines;
}

int newest(const OrderList &list)
{
    return list.count() == 0 ? -1 : list.sort() == OrderList::Sort::Ascending ? list.count() - 1 : 0;
}

} // namespace

// The list opened with its first screen at once and the rest read in
// steps ends as the list read whole; the first screen shows meanwhile what
// the whole list shows at its newest end.
class OrderListInSteps : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrdersDatabase db{GetParam()};

    void SetUp() override
    {
        Init::ProgramDir = db.folder();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    bool sqlite() const { return GetParam() == DbEngine::SQLite; }

    // Enough orders for several steps, some of them out of the order of
    // their numbers, two pairs of the same number, one without a number,
    // some marked deleted, one row with a very long text.
    void storeOrders()
    {
        DbConnection &orders = db.orders();
        InsertDemoOrders(orders, ManyDemoOrders(1500, kToday));
        orders.exec(u"UPDATE AUFTRAEGE SET AUFTNR = 5000 WHERE AUFTNR = 10"_s);
        orders.exec(u"UPDATE AUFTRAEGE SET AUFTNR = 1499 WHERE AUFTNR = 20"_s);
        // two of the same number across the edge of a first screen at the start
        orders.exec(u"UPDATE AUFTRAEGE SET AUFTNR = 6 WHERE AUFTNR = 40"_s);
        // an order without a number, listed as 0
        orders.exec(u"UPDATE AUFTRAEGE SET AUFTNR = NULL WHERE AUFTNR = 50"_s);
        orders.exec(u"UPDATE AUFTRAEGE SET ISDELETED = 1 WHERE AUFTNR IN (1500, 30, 31)"_s);
        if (sqlite())
            db.insert({{u"KOMMNR"_s, u"LANG"_s}, {u"BEMERKUNG"_s, QString(70000, u'y')}});
    }
};

TEST_P(OrderListInSteps, EndsAsTheListReadWhole)
{
    storeOrders();
    const std::pair<OrderList::Sort, int> cases[] = {
        {OrderList::Sort::Ascending, 0},  {OrderList::Sort::Descending, 0},
        {OrderList::Sort::Ascending, 50}, {OrderList::Sort::Descending, 1000},
    };
    for (const auto &[sort, budget] : cases) {
        SCOPED_TRACE(sort == OrderList::Sort::Ascending ? "ascending" : "descending");
        SCOPED_TRACE(budget);
        OrderList whole(db.orders());
        whole.setSort(sort);
        whole.open();
        whole.setCurrent(newest(whole));
        const QStringList all = texts(whole);
        ASSERT_GT(all.size(), kScreen);
        const QStringList newestEnd =
            sort == OrderList::Sort::Ascending ? all.mid(all.size() - kScreen) : all.mid(0, kScreen);

        OrderList stepped(db.orders());
        stepped.setSort(sort);
        int ended = 0;
        stepped.setReadingEnded([&] { ++ended; });
        stepped.openInSteps(kScreen);
        EXPECT_TRUE(stepped.isOpen());
        ASSERT_TRUE(stepped.isReading());
        EXPECT_EQ(texts(stepped, true), newestEnd);
        EXPECT_EQ(stepped.shownCurrent(), sort == OrderList::Sort::Ascending ? stepped.shownCount() - 1 : 0);
        int steps = 0;
        while (stepped.readMore(std::chrono::milliseconds(budget)))
            ++steps;
        if (budget == 0) {
            EXPECT_GE(steps, sqlite() ? 4 : 2) << "a step without time reads a few hundred rows";
        }
        EXPECT_FALSE(stepped.isReading());
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(stepped.readError().isEmpty());
        EXPECT_EQ(texts(stepped), all);
        EXPECT_EQ(texts(stepped, true), all);
        EXPECT_EQ(stepped.loadedCount(), whole.loadedCount());
        EXPECT_EQ(stepped.current(), whole.current());
        EXPECT_FALSE(stepped.readMore(std::chrono::milliseconds(0)));
    }
}

// A step ends early when the window has input waiting, and still reads
// rows each time: under input that never stops the list is read whole, in
// order, a few rows a step, although each step had an hour.
TEST_P(OrderListInSteps, StepsThatGiveWayToInputStillReadTheWholeList)
{
    storeOrders();
    OrderList whole(db.orders());
    whole.open();
    whole.setCurrent(newest(whole));
    const QStringList all = texts(whole);
    const int rows = whole.loadedCount();
    const struct {
        const char *input;
        int everyNthLook; // input waits at every n-th look (0: never)
        int rowsAStep;    // about
    } cases[] = {{"none", 0, rows}, {"all the time", 1, 32}, {"now and then", 5, 160}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        OrderList stepped(db.orders());
        stepped.openInSteps(kScreen);
        int looks = 0;
        const auto inputWaiting = [&] { return c.everyNthLook > 0 && ++looks % c.everyNthLook == 0; };
        int steps = 0;
        // a step that read nothing would never end the reading
        while (steps <= rows && stepped.readMore(std::chrono::hours(1), inputWaiting))
            ++steps;
        EXPECT_NEAR(steps, rows / c.rowsAStep, 1);
        EXPECT_FALSE(stepped.isReading());
        EXPECT_EQ(texts(stepped), all);
        EXPECT_EQ(stepped.current(), whole.current());
        EXPECT_TRUE(stepped.readError().isEmpty());
    }
}

// Opened in steps with the first row current, the list ends as open()
// leaves it: the first screen is the start of the sort order.
TEST_P(OrderListInSteps, WithTheFirstRowCurrentEndsAsOpenLeavesTheList)
{
    storeOrders();
    for (const OrderList::Sort sort : {OrderList::Sort::Ascending, OrderList::Sort::Descending}) {
        SCOPED_TRACE(sort == OrderList::Sort::Ascending ? "ascending" : "descending");
        OrderList whole(db.orders());
        whole.setSort(sort);
        whole.open();
        const QStringList all = texts(whole);

        OrderList stepped(db.orders());
        stepped.setSort(sort);
        int ended = 0;
        stepped.setReadingEnded([&] { ++ended; });
        stepped.openInSteps(kScreen, OrderList::Start::FirstRow);
        ASSERT_TRUE(stepped.isReading());
        EXPECT_EQ(texts(stepped, true), all.mid(0, kScreen));
        EXPECT_EQ(stepped.shownCurrent(), 0);
        while (stepped.readMore(std::chrono::milliseconds(0))) {
        }
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(texts(stepped), all);
        EXPECT_EQ(stepped.current(), 0);
        EXPECT_EQ(stepped.current(), whole.current());
    }
}

// Whatever uses the list while it is read sees the whole list: the rest
// is read first, and the reading ends once.
TEST_P(OrderListInSteps, UsingTheListWhileItIsReadSeesTheWholeList)
{
    storeOrders();
    const std::pair<const char *, std::function<void(OrderList &)>> uses[] = {
        {"the count", [](OrderList &list) { EXPECT_GT(list.count(), 1000); }},
        {"the filter", [](OrderList &list) { list.setFilter(u"K-1*4"_s); }},
        {"the other sort", [](OrderList &list) { list.setSort(OrderList::Sort::Descending); }},
        {"a row chosen", [](OrderList &list) { list.setCurrent(list.count() - 3); }},
        {"one up from the newest", [](OrderList &list) { list.setCurrent(list.current() - 1); }},
        {"the first row", [](OrderList &list) { list.first(); }},
        {"read again", [](OrderList &list) { list.reopen(); }},
        {"opened again", [](OrderList &list) { list.open(); }},
    };
    for (const auto &[what, use] : uses) {
        SCOPED_TRACE(what);
        OrderList whole(db.orders());
        whole.open();
        whole.last();
        use(whole);

        OrderList stepped(db.orders());
        int ended = 0;
        stepped.setReadingEnded([&] { ++ended; });
        stepped.openInSteps(kScreen);
        ASSERT_TRUE(stepped.readMore(std::chrono::milliseconds(0))) << "one step, not the last";
        use(stepped);
        EXPECT_FALSE(stepped.isReading());
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(texts(stepped), texts(whole));
        EXPECT_EQ(stepped.current(), whole.current());
        ASSERT_NE(stepped.currentRow(), nullptr);
        EXPECT_EQ(stepped.currentRow()->orderNumber, whole.currentRow()->orderNumber);
    }
}

// Between two steps the table is free for other connections, and what
// changed while the list was read comes into it with the next reopen().
TEST_P(OrderListInSteps, ChangesWhileTheListIsReadComeWithTheNextReading)
{
    storeOrders();
    DbConnection &orders = db.orders();
    DbConnection other(orders.settings());
    other.open();
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"a row already read saved", [&] { orders.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'neu' WHERE AUFTNR = 2"_s); }},
        {"a row not yet read saved",
         [&] { orders.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'neu' WHERE AUFTNR = 1400"_s); }},
        {"a new order", [&] { db.insert({{u"KOMMNR"_s, u"NEU"_s}}); }},
        {"an order deleted", [&] { orders.exec(u"DELETE FROM AUFTRAEGE WHERE AUFTNR = 3"_s); }},
        {"another connection's order",
         [&] {
             other.exec(u"INSERT INTO AUFTRAEGE (AUFTNR, KOMMNR, ISDELETED) VALUES (7000, 'ANDERS', 0)"_s);
         }},
        {"another connection's change",
         [&] { other.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'anders' WHERE AUFTNR = 4"_s); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        OrderList list(orders);
        list.openInSteps(kScreen);
        ASSERT_TRUE(list.readMore(std::chrono::milliseconds(0)));
        EXPECT_NO_THROW(change());
        while (list.readMore(std::chrono::milliseconds(0))) {
        }
        list.reopen();
        OrderList fresh(orders);
        fresh.open();
        EXPECT_EQ(texts(list), texts(fresh));
        EXPECT_EQ(list.loadedCount(), fresh.loadedCount());
    }
}

TEST_P(OrderListInSteps, AnEmptyTableAndAFilterSet)
{
    OrderList empty(db.orders());
    empty.openInSteps(kScreen);
    while (empty.readMore(std::chrono::milliseconds(0))) {
    }
    EXPECT_TRUE(empty.isOpen());
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.current(), -1);
    EXPECT_EQ(empty.shownCurrent(), -1);
    empty.close();

    storeOrders();
    OrderList filtered(db.orders());
    filtered.setFilter(u"K-10*"_s);
    filtered.openInSteps(kScreen);
    EXPECT_FALSE(filtered.isReading()) << "a filtered list is read whole";
    OrderList whole(db.orders());
    whole.open();
    whole.setFilter(u"K-10*"_s);
    whole.last();
    EXPECT_EQ(texts(filtered, true), texts(whole));
    EXPECT_EQ(filtered.current(), whole.current());
}

// A reading that cannot go on closes the list and says why; the list
// opens again as before.
TEST_P(OrderListInSteps, AReadingThatCannotGoOnClosesTheListAndSaysWhy)
{
    InsertDemoOrders(db.orders(), ManyDemoOrders(800, kToday));
    OrderList list(db.orders());
    int ended = 0;
    list.setReadingEnded([&] { ++ended; });
    list.openInSteps(kScreen);
    ASSERT_TRUE(list.readMore(std::chrono::milliseconds(0)));
    // another program takes the table away while the list is read
    DbConnection other(db.orders().settings());
    other.open();
    other.exec(u"ALTER TABLE AUFTRAEGE RENAME TO AUFTRAEGE_WEG"_s);
    EXPECT_FALSE(list.readMore(std::chrono::milliseconds(0)));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(list.isOpen());
    EXPECT_FALSE(list.isReading());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.shownCount(), 0);
    EXPECT_TRUE(list.readError().contains(u"AUFTRAEGE"_s)) << list.readError().toStdString();
    other.exec(u"ALTER TABLE AUFTRAEGE_WEG RENAME TO AUFTRAEGE"_s);
    list.open();
    EXPECT_EQ(list.count(), 800);
    EXPECT_TRUE(list.readError().isEmpty());
    // and in steps again
    list.close();
    list.openInSteps(kScreen);
    ASSERT_TRUE(list.readMore(std::chrono::milliseconds(0)));
    while (list.readMore(std::chrono::milliseconds(0))) {
    }
    EXPECT_EQ(list.count(), 800);
    EXPECT_TRUE(list.readError().isEmpty());
}

ZK_ON_BOTH_ENGINES(OrderListInSteps);
