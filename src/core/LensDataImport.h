#pragma once

#include <QString>

#include <functional>

class DbConnection;

// Imports a catalogue archive (a ZIP of the table files HEAD.DAT to
// ORDEROPTIONSNAMES.DAT) as one data set of the complete-frame catalogue:
// the rows whose SF6ID is sf6Id are replaced table by table, every new row
// carrying that id; the rows of other data sets stay.
//
// The archive is extracted into a fresh folder "TEMP-..." beside it, which
// is removed afterwards whatever the outcome (ExtractionFolder.h: folders
// that a killed import left go with the next import). Entries beyond the
// limits of ZipLimits and lines longer than any table's line refuse the
// archive. An entry whose name is not a
// bare file name refuses the whole archive before anything is extracted.
// The fourteen tables up to CODESUBSTITUTION must be there; BASECURVE,
// ORDEROPTIONSRANGE and ORDEROPTIONSNAMES are optional, and a missing one
// keeps its old rows. All changes run in one transaction on either engine.
//
// True when the data set was replaced; the archive is then deleted. On any
// failure (a refused or damaged archive, a missing table file, a line that
// cannot be stored, a failing statement) the transaction is rolled back, so
// the old data set stays as it was, the archive is kept, an always-written
// log line names the reason, error (when given) gets the same text, and
// the result is false. Shows nothing; the caller shows its wait window.
bool ImportLensDataZip(const QString &archivePath, DbConnection &connection, const QString &sf6Id,
                       QString *error = nullptr);

// An import of an archive into the lens catalogue or as a data set of the
// complete-frame catalogue.
struct LensDataImportOptions
{
    // The data set the rows belong to. Empty: the tables hold one catalogue
    // without SF6ID (the lens catalogue, LENSDATA6) and are replaced whole.
    QString sf6Id;
    // The installation's export-master id (MAIN/Exportmaster): with one, the
    // prices of LENSPRICE and OPTIONSPRICE are 0, and "4600" adds the rows
    // of the partner's own products (on either engine).
    QString exportMaster;
    // Before and after each table whose file the archive holds (index 0 to
    // 16 in the import order), and for each line read (the bytes of the
    // table file read so far and its size); events may be served there.
    std::function<void(int index, const QString &table)> tableStarted;
    std::function<void(int index, const QString &table)> tableFinished;
    std::function<void(qint64 done, qint64 size)> lineRead;
    // HEAD values (FELDWERT) stored as they stand on the line, trailing
    // blanks kept, instead of trimmed.
    bool headValuesAsTheyStand = false;
};

// The same import with its options. missingTable (when given) gets the file
// name of a required table the archive lacks, and stays empty for every
// other failure.
bool ImportLensDataZip(const QString &archivePath, DbConnection &connection, const LensDataImportOptions &options,
                       QString *error = nullptr, QString *missingTable = nullptr);
