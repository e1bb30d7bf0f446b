/*
 * Makes the choice of language that ControlText turns into text.
 */
#include "LanguageRule.h"

namespace calcandtrace {

bool UsesGermanTexts(const QString &languageId)
{
    return languageId.isEmpty() || languageId == QLatin1String("AT") || languageId == QLatin1String("DE");
}

} // namespace calcandtrace
