/*
 * Looks up single installation values, building a new reader on the ini file for each call.
 */
#include "InstallSettings.h"

#include "Init.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace InstallSettings {

QString fileName()
{
    return Init::ProgramDir + u"/install.ini"_s;
}

QString value(const QString &key)
{
    return TIniFile(fileName()).ReadString(u"Install"_s, key, QString());
}

} // namespace InstallSettings
