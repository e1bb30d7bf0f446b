#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// dBASE fixture tables, written with shapelib as an older program would
// have left them.
struct DbfFixtureField
{
    QString name;
    char type; // 'C', 'N', 'F', 'D', 'L' or 'M'
    int width;
    int decimals = 0;
};

struct DbfFixtureTable
{
    QList<DbfFixtureField> fields;
    // One list of values per record, in field order, each as it is stored:
    // character values left-aligned (Windows-1252), numbers right-aligned,
    // dates yyyyMMdd, logical T or F. A missing value is blank.
    QList<QStringList> records;
    // Positions (from 0) of the records marked deleted.
    QList<int> deleted = {};
};

// Writes the table to exactly that path (shapelib itself would name the
// file "<base>.dbf"). Throws std::runtime_error.
void writeDbfFixture(const QString &path, const DbfFixtureTable &table);
// The same table as the bytes of a .DBF file.
QByteArray dbfFixtureBytes(const DbfFixtureTable &table);
