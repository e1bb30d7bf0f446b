/*
 * Checks that a new order gets the number one above the highest AUFTNR of AUFTRAEGE and ARCHIV
 * together, and that finding the number and storing the row are one step which other workstations
 * cannot get between. The fixture creates the order tables empty, the tests put rows in by plain
 * SQL, draw numbers and read the result back. An insert runs in a transaction of its own unless
 * the caller already has one open, and then the caller decides about the rows. The last two tests
 * bring in other processes and a second connection to try the lock.
 */
#include "DbError.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"
#include "OrderNumbers.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

class OrderNumbers : public ::testing::TestWithParam<DbEngine>
{
protected:
    ScratchDatabases scratch{GetParam()};
    // Comes after scratch so that the connection closes before the databases are dropped.
    std::unique_ptr<DbConnection> orders;

    void SetUp() override
    {
        orders = scratch.open(u"ZK4CONNECT"_s);
        for (const QString &table : Schema::Tables(SchemaDatabase::Orders))
            orders->exec(CreateTableStatement(GetParam(), table, Schema::OrderColumns()));
    }

    // Stores a row under a chosen number, past the drawing of numbers. The table's name is joined
    // into the SQL because a placeholder can stand only for a value.
    void addOrder(const QString &table, int number)
    {
        orders->exec(u"insert into "_s + table + u" (AUFTNR, LIEFERANT) values (?, ?)"_s, {number, u"NORVA"_s});
    }
    int rowCount() { return scalar(*orders, u"select count(*) from AUFTRAEGE"_s).toInt(); }
};

TEST_P(OrderNumbers, NextNumberFollowsTheHighestOfBothTables)
{
    struct Case
    {
        QList<int> orders;
        QList<int> archive;
        int next;
    };
    // Two empty tables count as 0 and give 1. With 120 and 7 in the orders and 140 and 3 in the
    // archive the highest is 140, so 141 comes next.
    const Case cases[] = {
        {{}, {}, 1},
        {{120, 7}, {140, 3}, 141},
        {{150}, {140}, 151},
        {{}, {33}, 34},
        {{12}, {}, 13},
    };
    for (const Case &c : cases) {
        // Both tables are emptied for each case. Otherwise the 150 of the third case would still
        // count in the fourth, which expects 34.
        orders->exec(u"delete from AUFTRAEGE"_s);
        orders->exec(u"delete from ARCHIV"_s);
        for (int n : c.orders)
            addOrder(u"AUFTRAEGE"_s, n);
        for (int n : c.archive)
            addOrder(u"ARCHIV"_s, n);
        EXPECT_EQ(GetNextOrderNumber(*orders), c.next) << c.next;
    }
    // The last case left 12 in AUFTRAEGE and nothing in ARCHIV. The table's name is accepted in
    // lower case too.
    EXPECT_EQ(GetMaxOrderNumber(*orders, u"archiv"_s), 0) << "an empty table gives 0";
    EXPECT_EQ(GetMaxOrderNumber(*orders, u"AUFTRAEGE"_s), 12);
    EXPECT_THROW(GetMaxOrderNumber(*orders, u"HEAD"_s), DbError);
    EXPECT_THROW(GetMaxOrderNumber(*orders, u"AUFTRAEGE; drop table ARCHIV"_s), DbError);
}

TEST_P(OrderNumbers, InsertStoresTheRowUnderTheNextNumber)
{
    addOrder(u"ARCHIV"_s, 140);
    // Quotes, a semicolon and comment dashes would break a statement they were pasted into. They
    // have to come back unchanged.
    const QString remark = u"O'Brien; \"eilig\" -- 50%"_s;
    const QString shape = QString(5000, u'A');
    // Column names may come in brackets or in lower case, as with RSPHAERE and RACHSE here.
    const int number = InsertOrderWithNextNumber(*orders, {{u"LIEFERANT"_s, u"NORVA"_s},
                                                           {u"[RSPHAERE]"_s, -2.25},
                                                           {u"rachse"_s, 90},
                                                           {u"BEMERKUNG"_s, remark},
                                                           {u"TRACERBIN"_s, shape},
                                                           {u"STATUS"_s, u"O"_s}});
    // The archive's 140 counts although AUFTRAEGE is still empty. The next order then follows the
    // row just stored.
    EXPECT_EQ(number, 141);
    EXPECT_EQ(InsertOrderWithNextNumber(*orders, {{u"LIEFERANT"_s, u"BRAVIK"_s}}), 142);

    QSqlQuery row = orders->exec(
        u"select LIEFERANT, RSPHAERE, RACHSE, BEMERKUNG, TRACERBIN, STATUS, ISDELETED from AUFTRAEGE where AUFTNR = ?"_s,
        {141});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), u"NORVA"_s);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), -2.25);
    EXPECT_EQ(row.value(2).toInt(), 90);
    EXPECT_EQ(row.value(3).toString(), remark);
    EXPECT_EQ(row.value(4).toString(), shape);
    EXPECT_EQ(row.value(5).toString(), u"O"_s);
    EXPECT_EQ(row.value(6).toInt(), 0);
    // The insert has ended the transaction it began itself.
    EXPECT_FALSE(orders->inTransaction());
}

TEST_P(OrderNumbers, ABadColumnStoresNothing)
{
    EXPECT_THROW(InsertOrderWithNextNumber(*orders, {{u"LIEFERANT"_s, u"NORVA"_s}, {u"NOSUCHCOLUMN"_s, 1}}), DbError);
    // The function sets AUFTNR itself, so a caller may not supply it.
    EXPECT_THROW(InsertOrderWithNextNumber(*orders, {{u"AUFTNR"_s, 5}}), DbError);
    EXPECT_THROW(InsertOrderWithNextNumber(*orders, {{u"LIEFERANT) values (1, 2); --"_s, 1}}), DbError);
    EXPECT_EQ(rowCount(), 0);
    // A transaction left open here would take the connection's next statements into it.
    EXPECT_FALSE(orders->inTransaction());
}

TEST_P(OrderNumbers, InTheCallersTransactionTheRowsGoWithIt)
{
    orders->beginTransaction();
    EXPECT_EQ(InsertOrderWithNextNumber(*orders, {{u"LIEFERANT"_s, u"NORVA"_s}}), 1);
    // The second insert sees the first one's row although it is not committed yet, hence 2.
    EXPECT_EQ(InsertOrderWithNextNumber(*orders, {{u"LIEFERANT"_s, u"NORVA"_s}}), 2);
    // Inside a caller's transaction the insert neither commits nor rolls back.
    EXPECT_TRUE(orders->inTransaction());
    orders->rollback();
    EXPECT_EQ(rowCount(), 0);

    orders->beginTransaction();
    // The rollback removed both rows, so 1 is free again: a number is used up only by a stored
    // row.
    EXPECT_EQ(InsertOrderWithNextNumber(*orders, {{u"LIEFERANT"_s, u"NORVA"_s}}), 1);
    orders->commit();
    EXPECT_EQ(rowCount(), 1);
}

// Eight workstations storing orders at the same moment never share a number.
TEST_P(OrderNumbers, EightProcessesGetDifferentNumbers)
{
    addOrder(u"ARCHIV"_s, 500);
    constexpr int workers = 8;
    constexpr int perWorker = 15;
    // A connection cannot be passed to another process, so each worker gets the engine and the
    // database's name or file as arguments and opens its own.
    const DbSettings settings = scratch.settings(u"ZK4CONNECT"_s);
    const QString engine = GetParam() == DbEngine::MySQL ? u"mysql"_s : u"sqlite"_s;
    const QString target = GetParam() == DbEngine::MySQL ? settings.databaseName : settings.fileName;

    std::vector<std::unique_ptr<QProcess>> processes;
    // All workers are started before the first is waited for, so that they really compete for
    // numbers.
    for (int w = 0; w < workers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->start(QString::fromUtf8(ZK_ORDER_DRAWER),
                       {engine, target, QString::number(perWorker), u"W%1"_s.arg(w)});
        processes.push_back(std::move(process));
    }
    QSet<int> numbers;
    for (auto &process : processes) {
        // Waits up to 60 seconds for each worker. If one hangs, the test ends here and the
        // QProcess destructors kill those still running.
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            // The set swallows duplicates, so it reaches 8 * 15 = 120 only if no number was
            // printed twice.
            if (!line.trimmed().isEmpty())
                numbers.insert(line.trimmed().toInt());
        }
    }
    EXPECT_EQ(numbers.size(), workers * perWorker);
    EXPECT_EQ(rowCount(), workers * perWorker);
    EXPECT_EQ(scalar(*orders, u"select count(distinct AUFTNR) from AUFTRAEGE"_s).toInt(), workers * perWorker);
    EXPECT_EQ(scalar(*orders, u"select min(AUFTNR) from AUFTRAEGE"_s).toInt(), 501);
    // With 120 different numbers from 501 to 620 there is no gap either.
    EXPECT_EQ(scalar(*orders, u"select max(AUFTNR) from AUFTRAEGE"_s).toInt(), 500 + workers * perWorker);
}

ZK_ON_BOTH_ENGINES(OrderNumbers);

// A failed insert releases the lock at once: the next workstation does not
// wait for it.
TEST(OrderNumbersMySql, AFailedInsertReleasesTheLock)
{
    ScratchDatabases scratch(DbEngine::MySQL);
    auto first = scratch.open(u"ZK4CONNECT"_s);
    for (const QString &table : Schema::Tables(SchemaDatabase::Orders))
        first->exec(CreateTableStatement(DbEngine::MySQL, table, Schema::OrderColumns()));
    // In strict mode MySQL refuses a text that is too long for its column. Without it the text
    // could be cut with a warning and the insert would succeed.
    first->exec(u"set session sql_mode = 'STRICT_TRANS_TABLES'"_s);
    EXPECT_THROW(InsertOrderWithNextNumber(*first, {{u"STATUS"_s, u"too long for one character"_s}}), DbError);
    EXPECT_FALSE(first->inTransaction());

    // The first connection has to stay open here: MySQL frees a session's locks when the session
    // ends, which would hide a lock still held.
    auto second = scratch.open(u"ZK4CONNECT"_s);
    // The name has to be the one the insert locks, prefix and database included, because a name
    // nobody holds is reported as free too.
    QSqlQuery free = second->exec(u"select IS_FREE_LOCK(?)"_s, {u"zk4connect.auftnr."_s + scratch.prefix() + u"ZK4CONNECT"_s});
    ASSERT_TRUE(free.next());
    EXPECT_EQ(free.value(0).toInt(), 1);
    // The failed insert stored no row, so the numbers still begin at 1.
    EXPECT_EQ(InsertOrderWithNextNumber(*second, {{u"STATUS"_s, u"O"_s}}), 1);
}
