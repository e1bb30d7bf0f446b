/*
 * Checks the table that links order columns with form controls, and the functions that turn stored
 * values into form text. The table is held against the database schema and a default form state,
 * so a renamed column or control shows up here. The number tests then go from a bare value to a
 * whole row, read as SQLite and as MySQL would return it. No database is opened; the rows are
 * built from maps in memory.
 */
#include "OrderEntryState.h"
#include "OrderRowColumns.h"
#include "Schema.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The list names only columns of the order tables, each once, in a form
// its SQL type can hold, and only controls the form has.
TEST(OrderRowColumns, EveryEntryIsAColumnOfTheSchemaAndAControlOfTheForm)
{
    // Maps each column name to its SQL type. The schema's name has one enclosing character at
    // either end, so a name of nine characters leaves seven to look up.
    QHash<QString, QString> types;
    for (const TStrucDBRecord &c : Schema::OrderColumns())
        types.insert(c.Feldname.mid(1, c.Feldname.size() - 2), c.Feldtyp);
    const OrderEntryState state;
    QSet<QString> seen;
    for (const OrderRowColumn &c : OrderRowColumns::All()) {
        SCOPED_TRACE(c.column.toStdString());
        EXPECT_FALSE(seen.contains(c.column)) << "listed twice";
        seen.insert(c.column);
        // Stops the test here, because an unknown column would give an empty type and a misleading
        // failure in the checks below.
        ASSERT_TRUE(types.contains(c.column)) << "not a column of AUFTRAEGE";
        const QString type = types.value(c.column);
        // The three number forms accept both numeric types, a flag needs INTEGER, and a document
        // may be a BLOB or a VARCHAR. There is no default branch, so a compiler can warn when a
        // new form is not handled.
        switch (c.form) {
        case ColumnForm::Number:
        case ColumnForm::Signed:
        case ColumnForm::Unsigned:
            EXPECT_TRUE(type == u"FLOAT" || type == u"INTEGER") << type.toStdString();
            break;
        case ColumnForm::Flag:
            EXPECT_EQ(type, u"INTEGER"_s);
            break;
        case ColumnForm::Text:
        case ColumnForm::Padded:
        case ColumnForm::Code:
            EXPECT_TRUE(type.startsWith(u"VARCHAR")) << type.toStdString();
            break;
        case ColumnForm::Document:
            EXPECT_TRUE(type == u"BLOB" || type.startsWith(u"VARCHAR")) << type.toStdString();
            break;
        }
        // An empty control name is allowed and means that the column has no field on the form.
        if (!c.control.isEmpty()) {
            EXPECT_TRUE(state.controls.has(c.control)) << c.control.toStdString();
        }
    }
    // both sides alike, the left after the right
    for (const OrderRowColumn &c : OrderRowColumns::Group(ColumnGroup::Lens)) {
        if (!c.column.startsWith(u'R'))
            continue;
        // The partner's name comes from swapping the first letter, RRANDDICKE to LRANDDICKE. Of
        // throws for an unknown name, so a missing left column fails the test.
        const OrderRowColumn &left = OrderRowColumns::Of(u'L' + c.column.mid(1));
        EXPECT_EQ(left.form, c.form) << c.column.toStdString();
        // The empty case is treated apart, since putting L before nothing would expect a control
        // named L.
        EXPECT_EQ(left.control, c.control.isEmpty() ? QString() : u'L' + c.control.mid(1));
    }
    // Six holes on two sides with five fields each make 60. The first and last names also pin the
    // order: hole 1 right at the start, hole 6 left at the end.
    EXPECT_EQ(OrderRowColumns::Group(ColumnGroup::DrillHoles).size(), 60);
    EXPECT_EQ(OrderRowColumns::Group(ColumnGroup::DrillHoles).first().column, u"DP1_R_X"_s);
    EXPECT_EQ(OrderRowColumns::Group(ColumnGroup::DrillHoles).last().column, u"DP6_L_DM"_s);
    EXPECT_THROW(OrderRowColumns::Of(u"NOSUCH"_s), std::out_of_range);
}

// The text a number column shows: the shortest that reads back as the
// stored value at the column's precision, the German separator, no grouping.
TEST(OrderRowColumns, NumbersAreShownAsTheirShortestText)
{
    // Widened to double this is 13.899999618530273, so the same number must give 13,9 or the long
    // text depending on the flag alone.
    const float single139 = 13.9f;
    struct Case
    {
        double value;
        bool single;
        // Negative zero loses its sign, a tiny value is written without an exponent, and NaN and
        // infinity, which have no digits to show, become 0.
        QString text;
    };
    const Case cases[] = {
        {13.9, false, u"13,9"_s},
        {single139, true, u"13,9"_s}, // what MariaDB's FLOAT gives back
        {single139, false, u"13,899999618530273"_s},
        {99.99, true, u"99,99"_s},
        {-0.25, false, u"-0,25"_s},
        {3.0, true, u"3"_s},
        {1234.5, false, u"1234,5"_s},
        {-0.0, false, u"0"_s},
        {0.0000001, false, u"0,0000001"_s},
        {std::numeric_limits<double>::quiet_NaN(), false, u"0"_s},
        {std::numeric_limits<double>::infinity(), true, u"0"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortestNumberText(c.value, c.single), c.text) << c.value << (c.single ? " single" : " double");
    // beyond single precision the value is written as a double, never as 0 or infinity
    const QString huge = ShortestNumberText(1e300, true);
    // 1e300 has 301 digits before the separator, so this length leaves no room for an exponent,
    // grouping or decimals.
    EXPECT_EQ(huge.size(), 301);
    EXPECT_TRUE(huge.startsWith(u'1'));
}

// The readings of one row as either engine gives it back.
TEST(OrderRowColumns, TheReadingsOfAStoredRow)
{
    // Holds one value for each kind of reading. The byte array is UTF-8 and its literal is split
    // before the e, which would otherwise be read as part of the hexadecimal escape.
    const QVariantMap values = {
        {u"INT"_s, 90},          {u"DBL"_s, 32.3},        {u"FLT"_s, double(32.3f)},  {u"TXT"_s, u" 12,50 "_s},
        {u"NULL"_s, QVariant()}, {u"PAD"_s, u"a;b\r\nc  "_s}, {u"BYTES"_s, QByteArray("Gr\xC3\xBC\xC3\x9F" "e")},
        {u"BAD"_s, u"abc"_s},
    };
    const StoredOrderRow lite(values, DbEngine::SQLite, 0);
    // Same values, other engine: a MySQL FLOAT arrives as a widened single, so FLT has to be
    // shortened at single precision to give 32,3.
    const StoredOrderRow maria(values, DbEngine::MySQL, 0);
    EXPECT_EQ(lite.numberText(u"INT"_s), u"90"_s);
    EXPECT_EQ(lite.numberText(u"DBL"_s), u"32,3"_s);
    EXPECT_EQ(maria.numberText(u"FLT"_s), u"32,3"_s);
    EXPECT_EQ(lite.numberText(u"TXT"_s), u"12,50"_s) << "text in a number column stays as it is";
    EXPECT_EQ(lite.numberText(u"NULL"_s), QString());
    // Reading as a number trims the text and accepts the comma. Text that is no number and NULL
    // both give 0, so the caller cannot tell them from a stored 0.
    EXPECT_EQ(lite.number(u"TXT"_s), 12.5);
    EXPECT_EQ(lite.number(u"BAD"_s), 0.0);
    EXPECT_EQ(lite.number(u"NULL"_s), 0.0);
    // The semicolon becomes a comma, the carriage return and the line feed become one blank each,
    // and the blanks at the end are dropped.
    EXPECT_EQ(lite.padded(u"PAD"_s), u"a,b  c"_s);
    EXPECT_EQ(lite.text(u"BYTES"_s), u"Grüße"_s);
    // Both forms fix two decimals; the signed one also writes the plus, so 32.3 becomes +32,30.
    EXPECT_EQ(lite.formText(u"DBL"_s, ColumnForm::Signed), u"+32,30"_s);
    EXPECT_EQ(lite.formText(u"INT"_s, ColumnForm::Unsigned), u"90,00"_s);
    // A column absent from the row is an error, unlike a column that is present and NULL, which
    // reads as empty text or 0.
    EXPECT_THROW(lite.text(u"MISSING"_s), OrderRowError);

    // the piece-count marker by value, as a number or as older text
    const std::pair<QVariant, bool> markers[] = {
        {99.99, true},           {double(99.99f), true}, {u"99,99"_s, true}, {u"99.99"_s, true},
        {99.9, false},           {9.999, false},         {QVariant(), false}, {u""_s, false},
        {u"abc"_s, false},       {0.0, false},
    };
    for (const auto &[value, marker] : markers) {
        // Both engines must agree on each value. The widened single is about 99.989998 and still
        // counts as 99.99, whereas 99.9 does not, so the match allows for single precision but no
        // more than that.
        for (const DbEngine engine : {DbEngine::SQLite, DbEngine::MySQL}) {
            const StoredOrderRow row({{u"RRANDDICKE"_s, value}}, engine, 0);
            EXPECT_EQ(row.isPieceCount(), marker) << value.toString().toStdString();
        }
    }
}

} // namespace
