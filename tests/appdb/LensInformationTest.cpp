// The lens information's texts for products of a small catalogue, in a
// locale with a decimal comma.
#include "DbStructure.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "LensInformation.h"
#include "TIniFile.h"

#include <QHash>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Some texts carry their own comma, such as "Hart,", because the attributes of a coating are
// strung together directly. The material names have none here: they also stand alone in the master
// data, and the coating line adds the comma, as in "Kunststoff,Hart,".
const QHash<QString, QString> kTexts = {
    {u"LENSINFO_TYPE01"_s, u"Einstärken"_s}, {u"LENSINFO_TYPE202"_s, u"Standard"_s},
    {u"LENSINFO_MAT01"_s, u"Mineral"_s},     {u"LENSINFO_MAT02"_s, u"Kunststoff"_s},
    {u"LENSINFO_ASPH"_s, u"asph"_s},         {u"LENSINFO_COL03"_s, u"färbbar"_s},
    {u"LENSINFO_COL04"_s, u"phototrop"_s},   {u"LENSINFO_HARD"_s, u"Hart,"_s},
    {u"LENSINFO_AR02"_s, u"Super,"_s},       {u"LENSINFO_UV"_s, u"UV,"_s},
    {u"LENSINFO_COL06"_s, u"Verlauf,"_s},    {u"LENSINFO_PHOTO"_s, u"Photo,"_s},
    {u"LENSINFO_MSG01"_s, u"bis"_s},         {u"LENSINFO_MSG02"_s, u"Sph"_s},
    {u"LENSINFO_MSG03"_s, u"Zyl"_s},         {u"LENSINFO_MSG04"_s, u"Add"_s},
    {u"LENSINFO_MSG05"_s, u"Pr"_s},          {u"LENSINFO_MSG06"_s, u"Lieferbar:"_s},
    {u"LENSINFO_MSG07"_s, u"Ohne Partner:"_s}, {u"LENSINFO_MSG08"_s, u"Nicht mit:"_s},
    {u"LENSINFO_MSG09"_s, u"mit"_s},         {u"LENSINFO_EK"_s, u"EK"_s},
    {u"LENSINFO_VK"_s, u"VK"_s},
};

// Fills up with blanks on the right to the column width. A longer text is not cut.
QString pad(const QString &text, int width)
{
    return text.leftJustified(width, u' ');
}

} // namespace

// Builds a small SQLite catalogue before each test and switches the default locale to German. The
// tests then compare the finished display lines, so column widths, signs and decimal commas all
// count.
class LensInformationTest : public ::testing::Test
{
protected:
    // Declared before the catalogue connection and therefore destroyed after it, so the connection
    // is closed before its scratch folder goes away.
    ScratchDatabases scratch{DbEngine::SQLite};
    std::unique_ptr<DbConnection> catalogue;
    // A default-constructed QLocale takes the current default. The member is initialised with the
    // fixture, before SetUp changes that default, so TearDown can put the old one back.
    QLocale before;
    // Left at its defaults, which give the retail price, marked VK, in the catalogue's own
    // currency.
    LensInformation::PriceSettings retail;

    void SetUp() override
    {
        // CheckDBStruct needs all four databases open and creates the tables that the inserts
        // below fill. Only the catalogue connection is kept; the other three close when SetUp
        // returns.
        auto orders = scratch.open(u"ZK4CONNECT"_s);
        auto old = scratch.open(u"LENSDATA"_s);
        catalogue = scratch.open(u"LENSDATA6"_s);
        auto frames = scratch.open(u"LENSDATAKB6"_s);
        CheckDBStruct(*orders, *old, *catalogue, *frames);
        // The expected texts depend on this locale, both for the decimal comma and for the euro
        // sign used as the local currency.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        DbConnection &c = *catalogue;
        for (const auto &[name, value] : {std::pair{u"version"_s, u"2026.4"_s}, std::pair{u"Valid-from"_s, u"01.04.2026"_s},
                                          std::pair{u"currencydescription"_s, u"EUR"_s}})
            c.exec(u"INSERT INTO HEAD (FELDNAME, FELDWERT) VALUES (?, ?)"_s, {name, value});
        // Beta: a type, a material and a brand mark outside the lists; photochromic
        const QVariantList types[] = {{u"AL1600"_s, u"Alpha 1.6"_s, 0, 1, 1, 16000, 130, 1, 2, 0},
                                      {u"BE1500"_s, u"Beta \"Photo\" 1.5"_s, 9, 5, 7, 15000, 120, 0, 0, 1}};
        // The refractive index is stored in ten-thousandths and the density in hundredths, so
        // 16000 is shown as 1,600 and 130 as 1,30.
        for (const QVariantList &type : types)
            c.exec(u"INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, EINMEHRSTAERKEN, STANDARDMARKE, MATERIAL, "
                   u"BRECHUNGSINDEX, DICHTE, ASPHAERISCH, ENTHALTEN_FARBE, PHOTOTROP) VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                   type);
        // Lens powers and prism are stored in hundredths: 125 is 1,25 and -425 is -4,25. Diameter
        // 70 is inserted before 65, so the ascending order expected later can't come from the
        // insertion order.
        const QVariantList ranges[] = {{u"AL1600"_s, u"70"_s, 125, 1200, -425, 0, 75, 350, 500},
                                       {u"AL1600"_s, u"65"_s, -800, 0, -200, 0, 0, 0, 0}};
        for (const QVariantList &range : ranges)
            c.exec(u"INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYL_VON, ZYL_BIS, ADD_VON, "
                   u"ADD_BIS, PRISMA_BIS) VALUES (?,?,?,?,?,?,?,?,?)"_s,
                   range);
        // Prices are stored in hundredths, so 2550 is 25,50. The two rows swap their group
        // numbers, which makes sorting by cylinder group give the reverse of the insertion order.
        for (const auto &[sph, zyl, p1, p2] : {std::tuple{4, 12, 2550, 4990}, std::tuple{12, 4, 3010, 5990}})
            c.exec(u"INSERT INTO LENSPRICE (CODEGRUNDGLAS, DURCHMESSER, SPH_GRUPPE, ZYL_GRUPPE, PREIS1, PREIS2) "
                   u"VALUES (?,?,?,?,?,?)"_s,
                   {u"AL1600"_s, u"70"_s, sph, zyl, p1, p2});
        // HC0001: mineral and plastic; ET0005: neither; PH0001: photochromic gradient, no price row
        const QVariantList options[] = {{u"HC0001"_s, u"Hartschicht"_s, 1, 1, 0, 0, 0, 1, 0, 0},
                                        {u"ET0005"_s, u"Super ET"_s, 0, 0, 5, 0, 0, 0, 0, 1},
                                        {u"PH0001"_s, u"Photo Verlauf"_s, 1, 0, 0, 2, 1, 0, 0, 0}};
        // The flags turn into the attribute texts of the coating line. ET0005 has 5 under ET and 1
        // under UVSCHICHT, which gives "Super,UV,". PH0001 has colour 2 and the photochromic flag,
        // which gives "Verlauf,Photo," after its material.
        for (const QVariantList &option : options)
            c.exec(u"INSERT INTO OPTIONS (CODESCHICHT, BEZEICHNUNG, SILIKAT, KUNSTSTOFF, ET, FARBE, PHOTOTROP, "
                   u"HARTSCHICHT, CLEANSCHICHT, UVSCHICHT) VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                   option);
        c.exec(u"INSERT INTO OPTIONSPRICE (CODESCHICHT, PREIS1, PREIS2) VALUES (?,?,?)"_s, {u"HC0001"_s, 1000, 1990});
        c.exec(u"INSERT INTO OPTIONSPRICE (CODESCHICHT, PREIS1, PREIS2) VALUES (?,?,?)"_s, {u"ET0005"_s, 2500, 12990});
        // LIEFERBARKEIT 1 lists a coating as available. With 0, six asterisks as the second code
        // put it under those without a partner, and a real second code under the forbidden pairs.
        // NOSUCH and MISSNG have no row in OPTIONS: the first drops out of the list, the second
        // leaves a line with one blank.
        const std::tuple<int, QString, QString> combinations[] = {
            {1, u"HC0001"_s, u""_s},      {1, u"NOSUCH"_s, u""_s},     {1, u"PH0001"_s, u""_s},
            {0, u"ET0005"_s, u"******"_s}, {0, u"HC0001"_s, u"ET0005"_s}, {0, u"HC0001"_s, u"MISSNG"_s}};
        for (const auto &[delivery, first, second] : combinations)
            c.exec(u"INSERT INTO COMBINATION (CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODESCH2) VALUES (?,?,?,?)"_s,
                   {u"AL1600"_s, delivery, first, second});
    }
    // The default locale belongs to the whole process, so later tests would otherwise format their
    // numbers the German way.
    void TearDown() override { QLocale::setDefault(before); }

    // The lookup returns the key itself for an unknown text, so a missing entry shows up in the
    // compared line instead of vanishing. The returned object works on the fixture's connection
    // and must not outlive it.
    LensInformation information()
    {
        return LensInformation(*catalogue, [](const QString &key) { return kTexts.value(key, key); });
    }
};

TEST_F(LensInformationTest, MasterDataRangesAndCoatingsOfAProduct)
{
    LensInformation info = information();
    EXPECT_EQ(info.ProductNames(), QStringList({u"Alpha 1.6"_s, u"Beta \"Photo\" 1.5"_s}));
    // Joined from the HEAD rows "version" and "Valid-from".
    EXPECT_EQ(info.VersionText(), u"2026.4 / 01.04.2026"_s);

    // The blanks around the name are deliberate: Read has to trim them before it looks the product
    // up.
    const LensInformation::Product alpha = info.Read(u"  Alpha 1.6 "_s, retail);
    ASSERT_TRUE(alpha.found);
    const LensInformation::MasterData &m = alpha.master;
    EXPECT_EQ(m.Code1, u"AL1600"_s);
    EXPECT_EQ(m.Bezeichnun, pad(u"Alpha 1.6"_s, 40)) << "padded to the column";
    EXPECT_EQ(m.Typ1, u"Einstärken"_s);
    // Comes from STANDARDMARKE 1, while the type above comes from EINMEHRSTAERKEN 0.
    EXPECT_EQ(m.Typ2, u"Standard"_s);
    EXPECT_EQ(m.Material, u"Mineral"_s);
    EXPECT_EQ(m.Index, u"1,600"_s);
    EXPECT_EQ(m.Gewicht, u"1,30"_s);
    EXPECT_EQ(m.Asph, u"asph"_s);
    // ENTHALTEN_FARBE 2 gives this text because the product isn't photochromic.
    EXPECT_EQ(m.Faerbig, u"färbbar"_s);

    // by diameter; the sphere with its sign, -425 as -4,25 and 125 as "+ 1,25"
    EXPECT_EQ(alpha.ranges, QStringList({u"ø 65    Sph - 8,00 bis + 0,00  Zyl -2,00 bis  0,00  Add  0,00 bis  0,00  Pr  0,00"_s,
                                         u"ø 70    Sph + 1,25 bis +12,00  Zyl -4,25 bis  0,00  Add  0,75 bis  3,50  Pr  5,00"_s}));
    // Each diameter is filled up to four characters. The prices are later asked for with this
    // padded text, so Prices has to accept it as it stands.
    EXPECT_EQ(alpha.diameters, QStringList({u"65  "_s, u"70  "_s}));

    // both material flags: only the plastic one; neither: the other
    // attributes only; no price row: 0; a second option missing: one blank
    EXPECT_EQ(alpha.coatings,
              QStringList({u"Lieferbar:"_s,
                           u" HC0001 "_s + pad(u"Hartschicht"_s, 40) + u"  "_s + pad(u"Kunststoff,Hart,"_s, 35) + u"  VK   19,90 EUR"_s,
                           u" PH0001 "_s + pad(u"Photo Verlauf"_s, 40) + u"  "_s + pad(u"Mineral,Verlauf,Photo,"_s, 35)
                               + u"  VK    0,00 EUR"_s,
                           u"Ohne Partner:"_s,
                           u" ET0005 "_s + pad(u"Super ET"_s, 40) + u"  "_s + pad(u"Super,UV,"_s, 35) + u"  VK  129,90 EUR"_s,
                           u"Nicht mit:"_s,
                           u" HC0001 "_s + pad(u"Hartschicht"_s, 40) + u" mit ET0005 "_s + pad(u"Super ET"_s, 40),
                           u" "_s}));
}

TEST_F(LensInformationTest, PricesByGroupAndPriceKind)
{
    LensInformation info = information();
    // ordered by cylinder group, then sphere group; a one-character group after a blank
    EXPECT_EQ(info.Prices(u"AL1600"_s, u"70  "_s, retail),
              QStringList({u"Sph12  Zyl 4  VK  59,90 EUR"_s, u"Sph 4  Zyl12  VK  49,90 EUR"_s}));
    LensInformation::PriceSettings purchase;
    // Purchase prices are read from PREIS1 and marked EK, where retail uses PREIS2 and VK. Without
    // the catalogue currency the amount carries the locale's symbol, so 3010 becomes "30,10 €"
    // instead of an amount in EUR.
    purchase.purchasePrices = true;
    purchase.catalogueCurrency = false;
    // The diameter is given without padding this time and finds the same two rows.
    EXPECT_EQ(info.Prices(u"AL1600"_s, u"70"_s, purchase),
              QStringList({u"Sph12  Zyl 4  EK  30,10 €"_s, u"Sph 4  Zyl12  EK  25,50 €"_s}));
    EXPECT_TRUE(info.Prices(u"AL1600"_s, u""_s, retail).isEmpty()) << "no diameter chosen";
    EXPECT_TRUE(info.Prices(u"AL1600"_s, u"65"_s, retail).isEmpty()) << "a diameter without prices";
    const LensInformation::Product alpha = info.Read(u"Alpha 1.6"_s, purchase);
    EXPECT_TRUE(alpha.coatings[1].endsWith(u"  EK   10,00 €"_s)) << alpha.coatings[1].toStdString();

    // the settings of the brand section
    Init::IniFile = std::make_unique<TIniFile>(scratch.folder() + u"/ZK4.INI"_s);
    // The INI file is still empty, so these two checks pin down the defaults: retail prices in the
    // catalogue currency.
    EXPECT_FALSE(LensInformation::ReadPriceSettings(u"NORVA"_s).purchasePrices);
    EXPECT_TRUE(LensInformation::ReadPriceSettings(u"NORVA"_s).catalogueCurrency);
    // ReadPriceSettings takes the section name as its argument and finds the file through the
    // static Init::IniFile. EKPREIS selects purchase prices and LOCAL turns the catalogue currency
    // off.
    Init::IniFile->WriteString(u"NORVA"_s, u"Preis"_s, u"EKPREIS"_s);
    Init::IniFile->WriteString(u"NORVA"_s, u"CurrUsage"_s, u"LOCAL"_s);
    EXPECT_TRUE(LensInformation::ReadPriceSettings(u"NORVA"_s).purchasePrices);
    EXPECT_FALSE(LensInformation::ReadPriceSettings(u"NORVA"_s).catalogueCurrency);
    // The pointer is static and would otherwise still refer to a file in this test's scratch
    // folder after that folder is gone.
    Init::IniFile.reset();
}

TEST_F(LensInformationTest, ValuesOutsideTheListsAndMissingProductsGiveEmptyFields)
{
    LensInformation info = information();
    const LensInformation::Product beta = info.Read(u"Beta \"Photo\" 1.5"_s, retail);
    ASSERT_TRUE(beta.found) << "a name with quotes is bound, not quoted";
    EXPECT_EQ(beta.master.Code1, u"BE1500"_s);
    // The stored values 9, 5 and 7 have no text. The fields must stay empty and not show a made-up
    // key, which the lookup would hand back unchanged.
    EXPECT_TRUE(beta.master.Typ1.isEmpty());
    EXPECT_TRUE(beta.master.Typ2.isEmpty());
    EXPECT_TRUE(beta.master.Material.isEmpty());
    EXPECT_TRUE(beta.master.Asph.isEmpty()) << "ASPHAERISCH 0";
    // ENTHALTEN_FARBE is 0 for this product, so the text can only come from the PHOTOTROP flag.
    EXPECT_EQ(beta.master.Faerbig, u"phototrop"_s) << "photochromic, whatever the colour says";
    EXPECT_TRUE(beta.ranges.isEmpty());
    EXPECT_TRUE(beta.diameters.isEmpty());
    // A product without combinations still gets the three headings, unlike an unknown product,
    // whose list is completely empty.
    EXPECT_EQ(beta.coatings, QStringList({u"Lieferbar:"_s, u"Ohne Partner:"_s, u"Nicht mit:"_s}));

    // An unknown name is reported through the found flag, and the other fields stay at their empty
    // defaults.
    const LensInformation::Product none = info.Read(u"Gamma"_s, retail);
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.master.Code1.isEmpty());
    EXPECT_TRUE(none.ranges.isEmpty());
    EXPECT_TRUE(none.coatings.isEmpty());

    EXPECT_TRUE(LensInformation::IsBrandConfiguration(u"TOLMIK"_s));
    EXPECT_FALSE(LensInformation::IsBrandConfiguration(u"OTHER"_s));
}
