#include "DbError.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"
#include "FieldReaders.h"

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

// A whole row read by its key again and again: the values as a fresh query
// reads them (types included), no read left open, the columns renewed when
// the table changes or the connection is opened again.
TEST_P(KeptStatements, ReadWholeRowsAsAFreshQueryDoes)
{
    const QString blob = GetParam() == DbEngine::MySQL ? u"MEDIUMBLOB"_s : u"BLOB"_s;
    db->exec(u"create table W (K integer, A varchar(12), F float, I integer, B "_s + blob + u")"_s);
    const QString insert = u"insert into W (K, A, F, I, B) values (?, ?, ?, ?, ?)"_s;
    db->exec(insert, {1, u"Gläser;"_s, -2.25, 7, QByteArray(3000, 'x')});
    db->exec(insert, {2, QVariant(), QVariant(), QVariant(), QVariant()});
    db->exec(insert, {3, u"drei"_s, 0.5, -3, QByteArray("\0\1\2", 3)});
    const QString byKey = u"select * from W where K = ?"_s;
    const auto sameAsFresh = [&](int key) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        const std::optional<FieldRow> kept = db->readKeptRow(byKey, {key});
        QSqlQuery fresh = db->exec(byKey, {key});
        ASSERT_EQ(kept.has_value(), fresh.next());
        if (!kept)
            return;
        const FieldRow expected(fresh);
        ASSERT_EQ(kept->count(), expected.count());
        for (int i = 0; i < expected.count(); ++i) {
            EXPECT_EQ(kept->fieldName(i), expected.fieldName(i));
            EXPECT_EQ(kept->value(i).typeId(), expected.value(i).typeId()) << i;
            EXPECT_EQ(kept->value(i).isNull(), expected.value(i).isNull()) << i;
            EXPECT_EQ(kept->value(i), expected.value(i)) << i;
            EXPECT_EQ(FieldAsPaddedTextAt(*kept, i), FieldAsPaddedTextAt(expected, i)) << i;
        }
    };
    for (int key : {1, 2, 3, 4, 1})
        sameAsFresh(key);

    // no read stays open: another connection writes between two reads
    std::unique_ptr<DbConnection> other = scratch.open(u"ZK4CONNECT"_s);
    other->exec(u"update W set A = ? where K = ?"_s, {u"neu"_s, 1});
    EXPECT_EQ(FieldAsText(*db->readKeptRow(byKey, {1}), u"A"_s), u"neu"_s);
    other->exec(u"delete from W where K = ?"_s, {3});
    EXPECT_FALSE(db->readKeptRow(byKey, {3}).has_value());

    db->exec(u"alter table W add column Z varchar(5)"_s);
    db->exec(u"update W set Z = ? where K = ?"_s, {u"zz"_s, 2});
    const std::optional<FieldRow> wider = db->readKeptRow(byKey, {2});
    ASSERT_TRUE(wider.has_value());
    EXPECT_EQ(FieldAsPaddedText(*wider, u"Z"_s), u"zz   "_s) << "the column added meanwhile is read";
    sameAsFresh(2);

    db->close();
    EXPECT_THROW(db->readKeptRow(byKey, {1}), DbError);
    db->open();
    sameAsFresh(1);

    const QString missing = u"select * from NOROWS where K = ?"_s;
    try {
        db->readKeptRow(missing, {1});
        FAIL() << "expected DbError";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"NOROWS"_s)) << error.message().toStdString();
    }
    db->exec(u"create table NOROWS (K integer)"_s);
    db->exec(u"insert into NOROWS (K) values (1)"_s);
    EXPECT_TRUE(db->readKeptRow(missing, {1}).has_value()) << "made later: prepared now";
}

// A row found by a text key (the texts of the window by their item ids):
// the key reaches the engine as a fresh query's key does, whatever its
// characters, so a kept lookup finds exactly the rows that query finds.
TEST_P(KeptStatements, TextKeysFindTheRowsAFreshQueryFinds)
{
    db->exec(u"create table K (A varchar(20), N integer)"_s);
    QStringList keys{u"MAIN_PAGE1CAP"_s, u"Gläser;"_s, u"€ und ß"_s, u"\U0001F453 Brille"_s};
    // half a surrogate pair: text no UTF-8 can hold (a server refuses it)
    if (GetParam() == DbEngine::SQLite)
        keys.append(QString(QChar(0xD83D)) + u"x"_s);
    for (qsizetype i = 0; i < keys.size(); ++i)
        db->exec(u"insert into K (A, N) values (?, ?)"_s, {keys.at(i), int(i)});
    const QString byText = u"select N from K where A = ?"_s;
    for (const QString &key : keys + QStringList{u"gläser;"_s, u"fehlt"_s}) {
        SCOPED_TRACE(key.toStdString());
        const std::optional<FieldRow> kept = db->readKeptRow(byText, {key});
        QSqlQuery fresh = db->exec(byText, {key});
        ASSERT_EQ(kept.has_value(), fresh.next());
        if (kept) {
            EXPECT_EQ(kept->value(0).toInt(), fresh.value(0).toInt());
        }
    }
}

ZK_ON_BOTH_ENGINES(KeptStatements);
