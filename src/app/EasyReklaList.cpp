/*
 * Asks the calculation service for the list of complaint remarks, using the customer number and
 * password of the active brand's settings, and reads the remark texts out of the XML answer. A
 * result without a value means that no list could be obtained, while an empty list means that the
 * answer was readable but held no remarks. The built-in remarks are never substituted here; a
 * caller that wants them must ask for them itself.
 */
#include "EasyReklaList.h"

#include "CalcServiceFailover.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "SafeXml.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace EasyReklaList {

namespace {

QString brandSetting(const QString &key, const QString &defaultValue)
{
    // Without a loaded ini file each setting takes its default.
    return Init::IniFile ? Init::IniFile->ReadString(Init::ConfigName, key, defaultValue) : defaultValue;
}

QString manufacturerCode(const QString &supplier)
{
    if (supplier == u"NORVA")
        return u"VEJK"_s;
    if (supplier == u"BRAVIK")
        return u"VKQ"_s;
    if (supplier == u"TOLMIK")
        return u"KWJ"_s;
    // An unlisted supplier gives an empty code, and FetchRemarks still sends the request with it.
    return {};
}

} // namespace

QStringList BuiltInRemarks()
{
    return {u"Werkstattbruch"_s,          u"Refraktionsfehler"_s,   u"Fehlbestellung"_s,
            u"Eigenbedarf Mitarbeiter"_s, u"Eigenbedarf Inhaber"_s, u"Mehrbrille"_s};
}

std::optional<QStringList> ParseRemarks(const QString &answer)
{
    QDomDocument document;
    if (!ParseXmlSafely(answer.toUtf8(), document, nullptr))
        return std::nullopt;
    QStringList remarks;
    const QDomElement items = FindNodeByName(document, u"items"_s);
    // Each child element counts whatever its tag, so remarks keep the order of the answer; a
    // missing items element has no children and gives an empty list.
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        remarks.append(GetNodeText(FindNodeByName(item, u"remarkText"_s)));
    return remarks;
}

std::optional<QStringList> FetchRemarks()
{
    const QString password = brandSetting(u"KundenID"_s, InstallSettings::value(u"DefaultCustomerPassword"_s));
    if (password.isEmpty()) {
        WriteLogAlways(u"EasyRekla"_s, u"No customer password is set (KundenID, or DefaultCustomerPassword of "
                                       u"install.ini); the complaint remarks are not asked for."_s);
        return std::nullopt;
    }
    try {
        const auto service = GetCalcService(Init::ServiceTimeout * 10);
        if (!service)
            return std::nullopt;
        const QString answer = service->GetEasyReklaList(manufacturerCode(Init::ActiveSupplier),
                                                         StrToIntSafe(brandSetting(u"Kundennr"_s, u"9999999"_s)),
                                                         password);
        return ParseRemarks(answer);
    } catch (const std::exception &error) {
        WriteLog(u"EasyRekla"_s, QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

bool OffersReferenceOrder()
{
    // Compared as text, so "0232" would not match; an unset number falls back to 9999999 and gives
    // false.
    return brandSetting(u"Kundennr"_s, u"9999999"_s) == u"232";
}

} // namespace EasyReklaList
