#pragma once

#include <QString>

class DbConnection;

// Small queries on a lens catalogue: the main catalogue (LENSDATA6) or the
// complete-frame catalogue (LENSDATAKB6), whose rows carry a data-set id
// SF6ID. A lookup that takes a data-set id adds "SF6ID = id" to every query
// when the id is not empty. Missing data gives the defaults below; a
// database error throws DbError.
//
// Product types of the catalogue (PRODUKTTYP): 0 a lens, 1 a coating or
// other extra, 2 a colour.

// The code that replaces an old product code of that type (CODE2 of the
// first CODESUBSTITUTION row whose CODE1 equals the code as given), the code
// itself when there is none; the empty text for a blank code.
QString SubstituteCodeType0(DbConnection &connection, const QString &code);
QString SubstituteCodeType1(DbConnection &connection, const QString &code);
QString SubstituteCodeType2(DbConnection &connection, const QString &code);

// Whether the lens asks for any order option (an ORDEROPTIONS row of
// product type 0).
bool HasOrderOptions(DbConnection &connection, const QString &lensCode);

// The option's description "FELDTYP;BEZLANG;PRIORITAET;MINVAL;MAXVAL;STUFE"
// for the lens, or the empty text when the lens does not ask for it. Runs
// on the complete-frame connection when the data-set id (trimmed) is not
// empty, else on the main one. When the catalogue has no name row for the
// option type one is added first (with the built-in names of the seven
// types the order form knows, and the data-set id).
QString GetOrderOptionInfo(DbConnection &mainCatalogue, DbConnection &completeFrame, const QString &lensCode,
                           int feldtyp, const QString &sf6Id);

// Item index (from 0) of a ";"-separated text, each item trimmed; the
// empty text when there are not that many.
QString GetListItem(const QString &text, int index);

// "QXD" when the HEAD row "Software-id" holds "QXD-TQV", else "ZK4".
QString GetLensDataKind(DbConnection &catalogue);
QString GetSupplierLensDataKind(DbConnection &completeFrame, const QString &sf6Id);

// A column of the coating (OPTIONS by CODESCHICHT) or the colour
// (OPTIONSCOLOR by CODEFARBE) as text; the empty text for an empty code or
// when there is no row. The column must be one of the table's; another
// name throws DbError.
QString GetOptionsValue(DbConnection &connection, const QString &coatingCode, const QString &column,
                        const QString &sf6Id);
QString GetOptionsColorValue(DbConnection &connection, const QString &colourCode, const QString &column,
                             const QString &sf6Id);

// The largest LENSRANGE diameter of the lens whose power range holds the
// prescription (dioptres, compared in whole hundredths), trimmed; the empty
// text when none does.
QString GetMaxLensDiameter(DbConnection &connection, const QString &lensCode, const QString &sf6Id, double sphere,
                           double cylinder, double addition);
// Of the same diameters, the first whose first two characters are more than
// the wanted diameter (mm), else the largest; the empty text when none fits.
QString GetLensDiameterAbove(DbConnection &connection, const QString &lensCode, const QString &sf6Id,
                             double sphere, double cylinder, double addition, double wantedDiameter);

// The lens's name holds "Sport" or "Veroska" (case-sensitive), or the
// catalogue has an information row of type 82 for it.
bool IsSportLensType(DbConnection &connection, const QString &lensCode, const QString &sf6Id);

// The code of a frame material caption: the captions of INPUT_CB0101 to
// INPUT_CB0105 in the language give DRILLED, METAL, NYLOR, OPTYL and
// PLASTIC, the caption "Spezial" SPECIAL, any other the empty text.
QString GetFrameMaterialCode(const QString &caption, DbConnection &translations, const QString &languageId);
