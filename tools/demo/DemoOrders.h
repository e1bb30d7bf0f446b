#pragma once

#include <QDate>
#include <QVariantMap>
#include <QList>

class DbConnection;

// Orders of a shop as the demo and the tests show them: lens orders in
// every status, a plano and a balancing lens, prisms, a complete-spectacles
// order, a piece-count line, a trade-goods order, shapes and calculation
// results. Dates count back from the given day (dd.MM.yyyy). The sent
// orders name the demo's brand NORVA as their supplier, so that the
// status import finds them.
QList<QVariantMap> DemoOrders(const QDate &today);

// n orders for measurements: the demo orders over and over, with their
// commission numbers made unique and dates spread over the last year.
QList<QVariantMap> ManyDemoOrders(int n, const QDate &today);

// Stores the orders in AUFTRAEGE in one transaction, each under the next
// order number; throws DbError.
void InsertDemoOrders(DbConnection &orders, const QList<QVariantMap> &rows);
