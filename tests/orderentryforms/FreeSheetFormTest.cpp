/*
 * Drives the order-entry window through the sheet that gives each order option a row, once for
 * either side. The fixture stores the options, builds the window, enters the lens on both sides
 * and lets the events run, so a test begins with the sheet already in front. The tests then click,
 * type and move the focus on the real widgets and check that the other side follows. Messages are
 * read back from the harness, which takes the place of a user answering them.
 */
#include "ControlNames.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order-entry window with a lens whose order options fill every row of
// the free sheet on both sides.
class FreeSheetForm : public ::testing::Test
{
protected:
    OrderEntryHarness h{DbEngine::SQLite, OrderEntryCatalogue::Kind::QXD};
    // Declared after the harness so that it is destroyed first: the window is built on a context
    // the harness makes.
    std::unique_ptr<TEingabemaske> form;

    void SetUp() override
    {
        h.catalogue.addOrderOptions(u"300001"_s, OrderEntryCatalogue::sevenOrderOptions());
        form = std::make_unique<TEingabemaske>(h.makeContext());
        form->show();
        // Qt gives the keyboard focus only within an active window, and the range test leaves its
        // field by moving the focus.
        QApplication::setActiveWindow(form.get());
        for (const QString &lens : {u"RGlascode"_s, u"LGlascode"_s}) {
            c().setText(lens, u"Bifokal 28"_s);
            c().operatorEvent(ControlStore::Event::Exit, lens);
        }
        QApplication::processEvents();
    }
    void TearDown() override { form->hide(); }

    ControlStore &c() { return form->entry().controls(); }
    template <typename W>
    W *widget(const QString &name)
    {
        // A gtest ASSERT cannot stand in a function that returns a value, so a missing control or
        // one of another type is recorded as a failure and null still goes back to the caller.
        W *w = qobject_cast<W *>(form->control(name));
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
};

TEST_F(FreeSheetForm, ScreenshotOfEachSidesSheetWithItsRows)
{
    for (Side side : {Side::R, Side::L}) {
        const QString pageControl = side == Side::R ? u"IndPC_R"_s : u"IndPC_L"_s;
        auto *tabs = widget<QTabWidget>(pageControl);
        ASSERT_TRUE(tabs);
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_EQ(tabs->currentWidget(), form->control(SheetName(side, 99)));
        for (const QString &row : {u"HSA"_s, u"PD"_s, u"VNW"_s, u"PL"_s, u"FSW"_s, u"OBJ"_s, u"INS"_s}) {
            EXPECT_TRUE(form->control(Row99Name(side, u"PA"_s, row))->isVisible()) << row.toStdString();
            EXPECT_FALSE(form->control(Row99Name(side, u"DATA"_s, row))->isVisible()) << row.toStdString();
        }
        EXPECT_EQ(widget<QLabel>(Row99Name(side, u"LN"_s, u"OBJ"_s))->text(), u"Objektabstand"_s);
        EXPECT_EQ(widget<QLabel>(Row99Name(side, u"LB"_s, u"HSA"_s))->text(), u"(10.0mm - 20.0mm)"_s);
        EXPECT_FALSE(widget<QCheckBox>(Row99Name(side, u"CB"_s, u"PL"_s))->isEnabled()) << "mandatory";
        const QString file = side == Side::R ? u"orderentry-tab99-right.png"_s : u"orderentry-tab99-left.png"_s;
        EXPECT_TRUE(tabs->grab().toImage().save(artifactPath(file)));
    }
}

TEST_F(FreeSheetForm, TheOperatorsBoxAndNameClicksKeepBothSidesEqual)
{
    // Set before the click, because ticking the PD box brings the frame's value into the row:
    // 31.00 here is 31.00 in ED_R_PD_99 afterwards.
    c().setText(u"FRPD_R"_s, u"31.00"_s);
    QCheckBox *box = widget<QCheckBox>(u"CB_R_PD_99"_s);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_TRUE(widget<QCheckBox>(u"CB_L_PD_99"_s)->isChecked());
    EXPECT_EQ(widget<QLineEdit>(u"ED_R_PD_99"_s)->text(), u"31.00"_s);
    EXPECT_TRUE(widget<QLineEdit>(u"ED_L_PD_99"_s)->isEnabled());

    // The second half starts from the left side and clicks the name, which has to toggle the box
    // just as a click on the box itself does.
    QLabel *name = widget<QLabel>(u"LN_L_FSW_99"_s);
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    EXPECT_TRUE(widget<QCheckBox>(u"CB_L_FSW_99"_s)->isChecked());
    EXPECT_TRUE(widget<QCheckBox>(u"CB_R_FSW_99"_s)->isChecked());
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    EXPECT_FALSE(widget<QCheckBox>(u"CB_R_FSW_99"_s)->isChecked());
    EXPECT_EQ(widget<QLineEdit>(u"ED_R_FSW_99"_s)->text(), u"5"_s);
}

TEST_F(FreeSheetForm, LeavingAValueOutsideTheRangeShowsTheMessage)
{
    QLineEdit *edit = widget<QLineEdit>(u"ED_R_HSA_99"_s);
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    // 25 lies above the row's range of 10.0 to 20.0, so leaving the field shows one message and
    // both sides read 14.0 again.
    QTest::keyClicks(edit, u"25"_s);
    widget<QLineEdit>(u"kommtext"_s)->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_ERR20"_s));
    EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_ERR19"_s));
    EXPECT_EQ(edit->text(), u"14.0"_s);
    EXPECT_EQ(widget<QLineEdit>(u"ED_L_HSA_99"_s)->text(), u"14.0"_s);

    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, u"12,5"_s);
    widget<QLineEdit>(u"kommtext"_s)->setFocus();
    QApplication::processEvents();
    // Still the one message from before: 12,5 is in range, and its comma arrives as a point on the
    // other side.
    EXPECT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(widget<QLineEdit>(u"ED_L_HSA_99"_s)->text(), u"12.5"_s);
}

} // namespace
