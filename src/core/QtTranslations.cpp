/*
 * Maps a language id to a locale and keeps at most one Qt translator installed for it. The
 * installer compares id and folder with the last request, removes the previous translator, then
 * loads and installs the new one. Both steps share static state without a lock, so calls must not
 * overlap.
 */
#include "QtTranslations.h"

#include "Init.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Language ids as the translation database names them (the country of the
// shop), with the locale of their texts.
const std::pair<const char16_t *, const char16_t *> kLocales[] = {
    {u"AT", u"de_AT"}, {u"DE", u"de_DE"}, {u"CH", u"de_CH"}, {u"LU", u"de_LU"}, {u"EN", u"en_GB"},
    {u"GB", u"en_GB"}, {u"UK", u"en_GB"}, {u"US", u"en_US"}, {u"IE", u"en_IE"}, {u"FR", u"fr_FR"},
    {u"BE", u"fr_BE"}, {u"IT", u"it_IT"}, {u"ES", u"es_ES"}, {u"PT", u"pt_PT"}, {u"NL", u"nl_NL"},
    {u"DK", u"da_DK"}, {u"SE", u"sv_SE"}, {u"NO", u"nb_NO"}, {u"FI", u"fi_FI"}, {u"PL", u"pl_PL"},
    {u"CZ", u"cs_CZ"}, {u"SK", u"sk_SK"}, {u"HU", u"hu_HU"}, {u"SI", u"sl_SI"}, {u"HR", u"hr_HR"},
    {u"RU", u"ru_RU"}, {u"TR", u"tr_TR"}, {u"GR", u"el_GR"},
};

std::unique_ptr<QTranslator> s_installed;
// Compared as passed, before trimming or upper-casing, so "de" after "DE" loads again.
QString s_installedFor; // id and folder of the installed (or missing) texts

} // namespace

QLocale LocaleOfLanguageId(const QString &languageId, bool *known)
{
    const QString id = languageId.trimmed().toUpper();
    for (const auto &[language, locale] : kLocales) {
        if (id == QString::fromUtf16(language)) {
            if (known)
                *known = true;
            return QLocale(QString::fromUtf16(locale));
        }
    }
    if (known)
        *known = false;
    return QLocale::c();
}

bool InstallQtTranslations(const QString &languageId, const QString &folder)
{
    const QString directory = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    const QString key = languageId + u'|' + directory;
    if (key == s_installedFor)
        return bool(s_installed);
    // Recorded before loading, so a failure is remembered too: repeating the request returns false
    // without another search or log entry.
    s_installedFor = key;
    // The old texts go before the new ones are tried; if loading fails, the previous language does
    // not linger.
    if (s_installed) {
        QCoreApplication::removeTranslator(s_installed.get());
        s_installed.reset();
    }
    bool known = false;
    const QLocale locale = LocaleOfLanguageId(languageId, &known);
    auto translator = std::make_unique<QTranslator>();
    // The loader also tries shorter names, so de_AT can be served by a qtbase_de file.
    if (!known || !translator->load(locale, u"qtbase"_s, u"_"_s, directory)) {
        WriteLogAlways(u"Translations"_s,
                       u"Qt's own texts for the language \"%1\" were not found in %2; they stay English"_s.arg(
                           languageId, directory));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // The application does not take ownership of a translator, so this pointer must keep it alive
    // while it is installed.
    s_installed = std::move(translator);
    return true;
}
