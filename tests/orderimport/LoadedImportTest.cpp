/*
 * Imports one hand-written order document and opens the stored result in the order entry, checking
 * that the values survive on the way to the input fields. The harness supplies both ends: its
 * catalogue databases take the import, and its entry state, pointed at the new order number, is
 * filled by the loader. The two lenses carry different codes and powers, so swapped sides would
 * show.
 */
#include "EnginesParam.h"
#include "Helpers.h"
#include "ImportFixture.h"
#include "OrderEntryHarness.h"
#include "StoredOrderLoader.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LoadedImport : public ::testing::TestWithParam<DbEngine>
{
};

// An imported pair with shape and holes opens in the order entry as it was
// imported.
TEST_P(LoadedImport, ImportedPairReachesTheOrderEntry)
{
    // Declared before the settings because their tr callback holds a reference to it; the harness
    // has to outlive the import call.
    OrderEntryHarness h(GetParam());
    ImportedItemSettings settings;
    settings.configName = u"NORVA"_s;
    settings.activeSupplier = u"LUMA"_s;
    settings.nameOrder = u"0"_s;
    settings.today = u"27.12.2026"_s;
    settings.tr = [&h](const QString &key) { return h.tr(key); };
    QString points;
    // Angles 0, 10 up to 350 give 36 points of a circle. 0, 90, 180 and 270 are among them, so the
    // box is exactly 2 * 25 = 50 wide and high.
    for (int a = 0; a < 360; a += 10)
        points += u"<point><angle>%1</angle><radius>25</radius></point>"_s.arg(a);
    const QString item
        = u"<referenceNo>K-9</referenceNo><referenceText>Meier</referenceText><pair>"
          u"<lens side=\"RIGHT\"><commercialCode>100002</commercialCode><rxData><sphere>-1.25</sphere>"
          u"<cylinder><power>-0.5</power><axis>90</axis></cylinder></rxData></lens>"
          u"<lens side=\"LEFT\"><commercialCode>100001</commercialCode><rxData><sphere>2.5</sphere></rxData></lens>"
          u"<frame><material>DRILLED</material><distanceBetweenLenses>18</distanceBetweenLenses><shape>"
          u"<explicit side=\"RIGHT\"><points>"_s
        + points + u"</points></explicit><explicit side=\"LEFT\"><points>"_s + points
        + u"</points></explicit></shape>"
          u"<drillHoles side=\"RIGHT\"><cDrillHole><point><x>21.5</x><y>3.5</y></point><diameterHole>1.4</diameterHole>"
          u"</cDrillHole></drillHoles></frame></pair>"_s;
    const auto imported = ImportInto(
        *h.catalogue.orders, *h.catalogue.lens, *h.ini, settings, ImportDocument(SoftwareHeader(u"Shop7"_s), { item }));
    ASSERT_EQ(imported.numbers.size(), 1u);
    // Kept as the import stored it, to be compared later with the record that the loaded order
    // entry holds.
    const QString stored = imported.items[0].rows[0].value(u"TRACERBIN"_s).toString();
    ASSERT_FALSE(stored.isEmpty());

    // The query needs its table and order number before open, and the loader runs last because it
    // works from the opened order.
    h.state().Modus = 1;
    h.state().QAuftrag.table = u"AUFTRAEGE"_s;
    h.state().QAuftrag.auftnr = imported.numbers[0];
    h.state().QAuftrag.open(*h.catalogue.orders);
    StoredOrderLoader(*h.entry).load();

    EXPECT_EQ(h.c().text(u"RGlasC"_s).toStdString(), "100002");
    EXPECT_EQ(h.c().text(u"LGlasC"_s).toStdString(), "100001");
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"RSphaere"_s)), -1.25);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"RZylinder"_s)), -0.5);
    EXPECT_EQ(StrToIntSafe(h.c().text(u"RAchse"_s)), 90);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"LSphaere"_s)), 2.5);
    // the box of the contour (radius 25 at 36 points)
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"Edit1"_s)), 50.0, 0.05);
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"Edit3"_s)), 18.0, 0.001);
    // The shape must arrive as the identical stored text, not merely as a similar contour.
    EXPECT_EQ(h.state().CurrentOmaRecord, stored);
    EXPECT_TRUE(h.state().hasShape());
    EXPECT_EQ(h.c().text(u"FrameMaterial"_s), h.tr(u"INPUT_CB0101"_s));
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"DP1_R_X"_s)), 21.5, 0.001);
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"DP1_R_Y"_s)), 3.5, 0.001);
    EXPECT_NEAR(StrToFloatSafe(h.c().text(u"DP1_R_DM"_s)), 1.4, 0.001);
}

// The TEST_P body runs only through an instantiation, which supplies the DbEngine that GetParam
// returns.
ZK_ON_BOTH_ENGINES(LoadedImport);

} // namespace
