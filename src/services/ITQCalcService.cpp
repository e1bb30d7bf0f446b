/*
 * Describes the calculation service's SOAP interface as data and offers its operations as typed
 * C++ methods. makeContract lists the operations with their parameters and result types;
 * GetITQCalcService builds a proxy from that contract, and the service methods pass an operation
 * name and a list of values to the proxy's invoke. Values are matched to the contract by position,
 * so a method's argument list and its contract entry must be changed together. Most operations
 * return text, which is handed on as received; the two platform operations return a record that
 * fromSoap copies into a struct. Nothing is caught here, so a SoapError reaches the caller.
 */
#include "ITQCalcService.h"

#include "InstallSettings.h"

using namespace Qt::StringLiterals;

namespace {

using namespace SoapDeclare;

// The login triple most operations begin with, then the operation's own
// parameters.
QList<SoapParameter> login(const QList<SoapParameter> &more = {})
{
    // The login comes first and the operation's own parameters follow in the order given. For
    // PStoPDF, login({text("PS")}) yields manufacturer, customerid, password, PS: the same four,
    // in the same order, that the method passes to invoke. Without an argument just the three
    // login parameters remain.
    return QList<SoapParameter> {text(u"manufacturer"_s), int32(u"customerid"_s), secret(u"password"_s)} + more;
}

// The login of the platform operations: customer id as text and a user name.
QList<SoapParameter> userLogin(const QList<SoapParameter> &more)
{
    // The customer id is text here but a 32-bit integer in login(), so the two are not
    // interchangeable: a method declared with userLogin takes its customerid as a QString. One
    // extra parameter makes five in all, as in SendB2BOrder.
    const QList<SoapParameter> first{text(u"manufacturer"_s), text(u"customerid"_s), text(u"username"_s),
                                     secret(u"password"_s)};
    return first + more;
}

// Builds the whole contract by value; ITQCalcServiceContract calls it once and keeps the result.
// The names and paths are the service's own and go over the wire, so they must match the server
// exactly, including upper and lower case.
SoapContract makeContract()
{
    SoapContract c;
    c.interfaceName = u"ITQCalcService"_s;
    c.interfaceNamespace = u"urn:TQCalcServiceIntf-ITQCalcService"_s;
    // %operationName% is a placeholder for the operation being called, so one pattern serves the
    // whole list; for CheckStatus the action ends in "#CheckStatus".
    c.soapActionPattern = u"urn:TQCalcServiceIntf-ITQCalcService#%operationName%"_s;
    c.typesNamespace = u"urn:TQCalcServiceIntf"_s;
    c.wsdlPath = u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s;
    c.soapPath = u"/cgi-bin/TQCalcServicedll.dll/soap/ITQCalcService"_s;
    c.serviceName = u"ITQCalcServiceservice"_s;
    c.portName = u"ITQCalcServicePort"_s;
    // One entry for each operation the class can call. The first text must equal the name the
    // method gives to invoke; the compiler checks neither this name nor the number and order of
    // the parameters. Spelling varies between operations and is kept as it is: "OMAdata" in
    // OMAShapeTo36 but "OMAData" in OMAResizeBoxing, "languageid" in GetCFConfiguration but
    // "Languageid" in CalcPDF. XML names are case-sensitive, so evening them out would change the
    // request.
    c.operations = {
        function(u"GetCalculation2"_s, login({text(u"XMLRequest"_s)}), SoapType::String),
        function(u"GetOMACalculation"_s, login({text(u"Order"_s), text(u"optimized"_s)}), SoapType::String),
        function(u"SendXMLOrder"_s, login({text(u"b2bxmlorder"_s)}), SoapType::String),
        function(u"SendB2BOrder"_s, userLogin({text(u"b2bxmlorder"_s)}), SoapType::String),
        function(u"SendBIRVXMLOrder"_s, login({text(u"xmlorder"_s)}), SoapType::String),
        function(u"GetZK4Orderstatuslist"_s, {text(u"Instanz"_s)}, SoapType::String),
        function(u"GetOrderStatus"_s, login(), SoapType::String),
        function(u"GetOrderStatusIncremental"_s, login(), SoapType::String),
        function(u"GetOrderStatusIncrementalWithConfirmation"_s, login(), SoapType::String),
        function(u"ConfirmOrderStatusIncremental"_s, login({text(u"ConfirmId"_s)}), SoapType::String),
        function(u"GetSF6"_s, login(), SoapType::String),
        function(u"GetTANlist"_s, login(), SoapType::String),
        function(u"ValidateCustomerId"_s, login({int32(u"RqCustomerid"_s), secret(u"RqPassword"_s)}), SoapType::String),
        function(u"GetSupplierMarketing"_s, login(), SoapType::String),
        function(u"PStoPDF"_s, login({text(u"PS"_s)}), SoapType::String),
        function(u"PStoPDFwithBackground"_s, login({text(u"PS"_s), text(u"BackgroundFile"_s)}), SoapType::String),
        function(u"GetCFStructure"_s, login(), SoapType::String),
        function(u"GetCFConfiguration"_s, login({text(u"framecode"_s), text(u"languageid"_s)}), SoapType::String),
        function(u"GetCFSF6ID"_s, login({text(u"glasingcode"_s), text(u"languageid"_s)}), SoapType::String),
        function(u"B2BXMLtoPDF"_s, login({text(u"b2bxml"_s), text(u"language"_s)}), SoapType::String),
        function(u"GetCFStructureZIPPED"_s, login(), SoapType::String),
        function(u"CheckStatus"_s, {}, SoapType::String),
        function(u"GetBaseCurveList"_s, login({text(u"XMLRequest"_s)}), SoapType::String),
        function(u"GetFrameStockValue"_s, login({text(u"framecode"_s)}), SoapType::String),
        function(u"GetGoodsStructure"_s, login(), SoapType::String),
        function(u"GetGoodsStructureWithDL"_s, login(), SoapType::String),
        function(u"GetGoodsStockValue"_s, login({text(u"ordercode"_s)}), SoapType::String),
        function(u"GetConnectUpdates"_s, login({text(u"funckey"_s), text(u"funcparms"_s)}), SoapType::String),
        function(u"ORVEXGetSessions"_s, login({text(u"Filters"_s)}), SoapType::String),
        function(u"ORVEXGetMeasurement"_s, login({text(u"id"_s)}), SoapType::String),
        function(u"ORVEXGetMeasurementOMA"_s, login({text(u"id"_s)}), SoapType::String),
        function(u"GetEasyReklaList"_s, login(), SoapType::String),
        function(u"GetOrderList"_s, login({text(u"FilterXML"_s)}), SoapType::String),
        function(u"GetOrderDetails"_s, login({text(u"OrderNr"_s)}), SoapType::String),
        function(u"PutTraceShape"_s,
            userLogin({text(u"OMAdata"_s), real(u"BoxingA"_s), real(u"BoxingB"_s), real(u"DBL"_s), text(u"Name"_s)}),
            SoapType::String),
        function(u"OMAShapeTo36"_s, {text(u"OMAdata"_s), text(u"Side"_s)}, SoapType::String),
        function(u"OMAResizeBoxing"_s, {text(u"OMAData"_s), real(u"BoxingA_New"_s), real(u"BoxingB_New"_s)},
            SoapType::String),
        function(u"CalcPDF"_s,
            login({text(u"Order"_s), text(u"CalcXML"_s), boolean(u"Optimized"_s), text(u"Languageid"_s)}),
            SoapType::String),
        recordFunction(u"UploadOrderToPlatform"_s, userLogin({text(u"b2bxmlorder"_s), text(u"orderstatus"_s)}),
            u"UploadOrderToPlatformResponse"_s),
        recordFunction(u"DownloadOrderFromPlatform"_s, userLogin({text(u"referenceNo"_s)}),
            u"DownloadOrderFromPlatformResponse"_s),
        function(u"GetAvailableArticles"_s, login({text(u"RequestXML"_s)}), SoapType::String),
        function(u"GetArticleDetails"_s, login({text(u"RequestXML"_s)}), SoapType::String),
        function(u"GetCustomerData"_s, login(), SoapType::String),
    };
    // The second name of each entry is the one recordFunction gives as the result type above; the
    // first is the name of the C++ struct. The field names are also the keys fromSoap looks up, so
    // a field that is renamed or added here needs the same change there, or it arrives as an empty
    // text or 0.
    c.recordTypes = {
        {u"UploadOrderToPlatformResponse2"_s, u"UploadOrderToPlatformResponse"_s,
            {{u"url"_s, SoapType::String}, {u"errorCode"_s, SoapType::Int}, {u"errorText"_s, SoapType::String},
                {u"errorTextUser"_s, SoapType::String}}},
        {u"DownloadOrderFromPlatformResponse2"_s, u"DownloadOrderFromPlatformResponse"_s,
            {{u"b2bxmlorder"_s, SoapType::String}, {u"b2bxmlinfo"_s, SoapType::String}, {u"errorCode"_s, SoapType::Int},
                {u"errorText"_s, SoapType::String}, {u"errorTextUser"_s, SoapType::String}}},
    };
    return c;
}

} // namespace

const SoapContract &ITQCalcServiceContract()
{
    // Built on the first call and kept until the program ends, so proxies may go on using the
    // reference. C++ guarantees that the initialisation runs once, even when several threads make
    // the first call together.
    static const SoapContract contract = makeContract();
    return contract;
}

// Copies the fields by name, so their order in the answer does not matter. A field missing from
// the map becomes an empty text or, for errorCode, 0; a caller therefore cannot tell a missing
// code from a code of 0 by this struct alone.
UploadOrderToPlatformResponse2 UploadOrderToPlatformResponse2::fromSoap(const QVariantMap &fields)
{
    UploadOrderToPlatformResponse2 r;
    r.url = fields.value(u"url"_s).toString();
    r.errorCode = fields.value(u"errorCode"_s).toInt();
    r.errorText = fields.value(u"errorText"_s).toString();
    r.errorTextUser = fields.value(u"errorTextUser"_s).toString();
    return r;
}

// Works like the upload record, with the order and its info text in place of the url. The two XML
// texts are copied unparsed.
DownloadOrderFromPlatformResponse2 DownloadOrderFromPlatformResponse2::fromSoap(const QVariantMap &fields)
{
    DownloadOrderFromPlatformResponse2 r;
    r.b2bxmlorder = fields.value(u"b2bxmlorder"_s).toString();
    r.b2bxmlinfo = fields.value(u"b2bxmlinfo"_s).toString();
    r.errorCode = fields.value(u"errorCode"_s).toInt();
    r.errorText = fields.value(u"errorText"_s).toString();
    r.errorTextUser = fields.value(u"errorTextUser"_s).toString();
    return r;
}

// Makes a new proxy and service object on each call; nothing is cached here, so a caller that
// wants to reuse a connection setup has to keep the pointer. The object lives as long as the last
// shared_ptr to it.
std::shared_ptr<ITQCalcService> GetITQCalcService(
    bool useWsdl, const QString &address, SoapTransport *transport, int extraReceiveTimeoutMs)
{
    // The host setting is read at this moment, so a change to CalcServiceHost1 affects objects
    // made later, not those that already exist.
    return std::make_shared<ITQCalcService>(MakeSoapProxy(ITQCalcServiceContract(), useWsdl, address, transport,
        extraReceiveTimeoutMs, InstallSettings::value(u"CalcServiceHost1"_s)));
}

// The pattern of the text operations: the name selects the contract entry, the braces list the
// values in the entry's order, and toString unwraps the answer. An answer without a value becomes
// an empty string, which callers have to treat as a case of its own, as ReadDeliveryCustomerAnswer
// does.
QString ITQCalcService::GetCalculation2(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &XMLRequest)
{
    return m_proxy->invoke(u"GetCalculation2"_s, {manufacturer, customerid, password, XMLRequest}).toString();
}

// optimized is a text in this operation, whereas CalcPDF declares its flag of nearly the same name
// as a boolean.
QString ITQCalcService::GetOMACalculation(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &Order, const QString &optimized)
{
    return m_proxy->invoke(u"GetOMACalculation"_s, {manufacturer, customerid, password, Order, optimized}).toString();
}

QString ITQCalcService::SendXMLOrder(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &b2bxmlorder)
{
    return m_proxy->invoke(u"SendXMLOrder"_s, {manufacturer, customerid, password, b2bxmlorder}).toString();
}

// Uses the user login: four values come before the order, and customerid is a text. SendXMLOrder
// sends a parameter of the same name, b2bxmlorder, with the three-part login, so the two calls
// cannot share an argument list.
QString ITQCalcService::SendB2BOrder(const QString &manufacturer, const QString &customerid, const QString &username,
    const QString &password, const QString &b2bxmlorder)
{
    return m_proxy->invoke(u"SendB2BOrder"_s, {manufacturer, customerid, username, password, b2bxmlorder}).toString();
}

QString ITQCalcService::SendBIRVXMLOrder(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &xmlorder)
{
    return m_proxy->invoke(u"SendBIRVXMLOrder"_s, {manufacturer, customerid, password, xmlorder}).toString();
}

// Sends no login at all; Instanz is the sole parameter, both here and in the contract.
QString ITQCalcService::GetZK4Orderstatuslist(const QString &Instanz)
{
    return m_proxy->invoke(u"GetZK4Orderstatuslist"_s, {Instanz}).toString();
}

QString ITQCalcService::GetOrderStatus(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetOrderStatus"_s, {manufacturer, customerid, password}).toString();
}

// Has the same signature as GetOrderStatus and GetOrderStatusIncrementalWithConfirmation. Only the
// operation name tells the three apart, so a mix-up would compile and also fit the contract's
// parameter list.
QString ITQCalcService::GetOrderStatusIncremental(
    const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetOrderStatusIncremental"_s, {manufacturer, customerid, password}).toString();
}

QString ITQCalcService::GetOrderStatusIncrementalWithConfirmation(
    const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetOrderStatusIncrementalWithConfirmation"_s, {manufacturer, customerid, password})
        .toString();
}

// ConfirmId is passed through as the caller gives it; this class keeps no id from an earlier
// status call.
QString ITQCalcService::ConfirmOrderStatusIncremental(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &ConfirmId)
{
    return m_proxy->invoke(u"ConfirmOrderStatusIncremental"_s, {manufacturer, customerid, password, ConfirmId})
        .toString();
}

QString ITQCalcService::GetSF6(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetSF6"_s, {manufacturer, customerid, password}).toString();
}

QString ITQCalcService::GetTANlist(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetTANlist"_s, {manufacturer, customerid, password}).toString();
}

// Takes two pairs of number and password: first the login of the caller, then the customer to be
// checked. Both pairs have the same types, so swapping them would compile and ask about the wrong
// customer. CheckDeliveryCustomer passes the shop's login first. Both passwords are declared as
// secret in the contract.
QString ITQCalcService::ValidateCustomerId(const QString &manufacturer, qint32 customerid, const QString &password,
    qint32 RqCustomerid, const QString &RqPassword)
{
    return m_proxy->invoke(u"ValidateCustomerId"_s, {manufacturer, customerid, password, RqCustomerid, RqPassword})
        .toString();
}

QString ITQCalcService::GetSupplierMarketing(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetSupplierMarketing"_s, {manufacturer, customerid, password}).toString();
}

// The result is the answer's text as it arrived; turning it into the bytes of a file is left to
// the caller.
QString ITQCalcService::PStoPDF(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &PS)
{
    return m_proxy->invoke(u"PStoPDF"_s, {manufacturer, customerid, password, PS}).toString();
}

// BackgroundFile travels as plain text like PS. No file is opened or read here.
QString ITQCalcService::PStoPDFwithBackground(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &PS, const QString &BackgroundFile)
{
    return m_proxy->invoke(u"PStoPDFwithBackground"_s, {manufacturer, customerid, password, PS, BackgroundFile})
        .toString();
}

QString ITQCalcService::GetCFStructure(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetCFStructure"_s, {manufacturer, customerid, password}).toString();
}

QString ITQCalcService::GetCFConfiguration(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &framecode, const QString &languageid)
{
    return m_proxy->invoke(u"GetCFConfiguration"_s, {manufacturer, customerid, password, framecode, languageid})
        .toString();
}

// Differs from GetCFConfiguration in its fourth value, which is glasingcode instead of framecode.
// Both are texts, so the compiler does not notice when the wrong code is passed.
QString ITQCalcService::GetCFSF6ID(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &glasingcode, const QString &languageid)
{
    return m_proxy->invoke(u"GetCFSF6ID"_s, {manufacturer, customerid, password, glasingcode, languageid}).toString();
}

QString ITQCalcService::B2BXMLtoPDF(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &b2bxml, const QString &language)
{
    return m_proxy->invoke(u"B2BXMLtoPDF"_s, {manufacturer, customerid, password, b2bxml, language}).toString();
}

// Despite its name nothing is unpacked here: the caller gets the answer's text unchanged, just as
// from GetCFStructure.
QString ITQCalcService::GetCFStructureZIPPED(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetCFStructureZIPPED"_s, {manufacturer, customerid, password}).toString();
}

// Needs neither login nor parameters, so it can be called before any customer data is set. The
// empty braces match the empty parameter list in the contract.
QString ITQCalcService::CheckStatus()
{
    return m_proxy->invoke(u"CheckStatus"_s, {}).toString();
}

QString ITQCalcService::GetBaseCurveList(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &XMLRequest)
{
    return m_proxy->invoke(u"GetBaseCurveList"_s, {manufacturer, customerid, password, XMLRequest}).toString();
}

QString ITQCalcService::GetFrameStockValue(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &framecode)
{
    return m_proxy->invoke(u"GetFrameStockValue"_s, {manufacturer, customerid, password, framecode}).toString();
}

QString ITQCalcService::GetGoodsStructure(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetGoodsStructure"_s, {manufacturer, customerid, password}).toString();
}

QString ITQCalcService::GetGoodsStructureWithDL(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetGoodsStructureWithDL"_s, {manufacturer, customerid, password}).toString();
}

QString ITQCalcService::GetGoodsStockValue(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &ordercode)
{
    return m_proxy->invoke(u"GetGoodsStockValue"_s, {manufacturer, customerid, password, ordercode}).toString();
}

// funckey and funcparms are neighbouring texts, so their order here is all that assigns each to
// its parameter.
QString ITQCalcService::GetConnectUpdates(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &funckey, const QString &funcparms)
{
    return m_proxy->invoke(u"GetConnectUpdates"_s, {manufacturer, customerid, password, funckey, funcparms}).toString();
}

QString ITQCalcService::ORVEXGetSessions(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &Filters)
{
    return m_proxy->invoke(u"ORVEXGetSessions"_s, {manufacturer, customerid, password, Filters}).toString();
}

QString ITQCalcService::ORVEXGetMeasurement(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &id)
{
    return m_proxy->invoke(u"ORVEXGetMeasurement"_s, {manufacturer, customerid, password, id}).toString();
}

QString ITQCalcService::ORVEXGetMeasurementOMA(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &id)
{
    return m_proxy->invoke(u"ORVEXGetMeasurementOMA"_s, {manufacturer, customerid, password, id}).toString();
}

QString ITQCalcService::GetEasyReklaList(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetEasyReklaList"_s, {manufacturer, customerid, password}).toString();
}

QString ITQCalcService::GetOrderList(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &FilterXML)
{
    return m_proxy->invoke(u"GetOrderList"_s, {manufacturer, customerid, password, FilterXML}).toString();
}

QString ITQCalcService::GetOrderDetails(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &OrderNr)
{
    return m_proxy->invoke(u"GetOrderDetails"_s, {manufacturer, customerid, password, OrderNr}).toString();
}

// Passes nine values: the four of the user login, then the five declared for this operation.
// BoxingA, BoxingB and DBL are three doubles in a row, so a changed order would go unnoticed by
// the compiler and send wrong measurements. They go out as numbers and are not formatted as text
// here.
QString ITQCalcService::PutTraceShape(const QString &manufacturer, const QString &customerid, const QString &username,
    const QString &password, const QString &OMAdata, double BoxingA, double BoxingB, double DBL, const QString &Name)
{
    return m_proxy
        ->invoke(
            u"PutTraceShape"_s, {manufacturer, customerid, username, password, OMAdata, BoxingA, BoxingB, DBL, Name})
        .toString();
}

QString ITQCalcService::OMAShapeTo36(const QString &OMAdata, const QString &Side)
{
    return m_proxy->invoke(u"OMAShapeTo36"_s, {OMAdata, Side}).toString();
}

// Like OMAShapeTo36 it works without a login. The new sizes follow the shape data, A before B.
QString ITQCalcService::OMAResizeBoxing(const QString &OMAData, double BoxingA_New, double BoxingB_New)
{
    return m_proxy->invoke(u"OMAResizeBoxing"_s, {OMAData, BoxingA_New, BoxingB_New}).toString();
}

// Seven values: the login, two texts, a real bool and a text. Optimized must stay a bool here
// because the contract declares it as boolean.
QString ITQCalcService::CalcPDF(const QString &manufacturer, qint32 customerid, const QString &password,
    const QString &Order, const QString &CalcXML, bool Optimized, const QString &Languageid)
{
    return m_proxy->invoke(u"CalcPDF"_s, {manufacturer, customerid, password, Order, CalcXML, Optimized, Languageid})
        .toString();
}

// The answer is a record, so it is unwrapped with toMap instead of toString. An answer that is no
// map gives an empty one, and fromSoap then returns empty texts and the code 0. An error the
// service reports in errorCode is returned as data and not raised.
UploadOrderToPlatformResponse2 ITQCalcService::UploadOrderToPlatform(const QString &manufacturer,
    const QString &customerid, const QString &username, const QString &password, const QString &b2bxmlorder,
    const QString &orderstatus)
{
    return UploadOrderToPlatformResponse2::fromSoap(
        m_proxy
            ->invoke(
                u"UploadOrderToPlatform"_s, {manufacturer, customerid, username, password, b2bxmlorder, orderstatus})
            .toMap());
}

// Follows the same path as the upload, but the order comes back in the record and referenceNo is
// the one value sent after the user login.
DownloadOrderFromPlatformResponse2 ITQCalcService::DownloadOrderFromPlatform(const QString &manufacturer,
    const QString &customerid, const QString &username, const QString &password, const QString &referenceNo)
{
    return DownloadOrderFromPlatformResponse2::fromSoap(
        m_proxy->invoke(u"DownloadOrderFromPlatform"_s, {manufacturer, customerid, username, password, referenceNo})
            .toMap());
}

QString ITQCalcService::GetAvailableArticles(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &RequestXML)
{
    return m_proxy->invoke(u"GetAvailableArticles"_s, {manufacturer, customerid, password, RequestXML}).toString();
}

// Shares its parameter list with GetAvailableArticles, including the name RequestXML; only the
// operation name decides which of the two the service runs. The XML is neither built nor checked
// here.
QString ITQCalcService::GetArticleDetails(
    const QString &manufacturer, qint32 customerid, const QString &password, const QString &RequestXML)
{
    return m_proxy->invoke(u"GetArticleDetails"_s, {manufacturer, customerid, password, RequestXML}).toString();
}

QString ITQCalcService::GetCustomerData(const QString &manufacturer, qint32 customerid, const QString &password)
{
    return m_proxy->invoke(u"GetCustomerData"_s, {manufacturer, customerid, password}).toString();
}
