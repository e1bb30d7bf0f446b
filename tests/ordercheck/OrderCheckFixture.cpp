/*
 * Builds small lens catalogues as archives of fixed-width table files, imports them into scratch
 * databases and sets up the global program settings the tests run under. The helpers at the top
 * write single table rows, and the two file functions collect them into the entries of an archive.
 * OrderCheckCatalogue creates the databases and sends the archives through the real import, so the
 * tests see data as the program would store it. One catalogue per engine is shared between tests
 * until releaseSharedCatalogues, whereas CheckSettings sets the Init globals in its constructor
 * and takes most of them back in its destructor.
 */
#include "OrderCheckFixture.h"

#include "Cp1252.h"
#include "DbStructure.h"
#include "Init.h"
#include "LensDataImport.h"
#include "LensDataLines.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "TanTables.h"
#include "Translations.h"

#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using Fields = std::initializer_list<std::pair<const char *, QByteArray>>;

// A line of a table file: each value at its column's positions, cut to the
// column's width.
QByteArray line(const char *table, Fields fields)
{
    // The positions come from the same table description that LensDataLines offers, so a changed
    // layout needs no change to the rows here. A misspelt table or column name throws instead of
    // giving a row with a value missing.
    const LensDataTable *layout = FindLensDataTable(QString::fromLatin1(table));
    if (!layout)
        throw std::logic_error(std::string("no table ") + table);
    QByteArray text;
    for (const auto &[name, value] : fields) {
        const LensDataColumn *column = nullptr;
        for (const LensDataColumn &c : layout->columns)
            if (c.name == QLatin1String(name))
                column = &c;
        if (!column)
            throw std::logic_error(std::string("no column ") + name);
        // Positions count from 1 and include both ends: a column from 7 to 10 is four bytes wide
        // and starts at index 6.
        const QByteArray cut = value.left(column->last - column->first + 1);
        // Growing the row only as far as the column needs lets the fields come in any order and
        // leaves blanks in the gaps. Nothing is added behind the last column named, so a row can
        // be shorter than the table's full width.
        if (text.size() < column->last)
            text.append(QByteArray(column->last - text.size(), ' '));
        // Replaces as many bytes as it writes, so the row keeps its length. A value shorter than
        // its column stands at the left with blanks behind it; one that belongs at the right must
        // bring its own leading blanks, as "  10" does.
        text.replace(column->first - 1, cut.size(), cut);
    }
    return text;
}

// Ends every row with CR LF, the last one included.
QByteArray lines(std::initializer_list<QByteArray> items)
{
    QByteArray text;
    for (const QByteArray &item : items)
        text += item + "\r\n";
    return text;
}

// A HEAD table of one row that carries the kind of catalogue: the lens catalogue and the
// complete-frame sets pass different ones.
QByteArray head(const QByteArray &kind)
{
    return lines({ line("HEAD", { { "FELDNAME", "Software-id" }, { "FELDWERT", kind } }) });
}

// The code goes in as given, with no padding: "   101" and "000101" are different bytes in the
// file, and the catalogue uses both spellings for one product.
QByteArray lensType(const QByteArray &code, const QByteArray &name, const QByteArray &material)
{
    return line("LENSTYPE", { { "CODEGRUNDGLAS", code }, { "BEZEICHNUNG", name }, { "MATERIAL", material } });
}

// sphere ends, cylinder range, shifts, addition range, the two step codes
QByteArray range(const QByteArray &code, const QByteArray &diameter, int sphereFrom, int sphereTo, int cylFrom,
    int cylTo, int shiftFrom, int shiftTo, int addFrom, int addTo, int steps, const QByteArray &stock = "0")
{
    // Powers are passed as hundredths, so -600 is a sphere of -6.00 and 75 an addition of 0.75.
    const auto n = [](int value) { return QByteArray::number(value); };
    // The one steps argument fills both the sphere and the cylinder step column.
    return line("LENSRANGE",
        { { "CODEGRUNDGLAS", code }, { "DURCHMESSER", diameter }, { "STHS_VON", n(sphereFrom) },
            { "STHS_BIS", n(sphereTo) }, { "ZYL_VON", n(cylFrom) }, { "ZYL_BIS", n(cylTo) },
            { "ZYLWIRK_VON", n(shiftFrom) }, { "ZYLWIRK_BIS", n(shiftTo) }, { "ADD_VON", n(addFrom) },
            { "ADD_BIS", n(addTo) }, { "LAGERGLAS", stock }, { "SPH_STUFE", n(steps) }, { "ZYL_STUFE", n(steps) } });
}

// materials as four digits (SILIKAT, KUNSTSTOFF, POLYCARBONAT, TRIVEX); the
// kind columns are "0" unless named
QByteArray option(const QByteArray &code, const QByteArray &name, const QByteArray &materials, Fields flags,
    const QByteArray &group = QByteArray(), bool blankFlags = false)
{
    // Text columns are written first; the single-character columns are then set in place inside
    // the finished row.
    QByteArray text = line("OPTIONS", { { "CODESCHICHT", code }, { "BEZEICHNUNG", name }, { "GRUPPENNAME", group } });
    const char *materialColumns[] = { "SILIKAT", "KUNSTSTOFF", "POLYCARBONAT", "TRIVEX" };
    const char *kindColumns[] = { "ET", "FARBE", "HARTSCHICHT", "CLEANSCHICHT", "UVSCHICHT", "VERSPIEGELUNG",
        "ENDRANDUNG", "BASENAENDERUNG" };
    // Needs no check for null, because line() has just found the same table or thrown.
    const LensDataTable *layout = FindLensDataTable(u"OPTIONS"_s);
    // Overwrites one byte at the column's first position and does not lengthen the row, so the
    // position must lie inside what line() returned. Unlike line(), it passes over an unknown
    // column name without an error.
    const auto put = [&](const char *column, char value) {
        for (const LensDataColumn &c : layout->columns)
            if (c.name == QLatin1String(column))
                text[c.first - 1] = value;
    };
    // Reads four digits, so a shorter materials string is not allowed. "0100" sets KUNSTSTOFF to 1
    // and the other three to 0.
    for (int i = 0; i < 4; ++i)
        put(materialColumns[i], materials.at(i));
    // With blankFlags the kind columns stay blank instead of "0", which gives NU0001 a row with no
    // kind stated at all.
    if (!blankFlags)
        for (const char *column : kindColumns)
            put(column, '0');
    // Must follow the zeros, which would otherwise overwrite the named kinds. Only the first
    // character of each value is used.
    for (const auto &[column, value] : flags)
        put(column, value.at(0));
    return text;
}

// The coating is the code of the option the colour belongs to; nothing here checks that such an
// option exists.
QByteArray colour(const QByteArray &code, const QByteArray &coating, const QByteArray &name)
{
    return line("OPTIONSCOLOR", { { "CODEFARBE", code }, { "CODESCHICHT", coating }, { "BEZEICHNUNG", name } });
}

// Unused places are filled with asterisks to the width of the code, six for an option and three
// for a colour. The third option place is unused in every row.
QByteArray combination(const QByteArray &lens, char availability, const QByteArray &option1,
    const QByteArray &option2 = "******", const QByteArray &colourCode = "***")
{
    return line("COMBINATION",
        { { "CODEGRUNDGLAS", lens }, { "LIEFERBARKEIT", QByteArray(1, availability) }, { "CODESCH1", option1 },
            { "CODESCH2", option2 }, { "CODESCH3", "******" }, { "CODEFARBE", colourCode } });
}

// Adds an empty file for each required table the entries lack, so a catalogue need only spell out
// the tables its tests use. Tables that are not required stay absent, and entries already there
// keep their content and order.
ZipEntries withEmptyTables(ZipEntries entries)
{
    for (const LensDataTable &table : LensDataTables()) {
        bool present = false;
        for (const auto &entry : std::as_const(entries))
            present = present || entry.first == table.fileName.toLatin1();
        if (!present && table.required)
            entries.append({ table.fileName.toLatin1(), QByteArray() });
    }
    return entries;
}

} // namespace

// Each product code stands for a situation of its own, so a row can usually be changed by looking
// at the tests of that code alone. Row order is part of the data: the first of two rows counts in
// several tables, and diameters are expected in the order of their ranges.
ZipEntries lensCatalogueFiles()
{
    ZipEntries files;
    files.append({ "HEAD.DAT", head("ZK4-STD") });
    // Names are single bytes of the Windows code page, \xE4 being an a with umlaut. Two literals
    // are split after the escape because the next letter, b or c, is a hexadecimal digit and would
    // be read as part of it.
    files.append({ "LENSTYPE.DAT",
        lines({
            lensType("   101", "Einst\xE4rken 1.5", "2"),
            lensType("000102", "Gleitsicht 1.6", "1"),
            lensType("000103", "Minus Spezial", "2"),
            lensType("000104", "Einst\xE4rken Paare", "2"),
            lensType("000105", "Einst\xE4rken Pflicht", "2"),
            lensType("000106", "Sport Wrap", "3"),
            lensType("000107", "Material unbekannt", "9"),
            lensType("00010A",
                "Gro\xDF"
                "buchstabe",
                "2"),
            lensType("000110", "Durchmesser", "2"),
            lensType("000111",
                "L\xFC"
                "ckenhaft",
                "2"),
            lensType("000112", "Schmal", "2"),
            // twice: the first row counts
            lensType("000108", "Doppelt Silikat", "1"),
            lensType("000108", "Doppelt Kunststoff", "2"),
        }) });
    // For 000101 the two ranges of 65 differ at the lower end. With sphere -6.50 and cylinder 0.50
    // the first keeps its end at -6.00, as that end has shift 0, and does not fit; the second
    // moves it to -6.50 and does. The diameter search therefore expects 65 once.
    files.append({ "LENSRANGE.DAT",
        lines({
            range("   101", "70  ", -600, 400, 0, 400, 0, 0, 0, 0, 4),
            range("000101", "60  ", -800, 600, 0, 200, 0, 0, 0, 0, 4),
            // the ends written from the top, each shift staying with its end
            range("000101", "65  ", 400, -600, 0, 400, 100, 0, 0, 0, 4),
            range("000101", "65  ", -600, 400, 0, 400, 100, 100, 0, 0, 4),
            // the first range once more: one range
            range("000101", "70  ", -600, 400, 0, 400, 0, 0, 0, 0, 4, "1"),
            range("000101", "55  ", -200, 200, 0, 0, 0, 0, 0, 0, 4),
            range("000102", "70  ", -400, 400, 0, 200, 0, 0, 75, 350, 4),
            range("000102", "65  ", -400, 400, 0, 200, 0, 0, 75, 350, 4),
            // an upper end that the cylinder makes negative
            range("000103", "60  ", -800, -100, 0, 200, 0, 50, 0, 0, 2),
            range("000103", "65  ", -800, -200, 0, 200, 0, 0, 0, 0, 2),
            range("000104", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000105", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000106", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000107", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("00010A", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            // diameters delivered out of their order, "70" with two ranges
            range("000110", "75  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000110", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000110", "70  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000110", "60  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            range("000110", "70  ", -1000, 1000, 0, 300, 0, 0, 0, 0, 4),
            range("000112", "65  ", -100, 100, 0, 100, 0, 0, 0, 0, 4),
            range("000108", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            // ranges of a code the lens types lack
            range("000113", "65  ", -1000, 1000, 0, 400, 0, 0, 0, 0, 4),
            // blank (NULL) shifts, cylinder, addition and steps
            line("LENSRANGE",
                { { "CODEGRUNDGLAS", "000111" }, { "DURCHMESSER", "65  " }, { "STHS_VON", "-400" },
                    { "STHS_BIS", "400" } }),
        }) });
    // The two tints differ in material: TI0001 has only the KUNSTSTOFF digit and TI0002 only the
    // SILIKAT digit, while the other options have all four. AR0001 and AR0002 share a group name.
    files.append({ "OPTIONS.DAT",
        lines({
            option("HC0001", "Hartschicht", "1111", { { "HARTSCHICHT", "1" } }),
            option("AR0001", "Entspiegelung", "1111", { { "VERSPIEGELUNG", "1" } }, "Entspiegelung"),
            option("AR0002", "Superentspiegelung", "1111", { { "VERSPIEGELUNG", "1" } }, "Entspiegelung"),
            option("TI0001", "T\xF6nung", "0100", { { "FARBE", "1" } }),
            option("TI0002", "T\xF6nung Silikat", "1000", { { "FARBE", "1" } }),
            option("290120", "Blaulichtfilter", "1111", { { "UVSCHICHT", "1" } }),
            option("ED0001", "Randung", "1111", { { "ENDRANDUNG", "2" } }),
            option("BC0001", "Basiskurve", "1111", { { "BASENAENDERUNG", "1" } }),
            option("CL0001", "Clean", "1111", { { "CLEANSCHICHT", "1" } }),
            option("NU0001", "Ohne Kennzeichen", "1111", {}, QByteArray(), true),
        }) });
    // X01 belongs to an option code that OPTIONS.DAT does not contain, and K01 to a base-curve
    // option instead of a tint.
    files.append({ "OPTIONSCOLOR.DAT",
        lines({
            colour("B01", "TI0001", "Braun"),
            colour("G01", "TI0002", "Grau"),
            colour("B02", "TI0001", "Braun hell"),
            colour("X01", "ZZ0009", "Phantom"),
            colour("K01", "BC0001", "Kontrast"),
        }) });
    // The first row spells the product with blanks and the following ones with zeros. Some
    // products, such as 000102 and 000110, have no row at all. The last row gives 000108 a tint
    // for KUNSTSTOFF only, although the first of its two lens types is the one named Silikat.
    files.append({ "COMBINATION.DAT",
        lines({
            combination("   101", '1', "HC0001"),
            combination("000101", '1', "AR0001"),
            combination("000101", '1', "AR0002"),
            combination("000101", '1', "TI0001"),
            combination("000101", '1', "290120"),
            combination("000101", '1', "ED0001"),
            combination("000101", '1', "NU0001"),
            combination("000101", '0', "AR0002", "HC0001"),
            combination("000101", '0', "HC0001", "******", "B02"),
            combination("000101", '0', "BC0001"),
            combination("000104", '1', "HC0001"),
            combination("000104", '1', "AR0001"),
            combination("000104", '1', "TI0001"),
            combination("000104", '1', "CL0001"),
            combination("000104", '2', "AR0001", "HC0001"),
            // a second pair of the same option: only the first counts
            combination("000104", '2', "AR0001", "CL0001"),
            combination("000104", '2', "TI0001", "******", "B01"),
            combination("000104", '2', "CL0001", "******", "B02"),
            combination("000105", '2', "AR0001"),
            combination("000105", '2', "AR0002"),
            combination("000105", '2', "TI0001"),
            combination("000105", '2', "NU0001"),
            combination("000105", '1', "HC0001"),
            combination("000106", '1', "HC0001"),
            combination("000108", '1', "TI0001"),
        }) });
    // All rows belong to 000102. Fields 10, 22 and 65 stand under product type 0, field 31 under
    // type 1.
    files.append({ "ORDEROPTIONS.DAT",
        lines({
            line("ORDEROPTIONS",
                { { "PRODUKTTYP", "0" }, { "CODEGRUNDGLAS", "000102" }, { "FELDTYP", "  10" }, { "PRIORITAET", "1" } }),
            line("ORDEROPTIONS",
                { { "PRODUKTTYP", "0" }, { "CODEGRUNDGLAS", "000102" }, { "FELDTYP", "  22" }, { "PRIORITAET", "1" } }),
            line("ORDEROPTIONS",
                { { "PRODUKTTYP", "0" }, { "CODEGRUNDGLAS", "000102" }, { "FELDTYP", "  65" }, { "PRIORITAET", "1" } }),
            line("ORDEROPTIONS",
                { { "PRODUKTTYP", "1" }, { "CODEGRUNDGLAS", "000102" }, { "FELDTYP", "  31" }, { "PRIORITAET", "1" } }),
        }) });
    // Product, product type and step are the same for every range, so a row differs only in its
    // field and limits.
    const auto orderRange = [](const QByteArray &field, const QByteArray &min, const QByteArray &max) {
        return line("ORDEROPTIONSRANGE",
            { { "PRODUKTTYP", "0" }, { "CODEGRUNDGLAS", "000102" }, { "FELDTYP", field }, { "MIN", min },
                { "MAX", max }, { "STUFE", "10" } });
    };
    // Only the fields of product type 0 get limits; field 31 has none.
    files.append({ "ORDEROPTIONSRANGE.DAT",
        lines({
            orderRange("  10", "1200", "1600"),
            orderRange("  22", "2500", "4000"),
            orderRange("  65", "0", "300"),
            // a second row of the same field does not count
            orderRange("  10", "0", "9999"),
        }) });
    // Comes after the last append, or a table added later would be in the archive twice, once
    // empty.
    return withEmptyTables(files);
}

// Gives the tables of one complete-frame data set. Product 000201 is in both sets with different
// diameters, 70 and 60 in CF1 against 85 in the other, so a search that mixes up the sets returns
// a wrong diameter. Any name but CF1 gives the second set.
ZipEntries completeFrameFiles(const QByteArray &set)
{
    ZipEntries files;
    files.append({ "HEAD.DAT", head("QXD-TQV") });
    if (set == "CF1") {
        // 000101 is a code of the lens catalogue too, here with another name and 80 as its only
        // diameter, so a lookup in the wrong database shows in the result.
        files.append({ "LENSTYPE.DAT",
            lines({ lensType("000201", "KB Einst\xE4rken", "2"), lensType("000202", "KB Gleitsicht", "2"),
                lensType("000101", "KB Kopie", "2") }) });
        files.append({ "LENSRANGE.DAT",
            lines({ range("000201", "70  ", -600, 400, 0, 200, 0, 0, 0, 0, 4),
                range("000201", "60  ", -600, 400, 0, 200, 0, 0, 0, 0, 4),
                range("000202", "65  ", -600, 400, 0, 200, 0, 0, 0, 0, 4),
                range("000101", "80  ", -600, 400, 0, 200, 0, 0, 0, 0, 4) }) });
        files.append({ "OPTIONS.DAT",
            lines({ option("HC0001", "Hartschicht KB", "1111", { { "HARTSCHICHT", "1" } }),
                option("BC0001", "Basiskurve KB", "1111", { { "BASENAENDERUNG", "1" } }),
                option("ED0001", "Randung KB", "1111", { { "ENDRANDUNG", "2" } }) }) });
        files.append({ "COMBINATION.DAT",
            lines({ combination("000201", '1', "HC0001"), combination("000201", '1', "BC0001"),
                combination("000201", '1', "ED0001"), combination("000202", '1', "HC0001"),
                combination("000101", '1', "HC0001") }) });
        files.append({ "INFORMATION.DAT",
            lines({ line("INFORMATION",
                { { "PRODUKTTYP", "0" }, { "CODEGRUNDGLAS", "000202" }, { "INFOTYP", "82" }, { "ZEILENNUMMER", "1" },
                    { "INFORMATION", "Sportglas" } }) }) });
    } else {
        files.append({ "LENSTYPE.DAT", lines({ lensType("000201", "KB Zwei", "2") }) });
        files.append({ "LENSRANGE.DAT", lines({ range("000201", "85  ", -600, 400, 0, 200, 0, 0, 0, 0, 4) }) });
        files.append(
            { "OPTIONS.DAT", lines({ option("BC0001", "Basiskurve Zwei", "1111", { { "BASENAENDERUNG", "1" } }) }) });
        // a combination of another data set: the base-curve check joins it
        // with the options of the order's set
        files.append({ "COMBINATION.DAT", lines({ combination("000202", '1', "BC0001") }) });
    }
    return withEmptyTables(files);
}

// Leaves the databases ready for the tests or throws; a catalogue that is only partly imported is
// never handed out.
OrderCheckCatalogue::OrderCheckCatalogue(DbEngine engine)
    : scratch(engine)
{
    orders = scratch.open(u"ZK4CONNECT"_s);
    auto oldLensData = scratch.open(u"LENSDATA"_s);
    lens = scratch.open(u"LENSDATA6"_s);
    frame = scratch.open(u"LENSDATAKB6"_s);
    // Runs on all four databases before the first import. The old lens data is opened for this
    // call alone and not kept as a member.
    CheckDBStruct(*orders, *oldLensData, *lens, *frame);

    const auto import = [&](const QString &name, const ZipEntries &files, DbConnection &target, const QString &set) {
        const QString archive = scratch.folder() + u'/' + name;
        writeZip(archive, files);
        QString error;
        LensDataImportOptions options;
        // Both frame sets go into the same database one after the other, and this name keeps their
        // rows apart. It is empty for the lens catalogue, which has no sets.
        options.sf6Id = set;
        // A failed import throws with the importer's own message, so the tests do not go on with
        // empty tables and fail for reasons hard to trace.
        if (!ImportLensDataZip(archive, target, options, &error))
            throw std::runtime_error("import failed: " + error.toStdString());
    };
    import(u"lens.zip"_s, lensCatalogueFiles(), *lens, QString());
    import(u"cf1.zip"_s, completeFrameFiles("CF1"), *frame, u"CF1"_s);
    import(u"cf2.zip"_s, completeFrameFiles("CF2"), *frame, u"CF2"_s);
}

namespace {
// A static inside a function is created at the first call, so it does not depend on the order in
// which the globals of other source files are set up.
std::map<DbEngine, std::unique_ptr<OrderCheckCatalogue>> &shared()
{
    static std::map<DbEngine, std::unique_ptr<OrderCheckCatalogue>> catalogues;
    return catalogues;
}
} // namespace

// Tests on the same engine get the same databases, so whatever one test writes there the next one
// sees. The reference holds until releaseSharedCatalogues.
OrderCheckCatalogue &sharedCatalogue(DbEngine engine)
{
    // The lookup creates an empty slot for a new engine. If building the catalogue throws, the
    // slot stays empty and the next call tries again.
    auto &slot = shared()[engine];
    if (!slot)
        slot = std::make_unique<OrderCheckCatalogue>(engine);
    return *slot;
}

// Destroys the catalogues of all engines at once and ends every reference taken from
// sharedCatalogue; a later request builds a new one.
void releaseSharedCatalogues()
{
    shared().clear();
}

// Points the Init globals at a folder of this object and writes a small INI file there. The
// globals exist once per process, so two of these objects must not overlap: the first to be
// destroyed would clear the settings of the other.
CheckSettings::CheckSettings(const QString &validation)
{
    Init::ProgramDir = m_program.path();
    Init::LogFileName = u"/ZK4.LOG"_s;
    Init::DebugMode = true;
    Init::ActiveSupplier = u"LIEFERANT"_s;
    Init::UseOrderOptionsTable = true;
    QFile ini(m_program.path() + u"/ZK4.INI"_s);
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write ZK4.INI");
    // The supplier's section has the name set in ActiveSupplier and comes last, so that the
    // validation line written next falls into it.
    ini.write("[MAIN]\r\nDebug=JA\r\n[LIEFERANT]\r\n");
    // A null string leaves the key out, while an empty one that is not null writes the key without
    // a value, so both situations can be tested.
    if (!validation.isNull())
        ini.write("Validierung=" + validation.toLatin1() + "\r\n");
    // Closing writes out the buffered text before TIniFile is given the file's name.
    ini.close();
    Init::IniFile = std::make_unique<TIniFile>(ini.fileName());
    ClearTanTables();
}

// The body runs before the members are destroyed, so the INI object is gone before m_program,
// whose folder holds its file. LogFileName and UseOrderOptionsTable keep the values from the
// constructor.
CheckSettings::~CheckSettings()
{
    Init::IniFile.reset();
    Init::ProgramDir.clear();
    Init::DebugMode = false;
    Init::ActiveSupplier.clear();
    ClearTanTables();
    Init::DfrSperreList.clear();
}

// Returns the messages logged since the previous call: m_logRead remembers how far the file has
// been read. A test can so discard earlier entries with one call and look only at what the next
// step logs.
QStringList CheckSettings::takeLog()
{
    QFile file(Init::LogPath());
    QStringList messages;
    // With no log file to open, the result is an empty list, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    file.seek(m_logRead);
    const QString text = Cp1252::decode(file.readAll());
    // After readAll the position is the end of what was read, where the next call starts.
    m_logRead = file.pos();
    for (const QString &entry : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        // Cuts off what precedes the message, up to the first ") [". Skipping two of these three
        // characters keeps the bracket: "x) [text" becomes "[text". An entry without the mark is
        // returned whole.
        const qsizetype tag = entry.indexOf(u") ["_s);
        messages.append(tag < 0 ? entry : entry.mid(tag + 2));
    }
    return messages;
}
