/*
 * Fetches the batch of new order states from the calculation service, writes it into the order
 * table and then confirms it to the service. run() reads the login, fetches and parses; store()
 * writes all items inside one transaction, finding the order for each by its reference. The
 * confirmation comes only after the commit, so a database error leaves the batch unconfirmed.
 * Items without a single matching order are logged and skipped and do not hold the confirmation
 * back.
 */
#include "OrderStatusImport.h"

#include "CalcServiceFailover.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "SafeXml.h"
#include "Schema.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"InfoImport"_s;
// Orders looked at for one reference: two already make it ambiguous, the
// rest only name the others in the log.
constexpr int kMatchLimit = 5;

void log(const QString &message)
{
    WriteLog(kModule, message);
}

// The size of a text column of the order table, 0 when it has none.
int columnWidth(const QString &name)
{
    // The width is read from the declared type: VARCHAR(30) gives "30)" behind the opening
    // bracket, then "30" before the closing one, so 30. An unknown column gives 0, which fitColumn
    // takes as no limit.
    const TStrucDBRecord *column = Schema::FindColumn(Schema::OrderColumns(), name);
    if (!column || !column->Feldtyp.startsWith(u"VARCHAR("_s, Qt::CaseInsensitive))
        return 0;
    return column->Feldtyp.section(u'(', 1).section(u')', 0, 0).toInt();
}

// The text cut to the column's size, so that both engines store the same
// and a long value cannot stop the batch on a strict MySQL server.
QString fitColumn(const QString &text, const QString &column, const QString &reference)
{
    const int width = columnWidth(column);
    if (width <= 0 || text.size() <= width)
        return text;
    int size = width;
    // A cut between the two halves of a surrogate pair would leave a broken character. With width
    // 10 and a high surrogate at index 9, nine units are kept.
    if (text.at(size - 1).isHighSurrogate())
        --size;
    log(u"Processing one item : "_s + reference + u" : "_s + column + u" cut to "_s + QString::number(width)
        + u" characters."_s);
    return text.left(size);
}

QString shortened(const QString &text)
{
    return text.size() <= 60 ? text : text.left(60) + u"..."_s;
}

// Makes a pattern for a plain substring search: the wildcards and the escape character ! get a !
// in front, so 5% becomes %5!%%. The ! has to match the ESCAPE clause in FindStatusOrders.
QString likeContains(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar ch : text) {
        if (ch == u'!' || ch == u'%' || ch == u'_')
            escaped += u'!';
        escaped += ch;
    }
    return u'%' + escaped + u'%';
}

// Puts the same test into three places, since arg replaces each %1, and binds value once for each
// of them. A test must therefore hold exactly one question mark. The newest numbers come first, at
// most kMatchLimit of them.
QList<qint64> selectOrders(DbConnection &orders, const QString &test, const QString &supplier, const QString &value)
{
    const QString sql = u"SELECT [AUFTNR] FROM [AUFTRAEGE] WHERE UPPER([LIEFERANT]) = ? AND [STATUS] = ? AND "
                        u"(CAST([AUFTNR] AS CHAR) %1 OR [KOMMNR] %1 OR [KOMMTEXT] %1) "
                        u"ORDER BY [AUFTNR] DESC LIMIT %2"_s.arg(test)
                            .arg(kMatchLimit);
    QSqlQuery query = orders.exec(orders.sqlName(sql), {supplier, u"S"_s, value, value, value});
    QList<qint64> numbers;
    while (query.next())
        numbers.append(query.value(0).toLongLong());
    return numbers;
}

QString itemText(const QDomElement &item, const QString &name)
{
    return GetNodeText(FindNodeByName(item, name));
}

// referenceNo2 wins when it is not empty and is used as it stands; just referenceNo is decoded and
// freed of quotation marks. The second trim is needed because removing the quotes can expose new
// characters at the ends.
QString referenceOf(const QDomElement &item)
{
    const QString second = TrimControl(itemText(item, u"referenceNo2"_s));
    if (!second.isEmpty())
        return second;
    // The service hands the reference over as the shop stored it: UTF-8
    // that went through an 8-bit connection is decoded once more.
    QString first = DecodeMySqlText(QVariant(TrimControl(itemText(item, u"referenceNo"_s))), 0);
    first.remove(u'"');
    return TrimControl(first);
}

QString orderNumbers(const QList<qint64> &numbers)
{
    QStringList texts;
    for (const qint64 number : numbers)
        texts.append(QString::number(number));
    return texts.join(u", "_s);
}

} // namespace

// Empties batch first, so a failed parse leaves no items of an earlier one behind. On false the
// reason is in error.
bool ParseOrderStatusBatch(const QString &answer, OrderStatusBatch &batch, QString *error)
{
    batch = {};
    // The answer is already text: a declared encoding no longer applies.
    static const QRegularExpression declaration(u"^\\s*<\\?xml[^>]*\\?>"_s);
    QString text = answer;
    text.remove(declaration);
    QDomDocument document;
    // The text is turned into UTF-8 bytes here; with a declaration of ISO-8859-1 left in, an
    // umlaut would be read as two wrong characters.
    if (!ParseXmlSafely(text.toUtf8(), document, error))
        return false;
    const QDomElement items = FindNodeByName(document, u"items"_s);
    batch.confirmationId = GetNodeText(FindNodeByName(document, u"ConfirmationId"_s));
    // Tells a missing items element from an empty one: the first makes run() stop with NoItems,
    // the second gives a batch of zero items that is still confirmed.
    batch.hasItems = !items.isNull();
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        // The braces fill the item by position, so their order has to follow the fields of
        // OrderStatusItem. The last two values keep both references without the decoding and quote
        // removal.
        batch.items.append({referenceOf(item), itemText(item, u"orderStatus"_s), itemText(item, u"confirmedOrderId"_s),
            itemText(item, u"estimatedDeliveryDate"_s), TrimControl(itemText(item, u"referenceNo"_s)),
            TrimControl(itemText(item, u"referenceNo2"_s))});
    }
    return true;
}

// Translates a known status and appends the supplier's number: COMPLETED with 4711 gives the text
// of INFOIMP_COMPLETED followed by " (4711)". An unknown status stays as it came.
QString OrderStatusText(const QString &status, const QString &confirmedOrderId)
{
    // One test after the other on the current text.
    QString text = status;
    for (const QString &word : {u"OPEN"_s, u"PRODUCTION"_s, u"COMPLETED"_s, u"DISPATCHED"_s}) {
        if (text == word)
            text = GetTranslation(u"INFOIMP_"_s + word);
    }
    if (!confirmedOrderId.isEmpty())
        text += u" ("_s + confirmedOrderId + u')';
    return text;
}

// Equality goes first, so reference 123 finds order 123 without also catching 1234. The substring
// search runs only when nothing is equal; several results are returned as they are, and the caller
// decides.
QList<qint64> FindStatusOrders(DbConnection &orders, const QString &supplier, const QString &reference)
{
    const QList<qint64> equal = selectOrders(orders, u"= ?"_s, supplier, reference);
    if (!equal.isEmpty())
        return equal;
    return selectOrders(orders, u"LIKE ? ESCAPE '!'"_s, supplier, likeContains(reference));
}

QString FitStatusColumn(const QString &text, const QString &column, const QString &reference)
{
    return fitColumn(text, column, reference);
}

// An upper bound for a useful reference: text longer than each searched column can neither equal
// nor be contained in one. The 20 holds even when columnWidth gives 0 for both texts.
int MaxStatusReferenceLength()
{
    // AUFTNR is a number of at most 20 characters.
    return std::max({20, columnWidth(u"KOMMNR"_s), columnWidth(u"KOMMTEXT"_s)});
}

OrderStatusImport::OrderStatusImport(DbConnection &orders, OrderStatusImportView &view)
    : m_orders(orders),
      m_view(view)
{
}

OrderStatusImport::Result OrderStatusImport::run()
{
    const QString section = Init::ConfigName;
    const QString customerText
        = Init::IniFile ? Init::IniFile->ReadString(section, u"Kundennr"_s, u"9999999"_s) : u"9999999"_s;
    // The service takes the customer number as a 32-bit integer, while the settings hold it as
    // text.
    const qint32 customerId = StrToIntSafe(customerText);
    const QString defaultPassword = InstallSettings::value(u"DefaultCustomerPassword"_s);
    const QString password
        = Init::IniFile ? Init::IniFile->ReadString(section, u"KundenID"_s, defaultPassword) : defaultPassword;

    log(u"Online Status update started..."_s);
    m_view.addMemoLine(GetTranslation(u"INFOIMP_MSG01"_s));
    if (password.isEmpty()) {
        WriteLogAlways(kModule, u"No customer password is set (KundenID, or DefaultCustomerPassword of install.ini); "
                                u"the service is not asked."_s);
        m_view.addMemoLine(GetTranslation(u"INFOIMP_NOTCONFIGURED"_s));
        return Result::NotConfigured;
    }

    const std::shared_ptr<ITQCalcService> service = GetCalcService(3 * Init::ServiceTimeout);
    const QString manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
    log(u"Get data from webservice..."_s);
    QString answer;
    // Kept apart from the answer: a call that succeeds with empty text is not logged as an error,
    // though both cases end as NoAnswer.
    bool fetched = false;
    try {
        if (service) {
            answer = service->GetOrderStatusIncrementalWithConfirmation(manufacturer, customerId, password);
            fetched = true;
        }
    } catch (const std::exception &) {
        answer.clear();
    }
    if (!fetched)
        log(u"ERROR getting data from Webservice !!!"_s);
    if (TrimControl(answer).isEmpty())
        return Result::NoAnswer;

    m_view.addMemoLine(GetTranslation(u"INFOIMP_MSG02"_s));
    OrderStatusBatch batch;
    QString error;
    if (!ParseOrderStatusBatch(answer, batch, &error)) {
        WriteLogAlways(kModule, u"The answer of the Webservice is not XML, ignoring it: "_s + error);
        return Result::NotXml;
    }
    log(u"Data received from Webservice."_s);
    log(u"Data received from Webservice : "_s + answer);

    if (!batch.hasItems) {
        m_view.clearMemo();
        m_view.addMemoText(GetTranslation(u"INFOIMP_NODATA"_s));
        return Result::NoItems;
    }

    const int count = int(batch.items.size());
    m_view.setProgressMaximum(count);
    m_view.addMemoLine(GetTranslation(u"INFOIMP_MSG03"_s));
    m_view.addMemoLine(GetTranslation(u"INFOIMP_MSG06"_s) + u' ' + QString::number(count));
    log(u"Get data from webservice : "_s + QString::number(count) + u" status updates available..."_s);

    // Has to come before the confirmation; once confirmed, a batch that was not stored would be
    // lost to the order table.
    if (!store(batch))
        return Result::Failed;

    m_view.addMemoLine(GetTranslation(u"INFOIMP_MSG05"_s));
    log(u"Confirm Status Update..."_s);
    // service cannot be null here, since a non-empty answer came from it. The orders are already
    // committed, so a failure is only logged; a batch delivered again would write the same values
    // once more.
    try {
        service->ConfirmOrderStatusIncremental(manufacturer, customerId, password, batch.confirmationId);
    } catch (const std::exception &) {
        log(u"ERROR confirming the status update; the service will deliver the batch again."_s);
    }
    m_view.refreshOrderList();
    return Result::Confirmed;
}

bool OrderStatusImport::store(const OrderStatusBatch &batch)
{
    const QString supplier = Init::ConfigName;
    try {
        // One transaction covers the whole batch, so either all matched orders are updated or
        // none. Only DbError is handled here; other exceptions pass on to the caller.
        DbTransaction transaction(m_orders);
        for (const OrderStatusItem &item : batch.items) {
            // Lets the window react during a long batch; event handlers can therefore run while
            // the transaction is open.
            QCoreApplication::processEvents();
            m_view.stepProgress();
            storeItem(item, supplier);
        }
        transaction.commit();
        return true;
    } catch (const DbError &error) {
        WriteLogAlways(kModule, u"Status update rolled back, the batch is not confirmed: "_s + error.message());
        m_view.addMemoLine(GetTranslation(u"INFOIMP_DBERROR"_s));
        return false;
    }
}

// Skips an unusable item by returning, so the rest of the batch goes on; a database error instead
// leaves through store() and ends the batch.
void OrderStatusImport::storeItem(const OrderStatusItem &item, const QString &supplier)
{
    const QString &reference = item.reference;
    if (reference.isEmpty()) {
        log(u"Processing one item : no reference, ignoring."_s);
        return;
    }
    // Checked before the query, so an overlong text is not searched for, and the log gets at most
    // its first 60 characters.
    if (reference.size() > MaxStatusReferenceLength()) {
        log(u"Processing one item : "_s + shortened(reference) + u" : a reference of "_s
            + QString::number(reference.size()) + u" characters names no order, ignoring."_s);
        return;
    }
    log(u"Processing one item : "_s + reference + u" / "_s + item.status);
    const QString statusText = OrderStatusText(item.status, item.confirmedOrderId);
    const QString line = u"Processing one item : "_s + reference + u" / "_s + statusText;

    const QList<qint64> matches = FindStatusOrders(m_orders, supplier, reference);
    if (matches.isEmpty()) {
        log(line + u" : Record NOT found, ignoring."_s);
        return;
    }
    // An ambiguous reference changes no order. With five matches the list ends in ", ..." because
    // the query stops there and more may exist.
    if (matches.size() > 1) {
        WriteLogAlways(kModule, line + u" : more than one order matches (AUFTNR "_s + orderNumbers(matches)
                                    + (matches.size() >= kMatchLimit ? u", ..."_s : QString()) + u"), ignoring."_s);
        return;
    }
    const qint64 number = matches.first();
    m_view.addMemoLine(GetTranslation(u"INFOIMP_MSG04"_s) + u' ' + QString::number(number));
    // toLongLong gives 0 for a value that is no number, so 0 identifies no order to update.
    if (number == 0)
        return;
    log(line + u" : Record found, updating."_s);
    // The values are bound in the order of the question marks. The status is cut after the
    // supplier's number was appended, so an overlong text loses that end first.
    m_orders.exec(m_orders.sqlName(u"UPDATE [AUFTRAEGE] SET [LIEFERDATUM] = ?, [LIEFSTATUS] = ? WHERE [AUFTNR] = ?"_s),
        {fitColumn(item.deliveryDate, u"LIEFERDATUM"_s, reference), fitColumn(statusText, u"LIEFSTATUS"_s, reference),
            number});
}
