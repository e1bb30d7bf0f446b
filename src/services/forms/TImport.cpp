/*
 * Shows and steers a catalogue update that m_update carries out. A click or the 200 ms timer ends
 * in ImportIt, which hands over to m_update; that object in turn calls back into this window, its
 * view, for log lines, progress, catalogue details and the choice of a file. The widgets are made
 * late, so code that touches them first asks m_widgets->ensure() and does without them when it
 * fails. m_running, set through setRunning, blocks a second run and closing.
 */
#include "TImport.h"

#include "Init.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_TImport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A progress bar holds an int: large byte counts are shown in steps.
void setBar(QProgressBar *bar, qint64 position, qint64 maximum)
{
    // The scale grows by 1024 until the maximum fits. For 3,000,000,000 bytes it becomes 1024: the
    // bar's maximum is 2,929,687, and position 1,500,000,000 shows as 1,464,843. The maximum is
    // set before the value because QProgressBar ignores a value outside its range.
    qint64 scale = 1;
    while (maximum / scale > std::numeric_limits<int>::max())
        scale *= 1024;
    bar->setMaximum(int(maximum / scale));
    bar->setValue(int(qBound<qint64>(0, position, maximum) / scale));
}

} // namespace

TImport::TImport(DbConnection &orders, DbConnection &lensCatalogue, DbConnection &completeFrame, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TImport>())
    , m_update(orders, lensCatalogue, completeFrame, *this)
    , m_autoImport(new QTimer(this))
{
    setObjectName(u"TImport"_s);
    m_autoImport->setObjectName(u"AutoImport"_s);
    m_autoImport->setInterval(200);
    m_autoImport->setSingleShot(true);
    connect(m_autoImport, &QTimer::timeout, this, &TImport::AutoImportTimer);
    // ui holds no usable widget pointers until this callback has run setupUi.
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TImport::ensureWidgets()
{
    return m_widgets->ensure();
}

void TImport::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TImport::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->BTUpStandardOnline, &QPushButton::clicked, this, &TImport::BTUpStandardOnlineClick);
    connect(ui->BtUpfromFile, &QPushButton::clicked, this, &TImport::BtUpfromFileClick);
    connect(ui->BTClose, &QPushButton::clicked, this, &TImport::reject);
}

TImport::~TImport() = default;

void TImport::GetTranslations()
{
    const QString mode = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"SWUPDATEMODE"_s, u"FTP"_s) : u"FTP"_s;
    setWindowTitle(GetTranslation(u"IMPORT_CAPTION"_s) + (mode == u"SOAP"_s ? u" (SOAP)"_s : QString()));
    const QString groupCode
        = Init::IniFile ? Init::IniFile->ReadString(Init::ConfigName, u"Kundengruppencode"_s, QString()) : QString();
    // An empty code and eight zeros both mean no customer group; the answer only chooses the
    // caption of the online button.
    const bool customerGroup = !groupCode.isEmpty() && groupCode != u"00000000"_s;
    // Kept in a member because the file dialog may not exist yet; openDialog applies it later. It
    // is set before the widget check, so it does not depend on the widgets.
    m_openDialogTitle = GetTranslation(u"IMPORT_BT06"_s);
    if (m_openDialog)
        m_openDialog->setWindowTitle(m_openDialogTitle);
    if (!m_widgets->ensure())
        return;
    ui->BTUpStandardOnline->setText(GetTranslation(customerGroup ? u"IMPORT_BT05"_s : u"IMPORT_BT04"_s));
    ui->BtUpfromFile->setText(GetTranslation(u"IMPORT_BT06"_s));
    ui->BTClose->setText(GetTranslation(u"IMPORT_BT07"_s));
    ui->Label004->setText(GetTranslation(u"IMPORT_LBL004"_s));
    ui->Label005->setText(GetTranslation(u"IMPORT_LBL005"_s));
    ui->Label006->setText(GetTranslation(u"IMPORT_LBL006"_s));
    ui->Label007->setText(GetTranslation(u"IMPORT_LBL007"_s));
    ui->Label008->setText(GetTranslation(u"IMPORT_LBL008"_s));
    ui->Label010->setText(GetTranslation(u"IMPORT_LBL010"_s));
}

void TImport::showEvent(QShowEvent *event)
{
    // Texts are fetched again at each showing, so a change of language or of the ini values is
    // picked up without making the window anew.
    GetTranslations();
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    ui->BTClose->setEnabled(true);
    ui->ProgressBar1->setValue(0);
    const QString placeholder = GetTranslation(u"IMPORT_LBL009"_s);
    for (QLabel *label : { ui->Version, ui->Gueltigab, ui->Gueltigfuer, ui->Herstellerkurz, ui->Hersteller })
        label->setText(placeholder);
    ui->Memo1->clear();
    // A start left over from an earlier showing must not set off an update now that the mode may
    // be 0.
    m_autoImport->stop();
    if (m_update.Modus == 1)
        m_autoImport->start();
    QDialog::showEvent(event);
}

void TImport::AutoImportTimer()
{
    m_autoImport->stop();
    BTUpStandardOnlineClick();
}

void TImport::BTUpStandardOnlineClick()
{
    ImportIt(CatalogueUpdate::StandardOnline);
}

void TImport::BtUpfromFileClick()
{
    ImportIt(CatalogueUpdate::FromFile);
}

void TImport::ImportIt(CatalogueUpdate::Kind kind)
{
    // the run serves pending events on its way: no second run meanwhile
    if (m_running)
        return;
    m_update.ImportIt(kind);
}

// The window stays open while a run is under way.
void TImport::reject()
{
    // Escape and the title bar's close button also arrive here through QDialog, so disabling
    // BTClose alone would not keep the window open.
    if (!m_running)
        QDialog::reject();
}

void TImport::setRunning(bool running)
{
    // The flag is set before the widget check: ImportIt and reject rely on it even when there are
    // no buttons to disable.
    m_running = running;
    if (!m_widgets->ensure())
        return;
    ui->BTClose->setEnabled(!running);
    ui->BTUpStandardOnline->setEnabled(!running);
    ui->BtUpfromFile->setEnabled(!running);
}

void TImport::clearLines()
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->clear();
}

void TImport::addLine(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->appendPlainText(text);
}

void TImport::setProgress(qint64 position, qint64 maximum)
{
    if (!m_widgets->ensure())
        return;
    setBar(ui->ProgressBar1, position, maximum);
    // Painted at once, since the running import does not return to the event loop between two
    // calls.
    ui->ProgressBar1->repaint();
}

void TImport::setTableProgress(qint64 position, qint64 maximum)
{
    if (m_widgets->ensure())
        setBar(ui->ProgressBar2, position, maximum);
    // the import calls this for every line: the window is repainted a few
    // times a second, not for each of them
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 40 || position == maximum) {
        // Restarting the clock first spaces the event rounds at least 40 ms apart, about 25 a
        // second at most; the first call and the one that reaches the maximum get through
        // regardless. User input is held back, so clicks and keys wait until a later round that
        // admits them.
        m_sinceEvents.start();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TImport::showNewCatalogue(const CatalogueInfo &info)
{
    if (!m_widgets->ensure())
        return;
    ui->Version->setText(info.version);
    ui->Gueltigab->setText(info.validFrom);
    ui->Gueltigfuer->setText(info.country);
    ui->Herstellerkurz->setText(info.code);
    ui->Hersteller->setText(info.name);
}

// Made when first needed, not with the form: a file dialog reads the
// folder it showed last, which may be slow to reach (a network drive), and
// the form is made at every start of the program.
QFileDialog *TImport::openDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(u"OpenDialog1"_s);
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setNameFilter(u"ZIP (*.ZIP *.zip)"_s);
        if (!m_openDialogTitle.isEmpty())
            m_openDialog->setWindowTitle(m_openDialogTitle);
    }
    return m_openDialog;
}

QString TImport::chooseArchiveFile()
{
    QFileDialog *dialog = openDialog();
    // Cancelling gives an empty string, which the caller has to take as no file chosen.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().first();
}
