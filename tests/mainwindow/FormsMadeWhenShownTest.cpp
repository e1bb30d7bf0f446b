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
#include "TFassungssuche.h"
#include "TMakeCF.h"
#include "TOnlineVali.h"
#include "TShapeDB.h"
#include "TUpdateCheck.h"
#include "TWebConfig.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>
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
        {u"AdvGlowButton082", u"TWebConfig", u"RadioButton1", u"web-config-made-when-shown.png"},
        {u"AdvGlowButton141", u"TFavList", u"ListBox1", u"favourites-made-when-shown.png"},
        {u"AdvGlowButton062", u"TGlasinformation", u"ComboBox2", u"lens-information-made-when-shown.png"},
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

// The order entry's dialogs whose widgets are made late: none is made by
// the start, and each is whole at its first showing.
TEST_F(FormsMadeWhenShown, TheOrderEntrysDialogsAreMadeWithTheirFirstShowing)
{
    QCoreApplication::sendPostedEvents(); // the program's event loop has run
    QCoreApplication::processEvents();
    struct Case
    {
        QDialog *dialog;
        const char16_t *control; // one of its widgets
        const char16_t *screenshot;
    };
    const Case cases[] = {
        {ShapeDB, u"ListBox1", u"shape-db-made-when-shown.png"},
        {Fassungssuche, u"Ergebnisse", u"frame-search-made-when-shown.png"},
        {OnlineVali, u"Memo1", u"online-validation-made-when-shown.png"},
        {MakeCFDialog, u"TreeView1", nullptr},
        {UpdateCheckWindow, u"Btn01", nullptr},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.dialog);
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        EXPECT_EQ(c.dialog->findChild<QWidget *>(QString::fromUtf16(c.control)), nullptr)
            << "not made by the program's start";
    }
    // the dialogs that show without the supplier's services (the convert
    // dialog and the update check have tests of their own with them)
    for (const Case &c : cases) {
        if (!c.screenshot)
            continue;
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        QDialog *dialog = c.dialog;
        const QString control = QString::fromUtf16(c.control);
        const QString screenshot = QString::fromUtf16(c.screenshot);
        auto shown = std::make_shared<bool>(false);
        whenModal(dialog, [dialog, control, shown, screenshot] {
            QWidget *widget = dialog->findChild<QWidget *>(control);
            *shown = widget && widget->isVisible();
            saveScreenshot(dialog, artifactPath(screenshot));
            dialog->reject();
        });
        dialog->exec();
        EXPECT_TRUE(*shown);
    }
    OnlineVali->Timer1->stop(); // the validation its showing starts is not this test's

}

// A handler called before the form was ever shown works as when the form's
// widgets were made with it: they are made for it on the way.
TEST_F(FormsMadeWhenShown, HandlersCalledBeforeTheFirstShowingWorkAsAfter)
{
    Fassungssuche->Selected = u"Bella"_s;
    Fassungssuche->AbbruchClick();
    EXPECT_EQ(Fassungssuche->Selected, u"CANCEL"_s);
    Fassungssuche->Selected.clear();
    Fassungssuche->OKClick();
    EXPECT_EQ(Fassungssuche->Selected, QString()) << "nothing chosen in the empty result list";

    // the designer form's fields as they stand (direct connection, no
    // proxy, active FTP) are stored, as when its widgets were made with it
    Init::IniFile->WriteString(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    Init::IniFile->WriteString(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    WebConfig->OKClick();
    EXPECT_EQ(Init::IniFile->ReadString(u"MAIN"_s, u"WebDial"_s, QString()), u"DIRECT"_s);
    EXPECT_EQ(Init::IniFile->ReadString(u"MAIN"_s, u"FTPMode"_s, QString()), u"Active"_s);
    EXPECT_TRUE(WebConfig->findChild<QRadioButton *>(u"RadioButton1"_s)) << "made for the handler";
    EXPECT_FALSE(WebConfig->isVisible());
}

} // namespace
