#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// Clearing of the complete-spectacles cache: the frame-catalogue structure
// file and the cached frame configurations and pictures in CFCache under
// the program folder (fetched again when next needed), and the catalogue
// tables of the complete-frame database.

struct CFCacheClearOptions
{
    bool frameList = false; // CFCache/CFStructure.XML
    bool glazing = false; // every *.XML and *.PNG in CFCache (the structure file too)
    bool lensData = false; // the complete-frame catalogue tables
    // with lensData: ORDEROPTIONSRANGE and ORDEROPTIONSNAMES as well (a new
    // lens catalogue makes every data set old)
    bool allLensDataTables = false;
};

// CFCache in the program folder.
QString CFCacheFolder();

// The catalogue tables that clearing empties, in order. ORDEROPTIONSRANGE
// and ORDEROPTIONSNAMES are not among them: the import of a data set
// replaces their rows per data set.
const QStringList &ClearedCompleteFrameTables();

// Runs the set options in order. Files that cannot be deleted are skipped;
// the catalogue tables are emptied in one transaction, so a failure
// (DbError) leaves them all as they were.
void ClearCFCache(const CFCacheClearOptions &options, DbConnection &completeFrame);
