#include "EventLoopInput.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <thread>

// Work on the event loop sees what came for the loop meanwhile, whether
// from this thread or another (as the window system's reader thread wakes
// it), and nothing once the loop has taken note of it.
TEST(EventLoopInput, SeesWhatCameForTheLoopDuringAPass)
{
    struct Looks
    {
        bool atFirst = true;
        bool afterAnEventHere = false;
        bool afterAnEventFromAThread = false;
        bool inTheNextPass = true;
    } looks;
    bool done = false;
    QEventLoop loop;
    QTimer::singleShot(waitCeilingMs(), &loop, &QEventLoop::quit);
    QTimer::singleShot(0, [&] {
        looks.atFirst = EventLoopInputWaiting();
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
        looks.afterAnEventHere = EventLoopInputWaiting();
        QTimer::singleShot(0, [&] {
            std::thread([] { QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User)); })
                .join();
            looks.afterAnEventFromAThread = EventLoopInputWaiting();
            QTimer::singleShot(0, [&] {
                looks.inTheNextPass = EventLoopInputWaiting();
                done = true;
                loop.quit();
            });
        });
    });
    loop.exec();
    ASSERT_TRUE(done);
    EXPECT_FALSE(looks.atFirst);
    EXPECT_TRUE(looks.afterAnEventHere);
    EXPECT_TRUE(looks.afterAnEventFromAThread);
    EXPECT_FALSE(looks.inTheNextPass);
}
