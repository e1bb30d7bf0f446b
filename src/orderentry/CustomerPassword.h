#pragma once

#include <QString>

class TIniFile;

// The customer password (KundenID) of an INI section. A key that is missing,
// empty or only blanks counts as not set and gives the fallback: an empty
// KundenID= never sends a call without a password.
QString CustomerPassword(const TIniFile *ini, const QString &section, const QString &fallback);
