/*
 * Builds a fixed list of shop orders as maps from field name to value, and stores such lists in
 * the database. DemoOrders puts an order together from its general fields and those of its lenses.
 * ManyDemoOrders repeats that list with changed numbers, dates and statuses, and InsertDemoOrders
 * writes a finished list. Dates are worked out from the day the caller passes, so the same day
 * gives the same list.
 */
#include "DemoOrders.h"

#include "DbConnection.h"
#include "DbError.h"
#include "OrderNumbers.h"

using namespace Qt::StringLiterals;

namespace {

QString day(const QDate &today, int daysBack)
{
    // A negative daysBack gives a day to come: with the 10th as today, 3 yields the 7th and -2 the
    // 12th.
    return today.addDays(-daysBack).toString(u"dd.MM.yyyy"_s);
}

// The side is put before each key, so "R" gives RGLASCODE, RSPHAERE and so on. The right and left
// lens can then share one map without overwriting each other.
QVariantMap lens(const QString &side, const QString &code, const QString &name, double sphere, double cylinder,
                 int axis, double addition)
{
    return {{side + u"GLASCODE"_s, code}, {side + u"GLASBEZ"_s, name}, {side + u"DURCHM"_s, u"65"_s},
            {side + u"SPHAERE"_s, sphere}, {side + u"ZYLINDER"_s, cylinder}, {side + u"ACHSE"_s, axis},
            {side + u"ADDITION"_s, addition}};
}

QVariantMap both(QVariantMap order, const QVariantMap &right, const QVariantMap &left)
{
    // Inserting a map replaces the value of a key that is already there, so on a clash the lens
    // wins over the order.
    order.insert(right);
    order.insert(left);
    return order;
}

// The brand configuration of the demo, which a sent order names as its
// supplier.
const QString kSupplier = u"NORVA"_s;

// A stored shape's text; the list only tells whether one is there.
const QString kShape = u"544B3E3C3B3E3E39353C3F3C3E3C"_s;

} // namespace

QList<QVariantMap> DemoOrders(const QDate &today)
{
    QList<QVariantMap> orders;
    orders.append(both({{u"KOMMNR"_s, u"K-1001"_s}, {u"KOMMTEXT"_s, u"Müller, Anna"_s},
                        {u"KOMMTEXT2"_s, u"Anna Müller"_s}, {u"STATUS"_s, u"O"_s}, {u"DATUM"_s, day(today, 0)},
                        {u"BEMERKUNG"_s, u"Abholung Freitag"_s}, {u"RZU1BEZ"_s, u"Superentspiegelung"_s},
                        {u"RZU2BEZ"_s, u"Hartschicht"_s}, {u"LZU1BEZ"_s, u"Superentspiegelung"_s},
                        {u"TRACERBIN"_s, kShape}, {u"EDGINGTYPE"_s, u"Formrandung"_s},
                        {u"CALCRESULTXML0"_s, u"<TQCalcResult/>"_s}, {u"RRANDDICKE"_s, 1.8}},
                       lens(u"R"_s, u"GL1600"_s, u"Gleitsicht Komfort 1.6"_s, 1.25, -0.5, 90, 2.0),
                       lens(u"L"_s, u"GL1600"_s, u"Gleitsicht Komfort 1.6"_s, 1.0, -0.75, 85, 2.0)));
    orders.append(both({{u"KOMMNR"_s, u"K-1002"_s}, {u"KOMMTEXT"_s, u"Schneider, Paul"_s},
                        {u"STATUS"_s, u"P"_s}, {u"DATUM"_s, day(today, 1)}, {u"RFARBCODE"_s, u"BR"_s},
                        {u"RFARBZUSAT"_s, u"85%"_s}, {u"LFARBCODE"_s, u"BR"_s}, {u"LFARBZUSAT"_s, u"85%"_s}},
                       lens(u"R"_s, u"EV1500"_s, u"Einstärken 1.5 Sonne"_s, -2.0, 0.0, 0, 0.0),
                       lens(u"L"_s, u"EV1500"_s, u"Einstärken 1.5 Sonne"_s, -2.25, 0.0, 0, 0.0)));
    orders.append(both({{u"KOMMNR"_s, u"K-1003"_s}, {u"KOMMTEXT"_s, u"Weber, Jonas"_s},
                        {u"STATUS"_s, u"D"_s}, {u"DATUM"_s, day(today, 2)}, {u"BEMERKUNG"_s, u"Entwurf"_s},
                        {u"RP1_CODE"_s, u"P"_s}, {u"RP1_WERT"_s, 1.5}, {u"RP1_ACHSE"_s, 90},
                        {u"DIGISHAPEXML_R"_s, u"<DigiShape/>"_s}},
                       lens(u"R"_s, u"EV1600"_s, u"Einstärken 1.6"_s, 3.5, -1.25, 175, 0.0),
                       lens(u"L"_s, u"EV1600"_s, u"Einstärken 1.6"_s, 90.0, 0.0, 0, 0.0)));
    // The one order with STATUS S here, so the one DemoOrderStatusAnswer puts into its batch. The
    // -2 sets the delivery date two days after today.
    orders.append(both({{u"KOMMNR"_s, u"K-1004"_s}, {u"KOMMTEXT"_s, u"Fischer, Lena"_s},
                        {u"STATUS"_s, u"S"_s}, {u"LIEFERANT"_s, kSupplier}, {u"DATUM"_s, day(today, 3)},
                        {u"SENDEDATUM"_s, day(today, 3)},
                        {u"SENDEDATEI"_s, u"ORDER_1004.XML"_s}, {u"LIEFERDATUM"_s, day(today, -2)},
                        {u"LIEFSTATUS"_s, u"in Fertigung"_s}, {u"TANCODE"_s, u"TAN-2211"_s},
                        {u"TRACERBIN"_s, kShape}, {u"EDGINGTYPE"_s, u"ohne Randung"_s}},
                       lens(u"R"_s, u"GL1670"_s, u"Gleitsicht Individ. 1.67"_s, -4.0, -1.0, 10, 1.75),
                       lens(u"L"_s, u"GL1670"_s, u"Gleitsicht Individ. 1.67"_s, 93.0, 0.0, 0, 1.75)));
    orders.append(both({{u"KOMMNR"_s, u"K-1005"_s}, {u"KOMMTEXT"_s, u"Becker, Tom"_s},
                        {u"STATUS"_s, u"X"_s}, {u"LIEFERANT"_s, kSupplier}, {u"DATUM"_s, day(today, 4)},
                        {u"SENDEDATUM"_s, day(today, 4)},
                        {u"LIEFERKUNDE"_s, u"4711"_s}, {u"KBNUMMER"_s, u"KB-4711-02"_s}},
                       lens(u"R"_s, u"EV1500"_s, u"Einstärken 1.5"_s, 0.5, -0.25, 45, 0.0),
                       lens(u"L"_s, u"EV1500"_s, u"Einstärken 1.5"_s, 0.75, -0.25, 135, 0.0)));
    // There is a right lens only: no key with the L prefix exists, so a reader gets an invalid
    // QVariant for those fields, not a stored zero.
    QVariantMap stock = lens(u"R"_s, u"EV1500"_s, u"Einstärken 1.5 Lager"_s, -1.0, 0.0, 0, 0.0);
    stock.insert({{u"KOMMNR"_s, u"LAGER"_s}, {u"KOMMTEXT"_s, u"Lagerauffüllung"_s}, {u"STATUS"_s, u"O"_s},
                  {u"DATUM"_s, day(today, 0)}, {u"RRANDDICKE"_s, 99.99}, {u"RMITTENDIC"_s, 6.0}});
    orders.append(stock);
    orders.append({{u"KOMMNR"_s, u"K-1007"_s}, {u"KOMMTEXT"_s, u"Reinigungstücher"_s}, {u"STATUS"_s, u"O"_s},
                   {u"DATUM"_s, day(today, 1)}, {u"ORDERTYP"_s, u"GOODS"_s},
                   {u"GOODSPARTS"_s, u"<GoodsList><item><commercialcode>RT-100</commercialcode><description>"
                                     u"Reinigungstücher</description><pieces>10</pieces></item></GoodsList>"_s}});
    return orders;
}

QList<QVariantMap> ManyDemoOrders(int n, const QDate &today)
{
    const QList<QVariantMap> base = DemoOrders(today);
    QList<QVariantMap> orders;
    orders.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The remainder walks through the seven base orders in turn: i = 9 copies index 2, K-1003.
        // The changes below touch the copy, not base.
        QVariantMap order = base.at(i % base.size());
        order.insert(u"KOMMNR"_s, u"K-%1"_s.arg(100000 + i));
        // Steps of seven days, wrapped at 365: i = 52 gives 364 days back, i = 53 gives 6. The
        // sending and delivery dates of a copied order keep their base values.
        order.insert(u"DATUM"_s, day(today, (i * 7) % 365));
        // ageing and archiving leave the sent and printed orders of the
        // measurement alone
        if (order.value(u"STATUS"_s) == u"X"_s)
            order.insert(u"STATUS"_s, u"S"_s);
        orders.append(order);
    }
    return orders;
}

void InsertDemoOrders(DbConnection &orders, const QList<QVariantMap> &rows)
{
    // Begun outside the try, so a failed start is not followed by a rollback; a failed commit is.
    orders.beginTransaction();
    try {
        for (const QVariantMap &row : rows)
            InsertOrderWithNextNumber(orders, row);
        orders.commit();
    } catch (const DbError &) {
        // Undoes the rows stored so far. zk4demo fills AUFTRAEGE only while its highest order
        // number is 0, so after a failed first fill it can try again.
        orders.rollback();
        throw;
    }
}
