/*
 * Checks what PaintOrderRow makes of one row of the order list: cell texts, a status colour and
 * flags for the pictures. The helpers build a row of text cells and a context with translation and
 * group setting, and each test compares fields of the returned OrderRowDisplay. Cells hold numbers
 * with a decimal point, whereas the display follows Qt's default locale, so the fixture sets
 * German before each test.
 */
#include "OrderRowDisplay.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

using C = OrderListColumn;

OrderListRow row(std::initializer_list<std::pair<C, QString>> values)
{
    OrderListRow r;
    // A row needs an order number to count as filled: Image1 is true with it and false for an
    // empty row. A test may overwrite it through the values.
    r[C::AUFTNR] = u"17"_s;
    for (const auto &[column, value] : values)
        r[column] = value;
    return r;
}

OrderRowContext context(bool kolbrant = false)
{
    OrderRowContext c;
    // The angle brackets show which parts of a text went through translation; a text expected
    // without them is fixed or comes from the row.
    c.translate = [](const QString &key) { return u"<"_s + key + u">"_s; };
    c.kolbrant = kolbrant;
    return c;
}

// a right lens with its sphere, cylinder, axis and addition
OrderListRow rightLens(std::initializer_list<std::pair<C, QString>> more = {})
{
    // The lens code matters most here, since without one the texts of that side stay empty.
    OrderListRow r = row({{C::RGLASCODE, u"GL1600"_s}, {C::RGLASBEZ, u"Gleitsicht 1.6"_s}, {C::RSPHAERE, u"1.25"_s},
                          {C::RZYLINDER, u"-0.5"_s}, {C::RACHSE, u"90"_s}, {C::RADDITION, u"2"_s}});
    // Applied last, so a test can replace one of the base values, such as the sphere, as well as
    // add columns.
    for (const auto &[column, value] : more)
        r[column] = value;
    return r;
}

} // namespace

// SetUp runs before each test, so a test that switches the locale does not affect the next one in
// this fixture.
class RowDisplay : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
};

TEST_F(RowDisplay, StatusTextAndColour)
{
    // Codes are matched by case, so "o" is as unknown as "Z". An empty optional means that no
    // colour is chosen, which is not the same as black.
    const std::tuple<QString, QString, std::optional<StatusColour>> cases[] = {
        {u"O"_s, u"<MAIN_STATO>"_s, StatusColour::Lime}, {u"P"_s, u"<MAIN_STATP>"_s, StatusColour::Grey},
        {u"S"_s, u"<MAIN_STATS>"_s, StatusColour::Black}, {u"X"_s, u"<MAIN_STATX>"_s, StatusColour::Black},
        {u"D"_s, u"<MAIN_STATD>"_s, StatusColour::Red},
        // unknown codes: no text, and the colour of the row painted before
        {u"Z"_s, QString(), std::nullopt}, {u"o"_s, QString(), std::nullopt}, {QString(), QString(), std::nullopt},
    };
    for (const auto &[status, text, colour] : cases) {
        const OrderRowDisplay d = PaintOrderRow(row({{C::STATUS, status}}), context());
        EXPECT_EQ(d.DBStatus, text) << status.toStdString();
        EXPECT_EQ(d.statusColour, colour) << status.toStdString();
    }
}

// For this group an open order shows the blocking text in grey unless SENDEDATEI says it was
// imported. Other states keep their usual text, as the sent order shows.
TEST_F(RowDisplay, TheKolbrantGroupBlocksSendingOfOrdersNotImported)
{
    const OrderRowDisplay own = PaintOrderRow(row({{C::STATUS, u"O"_s}, {C::SENDEDATEI, QString()}}), context(true));
    // Expected without angle brackets, because this text is fixed and not translated.
    EXPECT_EQ(own.DBStatus, u"Sendesperre"_s);
    EXPECT_EQ(own.statusColour, StatusColour::Grey);
    const OrderRowDisplay imported =
        PaintOrderRow(row({{C::STATUS, u"O"_s}, {C::SENDEDATEI, u"IMPORTED"_s}}), context(true));
    EXPECT_EQ(imported.DBStatus, u"<MAIN_STATO>"_s);
    EXPECT_EQ(imported.statusColour, StatusColour::Lime);
    const OrderRowDisplay sent = PaintOrderRow(row({{C::STATUS, u"S"_s}}), context(true));
    EXPECT_EQ(sent.DBStatus, u"<MAIN_STATS>"_s);
    // The same open order without SENDEDATEI is not blocked outside the group.
    EXPECT_EQ(PaintOrderRow(row({{C::STATUS, u"O"_s}}), context(false)).DBStatus, u"<MAIN_STATO>"_s);
}

TEST_F(RowDisplay, Pictures)
{
    struct Case
    {
        // The flags follow in the order of the checks below: ImgCF, ImgShapeWRE, ImgShapeWORE,
        // ImgDigitizedShape, ImgCalc and ImageStock.
        OrderListRow row;
        bool cf, wre, wore, digitized, calc, stock;
    };
    // The shape pictures exclude each other. A KBNUMMER hides the shape picture although a shape
    // exists, and a traced shape wins over a digitized one. EDGINGTYPE is compared with the
    // translated text, so the bracketed key selects ImgShapeWORE and another text ImgShapeWRE. The
    // stock mark has a tolerance: 99.99 stored as FLOAT reads back as 99.98999786 and must match,
    // 9.99 must not.
    const Case cases[] = {
        {row({}), false, false, false, false, false, false},
        {row({{C::KBNUMMER, u"KB-1"_s}, {C::HAS_TRACERBIN, u"1"_s}}), true, false, false, false, false, false},
        {row({{C::HAS_TRACERBIN, u"1"_s}, {C::EDGINGTYPE, u"<INPUT_CB0201>"_s}}), false, false, true, false, false, false},
        {row({{C::HAS_TRACERBIN, u"1"_s}, {C::EDGINGTYPE, u"Formrandung"_s}}), false, true, false, false, false, false},
        {row({{C::HAS_DIGISHAPEXML_L, u"1"_s}}), false, false, false, true, false, false},
        {row({{C::HAS_DIGISHAPEXML_R, u"1"_s}, {C::HAS_TRACERBIN, u"1"_s}}), false, true, false, false, false, false},
        {row({{C::HAS_CALCRESULTXML1, u"1"_s}}), false, false, false, false, true, false},
        {row({{C::RRANDDICKE, u"99.99"_s}}), false, false, false, false, false, true},
        {row({{C::RRANDDICKE, u"99.98999786376953"_s}}), false, false, false, false, false, true}, // MySQL FLOAT
        {row({{C::RRANDDICKE, u"9.99"_s}}), false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        const OrderRowDisplay d = PaintOrderRow(c.row, context());
        EXPECT_EQ(d.ImgCF, c.cf);
        EXPECT_EQ(d.ImgShapeWRE, c.wre);
        EXPECT_EQ(d.ImgShapeWORE, c.wore);
        EXPECT_EQ(d.ImgDigitizedShape, c.digitized);
        EXPECT_EQ(d.ImgCalc, c.calc);
        EXPECT_EQ(d.ImageStock, c.stock);
        EXPECT_TRUE(d.Image1);
    }
    // A row with no order number at all, unlike those the helper builds.
    EXPECT_FALSE(PaintOrderRow(OrderListRow(), context()).Image1);
}

TEST_F(RowDisplay, LineOneTexts)
{
    // Semicolons turn into commas, and CR and LF into one space each, so a line break leaves two
    // spaces. Outer spaces are trimmed from the order reference.
    const OrderRowDisplay d = PaintOrderRow(row({{C::KOMMNR, u" K-1 "_s}, {C::KOMMTEXT, u"Müller;\r\nAnna"_s},
                                                 {C::KOMMTEXT2, u"Anna"_s}, {C::BEMERKUNG, u"bitte;eilig"_s},
                                                 {C::DATUM, u"15.03.2024"_s}, {C::TANCODE, u"T1"_s},
                                                 {C::LIEFERDATUM, u"20.03.2024"_s}, {C::LIEFSTATUS, u"unterwegs"_s},
                                                 {C::LIEFERKUNDE, u"4711"_s}}),
                                            context());
    // The number comes from the helper's default.
    EXPECT_EQ(d.DBAuftragNr, u"17"_s);
    EXPECT_EQ(d.DBKommNr, u"K-1"_s);
    EXPECT_EQ(d.DBKommText, u"Müller,  Anna"_s);
    EXPECT_EQ(d.DBEndKundenname, u"Anna"_s);
    EXPECT_EQ(d.DBBemerkung, u"bitte,eilig"_s);
    EXPECT_EQ(d.DBDatum, u"15.03.2024"_s);
    EXPECT_EQ(d.DBTANCode, u"T1"_s);
    EXPECT_EQ(d.DBLieferdatum, u"20.03.2024"_s);
    EXPECT_EQ(d.DBLiefStatus, u"unterwegs"_s);
    EXPECT_EQ(d.DBLieferkunde, u"4711"_s);
}

TEST_F(RowDisplay, LensLine)
{
    // Both the question mark and the symbol outside the 8-bit character set must vanish from the
    // lens name. The option names are joined with a comma after each, the last included, giving
    // "A,B,".
    const OrderRowDisplay d = PaintOrderRow(
        rightLens({{C::RGLASBEZ, u" Glas?name ☺ "_s}, {C::RZU1BEZ, u"A"_s}, {C::RZU3BEZ, u"B"_s},
                   {C::RFARBCODE, u"BR"_s}, {C::RFARBZUSAT, u"85%"_s}, {C::RDURCHM, u"65"_s}}),
        context());
    EXPECT_EQ(d.DBRGlasbez, u"Glasname"_s) << "8-bit text without \"?\"";
    EXPECT_EQ(d.DBRSphaere, u"+1,25"_s);
    EXPECT_EQ(d.DBRZylinder, u"-0,50"_s);
    EXPECT_EQ(d.DBRAchse, u"90"_s);
    EXPECT_EQ(d.DBRAddition, u"+2,00"_s);
    EXPECT_EQ(d.DBRZusaetze, u"A,B,"_s);
    // With RZU6BEZ empty the colour code is shown, followed by two spaces and the addition.
    EXPECT_EQ(d.DBRFarbCap, u"BR  85%"_s);
    EXPECT_EQ(d.DBRDurchm, u"65"_s);
    EXPECT_EQ(d.DBRSpez, QString());
    // No left code is set, so the left side stays empty and does not show zeros.
    EXPECT_TRUE(d.DBLGlasbez.isEmpty());
    EXPECT_TRUE(d.DBLSphaere.isEmpty());

    // A filled RZU6BEZ takes the place of the colour code, and only one space follows it.
    const OrderRowDisplay withSix =
        PaintOrderRow(rightLens({{C::RFARBCODE, u"BR"_s}, {C::RZU6BEZ, u"Braun"_s}, {C::RFARBZUSAT, u"85%"_s}}), context());
    EXPECT_EQ(withSix.DBRFarbCap, u"Braun 85%"_s);
}

TEST_F(RowDisplay, SphereOfPlanoAndBalancingLenses)
{
    // The values 90 and 93 are codes that print as words. Their neighbour 91 is an ordinary number
    // and prints as +91,00; an empty cell counts as zero, and -3.333 is rounded to two decimals.
    const std::pair<QString, QString> cases[] = {
        {u"90"_s, u"<MAIN_PLAN>"_s}, {u"93"_s, u"<MAIN_BALANCED>"_s}, {u"0"_s, u"+0,00"_s},
        {u"-3.333"_s, u"-3,33"_s},   {u"91"_s, u"+91,00"_s},          {QString(), u"+0,00"_s},
    };
    for (const auto &[sphere, text] : cases)
        EXPECT_EQ(PaintOrderRow(rightLens({{C::RSPHAERE, sphere}}), context()).DBRSphaere, text) << sphere.toStdString();
}

TEST_F(RowDisplay, SpecialTexts)
{
    // The parts join in a fixed order: changed diameter, prisms, then thicknesses. Each part after
    // the diameter brings its own leading space, so a text without a changed diameter starts with
    // one. A first diameter that is no number, such as "opt", suppresses the change text. Prism
    // code P or D picks the label, and the second prism adds a 2 to it. An edge of 99.99 turns the
    // centre thickness into a piece count.
    const std::pair<OrderListRow, QString> cases[] = {
        {rightLens({{C::RDURCHM, u"70"_s}, {C::RDURCHM2, u"75"_s}}), u"<MAIN_CHANGEDM> 75"_s},
        {rightLens({{C::RDURCHM, u"opt"_s}, {C::RDURCHM2, u"75"_s}}), QString()},
        {rightLens({{C::RP1_CODE, u"P"_s}, {C::RP1_WERT, u"1.5"_s}, {C::RP1_ACHSE, u"90"_s}}),
         u" <MAIN_PRISM> +1,50/90°"_s},
        {rightLens({{C::RP1_CODE, u"D"_s}, {C::RP1_WERT, u"-2"_s}, {C::RP1_ACHSE, u"0"_s}, {C::RP2_CODE, u"P"_s},
                    {C::RP2_WERT, u"0.75"_s}, {C::RP2_ACHSE, u"270"_s}}),
         u" <MAIN_DEC> -2,00/0° <MAIN_PRISM>2 +0,75/270°"_s},
        {rightLens({{C::RRANDDICKE, u"2.5"_s}, {C::RMITTENDIC, u"1.8"_s}}), u" <MAIN_EDGE> 2,5 <MAIN_MIDDLE> 1,8"_s},
        {rightLens({{C::RMITTENDIC, u"1.8"_s}}), u" <MAIN_MIDDLE> 1,8"_s},
        {rightLens({{C::RRANDDICKE, u"99.99"_s}, {C::RMITTENDIC, u"6"_s}}), u" <MAIN_PIECES> 6"_s},
        {rightLens({{C::RDURCHM, u"70"_s}, {C::RDURCHM2, u"75"_s}, {C::RRANDDICKE, u"3"_s}}),
         u"<MAIN_CHANGEDM> 75 <MAIN_EDGE> 3"_s},
    };
    for (const auto &[r, text] : cases)
        EXPECT_EQ(PaintOrderRow(r, context()).DBRSpez, text);
}

TEST_F(RowDisplay, TheLeftLensHasItsOwnCode)
{
    // The right lens stays filled, so a left text taken from a right column by mistake would show
    // up as a wrong value.
    OrderListRow r = rightLens();
    r[C::LGLASCODE] = u"EV1500"_s;
    r[C::LGLASBEZ] = u"Einstärken"_s;
    r[C::LSPHAERE] = u"93"_s;
    r[C::LRANDDICKE] = u"99.99"_s;
    r[C::LMITTENDIC] = u"2"_s;
    const OrderRowDisplay d = PaintOrderRow(r, context());
    EXPECT_EQ(d.DBLGlasbez, u"Einstärken"_s);
    EXPECT_EQ(d.DBLSphaere, u"<MAIN_BALANCED>"_s);
    EXPECT_EQ(d.DBLSpez, u" <MAIN_PIECES> 2"_s);
    EXPECT_FALSE(d.ImageStock) << "the stock picture follows the right lens";

    // A code of spaces counts as none. The right sphere and axis are still in the row but must no
    // longer appear, while the left side is unaffected.
    r[C::RGLASCODE] = u"  "_s;
    const OrderRowDisplay noRight = PaintOrderRow(r, context());
    EXPECT_TRUE(noRight.DBRGlasbez.isEmpty());
    EXPECT_TRUE(noRight.DBRSphaere.isEmpty());
    EXPECT_TRUE(noRight.DBRAchse.isEmpty());
    EXPECT_EQ(noRight.DBLGlasbez, u"Einstärken"_s);
}

TEST_F(RowDisplay, ATradeGoodsOrderShowsOnlyItsKind)
{
    // The order type is given with outer spaces, which must not stop it from being recognised, and
    // both lenses are filled to show that they are ignored.
    OrderListRow r = rightLens({{C::ORDERTYP, u" GOODS "_s}, {C::LGLASCODE, u"X"_s}, {C::LGLASBEZ, u"links"_s}});
    const OrderRowDisplay d = PaintOrderRow(r, context());
    // The kind is written into the right lens name as fixed text, without translation.
    EXPECT_EQ(d.DBRGlasbez, u"Handelswarenauftrag"_s);
    EXPECT_TRUE(d.DBRSphaere.isEmpty());
    EXPECT_TRUE(d.DBRAddition.isEmpty());
    EXPECT_TRUE(d.DBLGlasbez.isEmpty());
    EXPECT_TRUE(d.DBLSpez.isEmpty());
}

TEST_F(RowDisplay, NumbersFollowTheLocale)
{
    // RowNumberText changes only the decimal sign here; it adds neither a plus sign nor trailing
    // zeros, unlike the sphere below.
    EXPECT_EQ(RowNumberText(u"2.5"_s), u"2,5"_s);
    // The locale is read at each call, so switching it between two calls is enough to change the
    // output.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RowNumberText(u"2.5"_s), u"2.5"_s);
    EXPECT_EQ(PaintOrderRow(rightLens(), context()).DBRSphaere, u"+1.25"_s);
    EXPECT_TRUE(PaintOrderRow(row({{C::RRANDDICKE, u"99.99"_s}}), context()).ImageStock)
        << "the piece-count test does not depend on the locale";
}
