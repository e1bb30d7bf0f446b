#include "EnginesParam.h"
#include "Init.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class NewOrderOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

// The tool bar's own fill of the lens lists, on its own (the showing
// refills them afterwards without the filter): favourites that pass the
// filter, the separator, the filtered catalogue; the stock list unfiltered.
TEST_P(NewOrderOnEngines, FillsTheListsByTheLensFilter)
{
    OrderEntryHarness h(GetParam());
    Init::FavList = {{u"400001"_s, u"Sportglas"_s}, {u"100002"_s, u"Mein Mineralglas"_s}, {u"999999"_s, u"weg"_s}};
    OrderEntryState &s = h.state();
    s.FIMineralisch = false;
    s.FIGleitsicht = false;
    h.entry->newOrder().prepare(false, false);
    // polycarbonate never passes; the mineral favourite is filtered out now
    EXPECT_EQ(h.c().items(u"RGlascode"_s),
              (QStringList{u"Bifokal 28"_s, u"Einstärken 1.5"_s, u"Kurzcode Einstärken"_s}));
    EXPECT_EQ(h.c().items(u"SGlascode"_s), (QStringList{u"Aktion Einstärken Lager"_s, u"Einstärken 1.5"_s}));

    s.FIMineralisch = true;
    h.entry->newOrder().prepare(false, false);
    EXPECT_EQ(h.c().items(u"LGlascode"_s),
              (QStringList{u"Mein Mineralglas"_s, u"--"_s, u"Aktion Einstärken Lager"_s, u"Bifokal 28"_s,
                           u"Einstärken 1.5"_s, u"Einstärken 1.6 Mineral"_s, u"Kurzcode Einstärken"_s}));
}

ZK_ON_BOTH_ENGINES(NewOrderOnEngines);

TEST(NewOrder, EmptiesTheCompleteFrameChoiceAndSetsTheFlags)
{
    OrderEntryHarness h;
    OrderEntryState &s = h.state();
    Init::ActiveSupplier = u"TOLMIK"_s;
    s.CFSF6id = u"CF1"_s;
    s.CFFrameCode = u"F1"_s;
    s.KBtoLensCopy = true;
    s.DrillGrooved = true;
    s.Modus = 2;
    h.c().setItems(u"SFarbcode"_s, {u"G15"_s});
    h.c().setText(u"SGlasC"_s, u"100001"_s);
    h.entry->newOrder().prepare(true, false);
    EXPECT_EQ(h.c().text(u"Lieferant"_s), u"TOLMIK"_s);
    EXPECT_EQ(h.c().text(u"Auftnr"_s), u"1"_s);
    EXPECT_TRUE(s.CFSF6id.isEmpty() && s.CFFrameCode.isEmpty() && s.CFGlasingCode.isEmpty());
    EXPECT_FALSE(s.KBtoLensCopy || s.DrillGrooved);
    EXPECT_TRUE(s.IsKomplettbrille);
    EXPECT_FALSE(s.IsStock);
    EXPECT_EQ(s.Modus, 0);
    EXPECT_EQ(s.queries, OrderEntryState::Catalogue::CompleteFrame);
    // complete spectacles: the form fills the lists for that mode
    EXPECT_TRUE(h.c().items(u"RGlascode"_s).isEmpty());
    EXPECT_TRUE(h.c().items(u"SFarbcode"_s).isEmpty());
    EXPECT_TRUE(h.c().text(u"SGlasC"_s).isEmpty());
}

} // namespace
