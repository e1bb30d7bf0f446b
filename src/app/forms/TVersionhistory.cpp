/*
 * Shows the text of Init::VersionHistory in a dialog whose widgets are built on demand.
 * setVisible, ensureWidgets and showEvent share one WidgetsWhenShown, which runs makeWidgets;
 * showEvent then refills Memo1.
 */
#include "TVersionhistory.h"

#include "Init.h"
#include "WidgetsWhenShown.h"
#include "ui_TVersionhistory.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

TVersionhistory::TVersionhistory(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TVersionhistory>())
{
    setObjectName(u"Versionhistory"_s);
    setWindowTitle(u"Version History"_s);
    resize(418, 282);
    // Without a screen the dialog keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TVersionhistory::ensureWidgets()
{
    return m_widgets->ensure();
}

void TVersionhistory::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TVersionhistory::makeWidgets()
{
    ui->setupUi(this);
    Memo1 = ui->Memo1;
}

TVersionhistory::~TVersionhistory() = default;

void TVersionhistory::showEvent(QShowEvent *event)
{
    // Memo1 is null until the widgets exist, so the text is left alone when they could not be
    // made.
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    Memo1->clear();
    QString text = Init::VersionHistory;
    // Works on a copy; Init::VersionHistory keeps its line ends.
    text.replace(u"\r\n"_s, u"\n"_s);
    Memo1->setPlainText(text);
    QDialog::showEvent(event);
}
