#pragma once

#include "SendingRun.h"

class THauptform;

// The main window as the sending run uses it: the order numbers of its
// list as shown, its grid (frozen while a pass walks the list) and its
// list-refresh timer.
class MainWindowSendingHost final : public SendingRunHost
{
public:
    explicit MainWindowSendingHost(THauptform &window);

    QList<qint64> orderSequence() const override;
    void detachGrid(bool detached) override;
    bool refreshTimerEnabled() const override;
    void setRefreshTimerEnabled(bool enabled) override;
    void reCalc() override;
    void ordersChanged() override;

private:
    THauptform &m_window;
};
