#pragma once

#include "Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the one-shot conversion of an older installation creates: the four
// SQLite files in their order, the tables of each in their order, the
// indexes of each table, and the step the overall progress shows after each.

struct ConversionTable
{
    QString name;
    int step; // overall progress once the table is there
};

struct ConversionDatabase
{
    SchemaDatabase schema;
    QString fileName; // ZK4CONNECT.SQB in the program folder, the others in the brand folder
    bool inBrandFolder;
    int connectedStep; // overall progress once connected; 0: none shown
    bool announceIndexes; // a memo line goes before the indexes of a table
    QList<ConversionTable> tables;
};

// The steps of the overall progress.
namespace ConversionSteps {
constexpr int OrdersConverted = 29;
constexpr int Last = 38;
} // namespace ConversionSteps

const QList<ConversionDatabase> &ConversionDatabases();

// The columns a new table of the database gets an index on, in the order
// of creation.
QStringList ConversionIndexColumns(SchemaDatabase database, const QString &table);

// The statements creating those indexes, one per column:
// "CREATE INDEX [IDX_GLBESCH_CODE] ON [GLBESCH]([CODE]  DESC)"; the index
// on AUFTNR of the order tables is named IDX_<table>_AUFTRAGNR.
QStringList ConversionIndexStatements(SchemaDatabase database, const QString &table);
