#pragma once

#include "OrderStatusImport.h"

#include <QDialog>

#include <memory>

class DbConnection;
class WidgetsWhenShown;

namespace Ui {
class TInfoImport;
}

// The order-status import window: the operator fetches the status changes
// with "Daten abrufen" and follows them in the progress log; the main
// window's status timer runs the same import without the operator. Its
// widgets are made when it is first shown or first needed.
class TInfoImport : public QDialog, private OrderStatusImportView
{
    Q_OBJECT

public:
    // The orders connection stays the caller's (the main window's).
    explicit TInfoImport(DbConnection &orders, QWidget *parent = nullptr);
    ~TInfoImport() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    OrderStatusImport::Result lastResult() const { return m_lastResult; }

public slots:
    // One import; closes the window when a batch was stored and confirmed.
    void GetDataClick();
    // The timer's run: shown without waiting, the import, hidden again.
    void runUnattended();

signals:
    // The order table changed: the main window reads its order list again.
    void ordersChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void clearMemo() override;
    void addMemoLine(const QString &text) override;
    void addMemoText(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void stepProgress() override;
    void refreshOrderList() override;

    std::unique_ptr<Ui::TInfoImport> ui;
    WidgetsWhenShown *m_widgets;
    DbConnection &m_orders;
    OrderStatusImport::Result m_lastResult = OrderStatusImport::Result::NoAnswer;
};
