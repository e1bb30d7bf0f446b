#pragma once

#include "B2bImportRun.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class DbConnection;
class QTimer;
class TIniFile;
class WidgetsWhenShown;

namespace Ui {
class Tb2bimport;
}

// The b2bRezod order import: shown modally by the main window in one of
// three modes, it runs the import once after it is shown, reports in its
// memo and, by the mode, closes itself, waits for "Schliessen" or ends the
// program with the integration result. Its widgets are made when it is
// first shown or first needed.
class Tb2bimport : public QDialog
{
    Q_OBJECT

public:
    Tb2bimport(DbConnection &orders, DbConnection &lensCatalogue, DbConnection &completeFrameCatalogue,
               TIniFile *ini, QWidget *parent = nullptr);
    ~Tb2bimport() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    // 0 the import button, 1 the command line, 2 the timer; set before showing
    int Modus = 0;
    // the masks of mode 1
    QStringList arguments;
    // How the integration mode ends the program (the program closes its
    // databases and ends with the code).
    std::function<void(int exitCode)> endProgram;
    // The complete-frame step of an item; unset: no item is a complete frame.
    std::function<CompleteFrameResult(const QDomElement &item, int position)> completeFrame;

    QTimer *Timer1 = nullptr;
    const B2bImportRun::Result &lastResult() const { return m_lastResult; }

public slots:
    void Timer1Timer();
    void BitBtn2Click();
    // Escape or the close box: not while a run is under way
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void makeWidgets();

    std::unique_ptr<Ui::Tb2bimport> ui;
    WidgetsWhenShown *m_widgets;
    DbConnection &m_orders;
    DbConnection &m_lensCatalogue;
    DbConnection &m_completeFrameCatalogue;
    TIniFile *m_ini;
    bool m_running = false;
    B2bImportRun::Result m_lastResult;
};
