#pragma once

#include <QString>
#include <QStringList>

// ZIP archives that come from outside (catalogue deliveries, complete-frame
// data sets).

// Bounds of what an archive from outside may extract: far above any real
// delivery (a lens catalogue extracts to some 25 MB), so that an archive
// bomb fails before the disk or the memory of a reader fills up.
struct ZipLimits
{
    qint64 maxEntryBytes = 256LL << 20;
    qint64 maxTotalBytes = 1LL << 30;
};

// Extracts every entry of the archive into the folder, which must exist.
// Before anything is written every entry name is checked: each must be a
// bare file name (no separator, drive or "..") and no two may be equal
// without regard to case; a refused archive extracts nothing. Files that
// already exist in the folder are never overwritten or followed. entryNames
// gets the names in archive order. On failure the error names the archive
// and the reason; entries written before a damaged one stay in the folder,
// which the caller removes. An entry whose declared size, or the sum of
// them, is beyond the limits refuses the archive before anything is
// extracted; an entry that inflates to more than it declares fails it.
bool ExtractZipArchive(const QString &archivePath, const QString &folder, QStringList *entryNames, QString *error,
                       const ZipLimits &limits = {});
