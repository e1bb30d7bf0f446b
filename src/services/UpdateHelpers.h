#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// Small routines of the update check, the software update and the
// connection test.

// A date written dd.mm.yyyy, read by position (day in characters 1-2,
// month 4-5, year 7-10); an invalid date when those are not digits of a
// real date.
QDate DateFromDisplayText(const QString &text);
// A date written yyyymmdd in the first eight characters; invalid otherwise.
QDate DateFromCompactText(const QString &text);
// dd.mm.yyyy
QString DisplayDate(const QDate &date);

// Whole days since 30 December 1899: the day number MAIN/LastUpdateCheck
// holds.
int DayNumberOf(const QDate &date);

// Base64 text of a service answer (line breaks and blanks between the
// groups allowed); false when it is anything else.
bool DecodeBase64Strictly(const QString &text, QByteArray *bytes);

// The text of a message key in the program's language.
QString TranslatedText(const char *key);
// Init::ProgramDir/name
QString ProgramFile(const QString &name);
// Serves pending events (user input excluded) so that the window repaints.
void ServeEvents();

// The MAIN value of ZK4.INI, or the default without an INI file.
QString MainSetting(const QString &key, const QString &defaultValue);
// The value of the brand section (Init::ConfigName).
QString BrandSetting(const QString &key, const QString &defaultValue);

// The Kundengruppencode of a shop in no customer group.
extern const QString NoCustomerGroupCode;
// The update server's directory of an export-master installation's
// catalogues.
extern const QString PartnerDirectory;
// The brand's Kundengruppencode; NoCustomerGroupCode when none is set.
QString CustomerGroupCode();
// The directory part of the service's catalogue requests (INFO_SF6,
// DOWN_SF6): the partner directory for an export-master installation
// outside the NORVA configuration, else the customer group code.
QString CatalogueServicePrefix();
