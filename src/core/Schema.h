#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The schema of the local databases, held as data: for every table its
// columns in order, the indexes of the order tables, and the additional
// files of a catalogue delivery. It is built on first use and never changes;
// a new column reaches existing databases through the structure check.

// One column: the name in square brackets ("[AUFTNR]"), the SQL type as the
// statements write it (INTEGER, FLOAT, VARCHAR(n), BLOB) and the default as
// text, "NULL" for a column without one.
struct TStrucDBRecord
{
    QString Feldname;
    QString Feldtyp;
    QString Standardwert;
};

// One index: its name and table without brackets, and the text that follows
// ON in the statement that creates it ("[AUFTRAEGE] ([AUFTNR] DESC)").
struct TIndexDBRecord
{
    QString IndexName;
    QString Tablename;
    QString IndexKey;
};

using TableSchema = QList<TStrucDBRecord>;

// No table has more columns than this.
constexpr int MaxSchemaColumns = 200;

// The databases the schema describes.
enum class SchemaDatabase {
    Orders,        // ZK4CONNECT: AUFTRAEGE and ARCHIV
    OldLensData,   // LENSDATA: the eight tables of the older catalogue layout
    LensCatalogue, // LENSDATA6: the seventeen catalogue tables
    CompleteFrame, // LENSDATAKB6: the same seventeen tables with SF6ID
};

namespace Schema {

inline const QString OrdersTable = QStringLiteral("AUFTRAEGE");
inline const QString ArchiveTable = QStringLiteral("ARCHIV");

// The tables of a database in the schema's order.
const QStringList &Tables(SchemaDatabase database);
// The columns of one of those tables (name compared without regard to
// case); throws std::out_of_range for a table the database does not have.
const TableSchema &Columns(SchemaDatabase database, const QString &table);
// The columns of AUFTRAEGE, which ARCHIV shares.
const TableSchema &OrderColumns();
// The indexes of the orders database.
const QList<TIndexDBRecord> &OrderIndexes();
// The indexes of a catalogue (lens or complete-frame): one per look-up
// column of the checks, the price information and the stock grid; in the
// complete-frame catalogue each leads with the code and ends with SF6ID.
// Empty for the other databases.
const QList<TIndexDBRecord> &CatalogueIndexes(SchemaDatabase database);
// Files of a catalogue delivery besides its tables.
const QStringList &CatalogueExtraFiles();

// The schema's entry for a column name given with or without brackets
// (compared without regard to case), or nullptr.
const TStrucDBRecord *FindColumn(const TableSchema &columns, const QString &name);
// The table's name as the schema spells it when the database has it
// (compared without regard to case), else the empty text.
QString TableName(SchemaDatabase database, const QString &name);

} // namespace Schema
