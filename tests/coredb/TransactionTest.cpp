/*
 * Checks on both engines how DbTransaction treats its unit of work. With no transaction open it
 * owns one, which lasts only if commit() is reached before the scope ends. With one already open
 * it joins, and the outcome is left to the caller.
 */
#include "DbError.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class Transactions : public ::testing::TestWithParam<DbEngine>
{
protected:
    ScratchDatabases scratch{GetParam()};
    std::unique_ptr<DbConnection> db;

    void SetUp() override
    {
        db = scratch.open(u"ZK4CONNECT"_s);
        // Made outside any transaction, since MySQL commits implicitly on create table.
        db->exec(u"create table T (N integer)"_s);
    }
    int rows() { return scalar(*db, u"select count(*) from T"_s).toInt(); }
    void insert(int n) { db->exec(u"insert into T (N) values (?)"_s, {n}); }
};

TEST_P(Transactions, OwnWorkIsKeptOnlyWhenCommitted)
{
    {
        DbTransaction transaction(*db);
        insert(1);
        transaction.commit();
    }
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(db->inTransaction());

    {
        DbTransaction transaction(*db);
        insert(2);
    }
    EXPECT_EQ(rows(), 1) << "left without commit: rolled back";
    EXPECT_FALSE(db->inTransaction());

    // The insert of 3 succeeds; the unknown table then throws before commit(), so leaving the
    // scope has to undo it.
    EXPECT_THROW(
        {
            DbTransaction transaction(*db);
            insert(3);
            db->exec(u"insert into NOSUCHTABLE values (1)"_s);
            transaction.commit();
        },
        DbError);
    EXPECT_EQ(rows(), 1) << "an error rolls the whole unit back";
    EXPECT_FALSE(db->inTransaction());
}

TEST_P(Transactions, JoinedWorkGoesWithTheCallersTransaction)
{
    db->beginTransaction();
    {
        DbTransaction inner(*db);
        insert(1);
        inner.commit();
    }
    EXPECT_TRUE(db->inTransaction()) << "the inner commit is the caller's";
    {
        DbTransaction inner(*db);
        insert(2);
    }
    EXPECT_TRUE(db->inTransaction()) << "nor does leaving the inner unit roll the caller's back";
    // Takes back both rows, including the 1 whose inner unit had called commit().
    db->rollback();
    EXPECT_EQ(rows(), 0);

    db->beginTransaction();
    {
        DbTransaction inner(*db);
        insert(3);
        inner.commit();
    }
    db->commit();
    // Only the 3 is left, because the first round was rolled back.
    EXPECT_EQ(rows(), 1);
}

ZK_ON_BOTH_ENGINES(Transactions);
