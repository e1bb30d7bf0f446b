/*
 * Fills the lookup tables in Init, drives the order entry header through the harness and checks
 * what its combo boxes offer, select and report. The tables are set after the harness exists and
 * before the form is opened. Input arrives either as an operator event on a named control or as a
 * direct call to the header's handler.
 */
#include "HeaderLists.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"
#include "TanTables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HeaderLists, TanListOffersTheTansOfBothLensesOnceInTableOrder)
{
    OrderEntryHarness h;
    Init::TanActions = {{7, u"100001"_s, u"65"_s}, {3, u"200001"_s, u"70"_s}, {9, u"300001"_s, u"65"_s},
                        {3, u"100001"_s, u"70"_s}, {5, u"200001"_s, u"65"_s}};
    // T-7 belongs to action 7 and again to action 5, so both lenses lead to it; it must be listed
    // once, at its first place.
    Init::TanList = {{u"T-3A"_s, 3}, {u"T-7"_s, 7}, {u"T-9"_s, 9}, {u"T-3B"_s, 3}, {u"T-5"_s, 5}, {u"T-7"_s, 5}};
    h.openNew();
    h.c().setText(u"RGlasC"_s, u"100001"_s);
    h.c().setText(u"LGlasC"_s, u"200001"_s);
    // Leftover text that entering the field has to clear.
    h.c().setText(u"TANCode"_s, u"old"_s);
    h.c().operatorEvent(ControlStore::Event::Enter, u"TANCode"_s);
    // actions 7, 3 (right), 3 (left, again), 5 (left); action 9 lists another lens
    EXPECT_EQ(h.c().items(u"TANCode"_s), (QStringList{u"T-7"_s, u"T-3A"_s, u"T-3B"_s, u"T-5"_s}));
    EXPECT_EQ(h.c().text(u"TANCode"_s), QString());

    // With no action for either lens, the four entries from before must go.
    h.c().setText(u"RGlasC"_s, u"999999"_s);
    h.c().setText(u"LGlasC"_s, {});
    h.entry->header().TANCodeEnter();
    EXPECT_TRUE(h.c().items(u"TANCode"_s).isEmpty());
}

TEST(HeaderLists, AChosenTanGetsItsNoticeAndNothingElse)
{
    OrderEntryHarness h;
    // The list has an entry but none is chosen yet, so leaving the field stays silent.
    h.c().setItems(u"TANCode"_s, {u"T-1"_s});
    h.c().operatorEvent(ControlStore::Event::Exit, u"TANCode"_s);
    EXPECT_TRUE(h.box.shown().isEmpty());
    h.c().setIndex(u"TANCode"_s, 0);
    h.c().operatorEvent(ControlStore::Event::Exit, u"TANCode"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_MSG07"_s));
    EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_MSG06"_s));
    EXPECT_EQ(h.box.shown()[0].buttons, int(MessageBox::Ok));
    EXPECT_EQ(h.c().text(u"TANCode"_s), u"T-1"_s);
}

TEST(HeaderLists, DeviatingDeliveryListsCustomersWithNumberAndSelectsTheStoredOne)
{
    OrderEntryHarness h;
    // The customer without a number is skipped, which puts 4712 at index 1 instead of 2.
    Init::DeliveryCustomerList = {{u"4711"_s, u"Filiale Nord"_s}, {{}, u"ohne Nummer"_s}, {u"4712"_s, u"Filiale Süd"_s}};
    const QStringList items = {u"4711 | Filiale Nord"_s, u"4712 | Filiale Süd"_s};
    h.state().AL2 = u"4712 | Filiale Süd"_s;
    for (quint8 mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        h.openStored(mode);
        EXPECT_EQ(h.c().items(u"AbwLieferung"_s), items);
        // Mode 0 ignores the stored customer; modes 1 to 3 select it.
        EXPECT_EQ(h.c().index(u"AbwLieferung"_s), mode == 0 ? -1 : 1);
    }
    // A stored text that matches no entry selects nothing.
    h.state().AL2 = u"4713 | gibt es nicht mehr"_s;
    h.openStored(1);
    EXPECT_EQ(h.c().index(u"AbwLieferung"_s), -1);

    h.c().setIndex(u"AbwLieferung"_s, 0);
    h.entry->header().AbwLieferungKeyDown(45); // Insert: nothing
    EXPECT_EQ(h.c().index(u"AbwLieferung"_s), 0);
    h.entry->header().AbwLieferungKeyDown(46); // Delete
    EXPECT_EQ(h.c().index(u"AbwLieferung"_s), -1);
    EXPECT_EQ(h.c().items(u"AbwLieferung"_s), items);
}

} // namespace
