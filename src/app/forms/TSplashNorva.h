#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QStringList>

#include <memory>

class QLabel;
class QTimer;
class WidgetsWhenShown;

namespace Ui {
class TSplashNorva;
}

// The splash and about window: title, version and the contact block of the
// brand configuration. Borderless and on top; it closes itself when its
// timer (4 s, off until the caller starts it) runs out, or when the main
// window closes it. Its texts are read when it is made, its widgets and
// pictures made when it is first shown or first asked for.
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

    void setVisible(bool visible) override;

public slots:
    void Timer1Timer();

private:
    // A picture panel and what it shows: LOGO.JPG, or the built-in picture.
    struct Picture
    {
        int panel = 0;
        QString file;
        QSize size;
    };

    void FormCreate();
    void makeWidgets();

    std::unique_ptr<Ui::TSplashNorva> ui;
    WidgetsWhenShown *m_widgets;
    // what the creation handler chose, shown by the widgets when made
    QString m_title;
    QString m_version;
    int m_block = 0;
    QStringList m_contact; // Label9 to Label15
    QString m_notice;
    QStringList m_service; // the service box's lines, when it is shown
    QList<Picture> m_pictures;
};
