/*
 * Turns the column texts below into column records, one set of tables per SchemaDatabase value,
 * and answers look-ups in them. The first call to any function of the Schema namespace makes
 * data() build one SchemaData: its constructor parses the texts, derives the complete-frame tables
 * and the indexes, and last notes each column's position. From then on that shared object is only
 * read, so the references handed out stay valid until the program's static objects are destroyed.
 * FindColumn recognises the schema's own lists by the address of their data, not by their content.
 */
#include "Schema.h"

#include <QHash>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A table as text: "NAME TYPE, NAME TYPE, ...", a column with a default
// written "NAME TYPE DEFAULT value". sf6IdPosition is where the
// complete-frame copy of a catalogue table has its SF6ID column (1-based;
// 0: after the last column).
struct TableText
{
    const char16_t *name;
    // Counts in the finished copy: LENSTYPE's 42 puts SF6ID between INKL_KONTRAST and HSINKLADD
    // and moves the last two columns to 43 and 44. A column added to the text before that point
    // needs this number raised by one if SF6ID is to keep its neighbours.
    int sf6IdPosition;
    // The literal pieces are joined as they stand, so each piece but the last must itself end in
    // the comma and space that parseColumns splits on.
    const char16_t *columns;
};

// The order tables AUFTRAEGE and ARCHIV.
const char16_t *const kOrderColumns =
    u"AUFTNR INTEGER, LIEFERANT VARCHAR(12), KOMMNR VARCHAR(50), KOMMTEXT VARCHAR(50), "
    u"RGLASCODE VARCHAR(6), RGLASBEZ VARCHAR(25), RDURCHM VARCHAR(5), RSPHAERE FLOAT, "
    u"RZYLINDER FLOAT, RADDITION FLOAT, RACHSE INTEGER, RFARBCODE VARCHAR(4), "
    u"RFARBZUSAT VARCHAR(14), RDURCHM2 VARCHAR(4), RP1_CODE VARCHAR(1), RP1_WERT FLOAT, "
    u"RP1_ACHSE INTEGER, RP2_CODE VARCHAR(1), RP2_WERT FLOAT, RP2_ACHSE INTEGER, "
    u"RRANDDICKE FLOAT, RMITTENDIC FLOAT, RZU1 VARCHAR(6), RZU1BEZ VARCHAR(25), "
    u"RZU2 VARCHAR(6), RZU2BEZ VARCHAR(25), RZU3 VARCHAR(6), RZU3BEZ VARCHAR(25), "
    u"RZU4 VARCHAR(6), RZU4BEZ VARCHAR(25), RZU5 VARCHAR(6), RZU5BEZ VARCHAR(25), "
    u"RZU6 VARCHAR(6), RZU6BEZ VARCHAR(25), LGLASCODE VARCHAR(6), LGLASBEZ VARCHAR(25), "
    u"LDURCHM VARCHAR(5), LSPHAERE FLOAT, LZYLINDER FLOAT, LADDITION FLOAT, "
    u"LACHSE INTEGER, LFARBCODE VARCHAR(4), LFARBZUSAT VARCHAR(14), LDURCHM2 VARCHAR(4), "
    u"LP1_CODE VARCHAR(1), LP1_WERT FLOAT, LP1_ACHSE INTEGER, LP2_CODE VARCHAR(1), "
    u"LP2_WERT FLOAT, LP2_ACHSE INTEGER, LRANDDICKE FLOAT, LMITTENDIC FLOAT, "
    u"LZU1 VARCHAR(6), LZU1BEZ VARCHAR(25), LZU2 VARCHAR(6), LZU2BEZ VARCHAR(25), "
    u"LZU3 VARCHAR(6), LZU3BEZ VARCHAR(25), LZU4 VARCHAR(6), LZU4BEZ VARCHAR(25), "
    u"LZU5 VARCHAR(6), LZU5BEZ VARCHAR(25), LZU6 VARCHAR(6), LZU6BEZ VARCHAR(25), "
    u"DATUM VARCHAR(12), STATUS VARCHAR(1), PD_R FLOAT, PD_L FLOAT, H_R FLOAT, H_L FLOAT, "
    u"BOX_A FLOAT, BOX_B FLOAT, BOX_STEG FLOAT, RIFERNE FLOAT, RIMITTE FLOAT, "
    u"RINAEHE FLOAT, RHSA FLOAT, RINKLINATION FLOAT, LIFERNE FLOAT, LIMITTE FLOAT, "
    u"LINAEHE FLOAT, LHSA FLOAT, LINKLINATION FLOAT, FRAMEMATERIAL VARCHAR(20), "
    u"EDGINGTYPE VARCHAR(20), BEVELTYPE VARCHAR(20), EDGINGPOSTYPE VARCHAR(20), "
    u"EDGINGPOSTYPEVALUE VARCHAR(20), EDGINGPOLISH INTEGER, EDGINGCHAMFER VARCHAR(20), "
    u"GROOVEWIDTH FLOAT, GROOVEDEPTH FLOAT, DP1_R_X FLOAT, DP1_R_Y FLOAT, DP1_R_X1 FLOAT, "
    u"DP1_R_Y1 FLOAT, DP1_R_DM FLOAT, DP2_R_X FLOAT, DP2_R_Y FLOAT, DP2_R_X1 FLOAT, "
    u"DP2_R_Y1 FLOAT, DP2_R_DM FLOAT, DP3_R_X FLOAT, DP3_R_Y FLOAT, DP3_R_X1 FLOAT, "
    u"DP3_R_Y1 FLOAT, DP3_R_DM FLOAT, DP4_R_X FLOAT, DP4_R_Y FLOAT, DP4_R_X1 FLOAT, "
    u"DP4_R_Y1 FLOAT, DP4_R_DM FLOAT, DP5_R_X FLOAT, DP5_R_Y FLOAT, DP5_R_X1 FLOAT, "
    u"DP5_R_Y1 FLOAT, DP5_R_DM FLOAT, DP1_L_X FLOAT, DP1_L_Y FLOAT, DP1_L_X1 FLOAT, "
    u"DP1_L_Y1 FLOAT, DP1_L_DM FLOAT, DP2_L_X FLOAT, DP2_L_Y FLOAT, DP2_L_X1 FLOAT, "
    u"DP2_L_Y1 FLOAT, DP2_L_DM FLOAT, DP3_L_X FLOAT, DP3_L_Y FLOAT, DP3_L_X1 FLOAT, "
    u"DP3_L_Y1 FLOAT, DP3_L_DM FLOAT, DP4_L_X FLOAT, DP4_L_Y FLOAT, DP4_L_X1 FLOAT, "
    u"DP4_L_Y1 FLOAT, DP4_L_DM FLOAT, DP5_L_X FLOAT, DP5_L_Y FLOAT, DP5_L_X1 FLOAT, "
    u"DP5_L_Y1 FLOAT, DP5_L_DM FLOAT, SIZECORR FLOAT, FASSUNGSNAME VARCHAR(50), "
    u"TRACERBIN BLOB, BEMERKUNG VARCHAR(80), TANCODE VARCHAR(20), TRACER128 BLOB, "
    u"KOMMTEXT2 VARCHAR(255), LIEFERDATUM VARCHAR(10), LIEFSTATUS VARCHAR(50), "
    u"CALCRESULTXML0 BLOB, CALCRESULTXML1 BLOB, DIGISHAPEXML_R BLOB, DIGISHAPEXML_L BLOB, "
    u"RWRAP FLOAT, LWRAP FLOAT, RINDPD FLOAT, LINDPD FLOAT, RPROGLEN FLOAT, "
    u"LPROGLEN FLOAT, INITIALEN VARCHAR(4), LIEFERKUNDE VARCHAR(10), RKURVE FLOAT, "
    u"LKURVE FLOAT, RGRAVANG FLOAT, LGRAVANG FLOAT, KBNUMMER VARCHAR(100), "
    u"KBFASSUNG VARCHAR(100), SF6ID VARCHAR(255), ISDELETED INTEGER DEFAULT 0, "
    u"SENDEDATUM VARCHAR(12), SENDEDATEI VARCHAR(255), ORDERTYP VARCHAR(6), "
    u"GOODSPARTS BLOB, DP6_R_X FLOAT, DP6_R_Y FLOAT, DP6_R_X1 FLOAT, DP6_R_Y1 FLOAT, "
    u"DP6_R_DM FLOAT, DP6_L_X FLOAT, DP6_L_Y FLOAT, DP6_L_X1 FLOAT, DP6_L_Y1 FLOAT, "
    u"DP6_L_DM FLOAT, IMPORTEDFROM VARCHAR(255)";

// The catalogue tables in the order of a catalogue delivery.
const TableText kCatalogueTables[] = {
    {u"HEAD", 0,
     u"FELDNAME VARCHAR(30), FELDWERT VARCHAR(200)"},
    {u"LENSTYPE", 42,
     u"CODEGRUNDGLAS VARCHAR(6), BEZEICHNUNG VARCHAR(40), LIEFERBAR_AB VARCHAR(8), "
     u"LIEFERBAR_BIS VARCHAR(8), EINMEHRSTAERKEN INTEGER, AUSGLEICHSGLAS INTEGER, "
     u"AG_KONDITIONEN_GLAS INTEGER, AG_KONDITIONEN_BESCH INTEGER, STANDARDMARKE INTEGER, "
     u"MATERIAL INTEGER, BRECHUNGSINDEX INTEGER, DICHTE INTEGER, ABBEZAHL INTEGER, "
     u"ASPHAERISCH INTEGER, LENTIGLAS INTEGER, ENTHALTEN_ET INTEGER, "
     u"ENTHALTEN_FARBE INTEGER, PHOTOTROP INTEGER, INKL_HART INTEGER, INKL_CLEAN INTEGER, "
     u"UVSCHICHT INTEGER, INKL_VERSPIEGELUNG INTEGER, INKL_MDM INTEGER, "
     u"INKL_DMAENDERUNG INTEGER, INKL_DICKENAENDERUNG INTEGER, INKL_VERSICHERUNG INTEGER, "
     u"INKL_PRISMA INTEGER, FILTERKATEGORIE INTEGER, STRASSENVERKEHR INTEGER, "
     u"UVKANTE INTEGER, UVATRANS INTEGER, UVBTRANS INTEGER, ERWEITERTEGARANTIE INTEGER, "
     u"EINZELGLAS INTEGER, TRAVELERSERVICE INTEGER, SORTIERUNG INTEGER, "
     u"KURZBEZEICHNUNG VARCHAR(15), FILTERKATEGORIE_BEL INTEGER, OFFICEGLAS INTEGER, "
     u"INKL_POLARISIEREND INTEGER, INKL_KONTRAST INTEGER, HSINKLADD INTEGER, "
     u"WAVEOPT INTEGER"},
    {u"LENSRANGE", 32,
     u"CODEGRUNDGLAS VARCHAR(6), DURCHMESSER VARCHAR(4), ELLIPTISCH VARCHAR(1), "
     u"STHS_VON INTEGER, STHS_BIS INTEGER, ZYL_VON INTEGER, ZYL_BIS INTEGER, "
     u"ZYLWIRK_VON INTEGER, ZYLWIRK_BIS INTEGER, PRISMA_BIS INTEGER, ADD_VON INTEGER, "
     u"ADD_BIS INTEGER, ADD_STUFE INTEGER, CODESCH1 VARCHAR(6), CODESCH2 VARCHAR(6), "
     u"CODESCH3 VARCHAR(6), CODESCH4 VARCHAR(6), CODESCH5 VARCHAR(6), "
     u"PREISSCHINKL INTEGER, LIEFERBAR_AB VARCHAR(8), LIEFERBAR_BIS VARCHAR(8), "
     u"LAGERGLAS INTEGER, LIEFERZEIT INTEGER, BONUSFAEHIG INTEGER, DFUERABATT INTEGER, "
     u"ONLINEBESTELLUNG INTEGER, LIEFERBEREICHSINDEX INTEGER, KLEINSTER_DM VARCHAR(4), "
     u"DM_ABSTUFUNG INTEGER, SPH_STUFE INTEGER, ZYL_STUFE INTEGER, VARDEZ INTEGER"},
    {u"LENSGEO", 25,
     u"CODEGRUNDGLAS VARCHAR(6), DURCHMESSER VARCHAR(4), ELLIPTISCH VARCHAR(1), "
     u"STHS_VON INTEGER, STHS_BIS INTEGER, DM_VERTIKAL INTEGER, DM_HORIZONTAL INTEGER, "
     u"NAHTEILTYP INTEGER, ABST_VERT_FERN INTEGER, ABST_HORI_FERN INTEGER, "
     u"ABST_VERT_KANTE INTEGER, ABST_HORI_KANTE INTEGER, ABST_VERT_NAH INTEGER, "
     u"RADIUS_UNT_NAH INTEGER, RADIUS_OBE_NAH INTEGER, BREITE_NAH INTEGER, "
     u"HOEHE_NAH INTEGER, HOEHE_ZWISCHEN INTEGER, ABST_VERT_Z_FERN INTEGER, "
     u"ZENTRIERMODUS INTEGER, ABST_VERT_NAH_MAX INTEGER, ABST_VERT_NAH_MIN INTEGER, "
     u"ABST_HORI_NAH_MAX INTEGER, ABST_HORI_NAH_MIN INTEGER, VARDEZ INTEGER, "
     u"MIN_HORI_FERN INTEGER, MIN_VERT_ABST INTEGER"},
    {u"LENSPRICE", 0,
     u"CODEGRUNDGLAS VARCHAR(6), DURCHMESSER VARCHAR(4), ELLIPTISCH VARCHAR(1), "
     u"SPH_GRUPPE INTEGER, ZYL_GRUPPE INTEGER, LIEFERBEREICHSINDEX INTEGER, "
     u"PREIS1 INTEGER, PREIS2 INTEGER, PREIS3 INTEGER, PREIS4 INTEGER, PREIS5 INTEGER"},
    {u"OPTIONS", 47,
     u"CODESCHICHT VARCHAR(6), BEZEICHNUNG VARCHAR(40), LIEFERBAR_AB VARCHAR(8), "
     u"LIEFERBAR_BIS VARCHAR(8), STANDARDMARKE INTEGER, SILIKAT INTEGER, "
     u"KUNSTSTOFF INTEGER, POLYCARBONAT INTEGER, TRIVEX INTEGER, ET INTEGER, "
     u"FARBE INTEGER, PHOTOTROP INTEGER, HARTSCHICHT INTEGER, CLEANSCHICHT INTEGER, "
     u"UVSCHICHT INTEGER, VERSPIEGELUNG INTEGER, ENDRANDUNG INTEGER, DMAENDERUNG INTEGER, "
     u"DICKENAENDERUNG INTEGER, BASENAENDERUNG INTEGER, ADDAENDERUNG INTEGER, "
     u"FORMAENDERUNG INTEGER, WIRKAUSLIEFERBEREICH INTEGER, DEZENTRATION INTEGER, "
     u"PRISMHOEHENAUSGLEICH INTEGER, MATTIEREN INTEGER, ENTFERNEN INTEGER, "
     u"BIGLAESER INTEGER, AUSSENTORISCH INTEGER, BONUSFAEHIG INTEGER, "
     u"VERSICHERUNG INTEGER, STRASSENVERKEHR INTEGER, FILTERKATEGORIE INTEGER, "
     u"UVKANTE INTEGER, UVATRANS INTEGER, UVBTRANS INTEGER, GLAS_STHS_VON INTEGER, "
     u"GLAS_STHS_BIS INTEGER, DM_VON INTEGER, DM_BIS INTEGER, SORTIERUNG INTEGER, "
     u"KURZBEZEICHNUNG VARCHAR(15), FILTERKATEGORIE_BEL INTEGER, ONLINEBESTELLUNG INTEGER, "
     u"INKL_POLARISIEREND INTEGER, INKL_KONTRAST INTEGER, WAVEOPT INTEGER, "
     u"GRUPPENNAME VARCHAR(40), EINZELGLAS INTEGER"},
    {u"OPTIONSCOLOR", 0,
     u"CODEFARBE VARCHAR(3), CODESCHICHT VARCHAR(6), BEZEICHNUNG VARCHAR(40), "
     u"ABSORPTION_OBEN INTEGER, ABSORPTION_UNTEN INTEGER, RGB_ROT_OBEN INTEGER, "
     u"RGB_GRUEN_OBEN INTEGER, RGB_BLAU_OBEN INTEGER, RGB_ROT_MITTE INTEGER, "
     u"RGB_GRUEN_MITTE INTEGER, RGB_BLAU_MITTE INTEGER, RGB_ROT_UNTEN INTEGER, "
     u"RGB_GRUEN_UNTEN INTEGER, RGB_BLAU_UNTEN INTEGER, STRASSENVERKEHR INTEGER, "
     u"FILTERKATEGORIE INTEGER, UVKANTE INTEGER, UVATRANS INTEGER, UVBTRANS INTEGER"},
    {u"OPTIONSPRICE", 0,
     u"CODESCHICHT VARCHAR(6), CODEGRUNDGLAS VARCHAR(6), SPHAERISCH INTEGER, "
     u"EINMEHRSTAERKEN INTEGER, SILIKAT INTEGER, KUNSTSTOFF INTEGER, POLYCARBONAT INTEGER, "
     u"TRIVEX INTEGER, PREIS1 INTEGER, PREIS2 INTEGER, PREIS3 INTEGER, PREIS4 INTEGER, "
     u"PREIS5 INTEGER"},
    {u"COMBINATION", 0,
     u"CODEGRUNDGLAS VARCHAR(6), LIEFERBARKEIT INTEGER, CODESCH1 VARCHAR(6), "
     u"CODESCH2 VARCHAR(6), CODESCH3 VARCHAR(6), CODEFARBE VARCHAR(3)"},
    {u"INFORMATION", 0,
     u"PRODUKTTYP INTEGER, CODEGRUNDGLAS VARCHAR(6), INFOTYP INTEGER, "
     u"ZEILENNUMMER INTEGER, INFORMATION VARCHAR(250)"},
    {u"OECODES", 0,
     u"PRODUKTTYP INTEGER, CODEGRUNDGLAS VARCHAR(6), TYP INTEGER, CODE VARCHAR(20)"},
    {u"ORDEROPTIONS", 0,
     u"PRODUKTTYP INTEGER, CODEGRUNDGLAS VARCHAR(6), FELDTYP INTEGER, PRIORITAET INTEGER"},
    {u"PRODUCTGROUP", 0,
     u"PRODUKTTYP INTEGER, CODEGRUNDGLAS VARCHAR(6), PRODUKTGRUPPENNAME VARCHAR(30)"},
    {u"CODESUBSTITUTION", 0,
     u"PRODUKTTYP INTEGER, CODE1 VARCHAR(6), AKTION INTEGER, CODE2 VARCHAR(6), "
     u"CODESCH2 VARCHAR(6), CODESCH3 VARCHAR(6)"},
    {u"BASECURVE", 0,
     u"CODEGRUNDGLAS VARCHAR(6), DURCHMESSER VARCHAR(4), ELLIPTISCH INTEGER, "
     u"STHS_VON INTEGER, STHS_BIS INTEGER, ZYL_VON INTEGER, ZYL_BIS INTEGER, "
     u"ZYLWIRK_VON INTEGER, ZYLWIRK_BIS INTEGER, BASISKURVE INTEGER"},
    {u"ORDEROPTIONSRANGE", 0,
     u"PRODUKTTYP INTEGER, CODEGRUNDGLAS VARCHAR(6), FELDTYP INTEGER, MIN INTEGER, "
     u"MAX INTEGER, STUFE INTEGER"},
    {u"ORDEROPTIONSNAMES", 0,
     u"FELDTYP INTEGER, BEZKURZ VARCHAR(15), BEZLANG VARCHAR(40)"},
};

// The tables of the older catalogue layout.
const TableText kOldCatalogueTables[] = {
    {u"GLHEAD", 0,
     u"VERSION VARCHAR(2), GUELTIGAB VARCHAR(6), GUELTIGLAN VARCHAR(3), "
     u"HERKURZ VARCHAR(3), HERNAME VARCHAR(30), ZB1 INTEGER, ZG1 INTEGER, ZG2 INTEGER, "
     u"PG1 INTEGER, PG2 INTEGER, PG3 INTEGER, PG4 INTEGER, PG5 INTEGER"},
    {u"GLTYP", 0,
     u"CODE1 VARCHAR(3), CODE2 VARCHAR(3), BEZEICHNUN VARCHAR(25), GLASTYP1 INTEGER, "
     u"AUSGLEICH INTEGER, GLASTYP2 INTEGER, MATERIAL INTEGER, BRECHIND INTEGER, "
     u"SPEZGEW INTEGER, ASPHAER INTEGER, STARGLAS INTEGER, FARBE INTEGER, "
     u"NAHTEILTYP INTEGER, VABSTFERN INTEGER, HABSTFERN INTEGER, VABSTNAH INTEGER, "
     u"HABSTNAH INTEGER, URADZUS INTEGER, ORADZUS INTEGER, URADZWI INTEGER, "
     u"H_HEZUS INTEGER, H_HEZWI INTEGER, ABSTAND INTEGER"},
    {u"GLWIRK", 0,
     u"CODE1 VARCHAR(3), CODE2 VARCHAR(3), DURCHM VARCHAR(4), DURCHM2 VARCHAR(2), "
     u"VONZYL INTEGER, BISZYL INTEGER, VONHS INTEGER, BISHS INTEGER, BISPRISMA INTEGER, "
     u"VONADD INTEGER, BISADD INTEGER, ADDSTUFE INTEGER"},
    {u"GLZUSCH", 0,
     u"CODESCH VARCHAR(6), EKPREIS INTEGER, VKPREIS INTEGER"},
    {u"GLBESCH", 0,
     u"CODE VARCHAR(6), BEZEICHNUN VARCHAR(25), FUERMAT INTEGER, ENTSPTYP INTEGER, "
     u"FARBE INTEGER, PHOTOTROP INTEGER, HARTSCH INTEGER, CLEANSCH INTEGER, UVSCH INTEGER"},
    {u"GLFARB", 0,
     u"CODEFARBE VARCHAR(3), CODESCH VARCHAR(6), BEZEICHNUN VARCHAR(25), "
     u"ABSORPTION INTEGER"},
    {u"GLKOMBI", 0,
     u"CODEGLAS1 VARCHAR(3), CODEGLAS2 VARCHAR(3), CODESCH1 VARCHAR(6), "
     u"CODESCH2 VARCHAR(6), LIEFERBAR INTEGER"},
    {u"GLPREIS", 0,
     u"CODE1 VARCHAR(3), CODE2 VARCHAR(3), DURCHM VARCHAR(4), SPHGRUPPE INTEGER, "
     u"ZYLGRUPPE INTEGER, LIEFERBER INTEGER, LIEFERFAEH INTEGER, EKPREIS INTEGER, "
     u"VKPREIS INTEGER"},
};

// Constructed during static initialisation, so the schema must not be asked for from another
// file's static initialiser, which may run earlier.
const QString kSf6IdColumn = u"[SF6ID]"_s;

// Splits at comma and space into columns, then at single spaces into words. "AUFTNR INTEGER"
// becomes [AUFTNR], INTEGER, NULL and "ISDELETED INTEGER DEFAULT 0" becomes [ISDELETED], INTEGER,
// 0. An item needs at least a name and a type; a doubled space between them would put an empty
// word in the type's place.
TableSchema parseColumns(const char16_t *text)
{
    TableSchema columns;
    const QStringList items = QString::fromUtf16(text).split(u", "_s);
    for (const QString &item : items) {
        const QStringList words = item.split(u' ');
        TStrucDBRecord column;
        column.Feldname = u'[' + words.at(0) + u']';
        column.Feldtyp = words.at(1);
        // The size is tested first, so the third and fourth words are read only when they exist. A
        // default that itself holds a space gives more than four words and is taken as no default.
        column.Standardwert = words.size() == 4 && words.at(2) == u"DEFAULT"_s ? words.at(3) : u"NULL"_s;
        columns.append(column);
    }
    return columns;
}

// The lists in columns own the arrays whose addresses are the keys of columnPositions, so they
// must not be changed once the constructor is through: a change could move an array and leave its
// key behind.
struct SchemaData
{
    // Must equal the number of SchemaDatabase values, since these, 0 to 3, index the arrays below
    // without a check. A fifth database needs a 5 here.
    static constexpr int DatabaseCount = 4;
    QStringList tables[DatabaseCount];
    QHash<QString, TableSchema> columns[DatabaseCount]; // by upper-case table name
    QList<TIndexDBRecord> indexes;
    QList<TIndexDBRecord> catalogueIndexes[DatabaseCount];
    QStringList extraFiles;
    // every table's column positions by upper-case bracketed name, found by
    // the table's column array (shared by every copy of the list)
    QHash<const TStrucDBRecord *, QHash<QString, qsizetype>> columnPositions;

    // Enters a table in both places, which have to stay in step: the list keeps order and
    // spelling, the hash finds the columns. A name added twice to one database would be listed
    // twice but keep only the later columns.
    void add(SchemaDatabase database, const QString &table, const TableSchema &schema)
    {
        tables[int(database)].append(table);
        columns[int(database)].insert(table.toUpper(), schema);
    }

    // The tables are entered first, because the position maps at the end are built from what
    // columns then holds. A table added after that loop would still be found, but FindColumn would
    // have to scan it.
    SchemaData()
    {
        // Parsed once and stored under both names, so the two lists share one array and with it
        // one entry in columnPositions.
        const TableSchema orders = parseColumns(kOrderColumns);
        add(SchemaDatabase::Orders, Schema::OrdersTable, orders);
        add(SchemaDatabase::Orders, Schema::ArchiveTable, orders);

        for (const TableText &table : kCatalogueTables) {
            const QString name = QString::fromUtf16(table.name);
            const TableSchema schema = parseColumns(table.columns);
            add(SchemaDatabase::LensCatalogue, name, schema);
            // The copy shares its array with schema until the insert or append below detaches it.
            // From then on it has an address of its own, so the two versions get separate position
            // maps.
            TableSchema withSf6Id = schema;
            const TStrucDBRecord sf6Id{kSf6IdColumn, u"VARCHAR(255)"_s, u"NULL"_s};
            // The index of insert starts at 0, hence the minus one: LENSRANGE's 32 becomes index
            // 31, just before VARDEZ. A position of 0 would become -1, so it has to take the
            // append branch.
            if (table.sf6IdPosition > 0)
                withSf6Id.insert(table.sf6IdPosition - 1, sf6Id);
            else
                withSf6Id.append(sf6Id);
            add(SchemaDatabase::CompleteFrame, name, withSf6Id);
        }
        for (const TableText &table : kOldCatalogueTables)
            add(SchemaDatabase::OldLensData, QString::fromUtf16(table.name), parseColumns(table.columns));

        // SQLite keeps index names in one namespace per database, so the AUFTNR indexes of the two
        // tables need different names. CreateIndexStatement takes the table from the third text,
        // not the second, so the two must agree.
        indexes = {
            {u"IDX_AUFTRAEGE_AUFTRAGNR"_s, u"AUFTRAEGE"_s, u"[AUFTRAEGE] ([AUFTNR] DESC)"_s},
            {u"IDX_AUFTRAEGE_LIEFERANT"_s, u"AUFTRAEGE"_s, u"[AUFTRAEGE] ([LIEFERANT] DESC)"_s},
            {u"IDX_ARCHIV_AUFTRAGNR"_s, u"ARCHIV"_s, u"[ARCHIV] ([AUFTNR] DESC)"_s},
            {u"IDX_ARCHIV_LIEFERANT"_s, u"ARCHIV"_s, u"[ARCHIV] ([LIEFERANT] DESC)"_s},
            {u"IDX_AUFTRAEGE_KOMBI1"_s, u"AUFTRAEGE"_s,
             u"[AUFTRAEGE] ([AUFTNR] ASC,[LIEFERANT] ASC,[KOMMNR] ASC,[STATUS] ASC)"_s},
            // the start-up's ageing and archiving look for the orders of one status
            {u"IDX_AUFTRAEGE_STATUS"_s, u"AUFTRAEGE"_s, u"[AUFTRAEGE] ([STATUS] ASC)"_s},
        };
        // the code columns the catalogue look-ups select by
        const std::pair<const char16_t *, const char16_t *> lookups[] = {
            {u"HEAD", u"FELDNAME"},          {u"LENSTYPE", u"CODEGRUNDGLAS"},
            {u"LENSRANGE", u"CODEGRUNDGLAS"}, {u"LENSPRICE", u"CODEGRUNDGLAS"},
            {u"OPTIONS", u"CODESCHICHT"},    {u"OPTIONSCOLOR", u"CODEFARBE"},
            {u"OPTIONSPRICE", u"CODESCHICHT"}, {u"COMBINATION", u"CODEGRUNDGLAS"},
            {u"INFORMATION", u"CODEGRUNDGLAS"}, {u"ORDEROPTIONS", u"CODEGRUNDGLAS"},
            {u"ORDEROPTIONSRANGE", u"CODEGRUNDGLAS"},
        };
        // Each pair gives one index in either catalogue, eleven in each; a table not listed, such
        // as LENSGEO, gets none. Nothing checks these names against the column texts, so a renamed
        // column has to be changed here too.
        for (const auto &[tableName, columnName] : lookups) {
            const QString table = QString::fromUtf16(tableName);
            const QString column = QString::fromUtf16(columnName);
            const QString name = u"IDX_"_s + table + u'_' + column;
            catalogueIndexes[int(SchemaDatabase::LensCatalogue)].append(
                {name, table, u"[%1] ([%2])"_s.arg(table, column)});
            // HEAD with FELDNAME gives "[HEAD] ([FELDNAME],[SF6ID])". As the code leads, the index
            // also serves a search by code alone.
            catalogueIndexes[int(SchemaDatabase::CompleteFrame)].append(
                {name, table, u"[%1] ([%2],[SF6ID])"_s.arg(table, column)});
        }
        extraFiles = {u"DFRSPERRE.TXT"_s, u"DRILLHOLES.ZI2"_s, u"FRAMEDB_SUP.ZI2"_s};

        // The const references and constData() keep the lists from detaching while their addresses
        // are noted; a detached list would have a new array that no longer matches its key.
        for (const auto &database : columns) {
            for (const TableSchema &table : database) {
                // The reference holds through the inner loop because that loop inserts only into
                // positions; an insertion into columnPositions itself could move its values.
                QHash<QString, qsizetype> &positions = columnPositions[table.constData()];
                for (qsizetype i = 0; i < table.size(); ++i)
                {
                    const QString key = table.at(i).Feldname.toUpper();
                    // The test also covers the array that AUFTRAEGE and ARCHIV share: on its
                    // second visit every name is already present and nothing changes.
                    if (!positions.contains(key))
                        positions.insert(key, i); // the first of equal names answers
                }
            }
        }
    }
};

// Tells FindColumn whether comparing upper cases is enough. The Kelvin sign U+212A, for one,
// equals k when case is ignored, yet its upper case is itself and not K, so a look-up by upper
// case would miss it. An empty text counts as ASCII.
bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

const SchemaData &data()
{
    // Constructed on the first call; C++ makes other threads that call meanwhile wait until it is
    // complete.
    static const SchemaData schema;
    return schema;
}

} // namespace

namespace Schema {

const QStringList &Tables(SchemaDatabase database)
{
    return data().tables[int(database)];
}

// The name is upper-cased to match the key made by add(), so "auftraege" finds AUFTRAEGE. Where a
// table may be absent, TableName answers without an exception.
const TableSchema &Columns(SchemaDatabase database, const QString &table)
{
    const auto &tables = data().columns[int(database)];
    const auto found = tables.find(table.toUpper());
    if (found == tables.end())
        throw std::out_of_range("no table " + table.toStdString() + " in the schema of this database");
    // The reference into the hash holds because nothing is inserted after construction. A caller
    // that passes it on, or an unchanged copy, gets FindColumn's quick way.
    return found.value();
}

const TableSchema &OrderColumns()
{
    return Columns(SchemaDatabase::Orders, OrdersTable);
}

const QList<TIndexDBRecord> &OrderIndexes()
{
    return data().indexes;
}

// Orders gives an empty list here although it has indexes; those are kept apart and come from
// OrderIndexes().
const QList<TIndexDBRecord> &CatalogueIndexes(SchemaDatabase database)
{
    return data().catalogueIndexes[int(database)];
}

const QStringList &CatalogueExtraFiles()
{
    return data().extraFiles;
}

// A list of the schema is known by its array's address, and the upper-cased name then gives the
// position: "kommnr" becomes [KOMMNR], position 2. A changed copy or a list built elsewhere is
// scanned instead. The result points into the caller's list, so it must not be used after that
// list is changed or destroyed.
const TStrucDBRecord *FindColumn(const TableSchema &columns, const QString &name)
{
    QString bracketed = name;
    // Only the opening bracket is tested, so a name given with it must bring the closing one too.
    // An empty name becomes "[]", which no column of the schema has.
    if (!bracketed.startsWith(u'['))
        bracketed = u'[' + bracketed + u']';
    // The schema's own tables (and unchanged copies of them) are looked up
    // by position: the import and the saving look up every column of a
    // 150-column row. Names beyond ASCII may compare equal without regard
    // to case where their upper cases differ, so they take the scan.
    const auto &byTable = data().columnPositions;
    // The schema keeps its arrays alive, so no other list can take over one of these addresses,
    // and a shared copy detaches before it is altered. A known address therefore means unchanged
    // content. An empty list need not have an array and goes to the scan, which finds nothing.
    const auto table = columns.isEmpty() ? byTable.constEnd() : byTable.constFind(columns.constData());
    if (table != byTable.constEnd() && isAscii(bracketed)) {
        // A miss is final: the schema's names are ASCII, so an ASCII name with a different upper
        // case matches none of them and a scan would find no more.
        const auto found = table->constFind(bracketed.toUpper());
        return found == table->constEnd() ? nullptr : &columns.at(found.value());
    }
    // The first match wins, as in the position maps, so both ways agree on repeated names.
    for (const TStrucDBRecord &column : columns) {
        if (column.Feldname.compare(bracketed, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// Walks the list because the hash holds only upper-case keys, not the schema's spelling.
// "lenstype" gives LENSTYPE for a catalogue and an empty text for Orders.
QString TableName(SchemaDatabase database, const QString &name)
{
    for (const QString &table : Tables(database)) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return {};
}

} // namespace Schema
