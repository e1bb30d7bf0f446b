#include "EnginesParam.h"
#include "FormInventory.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "PieceCount.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList kLeftLens = {u"LGlascode"_s, u"LGlasC"_s, u"LDurchm"_s, u"LSphaere"_s, u"LZylinder"_s,
                               u"LAchse"_s, u"LAddition"_s, u"LZu3"_s, u"LZuC5"_s, u"LFarbcode"_s, u"LP2_Achse"_s};
const QStringList kRightKept = {u"RGlascode"_s, u"RGlasC"_s, u"RDurchm"_s, u"RSphaere"_s, u"RZylinder"_s};
const QStringList kRightOff = {u"RAusgleich"_s, u"RPlan"_s, u"RAchse"_s, u"RAddition"_s, u"RDurchm2"_s,
                               u"RRanddicke"_s, u"RMittendick"_s, u"RP1_Code"_s, u"RZu1"_s, u"RZuC6"_s,
                               u"RFarbcode"_s, u"RFarbzusat"_s};

class PieceCountOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

// On: only stock lenses, in all three lists, the left eye and most of the
// right one out of use, no shape, no tracing or calculation. Off: every
// lens with the favourites first, and the left eye usable again at once.
TEST_P(PieceCountOnEngines, SwitchingOnAndOffRebuildsTheLensPage)
{
    OrderEntryHarness h(GetParam());
    Init::FavList = {{u"200001"_s, u"Gleitsicht Komfort"_s}, {u"100002"_s, u"Mein Mineralglas"_s}};
    h.openNew();
    ControlStore &c = h.c();
    const QStringList everything = QStringList{u"Gleitsicht Komfort"_s, u"Mein Mineralglas"_s, u"--"_s}
                                   + OrderEntryCatalogue::namesByName();
    EXPECT_EQ(c.items(u"RGlascode"_s), everything);
    EXPECT_EQ(c.items(u"LGlascode"_s), everything);
    EXPECT_EQ(c.items(u"SGlascode"_s), (QStringList{u"Aktion Einstärken Lager"_s, u"Einstärken 1.5"_s}));

    h.state().CurrentShape128 = u"shape"_s;
    c.operatorEvent(ControlStore::Event::DblClick, u"Label1"_s);
    EXPECT_TRUE(h.state().pieceCountMode());
    EXPECT_EQ(c.text(u"Stueckzahl"_s), u"1"_s);
    EXPECT_FALSE(c.visible(u"Label1"_s));
    const QStringList stock = {u"Aktion Einstärken Lager"_s, u"Einstärken 1.5"_s};
    for (const QString &list : {u"RGlascode"_s, u"LGlascode"_s, u"SGlascode"_s})
        EXPECT_EQ(c.items(list), stock) << list.toStdString();
    for (const QString &name : kLeftLens + kRightOff)
        EXPECT_FALSE(c.enabled(name)) << name.toStdString();
    for (const QString &name : kRightKept)
        EXPECT_TRUE(c.enabled(name)) << name.toStdString();
    EXPECT_FALSE(c.enabled(u"SpeedButton1"_s));
    EXPECT_FALSE(c.visible(u"BTSaveAsDraft"_s));
    EXPECT_FALSE(c.visible(u"Label180"_s));
    EXPECT_FALSE(h.state().hasShape());
    EXPECT_FALSE(c.visible(FormInventory::PGTracing));
    EXPECT_FALSE(c.visible(FormInventory::PGCalculation));

    // a second double click on the label does nothing while the count shows
    c.setText(u"Stueckzahl"_s, u"12"_s);
    c.operatorEvent(ControlStore::Event::DblClick, u"Label1"_s);
    EXPECT_EQ(c.text(u"Stueckzahl"_s), u"12"_s);

    c.operatorEvent(ControlStore::Event::DblClick, u"Stueckzahl"_s);
    EXPECT_FALSE(h.state().pieceCountMode());
    EXPECT_EQ(c.text(u"Stueckzahl"_s), u"0"_s);
    EXPECT_EQ(c.items(u"RGlascode"_s), everything);
    for (const QString &name : kLeftLens + kRightOff)
        EXPECT_TRUE(c.enabled(name)) << name.toStdString();
    // restored at once, not only at the next showing
    EXPECT_TRUE(c.enabled(u"LDurchm"_s));
    EXPECT_TRUE(c.visible(u"BTSaveAsDraft"_s));
    EXPECT_FALSE(c.visible(u"Label180"_s));
    EXPECT_TRUE(c.visible(FormInventory::PGTracing) && c.enabled(FormInventory::PGTracing));
}

ZK_ON_BOTH_ENGINES(PieceCountOnEngines);

TEST(PieceCount, OffKeepsWhatTheModeAndTheImportLock)
{
    OrderEntryHarness h;
    h.openStored(2);
    h.state().EditFromImport = true;
    h.c().setChecked(u"LMDM"_s, true);
    h.c().operatorEvent(ControlStore::Event::DblClick, u"Label1"_s);
    h.c().operatorEvent(ControlStore::Event::DblClick, u"Stueckzahl"_s);
    ControlStore &c = h.c();
    EXPECT_FALSE(c.enabled(u"LGlascode"_s));
    EXPECT_FALSE(c.enabled(u"LGlasC"_s));
    EXPECT_FALSE(c.enabled(u"RAusgleich"_s)); // balancing lenses only in modes 0 and 3
    EXPECT_FALSE(c.enabled(u"LAusgleich"_s));
    EXPECT_FALSE(c.visible(u"BTSaveAsDraft"_s)); // viewing shows no draft button
    EXPECT_FALSE(c.enabled(u"LDurchm"_s));       // held at "opt" by the optimisation
    EXPECT_EQ(c.text(u"LDurchm"_s), u"opt"_s);
    EXPECT_TRUE(c.enabled(u"LSphaere"_s));
}

TEST(PieceCount, StockGridKeepsTracingAndCalculationHidden)
{
    OrderEntryHarness h;
    h.openNew(false, true);
    h.c().operatorEvent(ControlStore::Event::DblClick, u"Label1"_s);
    h.c().operatorEvent(ControlStore::Event::DblClick, u"Stueckzahl"_s);
    EXPECT_FALSE(h.c().visible(FormInventory::PGTracing));
    EXPECT_FALSE(h.c().enabled(FormInventory::PGCalculation));
}

struct SortCase
{
    const char *name;
    QString language;     // of the harness
    QString setting;      // Sortierung; "-" for none
    std::function<QStringList()> expected;
};

// The sort setting holds the caption chosen in the configuration dialog and
// is compared with the captions of the language in use.
TEST(PieceCount, LensListsFollowTheSortSettingInTheLanguageInUse)
{
    const SortCase cases[] = {
        {"default", u"DE"_s, u"-"_s, OrderEntryCatalogue::namesByName},
        {"by name", u"DE"_s, u"Nach Produktname"_s, OrderEntryCatalogue::namesByName},
        {"by code", u"DE"_s, u"Nach Produktcode"_s, OrderEntryCatalogue::namesByCode},
        {"none", u"DE"_s, u"Keine Sortierung"_s, OrderEntryCatalogue::namesInCatalogueOrder},
        {"other language", u"EN"_s, u"Nach Produktcode"_s, OrderEntryCatalogue::namesInCatalogueOrder},
        {"text of nothing", u"DE"_s, u"irgendwas"_s, OrderEntryCatalogue::namesInCatalogueOrder},
    };
    for (const SortCase &sc : cases) {
        SCOPED_TRACE(sc.name);
        OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, sc.language);
        if (sc.setting != u"-")
            h.setIni(u"NORVA"_s, u"Sortierung"_s, sc.setting);
        h.entry->pieceCount().StueckzahlDeactivate();
        EXPECT_EQ(h.c().items(u"RGlascode"_s), sc.expected()); // no favourites: no "--"
    }
}

} // namespace

namespace {

// A complete-frame catalogue holds every lens once per data set: the lists
// offer each name of the data set in use once.
TEST(PieceCount, LensListsKeepToTheDataSetInUse)
{
    OrderEntryHarness h;
    h.openNew(true);
    ASSERT_EQ(h.state().queries, OrderEntryState::Catalogue::CompleteFrame);
    h.state().CFSF6id = u"CF1"_s;
    h.entry->pieceCount().StueckzahlDeactivate();
    EXPECT_EQ(h.c().items(u"RGlascode"_s), OrderEntryCatalogue::namesByName());
    h.entry->pieceCount().Label1DblClick();
    EXPECT_EQ(h.c().items(u"RGlascode"_s), (QStringList{u"Aktion Einstärken Lager"_s, u"Einstärken 1.5"_s}));
    EXPECT_EQ(h.c().items(u"SGlascode"_s), (QStringList{u"Aktion Einstärken Lager"_s, u"Einstärken 1.5"_s}));
    h.state().CFSF6id = u"CF9"_s;
    h.entry->pieceCount().StueckzahlDeactivate();
    EXPECT_TRUE(h.c().items(u"RGlascode"_s).isEmpty()) << "no such data set: no lens";
}

} // namespace
