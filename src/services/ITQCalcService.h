#pragma once

#include "SoapContract.h"
#include "SoapProxy.h"

#include <QString>
#include <QVariantMap>

#include <memory>

// The supplier's calculation service: lens calculation, orders, order
// states, catalogues, software and marketing information, PDF conversion.
// The operations stand in their declared order (a new one goes only at the
// end); on the wire only their names count. The calculation control of the
// control library compiles the same declaration in; of it, that control
// calls GetCalculation2 and PStoPDF.
//
// The login triple most operations take: manufacturer = the service code of
// the active brand configuration (GetSupplierShortCode), customerid = the
// brand section's Kundennr, password = its KundenID.
//
// Every operation raises SoapError on a transport failure, a time-out, a
// SOAP fault or an answer that cannot be read.

const SoapContract &ITQCalcServiceContract();

// Record types of the answers (wire types UploadOrderToPlatformResponse and
// DownloadOrderFromPlatformResponse of namespace urn:TQCalcServiceIntf).
struct UploadOrderToPlatformResponse2
{
    QString url;
    qint32 errorCode = 0;
    QString errorText;
    QString errorTextUser;

    static UploadOrderToPlatformResponse2 fromSoap(const QVariantMap &fields);
};

struct DownloadOrderFromPlatformResponse2
{
    QString b2bxmlorder;
    QString b2bxmlinfo;
    qint32 errorCode = 0;
    QString errorText;
    QString errorTextUser;

    static DownloadOrderFromPlatformResponse2 fromSoap(const QVariantMap &fields);
};

class ITQCalcService
{
public:
    explicit ITQCalcService(std::unique_ptr<SoapProxy> proxy) : m_proxy(std::move(proxy)) { }

    SoapProxy &proxy() { return *m_proxy; }

    QString GetCalculation2(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &XMLRequest);
    QString GetOMACalculation(const QString &manufacturer, qint32 customerid, const QString &password,
        const QString &Order, const QString &optimized);
    QString SendXMLOrder(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &b2bxmlorder);
    QString SendB2BOrder(const QString &manufacturer, const QString &customerid, const QString &username,
        const QString &password, const QString &b2bxmlorder);
    QString SendBIRVXMLOrder(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &xmlorder);
    QString GetZK4Orderstatuslist(const QString &Instanz);
    QString GetOrderStatus(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetOrderStatusIncremental(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetOrderStatusIncrementalWithConfirmation(
        const QString &manufacturer, qint32 customerid, const QString &password);
    QString ConfirmOrderStatusIncremental(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &ConfirmId);
    QString GetSF6(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetTANlist(const QString &manufacturer, qint32 customerid, const QString &password);
    QString ValidateCustomerId(const QString &manufacturer, qint32 customerid, const QString &password,
        qint32 RqCustomerid, const QString &RqPassword);
    QString GetSupplierMarketing(const QString &manufacturer, qint32 customerid, const QString &password);
    QString PStoPDF(const QString &manufacturer, qint32 customerid, const QString &password, const QString &PS);
    QString PStoPDFwithBackground(const QString &manufacturer, qint32 customerid, const QString &password,
        const QString &PS, const QString &BackgroundFile);
    QString GetCFStructure(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetCFConfiguration(const QString &manufacturer, qint32 customerid, const QString &password,
        const QString &framecode, const QString &languageid);
    QString GetCFSF6ID(const QString &manufacturer, qint32 customerid, const QString &password,
        const QString &glasingcode, const QString &languageid);
    QString B2BXMLtoPDF(const QString &manufacturer, qint32 customerid, const QString &password, const QString &b2bxml,
        const QString &language);
    QString GetCFStructureZIPPED(const QString &manufacturer, qint32 customerid, const QString &password);
    QString CheckStatus();
    QString GetBaseCurveList(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &XMLRequest);
    QString GetFrameStockValue(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &framecode);
    QString GetGoodsStructure(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetGoodsStructureWithDL(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetGoodsStockValue(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &ordercode);
    QString GetConnectUpdates(const QString &manufacturer, qint32 customerid, const QString &password,
        const QString &funckey, const QString &funcparms);
    QString ORVEXGetSessions(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &Filters);
    QString ORVEXGetMeasurement(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &id);
    QString ORVEXGetMeasurementOMA(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &id);
    QString GetEasyReklaList(const QString &manufacturer, qint32 customerid, const QString &password);
    QString GetOrderList(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &FilterXML);
    QString GetOrderDetails(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &OrderNr);
    QString PutTraceShape(const QString &manufacturer, const QString &customerid, const QString &username,
        const QString &password, const QString &OMAdata, double BoxingA, double BoxingB, double DBL,
        const QString &Name);
    QString OMAShapeTo36(const QString &OMAdata, const QString &Side);
    QString OMAResizeBoxing(const QString &OMAData, double BoxingA_New, double BoxingB_New);
    QString CalcPDF(const QString &manufacturer, qint32 customerid, const QString &password, const QString &Order,
        const QString &CalcXML, bool Optimized, const QString &Languageid);
    UploadOrderToPlatformResponse2 UploadOrderToPlatform(const QString &manufacturer, const QString &customerid,
        const QString &username, const QString &password, const QString &b2bxmlorder, const QString &orderstatus);
    DownloadOrderFromPlatformResponse2 DownloadOrderFromPlatform(const QString &manufacturer, const QString &customerid,
        const QString &username, const QString &password, const QString &referenceNo);
    QString GetAvailableArticles(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &RequestXML);
    QString GetArticleDetails(
        const QString &manufacturer, qint32 customerid, const QString &password, const QString &RequestXML);
    QString GetCustomerData(const QString &manufacturer, qint32 customerid, const QString &password);

private:
    std::unique_ptr<SoapProxy> m_proxy;
};

// A calculation-service interface. An empty address stands for the default
// address on the host of install.ini's CalcServiceHost1: its WSDL with
// useWsdl, else its SOAP endpoint. The WSDL form reads the endpoint from the
// description (service "ITQCalcServiceservice", port "ITQCalcServicePort")
// at the first call and adds extraReceiveTimeoutMs to the transport's
// receive time-out; the direct form calls the address itself. Without a
// transport the interface gets its own HTTP transport; a given one stays the
// caller's and must outlive the interface. No network call is made here: a
// wrong address shows at the first operation.
std::shared_ptr<ITQCalcService> GetITQCalcService(bool useWsdl = false, const QString &address = QString(),
    SoapTransport *transport = nullptr, int extraReceiveTimeoutMs = 0);
