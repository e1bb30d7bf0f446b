/*
 * Runs one order status import on the demo data and compares the order table before and after it.
 * The demo orders go into the fixture's SQLite table and the demo answers into the simulator's
 * folder, where the import meets both. Delivery date and status of each order are noted before the
 * run: sent orders must change, the others must keep what they had, and one confirmation must go
 * out.
 */
#include "DemoOrders.h"
#include "DemoSupplierAnswers.h"
#include "StatusImportSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// LIEFERDATUM and LIEFSTATUS of the demo order with that commission number.
QString deliveryOf(DbConnection &orders, const QString &kommnr)
{
    QSqlQuery q = orders.exec(
        orders.sqlName(u"select [LIEFERDATUM], [LIEFSTATUS] from [AUFTRAEGE] where [KOMMNR] = ?"_s), {kommnr});
    // An unknown number gives the same text before and after the run, so the check that a sent
    // order changed fails instead of passing unnoticed.
    return q.next() ? q.value(0).toString() + u'|' + q.value(1).toString() : u"<no row>"_s;
}

} // namespace

// The demo folder as scripts/run prepares it: the demo orders and the
// stand-in's demo answers, then one status import as the operator starts it.
TEST(DemoStatusImport, ChangesTheDeliveryStatusAndDateOfTheSentDemoOrders)
{
    StatusImportFixture demo(DbEngine::SQLite);
    ASSERT_TRUE(demo.sim.isRunning());
    // Read once and used for the orders, the answers and the expected date, so a run over midnight
    // still compares against one day.
    const QDate today = QDate::currentDate();
    const QList<QVariantMap> orders = DemoOrders(today);
    demo.orders->exec(CreateTableStatement(DbEngine::SQLite, Schema::ArchiveTable, Schema::OrderColumns()));
    InsertDemoOrders(*demo.orders, orders);
    WriteDemoSupplierAnswers(QDir(demo.sim.folder()).filePath(u"answers"_s), today);

    QStringList sent;
    QMap<QString, QString> before;
    for (const QVariantMap &order : orders) {
        const QString kommnr = order.value(u"KOMMNR"_s).toString();
        before.insert(kommnr, deliveryOf(*demo.orders, kommnr));
        if (order.value(u"STATUS"_s) == u"S"_s)
            sent.append(kommnr);
    }
    ASSERT_FALSE(sent.isEmpty()) << "the demo has a sent order";

    EXPECT_EQ(demo.runImport(), OrderStatusImport::Result::Confirmed);

    const QString expectedDate = today.addDays(1).toString(u"dd.MM.yyyy"_s);
    for (const QString &kommnr : std::as_const(sent)) {
        const QStringList now = deliveryOf(*demo.orders, kommnr).split(u'|');
        EXPECT_NE(deliveryOf(*demo.orders, kommnr), before.value(kommnr)) << kommnr.toStdString();
        EXPECT_EQ(now.value(0), expectedDate) << kommnr.toStdString();
        EXPECT_TRUE(now.value(1).startsWith(GetTranslation(u"INFOIMP_DISPATCHED"_s) + u" (NV-"_s))
            << now.value(1).toStdString();
    }
    // the orders not sent keep what they had
    for (const QVariantMap &order : orders) {
        const QString kommnr = order.value(u"KOMMNR"_s).toString();
        if (!sent.contains(kommnr)) {
            EXPECT_EQ(deliveryOf(*demo.orders, kommnr), before.value(kommnr)) << kommnr.toStdString();
        }
    }
    EXPECT_EQ(demo.confirmations().size(), 1);
}
