/*
 * Reads settings from install.ini, opening it anew for each value. Values are trimmed, so
 * required() treats one of blanks only as missing and throws.
 */
#include "ControlSettings.h"

#include "ErrorInfo.h"
#include "Paths.h"
#include "TIniFile.h"

namespace calcandtrace::ControlSettings {

QString fileName()
{
    return DetermineProgramDir() + QStringLiteral("/install.ini");
}

QString value(const char *key)
{
    return TIniFile(fileName()).ReadString(QStringLiteral("Install"), QString::fromLatin1(key), QString()).trimmed();
}

QString required(const char *key)
{
    const QString v = value(key);
    if (v.isEmpty())
        throw com::ComError(com::E_FAIL, QStringLiteral("installation not configured: %1 is missing in %2")
                                             .arg(QString::fromLatin1(key), fileName()));
    return v;
}

} // namespace calcandtrace::ControlSettings
