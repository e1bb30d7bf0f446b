#pragma once

#include "OrderListReport.h"

#include <QDialog>

#include <functional>

class DbConnection;
class QComboBox;
class QLabel;
class QPushButton;
class TAuftragsliste;

// The choice of the order list to print: all, open or sent orders of the
// order table, or of the archive while the main window shows it. After the
// sent list of the order table it offers to mark the printed orders "X".
// It stays open for a further list until it is cancelled or closed.
class TDruckvorbereitung : public QDialog
{
    Q_OBJECT

public:
    TDruckvorbereitung(DbConnection &orders, TAuftragsliste &list, std::function<void()> reCalc,
                       QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    QComboBox *ComboBox1;
    QPushButton *OK, *Abbruch;

    void GetTranslations();
    // Prints the chosen list.
    void BitBtn1Click();
    OrderListReport::Choice choice() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DbConnection &m_orders;
    TAuftragsliste &m_list;
    std::function<void()> m_reCalc;
};
