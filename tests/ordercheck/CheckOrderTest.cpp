/*
 * Feeds order lines to CheckOrder and compares the findings it returns, as one text with
 * separators, and the diameter it picks. Tables of Case rows run through expectCases against a
 * catalogue shared by the tests; a line's sf6Id decides which rows of it count. Two tests build
 * scratch databases of their own, since they need a missing table or hundreds of rows. Others
 * cover how a stored order row and a price request become an order line. The Init lists and
 * CheckSettings are state outside the order line and have to be set before CheckOrder runs.
 */
#include "CheckOrder.h"
#include "DbError.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderCheckFixture.h"
#include "SchemaStatements.h"
#include "TanTables.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of a test table: the order line, the exact text of its findings and the diameter the
// check should pick. A row that leaves out picked expects no picked diameter; Qt compares a null
// and an empty string as equal, so either satisfies it.
struct Case
{
    const char *what;
    OrderLineInput line;
    QString messages;
    QString picked = QString();
};

// Message lists show their separators.
std::string visible(QString text)
{
    // The pair has to be replaced before the single CR. In the other order "\r\n" would turn into
    // "<CR>" and a line feed, and the two separators could no longer be told apart. "A\rB\r\nC"
    // becomes "A<CR>B<CRLF>C".
    return text.replace(u"\r\n"_s, u"<CRLF>"_s).replace(u'\r', u"<CR>"_s).toStdString();
}

// The expectations do not end the loop, so one failing row still lets the later ones run, and the
// trace names the row. Each row also requires that the check leaves the proposal code empty and
// its flag unset, which the tables therefore do not repeat.
void expectCases(OrderCheckCatalogue &catalogue, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const OrderCheckResult result = CheckOrder(c.line, catalogue.catalogues());
        EXPECT_EQ(visible(result.messages), visible(c.messages));
        EXPECT_EQ(result.pickedDiameter, c.picked);
        EXPECT_TRUE(result.proposalCode.isEmpty());
        EXPECT_FALSE(result.proposalFlag);
    }
}

} // namespace

// The settings are a member, so they are in place before a test body runs and last until it ends.
// The catalogue is shared and released after the suite; a test that writes to it has to clear what
// it uses, as the stored-row test does with its order table.
class CheckOrderTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    static void TearDownTestSuite() { releaseSharedCatalogues(); }
    OrderCheckCatalogue &catalogue = sharedCatalogue(GetParam());
    CheckSettings settings;
};

TEST_P(CheckOrderTest, LensCodeDiameterAndDeliveryRange)
{
    // The separators differ by place: a lone CR stands between the code's and the diameter's
    // finding and before the list of possible diameters, while CR and LF follow this heading and
    // separate the ranges. The list of diameters appears only where another diameter fits, so the
    // rows without it also prove that none was offered.
    const QString outside = u"Die Glasstärken liegen außerhalb des Lieferbereichs:\r\n"_s;
    expectCases(catalogue,
        {
            { "every range step passes",
                { .lensCode = u"000101"_s,
                    .diameter = u"70"_s,
                    .sphere = u"-2.00"_s,
                    .cylinder = u"-1.00"_s,
                    .options = { u"HC0001"_s } },
                QString() },
            { "unknown code: the code and then, after a CR, the diameter",
                { .lensCode = u"000999"_s, .diameter = u"65"_s },
                u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s },
            { "a code in another letter case is another code", { .lensCode = u"00010a"_s, .diameter = u"65"_s },
                u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s },
            { "a diameter with a trailing blank is another diameter", { .lensCode = u"000101"_s, .diameter = u"65 "_s },
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
            { "only the first six characters name the lens", { .lensCode = u"000101XYZ"_s, .diameter = u"70"_s },
                QString() },
            { "no lens and no diameter: the step grid still checks", { .sphere = u"1.1"_s },
                u"Die Sphäre liegt nicht im Stufenraster des Glases."_s },
            { "the one range of the diameter does not hold the sphere",
                { .lensCode = u"000101"_s, .diameter = u"60"_s, .sphere = u"+7.00"_s },
                outside + u"   Sphäre : -8 bis 6   Zylinder 0 bis 2   Addition 0 bis 0"_s },
            { "two ranges, none holds: both lines, then the diameters that fit in delivery order",
                { .lensCode = u"000101"_s, .diameter = u"65"_s, .sphere = u"+4.00"_s, .cylinder = u"+1.00"_s },
                outside
                    + u"   Sphäre : -6 bis 4   Zylinder 0 bis 4   Addition 0 bis 0 oder \r\n"
                      u"   Sphäre : -6 bis 4   Zylinder 0 bis 4   Addition 0 bis 0\rMögliche Durchmesser: 70  , 60  "_s },
            { "one of the two ranges holds (the upper end moved by the whole cylinder, inclusive)",
                { .lensCode = u"000101"_s, .diameter = u"65"_s, .sphere = u"+3.50"_s, .cylinder = u"+0.50"_s },
                QString() },
            { "a minus cylinder is checked in plus form (+1.00 / 1.00)",
                { .lensCode = u"000112"_s, .diameter = u"65"_s, .sphere = u"+2.00"_s, .cylinder = u"-1.00"_s },
                QString() },
            { "the same in plus form",
                { .lensCode = u"000112"_s, .diameter = u"65"_s, .sphere = u"+1.00"_s, .cylinder = u"1.00"_s },
                QString() },
            { "balancing lens: every range of the diameter fits",
                { .lensCode = u"000101"_s, .diameter = u"55"_s, .sphere = u"93"_s, .cylinder = u"2.00"_s }, QString() },
            { "plano lens: every range of the diameter fits",
                { .lensCode = u"000103"_s, .diameter = u"65"_s, .sphere = u"90,00"_s }, QString() },
            { "balancing lens on a diameter without ranges",
                { .lensCode = u"000101"_s, .diameter = u"50"_s, .sphere = u"93"_s },
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
            { "a negative upper end takes 0.125 more in this test",
                { .lensCode = u"000103"_s, .diameter = u"60"_s, .sphere = u"-0.88"_s }, QString() },
            { "but not more; the fitting diameters have no tolerance",
                { .lensCode = u"000103"_s, .diameter = u"60"_s, .sphere = u"-0.87"_s },
                outside + u"   Sphäre : -8 bis -1   Zylinder 0 bis 2   Addition 0 bis 0"_s },
            { "the tolerant sphere is not offered elsewhere",
                { .lensCode = u"000103"_s, .diameter = u"65"_s, .sphere = u"-0.88"_s },
                outside + u"   Sphäre : -8 bis -2   Zylinder 0 bis 2   Addition 0 bis 0"_s },
            { "the limits show the locale's decimal separator",
                { .lensCode = u"000102"_s, .diameter = u"70"_s, .addition = u"4.00"_s },
                outside + u"   Sphäre : -4 bis 4   Zylinder 0 bis 2   Addition 0,75 bis 3,5"_s },
        });
}

// The delivery range step must add to the text of the lens code step and not replace it, whether
// or not a range holds. A range finding follows the code's finding after CR and LF, unlike the
// diameter finding, which follows it after a lone CR.
TEST_P(CheckOrderTest, LensCodeFindingSurvivesTheDeliveryRangeStep)
{
    // 000113 has delivery ranges but no lens type
    expectCases(catalogue,
        {
            { "a range holds: the code's finding stays", { .lensCode = u"000113"_s, .diameter = u"65"_s },
                u"Glascode ist im Katalog nicht vorhanden."_s },
            { "no range holds: the code's finding, then the ranges",
                { .lensCode = u"000113"_s, .diameter = u"65"_s, .sphere = u"+12.00"_s },
                u"Glascode ist im Katalog nicht vorhanden.\r\nDie Glasstärken liegen außerhalb des Lieferbereichs:\r\n"
                u"   Sphäre : -10 bis 10   Zylinder 0 bis 4   Addition 0 bis 0"_s },
        });
}

// Powers are rounded to hundredths before they are tested for a multiple of 25. 1.10 gives 110,
// which leaves 10 and is reported; 1.999999 gives 200 and passes, whereas cutting it off would
// give 199 and a false finding. The same holds for 0.250001, which counts as 25.
TEST_P(CheckOrderTest, StepGridInWholeHundredths)
{
    // Sphere and cylinder are tested against the grid only where the range has step code 4, so a
    // NULL step, read as 0, lets sphere 1.10 through. The addition is tested whatever the step
    // code. NULL limits also read as 0 and leave a cylinder range of 0 to 0, which 0.25 does not
    // fit.
    expectCases(catalogue,
        {
            { "sphere off the quarter grid", { .lensCode = u"000101"_s, .diameter = u"70"_s, .sphere = u"1.10"_s },
                u"Die Sphäre liegt nicht im Stufenraster des Glases."_s },
            { "cylinder off the grid", { .lensCode = u"000101"_s, .diameter = u"70"_s, .cylinder = u"0,10"_s },
                u"Die Sphäre liegt nicht im Stufenraster des Glases."_s.left(0)
                    + u"Der Zylinder liegt nicht im Stufenraster des Glases."_s },
            { "addition off the grid whatever the steps",
                { .lensCode = u"000102"_s, .diameter = u"70"_s, .addition = u"1.10"_s },
                u"Die Addition liegt nicht im Stufenraster von 0,25 dpt."_s },
            { "all three, in this order",
                { .lensCode = u"000102"_s,
                    .diameter = u"70"_s,
                    .sphere = u"0.3"_s,
                    .cylinder = u"-0.1"_s,
                    .addition = u"1.3"_s },
                u"Die Sphäre liegt nicht im Stufenraster des Glases.\r\nDer Zylinder liegt nicht im Stufenraster des "
                u"Glases.\r\nDie Addition liegt nicht im Stufenraster von 0,25 dpt."_s },
            { "typed noise below a hundredth is no step",
                { .lensCode = u"000101"_s, .diameter = u"70"_s, .sphere = u"1.999999"_s, .cylinder = u"0.250001"_s },
                QString() },
            { "a step code other than 4 checks no grid",
                { .lensCode = u"000103"_s, .diameter = u"60"_s, .sphere = u"-1.10"_s, .cylinder = u"0.10"_s },
                QString() },
            { "NULL steps, cylinder and addition limits count as 0",
                { .lensCode = u"000111"_s, .diameter = u"65"_s, .sphere = u"1.10"_s }, QString() },
            { "a NULL cylinder range holds no cylinder",
                { .lensCode = u"000111"_s, .diameter = u"65"_s, .cylinder = u"0.25"_s },
                u"Die Glasstärken liegen außerhalb des Lieferbereichs:\r\n"
                u"   Sphäre : -4 bis 4   Zylinder 0 bis 0   Addition 0 bis 0"_s },
        });
}

// With the switch on, the largest diameter that fits the powers is picked first and the later
// steps use it. If none fits, the text "opt" stays and fails as a diameter nobody delivers.
TEST_P(CheckOrderTest, ThicknessOptimisationPicksTheLargestFittingDiameter)
{
    // The tolerance of the range step does not apply to the pick: -0.88 would pass on diameter 60
    // when ordered directly, but picks nothing here. Lens 000103 has no quarter grid on that
    // diameter, yet without a range the grid applies, and 88 is no multiple of 25, hence the
    // second finding.
    expectCases(catalogue,
        {
            { "the largest fitting diameter replaces the diameter",
                { .lensCode = u"000101"_s, .diameter = u"opt"_s, .thicknessOptimisation = true }, QString(), u"70"_s },
            { "the cylinder leaves out the ranges it does not fit",
                { .lensCode = u"000103"_s,
                    .diameter = u"opt"_s,
                    .sphere = u"-3.00"_s,
                    .cylinder = u"2.00"_s,
                    .thicknessOptimisation = true },
                QString(), u"65"_s },
            { "a balancing lens takes the largest diameter",
                { .lensCode = u"000112"_s, .diameter = u"opt"_s, .sphere = u"93"_s, .thicknessOptimisation = true },
                QString(), u"65"_s },
            { "nothing fits: the diameter stays \"opt\"",
                { .lensCode = u"000101"_s, .diameter = u"opt"_s, .sphere = u"+9.00"_s, .thicknessOptimisation = true },
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
            { "the tolerance of the range step picks nothing; without a range the quarter grid holds",
                { .lensCode = u"000103"_s, .diameter = u"opt"_s, .sphere = u"-0.88"_s, .thicknessOptimisation = true },
                u"Durchmesser ist für dieses Glas nicht lieferbar.\r\nDie Sphäre liegt nicht im Stufenraster des "
                u"Glases."_s },
            { "without the switch the diameter is checked as given", { .lensCode = u"000101"_s, .diameter = u"opt"_s },
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
        });
}

// The six options are checked in the order given, and a colour with a code brings in its coating
// as one more entry after them. That is why the tint ordered with the wrong colour is reported
// twice: once as an option and once as the coating of the colour.
TEST_P(CheckOrderTest, OptionsAndCombinations)
{
    // Builds a line with a diameter the lens is delivered in, so that the expected text holds
    // findings on options and colours alone. Sphere, cylinder and addition stay empty.
    const auto line = [](const char16_t *lens, std::array<QString, 6> options, const QString &colour = QString()) {
        OrderLineInput l { .lensCode = QString::fromUtf16(lens), .diameter = u"65"_s, .options = options };
        // The string view makes this a comparison of characters. Two plain char16_t pointers would
        // be compared by address, and equal literals need not share one.
        if (lens == std::u16string_view(u"000101"))
            l.diameter = u"70"_s;
        l.colour = colour;
        return l;
    };
    // Position matters in these rows. The mandatory options are looked at only if the last entry
    // had no finding: AR0002 then CL0001 gives one finding, CL0001 then AR0002 gives three.
    // Exclusions differ too: two options of one group are reported from both sides, while an
    // excluded pair is reported once, from the option that names the other. An empty slot between
    // two options is passed over.
    expectCases(catalogue,
        {
            { "an option the catalogue lacks", line(u"000101", { u"ZZ9999"_s }),
                u"Zusatz ZZ9999 ist im Katalog nicht vorhanden."_s },
            { "codes are trimmed, and compared exactly", line(u"000101", { u" HC0001 "_s, u"hc0001"_s }),
                u"Zusatz hc0001 ist im Katalog nicht vorhanden."_s },
            { "an option the lens does not offer", line(u"000101", { u"CL0001"_s }),
                u"Zusatz Clean ist für dieses Glas nicht lieferbar."_s },
            { "an excluded pair is reported from the side that names it",
                line(u"000101", { u"AR0002"_s, QString(), u"HC0001"_s }),
                u"Zusatz Superentspiegelung ist nicht zusammen mit Hartschicht lieferbar."_s },
            { "the same option twice, of a group: each excludes the other",
                line(u"000101", { u"AR0001"_s, QString(), u"AR0001"_s }),
                u"Zusatz Entspiegelung ist nicht zusammen mit Entspiegelung lieferbar.\r\n"
                u"Zusatz Entspiegelung ist nicht zusammen mit Entspiegelung lieferbar."_s },
            { "two options of one group", line(u"000101", { u"AR0001"_s, u"AR0002"_s }),
                u"Zusatz Entspiegelung ist nicht zusammen mit Superentspiegelung lieferbar.\r\n"
                u"Zusatz Superentspiegelung ist nicht zusammen mit Entspiegelung lieferbar."_s },
            { "a mandatory pair: the first needs the second", line(u"000104", { u"AR0001"_s }),
                u"Zusatz Entspiegelung ist nur zusammen mit Hartschicht lieferbar."_s },
            { "a mandatory pair: the second needs the first", line(u"000104", { u"HC0001"_s }),
                u"Zusatz Hartschicht ist nur zusammen mit Entspiegelung lieferbar."_s },
            { "the pair ordered together", line(u"000104", { u"HC0001"_s, u"AR0001"_s }), QString() },
            { "of two pairs of an option the first delivered counts", line(u"000104", { u"AR0001"_s, u"CL0001"_s }),
                u"Zusatz Entspiegelung ist nur zusammen mit Hartschicht lieferbar.\r\n"
                u"Zusatz Clean ist nur zusammen mit Farbe Braun hell lieferbar."_s },
            { "an option that wants another colour: once for the option, once for the colour's coating",
                line(u"000104", { u"TI0001"_s }, u"Braun hell [B02]"_s),
                u"Zusatz Tönung ist nur zusammen mit Farbe Braun lieferbar.\r\n"
                u"Zusatz Tönung ist nur zusammen mit Farbe Braun lieferbar."_s },
            { "a colour that needs an option among the six", line(u"000104", {}, u"Braun [B01]"_s),
                u"Farbe Braun ist nur zusammen mit Zusatz Tönung lieferbar."_s },
            { "a colour with its option", line(u"000104", { u"TI0001"_s }, u"Braun [B01]"_s), QString() },
            { "an option excluded with the colour", line(u"000101", { u"HC0001"_s }, u"Braun hell [B02]"_s),
                u"Zusatz Hartschicht ist nicht zusammen mit Farbe Braun hell lieferbar."_s },
            { "mandatory options: one of a kind stands for all of it; the colour kind and a kind without name",
                line(u"000105", { u"AR0002"_s }),
                u"Pflichtfarbe fehlt: Tönung  (COLOR)\r\nPflichtzusatz fehlt: Ohne Kennzeichen  ()"_s },
            { "mandatory options all there", line(u"000105", { u"AR0001"_s, u"TI0001"_s, u"NU0001"_s }), QString() },
            { "a finding of the last option skips the mandatory options", line(u"000105", { u"AR0002"_s, u"CL0001"_s }),
                u"Zusatz Clean ist für dieses Glas nicht lieferbar."_s },
            { "a finding of an earlier option does not", line(u"000105", { u"CL0001"_s, u"AR0002"_s }),
                u"Zusatz Clean ist für dieses Glas nicht lieferbar.\r\nPflichtfarbe fehlt: Tönung  (COLOR)\r\n"
                u"Pflichtzusatz fehlt: Ohne Kennzeichen  ()"_s },
            { "the blue-light filter with a tint", line(u"000101", { u"290120"_s }, u"Braun [B01]"_s),
                u"Farbe ist nicht zusammen mit Zusatz Blaulichtfilter lieferbar."_s },
            { "the blue-light filter without a tint", line(u"000101", { u"290120"_s }), QString() },
        });
}

// The colour code is the text between "[" and a following "]"; without it neither the coating nor
// the material is checked. With a code, the two checks are independent: Grau [G01] fails both, Rot
// [R99] is not in the catalogue and so has no coating to report, and Braun [B01] on lens 000107
// fails for its coating alone.
TEST_P(CheckOrderTest, ColourAndLensMaterial)
{
    // Sets diameter 70 and no powers, which suits lens 000101. Rows for other lenses write out the
    // whole line because they need another diameter or, for 000102, an addition: its ranges begin
    // at 0.75, so a line without one would bring a range finding as well.
    const auto line = [](const char16_t *lens, const QString &colour, const QString &text = QString()) {
        return OrderLineInput {
            .lensCode = QString::fromUtf16(lens), .diameter = u"70"_s, .colour = colour, .colourText = text
        };
    };
    expectCases(catalogue,
        {
            { "a tint for the material", line(u"000101", u"Braun [B01]"_s), QString() },
            { "a tint of another material, whose coating the lens does not offer", line(u"000101", u"Grau [G01]"_s),
                u"Zusatz Tönung Silikat ist für dieses Glas nicht lieferbar.\r\n"
                u"Farbe Grau [G01] ist für dieses Glasmaterial nicht lieferbar."_s },
            { "a colour the catalogue lacks", line(u"000101", u"Rot [R99]"_s),
                u"Farbe Rot [R99] ist für dieses Glasmaterial nicht lieferbar."_s },
            { "a colour whose coating the catalogue lacks", line(u"000101", u"Phantom [X01]"_s),
                u"Zusatz ZZ0009 ist im Katalog nicht vorhanden.\r\n"
                u"Farbe Phantom [X01] ist für dieses Glasmaterial nicht lieferbar."_s },
            { "a silicate lens and a plastic tint",
                { .lensCode = u"000102"_s, .diameter = u"70"_s, .addition = u"1.00"_s, .colour = u"Braun [B01]"_s },
                u"Zusatz Tönung ist für dieses Glas nicht lieferbar.\r\n"
                u"Farbe Braun [B01] ist für dieses Glasmaterial nicht lieferbar."_s },
            { "the material of the lens type delivered first",
                { .lensCode = u"000108"_s, .diameter = u"65"_s, .colour = u"Braun [B01]"_s },
                u"Farbe Braun [B01] ist für dieses Glasmaterial nicht lieferbar."_s },
            { "an unknown material counts as plastic",
                { .lensCode = u"000107"_s, .diameter = u"65"_s, .colour = u"Braun [B01]"_s },
                u"Zusatz Tönung ist für dieses Glas nicht lieferbar."_s },
            { "a colour without \"]\" has no code", line(u"000101", u"Braun [B01"_s), QString() },
            { "brackets the wrong way round", line(u"000101", u"]B01["_s), QString() },
            { "a tint text without a colour", line(u"000101", QString(), u"Verlauf"_s),
                u"Ein Farbzusatztext ist nur mit einer Farbe möglich."_s },
            { "a tint text with a colour without code", line(u"000101", u"Braun"_s, u"Verlauf"_s), QString() },
        });
}

// These are the steps after options and colours. They judge the lens by the diameter in force
// after the pick, so a TAN for diameter 70 is accepted on a line that was entered with "opt".
TEST_P(CheckOrderTest, IndividualValuesTanAndBaseCurve)
{
    // The base line passes each step by itself: addition 2.00 lies within 0.75 to 3.5 and on the
    // quarter grid. A finding in a row made from it therefore comes from that row's change.
    OrderLineInput progressive {
        .lensCode = u"000102"_s, .diameter = u"70"_s, .addition = u"2.00"_s, .checkIndividualValues = true
    };
    // Copies the base line before changing it, so the rows do not affect one another. The
    // parameter is auto because each lambda has a type of its own.
    const auto with = [&](auto change) {
        OrderLineInput l = progressive;
        change(l);
        return l;
    };
    // A TAN is resolved in two steps: the code gives a number, and the number gives the lens and
    // diameter it is valid for. TAN1 leads to 7 and on to 000101 with 70, so the same code on
    // diameter 60 is refused. The code is compared exactly, and "tan1" finds no entry.
    Init::TanList = { { u"TAN1"_s, 7 } };
    Init::TanActions = { { 7, u"000101"_s, u"70"_s } };
    const QString outOfRange = u"Individuelle Werte außerhalb des zulässigen Bereichs:\r\n"_s;
    // A value is tested only if the lens asks for it and it was given; -99 and -1 stand for not
    // given. For the base curve, zero counts as none, also when written "0,0", so that the lens
    // which excludes base curves accepts it.
    expectCases(catalogue,
        {
            { "values within their ranges", with([](OrderLineInput &l) {
                 l.vertexDistance = 14;
                 l.pupilDistance = 32.5;
                 l.inset = 2.5;
             }),
                QString() },
            { "each value out of range, named in the table's order; the first range row of a field counts",
                with([](OrderLineInput &l) {
                    // The inset is set first here but expected last, because the names follow the
                    // rows of the catalogue table and not the order of the fields. They form one
                    // finding, joined by commas.
                    l.inset = 3.5;
                    l.vertexDistance = 11;
                    l.pupilDistance = 45;
                    l.pantoscopicTilt = 99; // not asked for by the lens
                }),
                outOfRange + u"HSA,PD,Inset"_s },
            { "-99 and -1 are values not given", with([](OrderLineInput &l) {
                 l.vertexDistance = -99;
                 l.pupilDistance = -1;
             }),
                QString() },
            { "the switch off checks nothing", with([](OrderLineInput &l) {
                 l.checkIndividualValues = false;
                 l.vertexDistance = 30;
             }),
                QString() },
            { "a lens without order options",
                { .lensCode = u"000101"_s, .diameter = u"70"_s, .checkIndividualValues = true, .vertexDistance = 30 },
                QString() },
            { "a TAN of the lens and diameter", { .lensCode = u"000101"_s, .diameter = u"70"_s, .tan = u"TAN1"_s },
                QString() },
            { "a TAN checked against the picked diameter",
                { .lensCode = u"000101"_s, .diameter = u"opt"_s, .tan = u"TAN1"_s, .thicknessOptimisation = true },
                QString(), u"70"_s },
            { "a TAN of another diameter", { .lensCode = u"000101"_s, .diameter = u"60"_s, .tan = u"TAN1"_s },
                u"Der TAN-Code gilt nicht für dieses Glas mit diesem Durchmesser."_s },
            { "an unknown TAN", { .lensCode = u"000101"_s, .diameter = u"70"_s, .tan = u"tan1"_s },
                u"Der TAN-Code gilt nicht für dieses Glas mit diesem Durchmesser."_s },
            { "a base curve the lens excludes", { .lensCode = u"000101"_s, .diameter = u"70"_s, .baseCurve = u"6"_s },
                u"Eine Basiskurve ist für dieses Glas nicht bestellbar."_s },
            { "a base curve the lens does not exclude",
                { .lensCode = u"000104"_s, .diameter = u"65"_s, .baseCurve = u"6"_s }, QString() },
            { "base curve 0 is none", { .lensCode = u"000101"_s, .diameter = u"70"_s, .baseCurve = u"0,0"_s },
                QString() },
            { "a sports lens needs thickness optimisation", { .lensCode = u"000106"_s, .diameter = u"65"_s },
                u"Dickenoptimierung"_s },
            { "and has it", { .lensCode = u"000106"_s, .diameter = u"65"_s, .thicknessOptimisation = true }, QString(),
                u"65"_s },
        });
}

// A line with an sf6Id is checked against the rows of that data set alone, and a line without one
// against the lens catalogue. Lens 000101 shows both directions: diameter 80 is valid in CF1 but
// not in the lens catalogue, and 70 the other way round.
TEST_P(CheckOrderTest, CompleteFrameDataSets)
{
    // Pupil distance and fitting height are filled in, since a complete frame needs both and would
    // otherwise add a finding to each row. The rows on that rule set one of them to 0.
    const auto line = [](const char16_t *lens, const char16_t *diameter, const char16_t *set) {
        return OrderLineInput { .lensCode = QString::fromUtf16(lens),
            .diameter = QString::fromUtf16(diameter),
            .framePupilDistance = 32,
            .fittingHeight = 20,
            .sf6Id = QString::fromUtf16(set) };
    };
    // Takes the line by value, so the change is made to a copy. Unlike the helper of the same name
    // in the test before, it has no fixed base line.
    const auto with = [](OrderLineInput l, auto change) {
        change(l);
        return l;
    };
    const QString sportCurve = u"Für dieses Sportglas ist nur die Basiskurve 6 oder 8 möglich."_s;
    const QString pdAndHeight = u"PD und Einschleifhöhe müssen angegeben werden."_s;
    // A base curve in a data set needs a combination that allows it: 000201 has one, 000101 in CF1
    // has none and is refused. The search for that combination is not limited to the line's data
    // set, which the row for 000202 relies on.
    expectCases(catalogue,
        {
            { "a lens of the data set", line(u"000201", u"70", u"CF1"), QString() },
            { "only the rows of the data set count", line(u"000201", u"85", u"CF1"),
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
            { "the other data set", line(u"000201", u"85", u"CF2"), QString() },
            { "a code of the lens catalogue in the data set", line(u"000101", u"80", u"CF1"), QString() },
            { "the lens catalogue's diameter is not the data set's", line(u"000101", u"70", u"CF1"),
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
            { "the data set's diameter is not the lens catalogue's", line(u"000101", u"80", u""),
                u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
            { "a data set without the lens", line(u"000201", u"70", u"CF9"),
                u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s },
            { "the data set's pick",
                with(line(u"000201", u"opt", u"CF1"), [](OrderLineInput &l) { l.thicknessOptimisation = true; }),
                QString(), u"70"_s },
            { "a QXD catalogue with a base-curve combination",
                with(line(u"000201", u"70", u"CF1"), [](OrderLineInput &l) { l.baseCurve = u"8"_s; }), QString() },
            { "a QXD catalogue without one",
                with(line(u"000101", u"80", u"CF1"), [](OrderLineInput &l) { l.baseCurve = u"8"_s; }),
                u"Eine Basiskurve ist für dieses Glas nicht bestellbar."_s },
            { "the combination of another data set counts for the base curve",
                with(line(u"000202", u"65", u"CF1"),
                    [](OrderLineInput &l) {
                        // 6.5 brings no finding although the message speaks of 6 or 8, while 7 in
                        // the next row does. The curve is thus not compared with exactly 6.
                        l.baseCurve = u"6.5"_s;
                        // Without the switch the sports lens would add the finding on thickness
                        // optimisation. With it, a diameter is picked even though the line already
                        // names 65, so the row expects 65 as picked.
                        l.thicknessOptimisation = true;
                    }),
                QString(), u"65"_s },
            { "a sports lens of a QXD catalogue wants curve 6 or 8, and thickness optimisation",
                with(line(u"000202", u"65", u"CF1"), [](OrderLineInput &l) { l.baseCurve = u"7"_s; }),
                sportCurve + u"\r\nDickenoptimierung"_s },
            { "no curve is no 6 or 8 there", line(u"000202", u"65", u"CF1"), sportCurve + u"\r\nDickenoptimierung"_s },
            { "no pupil distance for a complete frame",
                with(line(u"000201", u"70", u"CF1"), [](OrderLineInput &l) { l.framePupilDistance = 0; }),
                pdAndHeight },
            { "and an edging option: the finding twice",
                with(line(u"000201", u"70", u"CF1"),
                    [](OrderLineInput &l) {
                        // One missing value is enough for the finding. The complete frame and the
                        // edging option are checked in separate steps, and each adds the same
                        // text, so it appears twice; the row before has no edging option and gets
                        // it once.
                        l.fittingHeight = 0;
                        l.options = { u"ED0001"_s };
                    }),
                pdAndHeight + u"\r\n"_s + pdAndHeight },
            { "an edging option of the lens catalogue without height",
                { .lensCode = u"000101"_s,
                    .diameter = u"70"_s,
                    .options = { QString(), u"ED0001"_s },
                    .framePupilDistance = 32 },
                pdAndHeight },
            { "an edging option with both values",
                { .lensCode = u"000101"_s,
                    .diameter = u"70"_s,
                    .options = { u"ED0001"_s },
                    .framePupilDistance = 32,
                    .fittingHeight = 20 },
                QString() },
        });
}

// Input reaches the database as plain values. A "%" must find no lens, diameter, option or colour:
// if it acted as a pattern, it would match rows and the findings expected here would be absent.
TEST_P(CheckOrderTest, BadInputGivesFindingsAndBindsEveryValue)
{
    const QString unknownLens
        = u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s;
    // Text that is no number reads as 0 and passes, as "abc" and "--" do. "1,2,3" is not read as
    // 1, since that would lie on the grid; it yields a value off the grid and so a finding for the
    // cylinder. An entirely empty line has no lens, diameter or power to object to.
    expectCases(catalogue,
        {
            { "every input empty", {}, QString() },
            { "a quote", { .lensCode = u"0'1\"2;"_s, .diameter = u"6'"_s }, unknownLens },
            { "wildcards", { .lensCode = u"%"_s, .diameter = u"_"_s, .options = { u"%"_s }, .colour = u"x [%]"_s },
                unknownLens
                    + u"\r\nZusatz % ist im Katalog nicht vorhanden.\r\nFarbe x [%] ist für dieses Glasmaterial "
                      u"nicht lieferbar."_s },
            { "a code of 200 characters",
                { .lensCode = QString(200, u'9'), .diameter = QString(200, u'6'), .tan = u"T"_s },
                unknownLens + u"\r\nDer TAN-Code gilt nicht für dieses Glas mit diesem Durchmesser."_s },
            { "prescriptions that are no numbers read what they can",
                { .lensCode = u"000101"_s,
                    .diameter = u"70"_s,
                    .sphere = u"abc"_s,
                    .cylinder = u"1,2,3"_s,
                    .addition = u"--"_s },
                u"Der Zylinder liegt nicht im Stufenraster des Glases."_s },
        });
    // Shows that no quoted text changed the table. The number is that of the lens types in the
    // shared catalogue, so adding one there means raising it here.
    EXPECT_EQ(scalar(*catalogue.lens, u"SELECT COUNT(*) FROM LENSTYPE"_s).toInt(), 13) << "nothing changed";
}

// Follows an order row from the table through the conversion to the findings, with different
// values for the right and the left eye so that mixed-up columns would show.
TEST_P(CheckOrderTest, StoredRowOfTheSendingRun)
{
    DbConnection &orders = *catalogue.orders;
    // The connection belongs to the shared catalogue, so rows left by an earlier test or engine
    // run are removed before order 1 is inserted.
    orders.exec(u"DELETE FROM AUFTRAEGE"_s);
    orders.exec(u"INSERT INTO AUFTRAEGE (AUFTNR, RGLASCODE, RDURCHM, RDURCHM2, RSPHAERE, RZYLINDER, RADDITION, "
                u"RZU1, RZU2, RFARBCODE, RFARBZUSAT, RIMITTE, RINAEHE, RHSA, RINKLINATION, RWRAP, RINDPD, "
                u"RPROGLEN, RKURVE, PD_R, H_R, LGLASCODE, LDURCHM, LSPHAERE, LZYLINDER, TANCODE, SF6ID, PD_L, H_L) "
                u"VALUES (1, '000102', 'opt', '65', -1.25, -0.5, 2.25, 'HC0001', 'AR0001', 'B01', 'Verlauf', "
                u"3.1, -1, 13.9, 8.3, -99, 32.1, 18, 6.5, 31.5, 22, '000101', '60', 0.1, NULL, 'T1', '', 0, 0)"_s);
    QSqlQuery row = orders.exec(u"SELECT * FROM AUFTRAEGE WHERE AUFTNR = 1"_s);
    ASSERT_TRUE(row.next());

    // "opt" in RDURCHM turns on thickness optimisation, and the diameter itself then comes from
    // RDURCHM2, here 65. The left side has 60 in LDURCHM and is taken as it stands, with the
    // switch off.
    const OrderLineInput right = OrderLineFromStoredColumns(row, OrderSide::Right);
    EXPECT_EQ(right.lensCode, u"000102"_s);
    EXPECT_EQ(right.diameter, u"65"_s);
    EXPECT_TRUE(right.thicknessOptimisation);
    EXPECT_EQ(right.sphere, u"-1.25"_s);
    EXPECT_EQ(right.cylinder, u"-0.5"_s);
    EXPECT_EQ(right.addition, u"2.25"_s);
    EXPECT_EQ(right.options[0], u"HC0001"_s);
    EXPECT_EQ(right.options[1], u"AR0001"_s);
    // The column holds the bare code. The brackets are added because CheckOrder finds a colour
    // code only between them; without them the colour would pass unchecked.
    EXPECT_EQ(right.colour, u"[B01]"_s);
    EXPECT_EQ(right.colourText, u"Verlauf"_s);
    EXPECT_FALSE(right.honourSupplierSwitch);
    EXPECT_TRUE(right.checkIndividualValues);
    // single-precision columns on MySQL read back as the values written
    EXPECT_EQ(right.inset, 3.1);
    EXPECT_EQ(right.objectDistance, -1);
    EXPECT_EQ(right.vertexDistance, 13.9);
    EXPECT_EQ(right.pantoscopicTilt, 8.3);
    // The marks for a value not given, -99 here and -1 above, are passed on unchanged, because the
    // check of the individual values recognises them itself.
    EXPECT_EQ(right.wrapAngle, -99);
    EXPECT_EQ(right.pupilDistance, 32.1);
    EXPECT_EQ(right.progressionLength, 18);
    EXPECT_EQ(right.baseCurve, u"6.5"_s);
    EXPECT_EQ(right.framePupilDistance, 31.5);
    EXPECT_EQ(right.fittingHeight, 22);
    EXPECT_EQ(right.tan, u"T1"_s);
    EXPECT_TRUE(right.quiet);

    const OrderLineInput left = OrderLineFromStoredColumns(row, OrderSide::Left);
    EXPECT_EQ(left.lensCode, u"000101"_s);
    EXPECT_EQ(left.diameter, u"60"_s);
    EXPECT_FALSE(left.thicknessOptimisation);
    EXPECT_EQ(left.sphere, u"0.1"_s);
    // A NULL power becomes an empty text and not "0".
    EXPECT_EQ(left.cylinder, QString()) << "NULL";
    EXPECT_EQ(left.framePupilDistance, 0);

    // the sending run checks quietly, whatever the supplier's switch
    CheckSettings switchedOff(u"NEIN"_s);
    Init::TanList = { { u"T1"_s, 1 } };
    // The action names diameter 70 although the row stores 65. The check picks again, arrives at
    // 70 and only then looks at the TAN, so no TAN finding is expected.
    Init::TanActions = { { 1, u"000102"_s, u"70"_s } };
    const OrderCheckResult checked = CheckOrder(right, catalogue.catalogues());
    EXPECT_EQ(checked.pickedDiameter, u"70"_s);
    // The third finding comes from the coating of colour B01, which was not ordered as an option.
    // Inset 3.1 is out of range, while -1 and -99 are passed over. That there are findings at all
    // shows that the NEIN set above was ignored.
    EXPECT_EQ(visible(checked.messages),
        visible(u"Zusatz Hartschicht ist für dieses Glas nicht lieferbar.\r\n"
                u"Zusatz Entspiegelung ist für dieses Glas nicht lieferbar.\r\n"
                u"Zusatz Tönung ist für dieses Glas nicht lieferbar.\r\n"
                u"Farbe [B01] ist für dieses Glasmaterial nicht lieferbar.\r\n"
                u"Individuelle Werte außerhalb des zulässigen Bereichs:\r\nInset"_s));
    EXPECT_EQ(switchedOff.takeLog(), QStringList());
}

// A price request is checked without the data a customer has not given yet. The individual values
// and the TAN are cleared, and pupil distance and height get the fixed values 32 and 18, so that a
// complete frame or an edging option brings no finding about them.
TEST_P(CheckOrderTest, PriceInformationLine)
{
    OrderLineInput form { .lensCode = u"000102"_s,
        .diameter = u"70"_s,
        .addition = u"2.00"_s,
        .honourSupplierSwitch = false,
        .checkIndividualValues = true,
        .inset = 9,
        .tan = u"NONE"_s,
        .quiet = true };
    const OrderLineInput price = ForPriceInformation(form);
    EXPECT_FALSE(price.checkIndividualValues);
    EXPECT_EQ(price.inset, 0);
    EXPECT_EQ(price.tan, QString());
    EXPECT_EQ(price.framePupilDistance, 32);
    EXPECT_EQ(price.fittingHeight, 18);
    EXPECT_TRUE(price.honourSupplierSwitch);
    EXPECT_FALSE(price.quiet);
    EXPECT_EQ(CheckOrder(price, catalogue.catalogues()).messages, QString());
    // The untouched form has to fail, with inset 9 and an unknown TAN; otherwise the empty result
    // for the price line would prove nothing.
    EXPECT_NE(CheckOrder(form, catalogue.catalogues()).messages, QString());
}

// A table that cannot be read must end in an exception and not in a finding such as an unknown
// lens code. The databases are scratch ones, so the shared catalogue keeps its tables.
TEST_P(CheckOrderTest, MissingCatalogueTableIsADatabaseError)
{
    // Declared before the two connections, which are therefore destroyed first, while this object
    // still exists.
    ScratchDatabases scratch { GetParam() };
    auto lens = scratch.open(u"LENSDATA6"_s);
    auto frame = scratch.open(u"LENSDATAKB6"_s);
    // The table names come from the schema, so a table added there is created here too and
    // COMBINATION stays the one that is absent. The frame database needs no tables, as the line
    // has no sf6Id.
    for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue)) {
        if (table != u"COMBINATION"_s)
            lens->exec(CreateTableStatement(GetParam(), table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
    }
    const OrderLineInput line { .lensCode = u"000101"_s, .diameter = u"70"_s };
    EXPECT_THROW(CheckOrder(line, { *lens, *frame }), DbError);
}

// Makes the lists inside the check long: 150 diameters that fit and 250 mandatory options. A fixed
// limit below these numbers would lose the last diameter or the last findings, which is what the
// expectations look at.
TEST_P(CheckOrderTest, CandidatesAndMandatoryOptionsGrowAsNeeded)
{
    ScratchDatabases scratch { GetParam() };
    auto lens = scratch.open(u"LENSDATA6"_s);
    auto frame = scratch.open(u"LENSDATAKB6"_s);
    for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue))
        lens->exec(CreateTableStatement(GetParam(), table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
    // Groups the more than 600 single inserts that follow into one transaction, committed before
    // the first check.
    DbTransaction transaction(*lens);
    lens->exec(u"INSERT INTO LENSTYPE (CODEGRUNDGLAS, MATERIAL) VALUES ('000900', 2)"_s);
    // The number is padded to three digits, so the order as text equals the order by number.
    // Unpadded, A99 would sort after A150 and the last candidate would no longer be the largest.
    for (int i = 1; i <= 150; ++i)
        lens->exec(u"INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYL_VON, ZYL_BIS, "
                   u"ADD_VON, ADD_BIS, SPH_STUFE, ZYL_STUFE) VALUES ('000900', ?, -400, 400, 0, 0, 0, 0, 4, 4)"_s,
            { u"A%1"_s.arg(i, 3, 10, QChar(u'0')) });
    // 250 mandatory options of as many kinds, NULL flags; one row without LIEFERBARKEIT
    for (int i = 1; i <= 250; ++i) {
        // Five digits after the M give six characters, the length of the other option codes. Each
        // option has a group name of its own, because one ordered option stands for its whole
        // kind: with a shared group, ordering M00250 would satisfy the others too.
        const QString code = u"M%1"_s.arg(i, 5, 10, QChar(u'0'));
        lens->exec(u"INSERT INTO OPTIONS (CODESCHICHT, BEZEICHNUNG, GRUPPENNAME) VALUES (?, ?, ?)"_s,
            { code, u"Pflicht %1"_s.arg(i), u"G%1"_s.arg(i) });
        lens->exec(u"INSERT INTO COMBINATION (CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, CODEFARBE) "
                   u"VALUES ('000900', 2, ?, '******', '******', '***')"_s,
            { code });
    }
    // This pair has no effect on the first check, which orders M00250 alone. It is there for the
    // second line, which orders both options.
    lens->exec(u"INSERT INTO COMBINATION (CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, CODEFARBE) "
               u"VALUES ('000900', NULL, 'M00001', 'M00002', '******', '***')"_s);
    transaction.commit();

    const OrderLineInput line {
        .lensCode = u"000900"_s, .diameter = u"opt"_s, .options = { u"M00250"_s }, .thicknessOptimisation = true
    };
    const OrderCheckResult result = CheckOrder(line, { *lens, *frame });
    EXPECT_EQ(result.pickedDiameter, u"A150"_s) << "the last of 150 candidates";
    const QStringList findings = result.messages.split(u"\r\n"_s);
    // An assertion that ends the test, because first() and last() below need a list with entries.
    // 250 mandatory options less the one ordered leave 249.
    ASSERT_EQ(findings.size(), 249) << "every mandatory option but the one ordered";
    EXPECT_EQ(findings.first(), u"Pflichtzusatz fehlt: Pflicht 1  (G1)"_s);
    EXPECT_EQ(findings.last(), u"Pflichtzusatz fehlt: Pflicht 249  (G249)"_s);

    // a NULL availability counts as 0: the pair is excluded
    const OrderLineInput pair {
        .lensCode = u"000900"_s, .diameter = u"A001"_s, .options = { u"M00001"_s, u"M00002"_s }
    };
    // Only the beginning is compared, since the mandatory options that were not ordered follow.
    // The separator at the end of the expected text already requires a further finding.
    EXPECT_TRUE(CheckOrder(pair, { *lens, *frame })
                    .messages.startsWith(u"Zusatz Pflicht 1 ist nicht zusammen mit Pflicht 2 lieferbar.\r\n"_s));
}

ZK_ON_BOTH_ENGINES(CheckOrderTest);

// AppendMessage prepares a list for the next finding and does not add one itself: the caller puts
// the new text behind the result. A list of blanks and line ends gives an empty text, so the first
// finding never has a separator in front. A list with content keeps its own blanks: " A " with
// "\r" gives " A \r".
TEST(AppendMessageTest, SeparatorOnlyBetweenFindings)
{
    const struct
    {
        const char16_t *list, *separator, *result;
    } cases[] = {
        { u"", u"\r\n", u"" },
        { u"  \r\n\t", u"\r\n", u"" }, // blanks and line ends are no finding
        { u"A", u"\r\n", u"A\r\n" },
        { u"A", u",", u"A," },
        { u" A ", u"\r", u" A \r" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            AppendMessage(QString::fromUtf16(c.list), QString::fromUtf16(c.separator)), QString::fromUtf16(c.result))
            << QString::fromUtf16(c.list).toStdString();
}
