#pragma once

#include <QString>
#include <QStringList>

// ZIP archives that come from outside (catalogue deliveries, complete-frame
// data sets).

// Extracts every entry of the archive into the folder, which must exist.
// Before anything is written every entry name is checked: each must be a
// bare file name (no separator, drive or "..") and no two may be equal
// without regard to case; a refused archive extracts nothing. Files that
// already exist in the folder are never overwritten or followed. entryNames
// gets the names in archive order. On failure the error names the archive
// and the reason; entries written before a damaged one stay in the folder,
// which the caller removes.
bool ExtractZipArchive(const QString &archivePath, const QString &folder, QStringList *entryNames, QString *error);
