#pragma once

#include <QList>
#include <QString>

class DbConnection;

// The online order-status import: the batch of status changes that the
// calculation service holds for the customer since the last confirmed call
// is written into the matching sent orders (expected delivery date and a
// readable delivery status) and then confirmed, so that the service does not
// deliver it again. A batch is confirmed only when all its updates are
// stored; one that fails is rolled back and comes again with the next call.

// One status entry as the service sent it.
struct OrderStatusItem
{
    // The shop's reference of the order, trimmed: referenceNo2 when that is
    // not blank, else referenceNo (its UTF-8 read as 8-bit text decoded once
    // more, double quotes removed).
    QString reference;
    QString status; // orderStatus as sent
    QString confirmedOrderId; // the supplier's order number, may be empty
    QString deliveryDate; // estimatedDeliveryDate as sent
    QString referenceNo; // referenceNo as sent, trimmed
    QString referenceNo2; // referenceNo2 as sent, trimmed
};

struct OrderStatusBatch
{
    bool hasItems = false; // the answer has an "items" element
    QString confirmationId;
    QList<OrderStatusItem> items; // the element children of "items" in document order
};

// Reads the service's answer. False, with the reason in error, when it is
// not well-formed XML (or carries a document type declaration).
bool ParseOrderStatusBatch(const QString &answer, OrderStatusBatch &batch, QString *error = nullptr);

// The readable status: OPEN, PRODUCTION, COMPLETED and DISPATCHED (exactly)
// become their translated texts, any other word stays as sent; a supplier's
// order number follows in parentheses.
QString OrderStatusText(const QString &status, const QString &confirmedOrderId);

// The sent orders (STATUS "S") of the supplier whose AUFTNR, KOMMNR or
// KOMMTEXT is the reference: first those equal to it; only when none is,
// those that contain it. Highest AUFTNR first, at most a few.
QList<qint64> FindStatusOrders(DbConnection &orders, const QString &supplier, const QString &reference);

// The longest reference that can name an order (the widest of the three
// columns that are compared).
int MaxStatusReferenceLength();

// The text cut to the width of that text column of the order table (both
// engines then store the same, and a strict MySQL server does not refuse
// the row), with a log line naming the column and the reference.
QString FitStatusColumn(const QString &text, const QString &column, const QString &reference);

// What the import shows while it runs. The default does nothing.
class OrderStatusImportView
{
public:
    virtual ~OrderStatusImportView() = default;
    virtual void clearMemo() { }
    virtual void addMemoLine(const QString &text) { (void)text; } // with a time stamp
    virtual void addMemoText(const QString &text) { (void)text; } // as it stands
    virtual void setProgressMaximum(int maximum) { (void)maximum; }
    virtual void stepProgress() { }
    // The order table changed: the order list is read again.
    virtual void refreshOrderList() { }
};

class OrderStatusImport
{
public:
    enum class Result {
        NotConfigured, // no customer password: nothing was asked
        NoAnswer,      // the service failed or had nothing
        NotXml,        // the answer could not be read
        NoItems,       // the answer has no items element; not confirmed
        Failed,        // a database error: rolled back, not confirmed
        Confirmed,     // stored and confirmed (also when the confirmation call failed)
    };

    // The orders connection stays the caller's and must be open.
    OrderStatusImport(DbConnection &orders, OrderStatusImportView &view);

    // One run: fetch, store, confirm. The customer login is the brand
    // section's Kundennr (default 9999999) and KundenID (default: the
    // installation's default customer password).
    Result run();

private:
    bool store(const OrderStatusBatch &batch);
    void storeItem(const OrderStatusItem &item, const QString &supplier);

    DbConnection &m_orders;
    OrderStatusImportView &m_view;
};
