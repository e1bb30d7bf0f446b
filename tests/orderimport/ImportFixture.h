#pragma once

#include "ImportedOrderItem.h"
#include "OrderEntryCatalogue.h"
#include "TIniFile.h"

#include <QHash>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <vector>

// The captions the order entry stores for its choice lists (German).
const QHash<QString, QString> &ImportCaptions();

// The shared test catalogue with the rows the import's rules need besides:
//   710001 "Diameter order"   material 1, diameters 65 then 75
//   720001 "Delivery order"   material 2, diameters 75 then 70
//   730001 "Ends with"        material 2, diameters 6570 then 7075
//   CODESUBSTITUTION: lens 999001 -> 100002, option OLD1 -> ET01
//   OPTIONS UV01, CL01 (so seven coatings can all be known), and the
//   stored forms 1T01/2T01, 1C01/2C01 ("material digit" codes)
// The orders database is empty; the INI and program folder are the test's.
class ImportCatalogue
{
public:
    explicit ImportCatalogue(DbEngine engine);
    ~ImportCatalogue();

    OrderEntryCatalogue catalogue;
    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
    ImportedItemSettings settings;
    QStringList memo;

    struct Imported
    {
        std::vector<ImportedItemRows> items; // per item of the document
        std::vector<int> numbers; // every stored order, in order
    };
    // Reads the header, turns each item into rows and stores them in one
    // transaction, as the run over a file does.
    Imported importDocument(const QString &xml);
    // The stored row by its order number, columns by upper-case name.
    QVariantMap stored(int auftnr);
};

// The same on any orders database and catalogue.
ImportCatalogue::Imported ImportInto(DbConnection &orders, DbConnection &lens, TIniFile &ini,
    const ImportedItemSettings &settings, const QString &xml, QStringList *memo = nullptr);

// A document with the header parts (inside <header>) and the items (each
// the inside of an <item>).
QString ImportDocument(const QString &header, const QStringList &items);
// The usual header of another program: ORIGINATOR software of that name.
QString SoftwareHeader(const QString &name, const QString &shipTo = QString());

// Expected columns: a double compares within 0.0005 (MySQL keeps FLOAT in
// single precision), a null QVariant means NULL, an empty text is NULL or empty (the
// insert stores an empty text as NULL), other text compares exactly.
// Returns the differences, one line each.
QStringList ColumnDifferences(const QVariantMap &stored, const QVariantMap &expected);
