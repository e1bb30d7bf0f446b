#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// What the lens selector lists: the refractive indices of the catalogue and
// the names of the lens types of one kind, material and (optionally) index,
// in the catalogue's own sort order. With a data-set id only that data
// set's rows count. A database failure gives an empty list, as the
// selector shows no message.
namespace LensSelection {

// Each distinct BRECHUNGSINDEX divided by 10000, "1.6000" for 16000.
QStringList RefractiveIndices(DbConnection &catalogue, const QString &sf6Id);

// kind: EINMEHRSTAERKEN "0" to "4"; material: MATERIAL "1" to "4"; an
// empty kind or material lists nothing; an empty index lists every index.
QStringList LensNames(DbConnection &catalogue, const QString &sf6Id, const QString &kind, const QString &material,
                      const QString &index);

} // namespace LensSelection
