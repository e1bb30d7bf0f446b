/*
 * Turns one goods order into an XML document and sends it to the supplier in two steps. The first
 * reads the order's row from AUFTRAEGE, builds the XML in memory and saves it in the supplier
 * folder. The second picks that file up, sends it by SOAP, and after acceptance records the result
 * and deletes the file. The steps share nothing but the file, whose name carries no order number,
 * so save and send must run in pairs for the same order.
 */
#include "OrderTransfer.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderDocumentHeader.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "TransferSteps.h"
#include "Translations.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QSqlQuery>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;
using namespace TransferSteps;

namespace {

QString textOf(const QDomElement &entry, const QString &name)
{
    return GetNodeText(FindNodeByName(entry, name));
}

// One fixed name per folder, so it holds a single order at a time; saving, sending and deleting
// all take the path from here.
QString goodsDocumentPath(const QString &folder)
{
    return folder + u"/birv.xml"_s;
}

} // namespace

// Returns false only when the goods list is not readable XML. The caller's document is cleared
// after the parse, so in that case it keeps its old content.
bool BuildBIRVOrder(const GoodsOrderRow &row, const QString &customerNumber, const QDate &orderDate,
    QByteArray &document, QString *error)
{
    QDomDocument goods;
    // A blank goods list skips the parser, so it does not count as a parse error.
    if (!row.goodsParts.trimmed().isEmpty()) {
        QString parseError;
        if (!ParseXmlSafely(row.goodsParts.toUtf8(), goods, &parseError)) {
            if (error)
                *error = parseError;
            return false;
        }
    }
    const QDomElement list = FindNodeByName(goods, u"GoodsList"_s);

    document.clear();
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(u"1.0"_s);
    xml.writeStartElement(u"BIRVOrder"_s);
    // The same trimmed number fills both customer attributes. Attributes must be written before
    // the first child element, because the writer closes the start tag there.
    const QString customer = customerNumber.trimmed();
    xml.writeAttribute(u"Cnumber"_s, customer);
    xml.writeAttribute(u"CnumberSupp"_s, customer);
    xml.writeAttribute(u"OrderNumber"_s, QString::number(row.orderNumber));
    xml.writeAttribute(u"OrderDate"_s, orderDate.toString(u"dd.MM.yyyy"_s));
    // Gives AddressLine01 to AddressLine05, all present but empty.
    for (int i = 1; i <= 5; ++i)
        xml.writeAttribute(u"AddressLine0"_s + QString::number(i), QString());
    // Takes each child element of the list whatever its tag is. Commission and remark belong to
    // the order, so three entries give three OrderItem elements with the same two texts.
    for (QDomElement entry = list.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        xml.writeStartElement(u"OrderItem"_s);
        xml.writeTextElement(u"ItemNrInt"_s, textOf(entry, u"commercialcode"_s));
        xml.writeTextElement(u"QuantityOrder"_s, textOf(entry, u"pieces"_s));
        xml.writeTextElement(u"Commission"_s, row.commission.trimmed());
        xml.writeTextElement(u"Remark"_s, row.remark.trimmed());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return true;
}

bool SaveGoodsOrderDocument(DbConnection &orders, qint64 orderNumber, OrderTransferView &view)
{
    const QString number = QString::number(orderNumber);
    const QString folder = SupplierFolder();
    GoodsOrderRow row;
    try {
        QSqlQuery query = orders.exec(
            orders.sqlName(u"SELECT [AUFTNR], [KOMMNR], [BEMERKUNG], [GOODSPARTS] FROM [AUFTRAEGE] WHERE [AUFTNR] = ?"_s),
            {orderNumber});
        // A missing row and an empty supplier folder end the same way, with one memo line and no
        // file written.
        if (!query.next() || folder.isEmpty()) {
            view.addMemoLine(GetTranslation(u"EXPORT_GOODSNOTREAD"_s) + u' ' + number);
            return false;
        }
        row.orderNumber = query.value(0).toLongLong();
        row.commission = FieldAsTextAt(query, 1);
        row.remark = FieldAsTextAt(query, 2);
        row.goodsParts = FieldAsTextAt(query, 3);
    } catch (const DbError &error) {
        WriteLogAlways(GoodsModule, u"Goods order "_s + number + u" cannot be read: "_s + error.message());
        view.addMemoLine(GetTranslation(u"EXPORT_GOODSNOTREAD"_s) + u' ' + number);
        return false;
    }
    const QString customer
        = Init::IniFile ? Init::IniFile->ReadString(Init::ActiveSupplier, u"Kundennr"_s, QString()) : QString();
    QByteArray document;
    QString error;
    // The order date is the day the document is built; the query above reads no date from the row.
    if (!BuildBIRVOrder(row, customer, Clock::now().date(), document, &error)) {
        WriteLogAlways(GoodsModule, u"The goods list of order "_s + number + u" is not readable XML: "_s + error);
        view.addMemoLine(GetTranslation(u"EXPORT_GOODSLISTBAD"_s) + u' ' + number);
        return false;
    }
    try {
        SaveFileWhole(goodsDocumentPath(folder), [&document](QIODevice &device) { device.write(document); });
    } catch (const std::exception &e) {
        // The memo line is the one used for an unreadable row, so the log alone tells a failed
        // write apart.
        WriteLogAlways(GoodsModule, QString::fromStdString(e.what()));
        view.addMemoLine(GetTranslation(u"EXPORT_GOODSNOTREAD"_s) + u' ' + number);
        return false;
    }
    return true;
}

// Returns true only after the service accepted the order. On the other paths birv.xml is not
// deleted here, so a later call can send it.
bool SendGoodsOrder(qint64 orderNumber, OrderTransferContext &context)
{
    OrderTransferView &view = context.view;
    view.setProgress(26);
    WriteLog(ExportModule, u"Reading all data needed for sending process..."_s);
    const QString section = Init::ConfigName;
    if (!DialIfNeeded(section, context))
        return false;

    const QString folder = SupplierFolder();
    const QString mode = Init::IniFile ? Init::IniFile->ReadString(section, u"TransferMode"_s, u"SOAP"_s) : u"SOAP"_s;
    const Login login = ReadLogin(section);
    SoapOutcome outcome;
    QString copyPath;
    // The checks run in order and the first that applies decides the outcome: no file, then a mode
    // other than exactly "SOAP", then no password. A missing TransferMode counts as SOAP.
    if (folder.isEmpty() || !QFileInfo::exists(goodsDocumentPath(folder))) {
        view.addMemoLine(GetTranslation(u"EXPORT_NODOCUMENT"_s));
        outcome.outcome = TransferOutcome::NoDocument;
    } else if (mode != u"SOAP"_s) {
        outcome.outcome = TransferOutcome::NoRoute;
    } else if (login.password.isEmpty()) {
        WriteLogAlways(ExportModule, u"No customer password is set (KundenID, or DefaultCustomerPassword of "
                                     u"install.ini); goods order "_s + QString::number(orderNumber) + u" is not sent."_s);
        view.addMemoLine(GetTranslation(u"EXPORT_NOTCONFIGURED"_s));
        outcome.outcome = TransferOutcome::NotConfigured;
    } else {
        WriteLog(ExportModule, u"Transfer Method : SOAP"_s);
        SoapSend send;
        send.source = goodsDocumentPath(folder);
        // The path is also kept outside this branch, because the acceptance record and the send
        // info below need it.
        send.copyPath = copyPath = UniqueCopyPath(folder, u"birv"_s, login.customerNumber);
        send.manufacturer = GetSupplierShortCode(Init::ConfigName);
        send.login = login;
        send.goods = true;
        outcome = SendBySoap(send, view);
    }

    view.setProgress(95);
    if (outcome.outcome != TransferOutcome::Accepted) {
        QString line = GetTranslation(u"EXPORT_MSG09"_s);
        if (!outcome.error.isEmpty())
            line += u" ("_s + outcome.error + u')';
        view.addMemoLine(line);
        return false;
    }
    view.setProgress(100);
    view.addMemoLine(GetTranslation(u"EXPORT_MSG08"_s));
    // The number is handed on with a leading comma: order 1234 becomes ",1234".
    const QString number = u","_s + QString::number(orderNumber);
    QString error;
    // The order is already accepted at this point, so a failed record is logged and does not turn
    // the result into a failure.
    if (!WriteAcceptanceRecord(copyPath, u"goods"_s, number, &error))
        WriteLogAlways(GoodsModule, u"The acceptance record of "_s + copyPath + u" cannot be written: "_s + error
                                        + u"; goods order accepted: "_s + QString::number(orderNumber));
    // Once the file is gone, a repeated call stops at the missing document instead of sending the
    // order twice.
    DeleteFileSafe(goodsDocumentPath(folder));
    SetGoodsSendInfo(context.orders, copyPath, number, view);
    return true;
}
