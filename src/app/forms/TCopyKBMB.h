#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks whether a complete-spectacles order is copied with its frame (Yes),
// as lenses only (No), or not at all (Cancel); the answer is the modal result.
class TCopyKBMB : public QDialog
{
    Q_OBJECT

public:
    enum Result { Yes = 6, No = 7, Cancel = 2 };
    explicit TCopyKBMB(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *AdvGlowButton1, *AdvGlowButton2, *AdvGlowButton3;

protected:
    void showEvent(QShowEvent *event) override;
};
