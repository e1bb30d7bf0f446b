// Widgets of the order-entry form that are made after the form: they show
// what the form's state held before they existed, and the form's rules run
// the same whether a widget is there or not.
#include "ControlBinder.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "LazyComboBox.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every control of the form made, its pages' as well.
void makeEveryControl(TEingabemaske &form)
{
    for (const QString &name : form.entry().controls().names())
        form.control(name);
}

class LateWidgets : public ::testing::Test
{
protected:
    OrderEntryHarness h;
    std::unique_ptr<TEingabemaske> form = std::make_unique<TEingabemaske>(h.makeContext());

    ControlStore &c() { return form->entry().controls(); }
};

// The form is filled; then its state changes; then a widget is made for a
// control: it shows the entry as it stands, and the operator's typing and
// clicks on it run the entry's handlers.
TEST_F(LateWidgets, AWidgetMadeLateShowsWhatItsEntryHeldAndRunsItsHandlers)
{
    int changes = 0, clicks = 0;
    c().define(u"kommtextChange"_s, [&] { ++changes; });
    c().on(ControlStore::Event::Change, u"kommtext"_s, u"kommtextChange"_s);
    c().define(u"RMDMClick"_s, [&] { ++clicks; });
    c().on(ControlStore::Event::Click, u"RMDM"_s, u"RMDMClick"_s);
    c().setText(u"kommtext"_s, u"vom Programm"_s);
    c().setEnabled(u"kommtext"_s, false);
    c().setChecked(u"RMDM"_s, true);
    c().setVisible(u"RMDM"_s, false);
    c().setItems(u"TANCode"_s, {u"SOMMER"_s, u"WINTER"_s});
    c().setIndex(u"TANCode"_s, 1);
    ASSERT_EQ(clicks, 1) << "the program's check runs the click without a widget";

    QWidget host; // the late widgets' parent, so that none is a window of its own
    auto *edit = new QLineEdit(&host);
    auto *box = new QCheckBox(&host);
    auto *list = new QComboBox(&host);
    form->binder().bind(u"kommtext"_s, edit);
    form->binder().bind(u"RMDM"_s, box);
    form->binder().bind(u"TANCode"_s, list);

    EXPECT_EQ(edit->text(), u"vom Programm"_s);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isHidden());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), u"WINTER"_s);
    EXPECT_EQ(changes, 0) << "filling a widget is the program's, not the operator's";
    EXPECT_EQ(clicks, 1);

    c().setEnabled(u"kommtext"_s, true);
    c().setVisible(u"RMDM"_s, true);
    host.show();
    QTest::keyClicks(edit, u"!"_s);
    EXPECT_EQ(c().text(u"kommtext"_s), u"vom Programm!"_s);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_FALSE(c().checked(u"RMDM"_s));
    EXPECT_EQ(clicks, 2);
}

// A page's controls are made when the page is first shown: the lens page
// with the form, another page when it is chosen, a sheet when its tab is.
// Each shows what the state held before it existed, at once, and the
// operator's typing on it runs the entry's handlers.
TEST_F(LateWidgets, APageMakesItsControlsWhenFirstShown)
{
    const auto made = [this](const QString &name) { return form->binder().widget(name) != nullptr; };
    EXPECT_TRUE(made(u"kommtext"_s)) << "the header is made with the form";
    EXPECT_TRUE(made(FormInventory::PGTracing)) << "the pages themselves too";
    for (const QString &name : {u"RSphaere"_s, u"IndPC_R"_s, u"Edit1"_s, u"FrameMaterial"_s, u"AdvStringGrid1"_s}) {
        EXPECT_FALSE(made(name)) << name.toStdString();
        EXPECT_EQ(form->findChild<QWidget *>(name), nullptr) << name.toStdString();
    }

    form->resize(902, 646);
    form->show();
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(made(u"RSphaere"_s)) << "the lens page is shown with the form";
    EXPECT_TRUE(form->control(u"RSphaere"_s)->isVisible());
    EXPECT_FALSE(made(u"Edit1"_s)) << "the tracing page is not shown yet";

    int changes = 0;
    c().define(u"Edit1Change"_s, [&] { ++changes; });
    c().on(ControlStore::Event::Change, u"Edit1"_s, u"Edit1Change"_s);
    c().setText(u"Edit1"_s, u"48,5"_s);
    c().setEnabled(u"GBFrameData"_s, true);
    c().setEnabled(u"Edit1"_s, true);
    c().setEnabled(u"Edit2"_s, false);
    c().setItems(u"FrameMaterial"_s, {u"Metall"_s, u"Kunststoff"_s, u"Nylor"_s});
    c().setIndex(u"FrameMaterial"_s, 2);
    c().setVisible(u"GBNylorOptions"_s, false);
    c().setChecked(u"EdgingPolish"_s, true);

    c().setVisible(FormInventory::PGTracing, true);
    c().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
    ASSERT_TRUE(made(u"Edit1"_s));
    auto *edit = qobject_cast<QLineEdit *>(form->control(u"Edit1"_s));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible()) << "shown with its page, not after the next events";
    EXPECT_EQ(edit->text(), u"48,5"_s);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(form->control(u"Edit2"_s)->isEnabled());
    auto *material = qobject_cast<QComboBox *>(form->control(u"FrameMaterial"_s));
    ASSERT_TRUE(material);
    EXPECT_EQ(material->count(), 3);
    EXPECT_EQ(material->currentText(), u"Nylor"_s);
    EXPECT_FALSE(form->control(u"GBNylorOptions"_s)->isVisibleTo(form.get()));
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form->control(u"EdgingPolish"_s))->isChecked());
    EXPECT_FALSE(made(u"AdvStringGrid1"_s)) << "the stock page is still not shown";
    EXPECT_EQ(changes, 0);
    edit->setFocus();
    QTest::keyClicks(edit, u"0"_s);
    EXPECT_EQ(c().text(u"Edit1"_s), u"48,50"_s);
    EXPECT_EQ(changes, 1);

    // a sheet's fields are made when its tab is shown
    c().setActivePage(FormInventory::Pager, FormInventory::PGLens);
    const QString sheet = SheetName(Side::R, 19);
    EXPECT_FALSE(made(u"RNaehe19"_s));
    c().setText(u"RNaehe19"_s, u"40"_s);
    c().setVisible(u"RNaehe19"_s, true);
    c().setVisible(sheet, true);
    c().setVisible(u"IndPC_R"_s, true);
    c().setActivePage(u"IndPC_R"_s, sheet);
    ASSERT_TRUE(made(u"RNaehe19"_s));
    EXPECT_TRUE(form->control(u"RNaehe19"_s)->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->control(u"RNaehe19"_s))->text(), u"40"_s);
    form->hide();
}

// A control asked for is made with its page, filled from the state, also
// when the page lies in a page not made yet; the scale buttons pressed
// before a page is made size its controls as those made before.
TEST_F(LateWidgets, AControlAskedForIsMadeWithItsPage)
{
    c().setText(u"LNaehe19"_s, u"38"_s);
    c().setVisible(u"LNaehe19"_s, false);
    auto *near = qobject_cast<QLineEdit *>(form->control(u"LNaehe19"_s));
    ASSERT_TRUE(near);
    EXPECT_EQ(near->text(), u"38"_s);
    EXPECT_TRUE(near->isHidden());
    EXPECT_TRUE(form->binder().widget(u"LSphaere"_s)) << "the lens page it lies in";
    EXPECT_FALSE(form->binder().widget(u"LNaehe11"_s)) << "another sheet";

    TEingabemaske early(h.makeContext());
    makeEveryControl(early);
    early.Button2Click();
    form->Button2Click();
    makeEveryControl(*form);
    for (const QString &name : c().names()) {
        SCOPED_TRACE(name.toStdString());
        if (c().entry(name).kind == ControlKind::Action)
            continue; // no widget
        QWidget *before = early.control(name);
        QWidget *after = form->control(name);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->minimumWidth(), before->minimumWidth());
        EXPECT_EQ(after->maximumWidth(), before->maximumWidth());
        EXPECT_DOUBLE_EQ(after->font().pointSizeF(), before->font().pointSizeF());
    }
}

// The same program steps on an order entry without any widget and on the
// form's: the same handlers run in the same order, and every entry ends the same.
TEST_F(LateWidgets, HandlersRunTheSameWithAndWithoutWidgets)
{
    const auto steps = [](OrderEntry &entry) {
        ControlStore &store = entry.controls();
        store.setRecording(true);
        entry.newOrder().prepare(false, false);
        entry.setup().FormShow();
        store.setText(u"RGlascode"_s, u"Einstärken 1.5"_s);
        store.operatorEvent(ControlStore::Event::Exit, u"RGlascode"_s);
        store.setText(u"RDurchm"_s, u"65"_s);
        store.operatorEvent(ControlStore::Event::Change, u"RDurchm"_s);
        store.setText(u"RSphaere"_s, u"-2.75"_s);
        store.operatorEvent(ControlStore::Event::Exit, u"RSphaere"_s);
    };
    steps(*h.entry);
    // the form's pages not made (only its header and bottom have widgets),
    // and a form with every control made
    steps(form->entry());
    TEingabemaske whole(h.makeContext());
    makeEveryControl(whole);
    steps(whole.entry());
    const ControlStore &bare = h.entry->controls();
    for (const ControlStore *shown : {&form->entry().controls(), &whole.entry().controls()}) {
        SCOPED_TRACE(shown == &whole.entry().controls() ? "every control made" : "pages not made");
        EXPECT_EQ(shown->ran(), bare.ran());
        EXPECT_FALSE(bare.ran().isEmpty());
        ASSERT_EQ(shown->names(), bare.names());
        for (const QString &name : bare.names()) {
            SCOPED_TRACE(name.toStdString());
            const ControlEntry &a = bare.entry(name);
            const ControlEntry &b = shown->entry(name);
            EXPECT_EQ(b.text, a.text);
            EXPECT_EQ(b.items, a.items);
            EXPECT_EQ(b.index, a.index);
            EXPECT_EQ(b.checked, a.checked);
            EXPECT_EQ(b.visible, a.visible);
            EXPECT_EQ(b.enabled, a.enabled);
            // (the active page is left out: a shown page control reports its own)
        }
    }
}

// The form's editable lists make their completer when first used and their
// drop-down when it first drops; until then Qt has made neither for them.
// Made late, both work on the items the state gave the list before, as Qt's
// own editable combo box does.
TEST_F(LateWidgets, EditableListsMakeTheirCompleterAndDropDownWhenFirstUsed)
{
    makeEveryControl(*form);
    const QList<LazyComboBox *> lists = form->findChildren<LazyComboBox *>();
    ASSERT_GT(lists.size(), 20);
    for (const LazyComboBox *list : lists) {
        EXPECT_TRUE(list->isEditable()) << list->objectName().toStdString();
        EXPECT_FALSE(list->hasOwnCompleter()) << list->objectName().toStdString();
        EXPECT_FALSE(list->hasPopup()) << list->objectName().toStdString();
    }
    EXPECT_EQ(form->findChildren<QCompleter *>().size(), 1) << "only the lists' shared stand-in";

    // beside Qt's own editable combo box, bound to the other side's list
    const QStringList items = {u"Einstärken 1.5"_s, u"Einstärken 1.6"_s, u"Gleitsicht 1.5"_s};
    auto *reference = new QComboBox;
    reference->setEditable(true);
    form->control(u"LGlascode"_s)->parentWidget()->layout()->addWidget(reference);
    form->binder().bind(u"LGlascode"_s, reference);
    for (const QString &side : {u"RGlascode"_s, u"LGlascode"_s}) {
        c().setItems(side, items);
        c().setText(side, {});
    }
    form->show();

    // the first key makes the completer
    auto *right = qobject_cast<LazyComboBox *>(form->control(u"RGlascode"_s));
    ASSERT_TRUE(right);
    QTest::keyClicks(right->lineEdit(), u"gl"_s);
    QTest::keyClicks(reference->lineEdit(), u"gl"_s);
    EXPECT_TRUE(right->hasOwnCompleter());
    EXPECT_EQ(right->lineEdit()->text(), reference->lineEdit()->text());
    EXPECT_EQ(right->lineEdit()->selectedText(), reference->lineEdit()->selectedText());
    EXPECT_EQ(c().text(u"RGlascode"_s), c().text(u"LGlascode"_s)) << "the typing reached the state";
    // what is typed stays in its order: the state's echo does not put the
    // cursor back to the start between two keys
    EXPECT_TRUE(c().text(u"RGlascode"_s).startsWith(u"gl"_s, Qt::CaseInsensitive))
        << c().text(u"RGlascode"_s).toStdString();
    EXPECT_TRUE(right->lineEdit()->text().startsWith(u"gl"_s, Qt::CaseInsensitive))
        << right->lineEdit()->text().toStdString();
    // entering the field makes it too
    LazyComboBox *other = lists.value(0) == right ? lists.value(1) : lists.value(0);
    QApplication::setActiveWindow(form.get());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(other->hasOwnCompleter());

    EXPECT_FALSE(right->hasPopup());
    right->showPopup();
    EXPECT_TRUE(right->hasPopup());
    EXPECT_TRUE(right->view()->isVisible());
    EXPECT_EQ(right->view()->model()->rowCount(), c().items(u"RGlascode"_s).size());
    EXPECT_EQ(right->view()->minimumWidth(), 300) << "the names are longer than the box";
    right->hidePopup();
    form->hide();
}

} // namespace
