#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class DbConnection;
class TIniFile;
class WidgetsWhenShown;

namespace Ui {
class TImportOrder;
}

// The fixed-column text order import: the operator chooses a file with
// "..", its lines are stored as orders and reported one by one in the memo.
// Its widgets are made when it is first shown or first needed.
class TImportOrder : public QDialog
{
    Q_OBJECT

public:
    TImportOrder(DbConnection &orders, DbConnection &lensCatalogue, TIniFile *ini, QWidget *parent = nullptr);
    ~TImportOrder() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    // The file dialog; tests put a chooser of their own in its place. An
    // empty answer is a cancelled dialog.
    std::function<QString(QWidget *parent)> chooseFile;
    // Called after an import has run (the main window reads its list again).
    std::function<void()> refreshOrderList;

public slots:
    void BTOpenFileClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void GetTranslations();

    std::unique_ptr<Ui::TImportOrder> ui;
    WidgetsWhenShown *m_widgets;
    DbConnection &m_orders;
    DbConnection &m_lensCatalogue;
    TIniFile *m_ini;
};
