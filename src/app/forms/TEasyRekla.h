#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class WidgetsWhenShown;

// The complaint-remark picker: the standard remarks of the calculation
// service (the built-in ones until it first answers) and, for the customer
// that uses it, a reference order number. Its widgets are made when it is
// first shown or first needed (ensureWidgets()); until then its widget
// fields are null.
class TEasyRekla : public QDialog
{
    Q_OBJECT

public:
    explicit TEasyRekla(QWidget *parent = nullptr);

    QString EasyText;

    QListWidget *ListBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BTOK = nullptr, *BTCancel = nullptr;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    // How many times the list was asked for (each showing asks once, when
    // the window is up).
    int requests() const { return m_requests; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void loadRemarks();
    int m_requests = 0;
    WidgetsWhenShown *m_widgets;
};
