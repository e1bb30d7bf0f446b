/*
 * The value comes back untrimmed when it is set; a null ini also gives the fallback.
 */
#include "CustomerPassword.h"

#include "TIniFile.h"

using namespace Qt::StringLiterals;

QString CustomerPassword(const TIniFile *ini, const QString &section, const QString &fallback)
{
    const QString stored = ini ? ini->ReadString(section, u"KundenID"_s, {}) : QString();
    return stored.trimmed().isEmpty() ? fallback : stored;
}
