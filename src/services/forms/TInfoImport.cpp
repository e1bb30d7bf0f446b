/*
 * Runs the order status import on the window's own thread and shows its progress. GetDataClick
 * starts the import with this window as its view, and the import calls back for log text, progress
 * and the refresh of the order list, which leaves here as a signal. The disabled button doubles as
 * the lock against a second run.
 */
#include "TInfoImport.h"

#include "MemoLog.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_TInfoImport.h"

using namespace Qt::StringLiterals;

TInfoImport::TInfoImport(DbConnection &orders, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TInfoImport>()),
      m_orders(orders)
{
    setObjectName(u"TInfoImport"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TInfoImport::ensureWidgets()
{
    return m_widgets->ensure();
}

void TInfoImport::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TInfoImport::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->GetData, &QPushButton::clicked, this, &TInfoImport::GetDataClick);
}

TInfoImport::~TInfoImport() = default;

void TInfoImport::showEvent(QShowEvent *event)
{
    setWindowTitle(GetTranslation(u"INFOIMP_CAPTION"_s));
    if (m_widgets->ensure()) {
        ui->Memo1->clear();
        ui->ProgressBar1->setValue(0);
        ui->GetData->setText(GetTranslation(u"INFOIMP_BT01"_s));
    }
    QDialog::showEvent(event);
}

void TInfoImport::GetDataClick()
{
    if (!m_widgets->ensure())
        return;
    // the import serves pending events on its way: no second run meanwhile
    if (!ui->GetData->isEnabled())
        return;
    ui->GetData->setEnabled(false);
    // Returns only when the import is over. The early returns above leave m_lastResult at the
    // previous run's value.
    m_lastResult = OrderStatusImport(m_orders, *this).run();
    ui->GetData->setEnabled(true);
    if (m_lastResult == OrderStatusImport::Result::Confirmed)
        accept();
}

void TInfoImport::runUnattended()
{
    // show() does not wait, so the import starts right after it. A confirmed import has already
    // closed the window through accept(), and hide() then changes nothing.
    show();
    GetDataClick();
    hide();
}

void TInfoImport::clearMemo()
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->clear();
}

void TInfoImport::addMemoLine(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    AddTimestampedMemoLine(text, ui->Memo1);
}

void TInfoImport::addMemoText(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->appendPlainText(text);
}

void TInfoImport::setProgressMaximum(int maximum)
{
    if (!m_widgets->ensure())
        return;
    ui->ProgressBar1->setMaximum(maximum);
    ui->ProgressBar1->setValue(0);
}

void TInfoImport::stepProgress()
{
    if (!m_widgets->ensure())
        return;
    // With a maximum of 3, three steps fill the bar; QProgressBar ignores a fourth.
    ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
}

void TInfoImport::refreshOrderList()
{
    emit ordersChanged();
}
