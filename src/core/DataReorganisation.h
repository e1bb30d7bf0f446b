#pragma once

#include "DbProvider.h"

#include <QDate>
#include <QString>

#include <optional>

class DbConnection;

// The maintenance run of the data reorganisation: it removes the copies of
// sent order files, compacts the catalogue databases and thins out the
// order archive. Each step runs only when its option is set, in this order.

struct DataReorgOptions
{
    bool deleteSentOrderFiles = false; // b2boptic_*.xml in the brand folder
    bool compactCatalogue = false; // the lens catalogue
    bool compactCompleteFrame = false; // the complete-frame catalogue
    bool dropOldCalculations = false; // calculation results of old archived orders
    QString calculationDays; // as typed; below 1 the default
    bool deleteOldArchive = false; // old archived orders
    QString archiveDays; // as typed; below 1 the default
};

constexpr int DefaultCalculationDays = 30;
constexpr int DefaultArchiveDays = 180;

// A typed day count: a whole number, one below 1 (also the empty text)
// giving the default. None when the text is not a whole number, so that a
// mistyped count never decides which orders go.
std::optional<int> ReorgDayCount(const QString &text, int defaultDays);

// Compaction and the archive steps exist only on SQLite: the MySQL server
// keeps its files itself, and the archive rule reads the order date with
// SQLite's date functions.
bool ReorgDatabaseStepsAvailable(DbEngine engine);

// Which option holds a day count that is not a whole number: 1 the
// calculation results, 2 the archived orders, 0 none. Only options that
// are set and can run on the orders database's engine count.
int InvalidReorgDayCount(const DataReorgOptions &options, DbEngine ordersEngine);

// The day before which an archived order counts as old: today minus the
// days.
QDate ReorgCutOffDate(int days);

// Runs the set options in order. Nothing runs when a day count is invalid
// (InvalidReorgDayCount), and the result is false. Failures of the
// compaction are logged and ignored; a failing archive statement throws
// DbError, and the steps before it stay done. Steps that need SQLite are
// skipped on MySQL.
bool RunDataReorganisation(
    const DataReorgOptions &options, DbConnection &orders, DbConnection &catalogue, DbConnection &completeFrame);
