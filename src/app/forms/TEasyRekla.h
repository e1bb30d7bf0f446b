#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The complaint-remark picker: the standard remarks of the calculation
// service (the built-in ones until it first answers) and, for the customer
// that uses it, a reference order number.
class TEasyRekla : public QDialog
{
    Q_OBJECT

public:
    explicit TEasyRekla(QWidget *parent = nullptr);

    QString EasyText;

    QListWidget *ListBox1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BTOK, *BTCancel;

    // How many times the list was asked for (each showing asks once, when
    // the window is up).
    int requests() const { return m_requests; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadRemarks();
    int m_requests = 0;
};
