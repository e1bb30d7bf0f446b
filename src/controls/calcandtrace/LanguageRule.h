#pragma once

#include <QString>

namespace calcandtrace {

// The controls show German texts when the host's LanguageId is "AT", "DE"
// or empty, English for any other value; compared exactly, so "de" and
// "at" choose English.
bool UsesGermanTexts(const QString &languageId);

// The text of a control in the language its LanguageId chooses.
inline QString ControlText(const QString &languageId, const QString &german, const QString &english)
{
    return UsesGermanTexts(languageId) ? german : english;
}

} // namespace calcandtrace
