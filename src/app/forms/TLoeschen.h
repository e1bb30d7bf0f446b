#pragma once

#include "StatusDeletion.h"

#include <QDialog>

#include <functional>

class DbConnection;
class QComboBox;
class QLabel;
class QPushButton;
class WidgetsWhenShown;

// Marks all open, all sent, all sent-and-printed or all orders deleted, in
// the order table or, while the main window shows it, in the archive. It
// stays open after each deletion. Its widgets are made when it is first
// shown or first needed; until then its widget fields are null.
class TLoeschen : public QDialog
{
    Q_OBJECT

public:
    TLoeschen(DbConnection &orders, std::function<void()> reCalc, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *OK = nullptr, *Abbruch = nullptr;

    void setVisible(bool visible) override;

    void GetTranslations();
    // Deletes the chosen set after the operator's Yes.
    void BitBtn1Click();
    // The set named by the combo box's text (Unknown for any other text).
    StatusDeletion::Choice choice() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();

    DbConnection &m_orders;
    std::function<void()> m_reCalc;
    WidgetsWhenShown *m_widgets;
};
