/*
 * Edits the connection settings kept in Init::IniFile. Each showing loads them into the fields; OK
 * and Testen both go through StoreSettings, which gathers the fields with fromFields and writes
 * them back. OK then closes the dialog, while Testen keeps it open, runs the connection test and
 * puts its lines into Memo1. The choice between RadioButton1 and RadioButton2 decides which group
 * of fields can be edited.
 */
#include "TWebConfig.h"

#include "DialUp.h"
#include "Init.h"
#include "IoError.h"
#include "MessageBox.h"
#include "TIniFile.h"
#include "Translations.h"
#include "ui_TWebConfig.h"
#include "WidgetsWhenShown.h"

using namespace Qt::StringLiterals;

TWebConfig::TWebConfig(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TWebConfig>())
{
    setObjectName(u"TWebConfig"_s);
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        connect(ui->RadioButton1, &QRadioButton::clicked, this, &TWebConfig::RadioButtonClick);
        connect(ui->RadioButton2, &QRadioButton::clicked, this, &TWebConfig::RadioButtonClick);
        connect(ui->Button1, &QPushButton::clicked, this, &TWebConfig::Button1Click);
        connect(ui->OK, &QPushButton::clicked, this, &TWebConfig::OKClick);
        connect(ui->Testen, &QPushButton::clicked, this, &TWebConfig::TestenClick);
        connect(ui->Abbruch, &QPushButton::clicked, this, &TWebConfig::reject);
    });
}

TWebConfig::~TWebConfig() = default;

void TWebConfig::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TWebConfig::showEvent(QShowEvent *event)
{
    GetTranslations();
    LoadSettings();
    QDialog::showEvent(event);
}

void TWebConfig::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"WEBCFG_CAPTION"_s));
    ui->GroupBox1->setTitle(GetTranslation(u"WEBCFG_GB01"_s));
    ui->RadioButton1->setText(GetTranslation(u"WEBCFG_RB01"_s));
    ui->RadioButton2->setText(GetTranslation(u"WEBCFG_RB02"_s));
    ui->Label001->setText(GetTranslation(u"WEBCFG_LBL001"_s));
    ui->CheckBox1->setText(GetTranslation(u"WEBCFG_CHK01"_s));
    ui->OK->setText(GetTranslation(u"WEBCFG_BT01"_s));
    ui->Testen->setText(GetTranslation(u"WEBCFG_BT02"_s));
    ui->Abbruch->setText(GetTranslation(u"WEBCFG_BT03"_s));
}

// With dial-up set, the proxy and firewall fields keep what they hold.
void TWebConfig::LoadSettings()
{
    if (!m_widgets->ensure())
        return;
    if (!Init::IniFile)
        return;
    // Starts from what the fields hold now, so a value that load leaves alone is not lost from the
    // form.
    WebConnectionSettings settings = fromFields();
    settings.load(*Init::IniFile);
    (settings.direct ? ui->RadioButton1 : ui->RadioButton2)->setChecked(true);
    // setChecked does not emit clicked, so RadioButtonClick is not called and the fields have to
    // be switched here.
    setFieldsEnabled(settings.direct);
    if (settings.direct) {
        ui->PXServer->setText(settings.proxyServer);
        ui->PXPort->setText(settings.proxyPort);
        ui->FWYes->setChecked(settings.firewall);
        ui->FWUserID->setText(settings.firewallUser);
        ui->FWPassword->setText(settings.firewallPassword);
    } else {
        ui->DIALIN->setText(settings.dialEntry);
    }
    ui->CheckBox1->setChecked(settings.passive);
}

// Reads the disabled fields too, so the values of the connection type not chosen are handed on as
// well. The widgets must exist; the callers ensure them first.
WebConnectionSettings TWebConfig::fromFields() const
{
    WebConnectionSettings settings;
    settings.direct = ui->RadioButton1->isChecked();
    settings.dialEntry = ui->DIALIN->text();
    settings.passive = ui->CheckBox1->isChecked();
    settings.proxyServer = ui->PXServer->text();
    settings.proxyPort = ui->PXPort->text();
    settings.firewall = ui->FWYes->isChecked();
    settings.firewallUser = ui->FWUserID->text();
    settings.firewallPassword = ui->FWPassword->text();
    return settings;
}

// True only when the settings were written. A missing ini file gives false without a message; a
// failed write is logged and shown to the user.
bool TWebConfig::StoreSettings()
{
    if (!m_widgets->ensure() || !Init::IniFile)
        return false;
    try {
        fromFields().store(*Init::IniFile);
        return true;
    } catch (const IoError &e) {
        WriteLogAlways(u"WebConfig"_s, e.message());
        MessageBox::warning(windowTitle(), e.message());
        return false;
    }
}

// With direct true the proxy and firewall fields can be edited and DIALIN and Button1 cannot; with
// false it is the other way round.
void TWebConfig::setFieldsEnabled(bool direct)
{
    for (QWidget *field :
        std::initializer_list<QWidget *> { ui->PXServer, ui->PXPort, ui->FWYes, ui->FWUserID, ui->FWPassword })
        field->setEnabled(direct);
    ui->DIALIN->setEnabled(!direct);
    ui->Button1->setEnabled(!direct);
}

void TWebConfig::RadioButtonClick()
{
    if (!m_widgets->ensure())
        return;
    // The slot serves both radio buttons, so it asks for the resulting choice, not for the one
    // clicked.
    setFieldsEnabled(ui->RadioButton1->isChecked());
}

void TWebConfig::Button1Click()
{
    if (!m_widgets->ensure())
        return;
    QString entry;
    QString why;
    // When no entry comes back, DIALIN keeps its text and the reason goes to the log.
    if (DialUp::ChooseEntry(&entry, &why))
        ui->DIALIN->setText(entry);
    else
        WriteLogAlways(u"WebConfig"_s, why);
}

void TWebConfig::OKClick()
{
    // If storing fails, the dialog stays open and the input can be corrected or tried again.
    if (StoreSettings())
        accept();
}

void TWebConfig::TestenClick()
{
    // The settings are stored before the test, so a later Abbruch does not bring the old ones
    // back.
    if (m_testing || !StoreSettings())
        return;
    // Disabling the buttons is not enough: Escape and the title bar also lead to reject, which
    // this flag holds off until the test is over.
    m_testing = true;
    for (QPushButton *button : { ui->OK, ui->Testen, ui->Abbruch })
        button->setEnabled(false);
    m_test.run([this](const QString &line) { ui->Memo1->appendPlainText(line); });
    for (QPushButton *button : { ui->OK, ui->Testen, ui->Abbruch })
        button->setEnabled(true);
    m_testing = false;
}

// The dialog stays open while the test runs.
void TWebConfig::reject()
{
    if (!m_testing)
        QDialog::reject();
}
