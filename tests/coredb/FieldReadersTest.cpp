#include "DbError.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"
#include "FieldReaders.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace Qt::StringLiterals;

class FieldReaders : public ::testing::TestWithParam<DbEngine>
{
protected:
    ScratchDatabases scratch{GetParam()};
    std::unique_ptr<DbConnection> db;

    void SetUp() override
    {
        db = scratch.open(u"READERS"_s);
        const QString longText = GetParam() == DbEngine::MySQL ? u"MEDIUMTEXT"_s : u"BLOB"_s;
        db->exec(u"create table T (N INTEGER, A VARCHAR(25), B "_s + longText + u", I INTEGER, F FLOAT)"_s);
        const QString insert = u"insert into T (N, A, B, I, F) values (?, ?, ?, ?, ?)"_s;
        db->exec(insert, {1, u"A;B\n"_s, u"x;y\r\nz"_s, 7, -2.25});
        db->exec(insert, {2, QVariant(), QVariant(), QVariant(), QVariant()});
        db->exec(insert, {3, u"Gläser für; Augen"_s, QString(), -3, 0.5});
    }

    QSqlQuery row(int n)
    {
        QSqlQuery query = db->exec(u"select * from T where N = ?"_s, {n});
        EXPECT_TRUE(query.next());
        return query;
    }
};

TEST_P(FieldReaders, PadTextToTheDeclaredWidth)
{
    QSqlQuery first = row(1);
    EXPECT_EQ(FieldAsPaddedText(first, u"A"_s), u"A,B "_s + QString(21, u' '));
    EXPECT_EQ(FieldAsPaddedText(first, u"a"_s).size(), 25);
    EXPECT_EQ(FieldAsPaddedText(first, u"B"_s), u"x,y  z"_s) << "a long-text field has no width";

    QSqlQuery empty = row(2);
    EXPECT_EQ(FieldAsPaddedText(empty, u"A"_s), QString(25, u' '));

    QSqlQuery longer = row(3);
    EXPECT_EQ(FieldAsPaddedText(longer, u"A"_s), u"Gläser für, Augen"_s + QString(8, u' '))
        << "the width counts characters, not bytes";
}

TEST_P(FieldReaders, ReadNumbersAndNullAsZero)
{
    QSqlQuery first = row(1);
    EXPECT_EQ(FieldAsInt(first, u"I"_s), 7);
    EXPECT_DOUBLE_EQ(FieldAsFloat(first, u"F"_s), -2.25);
    EXPECT_DOUBLE_EQ(FieldAsFloat(first, u"I"_s), 7.0);

    QSqlQuery empty = row(2);
    EXPECT_EQ(FieldAsInt(empty, u"I"_s), 0);
    EXPECT_DOUBLE_EQ(FieldAsFloat(empty, u"F"_s), 0.0);

    QSqlQuery third = row(3);
    EXPECT_EQ(FieldAsInt(third, u"I"_s), -3);
    EXPECT_DOUBLE_EQ(FieldAsFloat(third, u"F"_s), 0.5);
}

TEST_P(FieldReaders, AFieldTheQueryLacksFails)
{
    QSqlQuery first = row(1);
    EXPECT_THROW(FieldAsPaddedText(first, u"KOMMTEXT"_s), DbError);
    EXPECT_THROW(FieldAsInt(first, u"KOMMTEXT"_s), DbError);
    EXPECT_THROW(FieldAsFloat(first, u"KOMMTEXT"_s), DbError);
}

ZK_ON_BOTH_ENGINES(FieldReaders);

// SQLite keeps what it is given: text in number columns, text beyond the
// declared size.
TEST(FieldReadersSqlite, ReadWhatSqliteKeepsAsItIs)
{
    ScratchDatabases scratch(DbEngine::SQLite);
    auto db = scratch.open(u"READERS"_s);
    db->exec(u"create table T (I INTEGER, F FLOAT, A VARCHAR(10))"_s);
    db->exec(u"insert into T values ('12 Stk', '1,25 mm', 'Zwölf; Zeichen lang')"_s);
    QSqlQuery query = db->exec(u"select * from T"_s);
    ASSERT_TRUE(query.next());
    EXPECT_EQ(FieldAsInt(query, u"I"_s), 12);
    EXPECT_DOUBLE_EQ(FieldAsFloat(query, u"F"_s), 1.25);
    EXPECT_EQ(FieldAsPaddedText(query, u"A"_s), u"Zwölf, Zeichen lang"_s) << "a longer text is not cut";
}

// On MySQL the text tag says whether text columns still hold UTF-8 bytes.
TEST(FieldReadersMySql, TheTextTagDecidesAboutUtf8Bytes)
{
    ScratchDatabases scratch(DbEngine::MySQL);
    {
        auto setup = scratch.open(u"TAGS"_s);
        setup->exec(u"create table T (N INTEGER, A VARCHAR(30))"_s);
        const QString utf8Bytes = QString::fromLatin1(QByteArray("L\xC3\xB6schen")); // Löschen as 8-bit text
        setup->exec(u"insert into T values (?, ?), (?, ?), (?, ?)"_s,
                    {1, utf8Bytes, 2, u"Löschen"_s, 3, u"Maße: 5€"_s});
    }
    struct Case
    {
        int tag;
        int row;
        QString expected;
    };
    const Case cases[] = {
        {0, 1, u"Löschen"_s},
        {0, 2, u"Löschen"_s},
        {0, 3, u"Maße: 5€"_s},
        {1, 1, QString::fromLatin1(QByteArray("L\xC3\xB6schen"))},
        {1, 2, u"Löschen"_s},
    };
    for (const Case &c : cases) {
        DbSettings settings = scratch.settings(u"TAGS"_s);
        settings.textTag = c.tag;
        DbConnection db(settings);
        db.open();
        QSqlQuery query = db.exec(u"select A from T where N = ?"_s, {c.row});
        ASSERT_TRUE(query.next());
        EXPECT_EQ(FieldAsPaddedText(query, u"A"_s), c.expected + QString(30 - c.expected.size(), u' '))
            << "tag " << c.tag << " row " << c.row;
    }
}
