/*
 * Starts the main window with and without a splash wait, checking whether a modal splash appears
 * and that the order list is filled either way.
 */
#include "DemoOrders.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "TSplashNorva.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

class StartSplash : public MainWindowFixture
{
};

// The start shows the splash for its wait; a splash without a wait is not
// shown at all.
TEST_F(StartSplash, ShowsForItsWaitAndNotWithout)
{
    createOrders(DemoOrders(QDate::currentDate()));
    for (const int wait : {150, 0}) {
        SCOPED_TRACE(wait);
        InitInitialization();
        MainWindowOptions options;
        options.splashMilliseconds = wait;
        window = std::make_unique<THauptform>(options);
        window->show();
        bool shown = false;
        // With a wait, this fires inside the splash's modal loop. With 0 there is no such loop,
        // and processEvents below delivers it with no modal window.
        QTimer::singleShot(0, window.get(),
                           [&] { shown = qobject_cast<TSplashNorva *>(QApplication::activeModalWidget()) != nullptr; });
        window->FormShow();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, wait > 0);
        EXPECT_EQ(window->QOrderlist().count(), 7);
        window.reset();
        InitFinalization();
    }
}
