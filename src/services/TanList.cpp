/*
 * Reloads the TAN tables from the calculation service and, on the way, sets the global active
 * supplier and service timeout from the ini file. UpdateCheck::run() uses the result to decide
 * whether banners are requested.
 */
#include "TanList.h"

#include "CalcServiceFailover.h"
#include "Init.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "TanTables.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

bool LoadTanList()
{
    TIniFile *ini = Init::IniFile.get();
    // Without an ini file the defaults apply: supplier NORVA, no customer, and a timeout of 50 *
    // 100 = 5000. With no customer number the service is then not called.
    Init::ActiveSupplier = ini ? ini->ReadString(u"MAIN"_s, u"CONFIG"_s, u"NORVA"_s) : u"NORVA"_s;
    const int customerNumber = ini ? ini->ReadInteger(Init::ActiveSupplier, u"Kundennr"_s, 0) : 0;
    const QString customerId = ini ? ini->ReadString(Init::ActiveSupplier, u"KundenID"_s, QString()) : QString();
    const QString serviceCode = GetSupplierShortCode(Init::ActiveSupplier);

    // Emptied before the first return, so no exit leaves rows of an earlier supplier or customer
    // behind.
    ClearTanTables();
    Init::ServiceTimeout = (ini ? ini->ReadInteger(u"MAIN"_s, u"SOAPTimeout"_s, 50) : 50) * 100;
    if (customerNumber == 0 || customerId.isEmpty())
        return true;

    QString answer;
    try {
        const std::shared_ptr<ITQCalcService> service = GetCalcService(Init::ServiceTimeout);
        if (!service)
            return false;
        answer = service->GetTANlist(serviceCode, customerNumber, customerId);
    } catch (const std::exception &) {
        return false;
    }
    if (answer.isEmpty())
        return true;
    QDomDocument document;
    QString error;
    if (!ParseXmlSafely(answer.toUtf8(), document, &error)) {
        WriteLog(u"TanList"_s, u"The TAN list of the service cannot be read: "_s + error);
        return true;
    }
    FillTanTables(document);
    return true;
}
