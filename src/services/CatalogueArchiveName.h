#pragma once

#include <QString>
#include <QStringList>

// The name of a lens-catalogue archive carries the catalogue's data in parts
// separated by "-": manufacturer code first, country fourth, the date from
// which it is valid fifth (yyyymmdd in the part's first eight characters,
// ".ZIP" and the like after it). Only a name of more than four parts is a
// catalogue name; splitting trims each part and drops an empty last one.

struct CatalogueInfo
{
    QString version; // the data format
    QString validFrom; // dd.mm.yyyy
    QString country;
    QString code; // manufacturer code
    QString name; // manufacturer name
};

bool IsCatalogueName(const QString &name);
// The data of a catalogue name: format version "6.10.3", valid-from, country,
// manufacturer code, and as name the brand configuration; nothing for a name
// that is no catalogue name.
bool ParseCatalogueName(const QString &name, const QString &configName, CatalogueInfo *info);
// "20240315" (or longer) as "15.03.2024"; empty when the first eight
// characters are not a date in that form ("01.01.2024", "2024-3-1", "").
QString FormatCatalogueDate(const QString &yyyymmdd);

// The archive of an update-server listing: for each line holding ".ZIP", the
// last blank-separated word of the text after the line's last ";" (at most
// 255 characters, trimmed); the last such word that is a catalogue name
// wins. Empty when there is none. A catalogue name that is not a bare file
// name (a path separator, a drive, "..") refuses the whole listing: the
// result is empty and refused gets that name.
QString ArchiveNameFromListing(const QStringList &lines, QString *refused);

// The display table of the installation: for the sub-configuration named by
// install.ini's CatalogueDisplaySubConfig, the rows CatalogueDisplay1 to
// CatalogueDisplay4 ("manufacturer code;code shown;firm name") replace the
// code and the name shown for that manufacturer code. Only what is shown
// changes.
void ApplyCatalogueDisplayTable(const QString &subConfigName, CatalogueInfo *info);
