/*
 * Passes the sending run's requests on to the main window: the order numbers in list order, the
 * frozen grid, the refresh timer and the reloads. It owns nothing and holds only a reference, so
 * the window must outlive it.
 */
#include "MainWindowSendingHost.h"

#include "THauptform.h"
#include "TOrderGrid.h"

#include <QTimer>

using namespace Qt::StringLiterals;

MainWindowSendingHost::MainWindowSendingHost(THauptform &window)
    : m_window(window)
{
}

QList<qint64> MainWindowSendingHost::orderSequence() const
{
    const OrderList &list = m_window.QOrderlist();
    QList<qint64> numbers;
    // A closed list gives an empty sequence, not an error.
    if (!list.isOpen())
        return numbers;
    const int count = list.count();
    numbers.reserve(count);
    for (int i = 0; i < count; ++i)
        numbers.append(list.orderNumber(i));
    return numbers;
}

void MainWindowSendingHost::detachGrid(bool detached)
{
    if (TOrderGrid *grid = m_window.grid())
        grid->setUpdatesEnabled(!detached);
}

bool MainWindowSendingHost::refreshTimerEnabled() const
{
    // Looked up by object name at each call; without such a timer the answer is false.
    const QTimer *timer = m_window.findChild<QTimer *>(u"OrderListRefresh"_s);
    return timer && timer->isActive();
}

void MainWindowSendingHost::setRefreshTimerEnabled(bool enabled)
{
    QTimer *timer = m_window.findChild<QTimer *>(u"OrderListRefresh"_s);
    if (!timer)
        return;
    if (enabled)
        timer->start();
    else
        timer->stop();
}

void MainWindowSendingHost::reCalc()
{
    m_window.ReCalc(false);
}

void MainWindowSendingHost::ordersChanged()
{
    m_window.ordersChanged();
}
