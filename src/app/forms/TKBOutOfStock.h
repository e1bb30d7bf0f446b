#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Asks how a complete-spectacles order whose frame is out of stock is
// saved: as an order of the lenses for the shop's own glazing (Selection 1)
// or as a remote-edging order (2). Every showing starts with no choice;
// closing without OK leaves Selection 0.
class TKBOutOfStock : public QDialog
{
    Q_OBJECT

public:
    explicit TKBOutOfStock(QWidget *parent = nullptr);

    int Selection = 0;

    QLabel *Label1;
    QGroupBox *RadioGroup1;
    QRadioButton *RB1, *RB2;
    QPushButton *AdvGlowButton1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AdvGlowButton1Click();
};
