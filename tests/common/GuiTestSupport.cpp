/*
 * Helpers for tests with real windows: waiting until a window is on screen, saving its picture,
 * and acting on a dialog while its exec() blocks the test.
 */
#include "GuiTestSupport.h"

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

bool waitShownOnScreen(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window, waitCeilingMs()))
        return false;
    // a synchronous paint flushes the backing store to the window; the
    // round trip to the window system makes sure it has been taken in
    window->repaint();
    QGuiApplication::sync();
    return true;
}

bool saveScreenshot(QWidget *window, const QString &file)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return window->grab().save(file);
    if (!waitShownOnScreen(window))
        return false;
    return window->screen()->grabWindow(window->winId()).save(file);
}

void whenModal(QWidget *dialog, std::function<void()> step)
{
    // As a child of the dialog the timer dies with it, so the poll cannot touch a deleted dialog.
    auto *poll = new QTimer(dialog);
    poll->setInterval(5);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, dialog, [poll, dialog, waited, step = std::move(step)] {
        if (QApplication::activeModalWidget() == dialog) {
            // Stopped before the step runs: a step that spins its own event loop would otherwise
            // let the timer fire again and repeat it, as deleteLater() takes effect only later.
            poll->stop();
            poll->deleteLater();
            step();
        } else if (waited->elapsed() > waitCeilingMs()) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the dialog " << dialog->objectName().toStdString() << " did not become modal";
            dialog->close();
        }
    });
    poll->start();
}
