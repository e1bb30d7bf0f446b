#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QTimer;

namespace Ui {
class TSplashNorva;
}

// The splash and about window: title, version and the contact block of the
// brand configuration. Borderless and on top; it closes itself when its
// timer (4 s, off until the caller starts it) runs out, or when the main
// window closes it.
class TSplashNorva : public QDialog
{
    Q_OBJECT

public:
    explicit TSplashNorva(QWidget *parent = nullptr);
    ~TSplashNorva() override;

    QTimer *const Timer1;

    // Label1 to Label15; Image1 to Image7.
    QLabel *label(int number) const;
    QLabel *image(int number) const;

public slots:
    void Timer1Timer();

private:
    void FormCreate();

    std::unique_ptr<Ui::TSplashNorva> ui;
};
