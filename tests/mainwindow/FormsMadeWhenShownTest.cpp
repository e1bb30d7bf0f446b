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
#include "TDigitize.h"
#include "TEasyRekla.h"
#include "TExport.h"
#include "TGlasberatung.h"
#include "TGlasfilter.h"
#include "TImport.h"
#include "TImportOrder.h"
#include "TImportShapeFile.h"
#include "TInfoImport.h"
#include "TLensSelector.h"
#include "TLoeschen.h"
#include "TMoreCalcData.h"
#include "TOUpdate.h"
#include "TPreisinformation.h"
#include "TSplashNorva.h"
#include "TVersionhistory.h"
#include "Tb2bimport.h"
#include "Translations.h"
#include "EasyReklaList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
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

// The rest of the forms made at start, from the costliest: none has its
// widgets after the start; each is whole at its first showing and shows
// what was set on it before; a handler called before any showing acts as
// it did when the widgets came with the form.
TEST_F(FormsMadeWhenShown, TheOtherFormsAreWholeAtTheirFirstShowing)
{
    QCoreApplication::sendPostedEvents(); // the program's event loop has run
    QCoreApplication::processEvents();
    auto *exportForm = static_cast<QDialog *>(Export);
    struct Case
    {
        QDialog *dialog;
        const char16_t *control; // one of its widgets
        // set on the form before its first showing (or nothing)
        std::function<void()> before;
        // looked at while it is shown; nullptr: not shown here (its showing
        // starts a run against a peer)
        std::function<void()> shown;
    };
    const Case cases[] = {
        {Glasberatung, u"ListBox1",
         [] {
             // what the order entry does before it shows the advisor
             ASSERT_TRUE(Glasberatung->ensureWidgets());
             Glasberatung->Modus = 1;
             Glasberatung->RSphaere->setText(u"-3,00"_s);
         },
         [] {
             EXPECT_EQ(Glasberatung->RSphaere->text(), u"-3,00"_s);
             EXPECT_EQ(Glasberatung->windowTitle(), GetTranslation(u"ADVISOR_CAPTION"_s));
             EXPECT_EQ(Glasberatung->Material->count(), 2);
         }},
        {SplashNorva, u"Label2", nullptr,
         [] {
             // the texts its creation read
             EXPECT_EQ(SplashNorva->label(2)->text(), u"Version 3.0 - Build "_s + Init::BuildDate);
             EXPECT_EQ(SplashNorva->windowTitle(), u"Quarvex 3 : CONNECT"_s);
             EXPECT_EQ(SplashNorva->size(), QSize(819, 615));
         }},
        {LensSelector, u"ComboBox1", nullptr,
         [] {
             // the caption of its creation, not the designer form's
             EXPECT_EQ(LensSelector->windowTitle(), GetTranslation(u"LENSFILTER_CAPTION"_s));
             EXPECT_EQ(LensSelector->findChild<QComboBox *>(u"ComboBox1"_s)->count(), 5);
         }},
        {Digitize, u"Image1", nullptr,
         [] {
             EXPECT_TRUE(Digitize->windowState().testFlag(Qt::WindowMaximized));
             EXPECT_EQ(Digitize->findChild<QLineEdit *>(u"BoxingAED"_s)->text(), u"0.0"_s);
         }},
        {Preisinformation, u"RGlas", [] { Preisinformation->label(u"RGlas"_s)->setText(u"59,00"_s); },
         [] {
             EXPECT_EQ(Preisinformation->label(u"RGlas"_s)->text(), u"59,00"_s);
             EXPECT_EQ(Preisinformation->OK->text(), GetTranslation(u"PRICES_BT01"_s));
         }},
        {Import, u"BTUpStandardOnline", [] { Import->setModus(0); },
         [] { EXPECT_TRUE(Import->findChild<QPushButton *>(u"BTClose"_s)->isEnabled()); }},
        {EasyRekla, u"ListBox1", nullptr, nullptr},
        {ImportShapeFile, u"ShapeListBox", nullptr,
         [] {
             EXPECT_EQ(ImportShapeFile->findChild<QPushButton *>(u"BtImportShape"_s)->text(),
                       GetTranslation(u"SHAPEIMPORT_BT01"_s));
         }},
        {exportForm, u"Memo1", nullptr,
         [] { EXPECT_EQ(Export->findChild<QLabel *>(u"Label1"_s)->text(), GetTranslation(u"EXPORT_LABEL1"_s)); }},
        {Loeschen, u"ComboBox1", nullptr, [] { EXPECT_EQ(Loeschen->ComboBox1->count(), 4); }},
        {ImportOrder, u"EdFilename", nullptr,
         [] { EXPECT_EQ(ImportOrder->windowTitle(), GetTranslation(u"IMPORD_CAPTION"_s)); }},
        {Glasfilter, u"CBOrganisch",
         [] { Glasfilter->setBoxes({false, true, true, true, true, true, true, true, false}); },
         [] {
             EXPECT_FALSE(Glasfilter->findChild<QCheckBox *>(u"CBOrganisch"_s)->isChecked());
             EXPECT_TRUE(Glasfilter->findChild<QCheckBox *>(u"CBMineralisch"_s)->isChecked());
             EXPECT_FALSE(Glasfilter->findChild<QCheckBox *>(u"CBOffice"_s)->isChecked());
         }},
        {InfoImport, u"GetData", nullptr, nullptr},
        {b2bimport, u"BitBtn2", nullptr, nullptr},
        {OUpdate, u"Memo1", nullptr, nullptr},
        {Versionhistory, u"Memo1", nullptr,
         [] { EXPECT_TRUE(Versionhistory->Memo1->toPlainText().startsWith(Init::BuildDate)); }},
        {MoreCalcData, u"Memo1", nullptr,
         [] { EXPECT_TRUE(QFontInfo(MoreCalcData->Memo1->font()).fixedPitch()); }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.dialog);
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        EXPECT_EQ(c.dialog->findChild<QWidget *>(QString::fromUtf16(c.control)), nullptr)
            << "not made by the program's start";
    }
    for (const Case &c : cases) {
        if (!c.shown)
            continue;
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        if (c.before)
            c.before();
        QDialog *dialog = c.dialog;
        const QString control = QString::fromUtf16(c.control);
        auto visible = std::make_shared<bool>(false);
        whenModal(dialog, [dialog, control, visible, shown = c.shown] {
            QWidget *widget = dialog->findChild<QWidget *>(control);
            *visible = widget && widget->isVisible();
            shown();
            saveScreenshot(dialog, artifactPath(u"made-when-shown-"_s + dialog->objectName() + u".png"_s));
            dialog->reject();
        });
        dialog->exec();
        EXPECT_TRUE(*visible);
    }
}

// Handlers and accessors of those forms called before any showing: they
// act as with widgets made with the form, which are made for them.
TEST_F(FormsMadeWhenShown, TheirHandlersBeforeAnyShowingActAsBefore)
{
    // the about window's timer ends an about window never shown
    SplashNorva->Timer1Timer();
    EXPECT_FALSE(SplashNorva->isVisible());

    // nothing chosen in an empty list
    LensSelector->SelectedItem = u"Bifokal 28"_s;
    LensSelector->BTSelectClick();
    EXPECT_EQ(LensSelector->SelectedItem, QString());

    // a new drawing: the box fields are empty and nothing is taken over
    Digitize->BTNewClick();
    EXPECT_FALSE(Digitize->result().hasShape);
    EXPECT_EQ(Digitize->capture().count(), 0);
    EXPECT_EQ(Digitize->findChild<QLineEdit *>(u"PDRED"_s)->text(), u"0.0"_s);

    // the filter's boxes as its designer form sets them
    Glasfilter->SetzenClick();
    EXPECT_TRUE(Glasfilter->Organisch && Glasfilter->Mineralisch && Glasfilter->Office);

    // the remarks offered before the service was asked
    ASSERT_TRUE(EasyRekla->ensureWidgets());
    QStringList remarks;
    for (int i = 0; i < EasyRekla->ListBox1->count(); ++i)
        remarks << EasyRekla->ListBox1->item(i)->text();
    EXPECT_EQ(remarks, EasyReklaList::BuiltInRemarks());

    // no set chosen: nothing deleted, nothing asked
    const int asked = int(box.shown().size());
    Loeschen->BitBtn1Click();
    EXPECT_EQ(int(box.shown().size()), asked);

    // the splash's pictures: the built-in one on the Norva brand without LOGO.JPG
    EXPECT_TRUE(SplashNorva->image(5)->isVisibleTo(SplashNorva));
    EXPECT_FALSE(SplashNorva->image(5)->pixmap().isNull());
}

} // namespace
