#pragma once

#include "OrderActions.h"

#include <QObject>
#include <QString>

#include <functional>

class QInputDialog;
class THauptform;

// The windows the popup menu's edit action opens an order in.
struct OrderListMenuModules
{
    // The stored lens order of the table and number into the order entry,
    // shown modally.
    std::function<void(const QString &table, int auftnr)> editLensOrder;
    // The stored goods order into the goods-order form, shown modally.
    std::function<void(const QString &table, int auftnr)> editGoodsOrder;
};

// The handlers of the order list's popup menu, set on the main window:
// each acts on the list's current row through OrderActions and then shows
// the list again.
class OrderListMenu : public QObject
{
public:
    OrderListMenu(THauptform &main, OrderListMenuModules modules);

    void PopupEditClick();
    void PopupDeleteClick();
    void PopupParkingClick();
    void PopupArchiveClick();
    void PopupCopyClick();
    void PopupMultiCopyClick();
    void PopupOMAExportClick();

    // The count box of the multi-copy (object name "MultiCopyBox").
    QInputDialog *multiCopyBox() const { return m_multiCopyBox; }

private:
    int currentOrder() const;
    // Runs the action; an error of the database is shown, not thrown.
    void guarded(const std::function<void()> &action);
    void leaveArchiveView();

    THauptform &m_main;
    OrderListMenuModules m_modules;
    OrderActions m_actions;
    QInputDialog *m_multiCopyBox = nullptr;
};
