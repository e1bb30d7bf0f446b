/*
 * Shows read-only text in one memo that fills the window and is centred on the primary screen at
 * each showing; a caller that writes to Memo1 before the first showing must call ensureWidgets()
 * first.
 */
#include "TMoreCalcData.h"

#include "WidgetsWhenShown.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TMoreCalcData::TMoreCalcData(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MoreCalcData"));
    resize(710, 628);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TMoreCalcData::ensureWidgets()
{
    return m_widgets->ensure();
}

void TMoreCalcData::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TMoreCalcData::makeWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, which keeps columns set in the fixed-pitch
    // font aligned.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    Memo1->setFont(font);
    layout->addWidget(Memo1);
}

void TMoreCalcData::showEvent(QShowEvent *event)
{
    // With 1920x1040 available from (0, 0), the centre (959, 519) minus (354, 313) for a 710x628
    // window gives (605, 206).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
