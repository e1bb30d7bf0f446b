/*
 * Builds a frameless window of fixed size and processes pending events on each showing, since the
 * caller's blocking work would otherwise keep the event loop from painting it.
 */
#include "TWaitSplash.h"

#include "ui_TWaitSplash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

TWaitSplash::TWaitSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TWaitSplash>())
{
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Panel2 = ui->Panel2;
    setFixedSize(690, 100);
    for (QLabel *panel : {Panel1, Panel2}) {
        QFont font = panel->font();
        font.setFamily(QStringLiteral("Tahoma"));
        font.setPixelSize(16);
        panel->setFont(font);
    }
    // The size must be fixed before this, as rect() supplies the offset to the middle: 344 and 49
    // for 690 by 100.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TWaitSplash::~TWaitSplash() = default;

void TWaitSplash::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (visible)
        QCoreApplication::processEvents();
}
