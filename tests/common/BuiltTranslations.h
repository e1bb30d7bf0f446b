#pragma once

#include <QString>

// The program's texts from the translation database of the build, as the
// program's translation connection in the given language; the settings are
// put back afterwards.
class BuiltTranslations
{
public:
    explicit BuiltTranslations(const QString &languageId = QStringLiteral("DE"));
    ~BuiltTranslations();
    BuiltTranslations(const BuiltTranslations &) = delete;
    BuiltTranslations &operator=(const BuiltTranslations &) = delete;
};
