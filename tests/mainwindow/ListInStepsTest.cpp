#include "DbConnection.h"
#include "TestSupport.h"
#include "DemoOrders.h"
#include "Initialization.h"
#include "MainDatabases.h"
#include "MainWindowFixture.h"
#include "OrderList.h"
#include "TOrderGrid.h"
#include "Translations.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QList<int> listed(const OrderList &list)
{
    QList<int> numbers;
    for (int i = 0; i < list.count(); ++i)
        numbers.append(list.orderNumber(i));
    return numbers;
}

} // namespace

// The window starts with the first screen of a large list and reads the
// rest while it waits for the operator.
class ListInSteps : public MainWindowFixture
{
protected:
    static constexpr int kOrders = 3000;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        createOrders(ManyDemoOrders(kOrders, QDate::currentDate()));
    }

    void TearDown() override
    {
        m_reference.reset();
        MainWindowFixture::TearDown();
    }

    // The window ended, before the next start.
    void stop()
    {
        m_reference.reset();
        window.reset();
        InitFinalization();
    }

    // The order numbers and names the grid's panels show.
    QStringList panels() const
    {
        QStringList shown;
        for (int i = 0; i < window->grid()->rowCount(); ++i)
            shown.append(display(i, u"DBAuftragNr"_s) + u' ' + display(i, u"DBKommText"_s));
        return shown;
    }

    // The list as a list read whole shows it with the same settings.
    OrderList &reference()
    {
        m_reference = std::make_unique<OrderList>(window->databases().orders);
        m_reference->setSort(window->QOrderlist().sort());
        m_reference->open();
        m_reference->last();
        return *m_reference;
    }

private:
    std::unique_ptr<OrderList> m_reference;
};

TEST_F(ListInSteps, TheFirstScreenIsTheNewestEndOfTheWholeList)
{
    THauptform &w = start();
    OrderList &list = w.QOrderlist();
    ASSERT_TRUE(list.isReading()) << "the rest is read after the start";
    const QStringList first = panels();
    const int rows = w.grid()->rowCount();
    EXPECT_EQ(first.last().section(u' ', 0, 0), QString::number(kOrders)) << "ascending: the newest at the bottom";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isReading(); }, waitCeilingMs()));
    EXPECT_EQ(panels(), first) << "the same rows once the list is read";
    EXPECT_EQ(list.count(), kOrders);
    EXPECT_EQ(list.current(), kOrders - 1);
    EXPECT_EQ(w.grid()->topRow(), kOrders - rows);
    EXPECT_EQ(listed(list), listed(reference()));
}

// Under a stream of events (the window system's input wakes the loop in
// the same way) every step gives way early, and the list is still read to
// its end, whole and in order.
TEST_F(ListInSteps, AStreamOfEventsDoesNotStopTheReading)
{
    THauptform &w = start();
    OrderList &list = w.QOrderlist();
    ASSERT_TRUE(list.isReading());
    int posted = 0;
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, [&] {
        QCoreApplication::postEvent(w.grid(), new QEvent(QEvent::User));
        ++posted;
    });
    stream.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isReading(); }, waitCeilingMs()));
    stream.stop();
    EXPECT_GT(posted, 0);
    EXPECT_EQ(list.count(), kOrders);
    EXPECT_EQ(list.current(), kOrders - 1);
    EXPECT_EQ(listed(list), listed(reference()));
}

// What the operator does before the reading is over acts on the whole
// list, as it acts on a list read whole.
TEST_F(ListInSteps, WhatTheOperatorDoesMeanwhileActsOnTheWholeList)
{
    struct Case
    {
        const char *what;
        std::function<void(THauptform &)> act;
        // the same on the list read whole (sort and filter)
        std::function<void(OrderList &)> same;
        // the index of the current row in the list read whole, for a grid of so many rows
        std::function<int(const OrderList &, int rows)> current;
    };
    const auto nothing = [](OrderList &) {};
    const auto newestAtTheBottom = [](const OrderList &whole, int) { return whole.count() - 1; };
    const Case cases[] = {
        {"one row up", [](THauptform &w) { QTest::keyClick(w.grid(), Qt::Key_Up); }, nothing,
         [](const OrderList &whole, int) { return whole.count() - 2; }},
        {"a page up", [](THauptform &w) { QTest::keyClick(w.grid(), Qt::Key_PageUp); }, nothing,
         [](const OrderList &whole, int rows) { return whole.count() - 1 - rows; }},
        {"the top panel clicked",
         [](THauptform &w) { QTest::mouseClick(w.grid()->panel(0), Qt::LeftButton, {}, QPoint(5, 5)); }, nothing,
         [](const OrderList &whole, int rows) { return whole.count() - rows; }},
        {"the other sort", [](THauptform &w) { w.findChild<QToolButton *>(u"SortListUp"_s)->click(); },
         [](OrderList &whole) { whole.setSort(OrderList::Sort::Descending); },
         [](const OrderList &, int) { return 0; }},
        {"a search text",
         [](THauptform &w) {
             w.findChild<QLineEdit *>(u"SeekBarEditKomm"_s)->setText(u"Müller*"_s);
             w.SeekTimerTimer();
         },
         [](OrderList &whole) { whole.setFilter(u"Müller*"_s); }, newestAtTheBottom},
        {"an order saved",
         [](THauptform &w) {
             w.databases().orders.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'Neu' WHERE AUFTNR = 5"_s);
             w.ReCalc(false);
         },
         nothing, newestAtTheBottom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setIni(u"ListSort"_s, u"ASC"_s); // the sort button keeps its choice
        THauptform &w = start();
        w.grid()->setFocus();
        OrderList &list = w.QOrderlist();
        ASSERT_TRUE(list.isReading());
        const int rows = w.grid()->rowCount();
        c.act(w);
        EXPECT_FALSE(list.isReading());
        OrderList &whole = reference();
        c.same(whole);
        ASSERT_GT(whole.count(), rows);
        EXPECT_EQ(listed(list), listed(whole));
        ASSERT_NE(list.currentRow(), nullptr);
        const int at = c.current(whole, rows);
        EXPECT_EQ(list.currentRow()->orderNumber, whole.orderNumber(at)) << at << " of " << whole.count();
        // the grid shows the current row
        EXPECT_GE(list.current(), w.grid()->topRow());
        EXPECT_LT(list.current(), w.grid()->topRow() + rows);
        stop();
    }
}

// The update check (or the TAN list) that comes due while the list is read
// waits for the reading's end, runs once, and leaves its timer as it was.
TEST_F(ListInSteps, TheUpdateCheckComesAfterTheWholeList)
{
    for (const bool checkDue : {true, false}) {
        SCOPED_TRACE(checkDue ? "the update check" : "the TAN list");
        setIni(u"NOUPDATECHECK"_s, checkDue ? u"0"_s : u"1"_s);
        THauptform &w = start();
        OrderList &list = w.QOrderlist();
        int runs = 0;
        bool readWhole = false;
        const auto run = [&] {
            ++runs;
            readWhole = !list.isReading() && list.loadedCount() == kOrders;
        };
        w.modules.runUpdateCheck = checkDue ? std::function<void()>(run) : nullptr;
        w.modules.loadTanList = checkDue ? nullptr : std::function<void()>(run);
        auto *timer = w.findChild<QTimer *>(u"Timer2"_s);
        ASSERT_TRUE(list.isReading());
        // its second is up
        timer->stop();
        w.Timer2Timer();
        EXPECT_EQ(runs, 0) << "not while the list is read";
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, waitCeilingMs()));
        EXPECT_TRUE(readWhole);
        EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(timer->interval(), 1000);
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);
        stop();
    }
}

// Closing the window while the list is still read ends the reading.
TEST_F(ListInSteps, ClosingTheWindowMeanwhile)
{
    THauptform &w = start();
    ASSERT_TRUE(w.QOrderlist().isReading());
    w.close();
    window.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

// A reading that cannot go on tells the operator, shows the list empty and
// leaves it to be read again.
TEST_F(ListInSteps, AReadingThatFailsIsShownAndTheListReadAgain)
{
    THauptform &w = start();
    ASSERT_TRUE(w.QOrderlist().isReading());
    DbConnection other(w.databases().orders.settings());
    other.open();
    other.exec(u"ALTER TABLE AUFTRAEGE RENAME TO AUFTRAEGE_WEG"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.shown().isEmpty(); }, waitCeilingMs()));
    EXPECT_FALSE(w.QOrderlist().isOpen());
    EXPECT_EQ(w.QOrderlist().count(), 0);
    EXPECT_TRUE(display(0, u"DBAuftragNr"_s).isEmpty()) << "the grid shows no rows";
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_TRUE(box.shown().first().text.startsWith(GetTranslation(u"MAIN_MSGLISTREAD"_s)))
        << box.shown().first().text.toStdString();
    EXPECT_TRUE(box.shown().first().text.contains(u"AUFTRAEGE"_s));
    EXPECT_TRUE(logLines().join(u'\n').contains(u"The order list could not be read"_s));

    other.exec(u"ALTER TABLE AUFTRAEGE_WEG RENAME TO AUFTRAEGE"_s);
    w.findChild<QToolButton *>(u"BitBtn1"_s)->click(); // refresh
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.QOrderlist().isOpen(); }, waitCeilingMs()));
    EXPECT_EQ(w.QOrderlist().count(), kOrders);
    ASSERT_NE(w.QOrderlist().currentRow(), nullptr);
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, kOrders);
}
