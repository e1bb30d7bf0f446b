#include "WidgetsWhenShown.h"

#include "FakeMessageBox.h"
#include "FormsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A small form whose widgets are made late: its value lives in the form,
// its edit is made from it, and its handler works on the value whether the
// edit is there or not.
class LateForm : public QDialog
{
public:
    explicit LateForm(bool breaks = false)
    {
        setObjectName(u"TLateForm"_s);
        setWindowTitle(u"Späte Maske"_s);
        m_widgets = new WidgetsWhenShown(this, [this, breaks] {
            ++makings;
            if (breaks)
                throw std::runtime_error("the designer form TLateForm.ui is missing");
            auto *layout = new QVBoxLayout(this);
            edit = new QLineEdit(value, this);
            edit->setObjectName(u"Edit1"_s);
            layout->addWidget(edit);
            connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) { value = text; });
        });
    }

    // the form's handler: the value is the form's, the edit shows it if made
    void setValue(const QString &text)
    {
        value = text;
        if (m_widgets->made())
            edit->setText(text);
    }
    bool makeWidgets() { return m_widgets->ensure(); }

    QString value = u"48,5"_s;
    QLineEdit *edit = nullptr;
    int makings = 0;

private:
    WidgetsWhenShown *m_widgets;
};

// Made with the form's first show, not before; the edit then shows what the
// form held before it existed, the operator's typing reaches the form, and
// the widgets are made once however often the form is shown again.
TEST(WidgetsWhenShown, AreMadeAtTheFirstShowFromTheFormsValues)
{
    LateForm form;
    form.setValue(u"50,0"_s);
    QCoreApplication::sendPostedEvents(); // the event loop's pass after the form was made
    QCoreApplication::processEvents();
    EXPECT_EQ(form.makings, 0);
    EXPECT_EQ(form.findChild<QLineEdit *>(u"Edit1"_s), nullptr);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.makings, 1);
    ASSERT_TRUE(form.edit);
    EXPECT_TRUE(form.edit->isVisible()) << "shown with the form, not after the next events";
    EXPECT_EQ(form.edit->text(), u"50,0"_s);
    form.setValue(u"52,0"_s);
    EXPECT_EQ(form.edit->text(), u"52,0"_s);
    form.edit->selectAll();
    QTest::keyClicks(form.edit, u"46"_s);
    EXPECT_EQ(form.value, u"46"_s);

    form.hide();
    form.show();
    EXPECT_TRUE(form.makeWidgets());
    EXPECT_EQ(form.makings, 1);
    EXPECT_EQ(form.findChildren<QLineEdit *>().size(), 1);
}

// The form's code may need the widgets before the form is shown: they are
// made then, and the first show does not make them again.
TEST(WidgetsWhenShown, AreMadeWhenTheFormsCodeAsksBeforeTheShow)
{
    LateForm form;
    EXPECT_TRUE(form.makeWidgets());
    ASSERT_TRUE(form.edit);
    EXPECT_EQ(form.edit->text(), u"48,5"_s);
    form.show();
    EXPECT_EQ(form.makings, 1);
    EXPECT_TRUE(form.edit->isVisible());
}

// A maker that sizes the form as a designer form does: a size the caller
// gave the form before its widgets existed holds, as it did when the
// designer form was set up with the form; without one the maker's holds.
TEST(WidgetsWhenShown, ASizeGivenBeforeTheWidgetsHoldsOverTheMakersOwn)
{
    const auto sizedLater = [](QDialog &form) {
        return new WidgetsWhenShown(&form, [&form] {
            new QVBoxLayout(&form);
            form.resize(320, 200); // as setupUi sets the designer form's geometry
        });
    };
    QDialog resized;
    WidgetsWhenShown *widgets = sizedLater(resized);
    resized.resize(480, 300);
    ASSERT_TRUE(widgets->ensure());
    EXPECT_EQ(resized.size(), QSize(480, 300));

    QDialog asDesigned;
    ASSERT_TRUE(sizedLater(asDesigned)->ensure());
    EXPECT_EQ(asDesigned.size(), QSize(320, 200));
}

// Widgets that cannot be made: the operator is told once what failed, the
// form shows the message in their place, its handlers go on without them,
// and the program's other windows keep working.
TEST(WidgetsWhenShown, ThatCannotBeMadeAreReportedAndTheProgramGoesOn)
{
    FakeMessageBox boxes;
    QMainWindow mainWindow;
    auto *button = new QPushButton(u"Neuer Auftrag"_s);
    mainWindow.setCentralWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    mainWindow.show();
    LateForm form(true);

    form.resize(420, 160);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().isEmpty(); }, waitCeilingMs()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Warning);
    EXPECT_EQ(boxes.shown()[0].caption, u"Späte Maske"_s);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"TLateForm.ui is missing"_s)) << boxes.shown()[0].text.toStdString();
    auto *message = form.findChild<QLabel *>(u"WidgetsNotMade"_s);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), boxes.shown()[0].text);
    saveScreenshot(&form, u"WidgetsNotMade"_s);

    form.setValue(u"50,0"_s);
    EXPECT_EQ(form.value, u"50,0"_s);
    EXPECT_FALSE(form.makeWidgets());
    form.hide();
    form.show();
    EXPECT_EQ(form.makings, 1) << "a failed making is not tried at every show";
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 1);
    form.close();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace
