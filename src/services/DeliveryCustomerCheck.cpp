/*
 * Asks the supplier's calculation service whether a delivery customer's login is valid and turns
 * the outcome into one enum value. CheckDeliveryCustomer reads the shop's own login, finds a
 * service and makes the call; the answer text then goes to ReadDeliveryCustomerAnswer, which needs
 * no network or settings and can be called with any text. A SoapError ends here as Unreachable, so
 * callers handle only the returned value.
 */
#include "DeliveryCustomerCheck.h"

#include "CalcServiceFailover.h"
#include "Helpers.h"
#include "Init.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "SoapError.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace {

const QString LogTag = u"Konfiguration"_s;

} // namespace

DeliveryCustomerCheck CheckDeliveryCustomer(qint32 number, const QString &password)
{
    const TIniFile &ini = *Init::IniFile;
    // Set before the login is tested, so the active supplier has changed even when NoLogin is
    // returned. The same value names the ini section of the next two reads.
    Init::ActiveSupplier = ini.ReadString(u"MAIN"_s, u"CONFIG"_s, u"NORVA"_s);
    const qint32 customerId = ini.ReadInteger(Init::ActiveSupplier, u"KundenNr"_s, 0);
    const QString customerPassword = ini.ReadString(Init::ActiveSupplier, u"KundenID"_s, {});
    const QString serviceCode = GetSupplierShortCode(Init::ActiveSupplier);
    if (customerId == 0 || customerPassword.isEmpty())
        return DeliveryCustomerCheck::NoLogin;

    const auto service = GetCalcService(Init::ServiceTimeout);
    if (!service) {
        WriteLog(LogTag, u"Delivery customer %1 not checked: no service answers"_s.arg(QString::number(number)));
        return DeliveryCustomerCheck::Unreachable;
    }
    QString answer;
    try {
        answer = service->ValidateCustomerId(serviceCode, customerId, customerPassword, number, password);
    } catch (const SoapError &error) {
        WriteLog(LogTag, u"Delivery customer %1 not checked: %2"_s.arg(QString::number(number), error.message()));
        return DeliveryCustomerCheck::Unreachable;
    }
    return ReadDeliveryCustomerAnswer(answer, number);
}

DeliveryCustomerCheck ReadDeliveryCustomerAnswer(const QString &answer, qint32 number)
{
    QDomDocument document;
    QString parseError;
    if (answer.isEmpty() || !ParseXmlSafely(answer.toUtf8(), document, &parseError)) {
        WriteLog(
            LogTag, u"Delivery customer %1: the answer cannot be read %2"_s.arg(QString::number(number), parseError));
        return DeliveryCustomerCheck::BadAnswer;
    }
    const QDomElement result = FindNodeByName(document, u"ValidateCustomerId"_s);
    if (result.isNull())
        return DeliveryCustomerCheck::BadAnswer;
    // Compared as text, not as a number: "0" is accepted, while "00" or "12" is refused.
    return GetNodeText(FindNodeByName(result, u"errorcode"_s)) == u"0"_s ? DeliveryCustomerCheck::Accepted
                                                                         : DeliveryCustomerCheck::Refused;
}
