/*
 * Checks the catalogue lookups against rows that each test inserts itself. The CatalogueLookups
 * fixture gives every test new databases, main() for the lens catalogue and frame() for the
 * complete-frame catalogue, whose rows carry a data-set id in SF6ID. Rows are written through add
 * or range, then a lookup is called and its result compared; where a lookup also writes, cliRows
 * reads the table afterwards. Inserts and calls are interleaved in places, so their order matters.
 * List splitting and the frame material codes are tested without the fixture.
 */
#include "CatalogueFixtures.h"
#include "CatalogueLookups.h"
#include "DbError.h"
#include "EnginesParam.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void add(DbConnection &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    // Names go into the statement as text and values are bound: two columns A and B give "(A,B)
    // VALUES (?,?)". The placeholders are counted from the values, so both lists must have the
    // same length.
    db.exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u','),
                                                     QStringList(values.size(), u"?"_s).join(u',')),
            values);
}

// The order in which range() expects its values. Sphere, cylinder and addition limits are whole
// hundredths of a dioptre, so -300 stands for -3.00.
const QStringList kRangeColumns = {u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s, u"STHS_VON"_s, u"STHS_BIS"_s,
                                   u"ZYLWIRK_VON"_s, u"ZYLWIRK_BIS"_s, u"ZYL_VON"_s, u"ZYL_BIS"_s,
                                   u"ADD_VON"_s, u"ADD_BIS"_s};

// The tables the lookups read.
const QStringList kTables = {u"CODESUBSTITUTION"_s, u"ORDEROPTIONS"_s, u"ORDEROPTIONSRANGE"_s,
                             u"ORDEROPTIONSNAMES"_s, u"HEAD"_s, u"OPTIONS"_s, u"OPTIONSCOLOR"_s,
                             u"LENSRANGE"_s, u"LENSTYPE"_s, u"INFORMATION"_s};

} // namespace

class CatalogueLookups : public ::testing::TestWithParam<DbEngine>
{
protected:
    // Both databases get the same tables because most lookups are called on either connection. A
    // lookup that starts to read another table needs it added to kTables.
    CatalogueDatabases dbs{GetParam(), kTables, kTables};
    DbConnection &main() { return *dbs.lens; }
    DbConnection &frame() { return *dbs.frame; }

    void range(DbConnection &db, const QVariantList &values, const QString &sf6Id = QString())
    {
        QStringList columns = kRangeColumns;
        QVariantList all = values;
        // Rows of the lens catalogue are written without SF6ID; only a given id adds the column
        // and its value, both at the end so that they stay paired.
        if (!sf6Id.isEmpty()) {
            columns.append(u"SF6ID"_s);
            all.append(sf6Id);
        }
        add(db, u"LENSRANGE"_s, columns, all);
    }
};

TEST_P(CatalogueLookups, CodeSubstitutionByProductType)
{
    const QStringList columns{u"PRODUKTTYP"_s, u"CODE1"_s, u"CODE2"_s};
    add(main(), u"CODESUBSTITUTION"_s, columns, {0, u"000099"_s, u"000123"_s});
    add(main(), u"CODESUBSTITUTION"_s, columns, {0, u"000099"_s, u"000124"_s});
    add(main(), u"CODESUBSTITUTION"_s, columns, {1, u"HC01"_s, u"HC02"_s});
    add(main(), u"CODESUBSTITUTION"_s, columns, {2, u"B01"_s, u"B02"_s});
    // Two rows replace 000099, and the one inserted first is expected.
    EXPECT_EQ(SubstituteCodeType0(main(), u"000099"_s), u"000123"_s) << "the first row";
    // A code without a substitution comes back unchanged, while a blank one gives an empty text.
    EXPECT_EQ(SubstituteCodeType0(main(), u"000100"_s), u"000100"_s);
    EXPECT_EQ(SubstituteCodeType0(main(), u"   "_s), QString());
    // HC01 has a row, but for product type 1, so the type 0 lookup must leave it alone.
    EXPECT_EQ(SubstituteCodeType0(main(), u"HC01"_s), u"HC01"_s);
    EXPECT_EQ(SubstituteCodeType1(main(), u"HC01"_s), u"HC02"_s);
    EXPECT_EQ(SubstituteCodeType2(main(), u"B01"_s), u"B02"_s);
}

TEST_P(CatalogueLookups, OrderOptionsOfALens)
{
    const QStringList options{u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s, u"FELDTYP"_s, u"PRIORITAET"_s};
    const QStringList ranges{u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s, u"FELDTYP"_s, u"MIN"_s, u"MAX"_s, u"STUFE"_s};
    add(main(), u"ORDEROPTIONS"_s, options, {0, u"000123"_s, 65, 5});
    add(main(), u"ORDEROPTIONSRANGE"_s, ranges, {0, u"000123"_s, 65, 0, 500, 10});
    add(main(), u"ORDEROPTIONSNAMES"_s, {u"FELDTYP"_s, u"BEZKURZ"_s, u"BEZLANG"_s}, {65, u"INS"_s, u"Inset"_s});
    add(main(), u"ORDEROPTIONS"_s, options, {1, u"000777"_s, 10, 8});

    EXPECT_TRUE(HasOrderOptions(main(), u"000123"_s));
    EXPECT_FALSE(HasOrderOptions(main(), u"000777"_s)) << "a coating's options are no lens options";
    // The fields are the option type, its long name, the priority, then minimum, maximum and step.
    EXPECT_EQ(GetOrderOptionInfo(main(), frame(), u"000123"_s, 65, QString()), u"65;Inset;5;0;500;10"_s);

    // a lens without the option: empty, and the catalogue names the option afterwards
    EXPECT_EQ(GetOrderOptionInfo(main(), frame(), u"000123"_s, 110, QString()), QString());
    // Type 110 has a built-in name and type 77 has none, so the rows these two calls add to
    // ORDEROPTIONSNAMES are 110|PL|Progressionslänge and 77 with nulls.
    EXPECT_EQ(GetOrderOptionInfo(main(), frame(), u"000123"_s, 77, QString()), QString());
    EXPECT_EQ(dbs.cliRows(u"LENSDATA6"_s, u"SELECT FELDTYP, BEZKURZ, BEZLANG FROM ORDEROPTIONSNAMES ORDER BY FELDTYP"_s),
              (QStringList{u"65|INS|Inset"_s, u"77|NULL|NULL"_s, u"110|PL|Progressionslänge"_s}));
    // Asking again must not add a second row for 110: the count stays at 65, 77 and 110.
    GetOrderOptionInfo(main(), frame(), u"000123"_s, 110, QString());
    EXPECT_EQ(dbs.cliRows(u"LENSDATA6"_s, u"SELECT COUNT(*) FROM ORDEROPTIONSNAMES"_s), QStringList{u"3"_s});

    // with a data-set id only that set's rows count, on the complete-frame catalogue
    for (const QString &set : {u"A"_s, u"B"_s}) {
        // The priority differs between the sets, 5 in A and 8 in B, so the result shows whose row
        // was read.
        add(frame(), u"ORDEROPTIONS"_s, options + QStringList{u"SF6ID"_s}, {0, u"000123"_s, 22, set == u"A"_s ? 5 : 8, set});
        add(frame(), u"ORDEROPTIONSRANGE"_s, ranges + QStringList{u"SF6ID"_s}, {0, u"000123"_s, 22, 5000, 8000, 1, set});
    }
    add(frame(), u"ORDEROPTIONSNAMES"_s, {u"FELDTYP"_s, u"BEZKURZ"_s, u"BEZLANG"_s, u"SF6ID"_s},
        {22, u"PD"_s, u"Pupillendistanz"_s, u"B"_s});
    // Type 65 exists in set B only, for the check below that set A does not find it.
    add(frame(), u"ORDEROPTIONS"_s, options + QStringList{u"SF6ID"_s}, {0, u"000123"_s, 65, 5, u"B"_s});
    // The blanks around the id are trimmed before it is compared.
    EXPECT_EQ(GetOrderOptionInfo(main(), frame(), u"000123"_s, 22, u" B "_s), u"22;Pupillendistanz;8;5000;8000;1"_s);
    // Set A has no name row for type 22. It gets the built-in "Einzel PD", not the
    // "Pupillendistanz" of set B.
    EXPECT_EQ(GetOrderOptionInfo(main(), frame(), u"000123"_s, 22, u"A"_s), u"22;Einzel PD;5;5000;8000;1"_s);
    EXPECT_EQ(GetOrderOptionInfo(main(), frame(), u"000123"_s, 65, u"A"_s), QString());
    // Both calls for set A left a name row there, the one for type 65 too although its result was
    // empty. The row of set B is unchanged.
    EXPECT_EQ(dbs.cliRows(u"LENSDATAKB6"_s, u"SELECT FELDTYP, BEZKURZ, SF6ID FROM ORDEROPTIONSNAMES ORDER BY SF6ID, FELDTYP"_s),
              (QStringList{u"22|PD|A"_s, u"65|INS|A"_s, u"22|PD|B"_s}));
}

// Items count from 0 and are trimmed, and an index past the end gives an empty text. Lists of this
// form come from GetOrderOptionInfo: item 5 of "65;Inset;5;0;500;10" is the step, 10.
TEST(CatalogueLookupsText, ListItems)
{
    EXPECT_EQ(GetListItem(u"a;b;c"_s, 3), QString());
    EXPECT_EQ(GetListItem(u"a;b;c"_s, 1), u"b"_s);
    EXPECT_EQ(GetListItem(u" 65 ; ;Inset;"_s, 1), QString());
    EXPECT_EQ(GetListItem(u" 65 ; ;Inset;"_s, 2), u"Inset"_s);
    EXPECT_EQ(GetListItem(u";;;;;10"_s, 5), u"10"_s);
    EXPECT_EQ(GetListItem(QString(), 0), QString());
}

TEST_P(CatalogueLookups, LensDataKindAndCoatingAndColourValues)
{
    // Has to run before the insert below: it checks the default for a HEAD table without a
    // Software-id.
    EXPECT_EQ(GetLensDataKind(main()), u"ZK4"_s);
    add(main(), u"HEAD"_s, {u"FELDNAME"_s, u"FELDWERT"_s}, {u"Software-id"_s, u"QXD-TQV"_s});
    EXPECT_EQ(GetLensDataKind(main()), u"QXD"_s);
    add(frame(), u"HEAD"_s, {u"FELDNAME"_s, u"FELDWERT"_s, u"SF6ID"_s}, {u"Software-id"_s, u"QXD-TQV"_s, u"Q"_s});
    add(frame(), u"HEAD"_s, {u"FELDNAME"_s, u"FELDWERT"_s, u"SF6ID"_s}, {u"Software-id"_s, u"ZK4-STD"_s, u"Z"_s});
    EXPECT_EQ(GetSupplierLensDataKind(frame(), u"Q"_s), u"QXD"_s);
    EXPECT_EQ(GetSupplierLensDataKind(frame(), u"Z"_s), u"ZK4"_s);
    EXPECT_EQ(GetSupplierLensDataKind(frame(), u"none"_s), u"ZK4"_s);

    add(main(), u"OPTIONS"_s, {u"CODESCHICHT"_s, u"BEZEICHNUNG"_s, u"HARTSCHICHT"_s}, {u"HC01"_s, u"Härtung"_s, 1});
    add(frame(), u"OPTIONSCOLOR"_s, {u"CODEFARBE"_s, u"BEZEICHNUNG"_s, u"SF6ID"_s}, {u"B01"_s, u"Braun"_s, u"A"_s});
    add(frame(), u"OPTIONSCOLOR"_s, {u"CODEFARBE"_s, u"BEZEICHNUNG"_s, u"SF6ID"_s}, {u"B01"_s, u"Grau"_s, u"B"_s});
    EXPECT_EQ(GetOptionsValue(main(), u"HC01"_s, u"BEZEICHNUNG"_s, QString()), u"Härtung"_s);
    // The column name is accepted in lower case, and the number comes back as text.
    EXPECT_EQ(GetOptionsValue(main(), u"HC01"_s, u"hartschicht"_s, QString()), u"1"_s);
    EXPECT_EQ(GetOptionsValue(main(), u"HC02"_s, u"BEZEICHNUNG"_s, QString()), QString());
    EXPECT_EQ(GetOptionsValue(main(), QString(), u"BEZEICHNUNG"_s, QString()), QString());
    // Set A has the same colour code and was inserted first, so only the filter on the set id
    // gives "Grau".
    EXPECT_EQ(GetOptionsColorValue(frame(), u"B01"_s, u"BEZEICHNUNG"_s, u"B"_s), u"Grau"_s);
    // A text that is no column name must raise DbError, whereas an unknown or empty code just
    // gives an empty result.
    EXPECT_THROW(GetOptionsValue(main(), u"HC01"_s, u"BEZEICHNUNG FROM HEAD --"_s, QString()), DbError);
}

TEST_P(CatalogueLookups, DiameterForAPrescription)
{
    // 000001: only sphere -3.00 with cylinder +1.00
    range(main(), {u"000001"_s, u"60"_s, -300, -300, 0, 0, 100, 100, 0, 0});
    // 000002: a range written from +4.00 down to -4.00
    range(main(), {u"000002"_s, u"65"_s, 400, -400, 0, 0, 0, 400, 0, 0});
    // 000003: three diameters of one range
    for (const QString &diameter : {u"70"_s, u"60"_s, u"6555"_s})
        range(main(), {u"000003"_s, diameter, -1000, 1000, 0, 0, 0, 400, 0, 300});
    // 000004: the cylinder moves the sphere range by half its value
    range(main(), {u"000004"_s, u"60"_s, -400, 400, 50, 50, 0, 400, 0, 0});
    // the data sets of the complete-frame catalogue
    range(frame(), {u"000003"_s, u"55"_s, -1000, 1000, 0, 0, 0, 400, 0, 300}, u"A"_s);
    // The diameters 55 and 80 occur nowhere in the lens catalogue, so each result shows its data
    // set.
    range(frame(), {u"000003"_s, u"80"_s, -1000, 1000, 0, 0, 0, 400, 0, 300}, u"B"_s);

    // Powers are in dioptres, and an empty diameter means that no range fits. Sphere -2.00 with
    // cylinder -1.00 fits 000001 after transposition: -2.00 - 1.00 = -3.00 with cylinder +1.00.
    // For 000004 a cylinder of +2.00 at 50 percent moves -4.00..4.00 down by 1.00 to -5.00..3.00,
    // so -4.50 fits and 3.50 does not. The value just above 4.0 must still count as 4.00.
    const struct
    {
        const char16_t *code;
        double sphere, cylinder, addition;
        const char16_t *diameter;
    } cases[] = {
        {u"000001", -2.00, -1.00, 0, u"60"},     {u"000001", -3.00, 1.00, 0, u"60"},
        {u"000001", -2.00, 1.00, 0, u""},        {u"000002", 0, 0, 0, u"65"},
        {u"000002", -4.00, 0, 0, u"65"},         {u"000002", 4.25, 0, 0, u""},
        {u"000002", std::nextafter(4.0, 5.0), 0, 0, u"65"},
        {u"000003", 1.00, 0.50, 2.00, u"70"},    {u"000003", 1.00, 0, 3.25, u""},
        {u"000003", 93.00, 0, 0, u""},           {u"000003", 90.00, 0, 0, u""},
        {u"000003", 1.00, 4.25, 0, u""},         {u"000004", -4.50, 2.00, 0, u"60"},
        {u"000004", 3.50, 2.00, 0, u""},         {u"", 0, 0, 0, u""},
    };
    for (const auto &c : cases) {
        // Names the failing case. to_string keeps six decimals, so the nextafter case shows as
        // 4.000000.
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString() + " " + std::to_string(c.sphere) + " "
                     + std::to_string(c.cylinder) + " " + std::to_string(c.addition));
        // The diameters of 000003 are compared by size, not as plain numbers: 70 is the largest
        // although 6555 is the greater number.
        EXPECT_EQ(GetMaxLensDiameter(main(), QString::fromUtf16(c.code), QString(), c.sphere, c.cylinder, c.addition),
                  QString::fromUtf16(c.diameter));
    }
    // Set B holds 80 for the same lens, which would win if the sets were mixed.
    EXPECT_EQ(GetMaxLensDiameter(frame(), u"000003"_s, u"A"_s, 0, 0, 0), u"55"_s);

    // The smallest diameter strictly above the wanted one, or the largest if none is. 6555 counts
    // as 65: it is the answer for 62, but for 65 the next is 70, and 75 falls back to 70.
    const std::pair<double, const char16_t *> above[] = {{62, u"6555"}, {65, u"70"}, {75, u"70"}, {50, u"60"}};
    for (const auto &[wanted, diameter] : above)
        EXPECT_EQ(GetLensDiameterAbove(main(), u"000003"_s, QString(), 0, 0, 0, wanted), QString::fromUtf16(diameter))
            << wanted;
    // The fallback to the largest diameter applies only among ranges that fit. 000001 has none for
    // a plain lens, so the result is empty.
    EXPECT_EQ(GetLensDiameterAbove(main(), u"000001"_s, QString(), 0, 0, 0, 50), QString());
    EXPECT_EQ(GetLensDiameterAbove(frame(), u"000003"_s, u"B"_s, 0, 0, 0, 60), u"80"_s);
}

TEST_P(CatalogueLookups, SportLenses)
{
    const QStringList columns{u"CODEGRUNDGLAS"_s, u"BEZEICHNUNG"_s};
    add(main(), u"LENSTYPE"_s, columns, {u"000001"_s, u"Sport Pro"_s});
    add(main(), u"LENSTYPE"_s, columns, {u"000002"_s, u"sportlich"_s});
    add(main(), u"LENSTYPE"_s, columns, {u"000003"_s, u"Veroska 1.6"_s});
    add(main(), u"LENSTYPE"_s, columns, {u"000004"_s, u"sportlich"_s});
    add(main(), u"INFORMATION"_s, {u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s, u"INFOTYP"_s}, {0, u"000004"_s, 82});
    // The same INFOTYP 82 as for 000004, but with product type 1, so it must not make 000002 a
    // sport lens.
    add(main(), u"INFORMATION"_s, {u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s, u"INFOTYP"_s}, {1, u"000002"_s, 82});
    add(frame(), u"LENSTYPE"_s, columns + QStringList{u"SF6ID"_s}, {u"000002"_s, u"Sportbrille"_s, u"A"_s});
    // 000001 counts through "Sport" in its name and 000004 only through its INFORMATION row, as
    // "sportlich" in lower case is not enough. 000003 counts by its name although the word is
    // missing there.
    const std::pair<const char16_t *, bool> cases[] = {
        {u"000001", true}, {u"000002", false}, {u"000003", true}, {u"000004", true}, {u"000009", false}, {u"", false},
    };
    for (const auto &[code, sport] : cases)
        EXPECT_EQ(IsSportLensType(main(), QString::fromUtf16(code), QString()), sport) << QString::fromUtf16(code).toStdString();
    EXPECT_TRUE(IsSportLensType(frame(), u"000002"_s, u"A"_s));
    // The row of 000002 belongs to set A, so set B does not know the lens.
    EXPECT_FALSE(IsSportLensType(frame(), u"000002"_s, u"B"_s));
}

// TEST_P only registers a pattern; the tests above run once the suite is instantiated with
// engines.
ZK_ON_BOTH_ENGINES(CatalogueLookups);

TEST(FrameMaterialCode, ByTheTranslatedCaption)
{
    ScratchDatabases scratch{DbEngine::SQLite};
    auto translations = scratch.open(u"LANGUAGE"_s);
    // The table is created by hand with just these four columns.
    translations->exec(u"CREATE TABLE translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT, "
                       u"translationUTF8 TEXT)"_s);
    const std::pair<const char16_t *, const char16_t *> texts[] = {
        {u"INPUT_CB0101", u"Bohrbrille"}, {u"INPUT_CB0102", u"Metall"}, {u"INPUT_CB0103", u"Nylor"},
        {u"INPUT_CB0104", u"Spezial"},    {u"INPUT_CB0105", u"Kunststoff"},
    };
    // Both text columns get the same value, so the result does not depend on which of them is
    // read.
    for (const auto &[item, text] : texts)
        translations->exec(u"INSERT INTO translations VALUES (?, 'AT', ?, ?)"_s,
                           {QString::fromUtf16(item), QString::fromUtf16(text), QString::fromUtf16(text)});
    // The cache is kept outside the connection, so texts loaded by an earlier test could otherwise
    // answer here.
    ClearTranslationCache();
    // Captions are compared with regard to case: "metall" has no code.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"Bohrbrille", u"DRILLED"}, {u"Metall", u"METAL"},  {u"Nylor", u"NYLOR"}, {u"Kunststoff", u"PLASTIC"},
        {u"Spezial", u"OPTYL"}, // the translation of INPUT_CB0104 comes first
        {u"metall", u""},        {u"Holz", u""},
    };
    for (const auto &[caption, code] : cases)
        EXPECT_EQ(GetFrameMaterialCode(QString::fromUtf16(caption), *translations, u"AT"_s), QString::fromUtf16(code))
            << QString::fromUtf16(caption).toStdString();
    ClearTranslationCache();
    // in a language without these texts only "Spezial" has a code
    EXPECT_EQ(GetFrameMaterialCode(u"Spezial"_s, *translations, u"EN"_s), u"SPECIAL"_s);
    EXPECT_EQ(GetFrameMaterialCode(u"Metall"_s, *translations, u"EN"_s), QString());
    // Leaves none of these texts behind for tests that run later in the same process.
    ClearTranslationCache();
}
