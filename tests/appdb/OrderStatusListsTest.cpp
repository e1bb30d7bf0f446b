// The order lists printed from the tool bar and the deletion by status, on
// both engines, read back through the sqlite3 tool or a second connection.
#include "DbError.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderListReport.h"
#include "OrdersFixture.h"
#include "StatusDeletion.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using OrderListReport::Choice;

namespace {

// Reduces the report's rows to their order numbers and keeps their order, so a comparison checks
// the sequence as well as the selection.
QList<int> numbers(const QList<OrderListReport::Row> &rows)
{
    QList<int> result;
    for (const OrderListReport::Row &row : rows)
        result.append(row.orderNumber);
    return result;
}

} // namespace

// Gives each test eight orders that cover five statuses, some of them deleted, and three archive
// rows. The tests change them through db.orders() and read the outcome with statuses().
class OrderStatusLists : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrdersDatabase db{GetParam()};

    // 1 O, 2 S, 3 X, 4 P, 5 D, 6 S deleted, 7 O deleted, 8 S
    void SetUp() override
    {
        Init::ProgramDir = db.folder();
        // The position gives the order number, because the table starts empty and insert() hands
        // out the numbers in sequence. Status S occurs both live and deleted, as does O.
        const std::pair<const char *, int> orders[] = {{"O", 0}, {"S", 0}, {"X", 0}, {"P", 0},
                                                       {"D", 0}, {"S", 1}, {"O", 1}, {"S", 0}};
        int n = 0;
        for (const auto &[status, deleted] : orders) {
            ++n;
            // The sphere depends on the number, -1.25 for order 1. Only the first and the fifth
            // option are filled, to show that the gap between them is kept.
            db.insert({{u"KOMMNR"_s, u"K-%1"_s.arg(n)}, {u"STATUS"_s, QString::fromLatin1(status)},
                       {u"ISDELETED"_s, deleted}, {u"RSPHAERE"_s, -1.25 * n}, {u"RZYLINDER"_s, 0.5},
                       {u"RADDITION"_s, 2.0}, {u"RACHSE"_s, 90}, {u"LSPHAERE"_s, 3.0}, {u"RGLASBEZ"_s, u"Einstärke 1.6"_s},
                       {u"RZU1BEZ"_s, u"Hartschicht"_s}, {u"RZU5BEZ"_s, u"Clean"_s}});
        }
        // Archive rows bring their own numbers, from 100 on, so they cannot be taken for orders 1
        // to 8: 100 is open, 101 and 102 are sent.
        for (int i = 0; i < 3; ++i) {
            db.orders().exec(u"INSERT INTO ARCHIV (AUFTNR, KOMMNR, STATUS, ISDELETED) VALUES (?, ?, ?, 0)"_s,
                             {100 + i, u"A-%1"_s.arg(i), i == 0 ? u"O"_s : u"S"_s});
        }
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    // One text per row, such as "2|S|0" for number, status and deletion mark. Sorted by number, so
    // order n of the first eight is at index n - 1.
    QStringList statuses(const QString &table = u"AUFTRAEGE"_s)
    {
        return db.rows(u"select AUFTNR, STATUS, ISDELETED from "_s + table + u" order by AUFTNR"_s);
    }
};

TEST_P(OrderStatusLists, EachChoiceListsItsRowsInTheTablesOrder)
{
    // All leaves out the deleted orders 6 and 7, while None sets no condition and lists them too.
    const struct
    {
        Choice choice;
        QString table;
        QList<int> rows;
    } cases[] = {
        {Choice::All, u"AUFTRAEGE"_s, {1, 2, 3, 4, 5, 8}},
        {Choice::Open, u"AUFTRAEGE"_s, {1}},
        {Choice::Sent, u"AUFTRAEGE"_s, {2, 8}},
        {Choice::None, u"AUFTRAEGE"_s, {1, 2, 3, 4, 5, 6, 7, 8}},
        {Choice::Sent, u"ARCHIV"_s, {101, 102}},
        {Choice::All, u"ARCHIV"_s, {100, 101, 102}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(numbers(OrderListReport::ReadRows(db.orders(), c.table, c.choice)), c.rows)
            << c.table.toStdString() << " " << int(c.choice);
    }
    EXPECT_TRUE(OrderListReport::AsksToMarkPrinted(u"AUFTRAEGE"_s, Choice::Sent));
    EXPECT_FALSE(OrderListReport::AsksToMarkPrinted(u"ARCHIV"_s, Choice::Sent));
    EXPECT_FALSE(OrderListReport::AsksToMarkPrinted(u"AUFTRAEGE"_s, Choice::Open));
    // A table name is part of the statement's text and cannot be bound like a value, so a name
    // with more SQL behind it has to be refused.
    EXPECT_THROW(OrderListReport::ReadRows(db.orders(), u"AUFTRAEGE; DROP TABLE ARCHIV"_s, Choice::All), DbError);

    // the band's texts: "%2.2f" with the locale's separator
    const QLocale before;
    // The default locale belongs to the whole process. It is put back right after the read, before
    // an assertion can leave the test; the texts compared below were therefore formatted inside
    // ReadRows.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<OrderListReport::Row> rows = OrderListReport::ReadRows(db.orders(), u"AUFTRAEGE"_s, Choice::Open);
    QLocale::setDefault(before);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].commission, u"K-1"_s);
    EXPECT_EQ(rows[0].right.lens, u"Einstärke 1.6"_s);
    EXPECT_EQ(rows[0].right.sphere, u"-1,25"_s);
    EXPECT_EQ(rows[0].right.cylinder, u"0,50"_s);
    EXPECT_EQ(rows[0].right.addition, u"2,00"_s);
    EXPECT_EQ(rows[0].right.axis, u"90"_s);
    EXPECT_EQ(rows[0].left.sphere, u"3,00"_s);
    EXPECT_EQ(rows[0].right.options, QStringList({u"Hartschicht"_s, u""_s, u""_s, u""_s, u"Clean"_s}));
}

TEST_P(OrderStatusLists, MarkingPrintedTakesOnlyThePrintedSentOrders)
{
    // Holds orders 2 and 8, the sent ones at the time of printing. Marking must go by this list
    // and not by a new search for status S.
    const QList<OrderListReport::Row> printed = OrderListReport::ReadRows(db.orders(), u"AUFTRAEGE"_s, Choice::Sent);
    // meanwhile another order is sent, and order 2 is deleted at another workstation
    const int late = db.insert({{u"KOMMNR"_s, u"spät"_s}, {u"STATUS"_s, u"S"_s}});
    db.orders().exec(u"UPDATE AUFTRAEGE SET ISDELETED=1 WHERE AUFTNR=2"_s);
    // Only order 8 is counted: order 2 is on the list but deleted by now, and the late order was
    // never on it.
    EXPECT_EQ(OrderListReport::MarkPrinted(db.orders(), printed), 1);
    QStringList expected = {u"1|O|0"_s, u"2|S|1"_s, u"3|X|0"_s, u"4|P|0"_s, u"5|D|0"_s,
                            u"6|S|1"_s, u"7|O|1"_s, u"8|X|0"_s, u"%1|S|0"_s.arg(late)};
    EXPECT_EQ(statuses(), expected);
    EXPECT_EQ(numbers(OrderListReport::ReadRows(db.orders(), u"AUFTRAEGE"_s, Choice::Sent)), QList<int>({late}));
    EXPECT_EQ(statuses(u"ARCHIV"_s), QStringList({u"100|O|0"_s, u"101|S|0"_s, u"102|S|0"_s}));
}

TEST_P(OrderStatusLists, DeletingBySetMarksOnlyItsRows)
{
    using StatusDeletion::Choice;
    // Kept as one text so that any changed status or mark in the table shows up in the comparison.
    const QString before = statuses().join(u' ');
    EXPECT_EQ(StatusDeletion::DeleteOrders(db.orders(), u"AUFTRAEGE"_s, Choice::Unknown), 0);
    EXPECT_EQ(statuses().join(u' '), before) << "a typed text that names no set changes nothing";

    // Order 1 is the only live open order; 7 was deleted before and stays so.
    StatusDeletion::DeleteOrders(db.orders(), u"AUFTRAEGE"_s, Choice::Open);
    EXPECT_EQ(statuses(), QStringList({u"1|O|1"_s, u"2|S|0"_s, u"3|X|0"_s, u"4|P|0"_s, u"5|D|0"_s, u"6|S|1"_s,
                                       u"7|O|1"_s, u"8|S|0"_s}))
        << "sent, printed, parked and drafts stay";
    StatusDeletion::DeleteOrders(db.orders(), u"AUFTRAEGE"_s, Choice::Printed);
    // Index 2 is order 3, the printed one; index 1 is order 2, which is sent and must stay.
    EXPECT_EQ(statuses()[2], u"3|X|1"_s);
    EXPECT_EQ(statuses()[1], u"2|S|0"_s);

    // in the archive view the archive rows are marked, the orders untouched
    const QString orders = statuses().join(u' ');
    StatusDeletion::DeleteOrders(db.orders(), u"ARCHIV"_s, Choice::Sent);
    EXPECT_EQ(statuses(u"ARCHIV"_s), QStringList({u"100|O|0"_s, u"101|S|1"_s, u"102|S|1"_s}));
    EXPECT_EQ(statuses().join(u' '), orders);

    // Comes last because it leaves no live order for the other sets. The status column is checked
    // afterwards, since deletion only sets the mark.
    StatusDeletion::DeleteOrders(db.orders(), u"AUFTRAEGE"_s, Choice::All);
    EXPECT_EQ(db.rows(u"select count(*) from AUFTRAEGE where ISDELETED<>1"_s), QStringList({u"0"_s}))
        << "drafts and parked orders too";
    EXPECT_EQ(db.rows(u"select STATUS from AUFTRAEGE order by AUFTNR"_s),
              QStringList({u"O"_s, u"S"_s, u"X"_s, u"P"_s, u"D"_s, u"S"_s, u"O"_s, u"S"_s}))
        << "no status changes, no row removed";
    EXPECT_THROW(StatusDeletion::DeleteOrders(db.orders(), u"AUFTRAEGE SET STATUS='O' --"_s, Choice::All), DbError);
}

ZK_ON_BOTH_ENGINES(OrderStatusLists);
