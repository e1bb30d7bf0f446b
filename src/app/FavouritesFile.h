#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// The favourite lens products as the favourites dialog lists them and as
// FAVLIST.TXT holds them.
namespace FavouritesFile {

// "name (code)", the text of one list item.
QString ItemText(const QString &name, const QString &code);
// The line of FAVLIST.TXT for an item: the code taken from the parentheses
// at the item's end (so a name may hold parentheses of its own), padded or
// cut to its six characters, then the text before them, trimmed. An item
// without parentheses at its end is taken as a name without a code.
QString FileLine(const QString &item);

// Every lens product of the catalogue as an item, by name. Throws DbError.
QStringList CatalogueItems(DbConnection &lensCatalogue);
// The favourites in memory as items.
QStringList FavouriteItems();

// ProgramDir/ActiveSupplier/FAVLIST.TXT, the file this dialog writes.
QString SupplierFilePath();

// Writes the items to the file in the Windows code page with CR LF, through
// a temporary file in the same folder that replaces the old file only when
// it was written whole; no items delete the file (a failure to delete is
// ignored). Throws IoError naming the file; the old file is then kept.
void Save(const QString &path, const QStringList &items);

} // namespace FavouritesFile
