/*
 * Checks the typed SOAP clients of the calculation service and the public service against a
 * simulated supplier that records what it receives. A test sets an answer, gets a client from its
 * factory, calls a member and compares the returned value and the recorded request. The factories
 * take a flag for the WSDL form, an address, an optional transport and extra receive time. In the
 * WSDL form the description is read before the first call, while the other form posts straight to
 * the endpoint. Tests that count requests depend on the recorded log and clear it after earlier
 * traffic.
 */
#include "ITQCalcService.h"
#include "IZK4PublicSOAP.h"
#include "ServiceTestSupport.h"
#include "SoapError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Members are built in the order they are declared, and folder is built from sim, so sim has to
// stay first. The folder's install.ini carries the simulated supplier's host, which is how a
// client with an empty address reaches it.
class ServiceContractsTest : public ::testing::Test
{
protected:
    SupplierSim sim;
    ProgramFolder folder {sim};

    // A fatal failure in SetUp() keeps the test body from running, so no test talks to a supplier
    // that is not there.
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }

    // Counts SOAP calls only, so a description read before the call does no harm. The check is an
    // EXPECT because ASSERT macros need a function that returns void. With no request at all,
    // value(0) gives an empty SimRequest, and the caller's comparisons fail without an
    // out-of-range access.
    SimRequest onlySoapRequest()
    {
        const QList<SimRequest> soap = sim.soapRequests();
        EXPECT_EQ(soap.size(), 1);
        return soap.value(0);
    }
};

} // namespace

// A call without arguments shows the frame of a request by itself: the order of the two requests,
// the headers and the path.
TEST_F(ServiceContractsTest, CheckStatusGoesWithoutParameters)
{
    const auto service = GetITQCalcService(true, sim.wsdlUrl(), nullptr, 0);
    EXPECT_EQ(service->CheckStatus(), u"OK"_s);

    const QList<SimRequest> all = sim.requests();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].kind, u"wsdl"_s) << "the WSDL form reads the description first";
    const SimRequest &call = all[1];
    EXPECT_EQ(call.kind, u"soap"_s);
    // The simulated service puts its complaint about a request into error; empty means it accepted
    // the call.
    EXPECT_EQ(call.error, u""_s);
    EXPECT_EQ(call.operation, u"CheckStatus"_s);
    EXPECT_TRUE(call.params.isEmpty());
    // The quotes belong to the header value, and the name after # is the operation.
    EXPECT_EQ(call.soapAction, u"\"urn:TQCalcServiceIntf-ITQCalcService#CheckStatus\""_s);
    EXPECT_EQ(call.contentType, u"text/xml; charset=utf-8"_s);
    // The call goes to the soap path, not to the wsdl path the client was given; the endpoint
    // comes from the description read first.
    EXPECT_EQ(call.path, u"/cgi-bin/TQCalcServicedll.dll/soap/ITQCalcService"_s);
}

TEST_F(ServiceContractsTest, GetCalculation2SendsItsNamedParameters)
{
    // The text holds what easily gets lost in an XML envelope: markup and an ampersand that need
    // escaping, umlauts and a euro sign, and CR LF line ends, which XML parsers turn into LF
    // unless the CR is sent as a character reference. The client has to return it character for
    // character.
    const QString result
        = u"<?xml version=\"1.0\"?>\r\n<TQCalcResult><status>0</status>"
          "<lens side=\"RIGHT\"><messages>Dicke & Gewicht: ÄÖÜ €</messages></lens></TQCalcResult>\r\n"_s;
    sim.setAnswer(u"GetCalculation2"_s, result);
    const auto service = GetITQCalcService(true, sim.wsdlUrl(), nullptr, 240000);
    EXPECT_EQ(service->GetCalculation2(u"VEJK"_s, 1234567, u"kennwort"_s, u"3C54514361"_s), result);

    const SimRequest call = onlySoapRequest();
    EXPECT_EQ(call.error, u""_s);
    EXPECT_EQ(call.operation, u"GetCalculation2"_s);
    EXPECT_EQ(call.paramNames(), (QStringList {u"manufacturer"_s, u"customerid"_s, u"password"_s, u"XMLRequest"_s}));
    // customerid is the only int among strings: 1234567 is passed as a number and has to be
    // declared as xsd:int, not as a string with the same digits.
    EXPECT_EQ(call.paramTypes, (QStringList {u"xsd:string"_s, u"xsd:int"_s, u"xsd:string"_s, u"xsd:string"_s}));
    EXPECT_EQ(call.param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(call.param(u"customerid"_s), u"1234567"_s);
    EXPECT_EQ(call.param(u"password"_s), u"kennwort"_s);
    EXPECT_EQ(call.param(u"XMLRequest"_s), u"3C54514361"_s);
    EXPECT_EQ(call.soapAction, u"\"urn:TQCalcServiceIntf-ITQCalcService#GetCalculation2\""_s);
    // Looks at the raw body, because the parsed request does not show which prefix and namespace
    // the operation element carries.
    EXPECT_TRUE(call.body.contains("<NS1:GetCalculation2 xmlns:NS1=\"urn:TQCalcServiceIntf-ITQCalcService\">"));
}

TEST_F(ServiceContractsTest, ValidateB2B3GoesToThePublicService)
{
    const QString order = u"<b2bRezod>\r\n<order/>\r\n</b2bRezod>"_s;
    // An empty address leaves the choice to the factory, which builds it from the host in
    // install.ini.
    const auto service = GetIZK4PublicSOAP(true, QString(), nullptr, 0);
    // No answer is set, so this is the simulated service's own reply with an empty error list.
    EXPECT_EQ(service->ValidateB2B_3(u"NORVA"_s, order, 1),
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ValidateB2B><errorlist></errorlist></ValidateB2B>"_s);

    const SimRequest call = onlySoapRequest();
    EXPECT_EQ(call.error, u""_s);
    EXPECT_EQ(call.interfaceName, u"IZK4PublicSOAP"_s);
    EXPECT_EQ(call.paramNames(), (QStringList {u"Instanz"_s, u"Order"_s, u"Pricemode"_s}));
    // The order is XML inside XML and has line breaks; it has to arrive as the same text, neither
    // parsed nor normalised.
    EXPECT_EQ(call.param(u"Order"_s), order);
    EXPECT_EQ(call.param(u"Pricemode"_s), u"1"_s);
    EXPECT_EQ(call.soapAction, u"\"urn:ZK4PublicSOAPIntf-IZK4PublicSOAP#ValidateB2B_3\""_s);
}

// Every operation of both interfaces, called through its typed member with
// a distinct value per argument: the service finds the operation, its
// parameters by name, type and order, and the values in their places.
TEST_F(ServiceContractsTest, EveryOperationOfBothInterfacesMatchesTheService)
{
    // The form without WSDL takes the endpoint as it is and sends one request per call.
    const auto calc = GetITQCalcService(false, sim.soapUrl(SupplierSim::Calc));
    const auto pub = GetIZK4PublicSOAP(false, sim.soapUrl(SupplierSim::Public));
    // One row per operation: call runs the typed member, and sent holds the argument texts
    // expected in the request, in order.
    struct Case
    {
        QString interfaceName;
        QString operation;
        // Each value carries its zero-based position: strings end in -n, integers are 100 + n and
        // doubles n + 0.25, so two swapped arguments of the same type show up. Booleans have no
        // room for a position and are sent as false. Quarters are exact in binary, so 5.25 is
        // written without rounding noise.
        QStringList sent;
        // QVariant lets members with different result types share one table; those that return
        // nothing give an invalid QVariant.
        std::function<QVariant()> call;
    };
    const Case cases[] = {
        // ITQCalcService
        {u"ITQCalcService"_s, u"GetCalculation2"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"XMLRequest-3"_s},
            [&] {
                return QVariant(calc->GetCalculation2(u"manufacturer-0"_s, 101, u"password-2"_s, u"XMLRequest-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetOMACalculation"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"Order-3"_s, u"optimized-4"_s},
            [&] {
                return QVariant(
                    calc->GetOMACalculation(u"manufacturer-0"_s, 101, u"password-2"_s, u"Order-3"_s, u"optimized-4"_s));
            }},
        {u"ITQCalcService"_s, u"SendXMLOrder"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"b2bxmlorder-3"_s},
            [&] {
                return QVariant(calc->SendXMLOrder(u"manufacturer-0"_s, 101, u"password-2"_s, u"b2bxmlorder-3"_s));
            }},
        {u"ITQCalcService"_s, u"SendB2BOrder"_s,
            {u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s, u"password-3"_s, u"b2bxmlorder-4"_s},
            [&] {
                // This member takes the customer id as a string and adds a user name, so the
                // second value is customerid-1 and not 101 as in the neighbouring rows.
                return QVariant(calc->SendB2BOrder(
                    u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s, u"password-3"_s, u"b2bxmlorder-4"_s));
            }},
        {u"ITQCalcService"_s, u"SendBIRVXMLOrder"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"xmlorder-3"_s},
            [&] {
                return QVariant(calc->SendBIRVXMLOrder(u"manufacturer-0"_s, 101, u"password-2"_s, u"xmlorder-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetZK4Orderstatuslist"_s, {u"Instanz-0"_s},
            [&] { return QVariant(calc->GetZK4Orderstatuslist(u"Instanz-0"_s)); }},
        {u"ITQCalcService"_s, u"GetOrderStatus"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetOrderStatus(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetOrderStatusIncremental"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetOrderStatusIncremental(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetOrderStatusIncrementalWithConfirmation"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] {
                return QVariant(
                    calc->GetOrderStatusIncrementalWithConfirmation(u"manufacturer-0"_s, 101, u"password-2"_s));
            }},
        {u"ITQCalcService"_s, u"ConfirmOrderStatusIncremental"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"ConfirmId-3"_s},
            [&] {
                return QVariant(
                    calc->ConfirmOrderStatusIncremental(u"manufacturer-0"_s, 101, u"password-2"_s, u"ConfirmId-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetSF6"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetSF6(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetTANlist"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetTANlist(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"ValidateCustomerId"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"103"_s, u"RqPassword-4"_s},
            [&] {
                // Two customer numbers, 101 and 103, and two passwords stand in one call; only
                // their distinct values would reveal a swap.
                return QVariant(
                    calc->ValidateCustomerId(u"manufacturer-0"_s, 101, u"password-2"_s, 103, u"RqPassword-4"_s));
            }},
        {u"ITQCalcService"_s, u"GetSupplierMarketing"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetSupplierMarketing(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"PStoPDF"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"PS-3"_s},
            [&] { return QVariant(calc->PStoPDF(u"manufacturer-0"_s, 101, u"password-2"_s, u"PS-3"_s)); }},
        {u"ITQCalcService"_s, u"PStoPDFwithBackground"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"PS-3"_s, u"BackgroundFile-4"_s},
            [&] {
                return QVariant(calc->PStoPDFwithBackground(
                    u"manufacturer-0"_s, 101, u"password-2"_s, u"PS-3"_s, u"BackgroundFile-4"_s));
            }},
        {u"ITQCalcService"_s, u"GetCFStructure"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetCFStructure(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetCFConfiguration"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"framecode-3"_s, u"languageid-4"_s},
            [&] {
                return QVariant(calc->GetCFConfiguration(
                    u"manufacturer-0"_s, 101, u"password-2"_s, u"framecode-3"_s, u"languageid-4"_s));
            }},
        {u"ITQCalcService"_s, u"GetCFSF6ID"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"glasingcode-3"_s, u"languageid-4"_s},
            [&] {
                return QVariant(
                    calc->GetCFSF6ID(u"manufacturer-0"_s, 101, u"password-2"_s, u"glasingcode-3"_s, u"languageid-4"_s));
            }},
        {u"ITQCalcService"_s, u"B2BXMLtoPDF"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"b2bxml-3"_s, u"language-4"_s},
            [&] {
                return QVariant(
                    calc->B2BXMLtoPDF(u"manufacturer-0"_s, 101, u"password-2"_s, u"b2bxml-3"_s, u"language-4"_s));
            }},
        {u"ITQCalcService"_s, u"GetCFStructureZIPPED"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetCFStructureZIPPED(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"CheckStatus"_s, {}, [&] { return QVariant(calc->CheckStatus()); }},
        {u"ITQCalcService"_s, u"GetBaseCurveList"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"XMLRequest-3"_s},
            [&] {
                return QVariant(calc->GetBaseCurveList(u"manufacturer-0"_s, 101, u"password-2"_s, u"XMLRequest-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetFrameStockValue"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"framecode-3"_s},
            [&] {
                return QVariant(calc->GetFrameStockValue(u"manufacturer-0"_s, 101, u"password-2"_s, u"framecode-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetGoodsStructure"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetGoodsStructure(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetGoodsStructureWithDL"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetGoodsStructureWithDL(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetGoodsStockValue"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"ordercode-3"_s},
            [&] {
                return QVariant(calc->GetGoodsStockValue(u"manufacturer-0"_s, 101, u"password-2"_s, u"ordercode-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetConnectUpdates"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"funckey-3"_s, u"funcparms-4"_s},
            [&] {
                return QVariant(calc->GetConnectUpdates(
                    u"manufacturer-0"_s, 101, u"password-2"_s, u"funckey-3"_s, u"funcparms-4"_s));
            }},
        {u"ITQCalcService"_s, u"ORVEXGetSessions"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"Filters-3"_s},
            [&] {
                return QVariant(calc->ORVEXGetSessions(u"manufacturer-0"_s, 101, u"password-2"_s, u"Filters-3"_s));
            }},
        {u"ITQCalcService"_s, u"ORVEXGetMeasurement"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"id-3"_s},
            [&] { return QVariant(calc->ORVEXGetMeasurement(u"manufacturer-0"_s, 101, u"password-2"_s, u"id-3"_s)); }},
        {u"ITQCalcService"_s, u"ORVEXGetMeasurementOMA"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"id-3"_s},
            [&] {
                return QVariant(calc->ORVEXGetMeasurementOMA(u"manufacturer-0"_s, 101, u"password-2"_s, u"id-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetEasyReklaList"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetEasyReklaList(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        {u"ITQCalcService"_s, u"GetOrderList"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"FilterXML-3"_s},
            [&] { return QVariant(calc->GetOrderList(u"manufacturer-0"_s, 101, u"password-2"_s, u"FilterXML-3"_s)); }},
        {u"ITQCalcService"_s, u"GetOrderDetails"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"OrderNr-3"_s},
            [&] { return QVariant(calc->GetOrderDetails(u"manufacturer-0"_s, 101, u"password-2"_s, u"OrderNr-3"_s)); }},
        {u"ITQCalcService"_s, u"PutTraceShape"_s,
            {u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s, u"password-3"_s, u"OMAdata-4"_s, u"5.25"_s,
                u"6.25"_s, u"7.25"_s, u"Name-8"_s},
            [&] {
                // Three doubles in a row, at positions 5 to 7, which the compiler would accept in
                // any order.
                return QVariant(calc->PutTraceShape(u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s,
                    u"password-3"_s, u"OMAdata-4"_s, 5.25, 6.25, 7.25, u"Name-8"_s));
            }},
        {u"ITQCalcService"_s, u"OMAShapeTo36"_s, {u"OMAdata-0"_s, u"Side-1"_s},
            [&] { return QVariant(calc->OMAShapeTo36(u"OMAdata-0"_s, u"Side-1"_s)); }},
        {u"ITQCalcService"_s, u"OMAResizeBoxing"_s, {u"OMAData-0"_s, u"1.25"_s, u"2.25"_s},
            [&] { return QVariant(calc->OMAResizeBoxing(u"OMAData-0"_s, 1.25, 2.25)); }},
        {u"ITQCalcService"_s, u"CalcPDF"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"Order-3"_s, u"CalcXML-4"_s, u"false"_s,
                u"Languageid-6"_s},
            [&] {
                // The bool sits at position 5 between two strings and arrives as the word false.
                return QVariant(calc->CalcPDF(
                    u"manufacturer-0"_s, 101, u"password-2"_s, u"Order-3"_s, u"CalcXML-4"_s, false, u"Languageid-6"_s));
            }},
        {u"ITQCalcService"_s, u"UploadOrderToPlatform"_s,
            {u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s, u"password-3"_s, u"b2bxmlorder-4"_s,
                u"orderstatus-5"_s},
            [&] {
                // The result is a record, which does not fit the common comparison below. Its
                // errorText is compared in its place, as that is the field the prepared answer
                // fills.
                return QVariant(calc->UploadOrderToPlatform(u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s,
                                        u"password-3"_s, u"b2bxmlorder-4"_s, u"orderstatus-5"_s)
                                    .errorText);
            }},
        {u"ITQCalcService"_s, u"DownloadOrderFromPlatform"_s,
            {u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s, u"password-3"_s, u"referenceNo-4"_s},
            [&] {
                return QVariant(calc->DownloadOrderFromPlatform(u"manufacturer-0"_s, u"customerid-1"_s, u"username-2"_s,
                                        u"password-3"_s, u"referenceNo-4"_s)
                                    .errorText);
            }},
        {u"ITQCalcService"_s, u"GetAvailableArticles"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"RequestXML-3"_s},
            [&] {
                return QVariant(
                    calc->GetAvailableArticles(u"manufacturer-0"_s, 101, u"password-2"_s, u"RequestXML-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetArticleDetails"_s,
            {u"manufacturer-0"_s, u"101"_s, u"password-2"_s, u"RequestXML-3"_s},
            [&] {
                return QVariant(calc->GetArticleDetails(u"manufacturer-0"_s, 101, u"password-2"_s, u"RequestXML-3"_s));
            }},
        {u"ITQCalcService"_s, u"GetCustomerData"_s, {u"manufacturer-0"_s, u"101"_s, u"password-2"_s},
            [&] { return QVariant(calc->GetCustomerData(u"manufacturer-0"_s, 101, u"password-2"_s)); }},
        // IZK4PublicSOAP
        {u"IZK4PublicSOAP"_s, u"GetZK4Orderstatuslist"_s, {u"Instanz-0"_s},
            [&] { return QVariant(pub->GetZK4Orderstatuslist(u"Instanz-0"_s)); }},
        {u"IZK4PublicSOAP"_s, u"GetZK4EDIlist"_s, {u"Instanz-0"_s},
            [&] { return QVariant(pub->GetZK4EDIlist(u"Instanz-0"_s)); }},
        {u"IZK4PublicSOAP"_s, u"GetZK4WorkerStatus"_s, {u"Instanz-0"_s},
            [&] { return QVariant(pub->GetZK4WorkerStatus(u"Instanz-0"_s)); }},
        {u"IZK4PublicSOAP"_s, u"GetZK4CustomerList"_s, {u"Instanz-0"_s, u"SearchString-1"_s},
            [&] { return QVariant(pub->GetZK4CustomerList(u"Instanz-0"_s, u"SearchString-1"_s)); }},
        {u"IZK4PublicSOAP"_s, u"GetZK4CustomerInfo"_s, {u"Instanz-0"_s, u"SearchString-1"_s},
            [&] { return QVariant(pub->GetZK4CustomerInfo(u"Instanz-0"_s, u"SearchString-1"_s)); }},
        {u"IZK4PublicSOAP"_s, u"PutZK4CustomerVisit"_s, {u"Instanz-0"_s, u"SearchString-1"_s, u"Data-2"_s, u"User-3"_s},
            [&] {
                return QVariant(
                    pub->PutZK4CustomerVisit(u"Instanz-0"_s, u"SearchString-1"_s, u"Data-2"_s, u"User-3"_s));
            }},
        {u"IZK4PublicSOAP"_s, u"ValidateB2B"_s, {u"Instanz-0"_s, u"Order-1"_s},
            [&] { return QVariant(pub->ValidateB2B(u"Instanz-0"_s, u"Order-1"_s)); }},
        {u"IZK4PublicSOAP"_s, u"ValidateB2B_2"_s, {u"Instanz-0"_s, u"Order-1"_s, u"102"_s},
            [&] { return QVariant(pub->ValidateB2B_2(u"Instanz-0"_s, u"Order-1"_s, 102)); }},
        {u"IZK4PublicSOAP"_s, u"ValidateB2B_3"_s, {u"Instanz-0"_s, u"Order-1"_s, u"102"_s},
            [&] { return QVariant(pub->ValidateB2B_3(u"Instanz-0"_s, u"Order-1"_s, 102)); }},
        {u"IZK4PublicSOAP"_s, u"GetSF6ID"_s, {u"Instanz-0"_s, u"101"_s},
            [&] { return QVariant(pub->GetSF6ID(u"Instanz-0"_s, 101)); }},
        {u"IZK4PublicSOAP"_s, u"GetZK4Routing"_s, {u"Instanz-0"_s, u"Order-1"_s},
            [&] { return QVariant(pub->GetZK4Routing(u"Instanz-0"_s, u"Order-1"_s)); }},
        {u"IZK4PublicSOAP"_s, u"CheckStatus"_s, {}, [&] { return QVariant(pub->CheckStatus()); }},
        {u"IZK4PublicSOAP"_s, u"GetRoutingSOAP"_s, {u"Request-0"_s},
            [&] { return QVariant(pub->GetRoutingSOAP(u"Request-0"_s)); }},
        {u"IZK4PublicSOAP"_s, u"GetConfigSOAP"_s, {u"Key-0"_s},
            [&] { return QVariant(pub->GetConfigSOAP(u"Key-0"_s)); }},
        {u"IZK4PublicSOAP"_s, u"ReserveStockSOAP"_s,
            {u"100"_s, u"101"_s, u"RLKennzeichen-2"_s, u"103"_s, u"Lagerartikelnummer-4"_s, u"LagerartikelDM-5"_s,
                u"6.25"_s, u"7.25"_s, u"8.25"_s, u"false"_s, u"110"_s},
            [&] {
                return QVariant(pub->ReserveStockSOAP(100, 101, u"RLKennzeichen-2"_s, 103, u"Lagerartikelnummer-4"_s,
                    u"LagerartikelDM-5"_s, 6.25, 7.25, 8.25, false, 110));
            }},
        {u"IZK4PublicSOAP"_s, u"DeleteLagerausfallSOAP"_s,
            {u"100"_s, u"101"_s, u"Lagerartikelnummer-2"_s, u"LagerartikelDM-3"_s, u"Lagerartikelzu1-4"_s,
                u"Lagerartikelzu2-5"_s, u"Lagerartikelzu3-6"_s, u"Lagerartikelzu4-7"_s, u"LagerartikelZufarbcode-8"_s,
                u"Lagerartikelelliptisch-9"_s},
            [&] {
                // Nothing is returned, so an empty QVariant goes back; that the call ran shows in
                // the recorded request. Two integers are followed by eight strings, which only
                // their numbered values keep apart.
                pub->DeleteLagerausfallSOAP(100, 101, u"Lagerartikelnummer-2"_s, u"LagerartikelDM-3"_s,
                    u"Lagerartikelzu1-4"_s, u"Lagerartikelzu2-5"_s, u"Lagerartikelzu3-6"_s, u"Lagerartikelzu4-7"_s,
                    u"LagerartikelZufarbcode-8"_s, u"Lagerartikelelliptisch-9"_s);
                return QVariant();
            }},
        {u"IZK4PublicSOAP"_s, u"WriteRemoteLagerausfallSOAP"_s,
            {u"100"_s, u"101"_s, u"102"_s, u"103"_s, u"Lagerartikelnummer-4"_s, u"LagerartikelDM-5"_s, u"6.25"_s,
                u"7.25"_s, u"8.25"_s, u"LagerartikelZu1-9"_s, u"LagerartikelZu2-10"_s, u"LagerartikelZu3-11"_s,
                u"LagerartikelZu4-12"_s, u"LagerartikelZuFarbcode-13"_s, u"Lagerartikelelliptisch-14"_s},
            [&] {
                // Fifteen arguments, beginning with four integers in a row that only the values
                // 100 to 103 keep apart.
                pub->WriteRemoteLagerausfallSOAP(100, 101, 102, 103, u"Lagerartikelnummer-4"_s, u"LagerartikelDM-5"_s,
                    6.25, 7.25, 8.25, u"LagerartikelZu1-9"_s, u"LagerartikelZu2-10"_s, u"LagerartikelZu3-11"_s,
                    u"LagerartikelZu4-12"_s, u"LagerartikelZuFarbcode-13"_s, u"Lagerartikelelliptisch-14"_s);
                return QVariant();
            }},
        {u"IZK4PublicSOAP"_s, u"IsForceRXSOAP"_s,
            {u"ArtikelNr-0"_s, u"Zu1-1"_s, u"Zu2-2"_s, u"Zu3-3"_s, u"Zu4-4"_s, u"Zu5-5"_s, u"Zu6-6"_s, u"Zu7-7"_s,
                u"Zu8-8"_s, u"Zu9-9"_s, u"Farbcode-10"_s},
            [&] {
                // All eleven arguments are strings, so the compiler cannot notice a swap; only the
                // numbered values can.
                return QVariant(pub->IsForceRXSOAP(u"ArtikelNr-0"_s, u"Zu1-1"_s, u"Zu2-2"_s, u"Zu3-3"_s, u"Zu4-4"_s,
                    u"Zu5-5"_s, u"Zu6-6"_s, u"Zu7-7"_s, u"Zu8-8"_s, u"Zu9-9"_s, u"Farbcode-10"_s));
            }},
        {u"IZK4PublicSOAP"_s, u"FreeSinglereservationSOAP"_s, {u"100"_s, u"101"_s, u"RLKennzeichen-2"_s, u"103"_s},
            [&] {
                pub->FreeSinglereservationSOAP(100, 101, u"RLKennzeichen-2"_s, 103);
                return QVariant();
            }},
        {u"IZK4PublicSOAP"_s, u"GetLagerInfoSOAP"_s,
            {u"Lagerartikelnr-0"_s, u"DM-1"_s, u"2.25"_s, u"3.25"_s, u"4.25"_s},
            [&] { return QVariant(pub->GetLagerInfoSOAP(u"Lagerartikelnr-0"_s, u"DM-1"_s, 2.25, 3.25, 4.25)); }},
        {u"IZK4PublicSOAP"_s, u"ReserveStockSOAPWithNr"_s,
            {u"100"_s, u"101"_s, u"RLKennzeichen-2"_s, u"103"_s, u"Lagerartikelnummer-4"_s, u"LagerartikelDM-5"_s,
                u"6.25"_s, u"7.25"_s, u"8.25"_s, u"false"_s, u"110"_s, u"111"_s},
            [&] {
                // The arguments of ReserveStockSOAP with one more integer, 111, at the end.
                return QVariant(pub->ReserveStockSOAPWithNr(100, 101, u"RLKennzeichen-2"_s, 103,
                    u"Lagerartikelnummer-4"_s, u"LagerartikelDM-5"_s, 6.25, 7.25, 8.25, false, 110, 111));
            }},
        {u"IZK4PublicSOAP"_s, u"WriteRemoteLagerausfallSOAPWithNr"_s,
            {u"100"_s, u"101"_s, u"102"_s, u"103"_s, u"Lagerartikelnummer-4"_s, u"LagerartikelDM-5"_s, u"6.25"_s,
                u"7.25"_s, u"8.25"_s, u"LagerartikelZu1-9"_s, u"LagerartikelZu2-10"_s, u"LagerartikelZu3-11"_s,
                u"LagerartikelZu4-12"_s, u"LagerartikelZuFarbcode-13"_s, u"Lagerartikelelliptisch-14"_s, u"115"_s},
            [&] {
                // The same fifteen arguments as for WriteRemoteLagerausfallSOAP, followed by the
                // integer 115.
                pub->WriteRemoteLagerausfallSOAPWithNr(100, 101, 102, 103, u"Lagerartikelnummer-4"_s,
                    u"LagerartikelDM-5"_s, 6.25, 7.25, 8.25, u"LagerartikelZu1-9"_s, u"LagerartikelZu2-10"_s,
                    u"LagerartikelZu3-11"_s, u"LagerartikelZu4-12"_s, u"LagerartikelZuFarbcode-13"_s,
                    u"Lagerartikelelliptisch-14"_s, 115);
                return QVariant();
            }},
    };
    // 43 operations of the calculation service and 22 of the public one. A new operation needs a
    // row above and a higher count here; the check catches a row that was dropped by mistake.
    ASSERT_EQ(std::size(cases), size_t(43 + 22));
    for (const Case &c : cases) {
        // The contract is the client's own table of operations; it supplies the result type that
        // decides below which answer to set.
        const SoapContract &contract
            = c.interfaceName == SupplierSim::Calc ? ITQCalcServiceContract() : IZK4PublicSOAPContract();
        const SoapOperation *op = contract.operation(c.operation);
        ASSERT_NE(op, nullptr) << c.operation.toStdString();
        QVariant expected;
        // The answer is set in the text form the service sends, and expected is the value the
        // typed member must make of it, for example the double 2.5 from the text 2.5.
        switch (op->result) {
        case SoapType::String:
            expected = u"answer of "_s + c.operation;
            // The interface name is needed as well, because CheckStatus and GetZK4Orderstatuslist
            // exist in both interfaces.
            sim.setAnswer(c.operation, expected.toString(), c.interfaceName);
            break;
        case SoapType::Double:
            expected = 2.5;
            sim.setAnswer(c.operation, u"2.5"_s, c.interfaceName);
            break;
        case SoapType::Boolean:
            expected = true;
            sim.setAnswer(c.operation, u"true"_s, c.interfaceName);
            break;
        case SoapType::Record:
            expected = u"answer of "_s + c.operation;
            // A record's answer is written as a JSON object of field names; the fields left out
            // here are not compared.
            sim.setAnswer(c.operation, u"{\"errorText\": \"answer of %1\"}"_s.arg(c.operation), c.interfaceName);
            break;
        // There is no answer to set: expected stays an invalid QVariant, which equals what the
        // members without a result hand back.
        default:
            break;
        }
        // Drops the requests of earlier rows, as onlySoapRequest() below expects exactly one.
        sim.clearRequests();
        // An exception out of the loop would end the test at the first bad operation; caught here,
        // it counts as a failure and the remaining rows still run.
        try {
            EXPECT_EQ(c.call(), expected) << c.operation.toStdString();
        } catch (const SoapError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        const SimRequest call = onlySoapRequest();
        // Names, types and order of the parameters are judged by the simulated service and
        // reported in error.
        EXPECT_EQ(call.error, u""_s) << c.operation.toStdString();
        EXPECT_EQ(call.interfaceName, c.interfaceName);
        EXPECT_EQ(call.operation, c.operation);
        QStringList values;
        // params holds pairs of name and value. The values are collected in the order they
        // arrived, so the comparison with sent catches a wrong place as well as a wrong text.
        for (const auto &p : call.params)
            values.append(p.second);
        EXPECT_EQ(values, c.sent) << c.operation.toStdString();
    }
}

TEST_F(ServiceContractsTest, RecordTypeAnswerIsReadIntoItsFields)
{
    // The angle brackets, the ampersand and the umlaut have to survive the escaping of the
    // envelope on their way into the fields. errorCode is a number, so this covers a conversion
    // too.
    sim.setAnswer(u"UploadOrderToPlatform"_s,
        u"{\"url\": \"http://platform/order/77\", \"errorCode\": 12, \"errorText\": \"<late & small>\", "
        "\"errorTextUser\": \"Bitte später\"}"_s);
    const auto service = GetITQCalcService(true, sim.wsdlUrl(), nullptr, 0);
    // The customer id is a string in this member, so an id with leading zeros such as 0001234 can
    // be passed.
    const UploadOrderToPlatformResponse2 upload
        = service->UploadOrderToPlatform(u"VEJK"_s, u"0001234"_s, u"user"_s, u"pw"_s, u"<b2bRezod/>"_s, u"O"_s);
    EXPECT_EQ(upload.url, u"http://platform/order/77"_s);
    EXPECT_EQ(upload.errorCode, 12);
    EXPECT_EQ(upload.errorText, u"<late & small>"_s);
    EXPECT_EQ(upload.errorTextUser, u"Bitte später"_s);

    // No answer is set for this operation; its record comes back with an empty text and 0, and
    // without an exception.
    const DownloadOrderFromPlatformResponse2 download
        = service->DownloadOrderFromPlatform(u"VEJK"_s, u"0001234"_s, u"user"_s, u"pw"_s, u"R-1"_s);
    EXPECT_EQ(download.b2bxmlorder, u""_s);
    EXPECT_EQ(download.errorCode, 0);
}

TEST_F(ServiceContractsTest, EmptyAddressIsTheDefaultAddressOnTheConfiguredHost)
{
    const QString base = u"http://"_s + sim.hostPort();
    struct Case
    {
        bool calc;
        bool useWsdl;
        QString location;
        QString service;
        QString port;
    };
    // All four pairings of interface and form, on the host and port of the simulated supplier. The
    // paths contain wsdl or soap before the interface name. Service and port names belong to the
    // WSDL form; the other form has no description to look them up in, so they stay empty.
    const Case cases[] = {
        {true, true, base + u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s, u"ITQCalcServiceservice"_s,
            u"ITQCalcServicePort"_s},
        {true, false, base + u"/cgi-bin/TQCalcServicedll.dll/soap/ITQCalcService"_s, QString(), QString()},
        {false, true, base + u"/cgi-bin/ZK4PublicSOAP.dll/wsdl/IZK4PublicSOAP"_s, u"IZK4PublicSOAPservice"_s,
            u"IZK4PublicSOAPPort"_s},
        {false, false, base + u"/cgi-bin/ZK4PublicSOAP.dll/soap/IZK4PublicSOAP"_s, QString(), QString()},
    };
    for (const Case &c : cases) {
        // Each row counts from an empty log; the requests of the row before would spoil both
        // counts below.
        sim.clearRequests();
        // Both pointers are declared outside the branches because proxy points into the client; a
        // client local to its branch could be gone before the proxy is used.
        std::shared_ptr<ITQCalcService> calc;
        std::shared_ptr<IZK4PublicSOAP> pub;
        SoapProxy *proxy;
        if (c.calc) {
            calc = GetITQCalcService(c.useWsdl, QString());
            proxy = &calc->proxy();
        } else {
            pub = GetIZK4PublicSOAP(c.useWsdl, QString());
            proxy = &pub->proxy();
        }
        // The WSDL form keeps its address as wsdlLocation, and the plain form keeps it as url.
        EXPECT_EQ(c.useWsdl ? proxy->wsdlLocation() : proxy->url(), c.location);
        EXPECT_EQ(proxy->service(), c.service);
        EXPECT_EQ(proxy->port(), c.port);
        // Creating a client must stay free of traffic; its first call is what reads the
        // description.
        EXPECT_TRUE(sim.requests().isEmpty()) << "the factory makes no network call";
        EXPECT_EQ(c.calc ? calc->CheckStatus() : pub->CheckStatus(), u"OK"_s);
        // 2 stands for the description and the call, 1 for the call alone.
        EXPECT_EQ(sim.requests().size(), c.useWsdl ? 2 : 1);
    }
}

TEST_F(ServiceContractsTest, PublicServiceHostFallsBackToTheCalculationHost)
{
    // Replacing the whole file drops the simulated supplier's host. Only the calculation service
    // has a host now, and the public service has to use it with its own path.
    writeFileBytes(folder.path() + u"/install.ini"_s, "[Install]\r\nCalcServiceHost1=calc.example:81\r\n");
    // Looks at the address only, so nothing has to answer at that host.
    EXPECT_EQ(GetIZK4PublicSOAP(true)->proxy().wsdlLocation(),
        u"http://calc.example:81/cgi-bin/ZK4PublicSOAP.dll/wsdl/IZK4PublicSOAP"_s);
    // Now no host is left for either service. The factory still returns a client, and the error
    // comes at the first call.
    writeFileBytes(folder.path() + u"/install.ini"_s, "[Install]\r\n");
    const auto unconfigured = GetITQCalcService(true);
    try {
        unconfigured->CheckStatus();
        ADD_FAILURE() << "a call without any address";
    } catch (const SoapError &e) {
        EXPECT_TRUE(e.message().contains(u"no address"_s)) << e.message().toStdString();
    }
}

TEST_F(ServiceContractsTest, WsdlFormCallsTheAddressTheDescriptionNames)
{
    // The second simulated supplier plays the endpoint, and the first only hands out the
    // description.
    SupplierSim target;
    ASSERT_TRUE(target.isRunning());
    // the stand-in's own description, with the endpoint moved to the other stand-in
    HttpSoapTransport http;
    QByteArray wsdl = http.get(sim.wsdlUrl()).body;
    // Makes sure there is something to replace; otherwise the description would stay as it was and
    // both calls would go to the first supplier.
    ASSERT_TRUE(wsdl.contains(sim.soapUrl().toUtf8()));
    sim.setWsdl(wsdl.replace(sim.soapUrl().toUtf8(), target.soapUrl().toUtf8()));
    // Removes the request made by http.get() above, which would count as a second reading of the
    // description.
    sim.clearRequests();

    const auto service = GetITQCalcService(true, sim.wsdlUrl(), nullptr, 0);
    EXPECT_EQ(service->CheckStatus(), u"OK"_s);
    // The second call on the same client must reuse the description read for the first.
    EXPECT_EQ(service->GetTANlist(u"VEJK"_s, 1, u"pw"_s).left(5), u"<?xml"_s);
    // url is filled from the description, not from the address given to the factory.
    EXPECT_EQ(service->proxy().url(), target.soapUrl());
    const QList<SimRequest> described = sim.requests();
    ASSERT_EQ(described.size(), 1) << "the description is read once per proxy";
    EXPECT_EQ(described[0].kind, u"wsdl"_s);
    EXPECT_EQ(target.soapRequests().size(), 2);
}

TEST_F(ServiceContractsTest, ExtraReceiveTimeoutIsAddedInTheWsdlFormOnly)
{
    struct Case
    {
        bool useWsdl;
        int extra;
        int expected;
    };
    // Each transport starts at 1000 ms. In the WSDL form 500 more give 1500, while 0 and -300
    // leave 1000, so a negative value is ignored and not subtracted. Without WSDL even 500 has no
    // effect.
    const Case cases[] = {{true, 500, 1500}, {true, 0, 1000}, {true, -300, 1000}, {false, 500, 1000}};
    for (const Case &c : cases) {
        // The extra time is written into the transport that is passed in, so a shared one would
        // carry the sum of earlier rows into the next.
        HttpSoapTransport calcTransport;
        calcTransport.setReceiveTimeoutMs(1000);
        GetITQCalcService(c.useWsdl, sim.wsdlUrl(), &calcTransport, c.extra);
        EXPECT_EQ(calcTransport.receiveTimeoutMs(), c.expected) << c.useWsdl << " " << c.extra;
        HttpSoapTransport publicTransport;
        publicTransport.setReceiveTimeoutMs(1000);
        GetIZK4PublicSOAP(c.useWsdl, sim.wsdlUrl(SupplierSim::Public), &publicTransport, c.extra);
        EXPECT_EQ(publicTransport.receiveTimeoutMs(), c.expected) << c.useWsdl << " " << c.extra;
    }

    // the added time lets a slow answer arrive; the given transport stays usable after the interface
    sim.setBehaviour(u"ITQCalcService.CheckStatus"_s, u"delay 2500"_s);
    HttpSoapTransport transport;
    // 300 ms is well below the delay of 2500 ms, so the call must end as a time-out. The delay is
    // set for CheckStatus, not for reading the description.
    transport.setReceiveTimeoutMs(300);
    try {
        // The client is a temporary that lives until the end of this statement, long enough for
        // the call.
        GetITQCalcService(true, sim.wsdlUrl(), &transport, 0)->CheckStatus();
        ADD_FAILURE() << "an answer later than the receive time-out";
    } catch (const SoapError &e) {
        EXPECT_EQ(e.kind(), SoapError::Kind::Timeout) << e.message().toStdString();
    }
    // The same transport again, after the first client is gone: 300 + 4000 = 4300 ms, which covers
    // the delay of 2500.
    EXPECT_EQ(GetITQCalcService(true, sim.wsdlUrl(), &transport, 4000)->CheckStatus(), u"OK"_s);
    EXPECT_EQ(transport.receiveTimeoutMs(), 4300);
}
