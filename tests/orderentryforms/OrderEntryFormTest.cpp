/*
 * Drives the order-entry window through real Qt widgets and checks that they agree with the
 * control state behind them. The fixture makes a harness and then a form from the harness's
 * context. The tests change the state through the form's ControlStore, or act as the operator with
 * QTest keys and mouse clicks, and read the result on the opposite side. Message boxes take their
 * answers from a queue in the harness, so an answer is queued before the click that asks for it.
 * Tests that depend on focus activate the window and run the event loop before they look at the
 * outcome.
 */
#include "ControlBinder.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "StartupLists.h"
#include "TanTables.h"
#include "OrderEntryHarness.h"
#include "PieceCount.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The form on the shared catalogue with the harness's connections and INI.
class OrderEntryForm : public ::testing::Test
{
protected:
    // Declared before the form, so it is destroyed after it: the form is built from a context this
    // harness makes.
    OrderEntryHarness h;
    std::unique_ptr<TEingabemaske> form;

    void SetUp() override { form = std::make_unique<TEingabemaske>(h.makeContext()); }

    ControlStore &c() { return form->entry().controls(); }
    template <typename W>
    W *widget(const QString &name)
    {
        // An unknown name and a widget of another class both end as null here. EXPECT_TRUE records
        // the failure but lets the test go on, so a test that cannot continue without the widget
        // asserts the pointer itself.
        W *w = qobject_cast<W *>(form->control(name));
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QStringList handlerRuns(const QString &name) const
    {
        QStringList runs;
        for (const QString &ran : form->entry().controls().ran()) {
            if (ran == name)
                runs.append(ran);
        }
        return runs;
    }
};

// Goes both ways: first from each name of the state to its widget or action, then from each widget
// of the form back to the state.
TEST_F(OrderEntryForm, EveryControlOfTheStateHasExactlyOneWidgetAndBack)
{
    const ControlStore &store = c();
    for (const QString &name : store.names()) {
        // A QAction is no QWidget, so it is looked up through the binder, and control() has to
        // give null for its name.
        if (store.entry(name).kind == ControlKind::Action) {
            // an action of the window's action list, not a widget
            const QList<QAction *> actions = form->findChildren<QAction *>(name);
            EXPECT_EQ(actions.size(), 1) << name.toStdString();
            // value(0) gives null for an empty list instead of stopping the run, so an absent
            // action is reported by name and the loop goes on.
            EXPECT_EQ(form->binder().action(name), actions.value(0)) << name.toStdString();
            EXPECT_EQ(form->control(name), nullptr) << name.toStdString();
            continue;
        }
        // (a control of a page not shown yet is made when asked for)
        QWidget *widget = form->control(name);
        // Searched only after control() was called, because that call may be what makes the
        // widget. The other way round, a control of a page not shown yet would be counted as 0.
        QList<QWidget *> named = form->findChildren<QWidget *>(name);
        // findChildren() looks below the form and leaves out the form itself, which may also be a
        // name of the state.
        if (form->objectName() == name)
            named.append(form.get());
        EXPECT_EQ(named.size(), 1) << name.toStdString();
        EXPECT_EQ(widget, named.value(0)) << name.toStdString();
    }
    // The loop above has asked for every widget of the state by now, so the pages made on demand
    // exist and are searched too.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // layout helpers, and the parts Qt's own widgets are made of
        if (name.isEmpty() || name.startsWith(u"area_") || name.startsWith(u"qt_")
            || qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        EXPECT_TRUE(store.has(name)) << "widget without state: " << name.toStdString();
    }
    EXPECT_EQ(form->findChild<QTabWidget *>(u"IndPC_R"_s)->count(), 26);
    EXPECT_EQ(form->findChild<QTabWidget *>(u"IndPC_L"_s)->count(), 26);
}

// A program's assignment shows without running a handler; the operator's
// edit reaches the state and runs the Change handler; a click on a check box
// runs its click handler once.
TEST_F(OrderEntryForm, BindsProgramAndOperatorApart)
{
    form->show();
    c().setRecording(true);
    int changes = 0, clicks = 0;
    // A handler is defined under a name and then tied to a control's event by that name; the two
    // lambdas just count their runs.
    c().define(u"kommtextChange"_s, [&] { ++changes; });
    c().on(ControlStore::Event::Change, u"kommtext"_s, u"kommtextChange"_s);
    c().define(u"RMDMClick"_s, [&] { ++clicks; });
    c().on(ControlStore::Event::Click, u"RMDM"_s, u"RMDMClick"_s);

    c().setText(u"kommtext"_s, u"vom Programm"_s);
    EXPECT_EQ(widget<QLineEdit>(u"kommtext"_s)->text(), u"vom Programm"_s);
    EXPECT_EQ(changes, 0);

    QLineEdit *kommtext = widget<QLineEdit>(u"kommtext"_s);
    kommtext->setFocus();
    kommtext->clear();
    QTest::keyClicks(kommtext, u"Maier"_s);
    EXPECT_EQ(c().text(u"kommtext"_s), u"Maier"_s);
    // One run for each of the five letters. A sixth would mean that clear(), which is a call by
    // the program, had counted as an edit.
    EXPECT_EQ(changes, 5);

    c().setChecked(u"RMDM"_s, true); // by program: the state's rule runs the click
    EXPECT_TRUE(widget<QCheckBox>(u"RMDM"_s)->isChecked());
    EXPECT_EQ(clicks, 1);
    QCheckBox *box = widget<QCheckBox>(u"RMDM"_s);
    // The box is checked at this point, so the click unchecks it and takes the count from 1 to 2.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_FALSE(c().checked(u"RMDM"_s));
    EXPECT_EQ(clicks, 2);

    c().setVisible(u"Loeschen"_s, true);
    c().setEnabled(u"OK"_s, false);
    // isVisible() is true only while the parents are shown as well, so the form has to be on
    // screen for this check.
    EXPECT_TRUE(widget<QPushButton>(u"Loeschen"_s)->isVisible());
    EXPECT_FALSE(widget<QPushButton>(u"OK"_s)->isEnabled());
    form->hide();
}

// The header's lengths bound what the operator types, not what the program
// puts there (a complaint text may be longer than the remark).
TEST_F(OrderEntryForm, HeaderLengthsLimitTypingOnly)
{
    form->show();
    const std::pair<QString, int> limits[] = {{u"kommtext"_s, 50}, {u"Bemerkung"_s, 30}, {u"EndKundenName"_s, 30}};
    for (const auto &[name, limit] : limits) {
        QLineEdit *edit = widget<QLineEdit>(name);
        edit->setFocus();
        // Five keys more than the field may take: for Bemerkung 35 are typed and 30 must arrive in
        // the state.
        QTest::keyClicks(edit, QString(limit + 5, u'x'));
        EXPECT_EQ(c().text(name).size(), limit) << name.toStdString();
    }
    // At 45 characters this is over the typing limit of 30. A maximum length left set on the
    // QLineEdit would cut it, since Qt applies that to setText() as well.
    const QString complaint(45, u'r');
    c().setText(u"Bemerkung"_s, complaint);
    EXPECT_EQ(widget<QLineEdit>(u"Bemerkung"_s)->text(), complaint);
    // Disabled and without a focus policy, so neither a click nor the Tab key can put the cursor
    // there.
    EXPECT_FALSE(form->control(u"Auftnr"_s)->isEnabled());
    EXPECT_EQ(form->control(u"Auftnr"_s)->focusPolicy(), Qt::NoFocus);
    form->hide();
}

TEST_F(OrderEntryForm, LeavingAndEnteringFieldsRunTheirHandlers)
{
    form->show();
    // Qt sends focus events to widgets of the active window. Without this call setFocus() would
    // not reach the handlers for entering and leaving.
    QApplication::setActiveWindow(form.get());
    // The action and the TAN share the key 1, and RGlasC is set to the code the action carries, so
    // SOMMER is the one entry expected in the list.
    Init::TanActions = {{1, u"100001"_s, u"65"_s}};
    Init::TanList = {{u"SOMMER"_s, 1}};
    c().setText(u"RGlasC"_s, u"100001"_s);
    QComboBox *tan = widget<QComboBox>(u"TANCode"_s);
    tan->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(c().items(u"TANCode"_s), QStringList{u"SOMMER"_s}) << "entering refills the list";
    EXPECT_EQ(tan->count(), 1);
    tan->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand to stand for the operator's pick.
    emit tan->activated(0);
    widget<QLineEdit>(u"Bemerkung"_s)->setFocus();
    QApplication::processEvents();
    // Asserted, not just expected, because the next line reads the first box and needs it to
    // exist.
    ASSERT_EQ(h.box.shown().size(), 1) << "leaving with a TAN shows its notice";
    EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_MSG07"_s));
    form->hide();
}

TEST_F(OrderEntryForm, EnterMovesOnAndDeleteClearsTheDelivery)
{
    // Set before show(), as the delivery box must hold this one customer once the form is on
    // screen.
    Init::DeliveryCustomerList = {{u"4711"_s, u"Filiale Nord"_s}};
    form->show();
    QApplication::setActiveWindow(form.get());
    QLineEdit *kommtext = widget<QLineEdit>(u"kommtext"_s);
    kommtext->setFocus();
    QTest::keyClick(kommtext, Qt::Key_Return);
    QApplication::processEvents();
    // focusWidget() is null when no widget of the application has the focus, and the next line
    // dereferences it.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"Bemerkung"_s);
    EXPECT_TRUE(form->isVisible()) << "Enter never closes the form";

    QComboBox *delivery = widget<QComboBox>(u"AbwLieferung"_s);
    ASSERT_EQ(delivery->count(), 1);
    c().setIndex(u"AbwLieferung"_s, 0);
    QTest::keyClick(delivery, Qt::Key_Delete);
    // -1 is Qt's index for no selection. The state and the widget must both arrive there, so the
    // key may not clear just one of them.
    EXPECT_EQ(c().index(u"AbwLieferung"_s), -1);
    EXPECT_EQ(delivery->currentIndex(), -1);
    form->hide();
}

// A double click on Label1 turns the piece count on: Stueckzahl appears with 1, LGlascode is
// locked and the tracing tab is hidden. A double click on Stueckzahl turns it back.
TEST_F(OrderEntryForm, DoubleClicksSwitchThePieceCountAndScaleButtonsRescale)
{
    form->show();
    QTest::mouseDClick(form->control(u"Label1"_s), Qt::LeftButton);
    EXPECT_TRUE(form->control(u"Stueckzahl"_s)->isVisible());
    EXPECT_EQ(widget<QLineEdit>(u"Stueckzahl"_s)->text(), u"1"_s);
    EXPECT_FALSE(form->control(u"LGlascode"_s)->isEnabled());
    QTabWidget *pager = widget<QTabWidget>(FormInventory::Pager);
    EXPECT_FALSE(pager->isTabVisible(pager->indexOf(form->control(FormInventory::PGTracing))));
    QTest::mouseDClick(form->control(u"Stueckzahl"_s), Qt::LeftButton);
    EXPECT_TRUE(form->control(u"Label1"_s)->isVisible());
    EXPECT_TRUE(form->control(u"LDurchm"_s)->isEnabled());

    // Read before the first rescale, as the later font size is compared with this one times the
    // scale.
    const double before = form->control(u"kommtext"_s)->font().pointSizeF();
    widget<QPushButton>(u"Button2"_s)->click();
    widget<QPushButton>(u"Button2"_s)->click();
    // Button2 multiplies the scale by 1.1, so two clicks give 1.1 * 1.1 = 1.21.
    EXPECT_NEAR(form->scale(), 1.21, 1e-9);
    EXPECT_NEAR(form->control(u"kommtext"_s)->font().pointSizeF(), before * 1.21, 0.05);
    widget<QPushButton>(u"Button1"_s)->click();
    // Button1 multiplies by 0.9 and does not undo a step of Button2: 1.21 * 0.9 = 1.089, not 1.1.
    EXPECT_NEAR(form->scale(), 1.089, 1e-9);
    form->hide();
}

// Cancel by mode, the Escape key and the window's close asking the same.
TEST_F(OrderEntryForm, CancelKeepsTheEntriesOnNoAndClosesOnYes)
{
    h.state().Modus = 0;
    form->entry().state().Modus = 1;
    form->show();
    c().setText(u"kommtext"_s, u"Kunde Maier"_s);
    // The question is asked while the click is being handled, so its answer has to be waiting
    // already.
    h.box.queueAnswer(MessageBox::No);
    widget<QPushButton>(u"Abbruch"_s)->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(widget<QLineEdit>(u"kommtext"_s)->text(), u"Kunde Maier"_s);
    h.box.queueAnswer(MessageBox::No);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(h.box.shown().size(), 2);
    h.box.queueAnswer(MessageBox::Yes);
    widget<QPushButton>(u"Abbruch"_s)->click();
    EXPECT_FALSE(form->isVisible());

    // Mode 2 closes without a question: no answer is queued, and the count stays at the 3 boxes of
    // mode 1, two answered No and one Yes.
    form->entry().state().Modus = 2;
    form->show();
    widget<QPushButton>(u"Abbruch"_s)->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(h.box.shown().size(), 3);
}

TEST_F(OrderEntryForm, ANewOrderRunsModallyWithTheListsTheSetUpBuilds)
{
    Init::FavList = {{u"200001"_s, u"Gleitsicht Komfort"_s}};
    QStringList seen;
    bool modal = false;
    // NeuEingabemaske() does not return before the form is closed, so the work to do while it is
    // open is handed over first.
    whenModal(form.get(), [&] {
        modal = form->isModal() && form->isVisible();
        QComboBox *right = widget<QComboBox>(u"RGlascode"_s);
        for (int i = 0; i < right->count(); ++i)
            seen.append(right->itemText(i));
        h.box.queueAnswer(MessageBox::Yes);
        // Ends the modal run; without it the call below would go on waiting.
        widget<QPushButton>(u"Abbruch"_s)->click();
    });
    form->NeuEingabemaske(false, false);
    EXPECT_TRUE(modal);
    // Favourites come first, then the -- item, then the catalogue's names in the order
    // namesByName() gives.
    EXPECT_EQ(seen, (QStringList{u"Gleitsicht Komfort"_s, u"--"_s} + OrderEntryCatalogue::namesByName()));
    EXPECT_FALSE(form->isVisible());
}

// One picture per mode in the standard set-up and one per page set-up, kept
// for a reader; also run under Xvfb.
TEST_F(OrderEntryForm, ScreenshotsOfEveryModeAndPageSetUp)
{
    // Empty when the variable is not set. Another run can set it to keep its pictures beside these
    // instead of replacing them.
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    struct Shot
    {
        const char *name;
        quint8 mode;
        bool completeSpectacles, stock;
    };
    const Shot shots[] = {{"mode0", 0, false, false}, {"mode1", 1, false, false}, {"mode2", 2, false, false},
                          {"mode3", 3, false, false}, {"complete-spectacles", 0, true, false},
                          {"stock", 0, false, true}};
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name);
        OrderEntryState &s = form->entry().state();
        // One form serves all the shots, so mode and both flags are set in every pass and nothing
        // carries over from the shot before. They are set ahead of show(), which puts the form up
        // in that state.
        s.Modus = shot.mode;
        s.IsKomplettbrille = shot.completeSpectacles;
        s.IsStock = shot.stock;
        form->show();
        QApplication::processEvents();
        const QImage image = form->grab().toImage();
        // The window title is bound like a control's text, under the name Eingabemaske.
        EXPECT_EQ(form->windowTitle(), c().text(u"Eingabemaske"_s));
        EXPECT_GE(image.width(), 600);
        const QString path = artifactPath(u"orderentry-%1%2.png"_s.arg(QString::fromLatin1(shot.name), suffix));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        form->hide();
    }
}

// The lens page after a lens with order options was chosen: the free
// sheet with the rows the catalogue asks for.
// Leaving a prescription field with a value the lens does not allow keeps
// the lens page in front and the cursor in the field, whether the operator
// moves to the next field or to another page; a good value lets him go.
TEST_F(OrderEntryForm, ABadPrescriptionKeepsTheFieldAndTheLensPage)
{
    enum class Leave { NextField, OtherPage };
    struct Case
    {
        const char *name;
        QString field, typed;
        Leave leave;
        // True when the value must be refused: the cursor stays in the field and the lens page
        // stays in front.
        bool kept;
    };
    // The grid is a quarter: -2.75 is 11 steps and passes, while 1.3 is 5.2 steps and is refused.
    // 2.125 is a whole number of eighths but 8.5 quarters, so it is refused too.
    const Case cases[] = {
        {"sphere off the quarter grid", u"RSphaere"_s, u"1.3"_s, Leave::NextField, true},
        {"sphere off the grid, other page", u"RSphaere"_s, u"1.3"_s, Leave::OtherPage, true},
        {"sphere on the grid", u"RSphaere"_s, u"-2.75"_s, Leave::NextField, false},
        {"cylinder off the grid", u"RZylinder"_s, u"-0.3"_s, Leave::NextField, true},
        {"cylinder on the grid, other page", u"RZylinder"_s, u"-0.5"_s, Leave::OtherPage, false},
        {"addition in eighths", u"RAddition"_s, u"2.125"_s, Leave::OtherPage, true},
        {"axis above 360", u"RAchse"_s, u"361"_s, Leave::NextField, true},
        {"axis not a number", u"RAchse"_s, u"x"_s, Leave::OtherPage, true},
        {"axis", u"RAchse"_s, u"90"_s, Leave::NextField, false},
    };
    auto *pager = widget<QTabWidget>(FormInventory::Pager);
    ASSERT_TRUE(pager);
    QWidget *lensPage = form->control(FormInventory::PGLens);
    QWidget *tracingPage = form->control(FormInventory::PGTracing);
    form->show();
    QApplication::setActiveWindow(form.get());
    // The prescription is checked against the chosen lens, so a lens and its diameter are entered
    // first. Text set by the program does not run the field handlers, so the operator's Exit and
    // Change are raised by hand.
    c().setText(u"RGlascode"_s, u"Einstärken 1.5"_s);
    c().operatorEvent(ControlStore::Event::Exit, u"RGlascode"_s);
    c().setText(u"RDurchm"_s, u"65"_s);
    c().operatorEvent(ControlStore::Event::Change, u"RDurchm"_s);
    // All the cases type into fields of the right side, so moving to this one of the left side is
    // a real change of focus each time.
    QLineEdit *next = widget<QLineEdit>(u"LSphaere"_s);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A case that ended on the tracing page would otherwise leave the next field out of reach.
        pager->setCurrentWidget(lensPage);
        QApplication::processEvents();
        auto *edit = widget<QLineEdit>(k.field);
        ASSERT_TRUE(edit);
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, k.typed);
        if (k.leave == Leave::NextField)
            next->setFocus();
        else
            pager->setCurrentWidget(tracingPage);
        // Runs what is still queued, so that the page and the focus have settled before they are
        // read.
        QApplication::processEvents();
        const QWidget *focused = QApplication::focusWidget();
        if (k.kept) {
            EXPECT_EQ(pager->currentWidget(), lensPage);
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->objectName(), k.field);
        } else {
            EXPECT_EQ(pager->currentWidget(), k.leave == Leave::NextField ? lensPage : tracingPage);
            EXPECT_NE(focused, edit);
        }
        // Having left the field is not enough, as that also holds with the focus nowhere; the
        // cursor must have arrived in the next field.
        if (k.leave == Leave::NextField && !k.kept) {
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->objectName(), u"LSphaere"_s);
        }
        c().setText(k.field, {}); // the next case starts from an empty field
    }
    EXPECT_TRUE(h.box.shown().isEmpty()) << "a failed check shows no message";
    form->hide();
}

TEST(OrderEntryLensPage, ScreenshotAfterALensWithOrderOptions)
{
    // Stands outside the fixture because it needs the QXD catalogue, while the fixture's harness
    // is made with its defaults.
    OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::QXD);
    TEingabemaske form(h.makeContext());
    form.show();
    ControlStore &c = form.entry().controls();
    c.setText(u"RGlascode"_s, u"gleitsicht komfort"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"RGlascode"_s);
    QApplication::processEvents();
    // Typed in lower case, the name must come back in the catalogue's spelling, so the lookup may
    // not depend on case.
    EXPECT_EQ(qobject_cast<QComboBox *>(form.control(u"RGlascode"_s))->currentText(), u"Gleitsicht Komfort"_s);
    EXPECT_TRUE(form.control(u"IndPC_R"_s)->isVisible());
    EXPECT_TRUE(form.control(u"PA_R_HSA_99"_s)->isVisible());
    EXPECT_FALSE(form.control(u"PA_R_VNW_99"_s)->isVisibleTo(&form));
    EXPECT_EQ(qobject_cast<QTabWidget *>(form.control(u"IndPC_R"_s))->currentWidget(), form.control(u"IndPCR_TS99"_s));
    // no box or field of the free sheet shows its own name
    for (QWidget *w : form.control(u"IndPCR_TS99"_s)->findChildren<QWidget *>()) {
        QStringList shown;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            shown << button->text();
        if (auto *label = qobject_cast<QLabel *>(w))
            shown << label->text();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            shown << edit->text() << edit->placeholderText();
        // Widgets without an object name are passed over: an empty name would match any empty text
        // or placeholder.
        EXPECT_FALSE(!w->objectName().isEmpty() && shown.contains(w->objectName())) << w->objectName().toStdString();
    }
    EXPECT_TRUE(form.grab().toImage().save(artifactPath(u"orderentry-lens-tab99.png"_s)));
    form.hide();
}

} // namespace
