#include "ControlNames.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "PriceInformation.h"
#include "TIniFile.h"

#include <QDomDocument>
#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The catalogue's prices besides the fixture's two rows of 100001 at 65 mm
// (groups 8/4: 3500/7900, 4/2: 2500/5900): 100001 is bonus-able, 100002
// is not; ET01 gives delivery range 2 to 100001, whose price row is dearer.
void addPrices(DbConnection &db)
{
    // The update reaches only the rows of 100001 that exist at this moment; the range 2 row
    // inserted next brings its own flag.
    db.exec(u"UPDATE LENSRANGE SET BONUSFAEHIG=1 WHERE CODEGRUNDGLAS='100001'"_s);
    const auto insert = [&db](const QString &table, const QVariantMap &values) {
        OrderEntryCatalogue::insert(db, table, values);
    };
    insert(u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, u"100001"_s}, {u"DURCHMESSER"_s, u"65"_s}, {u"CODESCH1"_s, u"ET01"_s},
                            {u"LIEFERBEREICHSINDEX"_s, 2}, {u"BONUSFAEHIG"_s, 1}});
    // Prices are in hundredths: 12345 is shown as 123.45. The two group columns are upper limits
    // for the amounts, so -4.25 / -1.50 falls into 6/2, and with delivery range 2 into the 6/4 row
    // at 15000.
    const std::tuple<const char16_t *, int, int, int, QVariant, QVariant> lensPrices[] = {
        {u"100001", 6, 2, 0, 12345, 20000},
        {u"100001", 6, 4, 2, 15000, 25000},
        {u"100002", 8, 4, 0, 12345, 20000},
    };
    for (const auto &[code, sphere, cylinder, range, purchase, retail] : lensPrices)
        insert(u"LENSPRICE"_s, {{u"CODEGRUNDGLAS"_s, QString::fromUtf16(code)}, {u"DURCHMESSER"_s, u"65"_s},
                                {u"SPH_GRUPPE"_s, sphere}, {u"ZYL_GRUPPE"_s, cylinder},
                                {u"LIEFERBEREICHSINDEX"_s, range}, {u"PREIS1"_s, purchase}, {u"PREIS2"_s, retail}});
    // bonus flags: ET01 yes, HC01 no, FA01 as the lens, MDM1 none (NULL)
    db.exec(u"UPDATE OPTIONS SET BONUSFAEHIG=1 WHERE CODESCHICHT='ET01'"_s);
    db.exec(u"UPDATE OPTIONS SET BONUSFAEHIG=0 WHERE CODESCHICHT='HC01'"_s);
    db.exec(u"UPDATE OPTIONS SET BONUSFAEHIG=2 WHERE CODESCHICHT='FA01'"_s);
    // An empty lens code marks the option's general price. ET01 has both kinds, 20.00 for 100001
    // and 15.00 in general, so a test can tell which row was taken; HC01 has just the general one.
    const std::tuple<const char16_t *, const char16_t *, QVariant, QVariant> optionPrices[] = {
        {u"ET01", u"100001", 2000, 3000}, {u"ET01", u"", 1500, 2500}, {u"HC01", u"", 1000, 1100},
        {u"FA01", u"", 500, 700},         {u"MDM1", u"", QVariant(), QVariant()},
    };
    for (const auto &[code, lens, purchase, retail] : optionPrices)
        insert(u"OPTIONSPRICE"_s, {{u"CODESCHICHT"_s, QString::fromUtf16(code)},
                                   {u"CODEGRUNDGLAS"_s, QString::fromUtf16(lens)},
                                   {u"PREIS1"_s, purchase}, {u"PREIS2"_s, retail}});
    // This text is what Label1 shows as currency while CurrUsage is SF6; with SYS the locale's
    // symbol takes its place.
    insert(u"HEAD"_s, {{u"FELDNAME"_s, u"currencydescription"_s}, {u"FELDWERT"_s, u"EUR"_s}});
}

// What is typed on one side of the form. Numbers are in dot notation, and enter() rewrites them
// for a German form. Options are taken by position, so the first entry goes to slot 1.
struct Line
{
    QString code, diameter, sphere, cylinder;
    QStringList options {};
    QString colour {};
};

// One row of the price table: the two sides, the settings that choose price column and currency,
// and the labels expected after the click.
struct PriceCase
{
    const char *what;
    Line right, left;
    QString preis = u"EKPREIS"_s;
    QString currUsage = u"SF6"_s;
    // expected cells in the English notation (the German one has a comma):
    // lens, options 1 to 6, colour, total of each side; the grand total
    QStringList rightCells, leftCells;
    // Sum of the two side totals, for example 59.87 + 119.75 = 179.62 in the balancing lens case.
    QString total;
};

// Its strings are all empty, so entering it wipes what the previous case left on that side.
const Line kNone {};
// Amounts 4.25 and 1.50 also fit the fixture's 8/4 row at 35.00, but the smaller group 6/2 wins
// and gives 123.45.
const Line kPlain {u"100001"_s, u"65"_s, u"-4.25"_s, u"-1.50"_s};

// The nine cells of a side without priced options or colour: the lens, seven zeros for six options
// and the colour, then the side's total.
const QStringList zeros(const QString &lens, const QString &sum)
{
    return {lens, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, sum};
}

const PriceCase kCases[] = {
    {"purchase prices, bonus 3 % on a bonus-able lens: 123.45 x 0.97 = 119.7465", kPlain, kNone, u"EKPREIS"_s,
     u"SF6"_s, zeros(u"119.75"_s, u"119.75"_s), zeros(u"0"_s, u"0"_s), u"119.75"_s},
    {"retail prices from PREIS2", kPlain, kNone, u"VKPREIS"_s, u"SF6"_s, zeros(u"194"_s, u"194"_s),
     zeros(u"0"_s, u"0"_s), u"194"_s},
    {"a lens that is not bonus-able keeps its price",
     {u"100002"_s, u"65"_s, u"-4.25"_s, u"-1.50"_s}, kNone, u"EKPREIS"_s, u"SF6"_s, zeros(u"123.45"_s, u"123.45"_s),
     zeros(u"0"_s, u"0"_s), u"123.45"_s},
    {"an option without bonus ends the bonus for every later item; the general price when the lens has none",
     {u"100001"_s, u"65"_s, u"-4.25"_s, u"-1.50"_s, {u"HC01"_s, u"ET01"_s}, u"Grau 15 [G15]"_s}, kNone,
     u"EKPREIS"_s, u"SF6"_s,
     {u"119.75"_s, u"10"_s, u"20"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"5"_s, u"154.75"_s}, zeros(u"0"_s, u"0"_s),
     u"154.75"_s},
    {"option 1 picks the delivery range of the price row",
     {u"100001"_s, u"65"_s, u"-4.25"_s, u"-1.50"_s, {u"ET01"_s}}, kNone, u"EKPREIS"_s, u"SF6"_s,
     {u"145.5"_s, u"19.4"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"164.9"_s}, zeros(u"0"_s, u"0"_s),
     u"164.9"_s},
    {"a balancing lens costs half of the other side's lens: 61.725 x 0.97 = 59.873",
     {u"100001"_s, u"65"_s, u"93"_s, u"0"_s}, kPlain, u"EKPREIS"_s, u"SF6"_s, zeros(u"59.87"_s, u"59.87"_s),
     zeros(u"119.75"_s, u"119.75"_s), u"179.62"_s},
    {"the smallest sphere group that holds the amount: 3.50 takes group 4, not 8",
     {u"100001"_s, u"65"_s, u"-3.50"_s, u"-0.50"_s}, kNone, u"EKPREIS"_s, u"SF6"_s, zeros(u"24.25"_s, u"24.25"_s),
     zeros(u"0"_s, u"0"_s), u"24.25"_s},
    {"no price row, an unknown option, a NULL price and a colour without brackets all show 0",
     {u"100001"_s, u"65"_s, u"-9.00"_s, u"0"_s, {u"XX'9"_s, u"MDM1"_s}, u"Grau"_s}, kNone, u"EKPREIS"_s, u"SF6"_s,
     zeros(u"0"_s, u"0"_s), zeros(u"0"_s, u"0"_s), u"0"_s},
    {"a side without lens still prices its options with the rate the other side left",
     kPlain, {QString(), QString(), u"-1.00"_s, u"0"_s, {u"ET01"_s}}, u"EKPREIS"_s, u"SF6"_s,
     zeros(u"119.75"_s, u"119.75"_s),
     // without a product the first ET01 row of any lens is its price
     {u"0"_s, u"19.4"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"19.4"_s}, u"139.15"_s},
};

// Collects a side's labels in the order of the expected lists; p is the side's letter. A label the
// dialog never set reads as an empty string, which differs from the expected 0 and so fails the
// comparison.
QStringList cellsOf(const PriceDialogTexts &texts, const QString &p)
{
    QStringList cells {texts.labels.value(p + u"Glas"_s)};
    for (int slot = 1; slot <= 6; ++slot)
        cells << texts.labels.value(p + u"Zu"_s + QString::number(slot));
    cells << texts.labels.value(p + u"Farb"_s) << texts.labels.value(p + u"Ges"_s);
    return cells;
}

// Works on its own copy of the list, so the shared case table keeps its dots for the next run.
QStringList localised(QStringList cells, bool german)
{
    if (german)
        cells.replaceInStrings(u"."_s, u","_s);
    return cells;
}

// engine, German (else English)
class PriceInformationTest : public ::testing::TestWithParam<std::tuple<DbEngine, bool>>
{
protected:
    // Has to stand before h, whose initialiser reads it: members are initialised in the order of
    // their declaration.
    bool german = std::get<1>(GetParam());
    // A default constructed QLocale is the default locale of that moment, here the one in force
    // before SetUp() changes it.
    QLocale saved;
    OrderEntryHarness h {std::get<0>(GetParam()), OrderEntryCatalogue::Kind::ZK4, german ? u"DE"_s : u"EN"_s};

    void SetUp() override
    {
        // Set before the form is opened, because the form reads and writes its decimals in the
        // default locale.
        QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedKingdom));
        addPrices(*h.catalogue.lens);
        // Must exist before validation() is called, which writes through this pointer.
        Init::IniFile = std::make_unique<TIniFile>(h.dir.filePath(u"PROGRAM.INI"_s));
        validation(false);
        // The same key is also written through the harness. The test that turns the catalogue
        // check on changes only the value in Init::IniFile.
        h.setIni(u"NORVA"_s, u"Validierung"_s, u"NEIN"_s);
        // A percentage: 3 gives the factor 0.97 behind the expected prices.
        h.setIni(u"MAIN"_s, u"BONUS"_s, u"3"_s);
        h.openNew();
    }
    void TearDown() override
    {
        // The ini file lies in the harness's directory, so it is released here while h still
        // exists; members are destroyed after TearDown().
        Init::IniFile.reset();
        QLocale::setDefault(saved);
    }
    void validation(bool on) { Init::IniFile->WriteString(u"NORVA"_s, u"Validierung"_s, on ? u"JA"_s : u"NEIN"_s); }

    void enter(Side side, const Line &line)
    {
        ControlStore &c = h.c();
        c.setText(ControlName(side, u"GlasC"_s), line.code);
        c.setText(ControlName(side, u"Durchm"_s), line.diameter);
        // The replacement runs on a copy because line is const and shared between the runs; -4.25
        // becomes -4,25.
        c.setText(ControlName(side, u"Sphaere"_s), german ? QString(line.sphere).replace(u'.', u',') : line.sphere);
        c.setText(ControlName(side, u"Zylinder"_s), german ? QString(line.cylinder).replace(u'.', u',') : line.cylinder);
        // All six slots are written. value() gives an empty string past the end of the list, which
        // clears options left by an earlier case.
        for (int slot = 1; slot <= 6; ++slot)
            c.setText(ControlName(side, u"ZuC"_s, slot), line.options.value(slot - 1));
        c.setText(ControlName(side, u"Farbcode"_s), line.colour);
    }
    // Clicks the price button; the texts of the dialog it showed, if any.
    std::optional<PriceDialogTexts> click()
    {
        OrderEntryDialogsStandIn &dialogs = *h.entry->dialogsStandIn();
        const qsizetype before = dialogs.asked().count(u"Preisinformation"_s);
        h.c().operatorEvent(ControlStore::Event::Click, u"Preisauskunft"_s);
        if (dialogs.asked().count(u"Preisinformation"_s) == before)
            return std::nullopt;
        return dialogs.lastPrices;
    }
};

// Every case on one form, one after another: no cell keeps an earlier
// case's value.
TEST_P(PriceInformationTest, PricesOfFormStates)
{
    for (const PriceCase &c : kCases) {
        SCOPED_TRACE(c.what);
        h.setIni(u"NORVA"_s, u"Preis"_s, c.preis);
        h.setIni(u"NORVA"_s, u"CurrUsage"_s, c.currUsage);
        enter(Side::R, c.right);
        enter(Side::L, c.left);
        const auto texts = click();
        // Stops the test at once, since the lines below dereference the optional.
        ASSERT_TRUE(texts);
        EXPECT_EQ(cellsOf(*texts, u"R"_s), localised(c.rightCells, german));
        EXPECT_EQ(cellsOf(*texts, u"L"_s), localised(c.leftCells, german));
        EXPECT_EQ(texts->labels.value(u"LCompleteprice"_s), localised({c.total}, german).front());
        // No offer is attached to the order in these cases, so the complete frame's price stays 0
        // and its row is not shown.
        EXPECT_EQ(texts->labels.value(u"LKomplettbrille"_s), u"0"_s);
        EXPECT_FALSE(texts->completeFrameRow);
        // The caption follows the price column: one message for purchase prices, another for
        // retail prices.
        EXPECT_EQ(texts->labels.value(u"Label27"_s), h.tr(c.preis == u"EKPREIS"_s ? u"INPUT_MSG19"_s : u"INPUT_MSG20"_s));
        EXPECT_EQ(texts->labels.value(u"Label1"_s), u"EUR"_s);
        EXPECT_TRUE(h.box.shown().isEmpty());
    }
    // the prescription was normalised with sign and the locale's decimals
    EXPECT_EQ(h.c().text(u"RSphaere"_s), german ? u"-4,25"_s : u"-4.25"_s);
}

TEST_P(PriceInformationTest, SystemCurrencyInEveryCurrencyLabel)
{
    h.setIni(u"NORVA"_s, u"CurrUsage"_s, u"SYS"_s);
    enter(Side::R, kPlain);
    const auto texts = click();
    ASSERT_TRUE(texts);
    QStringList labels;
    // Sixteen numbered labels, and with the four named ones below twenty that have to show the
    // currency.
    for (int n = 11; n <= 26; ++n)
        labels << u"Label"_s + QString::number(n);
    labels << u"Label29"_s << u"Label30"_s << u"Label1"_s << u"Label4"_s;
    for (const QString &label : labels)
        EXPECT_EQ(texts->labels.value(label), QLocale().currencySymbol()) << label.toStdString();
    // Guards the test itself: if the locale's symbol were EUR, the loop could not tell it from the
    // catalogue's currency text.
    EXPECT_NE(QLocale().currencySymbol(), u"EUR"_s);
}

// Builds the offer node as the order state holds it. A null package leaves the pricepackage
// element out altogether, which is not the same as the text 0.
QDomElement offer(QDomDocument &doc, const QString &package)
{
    QDomElement glazing = doc.createElement(u"glazing"_s);
    doc.appendChild(glazing);
    const auto add = [&](const QString &name, const QString &text) {
        QDomElement e = doc.createElement(name);
        e.appendChild(doc.createTextNode(text));
        glazing.appendChild(e);
    };
    if (!package.isNull())
        add(u"pricepackage"_s, package);
    add(u"price"_s, u"189.00"_s);
    add(u"productname"_s, u"Paket Sonne"_s);
    add(u"currency"_s, u"EUR"_s);
    return glazing;
}

TEST_P(PriceInformationTest, CompleteFrameOfferWithTheLensesOrAsAPackage)
{
    QDomDocument doc;
    h.state().IsKomplettbrille = true;
    // Package 0 means the frame is priced beside the lenses, so the dialog opens and its total is
    // 189.00 + 119.75 = 308.75.
    h.state().CFGlasingNode = offer(doc, u"0"_s);
    enter(Side::R, kPlain);
    auto texts = click();
    ASSERT_TRUE(texts);
    EXPECT_TRUE(texts->completeFrameRow);
    // The offer's price is shown as the text it came with, so it keeps its dot on a German form
    // too.
    EXPECT_EQ(texts->labels.value(u"LKomplettbrille"_s), u"189.00"_s);
    EXPECT_EQ(texts->labels.value(u"LCompleteprice"_s), german ? u"308,75"_s : u"308.75"_s);

    // a package, or an offer that does not say: the package's message only
    for (const QString &package : {u"1"_s, QString()}) {
        QDomDocument other;
        h.state().CFGlasingNode = offer(other, package);
        // Drops the message of the previous round; otherwise the size check would count both.
        h.box.clear();
        EXPECT_FALSE(click());
        ASSERT_EQ(h.box.shown().size(), 1);
        EXPECT_EQ(h.box.shown()[0].text, u"Paket Sonne : 189.00 EUR"_s);
        EXPECT_EQ(h.box.shown()[0].caption, QString());
    }
}

TEST_P(PriceInformationTest, SideThatFailsTheCatalogueCheckShowsItsMessageAndNoPrices)
{
    validation(true);
    enter(Side::R, kPlain);
    // An amount of 9.00 lies above the largest sphere group. With the check off the same entry is
    // merely priced at 0, with it on the side is refused and no dialog opens, although the right
    // side is fine.
    enter(Side::L, {u"100001"_s, u"65"_s, u"-9.00"_s, u"0"_s});
    EXPECT_FALSE(click());
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_ERR32"_s));
    EXPECT_FALSE(h.box.shown()[0].text.isEmpty());

    h.box.clear();
    // The left side still holds its refused entry, so now both fail. Each gets its own message,
    // the right one first.
    enter(Side::R, {u"100001"_s, u"65"_s, u"-9.00"_s, u"0"_s});
    EXPECT_FALSE(click());
    ASSERT_EQ(h.box.shown().size(), 2);
    EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_ERR31"_s));
    EXPECT_EQ(h.box.shown()[1].caption, h.tr(u"INPUT_ERR32"_s));
}

INSTANTIATE_TEST_SUITE_P(EnginesAndLocales, PriceInformationTest,
                         ::testing::Combine(::testing::Values(DbEngine::SQLite, DbEngine::MySQL),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique; the four combinations give names such as MySQLGerman.
                             return std::string(std::get<0>(info.param) == DbEngine::MySQL ? "MySQL" : "SQLite")
                                    + (std::get<1>(info.param) ? "German" : "English");
                         });

TEST(RoundedItemPrice, HalvesGoToTheEvenDigit)
{
    EXPECT_DOUBLE_EQ(RoundedItemPrice(12345, 100, 0.03), 119.75);
    EXPECT_DOUBLE_EQ(RoundedItemPrice(25, 200, 0), 0.12); // 0.125
    EXPECT_DOUBLE_EQ(RoundedItemPrice(75, 200, 0), 0.38); // 0.375
    EXPECT_DOUBLE_EQ(RoundedItemPrice(0, 100, 0.5), 0);
}

} // namespace
