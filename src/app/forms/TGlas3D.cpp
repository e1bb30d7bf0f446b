/*
 * Starts an external viewer on ViewFile whenever the window is shown, and displays the file name
 * or the no-viewer text. ViewFile has to be set before the showing. The viewer is a detached
 * process, so closing this window does not end it.
 */
#include "TGlas3D.h"

#include "Init.h"
#include "Translations.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TGlas3D::TGlas3D(QWidget *parent, QString viewer)
    : QDialog(parent)
    , m_viewer(std::move(viewer))
{
    setObjectName(u"TGlas3D"_s);
    resize(833, 562);
    WebBrowser1 = new QLabel;
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    WebBrowser1->setAlignment(Qt::AlignCenter);
    WebBrowser1->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WebBrowser1);
}

void TGlas3D::showEvent(QShowEvent *event)
{
    m_started = false;
    const QFileInfo viewer(m_viewer);
    // A relative viewer path is refused, and a missing scene file leads to the same text as a
    // missing viewer.
    if (viewer.isAbsolute() && viewer.isExecutable() && QFileInfo(ViewFile).isFile()) {
        m_started = QProcess::startDetached(m_viewer, {ViewFile});
        if (!m_started)
            WriteLogAlways(u"Glas3D"_s, u"The 3D viewer %1 could not be started."_s.arg(m_viewer));
    }
    WebBrowser1->setText(m_started ? ViewFile : GetTranslation(u"GLAS3D_NOVIEWER"_s));
    QDialog::showEvent(event);
}

void TGlas3D::closeEvent(QCloseEvent *event)
{
    hide();
    event->accept();
}
