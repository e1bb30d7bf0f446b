#pragma once

#include "SendingRun.h"

#include <QDialog>

#include <memory>

class QTimer;
class WidgetsWhenShown;

namespace Ui {
class TExport;
}

// The transmission form: shown modally by the main window, it starts the
// sending run once (Timer1) and shows its progress; OK stays disabled
// while the run is under way and closes the form. Its widgets are made when
// it is first shown or first needed.
class TExport : public QDialog, private SendingRunView
{
    Q_OBJECT

public:
    // The connections and the host stay the caller's.
    TExport(const SendingRunConnections &connections, SendingRunHost &host, QWidget *parent = nullptr);
    ~TExport() override;

    // The order to send alone; empty for all qualifying orders.
    QString OneSpecific;

    QTimer *Timer1 = nullptr;

    const SendingRun::Result &lastResult() const { return m_lastResult; }

    void setVisible(bool visible) override;

public slots:
    // Timer1 and BTSend: clears the memo, stops the timer, runs.
    void BTSendClick();
    void OkClick();
    void Run();
    void GetTranslations();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void makeWidgets();
    void setProgress(int position) override;
    void setOrderProgress(int position, int maximum) override;
    void stepOrderProgress() override;
    void addMemoLine(const QString &text) override;
    void addMemoText(const QString &text) override;
    void clearMemo() override;
    void refreshOrderList() override;
    void setOkEnabled(bool enabled) override;
    void setProgressMaximum(int maximum) override;
    void stepProgress() override;
    void resetFileLabels() override;
    void setWaitCursor(bool wait) override;

    std::unique_ptr<Ui::TExport> ui;
    SendingRunConnections m_connections;
    SendingRunHost &m_host;
    SendingRun::Result m_lastResult;
    bool m_running = false;
    bool m_waitCursor = false;
    WidgetsWhenShown *m_widgets;
};
