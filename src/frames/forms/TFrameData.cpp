/*
 * Collects the texts that describe a frame and where it is to be stored, and hands the answer back
 * by value. ask() runs the modal loop; showing the dialog makes the widgets, and showEvent() then
 * resets them through FormShow(). BTSaveClick() copies the fields into the public strings and
 * accepts if the required ones are filled, while reject() empties those strings. After an accept,
 * ask() packs the strings and the two check boxes into a FrameDataAnswer.
 */
#include "TFrameData.h"
#include "ui_TFrameData.h"

#include "FormTexts.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QFileDialog>
#include <QShowEvent>

using namespace Qt::StringLiterals;

TFrameData::TFrameData(TIniFile *ini, const QString &section, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFrameData>())
    , m_ini(ini)
    , m_section(section)
{
    setObjectName(u"FrameData"_s);
    pickFolder = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TFrameData::ensureWidgets()
{
    return m_widgets->ensure();
}

void TFrameData::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TFrameData::makeWidgets()
{
    ui->setupUi(this);
    // clicked is emitted by the operator's click and not by setChecked(), so the reset in
    // FormShow() does not open the folder dialog.
    connect(ui->CheckBox2, &QCheckBox::clicked, this, &TFrameData::CheckBox2Click);
    connect(ui->BTSave, &QPushButton::clicked, this, &TFrameData::BTSaveClick);
    connect(ui->BTCancel, &QPushButton::clicked, this, &TFrameData::reject);
}

TFrameData::~TFrameData() = default;

void TFrameData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; a reset then would wipe what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TFrameData::GetTranslations()
{
    setWindowTitle(GetTranslation(u"FRAMEDATA_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    QList<QPair<QString, QString>> keys;
    for (int i = 1; i <= 5; ++i)
        keys.append({u"Label"_s + QString::number(i), u"FRAMEDB_LBL00"_s + QString::number(i)});
    keys.append({u"CheckBox1"_s, u"FRAMEDATA_CB01"_s});
    keys.append({u"CheckBox2"_s, u"FRAMEDATA_CB02"_s});
    keys.append({u"BTSave"_s, u"FRAMEDB_BT05"_s});
    keys.append({u"BTCancel"_s, u"FRAMEDB_BT06"_s});
    SetTranslatedTexts(this, keys);
    // GetTranslations() runs again at later showings, so without clear() the list would grow by
    // five entries each time.
    ui->LBFrameMaterial->clear();
    for (int i = 1; i <= 5; ++i)
        ui->LBFrameMaterial->addItem(GetTranslation(u"INPUT_CB010"_s + QString::number(i)));
}

void TFrameData::clearResults()
{
    Fassungsname.clear();
    Fassungsmodell.clear();
    Groesse.clear();
    Fassungskommentar.clear();
    FrameMaterial.clear();
}

void TFrameData::FormShow()
{
    if (!m_widgets->ensure())
        return;
    GetTranslations();
    clearResults();
    ui->EDFassungsname->clear();
    ui->EDFassungsmodell->clear();
    ui->EDGroesse->clear();
    ui->EDFassungskommentar->clear();
    // Filling the empty box selected its first entry. Index -1 takes that back, so currentText()
    // is empty and BTSaveClick() does not accept until a material is chosen.
    ui->LBFrameMaterial->setCurrentIndex(-1);
    ui->CheckBox1->setChecked(true);
    ui->CheckBox2->setChecked(false);
    ui->EDFassungsname->setFocus();
}

void TFrameData::CheckBox2Click(bool checked)
{
    if (!checked)
        return;
    OMAPath = m_ini ? m_ini->ReadString(m_section, u"OMASavePath"_s, QString()) : QString();
    // A cancelled choice keeps the stored folder: with D:/oma stored and nothing chosen, D:/oma is
    // written back.
    if (const QString chosen = pickFolder ? pickFolder(this, OMAPath) : QString(); !chosen.isEmpty())
        OMAPath = chosen;
    if (m_ini)
        m_ini->WriteString(m_section, u"OMASavePath"_s, OMAPath);
}

void TFrameData::BTSaveClick()
{
    if (!m_widgets->ensure())
        return;
    Fassungsname = ui->EDFassungsname->text();
    Fassungsmodell = ui->EDFassungsmodell->text();
    Groesse = ui->EDGroesse->text();
    Fassungskommentar = ui->EDFassungskommentar->text();
    FrameMaterial = ui->LBFrameMaterial->currentText();
    // With either one missing the dialog stays open; the strings copied above are overwritten by
    // the next save or emptied by reject().
    if (!Fassungsname.isEmpty() && !FrameMaterial.isEmpty())
        accept();
}

void TFrameData::reject()
{
    clearResults();
    QDialog::reject();
}

std::optional<FrameDataAnswer> TFrameData::ask()
{
    if (exec() != QDialog::Accepted || !m_widgets->made())
        return std::nullopt;
    FrameDataAnswer answer;
    answer.Fassungsname = Fassungsname;
    answer.Fassungsmodell = Fassungsmodell;
    answer.Groesse = Groesse;
    answer.Fassungskommentar = Fassungskommentar;
    answer.FrameMaterial = FrameMaterial;
    answer.OMAPath = OMAPath;
    answer.toDatabase = ui->CheckBox1->isChecked();
    answer.toOmaFile = ui->CheckBox2->isChecked();
    return answer;
}
