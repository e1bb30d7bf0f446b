#pragma once

#include "SoftwareUpdate.h"

#include <QDialog>

#include <functional>
#include <memory>

class WidgetsWhenShown;

namespace Ui {
class TOUpdate;
}

// The software update's window: shown modally, it runs the update once and
// closes itself; a run that starts the updater ends the program. Its
// widgets are made when it is first shown or first needed.
class TOUpdate : public QDialog, private SoftwareUpdateView
{
    Q_OBJECT

public:
    explicit TOUpdate(QWidget *parent = nullptr);
    ~TOUpdate() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void setModus(int modus) { m_update.Modus = modus; }
    int modus() const { return m_update.Modus; }
    // Ends the program once the updater runs (the application's quit
    // unless the caller sets another).
    void setQuit(std::function<void()> quit) { m_update.quit = std::move(quit); }
    SoftwareUpdate &update() { return m_update; }
    bool updaterStarted() const { return m_updaterStarted; }

    // The main window's "Aktualisieren" of the software tool bar: Modus 0,
    // with the order import disabled while the window is open.
    void execFromToolBar(const std::function<void(bool enabled)> &setOrderImportEnabled);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void runUpdate();

    void clearLines() override;
    void addLine(const QString &text) override;
    void setProgress(qint64 done, qint64 total) override;

    std::unique_ptr<Ui::TOUpdate> ui;
    WidgetsWhenShown *m_widgets;
    SoftwareUpdate m_update;
    bool m_running = false;
    bool m_updaterStarted = false;
};
