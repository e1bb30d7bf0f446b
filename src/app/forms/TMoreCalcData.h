#pragma once

#include <QDialog>

class QPlainTextEdit;
class WidgetsWhenShown;

// The window of further calculation data: one fixed-pitch memo filling it,
// emptied, filled and shown modally by the calculation page. Its memo is
// made when it is first shown or first needed (ensureWidgets()); until then
// Memo1 is null.
class TMoreCalcData : public QDialog
{
    Q_OBJECT

public:
    explicit TMoreCalcData(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();

    WidgetsWhenShown *m_widgets;
};
