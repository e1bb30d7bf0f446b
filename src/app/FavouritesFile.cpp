/*
 * Converts favourite lens products between the list text "name (code)" and the lines of
 * FAVLIST.TXT. CatalogueItems and FavouriteItems both build their text through ItemText, and Save
 * takes such items apart again with FileLine, so a change to the form of ItemText needs the same
 * change in FileLine.
 */
#include "FavouritesFile.h"

#include "Cp1252.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "StartupLists.h"

#include <QSaveFile>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace FavouritesFile {

namespace {
constexpr int CodeLength = 6;
}

QString ItemText(const QString &name, const QString &code)
{
    return name + u" ("_s + code + u')';
}

QString FileLine(const QString &item)
{
    QString code;
    QString name = item;
    // The last "(" counts: "Nova (UV) (A12)" gives code "A12" and name "Nova (UV) ", and the line
    // becomes "A12   Nova (UV)". The length size - open - 2 leaves out both parentheses.
    const qsizetype open = item.lastIndexOf(u'(');
    if (item.endsWith(u')') && open >= 0) {
        code = item.mid(open + 1, item.size() - open - 2);
        name = item.left(open);
    }
    return code.leftJustified(CodeLength, u' ', true) + name.trimmed();
}

QStringList CatalogueItems(DbConnection &lensCatalogue)
{
    QStringList items;
    QSqlQuery query = lensCatalogue.exec(u"SELECT * FROM LENSTYPE ORDER BY BEZEICHNUNG"_s);
    while (query.next())
        items.append(ItemText(FieldAsText(query, u"BEZEICHNUNG"_s), FieldAsText(query, u"CODEGRUNDGLAS"_s)));
    return items;
}

QStringList FavouriteItems()
{
    QStringList items;
    for (const TFavRecord &favourite : Init::FavList)
        items.append(ItemText(favourite.Bezeichnung, favourite.Glascode));
    return items;
}

QString SupplierFilePath()
{
    return Init::ProgramDir + u'/' + Init::ActiveSupplier + u"/FAVLIST.TXT"_s;
}

void Save(const QString &path, const QStringList &items)
{
    if (items.isEmpty()) {
        DeleteFileSafe(path);
        return;
    }
    QByteArray bytes;
    for (const QString &item : items) {
        bytes += Cp1252::encode(FileLine(item));
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // A short write counts as a failure too. The reason is read before cancelWriting, which sets
    // an error text of its own.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IoError(u"The favourites could not be written to "_s + path + u": "_s + reason);
    }
}

} // namespace FavouritesFile
