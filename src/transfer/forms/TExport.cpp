/*
 * Shows one sending run as a dialog. The timer or the hidden send button leads to BTSendClick and
 * on to Run, and the SendingRun started there reports back through the private view methods. Those
 * that touch the bars, the memo or the labels first make sure that the widgets exist, and drop the
 * report if they do not. While m_running is set, a second run, Escape and the close box have no
 * effect. The result stays in m_lastResult for the caller after the run has returned.
 */
#include "TExport.h"

#include "MemoLog.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_TExport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

TExport::TExport(const SendingRunConnections &connections, SendingRunHost &host, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TExport>())
    , m_connections(connections)
    , m_host(host)
{
    setObjectName(u"TExport"_s);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // The timer repeats, so BTSendClick has to stop it; otherwise it would fire again 1000 ms
    // later.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TExport::BTSendClick);
    // Until ensure() has led to makeWidgets, setupUi has not run and the members of ui point to no
    // widgets.
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

void TExport::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TExport::makeWidgets()
{
    ui->setupUi(this);
    ui->BTSend->setVisible(false);
    connect(ui->BTSend, &QPushButton::clicked, this, &TExport::BTSendClick);
    connect(ui->OK, &QPushButton::clicked, this, &TExport::OkClick);
}

TExport::~TExport()
{
    // The override cursor belongs to the application and would outlive the dialog; when none is
    // set, this does nothing.
    setWaitCursor(false);
}

void TExport::showEvent(QShowEvent *event)
{
    GetTranslations();
    QDialog::showEvent(event);
}

void TExport::GetTranslations()
{
    // The title belongs to the dialog itself, so it is set even when the widgets cannot be had.
    setWindowTitle(GetTranslation(u"EXPORT_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    ui->Label1->setText(GetTranslation(u"EXPORT_LABEL1"_s));
    ui->Label2->setText(GetTranslation(u"EXPORT_LABEL2"_s));
    ui->Label3->setText(GetTranslation(u"EXPORT_LABEL3"_s));
    resetFileLabels();
    ui->OK->setText(GetTranslation(u"EXPORT_BT01"_s));
}

void TExport::BTSendClick()
{
    if (m_widgets->ensure())
        ui->Memo1->clear();
    Timer1->stop();
    Run();
}

void TExport::Run()
{
    // the run serves pending events on its way: no second run meanwhile
    if (m_running)
        return;
    m_running = true;
    SendingRun run(m_connections, *this, m_host);
    run.setOneSpecific(OneSpecific);
    m_lastResult = run.Run();
    m_running = false;
}

void TExport::OkClick()
{
    if (m_widgets->ensure())
        ui->Memo1->clear();
    accept();
}

void TExport::closeEvent(QCloseEvent *event)
{
    // The run still reports to this dialog, so the close request is refused until it has returned.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TExport::reject()
{
    // Escape and the window's close button do nothing while the run is under way
    if (!m_running)
        QDialog::reject();
}

void TExport::setProgress(int position)
{
    if (!m_widgets->ensure())
        return;
    // the status import counts its entries on the same bar
    if (ui->ProgressBar->maximum() != 100)
        ui->ProgressBar->setMaximum(100);
    ui->ProgressBar->setValue(position);
}

void TExport::setOrderProgress(int position, int maximum)
{
    if (!m_widgets->ensure())
        return;
    // The maximum goes first, because QProgressBar ignores a value outside its range: 30 of 50
    // would be lost on a bar still ending at 20.
    ui->ProgressBar1->setMaximum(maximum);
    ui->ProgressBar1->setValue(position);
}

void TExport::stepOrderProgress()
{
    if (!m_widgets->ensure())
        return;
    ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
}

void TExport::addMemoLine(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    AddTimestampedMemoLine(text, ui->Memo1);
}

void TExport::addMemoText(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->appendPlainText(text);
}

void TExport::clearMemo()
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->clear();
}

void TExport::refreshOrderList()
{
    m_host.ordersChanged();
}

void TExport::setOkEnabled(bool enabled)
{
    if (!m_widgets->ensure())
        return;
    ui->OK->setEnabled(enabled);
}

void TExport::setProgressMaximum(int maximum)
{
    if (!m_widgets->ensure())
        return;
    ui->ProgressBar->setMaximum(maximum);
    // Counting starts at 0, so with a maximum of 40 the bar is full after 40 calls of
    // stepProgress.
    ui->ProgressBar->setValue(0);
}

void TExport::stepProgress()
{
    if (!m_widgets->ensure())
        return;
    ui->ProgressBar->setValue(ui->ProgressBar->value() + 1);
}

void TExport::resetFileLabels()
{
    if (!m_widgets->ensure())
        return;
    const QString unknown = GetTranslation(u"EXPORT_LABEL4"_s);
    ui->Dateiname->setText(unknown);
    ui->Transferred->setText(unknown);
    ui->Remaining->setText(unknown);
}

void TExport::setWaitCursor(bool wait)
{
    // Qt stacks override cursors. Without this check, two calls with true would need two restores,
    // and a single false would leave the wait cursor on.
    if (wait == m_waitCursor)
        return;
    m_waitCursor = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
