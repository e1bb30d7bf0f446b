/*
 * Checks how a stored order row is read back as text and numbers: a row goes in through
 * OrderEntryCatalogue::addOrder and comes out through OrderRowTerms::Read, found by its AUFTNR.
 * The fixture's stored() does both steps, and the parameterised tests run on the DbEngine they are
 * given. A German default locale is in force meanwhile, so a reading that followed the locale
 * would show a decimal comma and fail. Two plain tests cover numbers kept as text in SQLite and
 * the static fixed().
 */
#include "DbError.h"
#include "EnginesParam.h"
#include "OrderEntryCatalogue.h"
#include "OrderRowTerms.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The readings are made under a German locale: its decimal comma must not
// reach the document.
class GermanLocale
{
public:
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(m_before); }

private:
    // Initialised before the constructor body runs, so it holds the default locale from before the
    // switch. The destructor puts that one back for later tests in the same process.
    QLocale m_before;
};

class OrderRowTermsTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderRowTermsTest()
        : catalogue(GetParam(), OrderEntryCatalogue::Kind::ZK4)
    {
    }
    // The row must carry AUFTNR, since the read-back looks it up by that key. A row that is not
    // found throws, because a gtest ASSERT cannot be used in a function that returns a value.
    OrderRowTerms stored(const QVariantMap &row)
    {
        catalogue.addOrder(row);
        std::optional<OrderRowTerms> terms = OrderRowTerms::Read(*catalogue.orders, row.value(u"AUFTNR"_s).toInt());
        if (!terms)
            throw std::runtime_error("the stored row was not read back");
        return std::move(*terms);
    }

    OrderEntryCatalogue catalogue;
    GermanLocale german;
};

TEST_P(OrderRowTermsTest, NumbersAreTheShortestTextAtTheColumnsPrecisionWithAPoint)
{
    // A typed null, stored as NULL: number() gives an empty text for it and value() gives 0.
    const QVariant none(QMetaType::fromType<double>());
    const OrderRowTerms row = stored({{u"AUFTNR"_s, 601},
                                      {u"PD_R"_s, 32.3},
                                      {u"RINDPD"_s, 31.7},
                                      {u"BOX_B"_s, 38.4},
                                      {u"RSPHAERE"_s, -0.25},
                                      {u"RHSA"_s, 13.94},
                                      {u"H_R"_s, 20.0},
                                      {u"RZYLINDER"_s, 0.0},
                                      {u"RACHSE"_s, 90},
                                      {u"RKURVE"_s, none},
                                      {u"RRANDDICKE"_s, 99.99}});
    const struct
    {
        const char16_t *column;
        const char16_t *text;
        double value;
    } cases[] = {
        {u"PD_R", u"32.3", 32.3},      {u"RINDPD", u"31.7", 31.7},     {u"BOX_B", u"38.4", 38.4},
        {u"RSPHAERE", u"-0.25", -0.25}, {u"RHSA", u"13.94", 13.94},     {u"H_R", u"20", 20},
        {u"RZYLINDER", u"0", 0},       {u"RACHSE", u"90", 90},         {u"RKURVE", u"", 0},
        {u"RRANDDICKE", u"99.99", 99.99},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        EXPECT_EQ(row.number(column), QString::fromUtf16(c.text)) << column.toStdString();
        // MySQL keeps FLOAT in single precision: the value is near, not equal
        EXPECT_NEAR(row.value(column), c.value, 1e-5) << column.toStdString();
    }
    EXPECT_TRUE(row.isStockLine());
}

// The edge value counts at two decimals: 99.991 becomes 99.99, that is 9999 hundredths, and marks
// a stock line, while 99.98 gives 9998 and does not. The sign counts too, so -99.99 is no mark,
// and neither is NULL.
TEST_P(OrderRowTermsTest, TheStockMarkIsTheNumber9999AtTwoDecimals)
{
    const QVariant none(QMetaType::fromType<double>());
    const struct
    {
        QVariant edge;
        bool stock;
    } cases[] = {
        {99.99, true}, {99.991, true}, {99.98, false}, {9.999, false}, {0.0, false}, {none, false}, {-99.99, false},
    };
    int auftnr = 700;
    for (const auto &c : cases) {
        // Each case gets its own order number, from 701 on, so no read can meet the row of an
        // earlier case.
        const OrderRowTerms row = stored({{u"AUFTNR"_s, ++auftnr}, {u"RRANDDICKE"_s, c.edge}});
        EXPECT_EQ(row.isStockLine(), c.stock) << c.edge.toString().toStdString();
    }
}

TEST_P(OrderRowTermsTest, TextsArePaddedToTheColumnWidthWithoutLineBreaksOrSemicolons)
{
    const OrderRowTerms row = stored({{u"AUFTNR"_s, 602},
                                      {u"KOMMTEXT"_s, u"Müller;Hans\r\n"_s},
                                      {u"RGLASCODE"_s, u"100002"_s},
                                      {u"BEMERKUNG"_s, u"  <a & b>  "_s}});
    // The stored text has 13 characters. The semicolon becomes a comma, CR and LF become one blank
    // each, and 37 more blanks fill the width of 50.
    EXPECT_EQ(row.padded(u"KOMMTEXT"_s), u"Müller,Hans  "_s + QString(50 - 13, u' '));
    EXPECT_EQ(row.trimmed(u"KOMMTEXT"_s), u"Müller,Hans"_s);
    // Only the outer blanks go. The markup characters stay as they are, so XML escaping is left to
    // whoever writes the document.
    EXPECT_EQ(row.trimmed(u"BEMERKUNG"_s), u"<a & b>"_s);
    EXPECT_EQ(row.padded(u"BEMERKUNG"_s).size(), 80);
    EXPECT_EQ(row.trimmed(u"RGLASCODE"_s), u"100002"_s);
    // a column left NULL: blanks, and nothing when trimmed
    EXPECT_EQ(row.trimmed(u"KOMMNR"_s), QString());
    EXPECT_EQ(row.trimmed(u"TRACERBIN"_s), QString());
    EXPECT_EQ(row.number(u"AUFTNR"_s), u"602"_s);
}

// An order number without a row is an ordinary answer, an empty optional. An unknown column name
// throws from each of the three readers, so a misspelt name cannot pass for an empty field.
TEST_P(OrderRowTermsTest, AMissingRowIsNoneAndAMissingColumnAnError)
{
    catalogue.addOrder({{u"AUFTNR"_s, 603}});
    EXPECT_FALSE(OrderRowTerms::Read(*catalogue.orders, 604).has_value());
    const std::optional<OrderRowTerms> row = OrderRowTerms::Read(*catalogue.orders, 603);
    ASSERT_TRUE(row.has_value());
    EXPECT_THROW(row->number(u"NOSUCHCOLUMN"_s), DbError);
    EXPECT_THROW(row->value(u"NOSUCHCOLUMN"_s), DbError);
    EXPECT_THROW(row->padded(u"NOSUCHCOLUMN"_s), DbError);
}

TEST_P(OrderRowTermsTest, RowsReadOneAfterAnotherKeepTheirOwnValues)
{
    // the rows are read by one statement kept on the connection: a row read
    // before holds its values while the statement serves the next ones
    // (a longer shape record than the one before must come whole)
    const auto shape = [](int auftnr) {
        // The lengths go 440, 20000 and 520 bytes for 611, 612 and 613, so a long record follows a
        // short one and a short one follows the long one. The fill letter differs as well (C, D,
        // E), which shows up bytes left over from another row.
        return QByteArray(auftnr == 612 ? 20000 : 40 * (auftnr - 600), char('A' + auftnr % 7));
    };
    QList<OrderRowTerms> rows;
    for (int auftnr : {611, 612, 613}) {
        catalogue.addOrder({{u"AUFTNR"_s, auftnr}, {u"KOMMNR"_s, u"K"_s + QString::number(auftnr)},
                            {u"RSPHAERE"_s, auftnr / 100.0}, {u"TRACERBIN"_s, shape(auftnr)}});
        rows.append(*OrderRowTerms::Read(*catalogue.orders, auftnr));
        // This lookup finds nothing, so the kept statement also serves an empty result between two
        // stored rows.
        EXPECT_FALSE(OrderRowTerms::Read(*catalogue.orders, auftnr + 100).has_value());
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int auftnr = 611 + int(i);
        EXPECT_EQ(rows[i].number(u"AUFTNR"_s), QString::number(auftnr));
        EXPECT_EQ(rows[i].trimmed(u"KOMMNR"_s), u"K"_s + QString::number(auftnr));
        EXPECT_NEAR(rows[i].value(u"RSPHAERE"_s), auftnr / 100.0, 1e-5);
        // The lower-case name finds KOMMNR: the field lookup does not depend on case.
        EXPECT_EQ(FieldAsText(rows[i].fields(), u"kommnr"_s), u"K"_s + QString::number(auftnr));
        EXPECT_EQ(rows[i].bytes(u"TRACERBIN"_s), shape(auftnr)) << auftnr;
    }
}

// gtest runs TEST_P bodies only for an instantiated suite; the engine chosen here reaches the
// fixture through GetParam().
ZK_ON_BOTH_ENGINES(OrderRowTermsTest);

// SQLite can keep a text that is no number in a numeric column, so the reader must cope with it:
// the outer blanks go and the comma becomes a point before the value is parsed. The stock mark is
// found in such a text too.
TEST(OrderRowTermsSqliteTest, ANumberStoredAsTextHasItsCommaTurnedIntoAPoint)
{
    GermanLocale german;
    OrderEntryCatalogue catalogue(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4);
    // older rows hold the text the controls showed
    catalogue.addOrder({{u"AUFTNR"_s, 605}, {u"RSPHAERE"_s, u" -1,25 "_s}, {u"RRANDDICKE"_s, u"99,99"_s}});
    const std::optional<OrderRowTerms> row = OrderRowTerms::Read(*catalogue.orders, 605);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->number(u"RSPHAERE"_s), u"-1.25"_s);
    EXPECT_DOUBLE_EQ(row->value(u"RSPHAERE"_s), -1.25);
    EXPECT_TRUE(row->isStockLine());
}

// The second argument does not pad the result: 0.5 with 5 and 2 gives the four characters 0.50.
// The last argument sets the decimals, so 13.94 with one decimal is cut to 13.9 and 8 is filled up
// to 8.0.
TEST(OrderRowTermsFixedTest, FixedTextHasAPointAndNoBlanks)
{
    GermanLocale german;
    EXPECT_EQ(OrderRowTerms::fixed(13.94, 4, 1), u"13.9"_s);
    EXPECT_EQ(OrderRowTerms::fixed(-12.5, 6, 2), u"-12.50"_s);
    EXPECT_EQ(OrderRowTerms::fixed(0.5, 5, 2), u"0.50"_s);
    EXPECT_EQ(OrderRowTerms::fixed(8, 4, 1), u"8.0"_s);
}

} // namespace
