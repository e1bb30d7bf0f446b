/*
 * Resolves text keys, preferring an installed translate function over GetTranslation.
 */
#include "OrderEntryContext.h"

#include "Translations.h"

QString OrderEntryContext::tr(const QString &key) const
{
    return translate ? translate(key) : GetTranslation(key);
}
