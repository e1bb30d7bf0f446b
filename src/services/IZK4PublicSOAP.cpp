/*
 * Client side of the public SOAP service: a contract describes the operations with their ordered
 * parameters and result types, and thin methods send calls through it. GetIZK4PublicSOAP joins the
 * contract with a host from the install settings into a proxy, which the returned object owns. A
 * method passes its operation name and its arguments by position to that proxy and turns the
 * returned value into a C++ type. Contract and method therefore have to agree on name, count,
 * order and type, and a change to one needs the same change in the other.
 */
#include "IZK4PublicSOAP.h"

#include "InstallSettings.h"

using namespace Qt::StringLiterals;

namespace {

using namespace SoapDeclare;

// the parameters of ReserveStockSOAP, which ReserveStockSOAPWithNr extends
QList<SoapParameter> reserveStock()
{
    // Eleven entries in the order in which ReserveStockSOAP lists its arguments. They are returned
    // by value, so a caller may append to its own copy. Elliptisch is a boolean here, unlike the
    // text Lagerartikelelliptisch of writeRemote.
    return {int32(u"AuftragNr"_s), int32(u"SubPositionNr"_s), text(u"RLKennzeichen"_s), int32(u"KundenNr"_s),
        text(u"Lagerartikelnummer"_s), text(u"LagerartikelDM"_s), real(u"Sphaere"_s), real(u"Zylinder"_s),
        real(u"Addition"_s), boolean(u"Elliptisch"_s), int32(u"Stueckzahl"_s)};
}

// the parameters of WriteRemoteLagerausfallSOAP, which its WithNr form extends
QList<SoapParameter> writeRemote()
{
    // Fifteen entries, matching the argument list of WriteRemoteLagerausfallSOAP position by
    // position. SubPositionnr has a small n here while reserveStock has SubPositionNr; the two
    // spellings must not be evened out.
    return {int32(u"AuftragNr"_s), int32(u"SubPositionnr"_s), int32(u"RoutingLaufID"_s), int32(u"RemoteKdNr"_s),
        text(u"Lagerartikelnummer"_s), text(u"LagerartikelDM"_s), real(u"Sphaere"_s), real(u"Zylinder"_s),
        real(u"Addition"_s), text(u"LagerartikelZu1"_s), text(u"LagerartikelZu2"_s), text(u"LagerartikelZu3"_s),
        text(u"LagerartikelZu4"_s), text(u"LagerartikelZuFarbcode"_s), text(u"Lagerartikelelliptisch"_s)};
}

// Builds the whole description by value; IZK4PublicSOAPContract calls it once and keeps the
// result.
SoapContract makeContract()
{
    SoapContract c;
    c.interfaceName = u"IZK4PublicSOAP"_s;
    c.interfaceNamespace = u"urn:ZK4PublicSOAPIntf-IZK4PublicSOAP"_s;
    // %operationName% stays in the text as a placeholder. The part before it repeats
    // interfaceNamespace followed by #, so the two strings have to change together.
    c.soapActionPattern = u"urn:ZK4PublicSOAPIntf-IZK4PublicSOAP#%operationName%"_s;
    c.typesNamespace = u"urn:ZK4PublicSOAPIntf"_s;
    // The two paths differ only in the segment wsdl or soap. They give the default address on the
    // chosen host: the first when useWsdl is set, the second for a direct call.
    c.wsdlPath = u"/cgi-bin/ZK4PublicSOAP.dll/wsdl/IZK4PublicSOAP"_s;
    c.soapPath = u"/cgi-bin/ZK4PublicSOAP.dll/soap/IZK4PublicSOAP"_s;
    c.serviceName = u"IZK4PublicSOAPservice"_s;
    c.portName = u"IZK4PublicSOAPPort"_s;
    c.operations = {
        function(u"GetZK4Orderstatuslist"_s, {text(u"Instanz"_s)}, SoapType::String),
        function(u"GetZK4EDIlist"_s, {text(u"Instanz"_s)}, SoapType::String),
        function(u"GetZK4WorkerStatus"_s, {text(u"Instanz"_s)}, SoapType::String),
        function(u"GetZK4CustomerList"_s, {text(u"Instanz"_s), text(u"SearchString"_s)}, SoapType::String),
        function(u"GetZK4CustomerInfo"_s, {text(u"Instanz"_s), text(u"SearchString"_s)}, SoapType::String),
        function(u"PutZK4CustomerVisit"_s,
            {text(u"Instanz"_s), text(u"SearchString"_s), text(u"Data"_s), text(u"User"_s)}, SoapType::String),
        function(u"ValidateB2B"_s, {text(u"Instanz"_s), text(u"Order"_s)}, SoapType::String),
        function(u"ValidateB2B_2"_s, {text(u"Instanz"_s), text(u"Order"_s), int32(u"PriceMode"_s)}, SoapType::String),
        function(u"ValidateB2B_3"_s, {text(u"Instanz"_s), text(u"Order"_s), int32(u"Pricemode"_s)}, SoapType::String),
        function(u"GetSF6ID"_s, {text(u"Instanz"_s), int32(u"customerid"_s)}, SoapType::String),
        function(u"GetZK4Routing"_s, {text(u"Instanz"_s), text(u"Order"_s)}, SoapType::String),
        function(u"CheckStatus"_s, {}, SoapType::String),
        function(u"GetRoutingSOAP"_s, {text(u"Request"_s)}, SoapType::String),
        function(u"GetConfigSOAP"_s, {text(u"Key"_s)}, SoapType::String),
        function(u"ReserveStockSOAP"_s, reserveStock(), SoapType::Double),
        procedure(u"DeleteLagerausfallSOAP"_s,
            {int32(u"AuftragNr"_s), int32(u"SubPositionNr"_s), text(u"Lagerartikelnummer"_s), text(u"LagerartikelDM"_s),
                text(u"Lagerartikelzu1"_s), text(u"Lagerartikelzu2"_s), text(u"Lagerartikelzu3"_s),
                text(u"Lagerartikelzu4"_s), text(u"LagerartikelZufarbcode"_s), text(u"Lagerartikelelliptisch"_s)}),
        procedure(u"WriteRemoteLagerausfallSOAP"_s, writeRemote()),
        function(u"IsForceRXSOAP"_s,
            {text(u"ArtikelNr"_s), text(u"Zu1"_s), text(u"Zu2"_s), text(u"Zu3"_s), text(u"Zu4"_s), text(u"Zu5"_s),
                text(u"Zu6"_s), text(u"Zu7"_s), text(u"Zu8"_s), text(u"Zu9"_s), text(u"Farbcode"_s)},
            SoapType::Boolean),
        procedure(u"FreeSinglereservationSOAP"_s,
            {int32(u"AuftragNr"_s), int32(u"SubPositionNr"_s), text(u"RLKennzeichen"_s), int32(u"KundenNr"_s)}),
        function(u"GetLagerInfoSOAP"_s,
            {text(u"Lagerartikelnr"_s), text(u"DM"_s), real(u"Sphaere"_s), real(u"Zylinder"_s), real(u"Addition"_s)},
            SoapType::String),
        function(u"ReserveStockSOAPWithNr"_s, reserveStock() << int32(u"LagerNr"_s), SoapType::Double),
        procedure(u"WriteRemoteLagerausfallSOAPWithNr"_s, writeRemote() << int32(u"LagerNr"_s)),
    };
    return c;
}

} // namespace

const SoapContract &IZK4PublicSOAPContract()
{
    // A function-local static is built at the first call, once even when threads race for it, and
    // lives until the program ends, so the returned reference stays valid for the proxies.
    static const SoapContract contract = makeContract();
    return contract;
}

// Each call makes a new object with its own proxy over the one shared contract. The four arguments
// go on unchanged; only the host is worked out here.
std::shared_ptr<IZK4PublicSOAP> GetIZK4PublicSOAP(
    bool useWsdl, const QString &address, SoapTransport *transport, int extraReceiveTimeoutMs)
{
    // The host is looked up even when an address is given. With PublicServiceHost empty and
    // CalcServiceHost1 set to host1, the proxy gets host1; with both empty it gets an empty host.
    QString host = InstallSettings::value(u"PublicServiceHost"_s);
    if (host.isEmpty())
        host = InstallSettings::value(u"CalcServiceHost1"_s);
    return std::make_shared<IZK4PublicSOAP>(
        MakeSoapProxy(IZK4PublicSOAPContract(), useWsdl, address, transport, extraReceiveTimeoutMs, host));
}

// The pattern of the text operations: the braces build the argument list in contract order, invoke
// returns the answer or throws, and toString unpacks the result.
QString IZK4PublicSOAP::GetZK4Orderstatuslist(const QString &Instanz)
{
    return m_proxy->invoke(u"GetZK4Orderstatuslist"_s, {Instanz}).toString();
}

QString IZK4PublicSOAP::GetZK4EDIlist(const QString &Instanz)
{
    return m_proxy->invoke(u"GetZK4EDIlist"_s, {Instanz}).toString();
}

QString IZK4PublicSOAP::GetZK4WorkerStatus(const QString &Instanz)
{
    return m_proxy->invoke(u"GetZK4WorkerStatus"_s, {Instanz}).toString();
}

QString IZK4PublicSOAP::GetZK4CustomerList(const QString &Instanz, const QString &SearchString)
{
    return m_proxy->invoke(u"GetZK4CustomerList"_s, {Instanz, SearchString}).toString();
}

// Takes the same two arguments as GetZK4CustomerList; just the operation name tells the calls
// apart, so a wrongly copied name would still compile.
QString IZK4PublicSOAP::GetZK4CustomerInfo(const QString &Instanz, const QString &SearchString)
{
    return m_proxy->invoke(u"GetZK4CustomerInfo"_s, {Instanz, SearchString}).toString();
}

// All four arguments are strings, so the compiler cannot catch a swap; the order has to stay as in
// the contract.
QString IZK4PublicSOAP::PutZK4CustomerVisit(
    const QString &Instanz, const QString &SearchString, const QString &Data, const QString &User)
{
    return m_proxy->invoke(u"PutZK4CustomerVisit"_s, {Instanz, SearchString, Data, User}).toString();
}

QString IZK4PublicSOAP::ValidateB2B(const QString &Instanz, const QString &Order)
{
    return m_proxy->invoke(u"ValidateB2B"_s, {Instanz, Order}).toString();
}

// Extends the ValidateB2B arguments by a number, which has to stay last and an int32 as declared.
QString IZK4PublicSOAP::ValidateB2B_2(const QString &Instanz, const QString &Order, qint32 PriceMode)
{
    return m_proxy->invoke(u"ValidateB2B_2"_s, {Instanz, Order, PriceMode}).toString();
}

// Takes the same argument types as ValidateB2B_2 but is an operation of its own; OnlineValidation
// calls it with Pricemode 1.
QString IZK4PublicSOAP::ValidateB2B_3(const QString &Instanz, const QString &Order, qint32 Pricemode)
{
    return m_proxy->invoke(u"ValidateB2B_3"_s, {Instanz, Order, Pricemode}).toString();
}

QString IZK4PublicSOAP::GetSF6ID(const QString &Instanz, qint32 customerid)
{
    return m_proxy->invoke(u"GetSF6ID"_s, {Instanz, customerid}).toString();
}

QString IZK4PublicSOAP::GetZK4Routing(const QString &Instanz, const QString &Order)
{
    return m_proxy->invoke(u"GetZK4Routing"_s, {Instanz, Order}).toString();
}

// The empty braces match the empty parameter list of the contract entry.
QString IZK4PublicSOAP::CheckStatus()
{
    return m_proxy->invoke(u"CheckStatus"_s, {}).toString();
}

QString IZK4PublicSOAP::GetRoutingSOAP(const QString &Request)
{
    return m_proxy->invoke(u"GetRoutingSOAP"_s, {Request}).toString();
}

QString IZK4PublicSOAP::GetConfigSOAP(const QString &Key)
{
    return m_proxy->invoke(u"GetConfigSOAP"_s, {Key}).toString();
}

double IZK4PublicSOAP::ReserveStockSOAP(qint32 AuftragNr, qint32 SubPositionNr, const QString &RLKennzeichen,
    qint32 KundenNr, const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere, double Zylinder,
    double Addition, bool Elliptisch, qint32 Stueckzahl)
{
    return m_proxy
        ->invoke(u"ReserveStockSOAP"_s, {AuftragNr, SubPositionNr, RLKennzeichen, KundenNr, Lagerartikelnummer,
                                            LagerartikelDM, Sphaere, Zylinder, Addition, Elliptisch, Stueckzahl})
        .toDouble();
}

// A procedure, so the result of invoke is dropped and a failure reaches the caller as an
// exception. Unlike the write call it takes no RoutingLaufID, RemoteKdNr, Sphaere, Zylinder or
// Addition.
void IZK4PublicSOAP::DeleteLagerausfallSOAP(qint32 AuftragNr, qint32 SubPositionNr, const QString &Lagerartikelnummer,
    const QString &LagerartikelDM, const QString &Lagerartikelzu1, const QString &Lagerartikelzu2,
    const QString &Lagerartikelzu3, const QString &Lagerartikelzu4, const QString &LagerartikelZufarbcode,
    const QString &Lagerartikelelliptisch)
{
    m_proxy->invoke(u"DeleteLagerausfallSOAP"_s,
        {AuftragNr, SubPositionNr, Lagerartikelnummer, LagerartikelDM, Lagerartikelzu1, Lagerartikelzu2,
            Lagerartikelzu3, Lagerartikelzu4, LagerartikelZufarbcode, Lagerartikelelliptisch});
}

// The order follows writeRemote. The four leading numbers are of one type, as are the three
// doubles, so a swap among them would compile and send wrong data.
void IZK4PublicSOAP::WriteRemoteLagerausfallSOAP(qint32 AuftragNr, qint32 SubPositionnr, qint32 RoutingLaufID,
    qint32 RemoteKdNr, const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere,
    double Zylinder, double Addition, const QString &LagerartikelZu1, const QString &LagerartikelZu2,
    const QString &LagerartikelZu3, const QString &LagerartikelZu4, const QString &LagerartikelZuFarbcode,
    const QString &Lagerartikelelliptisch)
{
    m_proxy->invoke(u"WriteRemoteLagerausfallSOAP"_s,
        {AuftragNr, SubPositionnr, RoutingLaufID, RemoteKdNr, Lagerartikelnummer, LagerartikelDM, Sphaere, Zylinder,
            Addition, LagerartikelZu1, LagerartikelZu2, LagerartikelZu3, LagerartikelZu4, LagerartikelZuFarbcode,
            Lagerartikelelliptisch});
}

// Eleven texts of one type: ArtikelNr first, Zu1 to Zu9 in rising order, Farbcode last.
bool IZK4PublicSOAP::IsForceRXSOAP(const QString &ArtikelNr, const QString &Zu1, const QString &Zu2, const QString &Zu3,
    const QString &Zu4, const QString &Zu5, const QString &Zu6, const QString &Zu7, const QString &Zu8,
    const QString &Zu9, const QString &Farbcode)
{
    return m_proxy->invoke(u"IsForceRXSOAP"_s, {ArtikelNr, Zu1, Zu2, Zu3, Zu4, Zu5, Zu6, Zu7, Zu8, Zu9, Farbcode})
        .toBool();
}

// Takes the first four arguments of ReserveStockSOAP in the same order, and no article.
void IZK4PublicSOAP::FreeSinglereservationSOAP(
    qint32 AuftragNr, qint32 SubPositionNr, const QString &RLKennzeichen, qint32 KundenNr)
{
    m_proxy->invoke(u"FreeSinglereservationSOAP"_s, {AuftragNr, SubPositionNr, RLKennzeichen, KundenNr});
}

// The contract names the article Lagerartikelnr and DM here, not Lagerartikelnummer and
// LagerartikelDM as in the reservation calls.
QString IZK4PublicSOAP::GetLagerInfoSOAP(
    const QString &Lagerartikelnr, const QString &DM, double Sphaere, double Zylinder, double Addition)
{
    return m_proxy->invoke(u"GetLagerInfoSOAP"_s, {Lagerartikelnr, DM, Sphaere, Zylinder, Addition}).toString();
}

// LagerNr is the twelfth value because the contract appends it behind reserveStock. A new
// parameter in that helper changes both reservation operations, so both methods have to follow.
double IZK4PublicSOAP::ReserveStockSOAPWithNr(qint32 AuftragNr, qint32 SubPositionNr, const QString &RLKennzeichen,
    qint32 KundenNr, const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere, double Zylinder,
    double Addition, bool Elliptisch, qint32 Stueckzahl, qint32 LagerNr)
{
    return m_proxy
        ->invoke(u"ReserveStockSOAPWithNr"_s,
            {AuftragNr, SubPositionNr, RLKennzeichen, KundenNr, Lagerartikelnummer, LagerartikelDM, Sphaere, Zylinder,
                Addition, Elliptisch, Stueckzahl, LagerNr})
        .toDouble();
}

// LagerNr comes sixteenth, behind Lagerartikelelliptisch; a change to writeRemote needs this
// method and the one without LagerNr changed alike.
void IZK4PublicSOAP::WriteRemoteLagerausfallSOAPWithNr(qint32 AuftragNr, qint32 SubPositionnr, qint32 RoutingLaufID,
    qint32 RemoteKdNr, const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere,
    double Zylinder, double Addition, const QString &LagerartikelZu1, const QString &LagerartikelZu2,
    const QString &LagerartikelZu3, const QString &LagerartikelZu4, const QString &LagerartikelZuFarbcode,
    const QString &Lagerartikelelliptisch, qint32 LagerNr)
{
    m_proxy->invoke(u"WriteRemoteLagerausfallSOAPWithNr"_s,
        {AuftragNr, SubPositionnr, RoutingLaufID, RemoteKdNr, Lagerartikelnummer, LagerartikelDM, Sphaere, Zylinder,
            Addition, LagerartikelZu1, LagerartikelZu2, LagerartikelZu3, LagerartikelZu4, LagerartikelZuFarbcode,
            Lagerartikelelliptisch, LagerNr});
}
