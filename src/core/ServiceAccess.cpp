/*
 * Copies installation settings into the Init globals at start-up and maps brand names to service
 * codes; the address list also depends on the ini file.
 */
#include "ServiceAccess.h"

#include "Init.h"
#include "InstallSettings.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

void SetBuiltInFtpAccess()
{
    Init::FtpHost = InstallSettings::value(u"UpdateFtpHost"_s);
    Init::FtpUser = InstallSettings::value(u"UpdateFtpUser"_s);
    Init::FtpPassword = InstallSettings::value(u"UpdateFtpPassword"_s);
}

QString CalcServiceWsdlUrl(const QString &host)
{
    if (host.isEmpty())
        return {};
    return u"http://"_s + host + u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s;
}

void FillCalcServiceUrls()
{
    Init::CalcServiceUrls = QStringList(11);
    QString first = CalcServiceWsdlUrl(InstallSettings::value(u"CalcServiceHost1"_s));
    QString second = CalcServiceWsdlUrl(InstallSettings::value(u"CalcServiceHost2"_s));
    // Without an ini file the number is 1, which keeps the order of the hosts.
    const int useServiceNr = Init::IniFile ? Init::IniFile->ReadInteger(u"MAIN"_s, u"USESERVICENR"_s, 1) : 1;
    // Any number but 1 swaps, so 0 or 3 acts like 2. If the second host is not set, entry 1 is
    // then empty.
    if (useServiceNr != 1)
        std::swap(first, second);
    Init::CalcServiceUrls[1] = first;
    Init::CalcServiceUrls[2] = second;
    Init::CalcServiceIndex = 1;
}

QString GetSupplierShortCode(const QString &configName)
{
    if (configName == u"NORVA"_s)
        return u"VEJK"_s;
    if (configName == u"BRAVIK"_s)
        return u"VKQ"_s;
    if (configName == u"TOLMIK"_s)
        return u"KWJ"_s;
    return {};
}
