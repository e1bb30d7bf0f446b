#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (file dialogs, the buttons of message boxes, the context
// menus of edits) in the language the program shows, from Qt's translation
// files (Debian: qt6-translations-l10n).

// The locale of a language id of the settings ("AT" Austrian German, "DE"
// German, "EN" English, ...). An id the program does not know gives the C
// locale, and known says so.
QLocale LocaleOfLanguageId(const QString &languageId, bool *known = nullptr);

// Installs Qt's texts for the language id from the folder (empty: Qt's own
// translations folder) in the application, in place of those installed
// before; again for the same id and folder does nothing. False when no file
// for the language is there: Qt's texts are then English (logged once per
// id), and the program goes on.
bool InstallQtTranslations(const QString &languageId, const QString &folder = QString());
