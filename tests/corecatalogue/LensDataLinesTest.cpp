/*
 * Checks how one fixed-width line of a lens data file becomes database values, without opening a
 * database. The layout test compares column positions with the schema; the others mostly pass
 * lines built by fixedLine to LensDataLineToValues and look at the values, the extra rows and the
 * error it returns. Positions count from 1, and a built line ends after its last given field, so
 * later columns count as missing. Bytes are decoded from Windows-1252 first, because the parser
 * works on text.
 */
#include "CatalogueFixtures.h"
#include "Cp1252.h"
#include "LensDataLines.h"
#include "Schema.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString text(const QByteArray &bytes)
{
    return Cp1252::decode(bytes);
}

// The value of a column in a row of the table.
QVariant valueOf(const QString &table, const QVariantList &row, const QString &column)
{
    // The name must be one of the layout's tables. SF6ID is not a layout column, so tests read it
    // as the last value of the row.
    const LensDataTable *layout = FindLensDataTable(table);
    for (qsizetype i = 0; i < layout->columns.size(); ++i) {
        if (layout->columns[i].name == column)
            return row.value(i);
    }
    ADD_FAILURE() << "no column " << column.toStdString();
    return {};
}

// For lines that should parse. An error fails the test without stopping it, and the caller then
// goes on with the values as returned.
QVariantList row(const QString &table, const QByteArray &line, const QString &sf6Id = QString())
{
    const LensDataRows rows = LensDataLineToValues(table, sf6Id, QString(), text(line));
    EXPECT_TRUE(rows.error.isEmpty()) << rows.error.toStdString();
    return rows.values;
}

} // namespace

// The layouts against the schema and the delivery format: a column the
// schema spells otherwise, a position typed wrong or a field wider than its
// column (which MySQL would refuse) shows here.
TEST(LensDataLayout, MatchesTheSchemaAndTheLineLengthsOfTheDelivery)
{
    // Listed in the order of LensDataTables, since both are compared by index. The line length is
    // the last position of the last column: in COMBINATION the three-character colour starts at 26
    // and ends at 28.
    const struct
    {
        const char16_t *table;
        int columns;
        int lineLength;
        bool required;
    } expected[] = {
        {u"HEAD", 2, 230, true},           {u"LENSTYPE", 43, 142, true},
        {u"LENSRANGE", 32, 116, true},     {u"LENSGEO", 27, 107, true},
        {u"LENSPRICE", 11, 53, true},      {u"OPTIONS", 49, 180, true},
        {u"OPTIONSCOLOR", 19, 93, true},   {u"OPTIONSPRICE", 13, 53, true},
        {u"COMBINATION", 6, 28, true},     {u"INFORMATION", 5, 262, true},
        {u"OECODES", 4, 28, true},         {u"ORDEROPTIONS", 4, 12, true},
        {u"PRODUCTGROUP", 3, 37, true},    {u"CODESUBSTITUTION", 6, 26, true},
        {u"BASECURVE", 10, 39, false},     {u"ORDEROPTIONSRANGE", 6, 35, false},
        {u"ORDEROPTIONSNAMES", 3, 59, false},
    };
    const QList<LensDataTable> &tables = LensDataTables();
    ASSERT_EQ(tables.size(), std::size(expected));
    const QRegularExpression size(u"VARCHAR\\((\\d+)\\)"_s);
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const LensDataTable &table = tables[t];
        SCOPED_TRACE(table.name.toStdString());
        EXPECT_EQ(table.name, QString::fromUtf16(expected[t].table));
        EXPECT_EQ(table.fileName, table.name + u".DAT"_s);
        EXPECT_EQ(table.required, expected[t].required);
        EXPECT_EQ(table.columns.size(), expected[t].columns);
        EXPECT_EQ(table.columns.last().last, expected[t].lineLength);

        const TableSchema &schema = Schema::Columns(SchemaDatabase::LensCatalogue, table.name);
        EXPECT_EQ(table.columns.size(), schema.size());
        int previousEnd = 0;
        // A difference in size reported above does not end the test, so the loop stops at the
        // shorter list.
        for (qsizetype c = 0; c < table.columns.size() && c < schema.size(); ++c) {
            const LensDataColumn &column = table.columns[c];
            EXPECT_EQ(u'[' + column.name + u']', schema[c].Feldname);
            // Gaps between fields are allowed, overlaps are not. Starting from 0 also makes the
            // first column begin at position 1 or later.
            EXPECT_GT(column.first, previousEnd) << column.name.toStdString();
            EXPECT_GE(column.last, column.first);
            previousEnd = column.last;
            const QRegularExpressionMatch varchar = size.match(schema[c].Feldtyp);
            if (varchar.hasMatch()) {
                // Both ends count: positions 7 to 46 are 40 characters and need at least
                // VARCHAR(40).
                EXPECT_LE(column.last - column.first + 1, varchar.captured(1).toInt()) << column.name.toStdString();
            }
            EXPECT_EQ(column.integer, schema[c].Feldtyp == u"INTEGER"_s);
        }
    }
}

TEST(LensDataLines, InsertHeadNamesTheColumnsInOrder)
{
    EXPECT_EQ(GetLensDataInsertHead(u"ORDEROPTIONSNAMES"_s, QString()),
              u"INSERT INTO ORDEROPTIONSNAMES (FELDTYP,BEZKURZ,BEZLANG) VALUES \n"_s);
    // The name is accepted in lower case and written in capitals. A data set id adds SF6ID as the
    // last column, so COMBINATION needs seven placeholders for its six layout columns.
    EXPECT_EQ(GetLensDataInsertHead(u"combination"_s, u"SF1"_s),
              u"INSERT INTO COMBINATION (CODEGRUNDGLAS,LIEFERBARKEIT,CODESCH1,CODESCH2,CODESCH3,CODEFARBE,SF6ID) "
              u"VALUES \n"_s);
    EXPECT_EQ(LensDataRowPlaceholders(u"COMBINATION"_s, u"SF1"_s), u"(?,?,?,?,?,?,?)"_s);
    // HEAD lines have their own parser, LensDataHeadLineValues, and get no insert head here. An
    // unknown table gives an empty string as well, and its lines give no values.
    EXPECT_EQ(GetLensDataInsertHead(u"HEAD"_s, u"SF1"_s), QString());
    EXPECT_EQ(GetLensDataInsertHead(u"AUFTRAEGE"_s, QString()), QString());
    const LensDataRows none = LensDataLineToValues(u"AUFTRAEGE"_s, QString(), QString(), u"000123"_s);
    EXPECT_TRUE(none.values.isEmpty() && none.extraRow1.isEmpty() && none.extraRow2.isEmpty());
}

TEST(LensDataLines, FieldsAreCutTrimmedPaddedAndTyped)
{
    const QByteArray lensType = fixedLine({{1, "   123"}, {7, "  Einst\xE4rken  "}, {63, "1"}, {73, "01500"},
                                           {115, "010"}, {137, "2"}});
    const QVariantList lens = row(u"LENSTYPE"_s, lensType, u"SET1"_s);
    ASSERT_EQ(lens.size(), 44);
    // Leading blanks of a lens code become zeros up to six characters.
    EXPECT_EQ(valueOf(u"LENSTYPE"_s, lens, u"CODEGRUNDGLAS"_s), u"000123"_s);
    EXPECT_EQ(valueOf(u"LENSTYPE"_s, lens, u"BEZEICHNUNG"_s), u"Einstärken"_s);
    EXPECT_EQ(valueOf(u"LENSTYPE"_s, lens, u"BRECHUNGSINDEX"_s), QVariant(qint64(1500)));
    EXPECT_EQ(valueOf(u"LENSTYPE"_s, lens, u"SORTIERUNG"_s), QVariant(qint64(10)));
    EXPECT_EQ(valueOf(u"LENSTYPE"_s, lens, u"FILTERKATEGORIE_BEL"_s), QVariant(qint64(2)));
    // the line ends after column 137: later columns are empty, empty numbers null
    EXPECT_TRUE(valueOf(u"LENSTYPE"_s, lens, u"WAVEOPT"_s).isNull());
    // A missing text column gives an empty string, where the missing number above gives null.
    EXPECT_EQ(valueOf(u"LENSTYPE"_s, lens, u"KURZBEZEICHNUNG"_s), QString());
    EXPECT_EQ(lens.last(), u"SET1"_s);

    // only the lens tables pad their codes
    const QVariantList options = row(u"OPTIONS"_s, fixedLine({{1, "   123"}, {7, "Hart"}, {180, "0"}}));
    EXPECT_EQ(valueOf(u"OPTIONS"_s, options, u"CODESCHICHT"_s), u"123"_s);
    // The 0 at position 180 stretches the line to its full length, so SORTIERUNG is blank here and
    // not cut off. It falls back to 0, while SILIKAT, left blank too, becomes null.
    EXPECT_EQ(valueOf(u"OPTIONS"_s, options, u"SORTIERUNG"_s), QVariant(qint64(0))) << "blank 117-119 give 0";
    EXPECT_TRUE(valueOf(u"OPTIONS"_s, options, u"SILIKAT"_s).isNull());
    const QVariantList colour = row(u"OPTIONSCOLOR"_s, fixedLine({{1, "B01"}, {4, "000777"}}));
    // The line ends at position 9, before these three columns, and they still give 0 instead of
    // null.
    for (const QString &column : {u"UVKANTE"_s, u"UVATRANS"_s, u"UVBTRANS"_s})
        EXPECT_EQ(valueOf(u"OPTIONSCOLOR"_s, colour, column), QVariant(qint64(0))) << column.toStdString();
    EXPECT_EQ(valueOf(u"LENSRANGE"_s, row(u"LENSRANGE"_s, fixedLine({{1, "12"}, {7, "65"}, {12, "-0600"}})),
                      u"STHS_VON"_s),
              QVariant(qint64(-600)));

    // quotes stay, the low single quotation mark becomes a blank
    const QVariantList quoted = row(u"PRODUCTGROUP"_s, fixedLine({{1, "0"}, {2, "000123"}, {8, "O'Neil\x82s"}}));
    EXPECT_EQ(quoted.value(2), u"O'Neil s"_s);
}

TEST(LensDataLines, CombinationOfOneCoatingWithOneColourIsAvailability2)
{
    // The 1 read at position 7 is raised to 2 when the first coating and the colour are both real
    // codes; asterisks in either keep it at 1, and a 0 stays 0.
    const struct
    {
        QByteArray line;
        qint64 availability;
    } cases[] = {
        {fixedLine({{1, "000123"}, {7, "1"}, {8, "HC0001"}, {26, "B01"}}), 2},
        {fixedLine({{1, "000123"}, {7, "1"}, {8, "******"}, {26, "B01"}}), 1},
        {fixedLine({{1, "000123"}, {7, "1"}, {8, "HC0001"}, {26, "***"}}), 1},
        {fixedLine({{1, "000123"}, {7, "0"}, {8, "HC0001"}, {26, "B01"}}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QVariantList values = row(u"COMBINATION"_s, c.line);
        EXPECT_EQ(values.value(1), QVariant(c.availability));
        // Here mid counts from 0, so mid(7, 6) is positions 8 to 13, the first coating.
        EXPECT_EQ(values.value(2), c.line.mid(7, 6) == "******" ? u"******"_s : u"HC0001"_s);
    }
}

TEST(LensDataLines, ExportMasterZeroesThePricesAndRemapsThePartnersProducts)
{
    const QByteArray price = fixedLine({{1, "000123"}, {7, "65"}, {19, "0004500"}, {26, "0004600"},
                                        {33, "0004700"}, {40, "0004800"}, {47, "0004900"}});
    const LensDataRows own = LensDataLineToValues(u"LENSPRICE"_s, QString(), QString(), text(price));
    EXPECT_EQ(own.values.mid(6), (QVariantList{qint64(4500), qint64(4600), qint64(4700), qint64(4800), qint64(4900)}));
    // The third argument makes this a master export, and the five prices after the first six
    // columns become 0 whatever the line holds. With 1234 no extra rows arise; the cases below get
    // them with 4600.
    const LensDataRows master = LensDataLineToValues(u"LENSPRICE"_s, QString(), u"1234"_s, text(price));
    EXPECT_EQ(master.values.mid(6), QVariantList(5, qint64(0)));
    const QByteArray optionPrice = fixedLine({{1, "000777"}, {7, "000123"}, {19, "0001000"}, {47, "0001500"}});
    EXPECT_EQ(LensDataLineToValues(u"OPTIONSPRICE"_s, QString(), u"1"_s, text(optionPrice)).values.mid(8),
              QVariantList(5, qint64(0)));
    EXPECT_TRUE(master.extraRow1.isEmpty());

    // Under 4600 the code 000930 yields two more rows, and the id S shows that they carry the data
    // set as well.
    const auto range = [](const QByteArray &diameter) {
        return LensDataLineToValues(u"LENSRANGE"_s, u"S"_s, u"4600"_s,
                                    text(fixedLine({{1, "000930"}, {7, diameter}, {12, "-0800"}, {17, "+0600"},
                                                    {22, "0000"}, {96, "1"}})));
    };
    // The first new code takes a sphere range that depends on the diameter: 65 gives 25 to 400 and
    // 75 gives -600 to 0, while 70 keeps the -800 to 600 of the line.
    const struct
    {
        QByteArray diameter;
        QVariantList first; // code, STHS_VON, STHS_BIS of extra row 1
    } cases[] = {
        {"65", {u"900040"_s, qint64(25), qint64(400)}},
        {"75", {u"900040"_s, qint64(-600), qint64(0)}},
        {"70", {u"900040"_s, qint64(-800), qint64(600)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.diameter.toStdString());
        const LensDataRows rows = range(c.diameter);
        // The row under the code as read is still delivered, so one line can stand for three rows.
        EXPECT_EQ(rows.values.value(0), u"000930"_s);
        EXPECT_EQ((QVariantList{rows.extraRow1.value(0), rows.extraRow1.value(3), rows.extraRow1.value(4)}), c.first);
        EXPECT_EQ(rows.extraRow1.value(1), QString::fromLatin1(c.diameter));
        EXPECT_EQ(rows.extraRow1.value(21), QVariant(qint64(1))) << "columns after the sphere range as read";
        EXPECT_EQ(rows.extraRow1.last(), u"S"_s);
        // the second new code always takes the ranges as read
        EXPECT_EQ((QVariantList{rows.extraRow2.value(0), rows.extraRow2.value(3), rows.extraRow2.value(4)}),
                  (QVariantList{u"900050"_s, qint64(-800), qint64(600)}));
    }

    const LensDataRows lens = LensDataLineToValues(
        u"LENSTYPE"_s, QString(), u"4600"_s,
        text(fixedLine({{1, "000926"}, {7, "Partnerglas braun"}, {47, "20260101"}, {63, "1"}, {142, "1"}})));
    // Code and name are replaced and other columns copied, as the date at index 2 and the last
    // column at index 42 show.
    EXPECT_EQ(lens.extraRow1.mid(0, 3), (QVariantList{u"900060"_s, u"JOX TRANS VII 1.5 BROWN HC"_s, u"20260101"_s}));
    EXPECT_EQ(lens.extraRow2.mid(0, 2), (QVariantList{u"900080"_s, u"JOX TRANS VII 1.5 BROWN HSC"_s}));
    EXPECT_EQ(lens.extraRow2.value(42), QVariant(qint64(1)));
    const LensDataRows single = LensDataLineToValues(u"COMBINATION"_s, QString(), u"4600"_s,
                                                     text(fixedLine({{1, "000912"}, {7, "1"}, {8, "HC0001"},
                                                                     {26, "B01"}})));
    // The extra row holds the computed availability 2, not the 1 in the line. This code has a
    // single new one, so the second extra row stays empty.
    EXPECT_EQ(single.extraRow1, (QVariantList{u"900010"_s, qint64(2), u"HC0001"_s, QString(), QString(), u"B01"_s}));
    EXPECT_TRUE(single.extraRow2.isEmpty());

    // the remap keys on the code as read, and only for the four lens tables
    EXPECT_TRUE(LensDataLineToValues(u"LENSPRICE"_s, QString(), u"4600"_s, u"   912"_s).extraRow1.isEmpty());
    EXPECT_TRUE(LensDataLineToValues(u"LENSGEO"_s, QString(), u"4600"_s, u"000912"_s).extraRow1.isEmpty());
    // The partner number has to match as well: 4601 gives no extra row where 4600 is the one
    // remapped above.
    EXPECT_TRUE(LensDataLineToValues(u"LENSRANGE"_s, QString(), u"4601"_s, u"000912"_s).extraRow1.isEmpty());
}

TEST(LensDataLines, LinesThatCannotBeStoredSayWhy)
{
    // The comma in 1,500 is no digit, a plus sign alone is no number, and 0x81 has no character in
    // Windows-1252. How short a line may be depends on the table: six characters cover the code of
    // LENSTYPE but not the seven of INFORMATION. The text with the null byte is built with its
    // length, 12, because otherwise it would end at the null.
    const struct
    {
        const char16_t *table;
        QByteArray line;
        const char16_t *error;
    } cases[] = {
        {u"LENSTYPE", fixedLine({{1, "000123"}, {73, "1,500"}}), u"BRECHUNGSINDEX (positions 73-77) holds \"1,500\""},
        {u"LENSTYPE", fixedLine({{1, "000123"}, {7, "Glas\x81"}}), u"BEZEICHNUNG (positions 7-46) holds a byte"},
        {u"OPTIONS", fixedLine({{1, "HC"}, {7, QByteArray("Hart\0schicht", 12)}}), u"BEZEICHNUNG"},
        {u"LENSTYPE", "0001", u"ends after 4 characters, inside the record's code (positions 1-6)"},
        {u"INFORMATION", "000012", u"inside the record's code (positions 1-7)"},
        {u"ORDEROPTIONSRANGE", fixedLine({{1, "0"}, {2, "000123"}, {8, "  65"}, {19, "+"}}), u"MIN (positions 12-19) holds \"+\""},
    };
    for (const auto &c : cases) {
        const LensDataRows rows =
            LensDataLineToValues(QString::fromUtf16(c.table), u"SET1"_s, QString(), text(c.line));
        SCOPED_TRACE(rows.error.toStdString());
        EXPECT_TRUE(rows.error.contains(QString::fromUtf16(c.error)));
        // With an error set there are no values, so half a row can't be stored by mistake.
        EXPECT_TRUE(rows.values.isEmpty());
    }
    // 0x1A is the DOS end-of-file mark, so a line holding just that counts as blank and not as a
    // record cut short.
    EXPECT_TRUE(IsBlankLensDataLine(u" \t\x1a\r"_s));
    EXPECT_FALSE(IsBlankLensDataLine(u"   1"_s));
    EXPECT_EQ(LensDataHeadLineValues(text(fixedLine({{1, "Software-id"}, {31, "QXD-TQV"}}))).value, u"QXD-TQV"_s);
    // 0x9D is another byte without a character; the head parser has to report it even in a line
    // too short to hold a value.
    EXPECT_FALSE(LensDataHeadLineValues(text("Katalog\x9D")).error.isEmpty());
}
