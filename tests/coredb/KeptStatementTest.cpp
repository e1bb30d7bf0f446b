#include "DbError.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// A statement run again and again with new values (the texts of the
// window): the same answers as a fresh statement, after the connection was
// opened again too, and no read left open between two runs.
class KeptStatements : public ::testing::TestWithParam<DbEngine>
{
protected:
    ScratchDatabases scratch{GetParam()};
    std::unique_ptr<DbConnection> db;
    const QString lookup = u"select V from T where N = ? order by V"_s;

    void SetUp() override
    {
        db = scratch.open(u"ZK4CONNECT"_s);
        db->exec(u"create table T (N integer, V varchar(20))"_s);
        for (const auto &[n, v] : {std::pair{1, u"eins"_s}, {2, u"zwei"_s}, {2, u"zwo"_s}, {3, u"drei"_s}})
            db->exec(u"insert into T (N, V) values (?, ?)"_s, {n, v});
    }

    // The first value of the rows of n, reading no further.
    std::optional<QString> first(int n)
    {
        return db->execKept(lookup, {n}, [](QSqlQuery &query) -> std::optional<QString> {
            if (!query.next())
                return std::nullopt;
            return query.value(0).toString();
        });
    }
    QStringList all(int n)
    {
        return db->execKept(lookup, {n}, [](QSqlQuery &query) {
            QStringList values;
            while (query.next())
                values.append(query.value(0).toString());
            return values;
        });
    }
};

TEST_P(KeptStatements, AnswerAsAFreshStatementDoes)
{
    const struct
    {
        int n;
        QStringList expected;
    } cases[] = {
        {1, {u"eins"_s}}, {2, {u"zwei"_s, u"zwo"_s}}, {4, {}}, {2, {u"zwei"_s, u"zwo"_s}}, {1, {u"eins"_s}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(all(c.n), c.expected) << c.n;
        // a read that stopped after its first row starts from the top again
        EXPECT_EQ(first(c.n), c.expected.isEmpty() ? std::nullopt : std::optional(c.expected.first())) << c.n;
    }
    db->exec(u"update T set V = ? where N = ?"_s, {u"one"_s, 1});
    EXPECT_EQ(first(1), u"one"_s) << "a change made meanwhile is read";

    db->close();
    EXPECT_THROW(first(1), DbError) << "a closed connection runs nothing";
    db->open();
    EXPECT_EQ(first(1), u"one"_s) << "prepared again after the connection was opened again";
    EXPECT_EQ(all(2), (QStringList{u"zwei"_s, u"zwo"_s}));
}

TEST_P(KeptStatements, LeaveNoReadOpen)
{
    std::unique_ptr<DbConnection> other = scratch.open(u"ZK4CONNECT"_s);
    EXPECT_EQ(first(2), u"zwei"_s);
    // the connection goes on with other statements, another one writes
    db->exec(u"insert into T (N, V) values (?, ?)"_s, {5, u"fünf"_s});
    other->exec(u"insert into T (N, V) values (?, ?)"_s, {6, u"sechs"_s});
    EXPECT_EQ(scalar(*db, u"select count(*) from T"_s).toInt(), 6);

    // a reader that fails half-way leaves the statement reset as well
    EXPECT_THROW(db->execKept(lookup, {2},
                              [](QSqlQuery &query) -> int {
                                  query.next();
                                  throw std::runtime_error("reader failed");
                              }),
                 std::runtime_error);
    other->exec(u"delete from T where N = ?"_s, {6});
    EXPECT_EQ(scalar(*db, u"select count(*) from T"_s).toInt(), 5);
    EXPECT_EQ(all(2), (QStringList{u"zwei"_s, u"zwo"_s}));
}

TEST_P(KeptStatements, AFaultNamesTheStatementAndIsNotKept)
{
    const QString missing = u"select V from NOTYET where N = ?"_s;
    const auto read = [](QSqlQuery &query) { return query.next() ? query.value(0).toString() : QString(); };
    try {
        db->execKept(missing, {1}, read);
        FAIL() << "expected DbError";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"NOTYET"_s)) << error.message().toStdString();
    }
    db->exec(u"create table NOTYET (N integer, V varchar(20))"_s);
    db->exec(u"insert into NOTYET (N, V) values (?, ?)"_s, {1, u"da"_s});
    EXPECT_EQ(db->execKept(missing, {1}, read), u"da"_s) << "made later: prepared now";
}

ZK_ON_BOTH_ENGINES(KeptStatements);
