#pragma once

#include <QDialog>

class QPlainTextEdit;

// The window of further calculation data: one fixed-pitch memo filling it,
// emptied, filled and shown modally by the calculation page.
class TMoreCalcData : public QDialog
{
    Q_OBJECT

public:
    explicit TMoreCalcData(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
