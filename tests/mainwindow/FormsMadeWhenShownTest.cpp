// The forms that CreateForms makes at the program's start exist from then
// on, but the widgets of the costly ones are made when each is first shown:
// then they show what the form held, and work as before.
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "MainWindowFixture.h"
#include "TEingabemaskeHW.h"
#include "TKonfigurationNORVA.h"
#include "TORVEX.h"
#include "THauptform.h"
#include "TValuePicker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using FormsMadeWhenShown = FormsFixture;

TEST_F(FormsMadeWhenShown, TheirWidgetsComeWithTheFirstShowing)
{
    ASSERT_TRUE(KonfigurationNORVA && ORVEX && DptEntry && AxeEntry);
    QCoreApplication::sendPostedEvents(); // the program's event loop has run
    QCoreApplication::processEvents();
    EXPECT_EQ(KonfigurationNORVA->findChild<QPushButton *>(u"OK"_s), nullptr);
    EXPECT_EQ(ORVEX->BT_TakeData, nullptr);
    EXPECT_EQ(DptEntry->AdvStringGrid1, nullptr);
    EXPECT_EQ(AxeEntry->AdvStringGrid1, nullptr);
    auto *goods = static_cast<TEingabemaskeHW *>(Hauptform->findChild<QDialog *>(u"TEingabemaskeHW"_s));
    ASSERT_TRUE(goods);
    EXPECT_EQ(goods->AdvStringGrid1, nullptr);

    // the configuration dialog from its tool-bar button: filled from ZK4.INI,
    // at its designer form's width
    Init::IniFile->WriteString(u"MAIN"_s, u"Alter"_s, u"21"_s);
    struct Seen
    {
        QString age;
        int width = 0;
        bool okEnabled = false;
    };
    auto seen = std::make_shared<Seen>();
    whenModal(KonfigurationNORVA, [seen] {
        if (auto *age = KonfigurationNORVA->findChild<QLineEdit *>(u"Alter"_s))
            seen->age = age->text();
        seen->width = KonfigurationNORVA->width();
        if (auto *ok = KonfigurationNORVA->findChild<QPushButton *>(u"OK"_s))
            seen->okEnabled = ok->isEnabled();
        saveScreenshot(KonfigurationNORVA, artifactPath(u"configuration-made-when-shown.png"_s));
        KonfigurationNORVA->findChild<QPushButton *>(u"Cancel"_s)->click();
    });
    Hauptform->button(u"AdvGlowButton081"_s)->click();
    EXPECT_EQ(seen->age, u"21"_s);
    EXPECT_GE(seen->width, 760);
    EXPECT_TRUE(seen->okEnabled);

    // the measurements window from its tool-bar button
    auto shownOnlyForLooking = std::make_shared<bool>(false);
    whenModal(ORVEX, [shownOnlyForLooking] {
        *shownOnlyForLooking = ORVEX->BT_Cancel && ORVEX->BT_Cancel->isVisible() && !ORVEX->BT_TakeData->isVisible();
        ORVEX->BT_Cancel->click();
    });
    Hauptform->button(u"AdvGlowButton112"_s)->click();
    EXPECT_TRUE(*shownOnlyForLooking);
    EXPECT_TRUE(Hauptform->isVisible());
}

// The dialogs whose designer forms are set up late, from their tool-bar
// buttons: each shows its controls when first shown.
TEST_F(FormsMadeWhenShown, DesignerFormsSetUpLateShowWholeFromTheToolBar)
{
    const auto window = [](const QString &name) -> QDialog * {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name)
                return qobject_cast<QDialog *>(top);
        }
        return nullptr;
    };
    struct Case
    {
        const char16_t *button;
        const char16_t *dialog;
        const char16_t *control; // one of its designer form's controls
        const char16_t *screenshot;
    };
    const Case cases[] = {
        {u"AdvGlowButton042", u"FrameDB", u"ListBox1", u"framedb-made-when-shown.png"},
        {u"AdvGlowButton131", u"TTANInfos", u"TANTree", u"tan-information-made-when-shown.png"},
        {u"AdvGlowButton091", u"PeripherieConfig", u"Modell", u"peripherals-made-when-shown.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.dialog).toStdString());
        QDialog *dialog = window(QString::fromUtf16(c.dialog));
        ASSERT_TRUE(dialog);
        const QString control = QString::fromUtf16(c.control);
        EXPECT_EQ(dialog->findChild<QWidget *>(control), nullptr) << "not made before its first showing";
        auto shown = std::make_shared<bool>(false);
        const QString screenshot = QString::fromUtf16(c.screenshot);
        whenModal(dialog, [dialog, control, shown, screenshot] {
            QWidget *widget = dialog->findChild<QWidget *>(control);
            *shown = widget && widget->isVisible();
            saveScreenshot(dialog, artifactPath(screenshot));
            dialog->reject();
        });
        Hauptform->button(QString::fromUtf16(c.button))->click();
        EXPECT_TRUE(*shown);
    }
}

} // namespace
