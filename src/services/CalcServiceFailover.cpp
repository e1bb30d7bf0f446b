/*
 * Finds a calculation service that answers and fills the FTP login in Init, from the ini file or
 * from that service. LoadFtpAccess looks for a forced login first and goes through GetCalcService
 * only without one; both ways end in setFtpAccess, which overwrites the three values together.
 */
#include "CalcServiceFailover.h"

#include "Helpers.h"
#include "Init.h"
#include "ServiceAccess.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

std::shared_ptr<ITQCalcService> GetCalcService(int timeoutMs)
{
    // Entry 0 is not tried. The size test ends the loop early: a list of four entries gives the
    // addresses 1, 2 and 3.
    for (int i = 1; i <= 10 && i < Init::CalcServiceUrls.size(); ++i) {
        const QString &address = Init::CalcServiceUrls[i];
        if (address.isEmpty())
            continue;
        try {
            std::shared_ptr<ITQCalcService> service = GetITQCalcService(true, address, nullptr, timeoutMs);
            if (service->CheckStatus() == u"OK"_s) {
                Init::CalcServiceIndex = i;
                return service;
            }
        } catch (const std::exception &) {
            // the next address
        }
    }
    return nullptr;
}

namespace {

QString ini(const QString &section, const QString &key, const QString &defaultValue)
{
    return Init::IniFile ? Init::IniFile->ReadString(section, key, defaultValue) : defaultValue;
}

void setFtpAccess(const QString &text)
{
    const QStringList parts = SplitString(text, u";"_s);
    // value() gives an empty text past the end of the list, so "host;user" leaves the password
    // empty.
    Init::FtpHost = parts.value(0);
    Init::FtpUser = parts.value(1);
    Init::FtpPassword = parts.value(2);
}

} // namespace

bool LoadFtpAccess()
{
    const QString configName = ini(u"MAIN"_s, u"CONFIG"_s, u"NORVA"_s);
    const int customerNumber = Init::IniFile ? Init::IniFile->ReadInteger(configName, u"Kundennr"_s, 0) : 0;
    const QString password = ini(configName, u"KundenID"_s, QString());
    const QString serviceCode = GetSupplierShortCode(configName);

    const QString forced = ini(u"MAIN"_s, u"FORCEFTP"_s, QString());
    if (!forced.isEmpty()) {
        setFtpAccess(forced);
        return true;
    }
    try {
        const std::shared_ptr<ITQCalcService> service = GetCalcService(Init::ServiceTimeout);
        if (!service)
            return false;
        // The answer is fetched before setFtpAccess starts: if the call throws, the three values
        // have not been touched.
        setFtpAccess(service->GetConnectUpdates(serviceCode, customerNumber, password, u"INFO_FTPZK4C"_s, QString()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
