/*
 * Runs the software update behind a modal progress window. Being shown queues runUpdate, which
 * starts the SoftwareUpdate with this dialog as its view, keeps whether the updater was started
 * and then closes the window. The view methods make the widgets on demand, so they may be called
 * before the first showing.
 */
#include "TOUpdate.h"

#include "Translations.h"
#include "UpdateHelpers.h"
#include "WidgetsWhenShown.h"
#include "ui_TOUpdate.h"

#include <QCoreApplication>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;

TOUpdate::TOUpdate(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TOUpdate>())
    , m_update(*this)
{
    setObjectName(u"TOUpdate"_s);
    m_update.quit = [] { QCoreApplication::quit(); };
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TOUpdate::ensureWidgets()
{
    return m_widgets->ensure();
}

void TOUpdate::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TOUpdate::makeWidgets()
{
    ui->setupUi(this);
}

// Defined here because the unique_ptr needs the complete Ui::TOUpdate, which the header only
// declares.
TOUpdate::~TOUpdate() = default;

void TOUpdate::execFromToolBar(const std::function<void(bool enabled)> &setOrderImportEnabled)
{
    setModus(0);
    // exec returns only when the window has closed, so the import stays disabled for the whole
    // run.
    setOrderImportEnabled(false);
    exec();
    setOrderImportEnabled(true);
}

void TOUpdate::showEvent(QShowEvent *event)
{
    const bool byService = MainSetting(u"SWUPDATEMODE"_s, u"FTP"_s) == u"SOAP"_s;
    setWindowTitle(GetTranslation(u"UPDATE_CAPTION"_s) + (byService ? u" (SOAP)"_s : QString()));
    QDialog::showEvent(event);
    // every showing runs the update once, after the window is painted
    QTimer::singleShot(0, this, &TOUpdate::runUpdate);
}

void TOUpdate::runUpdate()
{
    // The queued call may arrive when the window is already hidden; then nothing is started.
    if (m_running || !isVisible())
        return;
    m_running = true;
    m_updaterStarted = m_update.run() == SoftwareUpdate::UpdaterStarted;
    m_running = false;
    QDialog::reject();
}

// The window stays open while a run is under way.
void TOUpdate::reject()
{
    if (!m_running)
        QDialog::reject();
}

void TOUpdate::clearLines()
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->clear();
}

void TOUpdate::addLine(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->appendPlainText(text);
}

// Downloads are bounded well below the range of a progress bar.
void TOUpdate::setProgress(qint64 done, qint64 total)
{
    if (!m_widgets->ensure())
        return;
    // A total of 3000000000 gives the maximum 2147483647, and a larger done value is held there.
    const qint64 maximum = qMin<qint64>(total, std::numeric_limits<int>::max());
    ui->ProgressBar1->setMaximum(int(maximum));
    ui->ProgressBar1->setValue(int(qBound<qint64>(0, done, maximum)));
    // Draws at once instead of waiting for the event loop to come round.
    ui->ProgressBar1->repaint();
}
