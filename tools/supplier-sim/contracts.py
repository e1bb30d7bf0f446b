"""The two SOAP contracts as the supplier's server offers them.

Each operation: (name, [(parameter, type), ...], result type). Types are the
XML Schema types of the wire: string, int, double, boolean; the result is
also None (a procedure) or the name of a record type.
"""

S, I, D, B = "string", "int", "double", "boolean"
LOGIN = [("manufacturer", S), ("customerid", I), ("password", S)]
LOGIN_USER = [("manufacturer", S), ("customerid", S), ("username", S), ("password", S)]


class Contract:
    def __init__(self, name, namespace, types_namespace, dll, operations, records=None):
        self.name = name
        self.namespace = namespace
        self.types_namespace = types_namespace
        self.wsdl_path = "/cgi-bin/%s/wsdl/%s" % (dll, name)
        self.soap_path = "/cgi-bin/%s/soap/%s" % (dll, name)
        self.service_name = name + "service"
        self.port_name = name + "Port"
        self.operations = {op[0]: op for op in operations}
        self.order = [op[0] for op in operations]
        self.records = records or {}

    def soap_action(self, operation):
        return "%s#%s" % (self.namespace, operation)


CALC = Contract(
    "ITQCalcService", "urn:TQCalcServiceIntf-ITQCalcService", "urn:TQCalcServiceIntf", "TQCalcServicedll.dll",
    [
        ("GetCalculation2", LOGIN + [("XMLRequest", S)], S),
        ("GetOMACalculation", LOGIN + [("Order", S), ("optimized", S)], S),
        ("SendXMLOrder", LOGIN + [("b2bxmlorder", S)], S),
        ("SendB2BOrder", LOGIN_USER + [("b2bxmlorder", S)], S),
        ("SendBIRVXMLOrder", LOGIN + [("xmlorder", S)], S),
        ("GetZK4Orderstatuslist", [("Instanz", S)], S),
        ("GetOrderStatus", LOGIN, S),
        ("GetOrderStatusIncremental", LOGIN, S),
        ("GetOrderStatusIncrementalWithConfirmation", LOGIN, S),
        ("ConfirmOrderStatusIncremental", LOGIN + [("ConfirmId", S)], S),
        ("GetSF6", LOGIN, S),
        ("GetTANlist", LOGIN, S),
        ("ValidateCustomerId", LOGIN + [("RqCustomerid", I), ("RqPassword", S)], S),
        ("GetSupplierMarketing", LOGIN, S),
        ("PStoPDF", LOGIN + [("PS", S)], S),
        ("PStoPDFwithBackground", LOGIN + [("PS", S), ("BackgroundFile", S)], S),
        ("GetCFStructure", LOGIN, S),
        ("GetCFConfiguration", LOGIN + [("framecode", S), ("languageid", S)], S),
        ("GetCFSF6ID", LOGIN + [("glasingcode", S), ("languageid", S)], S),
        ("B2BXMLtoPDF", LOGIN + [("b2bxml", S), ("language", S)], S),
        ("GetCFStructureZIPPED", LOGIN, S),
        ("CheckStatus", [], S),
        ("GetBaseCurveList", LOGIN + [("XMLRequest", S)], S),
        ("GetFrameStockValue", LOGIN + [("framecode", S)], S),
        ("GetGoodsStructure", LOGIN, S),
        ("GetGoodsStructureWithDL", LOGIN, S),
        ("GetGoodsStockValue", LOGIN + [("ordercode", S)], S),
        ("GetConnectUpdates", LOGIN + [("funckey", S), ("funcparms", S)], S),
        ("ORVEXGetSessions", LOGIN + [("Filters", S)], S),
        ("ORVEXGetMeasurement", LOGIN + [("id", S)], S),
        ("ORVEXGetMeasurementOMA", LOGIN + [("id", S)], S),
        ("GetEasyReklaList", LOGIN, S),
        ("GetOrderList", LOGIN + [("FilterXML", S)], S),
        ("GetOrderDetails", LOGIN + [("OrderNr", S)], S),
        ("PutTraceShape", LOGIN_USER + [("OMAdata", S), ("BoxingA", D), ("BoxingB", D), ("DBL", D), ("Name", S)], S),
        ("OMAShapeTo36", [("OMAdata", S), ("Side", S)], S),
        ("OMAResizeBoxing", [("OMAData", S), ("BoxingA_New", D), ("BoxingB_New", D)], S),
        ("CalcPDF", LOGIN + [("Order", S), ("CalcXML", S), ("Optimized", B), ("Languageid", S)], S),
        ("UploadOrderToPlatform", LOGIN_USER + [("b2bxmlorder", S), ("orderstatus", S)], "UploadOrderToPlatformResponse"),
        ("DownloadOrderFromPlatform", LOGIN_USER + [("referenceNo", S)], "DownloadOrderFromPlatformResponse"),
        ("GetAvailableArticles", LOGIN + [("RequestXML", S)], S),
        ("GetArticleDetails", LOGIN + [("RequestXML", S)], S),
        ("GetCustomerData", LOGIN, S),
    ],
    {
        "UploadOrderToPlatformResponse": [("url", S), ("errorCode", I), ("errorText", S), ("errorTextUser", S)],
        "DownloadOrderFromPlatformResponse": [("b2bxmlorder", S), ("b2bxmlinfo", S), ("errorCode", I),
                                              ("errorText", S), ("errorTextUser", S)],
    },
)

_RESERVE = [("AuftragNr", I), ("SubPositionNr", I), ("RLKennzeichen", S), ("KundenNr", I),
            ("Lagerartikelnummer", S), ("LagerartikelDM", S), ("Sphaere", D), ("Zylinder", D),
            ("Addition", D), ("Elliptisch", B), ("Stueckzahl", I)]
_WRITE_REMOTE = [("AuftragNr", I), ("SubPositionnr", I), ("RoutingLaufID", I), ("RemoteKdNr", I),
                 ("Lagerartikelnummer", S), ("LagerartikelDM", S), ("Sphaere", D), ("Zylinder", D),
                 ("Addition", D), ("LagerartikelZu1", S), ("LagerartikelZu2", S), ("LagerartikelZu3", S),
                 ("LagerartikelZu4", S), ("LagerartikelZuFarbcode", S), ("Lagerartikelelliptisch", S)]

PUBLIC = Contract(
    "IZK4PublicSOAP", "urn:ZK4PublicSOAPIntf-IZK4PublicSOAP", "urn:ZK4PublicSOAPIntf", "ZK4PublicSOAP.dll",
    [
        ("GetZK4Orderstatuslist", [("Instanz", S)], S),
        ("GetZK4EDIlist", [("Instanz", S)], S),
        ("GetZK4WorkerStatus", [("Instanz", S)], S),
        ("GetZK4CustomerList", [("Instanz", S), ("SearchString", S)], S),
        ("GetZK4CustomerInfo", [("Instanz", S), ("SearchString", S)], S),
        ("PutZK4CustomerVisit", [("Instanz", S), ("SearchString", S), ("Data", S), ("User", S)], S),
        ("ValidateB2B", [("Instanz", S), ("Order", S)], S),
        ("ValidateB2B_2", [("Instanz", S), ("Order", S), ("PriceMode", I)], S),
        ("ValidateB2B_3", [("Instanz", S), ("Order", S), ("Pricemode", I)], S),
        ("GetSF6ID", [("Instanz", S), ("customerid", I)], S),
        ("GetZK4Routing", [("Instanz", S), ("Order", S)], S),
        ("CheckStatus", [], S),
        ("GetRoutingSOAP", [("Request", S)], S),
        ("GetConfigSOAP", [("Key", S)], S),
        ("ReserveStockSOAP", _RESERVE, D),
        ("DeleteLagerausfallSOAP", [("AuftragNr", I), ("SubPositionNr", I), ("Lagerartikelnummer", S),
                                    ("LagerartikelDM", S), ("Lagerartikelzu1", S), ("Lagerartikelzu2", S),
                                    ("Lagerartikelzu3", S), ("Lagerartikelzu4", S), ("LagerartikelZufarbcode", S),
                                    ("Lagerartikelelliptisch", S)], None),
        ("WriteRemoteLagerausfallSOAP", _WRITE_REMOTE, None),
        ("IsForceRXSOAP", [("ArtikelNr", S)] + [("Zu%d" % i, S) for i in range(1, 10)] + [("Farbcode", S)], B),
        ("FreeSinglereservationSOAP", [("AuftragNr", I), ("SubPositionNr", I), ("RLKennzeichen", S),
                                       ("KundenNr", I)], None),
        ("GetLagerInfoSOAP", [("Lagerartikelnr", S), ("DM", S), ("Sphaere", D), ("Zylinder", D),
                              ("Addition", D)], S),
        ("ReserveStockSOAPWithNr", _RESERVE + [("LagerNr", I)], D),
        ("WriteRemoteLagerausfallSOAPWithNr", _WRITE_REMOTE + [("LagerNr", I)], None),
    ],
)

CONTRACTS = [CALC, PUBLIC]
