#pragma once

#include "StatusDeletion.h"

#include <QDialog>

#include <functional>

class DbConnection;
class QComboBox;
class QLabel;
class QPushButton;

// Marks all open, all sent, all sent-and-printed or all orders deleted, in
// the order table or, while the main window shows it, in the archive. It
// stays open after each deletion.
class TLoeschen : public QDialog
{
    Q_OBJECT

public:
    TLoeschen(DbConnection &orders, std::function<void()> reCalc, QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    QComboBox *ComboBox1;
    QPushButton *OK, *Abbruch;

    void GetTranslations();
    // Deletes the chosen set after the operator's Yes.
    void BitBtn1Click();
    // The set named by the combo box's text (Unknown for any other text).
    StatusDeletion::Choice choice() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DbConnection &m_orders;
    std::function<void()> m_reCalc;
};
