#include "ControlBinder.h"
#include "FormTexts.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"
#include "TEingabemaske.h"
#include "TestSupport.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A click on the box's indicator (the box may be wider than its caption).
void click(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The form with the catalogue's stock single-vision lens (100001) mapped to
// an individual tab: the list behind that mapping is filled by nothing in
// the program, so the test fills it.
class IndividualTabsForm : public ::testing::Test
{
protected:
    OrderEntryHarness h;
    std::unique_ptr<TEingabemaske> form;

    void SetUp() override { form = std::make_unique<TEingabemaske>(h.makeContext()); }
    void TearDown() override
    {
        form.reset();
        Init::IndividualFlagList.clear();
    }

    ControlStore &c() { return form->entry().controls(); }
    template <typename W>
    W *widget(const QString &name)
    {
        W *w = qobject_cast<W *>(form->control(name));
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }

    // Shows the form with the lens on both sides, which brings up the tab.
    void showTab(int tab)
    {
        Init::IndividualFlagList = {{u"100001"_s, tab}};
        form->show();
        QApplication::setActiveWindow(form.get());
        for (const QString &list : {u"RGlascode"_s, u"LGlascode"_s}) {
            c().setText(list, u"Einstärken 1.5"_s);
            c().operatorEvent(ControlStore::Event::Exit, list);
        }
        QApplication::processEvents();
        ASSERT_TRUE(form->control(u"IndPC_R"_s)->isVisible());
        ASSERT_EQ(widget<QTabWidget>(u"IndPC_R"_s)->currentWidget(),
                  form->control(u"IndPCR_TS"_s + QString::number(tab)));
    }
};

// Typing on tab 1: a key at the end of the far value shows on the other
// side at once; at the start the other side gets the old text plus the key
// until leaving mirrors the whole text; a carriage return copies nothing.
TEST_F(IndividualTabsForm, TypingOnTheFirstTabMirrorsWhileTyping)
{
    showTab(1);
    QLineEdit *right = widget<QLineEdit>(u"RFerne"_s);
    QLineEdit *left = widget<QLineEdit>(u"LFerne"_s);
    c().setText(u"RFerne"_s, u"1"_s);
    right->setFocus();
    right->end(false);
    QTest::keyClick(right, Qt::Key_5);
    EXPECT_EQ(right->text(), u"15");
    EXPECT_EQ(left->text(), u"15");

    c().setText(u"RFerne"_s, u"1"_s);
    right->home(false);
    QTest::keyClick(right, Qt::Key_0);
    EXPECT_EQ(right->text(), u"01");
    EXPECT_EQ(c().text(u"RFerne"_s), u"01");
    EXPECT_EQ(left->text(), u"10") << "the start of the text is not mirrored while typing";

    QTest::keyClick(right, Qt::Key_Backspace);
    EXPECT_EQ(right->text(), u"1");
    EXPECT_EQ(left->text(), u"10") << "a backspace puts nothing into the other side";
    QTest::keyClick(right, Qt::Key_0);
    QTest::keyClick(right, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(left->text(), u"01") << "Enter moves on, and leaving mirrors the whole text";
    EXPECT_TRUE(h.box.shown().isEmpty());
    EXPECT_NE(QApplication::focusWidget(), right);

    // the tilt mirrors too; a value outside 0-99 shows the message on leaving
    QLineEdit *tilt = widget<QLineEdit>(u"LInklination"_s);
    c().setText(u"LInklination"_s, u"10"_s);
    tilt->setFocus();
    tilt->end(false);
    QTest::keyClick(tilt, Qt::Key_0);
    EXPECT_EQ(widget<QLineEdit>(u"RInklination"_s)->text(), u"100");
    right->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_ERR20"_s));
    EXPECT_EQ(tilt->text(), u"7");
    EXPECT_EQ(widget<QLineEdit>(u"RInklination"_s)->text(), u"7");
    form->hide();
}

// Real clicks on the boxes of tab 19: exactly one box of a side, both sides
// alike, the fields shown with their boxes; a double click writes the
// inset's default.
TEST_F(IndividualTabsForm, ClicksOnTheBoxesOfTab19)
{
    showTab(19);
    auto *objR = widget<QCheckBox>(u"CBObj19_R"_s);
    auto *insL = widget<QCheckBox>(u"CBInset19_L"_s);
    EXPECT_FALSE(form->control(u"RNaehe19"_s)->isVisible());
    click(objR);
    EXPECT_TRUE(widget<QCheckBox>(u"CBObj19_L"_s)->isChecked());
    EXPECT_TRUE(form->control(u"RNaehe19"_s)->isVisible());
    EXPECT_TRUE(form->control(u"LNaehe19"_s)->isVisible());
    EXPECT_FALSE(form->control(u"LMitte19"_s)->isVisible());

    ASSERT_TRUE(insL->isVisible());
    click(insL);
    EXPECT_TRUE(insL->isChecked());
    EXPECT_TRUE(c().checked(u"CBInset19_L"_s));
    EXPECT_TRUE(widget<QCheckBox>(u"CBInset19_R"_s)->isChecked());
    EXPECT_FALSE(objR->isChecked());
    EXPECT_FALSE(form->control(u"RNaehe19"_s)->isVisible());
    EXPECT_TRUE(form->control(u"RMitte19"_s)->isVisible());

    QLineEdit *inset = widget<QLineEdit>(u"RMitte19"_s);
    QTest::mouseDClick(inset, Qt::LeftButton);
    EXPECT_EQ(inset->text(), u"2.5");
    EXPECT_TRUE(h.box.shown().isEmpty());
    form->hide();
}

// Every control the texts routine feeds shows the key's text in the real
// window, in German and in English; screenshots of the whole form in both.
TEST(OrderEntryTexts, TheWindowShowsTheTextsOfTheLanguage)
{
    for (const QString &language : {u"DE"_s, u"EN"_s}) {
        SCOPED_TRACE(language.toStdString());
        OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, language);
        TEingabemaske form(h.makeContext());
        form.show();
        QApplication::processEvents();
        for (const FormTexts::Target &target : FormTexts::Targets()) {
            const QString expected = h.tr(target.key);
            for (const QString &name : target.controls) {
                QWidget *w = form.control(name);
                ASSERT_TRUE(w) << name.toStdString();
                QString shown;
                if (target.what == FormTexts::Target::What::Hint)
                    shown = w->toolTip();
                else if (target.what == FormTexts::Target::What::Placeholder)
                    shown = qobject_cast<QLineEdit *>(w)->placeholderText();
                else if (auto *label = qobject_cast<QLabel *>(w))
                    shown = label->text();
                else if (auto *button = qobject_cast<QAbstractButton *>(w))
                    shown = button->text();
                else if (auto *group = qobject_cast<QGroupBox *>(w))
                    shown = group->title();
                else if (w == &form)
                    continue; // the caption carries the mode word
                else if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                    shown = tabs->tabText(tabs->indexOf(w));
                EXPECT_EQ(shown, expected) << target.key.toStdString() << " -> " << name.toStdString();
            }
        }
        EXPECT_TRUE(form.windowTitle().startsWith(h.tr(u"INPUT_CAPTION"_s)));
        const QString path = artifactPath(u"orderentry-texts-%1.png"_s.arg(language.toLower()));
        EXPECT_TRUE(form.grab().toImage().save(path)) << path.toStdString();
        // the calculation page too, where the side columns are placed
        form.entry().controls().setActivePage(u"AdvOfficePager1"_s, u"PGCalculation"_s);
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().toImage().save(artifactPath(u"orderentry-texts-calculation-%1.png"_s.arg(language.toLower()))));
        // and an individual tab with its boxes, its labels and the far/near captions
        Init::IndividualFlagList = {{u"100001"_s, 11}};
        ControlStore &c = form.entry().controls();
        c.setActivePage(u"AdvOfficePager1"_s, u"PGLens"_s);
        for (const QString &list : {u"RGlascode"_s, u"LGlascode"_s}) {
            c.setText(list, u"Einstärken 1.5"_s);
            c.operatorEvent(ControlStore::Event::Exit, list);
        }
        c.setChecked(u"CBObj11_R"_s, true);
        QApplication::processEvents();
        EXPECT_EQ(qobject_cast<QCheckBox *>(form.control(u"CBInset11_L"_s))->text(), h.tr(u"INPUT_LBL129"_s));
        EXPECT_TRUE(form.control(u"LNaehe11"_s)->isVisible());
        EXPECT_TRUE(form.grab().toImage().save(artifactPath(u"orderentry-texts-tab11-%1.png"_s.arg(language.toLower()))));
        Init::IndividualFlagList.clear();
        form.hide();
    }
}

} // namespace
