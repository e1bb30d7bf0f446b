/*
 * Cuts the fixed-width lines of the catalogue's table files into database fields and builds the
 * INSERT text that goes with them. The layout texts are parsed on first use into one read-only set
 * of tables, which the lookups, the statement builders and the cutter share. Rows pass through a
 * LensDataLineCutter: made for one table, its cut() yields the row of a line and, for some
 * products, up to two extra rows. LensDataLineToValues() wraps this for a single line and copies
 * the values out. HEAD lines take a separate path through LensDataHeadLineValues(). With a
 * data-set id, its column, its placeholder and its value each stand last, so the three must change
 * together.
 */
#include "LensDataLines.h"

#include "Helpers.h"
#include "Schema.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// A table file as text: "NAME FROM-TO, NAME POS, ..."; a column followed by
// "pad" is zero-padded, one followed by "zero" writes an empty field as "0".
struct LayoutText
{
    const char16_t *name;
    bool required;
    const char16_t *columns;
};

// Positions count from 1 and include both ends; positions that no column names, such as 133-136 of
// LENSTYPE, are not read. The order of the columns is also the order of the INSERT list, the
// placeholders and the cut fields. HEAD must keep FELDNAME first and FELDWERT second, because
// LensDataHeadLineValues() takes them by index.
const LayoutText kLayouts[] = {
    {u"HEAD", true, u"FELDNAME 1-30, FELDWERT 31-230"},
    {u"LENSTYPE", true,
     u"CODEGRUNDGLAS 1-6 pad, BEZEICHNUNG 7-46, LIEFERBAR_AB 47-54, LIEFERBAR_BIS 55-62, "
     u"EINMEHRSTAERKEN 63, AUSGLEICHSGLAS 64, AG_KONDITIONEN_GLAS 65-67, AG_KONDITIONEN_BESCH 68-70, "
     u"STANDARDMARKE 71, MATERIAL 72, BRECHUNGSINDEX 73-77, DICHTE 78-80, ABBEZAHL 81-84, ASPHAERISCH 85, "
     u"LENTIGLAS 86, ENTHALTEN_ET 87, ENTHALTEN_FARBE 88, PHOTOTROP 89, INKL_HART 90, INKL_CLEAN 91, "
     u"UVSCHICHT 92, INKL_VERSPIEGELUNG 93, INKL_MDM 94, INKL_DMAENDERUNG 95, INKL_DICKENAENDERUNG 96, "
     u"INKL_VERSICHERUNG 97, INKL_PRISMA 98, FILTERKATEGORIE 99, STRASSENVERKEHR 100, UVKANTE 101-103, "
     u"UVATRANS 104-107, UVBTRANS 108-111, ERWEITERTEGARANTIE 112, EINZELGLAS 113, TRAVELERSERVICE 114, "
     u"SORTIERUNG 115-117, KURZBEZEICHNUNG 118-132, FILTERKATEGORIE_BEL 137, OFFICEGLAS 138, "
     u"INKL_POLARISIEREND 139, INKL_KONTRAST 140, HSINKLADD 141, WAVEOPT 142"},
    {u"LENSRANGE", true,
     u"CODEGRUNDGLAS 1-6 pad, DURCHMESSER 7-10, ELLIPTISCH 11, STHS_VON 12-16, STHS_BIS 17-21, "
     u"ZYL_VON 22-25, ZYL_BIS 26-29, ZYLWIRK_VON 30-32, ZYLWIRK_BIS 33-35, PRISMA_BIS 36-39, "
     u"ADD_VON 40-43, ADD_BIS 44-47, ADD_STUFE 48, CODESCH1 49-54, CODESCH2 55-60, CODESCH3 61-66, "
     u"CODESCH4 67-72, CODESCH5 73-78, PREISSCHINKL 79, LIEFERBAR_AB 80-87, LIEFERBAR_BIS 88-95, "
     u"LAGERGLAS 96, LIEFERZEIT 97-99, BONUSFAEHIG 101, DFUERABATT 102, ONLINEBESTELLUNG 103, "
     u"LIEFERBEREICHSINDEX 104-106, KLEINSTER_DM 107-110, DM_ABSTUFUNG 111-112, SPH_STUFE 113, "
     u"ZYL_STUFE 114, VARDEZ 115-116"},
    {u"LENSGEO", true,
     u"CODEGRUNDGLAS 1-6 pad, DURCHMESSER 7-10, ELLIPTISCH 11, STHS_VON 12-16, STHS_BIS 17-21, "
     u"DM_VERTIKAL 22-25, DM_HORIZONTAL 26-29, NAHTEILTYP 30, ABST_VERT_FERN 31-35, ABST_HORI_FERN 36-40, "
     u"ABST_VERT_KANTE 41-45, ABST_HORI_KANTE 46-50, ABST_VERT_NAH 51-55, RADIUS_UNT_NAH 56-59, "
     u"RADIUS_OBE_NAH 60-63, BREITE_NAH 64-67, HOEHE_NAH 68-71, HOEHE_ZWISCHEN 72-75, "
     u"ABST_VERT_Z_FERN 76-79, ZENTRIERMODUS 80, ABST_VERT_NAH_MAX 81-84, ABST_VERT_NAH_MIN 85-88, "
     u"ABST_HORI_NAH_MAX 89-92, ABST_HORI_NAH_MIN 93-96, VARDEZ 97-98, MIN_HORI_FERN 99-103, "
     u"MIN_VERT_ABST 104-107"},
    {u"LENSPRICE", true,
     u"CODEGRUNDGLAS 1-6 pad, DURCHMESSER 7-10, ELLIPTISCH 11, SPH_GRUPPE 12-13, ZYL_GRUPPE 14-15, "
     u"LIEFERBEREICHSINDEX 16-18, PREIS1 19-25, PREIS2 26-32, PREIS3 33-39, PREIS4 40-46, PREIS5 47-53"},
    {u"OPTIONS", true,
     u"CODESCHICHT 1-6, BEZEICHNUNG 7-46, LIEFERBAR_AB 47-54, LIEFERBAR_BIS 55-62, STANDARDMARKE 63, "
     u"SILIKAT 64, KUNSTSTOFF 65, POLYCARBONAT 66, TRIVEX 67, ET 68, FARBE 69, PHOTOTROP 70, "
     u"HARTSCHICHT 71, CLEANSCHICHT 72, UVSCHICHT 73, VERSPIEGELUNG 74, ENDRANDUNG 75, DMAENDERUNG 76, "
     u"DICKENAENDERUNG 77, BASENAENDERUNG 78, ADDAENDERUNG 79, FORMAENDERUNG 80, WIRKAUSLIEFERBEREICH 81, "
     u"DEZENTRATION 82, PRISMHOEHENAUSGLEICH 83, MATTIEREN 84, ENTFERNEN 85, BIGLAESER 86, "
     u"AUSSENTORISCH 87, BONUSFAEHIG 88, VERSICHERUNG 89, STRASSENVERKEHR 90, FILTERKATEGORIE 91, "
     u"UVKANTE 92-94, UVATRANS 95-98, UVBTRANS 99-102, GLAS_STHS_VON 103-107, GLAS_STHS_BIS 108-112, "
     u"DM_VON 113-114, DM_BIS 115-116, SORTIERUNG 117-119 zero, KURZBEZEICHNUNG 120-134, "
     u"FILTERKATEGORIE_BEL 135, ONLINEBESTELLUNG 136, INKL_POLARISIEREND 137, INKL_KONTRAST 138, "
     u"WAVEOPT 139, GRUPPENNAME 140-179, EINZELGLAS 180"},
    {u"OPTIONSCOLOR", true,
     u"CODEFARBE 1-3, CODESCHICHT 4-9, BEZEICHNUNG 10-49, ABSORPTION_OBEN 50-51, ABSORPTION_UNTEN 52-53, "
     u"RGB_ROT_OBEN 54-56, RGB_GRUEN_OBEN 57-59, RGB_BLAU_OBEN 60-62, RGB_ROT_MITTE 63-65, "
     u"RGB_GRUEN_MITTE 66-68, RGB_BLAU_MITTE 69-71, RGB_ROT_UNTEN 72-74, RGB_GRUEN_UNTEN 75-77, "
     u"RGB_BLAU_UNTEN 78-80, STRASSENVERKEHR 81, FILTERKATEGORIE 82, UVKANTE 83-85 zero, "
     u"UVATRANS 86-89 zero, UVBTRANS 90-93 zero"},
    {u"OPTIONSPRICE", true,
     u"CODESCHICHT 1-6, CODEGRUNDGLAS 7-12, SPHAERISCH 13, EINMEHRSTAERKEN 14, SILIKAT 15, KUNSTSTOFF 16, "
     u"POLYCARBONAT 17, TRIVEX 18, PREIS1 19-25, PREIS2 26-32, PREIS3 33-39, PREIS4 40-46, PREIS5 47-53"},
    {u"COMBINATION", true,
     u"CODEGRUNDGLAS 1-6 pad, LIEFERBARKEIT 7, CODESCH1 8-13, CODESCH2 14-19, CODESCH3 20-25, "
     u"CODEFARBE 26-28"},
    {u"INFORMATION", true, u"PRODUKTTYP 1, CODEGRUNDGLAS 2-7, INFOTYP 8-9, ZEILENNUMMER 10-12, INFORMATION 13-262"},
    {u"OECODES", true, u"PRODUKTTYP 1, CODEGRUNDGLAS 2-7, TYP 8, CODE 9-28"},
    {u"ORDEROPTIONS", true, u"PRODUKTTYP 1, CODEGRUNDGLAS 2-7, FELDTYP 8-11, PRIORITAET 12"},
    {u"PRODUCTGROUP", true, u"PRODUKTTYP 1, CODEGRUNDGLAS 2-7, PRODUKTGRUPPENNAME 8-37"},
    {u"CODESUBSTITUTION", true,
     u"PRODUKTTYP 1, CODE1 2-7, AKTION 8, CODE2 9-14, CODESCH2 15-20, CODESCH3 21-26"},
    {u"BASECURVE", false,
     u"CODEGRUNDGLAS 1-6, DURCHMESSER 7-10, ELLIPTISCH 11, STHS_VON 12-16, STHS_BIS 17-21, ZYL_VON 22-25, "
     u"ZYL_BIS 26-29, ZYLWIRK_VON 30-32, ZYLWIRK_BIS 33-35, BASISKURVE 36-39"},
    {u"ORDEROPTIONSRANGE", false,
     u"PRODUKTTYP 1, CODEGRUNDGLAS 2-7, FELDTYP 8-11, MIN 12-19, MAX 20-27, STUFE 28-35"},
    {u"ORDEROPTIONSNAMES", false, u"FELDTYP 1-4, BEZKURZ 5-19, BEZLANG 20-59"},
};

// Splits at exactly ", " and then at single blanks, so a layout text with other spacing would be
// misread. The positions come from the text, but whether a column is a number comes from the
// schema.
QList<LensDataColumn> parseLayout(const QString &table, const char16_t *text)
{
    const TableSchema &schema = Schema::Columns(SchemaDatabase::LensCatalogue, table);
    QList<LensDataColumn> columns;
    for (const QString &item : QString::fromUtf16(text).split(u", "_s)) {
        const QStringList words = item.split(u' ');
        LensDataColumn column;
        column.name = words.at(0);
        const QStringList range = words.at(1).split(u'-');
        column.first = range.at(0).toInt();
        // A single position has no second part, so "ELLIPTISCH 11" becomes first 11 and last 11.
        column.last = range.value(1, range.at(0)).toInt();
        column.zeroPadded = words.value(2) == u"pad"_s;
        column.emptyAsZero = words.value(2) == u"zero"_s;
        const TStrucDBRecord *field = Schema::FindColumn(schema, column.name);
        // A column that the schema does not know is treated as text, so its content is never
        // checked for being a number.
        column.integer = field && field->Feldtyp == u"INTEGER"_s;
        columns.append(column);
    }
    return columns;
}

// Built once and not changed afterwards; byName holds indexes into tables, under upper-case names.
struct Layouts
{
    QList<LensDataTable> tables;
    QHash<QString, int> byName;
    // Each text keeps a %1 at its end, which the getters replace by the part for the data-set id
    // or by nothing.
    QHash<QString, QString> heads;        // by table, without data-set id
    QHash<QString, QString> placeholders; // by table, without data-set id

    Layouts()
    {
        for (const LayoutText &layout : kLayouts) {
            LensDataTable table;
            table.name = QString::fromUtf16(layout.name);
            table.fileName = table.name + u".DAT"_s;
            table.required = layout.required;
            table.columns = parseLayout(table.name, layout.columns);
            // codeEnd is the shortest length a line may have. It is the end of the first column
            // whose name starts with CODE, or of the very first column if there is none: 7 for
            // OECODES (CODEGRUNDGLAS 2-7), 4 for ORDEROPTIONSNAMES (FELDTYP 1-4).
            table.codeEnd = table.columns.first().last;
            for (const LensDataColumn &column : std::as_const(table.columns)) {
                if (column.name.startsWith(u"CODE"_s)) {
                    table.codeEnd = column.last;
                    break;
                }
            }
            byName.insert(table.name.toUpper(), int(tables.size()));
            tables.append(table);

            QStringList names;
            for (const LensDataColumn &column : table.columns)
                names.append(column.name);
            heads.insert(table.name, u"INSERT INTO "_s + table.name + u" ("_s + names.join(u',') + u"%1) VALUES \n"_s);
            placeholders.insert(table.name, u"("_s + QStringList(names.size(), u"?"_s).join(u',') + u"%1)"_s);
        }
    }
};

const Layouts &layouts()
{
    // A function-local static is set up at the first call, also when several threads arrive
    // together, and it lives until the program ends. The table pointers handed out by
    // FindLensDataTable() rely on that.
    static const Layouts data;
    return data;
}

// Blanks and control characters come off the ends of a field; what stays
// must be text of the code page.
bool hasControlCharacter(QStringView value)
{
    for (const QChar ch : value) {
        const char16_t u = ch.unicode();
        // field() trims only characters up to 0x20, so one from 0x7F to 0x9F is refused at the
        // ends of a field as well as inside it.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

// A whole number as the files write it: an optional sign and digits.
bool readWholeNumber(QStringView text, qint64 *value)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    // A sign without digits is refused. At most nine digits are taken, so the largest result,
    // 999999999, also fits a 32-bit integer; leading zeros count towards the nine.
    if (pos == text.size() || text.size() - pos > 9)
        return false;
    qint64 number = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t digit = text[pos].unicode();
        if (digit < u'0' || digit > u'9')
            return false;
        // "-0600" runs through 0, 6, 60 and 600 and ends as -600. A blank between the digits is
        // refused like a letter, and value is written only once the whole text has been read.
        number = number * 10 + (digit - u'0');
    }
    *value = negative ? -number : number;
    return true;
}

// The text at the column's positions without blanks and control characters
// at either end; empty where the line ends before it.
QStringView field(QStringView line, const LensDataColumn &column)
{
    // The result is a view into the line, so the line's text must outlive it.
    if (column.first > line.size())
        return {};
    // A line that ends inside the column gives the part that is there: for 7-46 and a line of 20
    // characters, 14 characters from index 6.
    QStringView value = line.sliced(column.first - 1, std::min<qsizetype>(column.last, line.size()) - column.first + 1);
    while (!value.isEmpty() && value.front().unicode() <= 0x20)
        value = value.sliced(1);
    while (!value.isEmpty() && value.back().unicode() <= 0x20)
        value.chop(1);
    return value;
}

bool isPriceColumn(const QString &name)
{
    // The length and the digit keep out names that merely begin alike, such as PREISSCHINKL in
    // LENSRANGE, which must keep its value.
    return name.size() == 6 && name.startsWith(u"PREIS"_s) && name[5] >= u'1' && name[5] <= u'5';
}

// The products of one partner that an export-master installation "4600"
// also offers under codes of its own.
struct RemappedProduct
{
    // Each code must have exactly six characters, since it replaces positions 1-6 of a line. code2
    // and name2 are null where a product gets only one extra row.
    const char16_t *source;
    const char16_t *code1;
    const char16_t *name1;
    const char16_t *code2;
    const char16_t *name2;
};

const RemappedProduct kRemap[] = {
    {u"000912", u"900010", u"JOX 1.5 CR", nullptr, nullptr},
    {u"000913", u"900020", u"JOX 1.5 CR TH", nullptr, nullptr},
    {u"000901", u"900030", u"JOX 1.5 CR HSC", nullptr, nullptr},
    {u"000930", u"900040", u"JOX 1.6 CR HC", u"900050", u"JOX 1.6 CR HSC"},
    {u"000926", u"900060", u"JOX TRANS VII 1.5 BROWN HC", u"900080", u"JOX TRANS VII 1.5 BROWN HSC"},
    {u"000927", u"900070", u"JOX TRANS VII 1.5 GREY HC", u"900090", u"JOX TRANS VII 1.5 GREY HSC"},
    {u"000928", u"900100", u"JOX TRANS VII 1.5 BROWN HXC", nullptr, nullptr},
    {u"000929", u"900110", u"JOX TRANS VII 1.5 GREY HXC", nullptr, nullptr},
};

const QString kRemapMaster = u"4600"_s;

const RemappedProduct *remapOf(const QString &line)
{
    // Compares the six characters as they stand on the line, before cutRow() pads the code with
    // zeros.
    const QString code = line.left(6);
    for (const RemappedProduct &product : kRemap) {
        if (code == QStringView(product.source))
            return &product;
    }
    return nullptr;
}

// The line of a remapped product under its new code.
QString remappedLine(const QString &table, const QString &line, const QString &code, const QString &name)
{
    // The name has to fill 40 positions (7-46), so that the rest, from position 47 on, stays where
    // the layout expects it.
    if (table == u"LENSTYPE"_s)
        return code + PadRight(name, 40) + line.mid(46);
    if (table == u"LENSRANGE"_s && code == u"900040"_s) {
        // this product is offered in two diameters, each in its own sphere range
        const QString diameter = line.mid(6, 2);
        // The inserted text covers positions 7-21: diameter 65 with three blanks, then STHS_VON
        // +0025 and STHS_BIS +0400. The line goes on unchanged at position 22. Any other diameter
        // than these two keeps its own range, as does 900050, the second code of the same source.
        if (diameter == u"65"_s)
            return code + u"65   +0025+0400"_s + line.mid(21);
        if (diameter == u"75"_s)
            return code + u"75   -0600+0000"_s + line.mid(21);
    }
    return code + line.mid(6);
}

// A combination of one specific first coating with one specific colour is
// stored with availability "2".
QString applyCombinationRule(const QString &line)
{
    // Looks at LIEFERBARKEIT (position 7), CODESCH1 (8-13) and CODEFARBE (26-28). Only a field
    // full of asterisks counts as unspecific; one that is blank passes the test.
    if (line.mid(6, 1) == u"1"_s && line.mid(7, 6) != u"******"_s && line.mid(25, 3) != u"***"_s) {
        QString changed = line;
        changed[6] = u'2';
        return changed;
    }
    return line;
}

// Cuts the line into the fields of one row; a value that is not the file's
// text as it stands (padded, "0", quotation marks replaced) is kept in
// changed, whose entry per column is reused from line to line.
bool cutRow(const LensDataTable &table, bool pricesAsZero, QStringView line, std::vector<LensDataField> &fields,
            std::vector<QString> &changed, QString *error)
{
    const QList<LensDataColumn> &columns = table.columns;
    fields.clear();
    // Only the code has to be complete. Columns after it may be cut short or absent and then count
    // as empty, so a line without its trailing blanks is accepted.
    if (line.size() < table.codeEnd) {
        *error = u"the line ends after %1 characters, inside the record's code (positions 1-%2)"_s.arg(line.size())
                     .arg(table.codeEnd);
        return false;
    }
    // Sized before the first view is taken. The entries are overwritten with each line, which ends
    // the life of the fields cut from the line before.
    changed.resize(size_t(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const LensDataColumn &column = columns[i];
        QString &own = changed[size_t(i)];
        QStringView value = field(line, column);
        // "912" becomes "000912", and an empty code becomes "000000".
        if (column.zeroPadded && value.size() < 6) {
            own = QString(6 - value.size(), u'0').append(value);
            value = own;
        }
        // Comes before the checks below, so with prices as zero the file's price is dropped unread
        // and even a damaged one does not refuse the line.
        if ((column.emptyAsZero && value.isEmpty()) || (pricesAsZero && isPriceColumn(column.name))) {
            own = u"0"_s;
            value = own;
        }
        if (value.contains(QChar(0x201A))) {
            // toString() makes a copy first, because value may already be a view into own after
            // the padding. The blank is put in after the trimming, so one at the end of a text
            // stays.
            own = value.toString().replace(QChar(0x201A), u' ');
            value = own;
        }
        if (hasControlCharacter(value)) {
            *error = u"the field %1 (positions %2-%3) holds a byte that is no text"_s.arg(column.name)
                         .arg(column.first)
                         .arg(column.last);
            return false;
        }
        LensDataField cut;
        // An empty text field stays Text without characters; only an empty field of an integer
        // column becomes Null.
        if (!column.integer) {
            cut.kind = LensDataField::Kind::Text;
            cut.text = value;
        } else if (value.isEmpty()) {
            cut.kind = LensDataField::Kind::Null;
        } else if (readWholeNumber(value, &cut.number)) {
            cut.kind = LensDataField::Kind::Integer;
        } else {
            *error = u"the field %1 (positions %2-%3) holds \"%4\", which is not a whole number"_s.arg(column.name)
                         .arg(column.first)
                         .arg(column.last)
                         .arg(value);
            return false;
        }
        fields.push_back(cut);
    }
    return true;
}

// Copies the texts, so the list stays valid after the line and the cutter are gone. One entry is
// added per field, Null included, because the values must match the placeholders by position.
QVariantList toValues(const std::vector<LensDataField> &fields, const QString &sf6Id)
{
    QVariantList values;
    values.reserve(qsizetype(fields.size()) + 1);
    for (const LensDataField &field : fields) {
        switch (field.kind) {
        case LensDataField::Kind::Text: values.append(field.text.toString()); break;
        case LensDataField::Kind::Integer: values.append(field.number); break;
        case LensDataField::Kind::Null: values.append(QVariant()); break;
        }
    }
    if (!sf6Id.isEmpty())
        values.append(sf6Id);
    return values;
}

// In these four tables the product code stands at positions 1-6, where remappedLine() overwrites
// it. OPTIONSPRICE has it at 7-12 and so cannot simply be added here.
bool isRemappedTable(const QString &name)
{
    return name == u"LENSTYPE"_s || name == u"LENSRANGE"_s || name == u"LENSPRICE"_s || name == u"COMBINATION"_s;
}

// HEAD has no row form here: the statement and row functions return an empty result for it, as for
// an unknown table. A null table is accepted.
bool isHeadTable(const LensDataTable *table)
{
    return table && table->name == u"HEAD"_s;
}

} // namespace

// The tables come in the order of kLayouts, HEAD first.
const QList<LensDataTable> &LensDataTables()
{
    return layouts().tables;
}

// Ignores upper and lower case and returns null for an unknown name. The pointer refers to the
// shared tables and must not be deleted.
const LensDataTable *FindLensDataTable(const QString &name)
{
    const auto found = layouts().byName.find(name.toUpper());
    return found == layouts().byName.end() ? nullptr : &layouts().tables[found.value()];
}

// An empty line counts as blank, and so does one holding only tabs or other control characters up
// to 0x20.
bool IsBlankLensDataLine(const QString &line)
{
    for (const QChar ch : line) {
        if (ch.unicode() > 0x20)
            return false;
    }
    return true;
}

// For PRODUCTGROUP with an id this gives "INSERT INTO PRODUCTGROUP
// (PRODUKTTYP,CODEGRUNDGLAS,PRODUKTGRUPPENNAME,SF6ID) VALUES " and a line break; the rows have to
// follow. The id itself does not enter the text.
QString GetLensDataInsertHead(const QString &table, const QString &sf6Id)
{
    const LensDataTable *layout = FindLensDataTable(table);
    if (!layout || isHeadTable(layout))
        return {};
    return layouts().heads.value(layout->name).arg(sf6Id.isEmpty() ? QString() : u",SF6ID"_s);
}

// One group per row, matching the head made with the same arguments: "(?,?,?,?)" for PRODUCTGROUP
// with an id, "(?,?,?)" without.
QString LensDataRowPlaceholders(const QString &table, const QString &sf6Id)
{
    const LensDataTable *layout = FindLensDataTable(table);
    if (!layout || isHeadTable(layout))
        return {};
    return layouts().placeholders.value(layout->name).arg(sf6Id.isEmpty() ? QString() : u",?"_s);
}

// Builds a new cutter for each call. After a refused line error is set and the values are empty;
// for HEAD or an unknown table both are empty, so a caller cannot tell that case from the error
// text.
LensDataRows LensDataLineToValues(const QString &table, const QString &sf6Id, const QString &exportMaster,
                                  const QString &line)
{
    LensDataRows rows;
    const LensDataTable *layout = FindLensDataTable(table);
    if (!layout || isHeadTable(layout))
        return rows;
    LensDataLineCutter cutter(*layout, exportMaster);
    if (!cutter.cut(line, &rows.error))
        return rows;
    // Three targets are enough, because a product has at most two extra codes.
    QVariantList *targets[] = {&rows.values, &rows.extraRow1, &rows.extraRow2};
    for (int i = 0; i < cutter.rowCount(); ++i) {
        // An extra row that could not be cut still takes up its index but has no fields; it is
        // left out here.
        if (!cutter.row(i).empty())
            *targets[i] = toValues(cutter.row(i), sf6Id);
    }
    return rows;
}

// Settles once per table what depends on its name. Any export-master id sets the prices to zero,
// but only "4600" adds the extra rows.
LensDataLineCutter::LensDataLineCutter(const LensDataTable &table, const QString &exportMaster)
    : m_table(table)
    , m_pricesAsZero(!exportMaster.isEmpty() && (table.name == u"LENSPRICE"_s || table.name == u"OPTIONSPRICE"_s))
    , m_remap(exportMaster == kRemapMaster && isRemappedTable(table.name))
    , m_combination(table.name == u"COMBINATION"_s)
{
}

// The fields are views into line and into the cutter's own strings, so line must stay alive and
// unchanged while they are used, and the next cut() replaces them. False means the line itself was
// refused; no row is counted then.
bool LensDataLineCutter::cut(const QString &line, QString *error)
{
    m_rows = 0;
    // m_lines[0] keeps the changed combination alive for the views; for other tables the caller's
    // line is used without a copy.
    const QString &source = m_combination ? (m_lines[0] = applyCombinationRule(line)) : line;
    if (!cutRow(m_table, m_pricesAsZero, source, m_fields[0], m_changed[0], error))
        return false;
    m_rows = 1;
    if (!m_remap)
        return true;
    // A LENSRANGE line of 000930 with diameter 65 ends as three rows: 000930 as read, 900040 with
    // the range 25 to 400, and 900050 with the range of the line.
    const RemappedProduct *product = remapOf(line);
    if (!product)
        return true;
    // new codes are no source codes, so these lines make no rows of their own
    const auto addRow = [&](const char16_t *code, const char16_t *productName) {
        QString &extra = m_lines[m_rows];
        // Starts from the line as read, so a combination needs its rule applied again to the new
        // line.
        extra = remappedLine(m_table.name, line, QString::fromUtf16(code), QString::fromUtf16(productName));
        if (m_combination)
            extra = applyCombinationRule(extra);
        QString ignored;
        // A failure here does not refuse the line, whose own row is already cut. cutRow() may stop
        // with some fields filled, so they are cleared to mark the row as absent.
        if (!cutRow(m_table, m_pricesAsZero, extra, m_fields[m_rows], m_changed[m_rows], &ignored))
            m_fields[m_rows].clear();
        ++m_rows;
    };
    addRow(product->code1, product->name1);
    if (product->code2)
        addRow(product->code2, product->name2);
    return true;
}

// There is no minimum length as in cutRow(): a line that is too short gives an empty name or value
// and no error.
LensDataHeadLine LensDataHeadLineValues(const QString &line, bool valueAsItStands)
{
    LensDataHeadLine head;
    const LensDataTable *layout = FindLensDataTable(u"HEAD"_s);
    const LensDataColumn &valueColumn = layout->columns[1];
    head.name = field(line, layout->columns[0]).toString();
    // Cut and trimmed first in either mode, because the check for control characters looks at the
    // trimmed value. As it stands, the value is then taken again from positions 31-230, at most
    // 200 characters.
    head.value = field(line, valueColumn).toString();
    if (hasControlCharacter(head.name) || hasControlCharacter(head.value))
        head.error = u"the line holds a byte that is no text"_s;
    else if (valueAsItStands)
        head.value = line.mid(valueColumn.first - 1, valueColumn.last - valueColumn.first + 1);
    return head;
}
