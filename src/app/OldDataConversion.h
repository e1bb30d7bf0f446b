#pragma once

#include "OldOrderRow.h"

#include <QObject>
#include <QString>

class DbConnection;
class DbTransaction;
class DbfTable;
class OldFileFolder;

// The one-shot conversion of an installation of the older program
// generation: it creates the four SQLite files and every table they lack,
// copies the orders and the archive out of AUFTRAG.DBF and ARCHIV.DBF
// (with the side files of each order) and the eight older lens lists into
// LENSDATA.SQB, and gives every converted dBASE file the suffix
// ".migrated".
//
// Each dBASE file is copied in one transaction together with its rename;
// the side files of its orders are deleted only after the commit, and an
// order number already in the target table is skipped. A run that failed
// half-way can therefore simply run again. A dBASE file that cannot be read
// as a table (not a dBASE file, cut off, a field of unknown type, fields
// the target lacks) or cannot be renamed is left as it is, with a memo line
// naming it, and the run goes on; any other failure ends the run.
//
// Progress goes out through the signals; after each copied row pending
// events are processed so that a dialog can show it.
class OldDataConversion : public QObject
{
    Q_OBJECT

public:
    OldDataConversion(QString programDir, QString configName, QObject *parent = nullptr);

    // The whole run. True when it reached its end. False when a step failed:
    // the error has been shown in a message box and logged, and what was
    // done before it stays done.
    bool run();
    QString errorText() const { return m_errorText; }

signals:
    // One line of the run's log, without time stamp.
    void memoLine(const QString &text);
    // The overall step, from 0 to ConversionSteps::Last.
    void overallProgress(int step);
    // The dBASE file being copied has that many records; none copied yet.
    void rowsStarted(int recordCount);
    // The record of that position (from 1) has been copied.
    void rowDone(int recordNumber);

private:
    void runSteps();
    void createDatabases();
    void transferOrders();
    void transferLensLists();
    void convertOrderFile(DbConnection &orders, OldFileFolder &folder, const QString &path, const QString &table);
    void convertLensList(DbConnection &lensData, const QString &path, const QString &table);
    // Renames the file and commits; false (memo line written, nothing
    // committed: the transaction rolls back as it ends) when the rename
    // fails. A failed commit renames the file back.
    bool commitWithRename(DbTransaction &transaction, const QString &path);
    void insertRow(DbConnection &connection, const QString &table, const ColumnValues &values);
    // A memo line and a log line: the file is not converted, for that reason.
    void refuse(const QString &reason);
    void line(const QString &key);
    void line(const QString &key, const QString &name);
    void processEvents();

    QString m_programDir;
    QString m_brandDir;
    QString m_errorText;
};
