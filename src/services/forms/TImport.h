#pragma once

#include "CatalogueUpdate.h"

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

class DbConnection;
class QFileDialog;
class QTimer;
class WidgetsWhenShown;

namespace Ui {
class TImport;
}

// The lens-catalogue update window. Opened by the main window's update
// button with Modus 0 (the operator chooses the kind of update and is asked
// before anything is replaced) and by the daily update check with Modus 1
// (the standard online update starts by itself shortly after the window is
// shown and asks nothing).
class TImport : public QDialog, private CatalogueUpdateView
{
    Q_OBJECT

public:
    // The three connections stay the caller's (the main window's).
    TImport(DbConnection &orders, DbConnection &lensCatalogue, DbConnection &completeFrame, QWidget *parent = nullptr);
    ~TImport() override;

    void setModus(int modus) { m_update.Modus = modus; }
    int modus() const { return m_update.Modus; }
    // The main window's reload of the decentration table.
    void setLoadDecDB(std::function<void()> loadDecDB) { m_update.loadDecDB = std::move(loadDecDB); }
    CatalogueUpdate &update() { return m_update; }

    // Makes the widgets unless made (when first shown or first needed);
    // true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void GetTranslations();

public slots:
    void BTUpStandardOnlineClick();
    void BtUpfromFileClick();
    void AutoImportTimer();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void ImportIt(CatalogueUpdate::Kind kind);

    void setRunning(bool running) override;
    void clearLines() override;
    void addLine(const QString &text) override;
    void setProgress(qint64 position, qint64 maximum) override;
    void setTableProgress(qint64 position, qint64 maximum) override;
    void showNewCatalogue(const CatalogueInfo &info) override;
    QString chooseArchiveFile() override;
    QFileDialog *openDialog();

    std::unique_ptr<Ui::TImport> ui;
    CatalogueUpdate m_update;
    QTimer *m_autoImport;
    // made when the operator first picks a file
    QFileDialog *m_openDialog = nullptr;
    QString m_openDialogTitle;
    bool m_running = false;
    QElapsedTimer m_sinceEvents;
    WidgetsWhenShown *m_widgets;
};
