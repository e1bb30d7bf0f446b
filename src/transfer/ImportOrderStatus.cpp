/*
 * Fetches a batch of order-status changes from the calculation service and writes them into the
 * matching sent orders. The public function guards the window's OK button and catches stray
 * errors; the local class does the work in a fixed order: ask, parse, store, confirm. Storing is
 * one transaction, and the confirmation goes out only after its commit, so a batch is not reported
 * as taken while its updates could still be lost. Entries that cannot be tied to one order are
 * skipped and do not stop the batch.
 */
#include "ImportOrderStatus.h"

#include "CalcServiceFailover.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"Export"_s;

void log(const QString &message)
{
    WriteLog(kModule, message);
}

// Keeps log lines short when the service sends an overlong reference: 60 characters stay as they
// are, 61 become the first 60 plus three dots.
QString shortened(const QString &text)
{
    return text.size() <= 60 ? text : text.left(60) + u"..."_s;
}

QString orderNumbers(const QList<qint64> &numbers)
{
    QStringList texts;
    for (const qint64 number : numbers)
        texts.append(QString::number(number));
    return texts.join(u", "_s);
}

// The sent orders a reference names; a reference longer than any column it
// is compared with names none.
QList<qint64> ordersOf(DbConnection &orders, const QString &supplier, const QString &reference)
{
    // Checked before the search, so an overlong reference costs no query. The empty list makes it
    // look like any other reference without a match.
    if (reference.size() > MaxStatusReferenceLength()) {
        log(u"Processing one item : "_s + shortened(reference) + u" : a reference of "_s
            + QString::number(reference.size()) + u" characters names no order."_s);
        return {};
    }
    return FindStatusOrders(orders, supplier, reference);
}

// Holds the state of one import. It keeps references to the connection and the view, so both must
// outlive it; run() sets the supplier before any entry is looked up.
class Import
{
public:
    Import(DbConnection &orders, StatusAfterSendingView &view)
        : m_orders(orders)
        , m_view(view)
    {
    }

    StatusAfterSendingResult run();

private:
    void memo(const QString &key) { m_view.addMemoText(GetTranslation(key)); }
    bool store(const OrderStatusBatch &batch);
    void storeItem(const OrderStatusItem &item);
    // The one order of the entry, 0 when it names none or more than one.
    qint64 orderOf(const OrderStatusItem &item, const QString &statusText);

    DbConnection &m_orders;
    StatusAfterSendingView &m_view;
    QString m_supplier;
};

// Each early return stands before the confirmation, so whatever stops the import leaves the batch
// unconfirmed.
StatusAfterSendingResult Import::run()
{
    const QString section = Init::ConfigName;
    m_supplier = Init::ConfigName.toUpper();
    const QString customerText
        = Init::IniFile ? Init::IniFile->ReadString(section, u"Kundennr"_s, u"9999999"_s) : u"9999999"_s;
    const qint32 customerId = StrToIntSafe(customerText);
    const QString password = Init::IniFile ? Init::IniFile->ReadString(section, u"KundenID"_s, {}) : QString();

    log(u"Online Status update started..."_s);
    m_view.addMemoText(QString());
    memo(u"INFOIMP_MSG01"_s);
    // Tested before the service is looked for, so an import without a password causes no network
    // traffic.
    if (password.trimmed().isEmpty()) {
        WriteLogAlways(kModule, u"No customer password (KundenID) is set; the order status is not asked for."_s);
        memo(u"INFOIMP_NOTCONFIGURED"_s);
        return StatusAfterSendingResult::NotConfigured;
    }
    // Waits up to three times the configured service timeout.
    const std::shared_ptr<ITQCalcService> service = GetCalcService(3 * Init::ServiceTimeout);
    if (!service) {
        WriteLogAlways(kModule, u"ERROR getting data from Webservice !!! No address of the service answered."_s);
        memo(u"INFOIMP_MSG02"_s);
        memo(u"INFOIMP_NODATA"_s);
        return StatusAfterSendingResult::NoService;
    }
    const QString manufacturer = GetSupplierShortCode(Init::ConfigName);
    log(u"Get data from webservice..."_s);
    QString answer;
    try {
        answer = service->GetOrderStatusIncrementalWithConfirmation(manufacturer, customerId, password);
    } catch (const std::exception &) {
        // A failed request is turned into an empty answer, so it leaves through the same check as
        // an answer without content.
        answer.clear();
        log(u"ERROR getting data from Webservice !!!"_s);
    }
    memo(u"INFOIMP_MSG02"_s);
    if (TrimControl(answer).isEmpty()) {
        memo(u"INFOIMP_NODATA"_s);
        return StatusAfterSendingResult::NoData;
    }

    OrderStatusBatch batch;
    QString error;
    if (!ParseOrderStatusBatch(answer, batch, &error)) {
        WriteLogAlways(kModule, u"The status answer of the Webservice is not XML, ignoring it: "_s + error);
        memo(u"INFOIMP_NODATA"_s);
        return StatusAfterSendingResult::NotXml;
    }
    log(u"Data received from Webservice."_s);
    if (!batch.hasItems) {
        memo(u"INFOIMP_NODATA"_s);
        return StatusAfterSendingResult::NoData;
    }

    const int count = int(batch.items.size());
    // The maximum is the number of entries, matching the one step that store() makes for each.
    m_view.setProgressMaximum(count);
    memo(u"INFOIMP_MSG03"_s);
    m_view.addMemoText(GetTranslation(u"INFOIMP_MSG06"_s) + u' ' + QString::number(count));
    log(u"Get data from webservice : "_s + QString::number(count) + u" status updates available..."_s);

    if (!store(batch))
        return StatusAfterSendingResult::Failed;
    memo(u"INFOIMP_MSG05"_s);
    log(u"End of Online status updates."_s);

    log(u"Confirm Status Update..."_s);
    try {
        // Sent after store() has committed. A failure here is logged and the result stays
        // Confirmed, because the updates are already in the database.
        service->ConfirmOrderStatusIncremental(manufacturer, customerId, password, batch.confirmationId);
    } catch (const std::exception &) {
        WriteLogAlways(kModule, u"The confirmation of the status update failed; the service delivers the batch again."_s);
    }
    m_view.refreshOrderList();
    return StatusAfterSendingResult::Confirmed;
}

// Stores all entries or none. The transaction object lives inside the try block, so it is
// destroyed before the handler runs. Errors other than DbError pass through to ImportOrderStatus.
bool Import::store(const OrderStatusBatch &batch)
{
    try {
        DbTransaction transaction(m_orders);
        for (const OrderStatusItem &item : batch.items) {
            // Keeps the window responding during a long batch. Event handlers triggered here run
            // while the transaction is open.
            QCoreApplication::processEvents();
            // Stepping before the entry is stored lets skipped entries count too, so the bar
            // reaches its maximum.
            m_view.stepProgress();
            storeItem(item);
        }
        transaction.commit();
        return true;
    } catch (const DbError &error) {
        WriteLogAlways(kModule, u"Status update rolled back, the batch is not confirmed: "_s + error.message());
        memo(u"INFOIMP_DBERROR"_s);
        return false;
    }
}

// Narrows an entry down to one order number; 0 tells storeItem to skip it. If the first reference
// finds orders 12 and 15 and the second finds 15 alone, the result is 15. A reference without a
// match goes to the ordinary log, an ambiguous one to the log that is always written.
qint64 Import::orderOf(const OrderStatusItem &item, const QString &statusText)
{
    const QString line = u"Processing one item : "_s + shortened(item.referenceNo) + u" / "_s + statusText;
    const QList<qint64> first = ordersOf(m_orders, m_supplier, item.referenceNo);
    if (first.isEmpty()) {
        log(line + u" : Record NOT found, ignoring."_s);
        return 0;
    }
    if (first.size() == 1)
        return first.first();
    if (item.referenceNo2.isEmpty()) {
        WriteLogAlways(kModule, line + u" : more than one order matches (AUFTNR "_s + orderNumbers(first)
                                    + u") and there is no second reference, ignoring."_s);
        return 0;
    }
    // A new search with the second reference by itself; its matches are not compared with those of
    // the first.
    const QList<qint64> second = ordersOf(m_orders, m_supplier, item.referenceNo2);
    const QString secondLine = u"Processing one item : "_s + shortened(item.referenceNo2) + u" / "_s + statusText;
    if (second.isEmpty()) {
        log(secondLine + u" : Record NOT found, ignoring."_s);
        return 0;
    }
    if (second.size() > 1) {
        WriteLogAlways(kModule, secondLine + u" : more than one order matches the second reference (AUFTNR "_s
                                    + orderNumbers(second) + u"), ignoring."_s);
        return 0;
    }
    return second.first();
}

void Import::storeItem(const OrderStatusItem &item)
{
    // Every text contains the empty one, so an empty reference cannot single out an order and is
    // dropped before the search.
    if (item.referenceNo.isEmpty())
        return;
    log(u"Processing one item : "_s + shortened(item.referenceNo) + u" / "_s + item.status);
    // The same text goes into the log lines and, fitted to the column, into LIEFSTATUS.
    const QString statusText = OrderStatusText(item.status, item.confirmedOrderId);
    const QString line = u"Processing one item : "_s + shortened(item.referenceNo) + u" / "_s + statusText;
    const qint64 number = orderOf(item, statusText);
    if (number == 0)
        return;
    m_view.addMemoText(GetTranslation(u"INFOIMP_MSG04"_s) + u' ' + QString::number(number));
    log(line + u" : Record found, updating."_s);
    // The status is tested again in the statement: if the order is no longer in "S", no row
    // changes and no error is raised. The values must stay in the order of the question marks.
    m_orders.exec(m_orders.sqlName(u"UPDATE [AUFTRAEGE] SET [LIEFERDATUM] = ?, [LIEFSTATUS] = ? "
                                   u"WHERE [AUFTNR] = ? AND [STATUS] = ?"_s),
        {FitStatusColumn(item.deliveryDate, u"LIEFERDATUM"_s, item.referenceNo),
            FitStatusColumn(statusText, u"LIEFSTATUS"_s, item.referenceNo), number, u"S"_s});
}

} // namespace

StatusAfterSendingResult ImportOrderStatus(DbConnection &orders, StatusAfterSendingView &view)
{
    view.setOkEnabled(false);
    // Starts as Failed, so an exception that escapes run() is reported as a failure without
    // further code in the handler.
    StatusAfterSendingResult result = StatusAfterSendingResult::Failed;
    try {
        result = Import(orders, view).run();
    } catch (const std::exception &error) {
        WriteLogAlways(kModule, u"The status import after sending ended with an error: "_s
                                    + QString::fromLocal8Bit(error.what()));
        view.addMemoText(GetTranslation(u"INFOIMP_ERROR"_s));
    }
    // Stands after the try block so that the normal and the error path both reach it.
    view.setOkEnabled(true);
    return result;
}
