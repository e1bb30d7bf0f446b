/*
 * Checks that the field readers turn database values into padded text, integers and doubles alike,
 * whether they read a live query or a FieldRow taken from it. The fixture fills a table T on each
 * engine with a row of ordinary values, a row of nulls and a row with umlauts and an empty long
 * text, and the tests pick rows by N. Two separate tests cover what belongs to one engine: text
 * that SQLite keeps in number columns, and the text tag of a MySQL connection.
 */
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
    // Declared after scratch so that it is destroyed first: the connection is closed before the
    // databases under it are removed.
    std::unique_ptr<DbConnection> db;

    void SetUp() override
    {
        db = scratch.open(u"READERS"_s);
        const QString longText = GetParam() == DbEngine::MySQL ? u"MEDIUMTEXT"_s : u"BLOB"_s;
        db->exec(u"create table T (N INTEGER, A VARCHAR(25), B "_s + longText + u", I INTEGER, F FLOAT)"_s);
        const QString insert = u"insert into T (N, A, B, I, F) values (?, ?, ?, ?, ?)"_s;
        db->exec(insert, {1, u"A;B\n"_s, u"x;y\r\nz"_s, 7, -2.25});
        // A default-constructed QVariant is bound as SQL null, so everything but N is null in this
        // row.
        db->exec(insert, {2, QVariant(), QVariant(), QVariant(), QVariant()});
        db->exec(insert, {3, u"Gläser für; Augen"_s, QString(), -3, 0.5});
    }

    // Gives the query already standing on the row. A missing row is only recorded as a failure,
    // and the test goes on.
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
    // The semicolon becomes a comma and the line feed a space, so four characters are stored and
    // 21 spaces fill them up to 25.
    EXPECT_EQ(FieldAsPaddedText(first, u"A"_s), u"A,B "_s + QString(21, u' '));
    EXPECT_EQ(FieldAsPaddedText(first, u"a"_s).size(), 25);
    // CR and LF each become a space of their own, hence the two spaces before z.
    EXPECT_EQ(FieldAsPaddedText(first, u"B"_s), u"x,y  z"_s) << "a long-text field has no width";

    QSqlQuery empty = row(2);
    EXPECT_EQ(FieldAsPaddedText(empty, u"A"_s), QString(25, u' '));

    QSqlQuery longer = row(3);
    // The text has 17 characters, so 8 spaces follow. In UTF-8 it takes 19 bytes, and counting
    // those would leave only 6.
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
    // A field missing from the result is an error, unlike a null field, which reads as spaces or
    // 0.
    QSqlQuery first = row(1);
    EXPECT_THROW(FieldAsPaddedText(first, u"KOMMTEXT"_s), DbError);
    EXPECT_THROW(FieldAsInt(first, u"KOMMTEXT"_s), DbError);
    EXPECT_THROW(FieldAsFloat(first, u"KOMMTEXT"_s), DbError);
}

// The values of a row taken from its query read as the query reads them,
// after the query has gone on to another row and been reset.
TEST_P(FieldReaders, ARowTakenFromItsQueryReadsAsTheQuery)
{
    struct Reading
    {
        QString padded, text;
        qint32 integer;
        double number;
    };
    // Generic, so that the very same calls run on a QSqlQuery and on a FieldRow. The lower-case
    // name also compares how both look up a column.
    const auto readingsOf = [](const auto &source) {
        QList<Reading> readings;
        for (const QString &name : {u"N"_s, u"a"_s, u"B"_s, u"I"_s, u"F"_s})
            readings.append({FieldAsPaddedText(source, name), FieldAsText(source, name), FieldAsInt(source, name),
                             FieldAsFloat(source, name)});
        return readings;
    };
    // Starts out null and is handed to the constructor of each row, so that rows of one statement
    // can share their columns.
    std::shared_ptr<const FieldRow::Columns> shared;
    QList<FieldRow> rows;
    QList<QList<Reading>> expected;
    QSqlQuery query = db->exec(u"select * from T order by N"_s);
    while (query.next()) {
        expected.append(readingsOf(query));
        rows.append(FieldRow(query, shared));
    }
    // From here the query has no current row, so the readings below can come only from what the
    // rows hold themselves.
    query.finish();
    // Has to stop the test on a mismatch, because the loops below use the same index for rows and
    // expected.
    ASSERT_EQ(rows.size(), 3);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<Reading> readings = readingsOf(rows[r]);
        for (qsizetype f = 0; f < readings.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "row " << r << " field " << f);
            EXPECT_EQ(readings[f].padded, expected[r][f].padded);
            EXPECT_EQ(readings[f].text, expected[r][f].text);
            EXPECT_EQ(readings[f].integer, expected[r][f].integer);
            EXPECT_DOUBLE_EQ(readings[f].number, expected[r][f].number);
        }
        // F is the fifth column of T, and the index counts from 0.
        EXPECT_EQ(FieldIndex(rows[r], u"f"_s), 4);
        EXPECT_THROW(FieldAsText(rows[r], u"KOMMTEXT"_s), DbError);
    }

    // the columns kept from the rows of T are not those of another statement
    QSqlQuery other = db->exec(u"select F, A as N from T where N = 1"_s);
    ASSERT_TRUE(other.next());
    // The columns handed in describe T, where N is an integer in first place. Here F comes first
    // and N is another name for A, so using them unchecked would read the wrong values and would
    // still find I.
    const FieldRow otherRow(other, shared);
    EXPECT_EQ(FieldAsText(otherRow, u"N"_s), u"A;B\n"_s);
    EXPECT_DOUBLE_EQ(FieldAsFloat(otherRow, u"F"_s), -2.25);
    // The width 25 belongs to column A and holds under its new name too.
    EXPECT_EQ(FieldAsPaddedText(otherRow, u"N"_s).size(), 25);
    EXPECT_THROW(FieldAsText(otherRow, u"I"_s), DbError);
}

ZK_ON_BOTH_ENGINES(FieldReaders);

// SQLite keeps what it is given: text in number columns, text beyond the
// declared size.
TEST(FieldReadersSqlite, ReadWhatSqliteKeepsAsItIs)
{
    ScratchDatabases scratch(DbEngine::SQLite);
    auto db = scratch.open(u"READERS"_s);
    db->exec(u"create table T (I INTEGER, F FLOAT, A VARCHAR(10))"_s);
    // SQLite converts text in a number column only when the whole text is a number, so both values
    // with units stay text.
    db->exec(u"insert into T values ('12 Stk', '1,25 mm', 'Zwölf; Zeichen lang')"_s);
    QSqlQuery query = db->exec(u"select * from T"_s);
    ASSERT_TRUE(query.next());
    // The number at the start counts and the unit after it is ignored. The next line shows a
    // decimal comma read as a point.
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
        // The two UTF-8 bytes of the ö become two characters here, so this text is 8 characters
        // long instead of 7.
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
    // Tag 0 turns the UTF-8 bytes of row 1 into the umlaut and leaves proper text alone. Tag 1
    // gives each text as it is stored.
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
        // The tag is part of the settings, so each case opens a connection of its own.
        DbConnection db(settings);
        db.open();
        QSqlQuery query = db.exec(u"select A from T where N = ?"_s, {c.row});
        ASSERT_TRUE(query.next());
        // The padding is counted after the conversion: 23 spaces follow the 7 characters of the
        // converted text, 22 follow the 8 of the unconverted one.
        EXPECT_EQ(FieldAsPaddedText(query, u"A"_s), c.expected + QString(30 - c.expected.size(), u' '))
            << "tag " << c.tag << " row " << c.row;
    }
}
