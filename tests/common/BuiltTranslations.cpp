/*
 * Construction points the global Init connection and language id at the built database,
 * destruction empties both, and each change also clears the translation cache so that texts read
 * earlier are not carried over.
 */
#include "BuiltTranslations.h"

#include "DbConnection.h"
#include "Init.h"
#include "Translations.h"

#include <memory>

using namespace Qt::StringLiterals;

BuiltTranslations::BuiltTranslations(const QString &languageId)
{
    DbSettings settings;
    settings.fileName = qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s;
    settings.createIfMissing = false;
    Init::LanguageConnection = std::make_unique<DbConnection>(settings);
    Init::LanguageConnection->open();
    Init::LanguageId = languageId;
    ClearTranslationCache();
}

BuiltTranslations::~BuiltTranslations()
{
    Init::LanguageConnection.reset();
    Init::LanguageId.clear();
    ClearTranslationCache();
}
