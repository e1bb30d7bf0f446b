#include "WhenPainted.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A window that notes each of its paints in the shared record.
class NotedWindow : public QWidget
{
public:
    explicit NotedWindow(std::vector<QString> &record)
        : m_record(record)
    {
        resize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override { m_record.push_back(u"painted"_s); }

private:
    std::vector<QString> &m_record;
};

// The work runs once, on the event loop, after the window's first paint is
// done: not while the window waits to be shown, not within the paint, not
// again at the next paint.
TEST(RunWhenPainted, RunsOnceAfterTheFirstPaint)
{
    std::vector<QString> record;
    NotedWindow window(record);
    RunWhenPainted(&window, [&] { record.push_back(u"run"_s); });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(record.empty());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, waitCeilingMs()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.empty() && record.back() == u"run"_s; }, waitCeilingMs()));
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record.front(), u"painted"_s);
    EXPECT_EQ(std::count(record.begin(), record.end(), u"run"_s), 1);

    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(record.begin(), record.end(), u"run"_s), 1);
    EXPECT_EQ(record.back(), u"painted"_s);
}

// A window that goes before it is painted, or between its paint and the
// event loop's next pass, takes the work with it.
TEST(RunWhenPainted, AWindowThatGoesFirstTakesTheWorkWithIt)
{
    for (const bool painted : {false, true}) {
        SCOPED_TRACE(painted);
        std::vector<QString> record;
        bool ran = false;
        auto window = std::make_unique<NotedWindow>(record);
        RunWhenPainted(window.get(), [&] { ran = true; });
        if (painted) {
            // painted at once; the work waits for the event loop
            QPaintEvent paint(window->rect());
            QApplication::sendEvent(window.get(), &paint);
            EXPECT_EQ(record.size(), 1u);
        }
        window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
    }
}

} // namespace
