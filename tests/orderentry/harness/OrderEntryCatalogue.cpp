/*
 * Builds three scratch databases and fills two of them, so that tests find the same small
 * catalogue on either engine. The constructor opens the connections, creates the tables of each
 * database and then runs fillLensCatalogue once for the lens catalogue and twice for the
 * complete-frame one, whose data sets are told apart by an id. Rows pass through the static
 * insert, which turns a map keyed by column name into a bound statement. kLenses feeds both the
 * lens rows and the expected name lists, except for the order by code, which is written out by
 * hand.
 */
#include "OrderEntryCatalogue.h"

#include "Schema.h"
#include "SchemaStatements.h"

#include <QHash>
#include <QSqlQuery>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Filled by position, so the field order must match the rows of kLenses. The strings point to
// literals, which QString::fromUtf16 reads up to the terminating zero.
struct Lens
{
    const char16_t *code;
    const char16_t *name;
    // 0 is single vision, 1 bifocal and 3 progressive.
    int kind;     // EINMEHRSTAERKEN
    // 1 is mineral, 2 organic and 3 polycarbonate; 7 has no column among the options, so 500001 is
    // the case of a material that nothing matches.
    int material; // MATERIAL
    // In hundredths, 150 for 1.50; the row stores it times 100, as 15000.
    int index;    // BRECHUNGSINDEX
};

// catalogue order on purpose neither by name nor by code
const Lens kLenses[] = {
    {u"200001", u"Gleitsicht Komfort", 3, 2, 150},
    {u"100001", u"Einstärken 1.5", 0, 2, 150},
    {u"400001", u"Polycarbonat Sport", 0, 3, 159},
    {u"100002", u"Einstärken 1.6 Mineral", 0, 1, 160},
    {u"300001", u"Bifokal 28", 1, 2, 150},
    {u"100003", u"Aktion Einstärken Lager", 0, 1, 150},
    {u"000123", u"Kurzcode Einstärken", 0, 2, 150},
    {u"500001", u"Sondermaterial", 0, 7, 150},
};

// Must run before the first insert into the database, and once only: a second data set goes into
// the same tables.
void createTables(DbConnection &db, SchemaDatabase database)
{
    for (const QString &table : Schema::Tables(database))
        db.exec(CreateTableStatement(db.engine(), table, Schema::Columns(database, table)));
}

// Writes one whole data set. With an empty sf6Id the rows name no SF6ID and 000123 gets its extra
// ranges; with an id each row carries it and the option and colour names end in it, so two sets
// can share tables and codes. The kind decides the software id in HEAD and whether order options
// are written.
void fillLensCatalogue(DbConnection &db, OrderEntryCatalogue::Kind kind, const QString &sf6Id)
{
    // Takes the map by value, so the id goes into a copy and the caller's map stays as it was.
    auto row = [&](QVariantMap values) {
        if (!sf6Id.isEmpty())
            values.insert(u"SF6ID"_s, sf6Id);
        return values;
    };
    auto insert = [&](const QString &table, const QVariantMap &values) {
        OrderEntryCatalogue::insert(db, table, row(values));
    };
    insert(u"HEAD"_s, {{u"FELDNAME"_s, u"Software-id"_s},
                       {u"FELDWERT"_s, kind == OrderEntryCatalogue::Kind::QXD ? u"QXD-TQV"_s : u"ZK4-STD"_s}});
    // Lowered before each use: the first lens gets 90, the second 80 and the eighth 20, so an
    // ascending sort by SORTIERUNG returns the rows backwards.
    int sortOrder = 100; // the catalogue's own order: the reverse of the rows'
    for (const Lens &lens : kLenses) {
        const QString code = QString::fromUtf16(lens.code);
        sortOrder -= 10;
        insert(u"LENSTYPE"_s, {{u"CODEGRUNDGLAS"_s, code},
                               {u"BEZEICHNUNG"_s, QString::fromUtf16(lens.name)},
                               {u"EINMEHRSTAERKEN"_s, lens.kind},
                               {u"MATERIAL"_s, lens.material},
                               {u"BRECHUNGSINDEX"_s, lens.index * 100},
                               {u"SORTIERUNG"_s, sortOrder},
                               // properties: 100001 aspheric, 100002 photochromic, 300001 codes no list knows
                               {u"DICHTE"_s, code == u"100001" ? 132 : 120},
                               {u"ASPHAERISCH"_s, code == u"100001" ? 1 : code == u"300001" ? 3 : 0},
                               {u"ENTHALTEN_FARBE"_s, code == u"300001" ? 5 : 0},
                               {u"PHOTOTROP"_s, code == u"100002" ? 1 : 0}});
        // The harness hands the same list to Init::StockLensCodes, so the range rows and the
        // program's list agree.
        const bool stock = OrderEntryCatalogue::stockCodes().contains(code);
        // two diameters, the second with a coarser sphere step; the second
        // complete-frame data set has diameters of its own
        const bool second = sf6Id == u"CF2";
        // Only this range can be a stock one: 100001 has LAGERGLAS 1 at 65 mm but 0 at 70 mm. Only
        // kind 3 gets an addition, 75 to 350 in hundredths, that is 0.75 to 3.50.
        insert(u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, code}, {u"DURCHMESSER"_s, second ? u"60"_s : u"65"_s},
                                {u"STHS_VON"_s, second ? 400 : -600},
                                {u"STHS_BIS"_s, second ? -800 : 400}, {u"ZYL_VON"_s, 0}, {u"ZYL_BIS"_s, 200},
                                {u"ADD_VON"_s, lens.kind == 3 ? 75 : 0}, {u"ADD_BIS"_s, lens.kind == 3 ? 350 : 0},
                                {u"PRISMA_BIS"_s, 300}, {u"LAGERGLAS"_s, stock ? 1 : 0}, {u"SPH_STUFE"_s, 25}});
        // Reaches further than the first range in cylinder and prism: of the two, a cylinder of
        // 300 fits only this one, as the first ends at 200. The upper end of 600 also keeps clear
        // of the extra ranges of 000123, which start at 800.
        insert(u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, code}, {u"DURCHMESSER"_s, second ? u"75"_s : u"70"_s},
                                {u"STHS_VON"_s, -1000},
                                {u"STHS_BIS"_s, 600}, {u"ZYL_VON"_s, 0}, {u"ZYL_BIS"_s, 400},
                                {u"ADD_VON"_s, lens.kind == 3 ? 75 : 0}, {u"ADD_BIS"_s, lens.kind == 3 ? 350 : 0},
                                {u"PRISMA_BIS"_s, 500}, {u"LAGERGLAS"_s, 0}, {u"SPH_STUFE"_s, 50}});
        // the short code comes in one diameter per sphere step code besides,
        // for high plus only, so that searches by prescription never meet them
        if (code == u"000123" && sf6Id.isEmpty())
            for (const auto &[diameter, step] : OrderEntryCatalogue::stepCodeDiameters())
                insert(u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, code}, {u"DURCHMESSER"_s, diameter},
                                        {u"STHS_VON"_s, 800}, {u"STHS_BIS"_s, 1000}, {u"ZYL_VON"_s, 0},
                                        {u"ZYL_BIS"_s, 400}, {u"ADD_VON"_s, 0}, {u"ADD_BIS"_s, 0},
                                        {u"PRISMA_BIS"_s, 500}, {u"LAGERGLAS"_s, 0}, {u"SPH_STUFE"_s, step}});
    }
    // prices of 100001 at 65 mm by sphere and cylinder group
    for (const auto &[sphere, cylinder, purchase, retail] :
         {std::tuple{8, 4, 3500, 7900}, std::tuple{4, 2, 2500, 5900}})
        insert(u"LENSPRICE"_s, {{u"CODEGRUNDGLAS"_s, u"100001"_s}, {u"DURCHMESSER"_s, u"65"_s},
                                {u"SPH_GRUPPE"_s, sphere}, {u"ZYL_GRUPPE"_s, cylinder},
                                {u"PREIS1"_s, purchase}, {u"PREIS2"_s, retail}});
    // coatings: anti-reflection, a pure tint, a hard coat, thickness
    // optimisation; names of a data set carry its id
    const QString tag = sf6Id.isEmpty() ? QString() : u' ' + sf6Id;
    // The numbers become columns of OPTIONS. They are 0 or 1 except for thickness, which is 2 for
    // MDM1.
    struct Option
    {
        const char16_t *code, *name;
        int mineral, organic, ar, tint, hard, thickness;
    };
    const Option options[] = {
        {u"ET01", u"Superentspiegelung", 1, 1, 1, 0, 0, 0},
        {u"FA01", u"Tönung", 0, 1, 0, 1, 0, 0},
        {u"HC01", u"Hartschicht", 1, 1, 0, 0, 1, 0},
        {u"MDM1", u"Dickenoptimierung", 1, 1, 0, 0, 0, 2},
        {u"FAX1", u"Nur per Fax", 1, 1, 0, 0, 1, 0},
    };
    // FA01 is the one option without the mineral mark and FAX1 the one with ONLINEBESTELLUNG 0. No
    // option is marked for polycarbonate, so none matches the material of 400001.
    for (const Option &o : options)
        insert(u"OPTIONS"_s, {{u"CODESCHICHT"_s, QString::fromUtf16(o.code)},
                              {u"BEZEICHNUNG"_s, QString::fromUtf16(o.name) + tag},
                              {u"SILIKAT"_s, o.mineral}, {u"KUNSTSTOFF"_s, o.organic}, {u"POLYCARBONAT"_s, 0},
                              {u"TRIVEX"_s, 0}, {u"ET"_s, o.ar}, {u"FARBE"_s, o.tint}, {u"PHOTOTROP"_s, 0},
                              {u"HARTSCHICHT"_s, o.hard}, {u"CLEANSCHICHT"_s, 0}, {u"DICKENAENDERUNG"_s, o.thickness},
                              {u"ONLINEBESTELLUNG"_s, QString::fromUtf16(o.code) == u"FAX1" ? 0 : 1}});
    // The colours are tied to the tint by its code FA01; a change of that code has to be made here
    // and in the combinations as well.
    insert(u"OPTIONSCOLOR"_s, {{u"CODEFARBE"_s, u"G15"_s}, {u"CODESCHICHT"_s, u"FA01"_s}, {u"BEZEICHNUNG"_s, u"Grau 15"_s + tag}});
    insert(u"OPTIONSCOLOR"_s, {{u"CODEFARBE"_s, u"B25"_s}, {u"CODESCHICHT"_s, u"FA01"_s}, {u"BEZEICHNUNG"_s, u"Braun 25"_s + tag}});
    // combinations: "******" stands for any second option. 200001 may have
    // the anti-reflection and the thickness optimisation; 100002 may not have
    // the thickness optimisation; 100001 anti-reflection, hard coat and tint;
    // the older kind's colour rule also finds the tint of 100001 through the
    // pair (ET01, HC01)
    const std::tuple<const char16_t *, const char16_t *, const char16_t *, int> combinations[] = {
        {u"200001", u"ET01", u"******", 1}, {u"200001", u"MDM1", u"******", 1}, {u"100002", u"MDM1", u"******", 0},
        {u"100001", u"ET01", u"******", 1}, {u"100001", u"HC01", u"******", 1}, {u"100001", u"FA01", u"******", 1},
        {u"100001", u"FA01", u"HC01", 1},
    };
    // Having no row is a case of its own beside LIEFERBARKEIT 0: 100002 has MDM1 refused by a row,
    // while 300001 has no row for any option.
    for (const auto &[lensCode, first, second, deliverable] : combinations)
        insert(u"COMBINATION"_s, {{u"CODEGRUNDGLAS"_s, QString::fromUtf16(lensCode)},
                                  {u"CODESCH1"_s, QString::fromUtf16(first)},
                                  {u"CODESCH2"_s, QString::fromUtf16(second)}, {u"LIEFERBARKEIT"_s, deliverable}});
    // For the older kind these tables stay empty until a test calls addOrderOptions, which writes
    // to the lens catalogue only.
    if (kind == OrderEntryCatalogue::Kind::QXD) {
        // the progressive lens asks for vertex distance (mandatory) and PD (optional)
        for (const auto &[type, priority] : {std::pair{10, 5}, {22, 8}})
            insert(u"ORDEROPTIONS"_s, {{u"PRODUKTTYP"_s, 0}, {u"CODEGRUNDGLAS"_s, u"200001"_s},
                                       {u"FELDTYP"_s, type}, {u"PRIORITAET"_s, priority}});
        // The bounds are in hundredths: 800 to 2000 is a vertex distance of 8 to 20 mm.
        // sevenOrderOptions starts the same field type at 1000.
        insert(u"ORDEROPTIONSRANGE"_s, {{u"PRODUKTTYP"_s, 0}, {u"CODEGRUNDGLAS"_s, u"200001"_s}, {u"FELDTYP"_s, 10},
                                        {u"MIN"_s, 800}, {u"MAX"_s, 2000}, {u"STUFE"_s, 10}});
        insert(u"ORDEROPTIONSRANGE"_s, {{u"PRODUKTTYP"_s, 0}, {u"CODEGRUNDGLAS"_s, u"200001"_s}, {u"FELDTYP"_s, 22},
                                        {u"MIN"_s, 2000}, {u"MAX"_s, 4000}, {u"STUFE"_s, 1}});
        insert(u"ORDEROPTIONSNAMES"_s, {{u"FELDTYP"_s, 10}, {u"BEZKURZ"_s, u"HSA"_s}, {u"BEZLANG"_s, u"Hornhautscheitelabstand"_s}});
        insert(u"ORDEROPTIONSNAMES"_s, {{u"FELDTYP"_s, 22}, {u"BEZKURZ"_s, u"PD"_s}, {u"BEZLANG"_s, u"Pupillendistanz"_s}});
    }
}

} // namespace

// The connections come from scratch, which is declared before them and so also outlives them.
// Afterwards the orders database has tables but no rows, which tests add with addOrder.
OrderEntryCatalogue::OrderEntryCatalogue(DbEngine engine, Kind kind)
    : scratch(engine)
{
    orders = scratch.open(u"ZK4CONNECT"_s);
    lens = scratch.open(u"LENSDATA6"_s);
    frame = scratch.open(u"LENSDATAKB6"_s);
    // one transaction per database: SQLite would sync every statement
    // (MariaDB commits its table definitions anyway)
    for (DbConnection *db : {orders.get(), lens.get(), frame.get()}) {
        DbTransaction work(*db);
        // Comparing pointers picks the work for each connection, so the order of the list above
        // does not matter.
        if (db == orders.get()) {
            createTables(*db, SchemaDatabase::Orders);
        } else if (db == lens.get()) {
            createTables(*db, SchemaDatabase::LensCatalogue);
            fillLensCatalogue(*db, kind, {});
        } else {
            createTables(*db, SchemaDatabase::CompleteFrame);
            fillLensCatalogue(*db, kind, u"CF1"_s);
            // ZK4 whatever kind was asked for: with QXD the complete-frame database holds one data
            // set of each kind, and only CF1 brings order options.
            fillLensCatalogue(*db, Kind::ZK4, u"CF2"_s);
        }
        work.commit();
    }
}

QStringList OrderEntryCatalogue::stockCodes()
{
    return {u"100001"_s, u"100003"_s};
}

QList<std::pair<QString, int>> OrderEntryCatalogue::stepCodeDiameters()
{
    // No pair repeats 65 or 70, the diameters 000123 has already, so each of its diameters has a
    // single range.
    return {{u"50"_s, 1}, {u"55"_s, 2}, {u"60"_s, 4}, {u"75"_s, 8}, {u"80"_s, 9}};
}

QStringList OrderEntryCatalogue::namesInCatalogueOrder()
{
    QStringList names;
    for (const Lens &lens : kLenses)
        names.append(QString::fromUtf16(lens.name));
    return names;
}

QStringList OrderEntryCatalogue::namesByName()
{
    QStringList names = namesInCatalogueOrder();
    // Compares code units without regard to the locale. That cannot matter for these names: their
    // first letters differ except for the two starting with Einstärken, which part at 1.5 and 1.6.
    names.sort();
    return names;
}

QStringList OrderEntryCatalogue::namesByCode()
{
    // Written by hand, so a change to kLenses must be repeated here. The codes behind it run
    // 000123, 100001, 100002, 100003, 200001, 300001, 400001, 500001.
    return {u"Kurzcode Einstärken"_s, u"Einstärken 1.5"_s, u"Einstärken 1.6 Mineral"_s,
            u"Aktion Einstärken Lager"_s, u"Gleitsicht Komfort"_s, u"Bifokal 28"_s,
            u"Polycarbonat Sport"_s, u"Sondermaterial"_s};
}

void OrderEntryCatalogue::insert(DbConnection &db, const QString &table, const QVariantMap &values)
{
    QStringList columns, marks;
    QVariantList bound;
    // The map runs in key order and the three lists grow together, so each mark meets its own
    // column. Values B = 2 and A = 1 for a table T give INSERT INTO T (A,B) VALUES (?,?) with 1
    // and 2 bound. Table and column names go into the text unquoted and must be valid as they
    // stand.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(it.key());
        marks.append(u"?"_s);
        bound.append(it.value());
    }
    db.exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u','), marks.join(u',')), bound);
}

void OrderEntryCatalogue::addOrder(const QVariantMap &values, const QString &table)
{
    insert(*orders, table, values);
}

QList<OrderEntryCatalogue::OrderOption> OrderEntryCatalogue::sevenOrderOptions()
{
    // Filled by position as type, priority, minimum, maximum and step: {110, 5, 1400, 2200, 100}
    // is a mandatory option from 14 to 22 mm.
    return {{10, 5, 1000, 2000, 10}, {22, 8, 2000, 4000, 1}, {31, 8, 0, 1500, 10}, {110, 5, 1400, 2200, 100},
            {40, 8, 0, 2800, 100},   {212, 8, 20000, 48000, 10}, {65, 8, 0, 500, 1}};
}

// Only the names are looked up before they are added. Nothing checks for an option the lens
// already has, as 200001 has types 10 and 22 in the QXD kind.
void OrderEntryCatalogue::addOrderOptions(const QString &lensCode, const QList<OrderOption> &options)
{
    // A type missing from this table gets an empty long name, because QHash::value then returns a
    // default QString.
    static const QHash<int, QString> names = {
        {10, u"Hornhautscheitelabstand"_s}, {22, u"Pupillendistanz"_s}, {31, u"Vorneigung"_s},
        {110, u"Progressionslänge"_s},      {40, u"Fassungsscheibenwinkel"_s}, {212, u"Objektabstand"_s},
        {65, u"Inset"_s},
    };
    DbTransaction work(*lens);
    for (const OrderOption &option : options) {
        insert(*lens, u"ORDEROPTIONS"_s, {{u"PRODUKTTYP"_s, 0}, {u"CODEGRUNDGLAS"_s, lensCode},
                                          {u"FELDTYP"_s, option.feldtyp}, {u"PRIORITAET"_s, option.priority}});
        insert(*lens, u"ORDEROPTIONSRANGE"_s, {{u"PRODUKTTYP"_s, 0}, {u"CODEGRUNDGLAS"_s, lensCode},
                                               {u"FELDTYP"_s, option.feldtyp}, {u"MIN"_s, option.minimum},
                                               {u"MAX"_s, option.maximum}, {u"STUFE"_s, option.step}});
        // COUNT yields a row even when nothing matches. Names added earlier in this transaction
        // are counted too, so a type listed twice gets one name; in the QXD kind type 10 keeps its
        // short name HSA instead of getting "10".
        QSqlQuery known = lens->exec(u"SELECT COUNT(*) FROM ORDEROPTIONSNAMES WHERE FELDTYP = ?"_s, {option.feldtyp});
        if (known.next() && known.value(0).toInt() == 0)
            insert(*lens, u"ORDEROPTIONSNAMES"_s, {{u"FELDTYP"_s, option.feldtyp},
                                                   {u"BEZKURZ"_s, QString::number(option.feldtyp)},
                                                   {u"BEZLANG"_s, names.value(option.feldtyp)}});
    }
    work.commit();
}
