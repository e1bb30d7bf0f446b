#include "DbConnection.h"
#include "DbTestSupport.h"
#include "DemoOrders.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "Initialization.h"
#include "MainDatabases.h"
#include "MainWindowFixture.h"
#include "OrderList.h"
#include "OrderNumbers.h"
#include "TestSupport.h"
#include "TOrderGrid.h"

#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class MySqlStart : public MainWindowFixture
{
protected:
    ScratchDatabases server{DbEngine::MySQL};

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const QString &name : {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s})
            server.createDatabase(name);
        auto language = server.open(u"LANGUAGE"_s);
        language->exec(u"create table languages (languageid VARCHAR(10), languagename VARCHAR(50))"_s);
        language->exec(u"create table translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT)"_s);
        setIni(u"DBPROVIDER"_s, u"MYSQL"_s);
        setIni(u"MY_HOST"_s, u"localhost"_s);
        setIni(u"MY_USER"_s, u"root"_s);
        setIni(u"MY_PREFIX"_s, server.prefix());
    }
    int mergeLines() const
    {
        int n = 0;
        for (const QString &line : logLines())
            n += line == u"Checking new translations to be imported into MYSQL Server..."_s;
        return n;
    }
};

TEST_F(MySqlStart, TheFourConnectionsTheMergeAndTheRefreshTimer)
{
    QList<QVariantMap> orders = DemoOrders(QDate::currentDate());
    orders.append({{u"KOMMNR"_s, u"ALT-1"_s}, {u"STATUS"_s, u"X"_s},
                   {u"DATUM"_s, QDate::currentDate().addDays(-60).toString(u"dd/MM/yyyy"_s)}});
    createOrders(orders);
    // without ageing, which would mark the old order first (the archive on
    // MySQL takes only orders not marked deleted)
    setIni(u"Alter"_s, u"0"_s);
    THauptform &w = start();

    EXPECT_EQ(w.ASQLite3DB1().settings().databaseName, server.prefix() + u"ZK4CONNECT"_s);
    EXPECT_EQ(w.ASQLite3DB2().settings().databaseName, server.prefix() + u"LENSDATA6"_s);
    EXPECT_EQ(w.ASQLite3DB4().settings().databaseName, server.prefix() + u"LENSDATAKB6"_s);
    EXPECT_TRUE(w.ASQLite3DB3().isOpen());
    // the server's translations came from LANGUAGE.SQB, and the window shows them
    EXPECT_EQ(mergeLines(), 1);
    EXPECT_TRUE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_EQ(w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s)->tabText(0), u"Aufträge"_s);
    EXPECT_EQ(w.QOrderlist().count(), 7) << "the old order, dated with slashes, went to the archive";
    EXPECT_EQ(scalar(w.ASQLite3DB1(), u"select count(*) from ARCHIV"_s).toInt(), 1);
    EXPECT_EQ(w.grid()->rowCount(), 12) << "ReCalc leaves the list alone on MySQL";

    // another workstation stores an order; the refresh timer shows it and
    // keeps the operator's row
    w.QOrderlist().setCurrent(2);
    DbConnection other(w.ASQLite3DB1().settings());
    other.open();
    InsertOrderWithNextNumber(other, {{u"KOMMNR"_s, u"K-2001"_s}, {u"STATUS"_s, u"O"_s}});
    w.ReCalc(false);
    EXPECT_EQ(w.QOrderlist().count(), 7);
    QTimer *refresh = w.findChild<QTimer *>(u"OrderListRefresh"_s);
    EXPECT_TRUE(refresh->isActive());
    EXPECT_EQ(refresh->interval(), 30000);
    w.OrderListRefreshTimer();
    EXPECT_EQ(w.QOrderlist().count(), 8);
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 3);
    EXPECT_TRUE(refresh->isActive());

    // the next start finds the copy of the merged file and skips the merge
    window.reset();
    InitFinalization();
    start();
    EXPECT_EQ(mergeLines(), 1);
}

// On MySQL too the window starts with the list's first screen and reads
// the rest while it waits: the first row current, as after reading the
// list whole, and the grid keeps its rows. A refresh meanwhile reads the
// rest first and keeps the operator's row.
TEST_F(MySqlStart, TheListIsReadInStepsWithTheFirstRowCurrent)
{
    constexpr int kOrders = 1600;
    createOrders(ManyDemoOrders(kOrders, QDate::currentDate()));
    setIni(u"Alter"_s, u"0"_s);
    for (const bool refreshMeanwhile : {false, true}) {
        SCOPED_TRACE(refreshMeanwhile ? "refreshed while read" : "read to the end");
        THauptform &w = start();
        OrderList &list = w.QOrderlist();
        ASSERT_TRUE(list.isReading()) << "the rest is read after the start";
        EXPECT_EQ(w.grid()->rowCount(), 12);
        QStringList first;
        for (int i = 0; i < w.grid()->rowCount(); ++i)
            first.append(display(i, u"DBAuftragNr"_s));
        EXPECT_EQ(first.first(), u"1"_s) << "ascending: the first row at the top, current";
        EXPECT_EQ(list.shownCurrent(), 0);
        if (refreshMeanwhile) {
            DbConnection other(w.ASQLite3DB1().settings());
            other.open();
            InsertOrderWithNextNumber(other, {{u"KOMMNR"_s, u"K-NEU"_s}, {u"STATUS"_s, u"O"_s}});
            w.OrderListRefreshTimer();
            EXPECT_FALSE(list.isReading());
            EXPECT_EQ(list.count(), kOrders + 1);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isReading(); }, waitCeilingMs()));
            EXPECT_EQ(list.count(), kOrders);
        }
        QStringList after;
        for (int i = 0; i < w.grid()->rowCount(); ++i)
            after.append(display(i, u"DBAuftragNr"_s));
        EXPECT_EQ(after, first) << "the same rows once the list is read";
        EXPECT_EQ(list.current(), 0);
        if (!refreshMeanwhile) {
            EXPECT_TRUE(saveScreenshot(&w, artifactPath(u"mainwindow-mysql-list-read.png"_s)));
        }
        OrderList whole(w.databases().orders);
        whole.open();
        ASSERT_EQ(whole.count(), list.count());
        for (int i = 0; i < whole.count(); ++i)
            ASSERT_EQ(list.orderNumber(i), whole.orderNumber(i)) << i;
        EXPECT_EQ(list.current(), whole.current());
        window.reset();
        InitFinalization();
    }
}
