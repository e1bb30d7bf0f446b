#pragma once

#include "SoapContract.h"
#include "SoapProxy.h"

#include <QString>

#include <memory>

// The supplier's public order and status service: order validation,
// routing, customer data, stock reservation and status lists. The
// operations stand in their declared order (a new one goes only at the end);
// parameter names are spelled as the service expects them, case included.
// Procedures (void) return nothing even when the answer element is present.
//
// Every operation raises SoapError on a transport failure, a time-out, a
// SOAP fault or an answer that cannot be read.

const SoapContract &IZK4PublicSOAPContract();

class IZK4PublicSOAP
{
public:
    explicit IZK4PublicSOAP(std::unique_ptr<SoapProxy> proxy) : m_proxy(std::move(proxy)) { }

    SoapProxy &proxy() { return *m_proxy; }

    QString GetZK4Orderstatuslist(const QString &Instanz);
    QString GetZK4EDIlist(const QString &Instanz);
    QString GetZK4WorkerStatus(const QString &Instanz);
    QString GetZK4CustomerList(const QString &Instanz, const QString &SearchString);
    QString GetZK4CustomerInfo(const QString &Instanz, const QString &SearchString);
    QString PutZK4CustomerVisit(
        const QString &Instanz, const QString &SearchString, const QString &Data, const QString &User);
    QString ValidateB2B(const QString &Instanz, const QString &Order);
    QString ValidateB2B_2(const QString &Instanz, const QString &Order, qint32 PriceMode);
    QString ValidateB2B_3(const QString &Instanz, const QString &Order, qint32 Pricemode);
    QString GetSF6ID(const QString &Instanz, qint32 customerid);
    QString GetZK4Routing(const QString &Instanz, const QString &Order);
    QString CheckStatus();
    QString GetRoutingSOAP(const QString &Request);
    QString GetConfigSOAP(const QString &Key);
    double ReserveStockSOAP(qint32 AuftragNr, qint32 SubPositionNr, const QString &RLKennzeichen, qint32 KundenNr,
        const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere, double Zylinder,
        double Addition, bool Elliptisch, qint32 Stueckzahl);
    void DeleteLagerausfallSOAP(qint32 AuftragNr, qint32 SubPositionNr, const QString &Lagerartikelnummer,
        const QString &LagerartikelDM, const QString &Lagerartikelzu1, const QString &Lagerartikelzu2,
        const QString &Lagerartikelzu3, const QString &Lagerartikelzu4, const QString &LagerartikelZufarbcode,
        const QString &Lagerartikelelliptisch);
    void WriteRemoteLagerausfallSOAP(qint32 AuftragNr, qint32 SubPositionnr, qint32 RoutingLaufID, qint32 RemoteKdNr,
        const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere, double Zylinder,
        double Addition, const QString &LagerartikelZu1, const QString &LagerartikelZu2, const QString &LagerartikelZu3,
        const QString &LagerartikelZu4, const QString &LagerartikelZuFarbcode, const QString &Lagerartikelelliptisch);
    bool IsForceRXSOAP(const QString &ArtikelNr, const QString &Zu1, const QString &Zu2, const QString &Zu3,
        const QString &Zu4, const QString &Zu5, const QString &Zu6, const QString &Zu7, const QString &Zu8,
        const QString &Zu9, const QString &Farbcode);
    void FreeSinglereservationSOAP(
        qint32 AuftragNr, qint32 SubPositionNr, const QString &RLKennzeichen, qint32 KundenNr);
    QString GetLagerInfoSOAP(
        const QString &Lagerartikelnr, const QString &DM, double Sphaere, double Zylinder, double Addition);
    double ReserveStockSOAPWithNr(qint32 AuftragNr, qint32 SubPositionNr, const QString &RLKennzeichen, qint32 KundenNr,
        const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere, double Zylinder,
        double Addition, bool Elliptisch, qint32 Stueckzahl, qint32 LagerNr);
    void WriteRemoteLagerausfallSOAPWithNr(qint32 AuftragNr, qint32 SubPositionnr, qint32 RoutingLaufID,
        qint32 RemoteKdNr, const QString &Lagerartikelnummer, const QString &LagerartikelDM, double Sphaere,
        double Zylinder, double Addition, const QString &LagerartikelZu1, const QString &LagerartikelZu2,
        const QString &LagerartikelZu3, const QString &LagerartikelZu4, const QString &LagerartikelZuFarbcode,
        const QString &Lagerartikelelliptisch, qint32 LagerNr);

private:
    std::unique_ptr<SoapProxy> m_proxy;
};

// As GetITQCalcService, for the public service: the default address is on
// install.ini's PublicServiceHost (CalcServiceHost1 when that is not set),
// the WSDL form uses service "IZK4PublicSOAPservice" and port
// "IZK4PublicSOAPPort".
std::shared_ptr<IZK4PublicSOAP> GetIZK4PublicSOAP(bool useWsdl = false, const QString &address = QString(),
    SoapTransport *transport = nullptr, int extraReceiveTimeoutMs = 0);
