/*
 * Checks how a lens is picked by name, from the catalogue queries up to the order form. The
 * queries run directly against both catalogue kinds, then the selector and filter dialogs are
 * shown modally and operated from timers queued before the blocking call. The dialogs live on the
 * test's stack and reach their callers through the hooks of AppOrderEntryDialogs, so a test can
 * reuse one object and see what a second showing keeps. The last test joins the parts: a double
 * click opens the selector, and its choice lands in the form.
 */
#include "AppOrderEntryDialogs.h"
#include "EnginesParam.h"
#include "LensSelection.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"
#include "TGlasfilter.h"
#include "TLensSelector.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class LensSelectionOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

// Only a kind and a material together list products, in the catalogue's
// own order; an index narrows them; a data set keeps to its own rows.
TEST_P(LensSelectionOnEngines, ListsByKindMaterialAndIndex)
{
    // Built inside the test and not shared, because the last checks drop a table from it.
    OrderEntryCatalogue catalogue(GetParam(), OrderEntryCatalogue::Kind::ZK4);
    DbConnection &lens = *catalogue.lens;
    EXPECT_EQ(LensSelection::RefractiveIndices(lens, {}).size(), 3);
    EXPECT_TRUE(LensSelection::RefractiveIndices(lens, {}).contains(u"1.6000"_s));
    // Kind "0" is a real choice, so a missing kind or material is expressed by an empty text, not
    // by zero.
    EXPECT_TRUE(LensSelection::LensNames(lens, {}, u"0"_s, {}, {}).isEmpty());
    EXPECT_TRUE(LensSelection::LensNames(lens, {}, {}, u"2"_s, {}).isEmpty());
    // SORTIERUNG runs against the rows' order
    EXPECT_EQ(LensSelection::LensNames(lens, {}, u"0"_s, u"2"_s, {}),
              (QStringList{u"Kurzcode Einstärken"_s, u"Einstärken 1.5"_s}));
    EXPECT_EQ(LensSelection::LensNames(lens, {}, u"0"_s, u"1"_s, u"1.6000"_s),
              QStringList{u"Einstärken 1.6 Mineral"_s});
    // Blanks around the index do not prevent the match.
    EXPECT_EQ(LensSelection::LensNames(lens, {}, u"0"_s, u"1"_s, u" 1.5000 "_s),
              QStringList{u"Aktion Einstärken Lager"_s});
    EXPECT_EQ(LensSelection::LensNames(lens, {}, u"0"_s, u"3"_s, {}), QStringList{u"Polycarbonat Sport"_s});
    // the complete-frame catalogue holds every lens in both data sets
    DbConnection &frame = *catalogue.frame;
    EXPECT_EQ(LensSelection::LensNames(frame, u"CF2"_s, u"3"_s, u"2"_s, {}), QStringList{u"Gleitsicht Komfort"_s});
    // Without a data set the rows of both sets come back, so the lens is listed twice; names are
    // not merged.
    EXPECT_EQ(LensSelection::LensNames(frame, {}, u"3"_s, u"2"_s, {}).size(), 2);
    EXPECT_TRUE(LensSelection::LensNames(frame, u"CF9"_s, u"3"_s, u"2"_s, {}).isEmpty());
    EXPECT_TRUE(LensSelection::RefractiveIndices(frame, u"CF9"_s).isEmpty());
    // A failing query yields an empty list. This has to come last, as nothing can be read from
    // LENSTYPE afterwards.
    lens.exec(u"DROP TABLE LENSTYPE"_s);
    EXPECT_TRUE(LensSelection::RefractiveIndices(lens, {}).isEmpty());
    EXPECT_TRUE(LensSelection::LensNames(lens, {}, u"0"_s, u"2"_s, {}).isEmpty());
}

ZK_ON_BOTH_ENGINES(LensSelectionOnEngines);

class LensDialogs : public ::testing::Test
{
protected:
    OrderEntryHarness h;
};

TEST_F(LensDialogs, SelectorHandsBackTheChosenNameOrNothing)
{
    TLensSelector selector(*h.catalogue.lens, *h.catalogue.frame);
    // The children must exist before findChild can return them. The pointers are kept across both
    // showings, so the widgets have to survive the first one.
    ASSERT_TRUE(selector.ensureWidgets()); // its lists, held from before the first showing
    auto *kind = selector.findChild<QComboBox *>(u"ComboBox1"_s);
    auto *material = selector.findChild<QComboBox *>(u"ComboBox2"_s);
    auto *list = selector.findChild<QListWidget *>(u"ListBox1"_s);
    EXPECT_EQ(kind->count(), 5);
    EXPECT_EQ(material->itemText(2), h.tr(u"LENSFILTER_CHB08"_s));
    // Queued before exec, which blocks; the lambda runs in the dialog's loop and must close it on
    // every path.
    QTimer::singleShot(0, &selector, [&] {
        EXPECT_EQ(list->count(), 0);
        kind->setCurrentIndex(3); // progressive
        EXPECT_EQ(list->count(), 0) << "no material yet";
        // Position 0 is organic and leads to the lens that LensNames gives for kind "3" and
        // material "2", so the box position is not the material number.
        material->setCurrentIndex(0); // organic
        if (list->count() != 1) {
            ADD_FAILURE() << "listed " << list->count();
            selector.reject();
            return;
        }
        list->setCurrentRow(0);
        QCoreApplication::processEvents();
        const QImage image = selector.grab().toImage();
        image.save(artifactPath(u"orderentry-lensselector.png"_s));
        selector.findChild<QPushButton *>(u"BTSelect"_s)->click();
    });
    selector.exec();
    EXPECT_EQ(selector.SelectedItem, u"Gleitsicht Komfort"_s);
    // The previous choice is still in SelectedItem at this point; closing without choosing must
    // clear it.
    QTimer::singleShot(0, &selector, [&] { selector.reject(); }); // the close box
    selector.exec();
    EXPECT_EQ(selector.SelectedItem, QString());
    EXPECT_EQ(kind->currentIndex(), -1) << "every showing starts empty";
}

TEST_F(LensDialogs, FilterTakesItsBoxesOnApplyOnly)
{
    TGlasfilter filter;
    AppOrderEntryDialogs dialogs;
    dialogs.lensFilter = [&] { return &filter; };
    LensFilterFlags flags;
    // Switching one flag off shows that the boxes are filled from the flags passed in.
    flags.Trivex = false;
    QTimer::singleShot(0, &filter, [&] {
        EXPECT_FALSE(filter.findChild<QCheckBox *>(u"CBTrivex"_s)->isChecked());
        // This change is followed by Abbrechen, so the returned flags must still equal the ones
        // passed in.
        filter.findChild<QCheckBox *>(u"CBOffice"_s)->setChecked(false);
        filter.grab().toImage().save(artifactPath(u"orderentry-lensfilter.png"_s));
        filter.findChild<QPushButton *>(u"Abbrechen"_s)->click();
    });
    LensFilterResult result = dialogs.LensFilter(flags);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.flags, flags);
    // The second showing starts from the same flags. The expected result differs from them in Bifo
    // alone, so nothing changed before the cancel may carry over.
    QTimer::singleShot(0, &filter, [&] {
        EXPECT_EQ(filter.windowTitle(), h.tr(u"LENSFILTER_CAPTION"_s));
        filter.findChild<QCheckBox *>(u"CBBifo"_s)->setChecked(false);
        filter.findChild<QPushButton *>(u"Setzen"_s)->click();
    });
    result = dialogs.LensFilter(flags);
    EXPECT_TRUE(result.accepted);
    LensFilterFlags expected = flags;
    expected.Bifo = false;
    EXPECT_EQ(result.flags, expected);
}

// A double click on the name box opens the picker; its choice reaches the
// lens field, and leaving the field looks the lens up.
TEST_F(LensDialogs, TheSelectorsChoiceReachesTheLensField)
{
    // The selector, the dialogs and the context are declared before the form that uses them.
    // Locals are destroyed in reverse order, so they outlive it.
    TLensSelector selector(*h.catalogue.lens, *h.catalogue.frame);
    AppOrderEntryDialogs dialogs;
    dialogs.lensSelector = [&] { return &selector; };
    OrderEntryContext context = h.makeContext();
    context.dialogs = &dialogs;
    TEingabemaske form(context);
    form.show();
    // acts once the picker is shown
    QTimer poll;
    poll.setInterval(10);
    // Ticks do nothing while the picker is hidden. Once it is visible the timer stops first, so
    // the choice is made a single time.
    QObject::connect(&poll, &QTimer::timeout, &selector, [&] {
        if (!selector.isVisible())
            return;
        poll.stop();
        selector.findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentIndex(1);
        selector.findChild<QComboBox *>(u"ComboBox2"_s)->setCurrentIndex(0);
        auto *list = selector.findChild<QListWidget *>(u"ListBox1"_s);
        if (list->count() != 1) {
            ADD_FAILURE() << "listed " << list->count();
            selector.reject();
            return;
        }
        list->setCurrentRow(0);
        // Stands in for the operator's double click on the row made current just before, and
        // closes the picker with that lens.
        emit list->itemDoubleClicked(list->item(0));
    });
    poll.start();
    // Returns after the picker has closed, which is why the field can be checked on the next line.
    form.entry().controls().operatorEvent(ControlStore::Event::DblClick, u"LGlascode"_s);
    EXPECT_EQ(form.entry().controls().text(u"LGlascode"_s), u"Bifokal 28"_s);
    // Until now LGlascode holds the chosen name; leaving the field resolves "Bifokal 28" to code
    // 300001 in LGlasC.
    form.entry().controls().operatorEvent(ControlStore::Event::Exit, u"LGlascode"_s);
    EXPECT_EQ(form.entry().controls().text(u"LGlasC"_s), u"300001"_s);
    form.hide();
}

} // namespace
