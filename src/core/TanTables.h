#pragma once

#include <QList>
#include <QString>

class QDomDocument;

// TAN codes (promotion codes) and, per action, the lens codes and
// diameters for which the TANs of that action are valid. Filled from the
// calculation service's TAN list (LoadTanList in src/services).

struct TTANList
{
    QString TANCode;
    int AktionsNr = 0;
};

struct TTANAktionen
{
    int AktionsNr = 0;
    QString Artikel;     // lens code
    QString Durchmesser; // diameter
};

namespace Init {

// From index 0; the size is the count of the entries in use. Empty until
// the TAN list has been loaded.
extern QList<TTANList> TanList;
extern QList<TTANAktionen> TanActions;

} // namespace Init

// Empties both tables.
void ClearTanTables();

// Fills both tables from the service's answer: below the element
// "GetTANlist", each child of "tans" gives a TAN ("tancode", "aktionsnr"),
// and each child of "produkte" of each child of "tanaktionen" gives one
// entry per child of its "durchmesserliste" ("glascode" and the diameter;
// "65/70" is stored as "6570"). An answer without "GetTANlist" leaves the
// tables empty.
void FillTanTables(const QDomDocument &answer);

// True for an empty TAN, or when the action of the TAN (the last entry of
// TanList with that code) lists the article with that diameter. Exact
// comparisons.
bool IsTanValid(const QString &TAN, const QString &Article, const QString &Diameter);
