#include "DbConnection.h"
#include "TestSupport.h"
#include "DemoOrders.h"
#include "MainDatabases.h"
#include "MainWindowFixture.h"
#include "OrderList.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QList<int> listed(THauptform &w)
{
    QList<int> numbers;
    for (int i = 0; i < w.QOrderlist().count(); ++i)
        numbers.append(w.QOrderlist().orderNumber(i));
    return numbers;
}

} // namespace

class ListInMemory : public MainWindowFixture
{
};

// Filtering, sorting and resizing show the rows already read; a change of
// order rows comes into the list with ReCalc, also when another program
// made it.
TEST_F(ListInMemory, FilterSortAndResizeReadNothingAgain)
{
    createOrders(DemoOrders(QDate::currentDate()));
    setIni(u"SEEKTIMER"_s, u"1"_s);
    THauptform &w = start();
    w.resize(1100, 560);
    QCoreApplication::processEvents();
    ASSERT_EQ(listed(w), QList<int>({1, 2, 3, 4, 5, 6, 7}));

    // another program stores an order behind the list's back
    DbConnection other(w.databases().orders.settings());
    other.open();
    other.exec(u"INSERT INTO AUFTRAEGE (AUFTNR, KOMMNR, KOMMTEXT, STATUS, ISDELETED) VALUES (8, 'K-1008', "
               u"'Müller, Max', 'O', 0)"_s);

    auto *search = w.findChild<QLineEdit *>(u"SeekBarEditKomm"_s);
    search->setText(u"Mü"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.QOrderlist().isFiltered(); }, waitCeilingMs()));
    EXPECT_EQ(listed(w), QList<int>({1}));
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 1);
    w.findChild<QToolButton *>(u"SortListUp"_s)->click();
    EXPECT_EQ(listed(w), QList<int>({1}));
    w.resize(1000, 700);
    auto *resizeTimer = w.findChild<QTimer *>(u"ResizeTimer"_s);
    ASSERT_TRUE(resizeTimer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !resizeTimer->isActive(); }, waitCeilingMs()));
    EXPECT_EQ(w.QOrderlist().loadedCount(), 7);

    w.ReCalc(false);
    EXPECT_EQ(listed(w), QList<int>({8, 1})) << "ReCalc reads the table again, the filter stays";
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 8) << "descending: the newest first";

    // an order saved by the program itself
    w.databases().orders.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'Schmidt' WHERE AUFTNR = 1"_s);
    w.ReCalc(false);
    EXPECT_EQ(listed(w), QList<int>({8}));
}
