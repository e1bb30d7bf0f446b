/*
 * Holds the fixed plan of the conversion as data and turns its index part into SQL. The database
 * list is built once on first use and gives the order of files and tables along with their
 * progress steps. For a table from that list, the column lookup picks the index columns by
 * database kind, and the statement builder makes one CREATE INDEX from each. Nothing here opens or
 * changes a database. Table names tie the two parts together: they must be spelled alike in the
 * list and in the index maps, or a table silently loses its indexes.
 */
#include "ConversionSchema.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Index columns of the catalogue tables; the complete-frame copy adds SF6ID.
const QHash<QString, QStringList> &catalogueIndexes()
{
    // The hash itself has no order; the order in which indexes are created comes from the column
    // lists, and that of the tables from catalogueTables().
    static const QHash<QString, QStringList> indexes = {
        { u"HEAD"_s, { u"FELDNAME"_s } },
        { u"LENSTYPE"_s, { u"CODEGRUNDGLAS"_s, u"BEZEICHNUNG"_s } },
        { u"LENSRANGE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s } },
        { u"LENSGEO"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s } },
        { u"LENSPRICE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s, u"ELLIPTISCH"_s, u"SPH_GRUPPE"_s, u"ZYL_GRUPPE"_s } },
        { u"OPTIONS"_s,
            { u"CODESCHICHT"_s, u"BEZEICHNUNG"_s, u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s } },
        { u"OPTIONSCOLOR"_s, { u"CODEFARBE"_s, u"CODESCHICHT"_s, u"BEZEICHNUNG"_s } },
        { u"OPTIONSPRICE"_s, { u"CODESCHICHT"_s, u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s } },
        { u"COMBINATION"_s, { u"CODEGRUNDGLAS"_s, u"CODESCH1"_s, u"CODESCH2"_s, u"LIEFERBARKEIT"_s } },
        { u"INFORMATION"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"OECODES"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"ORDEROPTIONS"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"PRODUCTGROUP"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"CODESUBSTITUTION"_s, { u"PRODUKTTYP"_s, u"CODE1"_s } },
        { u"BASECURVE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s } },
    };
    return indexes;
}

const QHash<QString, QStringList> &oldLensDataIndexes()
{
    // GLHEAD is listed with no columns, which gives the same result as a missing entry: no index.
    static const QHash<QString, QStringList> indexes = {
        { u"GLHEAD"_s, {} },
        { u"GLBESCH"_s, { u"CODE"_s, u"BEZEICHNUN"_s, u"FUERMAT"_s } },
        { u"GLFARB"_s, { u"CODEFARBE"_s, u"CODESCH"_s, u"BEZEICHNUN"_s } },
        { u"GLKOMBI"_s, { u"CODEGLAS1"_s, u"CODEGLAS2"_s, u"CODESCH1"_s, u"CODESCH2"_s, u"LIEFERBAR"_s } },
        { u"GLPREIS"_s, { u"CODE1"_s, u"CODE2"_s, u"DURCHM"_s, u"SPHGRUPPE"_s, u"ZYLGRUPPE"_s } },
        { u"GLTYP"_s, { u"CODE1"_s, u"CODE2"_s, u"BEZEICHNUN"_s } },
        { u"GLWIRK"_s,
            { u"CODE1"_s, u"CODE2"_s, u"DURCHM"_s, u"VONZYL"_s, u"BISZYL"_s, u"VONHS"_s, u"BISHS"_s, u"VONADD"_s,
                u"BISADD"_s } },
        { u"GLZUSCH"_s, { u"CODESCH"_s } },
    };
    return indexes;
}

// The fifteen catalogue tables the conversion creates, with their steps
// (14 is never shown).
QList<ConversionTable> catalogueTables()
{
    QList<ConversionTable> tables = { { u"HEAD"_s, 13 } };
    const QStringList rest = { u"LENSTYPE"_s, u"LENSRANGE"_s, u"LENSGEO"_s, u"LENSPRICE"_s, u"OPTIONS"_s,
        u"OPTIONSCOLOR"_s, u"OPTIONSPRICE"_s, u"COMBINATION"_s, u"INFORMATION"_s, u"OECODES"_s, u"ORDEROPTIONS"_s,
        u"PRODUCTGROUP"_s, u"CODESUBSTITUTION"_s, u"BASECURVE"_s };
    // The fourteen names take steps 15 to 28, ending just below OrdersConverted (29). Another
    // table here would reach 29 and collide with it.
    int step = 15;
    for (const QString &name : rest)
        tables.append({ name, step++ });
    return tables;
}

QList<ConversionDatabase> makeDatabases()
{
    QList<ConversionTable> oldLensTables;
    // The eight tables take steps 4 to 11, between connecting to this database (3) and to the
    // catalogue (12).
    int step = 4;
    for (const QString &name :
        { u"GLHEAD"_s, u"GLBESCH"_s, u"GLFARB"_s, u"GLKOMBI"_s, u"GLPREIS"_s, u"GLTYP"_s, u"GLWIRK"_s, u"GLZUSCH"_s })
        oldLensTables.append({ name, step++ });
    // Both catalogue databases carry the same steps, 12 to 28, so a step number alone does not
    // tell which of them is meant.
    return {
        { SchemaDatabase::Orders, u"ZK4CONNECT.SQB"_s, false, 0, true,
            { { Schema::OrdersTable, 1 }, { Schema::ArchiveTable, 2 } } },
        { SchemaDatabase::OldLensData, u"LENSDATA.SQB"_s, true, 3, true, oldLensTables },
        { SchemaDatabase::LensCatalogue, u"LENSDATA6.SQB"_s, true, 12, false, catalogueTables() },
        { SchemaDatabase::CompleteFrame, u"LENSDATAKB6.SQB"_s, true, 12, false, catalogueTables() },
    };
}

} // namespace

const QList<ConversionDatabase> &ConversionDatabases()
{
    // A static local keeps the list alive until the program ends, so callers may hold the returned
    // reference.
    static const QList<ConversionDatabase> databases = makeDatabases();
    return databases;
}

QStringList ConversionIndexColumns(SchemaDatabase database, const QString &table)
{
    switch (database) {
    case SchemaDatabase::Orders:
        // The table name is not looked at: the order and archive tables get the same two indexes.
        return { u"AUFTNR"_s, u"LIEFERANT"_s };
    case SchemaDatabase::OldLensData:
        // value() returns an empty list for an unknown table, so a wrong name yields no statements
        // and no error.
        return oldLensDataIndexes().value(table);
    case SchemaDatabase::LensCatalogue:
        return catalogueIndexes().value(table);
    case SchemaDatabase::CompleteFrame:
        // SF6ID is appended after the lookup, so it comes last, and a table without an entry still
        // gets this one index.
        return catalogueIndexes().value(table) + QStringList { u"SF6ID"_s };
    }
    return {};
}

QStringList ConversionIndexStatements(SchemaDatabase database, const QString &table)
{
    QStringList statements;
    for (const QString &column : ConversionIndexColumns(database, table)) {
        // Only the index name differs, not the column: for a table T, AUFTNR gives
        // [IDX_T_AUFTRAGNR] ON [T]([AUFTNR]  DESC), while LIEFERANT appears unchanged in both
        // places.
        const QString suffix = database == SchemaDatabase::Orders && column == u"AUFTNR"_s ? u"AUFTRAGNR"_s : column;
        statements.append(u"CREATE INDEX [IDX_%1_%2] ON [%1]([%3]  DESC)"_s.arg(table, suffix, column));
    }
    return statements;
}
