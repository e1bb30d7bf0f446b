/*
 * Shows the order-entry form in different modes and page set-ups and checks what the operator
 * would then see and what state is left behind. Each test fills the harness's state, settings or
 * controls first, shows the form, mostly through show(), and then reads the control store, the
 * state and the recorded calls. Mode 0 is a new order, 1 a stored one opened for editing, 2
 * viewing only and 3 a copy. State and call records live as long as the harness, so tests that
 * show the form repeatedly on one harness reset whatever the next check depends on.
 */
#include "DataHelpers.h"
#include "EnginesParam.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "FramePageOps.h"
#include "Init.h"
#include "StartupLists.h"
#include "OrderEntryHarness.h"
#include "TracerControl.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

enum class PageSetUp { Standard, CompleteSpectacles, Stock };

// A scoped enum has no implicit conversion to a number, so the trace message in the mode table
// test needs this operator to print the set-up. It sits in the same namespace as the enum so that
// argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &out, PageSetUp setup)
{
    return out << (setup == PageSetUp::Standard ? "standard" : setup == PageSetUp::Stock ? "stock" : "complete spectacles");
}

// Expected control states for one mode. The flags up to copy are compared with visibility, while
// copyButtons is compared with the enabled state of the two speed buttons.
struct ModeRow
{
    bool ok, okWeiter, draft, loeschen, archivieren, preis, copy, copyButtons;
    const char16_t *captionKey;
};

// The mode is the index into this table, so the rows must stay in the order 0 to 3. Row 3 differs
// from row 0 only in its caption key: a copy offers the same buttons as a new order.
const ModeRow kModeTable[] = {
    {true, true, true, false, false, true, false, true, u"INPUT_CAPTIONADD01"},
    {true, false, true, true, false, true, true, true, u"INPUT_CAPTIONADD02"},
    {false, false, false, true, true, true, true, false, u"INPUT_CAPTIONADD03"},
    {true, true, true, false, false, true, false, true, u"INPUT_CAPTIONADD04"},
};

void show(OrderEntryHarness &h, PageSetUp setup, quint8 mode)
{
    // Both flags are written on every call, so a set-up left over from an earlier showing on the
    // same harness cannot leak into this one. Standard is the case where both are false.
    h.state().IsKomplettbrille = setup == PageSetUp::CompleteSpectacles;
    h.state().IsStock = setup == PageSetUp::Stock;
    h.openStored(mode);
}

// Lists the visible pages in the fixed order of the loop, whatever order the pager uses, so
// results can be compared as plain lists. A page that is visible but locked gets a suffix, for
// example "PGLens(disabled)"; a hidden page is left out whether it is enabled or not.
QStringList shownPages(ControlStore &c)
{
    QStringList pages;
    for (const QString &page : {FormInventory::PGKBFrame, FormInventory::PGLens, FormInventory::PGTracing,
                                FormInventory::PGCalculation, FormInventory::PGStock}) {
        if (c.visible(page))
            pages.append(page + (c.enabled(page) ? u""_s : u"(disabled)"_s));
    }
    return pages;
}

// The mode table in each page set-up: its visibility wins over the page
// set-up's, which decides the pages, the lens advisor and whether the save
// buttons can be used.
TEST(FormSetup, ModeTableInEveryPageSetUp)
{
    // One harness serves all twelve combinations, so each showing must also undo what the previous
    // mode and set-up left in the controls.
    OrderEntryHarness h;
    ControlStore &c = h.c();
    for (PageSetUp setup : {PageSetUp::Standard, PageSetUp::CompleteSpectacles, PageSetUp::Stock}) {
        for (quint8 mode = 0; mode <= 3; ++mode) {
            // The cast matters because a quint8 would be streamed as a character, and modes 0 to 3
            // would come out as control characters.
            SCOPED_TRACE(::testing::Message() << setup << ", mode " << int(mode));
            show(h, setup, mode);
            const ModeRow &row = kModeTable[mode];
            EXPECT_EQ(c.visible(u"OK"_s), row.ok);
            EXPECT_EQ(c.visible(u"OKWeiter"_s), row.okWeiter);
            EXPECT_EQ(c.visible(u"BTSaveAsDraft"_s), row.draft);
            EXPECT_EQ(c.visible(u"Loeschen"_s), row.loeschen);
            EXPECT_EQ(c.visible(u"Archivieren"_s), row.archivieren);
            EXPECT_EQ(c.visible(u"Preisauskunft"_s), row.preis);
            EXPECT_EQ(c.visible(u"CopyOrder"_s), row.copy);
            EXPECT_EQ(c.enabled(u"SpeedButton1"_s), row.copyButtons);
            EXPECT_EQ(c.enabled(u"SpeedButton2"_s), row.copyButtons);
            EXPECT_EQ(c.text(u"Eingabemaske"_s),
                      h.tr(u"INPUT_CAPTION"_s) + u' ' + h.tr(QString::fromUtf16(row.captionKey)));

            switch (setup) {
            case PageSetUp::Standard:
                EXPECT_EQ(shownPages(c), (QStringList{u"PGLens"_s, u"PGTracing"_s, u"PGCalculation"_s}));
                EXPECT_EQ(c.activePage(FormInventory::Pager), u"PGLens"_s);
                EXPECT_TRUE(c.visible(u"Glasberater"_s));
                // Enabled and visible are independent here: in mode 2 these buttons are hidden by
                // the mode table and still count as enabled, because only the page set-up decides
                // that.
                EXPECT_TRUE(c.enabled(u"OK"_s) && c.enabled(u"OKWeiter"_s) && c.enabled(u"BTSaveAsDraft"_s));
                EXPECT_EQ(h.state().queries, OrderEntryState::Catalogue::Lens);
                break;
            case PageSetUp::CompleteSpectacles:
                EXPECT_EQ(shownPages(c), (QStringList{u"PGKBFrame"_s, u"PGLens(disabled)"_s,
                                                      u"PGTracing(disabled)"_s, u"PGCalculation(disabled)"_s}));
                EXPECT_EQ(c.activePage(FormInventory::Pager), u"PGKBFrame"_s);
                EXPECT_FALSE(c.visible(u"Glasberater"_s));
                // Negating the whole "or" demands that all three save buttons are disabled, even
                // in mode 0, where the mode table shows them.
                EXPECT_FALSE(c.enabled(u"OK"_s) || c.enabled(u"OKWeiter"_s) || c.enabled(u"BTSaveAsDraft"_s));
                EXPECT_EQ(h.state().queries, OrderEntryState::Catalogue::CompleteFrame);
                EXPECT_TRUE(h.frame().calls().contains(u"LoadCFList"_s));
                break;
            case PageSetUp::Stock:
                EXPECT_EQ(shownPages(c), QStringList{u"PGStock"_s});
                EXPECT_EQ(c.activePage(FormInventory::Pager), u"PGStock"_s);
                EXPECT_FALSE(c.visible(u"Glasberater"_s));
                EXPECT_TRUE(c.enabled(u"OK"_s));
                EXPECT_EQ(h.state().queries, OrderEntryState::Catalogue::Lens);
                break;
            }
            // Without this, the LoadCFList call recorded in mode 0 would also satisfy the check in
            // modes 1 to 3.
            h.frame().clearCalls();
        }
    }
}

TEST(FormSetup, TheArchiveViewHidesOkAndContinue)
{
    OrderEntryHarness h;
    // Mode 0 would show OKWeiter by the mode table, so its absence here comes from the archive
    // flag alone. The second showing, with the flag off, checks that the button returns on the
    // same form.
    h.archive = true;
    show(h, PageSetUp::Standard, 0);
    EXPECT_FALSE(h.c().visible(u"OKWeiter"_s));
    EXPECT_TRUE(h.c().visible(u"OK"_s));
    h.archive = false;
    show(h, PageSetUp::Standard, 0);
    EXPECT_TRUE(h.c().visible(u"OKWeiter"_s));
}

// A new order resets and translates; a stored one reproduces the lens choice
// of both eyes, then the free individual sheet.
TEST(FormSetup, ModeDecidesWhichHandlersTheShowingRuns)
{
    OrderEntryHarness h;
    h.c().setRecording(true);
    const QStringList lensHandlers = {u"RGlascodeChange"_s, u"RDurchmChange"_s, u"LGlascodeChange"_s,
                                      u"LDurchmChange"_s};
    for (quint8 mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        // The log is emptied before each showing so that it holds the handlers of this mode only;
        // otherwise ResetFields from mode 0 would break the check made for the stored modes.
        h.c().clearRan();
        show(h, PageSetUp::Standard, mode);
        QStringList ran = h.c().ran();
        if (mode == 0) {
            EXPECT_TRUE(ran.contains(u"ResetFields"_s) && ran.contains(u"GetTranslations"_s));
            EXPECT_FALSE(ran.contains(u"RGlascodeChange"_s) || ran.contains(u"SetIndivData"_s));
        } else {
            const qsizetype first = ran.indexOf(lensHandlers.first());
            // indexOf gives -1 for a missing handler, which would make the slice below
            // meaningless, so the test stops here in that case.
            ASSERT_GE(first, 0);
            // Taking four entries from the first match demands that the handlers ran directly
            // after one another, right eye before left and lens code before diameter.
            EXPECT_EQ(ran.mid(first, 4), lensHandlers);
            // A missing SetIndivData fails here too, since its index of -1 is never greater than
            // first.
            EXPECT_GT(ran.indexOf(u"SetIndivData"_s), first);
            EXPECT_FALSE(ran.contains(u"ResetFields"_s));
        }
        EXPECT_EQ(h.state().IndivTyp, 0);
    }
}

TEST(FormSetup, SixthDrillPointOnlyForExactlyJaAndFlipSidesOnlyForOne)
{
    OrderEntryHarness h;
    const std::pair<QString, bool> drill[] = {{u"JA"_s, true}, {u"ja"_s, false}, {u"NEIN"_s, false}, {{}, false}};
    for (const auto &[value, shown] : drill) {
        SCOPED_TRACE(value.toStdString());
        // Removing the key first makes the last row test a missing setting; otherwise the NEIN of
        // the row before would still be stored.
        h.ini->DeleteKey(u"MAIN"_s, u"DRILL6"_s);
        if (!value.isEmpty())
            h.setIni(u"MAIN"_s, u"DRILL6"_s, value);
        show(h, PageSetUp::Standard, 1);
        for (const QString &name : {u"Label212"_s, u"DP6_R_X"_s, u"DP6_L_DM"_s, u"MarkL6"_s, u"FR6"_s,
                                    u"BTDHDistL6"_s})
            EXPECT_EQ(h.c().visible(name), shown) << name.toStdString();
        // The fifth point stays visible for every value, which shows that the setting governs the
        // sixth one alone.
        EXPECT_TRUE(h.c().visible(u"DP5_R_X"_s));
    }
    // No key is deleted in this loop because every row writes its own value. The text "x" stands
    // for a setting that is not a number and must count as not flipped.
    const std::pair<QString, bool> flip[] = {{u"1"_s, true}, {u"2"_s, false}, {u"0"_s, false}, {u"x"_s, false}};
    for (const auto &[value, flipped] : flip) {
        h.setIni(u"MAIN"_s, u"FLIPSIDES"_s, value);
        show(h, PageSetUp::Standard, 1);
        EXPECT_EQ(h.state().Flipsides, flipped) << value.toStdString();
    }
}

TEST(FormSetup, ANewOrderStartsWithoutShapeAndWithTheNextOrderNumber)
{
    OrderEntryHarness h;
    h.catalogue.addOrder({{u"AUFTNR"_s, 41}, {u"STATUS"_s, u"O"_s}});
    // The archive holds the highest number, so the expected 58 is 57 + 1; counting only the open
    // orders would give 42.
    h.catalogue.addOrder({{u"AUFTNR"_s, 57}, {u"STATUS"_s, u"S"_s}}, u"ARCHIV"_s);
    // These values imitate leftovers of an order handled before; the new order has to drop the
    // shape, the frame name and the entered measurement.
    h.state().CurrentOmaRecord = u"0A0B"_s;
    h.state().Fassungsname = u"Modell"_s;
    h.c().setText(u"FRPD_R"_s, u"31.5"_s);
    show(h, PageSetUp::Standard, 0);
    EXPECT_EQ(h.c().text(u"Auftnr"_s), u"58"_s);
    EXPECT_FALSE(h.state().hasShape());
    EXPECT_TRUE(h.state().Fassungsname.isEmpty());
    // The leading blank belongs to the expected text, so the comparison also fixes the format of a
    // zero value.
    EXPECT_EQ(h.c().text(u"FRPD_R"_s), u" 0.00"_s);
    EXPECT_FALSE(h.c().enabled(u"CBEdging"_s));
    // unchecked by the page's set-up, checked again (still disabled) by the
    // shape functions, as for every order not viewed only
    EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
    EXPECT_EQ(h.c()[u"PaintBox1"_s].colour, u"white"_s);
    EXPECT_EQ(h.c().focusRequest(), u"kommtext"_s);
    EXPECT_EQ(h.state().MaterialFeldNameR, u"0"_s);
}

TEST(FormSetup, AStoredOrderKeepsItsFrameNameANewOrCopiedOneStartsWithout)
{
    for (quint8 mode : {quint8(0), quint8(1), quint8(2), quint8(3)}) {
        // A fresh harness per mode keeps a name cleared in mode 0 or 3 from affecting another
        // mode. Mode 3 loses the name although it also starts from a stored order.
        OrderEntryHarness h;
        h.state().Fassungsname = u"Modell"_s;
        show(h, PageSetUp::Standard, mode);
        EXPECT_EQ(h.state().Fassungsname, mode == 1 || mode == 2 ? u"Modell"_s : QString()) << int(mode);
    }
}

TEST(FormSetup, EdgingGroupsFollowTheShapeAndTheMode)
{
    OrderEntryHarness h;
    const QStringList groups = {u"GBFrameData"_s, u"GBEdgingInfo"_s, u"GBNylorOptions"_s, u"GBDrilledOptions"_s};
    for (quint8 mode : {quint8(1), quint8(2)}) {
        // The shape is set again before each showing, so the difference between the two passes can
        // only come from the mode: the groups are usable in mode 1 and locked in mode 2.
        h.state().CurrentShape128 = u"shape"_s;
        show(h, PageSetUp::Standard, mode);
        EXPECT_EQ(h.c().enabled(u"CBEdging"_s), mode == 1);
        for (const QString &group : groups)
            EXPECT_EQ(h.c().enabled(group), mode == 1) << group.toStdString();
    }
    h.state().CurrentShape128.clear();
    // The switch is forced on before an order without a shape is shown, so that the set-up really
    // has something to disable and uncheck.
    h.c().setEnabled(u"CBEdging"_s, true);
    h.c().setChecked(u"CBEdging"_s, true);
    // The log is cleared after the switch was set by hand, so the count of two further down covers
    // the handler runs of this showing only.
    h.frame().clearCalls();
    show(h, PageSetUp::Standard, 1);
    EXPECT_FALSE(h.c().enabled(u"CBEdging"_s));
    EXPECT_FALSE(h.c().visible(u"GBNylorOptions"_s));
    EXPECT_FALSE(h.c().visible(u"GBDrilledOptions"_s));
    EXPECT_TRUE(h.c().enabled(u"GBEdgingInfo"_s));
    // the set-up unchecks the switch, the shape functions check it again
    // (mode 1): its handler ran both times and left the groups enabled
    EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
    EXPECT_EQ(h.frame().calls().count(u"CBEdgingClick"_s), 2);
    EXPECT_TRUE(h.c().enabled(u"GBFrameData"_s));
}

TEST(FormSetup, ACopyThatKeepsItsShapeSwitchesEdgingOn)
{
    OrderEntryHarness h;
    h.state().CurrentOmaRecord = u"0A0B"_s;
    h.state().ShapeCopy = true;
    h.state().KBtoLensCopy = true;
    h.c().setText(u"EdgingType"_s, u"getracte Form"_s);
    show(h, PageSetUp::Standard, 3);
    EXPECT_TRUE(h.state().hasShape());
    EXPECT_TRUE(h.state().NewTrace);
    EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
    EXPECT_EQ(h.c().text(u"EdgingType"_s), QString());

    // The first showing left a shape in place, so this pass checks that a copy without ShapeCopy
    // removes it and takes back NewTrace as well.
    h.state().ShapeCopy = false;
    show(h, PageSetUp::Standard, 3);
    EXPECT_FALSE(h.state().hasShape());
    EXPECT_FALSE(h.state().NewTrace);
}

TEST(FormSetup, DiameterListsAreHeldAtOptWhileThicknessIsOptimised)
{
    OrderEntryHarness h;
    // the diameter and lens-field states of the set-up on their own: the
    // reset that follows them for a new order would clear the boxes again
    h.c().define(u"ResetFields"_s, [] {});
    // Each eye reaches the lock by a different route: the right through its checked RMDM box, the
    // left through the text "opt" already standing in its diameter list. The right list is never
    // given that text here, so reading "opt" afterwards shows that the set-up wrote it.
    h.c().setChecked(u"RMDM"_s, true);
    h.c().setText(u"LDurchm"_s, u"opt"_s);
    // EditFromImport is what locks the lens code fields, separately from the diameter lists.
    h.state().EditFromImport = true;
    show(h, PageSetUp::Standard, 0);
    EXPECT_FALSE(h.c().enabled(u"RDurchm"_s));
    EXPECT_EQ(h.c().text(u"RDurchm"_s), u"opt"_s);
    EXPECT_FALSE(h.c().enabled(u"LDurchm"_s));
    for (const QString &locked : {u"RGlascode"_s, u"LGlascode"_s, u"RGlasC"_s, u"LGlasC"_s})
        EXPECT_FALSE(h.c().enabled(locked)) << locked.toStdString();
    // Unchecking the box is not enough: the first showing left "opt" in the right list, and that
    // text alone can hold a list locked, so both lists get real diameters.
    h.c().setChecked(u"RMDM"_s, false);
    h.c().setText(u"RDurchm"_s, u"65"_s);
    h.c().setText(u"LDurchm"_s, u"70"_s);
    h.state().EditFromImport = false;
    show(h, PageSetUp::Standard, 0);
    EXPECT_TRUE(h.c().enabled(u"RDurchm"_s));
    EXPECT_TRUE(h.c().enabled(u"LDurchm"_s));
    EXPECT_TRUE(h.c().enabled(u"LGlasC"_s));
}

TEST(FormSetup, CancelAsksInEveryModeButViewing)
{
    for (quint8 mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        OrderEntryHarness h;
        show(h, PageSetUp::Standard, mode);
        h.c().setText(u"kommtext"_s, u"Kunde Maier"_s);
        // The answer is queued before the click because the question is answered while the click
        // is being handled. In mode 2 no question appears and the answer stays unused.
        h.box.queueAnswer(MessageBox::No);
        h.c().operatorEvent(ControlStore::Event::Click, u"Abbruch"_s);
        if (mode == 2) {
            EXPECT_TRUE(h.box.shown().isEmpty());
            EXPECT_EQ(h.closeRequests, 1);
            continue;
        }
        // This has to be an assertion that stops the test, as the next lines read the first box by
        // index.
        ASSERT_EQ(h.box.shown().size(), 1);
        EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_MSG11"_s));
        EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_MSG55"_s));
        EXPECT_EQ(h.closeRequests, 0);
        EXPECT_EQ(h.c().text(u"kommtext"_s), u"Kunde Maier"_s);
        // The second click shows that answering No left the form fully usable; only Yes raises the
        // close count from 0 to 1.
        h.box.queueAnswer(MessageBox::Yes);
        h.c().operatorEvent(ControlStore::Event::Click, u"Abbruch"_s);
        EXPECT_EQ(h.closeRequests, 1);
    }
}

TEST(FormSetup, ClosingClosesTheOpen3DViews)
{
    // Counts its close calls, so the test notices a view closed twice as well as one left open.
    // Both views are declared before the harness and therefore outlive it, which keeps the
    // addresses stored in its state valid.
    struct View final : Window3D
    {
        int closed = 0;
        void close() override { ++closed; }
    } first, third;
    OrderEntryHarness h;
    h.state().Window3D_0 = &first;
    h.state().Window3D_2 = &third;
    h.entry->setup().FormClose();
    EXPECT_EQ(first.closed, 1);
    EXPECT_EQ(third.closed, 1);
}

// The catalogue's kind decides where individual parameters come from; on
// both engines.
class FormSetupOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

TEST_P(FormSetupOnEngines, CatalogueKindSetsTheOrderOptionsRule)
{
    // The flag in Init does not belong to the harness, so the order QXD, then ZK4 also checks that
    // the second opening sets it back from true to false.
    for (auto kind : {OrderEntryCatalogue::Kind::QXD, OrderEntryCatalogue::Kind::ZK4}) {
        OrderEntryHarness h(GetParam(), kind);
        h.openNew();
        const bool qxd = kind == OrderEntryCatalogue::Kind::QXD;
        EXPECT_EQ(h.state().SF6Type, qxd ? u"QXD"_s : u"ZK4"_s);
        EXPECT_EQ(Init::UseOrderOptionsTable, qxd);
    }
}

TEST_P(FormSetupOnEngines, AnEmptyOrUnreadableCatalogueStillOpensTheForm)
{
    OrderEntryHarness h(GetParam());
    // Emptying the tables removes what the catalogue's kind is read from, and the form is then
    // expected to fall back to ZK4.
    h.catalogue.lens->exec(u"DELETE FROM LENSTYPE"_s);
    h.catalogue.lens->exec(u"DELETE FROM HEAD"_s);
    // With no lens types to read, the list can only hold this favourite's name followed by the
    // "--" entry.
    Init::FavList = {{u"100001"_s, u"Einstärken 1.5"_s}};
    h.openNew();
    EXPECT_EQ(h.state().SF6Type, u"ZK4"_s);
    EXPECT_EQ(h.c().items(u"RGlascode"_s), (QStringList{u"Einstärken 1.5"_s, u"--"_s}));

    // Dropping the tables goes a step further: queries now fail instead of returning no rows. The
    // form must open with the same list and without any message box.
    h.catalogue.lens->exec(u"DROP TABLE LENSTYPE"_s);
    h.catalogue.lens->exec(u"DROP TABLE HEAD"_s);
    h.openNew();
    EXPECT_EQ(h.c().items(u"RGlascode"_s), (QStringList{u"Einstärken 1.5"_s, u"--"_s}));
    EXPECT_TRUE(h.box.shown().isEmpty());
    EXPECT_EQ(h.c().activePage(FormInventory::Pager), u"PGLens"_s);
}

// The parameterised tests above run only once their fixture is instantiated with engine values,
// which has to happen where the fixture is visible, inside this namespace.
ZK_ON_BOTH_ENGINES(FormSetupOnEngines);

} // namespace
