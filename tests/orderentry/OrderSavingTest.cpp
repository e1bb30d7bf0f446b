/*
 * Exercises saving an order from the entry form and checks the result in the database, the INI
 * file, the log and the messages shown. The engine-parameterised tests share a fixture whose
 * harness owns the form, catalogue and scratch databases: a stored row is loaded or a new order
 * typed, SaveOrder runs, and the row is read back as text and compared column by column. Expected
 * rows are built as a complete base row with a map of changes laid over it. Order matters
 * throughout: global Init settings and catalogue data must be in place before the form is opened
 * or a row loaded. A last test needs no stored order and checks which columns each
 * individual-parameter page fills.
 */
#include "EnginesParam.h"
#include "FixedClock.h"
#include "FormSetup.h"
#include "Init.h"
#include "OmaBuilders.h"
#include "OrderEntryHarness.h"
#include "OrderSaving.h"
#include "OrderRowColumns.h"
#include "OmaSides.h"
#include "Schema.h"
#include "OrderNumbers.h"
#include "TestSupport.h"
#include "ShapeStorage.h"
#include "DigiShape.h"
#include "StartupLists.h"
#include "StoredOrderLoader.h"
#include "StoredOrderRows.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using StoredOrderRows::With;

namespace {

// A stored order row as this save writes it: every column the save writes
// for a lens order of both eyes without a shape, with the values of a
// plain order (individual page 0: the seven parameter columns empty).
QVariantMap SavedPlainOrder(int auftnr = 501)
{
    // A null that still carries the type double, so these columns are stored as NULL and not as 0;
    // the comparisons tell the two apart.
    const QVariant none(QMetaType::fromType<double>());
    QVariantMap row = {
        {u"AUFTNR"_s, auftnr}, {u"STATUS"_s, u"O"_s}, {u"LIEFERANT"_s, u"NORVA"_s},
        {u"KOMMTEXT"_s, u"Müller,Hans"_s}, {u"KOMMNR"_s, u"K-17"_s}, {u"BEMERKUNG"_s, u"Bitte eilig"_s},
        {u"KOMMTEXT2"_s, u"Endkunde Meier"_s}, {u"DATUM"_s, u"18.12.2026"_s}, {u"ISDELETED"_s, 0},
        {u"LIEFERKUNDE"_s, u""_s}, {u"TANCODE"_s, u""_s}, {u"GOODSPARTS"_s, u""_s},
        {u"RGLASCODE"_s, u"100002"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s}, {u"RDURCHM"_s, u"65"_s},
        {u"RDURCHM2"_s, u""_s}, {u"RSPHAERE"_s, -1.25}, {u"RZYLINDER"_s, -0.5}, {u"RACHSE"_s, 90},
        {u"RADDITION"_s, 0.0}, {u"RP1_CODE"_s, u"P"_s}, {u"RP1_WERT"_s, 1.5}, {u"RP1_ACHSE"_s, 270},
        {u"RP2_CODE"_s, u"P"_s}, {u"RP2_WERT"_s, 0.0}, {u"RP2_ACHSE"_s, 0}, {u"RRANDDICKE"_s, 0.0},
        {u"RMITTENDIC"_s, 2.2}, {u"RKURVE"_s, 0.0}, {u"RFARBCODE"_s, u""_s}, {u"RFARBZUSAT"_s, u"70%"_s},
        {u"LGLASCODE"_s, u"100002"_s}, {u"LGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s}, {u"LDURCHM"_s, u"70"_s},
        {u"LDURCHM2"_s, u""_s}, {u"LSPHAERE"_s, 2.5}, {u"LZYLINDER"_s, -0.75}, {u"LACHSE"_s, 95},
        {u"LADDITION"_s, 0.0}, {u"LP1_CODE"_s, u"D"_s}, {u"LP1_WERT"_s, 2.0}, {u"LP1_ACHSE"_s, 12},
        {u"LP2_CODE"_s, u"D"_s}, {u"LP2_WERT"_s, 0.0}, {u"LP2_ACHSE"_s, 0}, {u"LRANDDICKE"_s, 3.5},
        {u"LMITTENDIC"_s, 0.0}, {u"LKURVE"_s, 0.0}, {u"LFARBCODE"_s, u""_s}, {u"LFARBZUSAT"_s, u""_s},
        {u"PD_R"_s, 32.5}, {u"PD_L"_s, 31.5}, {u"H_R"_s, 20.0}, {u"H_L"_s, 21.0},
        {u"BOX_A"_s, 52.0}, {u"BOX_B"_s, 38.4}, {u"BOX_STEG"_s, 18.0},
        {u"RIFERNE"_s, 0.0}, {u"LIFERNE"_s, 0.0}, {u"RGRAVANG"_s, 0.0}, {u"LGRAVANG"_s, 0.0},
        {u"FRAMEMATERIAL"_s, u""_s}, {u"EDGINGTYPE"_s, u""_s}, {u"BEVELTYPE"_s, u""_s},
        {u"EDGINGPOSTYPE"_s, u""_s}, {u"EDGINGPOSTYPEVALUE"_s, u""_s}, {u"EDGINGCHAMFER"_s, u""_s},
        {u"FASSUNGSNAME"_s, u""_s}, {u"EDGINGPOLISH"_s, 0}, {u"GROOVEWIDTH"_s, 0.0}, {u"GROOVEDEPTH"_s, 0.0},
        {u"SIZECORR"_s, 0.0}, {u"TRACERBIN"_s, u""_s}, {u"TRACER128"_s, u""_s},
        {u"DIGISHAPEXML_R"_s, u""_s}, {u"DIGISHAPEXML_L"_s, u""_s},
        {u"CALCRESULTXML0"_s, u""_s}, {u"CALCRESULTXML1"_s, u""_s},
    };
    // The columns that repeat per side are generated here, so the literal above lists just the
    // ones with single values.
    for (const QChar side : {u'R', u'L'}) {
        for (int slot = 1; slot <= 6; ++slot) {
            // Six description columns but five code columns per side: slot 6 has a text and no
            // code. The colour entry case further down expects its text in RZU6BEZ.
            row.insert(side + u"ZU%1BEZ"_s.arg(slot), u""_s);
            if (slot < 6)
                row.insert(side + u"ZU%1"_s.arg(slot), u""_s);
        }
        for (const QString &stem : {u"HSA"_s, u"INKLINATION"_s, u"WRAP"_s, u"INDPD"_s, u"INAEHE"_s, u"PROGLEN"_s,
                                    u"IMITTE"_s})
            row.insert(side + stem, none);
        // Six holes with five values on each side give 60 columns such as DP1_R_X, all 0.0 for an
        // order without drilling.
        for (int hole = 1; hole <= 6; ++hole) {
            for (const QString &part : {u"X"_s, u"Y"_s, u"X1"_s, u"Y1"_s, u"DM"_s})
                row.insert(u"DP%1_%2_%3"_s.arg(hole).arg(side).arg(part), 0.0);
        }
    }
    return row;
}

// Every column of a stored row as text, NULL as "NULL".
QMap<QString, QString> storedRow(DbConnection &orders, int auftnr, const QString &table = u"AUFTRAEGE"_s)
{
    // A placeholder can stand for a value but not for a table name, so the table is joined into
    // the statement while the number is bound.
    QSqlQuery query = orders.exec(u"SELECT * FROM "_s + table + u" WHERE AUFTNR = ?"_s, {auftnr});
    QMap<QString, QString> row;
    // A missing order gives an empty map, which againstExpected uses to tell a row that is absent
    // from one that differs.
    if (!query.next())
        return row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QVariant v = query.value(i);
        // The null test has to come first: a null value would otherwise turn into empty text and a
        // column changed from NULL to an empty string would pass unnoticed. Byte arrays are read
        // as UTF-8 so that both engines give comparable text.
        QString text = v.isNull() ? u"NULL"_s
                       : v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                              : v.toString();
        // Upper case makes the keys independent of how the engine reports column names, so tests
        // can look up STATUS or DATUM directly.
        row.insert(record.fieldName(i).toUpper(), text);
    }
    return row;
}

// Returns one line per differing column and an empty string for equal rows, so a test compares the
// result with an empty string and a failure prints the columns concerned. QMap iterates in key
// order, which makes the lines sorted by column name; a test that expects an exact text depends on
// that.
std::string differences(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList lines;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Both values are cut to 60 characters to keep long shape records readable. The full
        // lengths are added when the old value was longer, since two records may agree in the part
        // printed.
        if (after.value(it.key()) != it.value())
            lines << it.key() + u": "_s + it.value().left(60) + u" -> "_s + after.value(it.key()).left(60)
                         + (it.value().size() > 60 ? u" (%1 -> %2 characters)"_s.arg(it.value().size()).arg(after.value(it.key()).size()) : QString());
    }
    // The first pass walks the old row's columns, so columns found just in the new row need this
    // second pass.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            lines << it.key() + u": (none) -> "_s + it.value();
    }
    return lines.join(u'\n').toStdString();
}

// Gives -1 when the query returns no row, so a failed count cannot be taken for an empty table.
int rowCount(DbConnection &orders)
{
    QSqlQuery query = orders.exec(u"SELECT COUNT(*) FROM AUFTRAEGE"_s);
    return query.next() ? query.value(0).toInt() : -1;
}

// Fixture run once per engine. It keeps the harness with the form and its databases, pins the
// clock and points the program directory at the harness's own directory. The Init members it
// touches are global to the process, so what one test sets must be undone before the next one
// starts.
class SavingOnEngines : public ::testing::TestWithParam<DbEngine>
{
public:
    // GetParam is available while members are initialised, so the harness opens on the engine
    // under test before SetUp runs.
    OrderEntryHarness h{GetParam()};
    // The fixed date is what makes the literal 18.12.2026 in DATUM a valid expectation for new
    // orders.
    FixedClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 30))};
    // Taken at construction, before SetUp replaces the directory; TearDown puts this value back.
    QString programDir = Init::ProgramDir;

    void SetUp() override
    {
        // The newer thickness fields are the default here. The one case that needs the older
        // fields sets 0 itself, and its loop sets 1 again for each case.
        Init::NewThickness = 1;
        // The log is read from the harness's directory below, so the program directory has to
        // point there before a save writes its line.
        Init::ProgramDir = h.dir.path();
    }
    void TearDown() override
    {
        // Restores the directory and empties both lists, which individual cases fill, so no page
        // flag or delivery customer reaches a later test.
        Init::ProgramDir = programDir;
        Init::IndividualFlagList.clear();
        Init::DeliveryCustomerList.clear();
    }
    ControlStore &c() { return h.c(); }
    OrderSaving &saving() { return h.entry->saving(); }
    DbConnection &orders() { return *h.catalogue.orders; }
    // A log file that cannot be opened reads as empty text. Comparing with QString() therefore
    // holds both when the file was not created and when nothing was written to it.
    QString log() const
    {
        QFile file(h.dir.filePath(u"ZK4.LOG"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The default text none marks a key that was not written, so a test can tell no write from any
    // number written.
    QString iniNumber() const { return h.ini->ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, u"none"_s); }

    // Stores the row, opens it as the list's edit action does and shows the form.
    void loadStored(const QVariantMap &row) { h.loadStored(row); }
    // A new order typed on the form: both lenses, prescription, frame data.
    void typeNewOrder()
    {
        // Starts from an empty form, so the tests that call this in a loop do not carry entries
        // from one case into the next.
        h.openNew();
        // These fields are followed by an Exit event, as when the operator leaves them. Just the
        // lens names are typed here, yet the expected rows hold code 100002, so the code has to
        // come from the name during this step.
        for (const auto &[name, text] :
             {std::pair{u"kommtext"_s, u"Huber"_s}, {u"EndKundenName"_s, u"Anna"_s},
              {u"RGlascode"_s, u"Einstärken 1.6 Mineral"_s}, {u"LGlascode"_s, u"Einstärken 1.6 Mineral"_s}}) {
            c().setText(name, text);
            c().operatorEvent(ControlStore::Event::Exit, name);
        }
        // The diameters are entered after the lenses and raise Change instead of Exit.
        for (const auto &[name, text] :
             {std::pair{u"RDurchm"_s, u"65"_s}, {u"LDurchm"_s, u"70"_s}}) {
            c().setText(name, text);
            c().operatorEvent(ControlStore::Event::Change, name);
        }
        // No event follows these texts; the save takes the values from the controls as they stand,
        // for example -0.25 into RSPHAERE.
        for (const auto &[name, text] :
             {std::pair{u"RSphaere"_s, u"-0.25"_s}, {u"RZylinder"_s, u"-0.50"_s}, {u"RAchse"_s, u"90"_s},
              {u"LSphaere"_s, u"1.00"_s}, {u"LZylinder"_s, u"0"_s}, {u"LAchse"_s, u"0"_s},
              {u"FRPD_R"_s, u"32.5"_s}, {u"FRPD_L"_s, u"31"_s}, {u"FRH_R"_s, u"20"_s}, {u"FRH_L"_s, u"21"_s}})
            c().setText(name, text);
    }
};

// A stored row of each kind, loaded, shown and saved without an edit,
// keeps every column.
TEST_P(SavingOnEngines, LoadAndSaveWithoutAnEditChangesNoColumn)
{
    // 1000 points at steps of 0.36 degrees run from 0 to 359.64, one full turn. The sides get
    // different radii, 25 and 24, so a save that swapped them would show up as a difference.
    ShapeTable right = MakeShapeTable(1000), left = MakeShapeTable(1000);
    for (int i = 0; i < 1000; ++i) {
        right[i] = {25.0, i * 0.36};
        left[i] = {24.0, i * 0.36};
    }
    // The record is kept in the column as scrambled hex text, so the test stores it in the form in
    // which the program reads it back.
    const QString record = QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
    // The smallest shape used here, a single point, for an order that has DigiShapes but no tracer
    // record.
    const QString digi = u"<DigiShape><items><item><radius>21.5</radius><angle>0</angle></item></items>"
                         u"</DigiShape>"_s;
    // the calculation page gives the first control the record's sides as DigiShapes
    const QVariantMap shapeColumns = {
        {u"TRACERBIN"_s, record},
        {u"DIGISHAPEXML_R"_s, TracerSideToDigiShape(record.toLatin1(), 'R', 360, false)},
        {u"DIGISHAPEXML_L"_s, TracerSideToDigiShape(record.toLatin1(), 'L', 360, false)}, {u"FRAMEMATERIAL"_s, h.tr(u"INPUT_CB0101"_s)},
        {u"EDGINGTYPE"_s, h.tr(u"INPUT_CB0202"_s)}, {u"BEVELTYPE"_s, h.tr(u"INPUT_CB0401"_s)},
        {u"EDGINGPOSTYPE"_s, h.tr(u"INPUT_CB0501"_s)}, {u"EDGINGPOSTYPEVALUE"_s, u""_s},
        {u"EDGINGCHAMFER"_s, h.tr(u"INPUT_CB0301"_s)}, {u"EDGINGPOLISH"_s, 0},
        {u"DP1_R_X"_s, -12.5}, {u"DP1_R_Y"_s, 3.0}, {u"DP1_R_DM"_s, 2.2},
        {u"DP2_L_X"_s, 11.0}, {u"DP2_L_Y"_s, -2.5}, {u"DP2_L_X1"_s, 13.0}, {u"DP2_L_Y1"_s, -2.5},
        {u"DP2_L_DM"_s, 1.4}, {u"SIZECORR"_s, 0.5}};
    // One kind of stored row: the changes laid over the plain order, an optional step that
    // prepares settings or the catalogue, and whether it is saved by the draft route.
    struct Case
    {
        const char *name;
        QVariantMap changes;
        std::function<void()> setUp;
        bool draft = false;
    };
    // Each entry must be consistent with what the form would produce itself, because the test
    // demands that no column changes. A stock lens, for example, has to be stored with null prism
    // axes, as the save writes them for such a lens.
    const QList<Case> cases = {
        {"a plain order", {}, {}},
        {"a piece-count line",
{{u"RGLASCODE"_s, u"100001"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.5"_s}, {u"RRANDDICKE"_s, 99.99},
          {u"RMITTENDIC"_s, 4.0}, {u"RP1_ACHSE"_s, QVariant(QMetaType::fromType<int>())}, {u"RP1_WERT"_s, 0.0},
          {u"RP2_ACHSE"_s, QVariant(QMetaType::fromType<int>())}},
         {}},
        // a stock lens has no prisms and no thickness request
        {"a stock lens",
         {{u"RGLASCODE"_s, u"100001"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.5"_s}, {u"RMITTENDIC"_s, 0.0},
          {u"RP1_ACHSE"_s, QVariant(QMetaType::fromType<int>())}, {u"RP1_WERT"_s, 0.0},
          {u"RP2_ACHSE"_s, QVariant(QMetaType::fromType<int>())}},
         {}},
        {"status P", {{u"STATUS"_s, u"P"_s}}, {}},
        {"status D, saved as a draft", {{u"STATUS"_s, u"D"_s}}, {}, true},
        {"a complaint's reference order", {{u"GOODSPARTS"_s, u"4711"_s}}, {}},
        {"an imported order", {{u"SENDEDATEI"_s, u"IMPORTED"_s}, {u"IMPORTEDFROM"_s, u"auftrag.xml"_s}}, {}},
        {"a deviating delivery", {{u"LIEFERKUNDE"_s, u"4711"_s}},
         [] { Init::DeliveryCustomerList = {{u"4711"_s, u"Optik Nord"_s}}; }},
        {"a shape with edging and a drilled frame's holes (tracer record and DigiShapes)", shapeColumns, {}},
        {"a DigiShape only",
         {{u"DIGISHAPEXML_R"_s, digi}, {u"DIGISHAPEXML_L"_s, digi}, {u"EDGINGTYPE"_s, h.tr(u"INPUT_CB0201"_s)},
          {u"EDGINGCHAMFER"_s, h.tr(u"INPUT_CB0301"_s)}, {u"FRAMEMATERIAL"_s, h.tr(u"INPUT_CB0101"_s)},
          {u"DP1_R_X"_s, -12.5}, {u"DP1_R_DM"_s, 2.0},
          {u"FASSUNGSNAME"_s, u"Rahmen 7"_s}},
         {}},
        {"a frame name from the frame database",
         With(shapeColumns, {{u"FASSUNGSNAME"_s, u"Titan Flex 52"_s}}), {}},
        {"individual page 1",
         {{u"RHSA"_s, 13.5}, {u"RINKLINATION"_s, 8.0}, {u"RPROGLEN"_s, 0.0}, {u"RINAEHE"_s, 40.0},
          {u"RIMITTE"_s, 80.0}, {u"RIFERNE"_s, 500.0}, {u"LHSA"_s, 14.0}, {u"LINKLINATION"_s, 7.0},
          {u"LPROGLEN"_s, 0.0}, {u"LINAEHE"_s, 38.0}, {u"LIMITTE"_s, 75.0}, {u"LIFERNE"_s, 450.0}},
         [] { Init::IndividualFlagList = {{u"100002"_s, 1}}; }},
        {"individual page 11, the sides' boxes differing",
         {{u"RHSA"_s, 13.5}, {u"RINKLINATION"_s, 8.0}, {u"RWRAP"_s, 5.0}, {u"RINDPD"_s, 32.0},
          {u"RPROGLEN"_s, 18.0}, {u"RINAEHE"_s, 40.0}, {u"RIMITTE"_s, -1.0}, {u"LHSA"_s, 14.0},
          {u"LINKLINATION"_s, 7.0}, {u"LWRAP"_s, 4.0}, {u"LINDPD"_s, 31.0}, {u"LPROGLEN"_s, 16.0},
          {u"LINAEHE"_s, -1.0}, {u"LIMITTE"_s, 2.5}, {u"PD_R"_s, 32.0}, {u"PD_L"_s, 31.0}},
         [] { Init::IndividualFlagList = {{u"100002"_s, 11}}; }},
        {"opt diameters: the catalogue's largest for the prescription",
         {{u"RDURCHM"_s, u"opt"_s}, {u"RDURCHM2"_s, u"70"_s}, {u"LDURCHM"_s, u"opt"_s}, {u"LDURCHM2"_s, u"70"_s}},
         {}},
        {"complete spectacles",
         {{u"SF6ID"_s, u"CF1"_s}, {u"KBNUMMER"_s, u"KB-1"_s}, {u"KBFASSUNG"_s, u"F-77"_s}}, {}},
        {"individual page 99",
         // every panel shown (the lens asks for all seven); the ones not given hold -1
         {{u"RHSA"_s, 13.0}, {u"RINDPD"_s, 32.0}, {u"RINAEHE"_s, -1.0}, {u"RPROGLEN"_s, 16.0},
          {u"RINKLINATION"_s, -1.0}, {u"RWRAP"_s, 4.0}, {u"RIMITTE"_s, -1.0}, {u"LHSA"_s, 14.0},
          {u"LINDPD"_s, 31.0}, {u"LINAEHE"_s, 380.0}, {u"LPROGLEN"_s, 18.0}, {u"LINKLINATION"_s, 7.0},
          {u"LWRAP"_s, -1.0}, {u"LIMITTE"_s, 2.0}, {u"PD_R"_s, 32.0}, {u"PD_L"_s, 31.0}},
         [this] {
             // Captures the fixture to reach the catalogue; the other preparations touch just the
             // static Init lists. The flag is emptied before the next case, while the options
             // added to the catalogue stay for the rest of the test.
             Init::IndividualFlagList = {{u"100002"_s, 99}};
             h.catalogue.addOrderOptions(u"100002"_s, OrderEntryCatalogue::sevenOrderOptions());
         }},
        {"individual page 21",
         {{u"RHSA"_s, 14.0}, {u"RINKLINATION"_s, 8.0}, {u"RWRAP"_s, 5.0}, {u"RINDPD"_s, 32.0},
          {u"RPROGLEN"_s, 16.0}, {u"RINAEHE"_s, 40.0}, {u"RIMITTE"_s, 0.0}, {u"LHSA"_s, 14.0},
          {u"LINKLINATION"_s, 8.0}, {u"LWRAP"_s, 5.0}, {u"LINDPD"_s, 31.0}, {u"LPROGLEN"_s, 16.0},
          {u"LINAEHE"_s, 35.0}, {u"LIMITTE"_s, 0.0}, {u"PD_R"_s, 32.0}, {u"PD_L"_s, 31.0}},
         [] { Init::IndividualFlagList = {{u"100002"_s, 21}}; }},
    };
    // Incremented before use, so the cases are stored as 601, 602 and so on, and rows left by
    // earlier cases do not collide with later ones.
    int number = 600;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Both lists are emptied first so that a page chosen by one case does not apply to the
        // next, which uses the same lens code 100002.
        Init::IndividualFlagList.clear();
        Init::DeliveryCustomerList.clear();
        // A case without preparation holds an empty std::function, and calling that would throw.
        if (tc.setUp)
            tc.setUp();
        QVariantMap row = With(SavedPlainOrder(++number), tc.changes);
        loadStored(row);
        // The starting point is read back from the database and not taken from the map, so both
        // sides of the comparison have passed through the same engine's types and text conversion.
        const QMap<QString, QString> before = storedRow(orders(), number);
        // Emptied so that the text printed on a failure belongs to this save and not to an earlier
        // case.
        h.box.clear();
        // A failed save shows its reason in the message box, so the last text is printed with the
        // assertion. The emptiness check is needed because last() may not be called on an empty
        // list.
        ASSERT_EQ(saving().SaveOrder(tc.draft), OrderSaving::Result::Saved)
            << (h.box.shown().isEmpty() ? std::string() : h.box.shown().last().text.toStdString());
        EXPECT_EQ(differences(before, storedRow(orders(), number)), std::string());
    }
    // an edit writes no INI key and no new order's line
    EXPECT_EQ(iniNumber(), u"none"_s);
    EXPECT_FALSE(log().contains(u"New Order"_s)) << log().toStdString();
}

// The row a typed new order gives, as written by hand: the lenses and
// prescription typed, everything else as the empty form holds it.
QVariantMap TypedNewOrder()
{
    // A null of type int for the prism axes: an axis left blank is stored as NULL, not as 0.
    const QVariant noInt(QMetaType::fromType<int>());
    // The number 0 is a placeholder that againstExpected replaces. Values typed the same as in the
    // plain order, such as PD_R 32.5 or H_L 21, are not repeated among the changes.
    return With(SavedPlainOrder(0),
                {{u"STATUS"_s, u"O"_s}, {u"KOMMTEXT"_s, u"Huber"_s}, {u"KOMMNR"_s, QVariant()},
                 {u"BEMERKUNG"_s, u""_s}, {u"KOMMTEXT2"_s, u"Anna"_s}, {u"RSPHAERE"_s, -0.25},
                 {u"RZYLINDER"_s, -0.5}, {u"RACHSE"_s, 90}, {u"RP1_WERT"_s, 0.0}, {u"RP1_ACHSE"_s, noInt},
                 {u"RP2_ACHSE"_s, noInt}, {u"RMITTENDIC"_s, 0.0}, {u"RFARBZUSAT"_s, u""_s}, {u"LSPHAERE"_s, 1.0},
                 {u"LZYLINDER"_s, 0.0}, {u"LACHSE"_s, 0}, {u"LP1_CODE"_s, u"P"_s}, {u"LP2_CODE"_s, u"P"_s},
                 {u"LP1_WERT"_s, 0.0}, {u"LP1_ACHSE"_s, noInt}, {u"LP2_ACHSE"_s, noInt}, {u"LRANDDICKE"_s, 0.0},
                 {u"PD_L"_s, 31.0}, {u"BOX_A"_s, 0.0}, {u"BOX_B"_s, 0.0}, {u"BOX_STEG"_s, 0.0},
                 {u"RIFERNE"_s, QVariant()}, {u"LIFERNE"_s, QVariant()}, {u"RGRAVANG"_s, QVariant()},
                 {u"LGRAVANG"_s, QVariant()}});
}

// Compares a stored row with the row the test expects by storing the
// expected one beside it (in ARCHIV, under another number) and reading both
// back alike; the order number is left out.
std::string againstExpected(DbConnection &orders, int number, QVariantMap expected)
{
    // Overwrites the placeholder number with one far above those the tests use, so the expected
    // row can be found again in ARCHIV.
    expected.insert(u"AUFTNR"_s, 99999);
    OrderEntryCatalogue::insert(orders, u"ARCHIV"_s, expected);
    QMap<QString, QString> want = storedRow(orders, 99999, u"ARCHIV"_s);
    // Must go before the next save: new numbers are taken one above the highest of both tables, so
    // a leftover 99999 would make the next order 100000 instead of following on from the real
    // ones.
    orders.exec(u"DELETE FROM ARCHIV WHERE AUFTNR = 99999"_s);
    QMap<QString, QString> got = storedRow(orders, number);
    // Without this an order that was not stored would be reported as a long list of changed
    // columns instead of one clear line.
    if (got.isEmpty())
        return "no row " + std::to_string(number);
    // The numbers differ by design, 99999 against the one given to the order, so they are taken
    // out of both maps before comparing.
    want.remove(u"AUFTNR"_s);
    got.remove(u"AUFTNR"_s);
    return differences(want, got);
}

// The states of the form and the rows they store, each column compared
// with the row written by hand.
TEST_P(SavingOnEngines, FormStatesGiveTheRowsWrittenByHand)
{
    // A circle of radius 25 with one point per degree serves as both sides of the record.
    ShapeTable circle = MakeShapeTable(360);
    for (int i = 0; i < 360; ++i)
        circle[i] = {25.0, double(i)};
    // a left side whose first radius is 0, as a tracer may leave it
    QByteArray both = BuildOmaRecord(circle, circle).record;
    // The search text is 21 bytes long, counting the carriage return as one, so the position is
    // that of the first radius byte after R= in the left side's block.
    const qsizetype leftStart = both.indexOf("TRCFMT=3;360;E;L;F\rR=") + 21;
    // Three bytes replace three, so the record keeps its length. The size is passed explicitly
    // because the literal starts with a zero byte, at which a length found by terminator would
    // already end.
    both.replace(leftStart, 3, QByteArray("\x00\x1B\x80", 3));
    const QByteArray stored = UnscrambleHex(ScrambleToHex(both));
    // Proves that the edit above hit the left side and that it counts as empty; without that the
    // shape case below would test an ordinary record.
    ASSERT_EQ(FindEmptyTraceSide(stored), QByteArray("L"));
    // The expected column value: the same record with the empty side dropped, scrambled again as
    // it is stored.
    const QString rightOnly = QString::fromLatin1(ScrambleToHex(DropEmptyTraceSides(stored)));
    ASSERT_TRUE(FindEmptyTraceSide(UnscrambleHex(rightOnly.toLatin1())).isEmpty());
    const QVariant noInt(QMetaType::fromType<int>());
    // One form state: a step applied on top of the typed new order, the columns it changes in the
    // expected row, and whether it is saved as a draft. An invalid QVariant in the changes can
    // mean that the column is taken from the form, as the loop below explains in code.
    struct Case
    {
        const char *name;
        std::function<void(SavingOnEngines &t)> state;
        QVariantMap expected; // changes to the typed new order
        bool draft = false;
    };
    const QList<Case> cases = {
        {"a new order", {}, {}},
        {"a new order as a draft", {}, {{u"STATUS"_s, u"D"_s}}, true},
        {"a negative sphere above -1 and a colour entry",
         [](SavingOnEngines &t) {
             // The decimal comma must give the same -0.25 as the point typed before, so RSPHAERE
             // is not among this case's changes. The minus sign has to survive although the whole
             // part is 0.
             t.c().setText(u"RSphaere"_s, u"-0,25"_s);
             // The code between the brackets, G15, goes into RFARBCODE and the full text into
             // RZU6BEZ.
             t.c().setText(u"RFarbcode"_s, u"Grau 15 [G15]"_s);
         },
         {{u"RFARBCODE"_s, u"G15"_s}, {u"RZU6BEZ"_s, u"Grau 15 [G15]"_s}}},
        {"a positive piece count: no left lens",
         [](SavingOnEngines &t) {
             // The field is shown before its text is set; the expected row then carries the count
             // 3 in RMITTENDIC and 99.99 in RRANDDICKE.
             t.c().setVisible(u"Stueckzahl"_s, true);
             t.c().setText(u"Stueckzahl"_s, u"3"_s);
         },
         [] {
             QVariantMap m{{u"RRANDDICKE"_s, 99.99}, {u"RMITTENDIC"_s, 3.0}};
             // The plain order is used just for its column names. Columns starting with L are
             // expected as NULL, apart from two that belong to the whole order, LIEFERANT and
             // LIEFERKUNDE, and two that the typed order already expects as NULL, LIFERNE and
             // LGRAVANG.
             for (const QString &c : SavedPlainOrder().keys()) {
                 if (c.startsWith(u'L') && c != u"LIEFERANT" && c != u"LIEFERKUNDE" && c != u"LIFERNE"
                     && c != u"LGRAVANG")
                     m.insert(c, QVariant());
             }
             return m;
         }()},
        {"a negative piece count counts as 0",
         [](SavingOnEngines &t) { t.c().setText(u"Stueckzahl"_s, u"-2"_s); }, {}},
        {"a deviating delivery", [](SavingOnEngines &t) { t.c().setText(u"AbwLieferung"_s, u"4711 | Meier"_s); },
         {{u"LIEFERKUNDE"_s, u"4711"_s}}},
        {"the edge thickness requested",
         [](SavingOnEngines &t) {
             // The chosen type decides the column: the first label sends 3.2 to RRANDDICKE on the
             // right, the second sends 1,9 to LMITTENDIC on the left, again with a decimal comma.
             t.c().setText(u"RThickType"_s, t.h.tr(u"INPUT_LBL009"_s));
             t.c().setText(u"RThickValue"_s, u"3.2"_s);
             t.c().setText(u"LThickType"_s, t.h.tr(u"INPUT_LBL010"_s));
             t.c().setText(u"LThickValue"_s, u"1,9"_s);
         },
         {{u"RRANDDICKE"_s, 3.2}, {u"LMITTENDIC"_s, 1.9}}},
        {"the older thickness fields",
         [](SavingOnEngines &t) {
             // Switches the save to the older pair of fields, where each thickness has its own
             // control and both can be given at once.
             Init::NewThickness = 0;
             t.c().setText(u"RRanddicke"_s, u"4"_s);
             t.c().setText(u"RMittendick"_s, u"2.25"_s);
         },
         {{u"RRANDDICKE"_s, 4.0}, {u"RMITTENDIC"_s, 2.25}}},
        {"opt with the right lens balancing: the left prescription decides",
         [](SavingOnEngines &t) {
             // The word opt stays in RDURCHM and the diameter worked out, 70, goes into RDURCHM2.
             t.c().setText(u"RDurchm"_s, u"opt"_s);
             t.c().setText(u"RSphaere"_s, u"93"_s);
             t.c().setText(u"RZylinder"_s, u"0"_s);
         },
         {{u"RDURCHM"_s, u"opt"_s}, {u"RDURCHM2"_s, u"70"_s}, {u"RSPHAERE"_s, 93.0}, {u"RZYLINDER"_s, 0.0}}},
        {"opt under the XXNORVAXX configuration: the first diameter above the needed one",
         [](SavingOnEngines &t) {
             // The configuration name changes how opt is resolved: 65 is expected here, where the
             // case before gives 70.
             Init::ConfigName = u"XXNORVAXX"_s;
             t.c().setText(u"RDurchm"_s, u"opt"_s);
         },
         {{u"RDURCHM"_s, u"opt"_s}, {u"RDURCHM2"_s, u"65"_s}}},
        {"a commission longer than its column is cut",
         [](SavingOnEngines &t) { t.c().setText(u"kommtext"_s, QString(60, u'x')); },
         {{u"KOMMTEXT"_s, QString(50, u'x')}}},
        {"a lens name the catalogue lacks gives a code of blanks",
         [](SavingOnEngines &t) {
             // The code typed beside the unknown name does not reach the row: LGLASCODE becomes
             // six blanks, and the diameter 70 typed earlier is expected as empty.
             t.c().setText(u"LGlascode"_s, u"Unbekannt"_s);
             t.c().setText(u"LGlasC"_s, u"999999"_s);
         },
         {{u"LGLASCODE"_s, u"      "_s}, {u"LGLASBEZ"_s, u"Unbekannt"_s}, {u"LDURCHM"_s, u""_s}}},
        {"a new shape record that cannot be read is stored as it came",
         [](SavingOnEngines &t) {
             // The record is handed over through the form's state, not through a control, and
             // NewTrace marks it as newly arrived. Its first letters are not hex digits, so it
             // cannot be unscrambled.
             t.h.state().CurrentOmaRecord = u"ZZ\u00ff12;;;TRCFMT=1"_s;
             t.h.state().NewTrace = true;
         },
         {{u"TRACERBIN"_s, u"ZZ\u00ff12;;;TRCFMT=1"_s}, {u"EDGINGTYPE"_s, QVariant()},
          {u"FRAMEMATERIAL"_s, QVariant()}, {u"EDGINGPOSTYPEVALUE"_s, QVariant()}}},
        {"a new shape with an empty left side",
         [both](SavingOnEngines &t) {
             // The complete record goes in, empty left side included, and the expected column
             // holds the record with the right side alone.
             t.h.state().CurrentOmaRecord = QString::fromLatin1(ScrambleToHex(both));
             t.h.state().NewTrace = true;
             t.c().setText(u"FrameMaterial"_s, t.h.tr(u"INPUT_CB0101"_s));
             t.c().setText(u"EdgingType"_s, t.h.tr(u"INPUT_CB0202"_s));
             t.c().setText(u"EdgingPosTypeValue"_s, t.h.tr(u"INPUT_CB0601"_s));
             // This single value is expected in both RGRAVANG and LGRAVANG as 2.5.
             t.c().setText(u"EdgingPosTypeValueValue"_s, u"2.5"_s);
             t.c().setText(u"DP1_R_X"_s, u"-12.5"_s);
             t.c().setText(u"SizeCorr"_s, u"0.3"_s);
             // The frame name is taken from the state and not from a control on the form.
             t.h.state().Fassungsname = u"Titan 5"_s;
         },
         {{u"TRACERBIN"_s, rightOnly}, {u"FRAMEMATERIAL"_s, QVariant()}, {u"EDGINGTYPE"_s, QVariant()},
          {u"EDGINGPOSTYPEVALUE"_s, QVariant()}, {u"RGRAVANG"_s, 2.5}, {u"LGRAVANG"_s, 2.5},
          {u"DP1_R_X"_s, -12.5}, {u"SIZECORR"_s, 0.3}, {u"FASSUNGSNAME"_s, u"Titan 5"_s}}},
        // (last: the choice stays shown for the cases after it)
        {"both base-curve fields shown: the choice wins",
         [](SavingOnEngines &t) {
             t.c().setVisible(u"RKurve"_s, true);
             t.c().setText(u"RKurve"_s, u"3"_s);
             // With 3 in the plain field and 4,5 in the choice, 4.5 is expected in RKURVE.
             t.c().setVisible(u"CBBaseR"_s, true);
             t.c().setText(u"CBBaseR"_s, u"4,5"_s);
         },
         {{u"RKURVE"_s, 4.5}}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Cases change these two settings, so both are set again before the form is opened for the
        // next one.
        Init::NewThickness = 1;
        Init::ConfigName = u"NORVA"_s;
        // All cases share one form, so this also checks that opening a new order clears the state:
        // the last case expects an empty TRACERBIN after two cases that set a record.
        typeNewOrder();
        if (tc.state)
            tc.state(*this);
        QVariantMap expected = With(TypedNewOrder(), tc.expected);
        // the shape's texts are what the form shows then
        for (const QString &column : {u"FRAMEMATERIAL"_s, u"EDGINGTYPE"_s, u"EDGINGPOSTYPEVALUE"_s}) {
            // Just a column that the case lists with an invalid value is filled from the form. One
            // with a real value, or one not listed, keeps what the expected row already has.
            if (expected.value(column).isValid() || !tc.expected.contains(column))
                continue;
            // Adding an empty literal turns a null string into an empty one, so a blank control
            // gives empty text in the expected row and not a null string.
            expected.insert(column, c().text(OrderRowColumns::Of(column).control) + u""_s);
        }
        // These three follow the form whenever the case expects a tracer record, so the cases need
        // not list them one by one.
        for (const QString &column : {u"BEVELTYPE"_s, u"EDGINGPOSTYPE"_s, u"EDGINGCHAMFER"_s}) {
            if (tc.expected.contains(u"TRACERBIN"_s))
                expected.insert(column, c().text(OrderRowColumns::Of(column).control) + u""_s);
        }
        h.box.clear();
        ASSERT_EQ(saving().SaveOrder(tc.draft), OrderSaving::Result::Saved)
            << (h.box.shown().isEmpty() ? std::string() : h.box.shown().last().text.toStdString());
        // The number is known after the save alone, since the database assigns it; the form then
        // shows it.
        const int number = c().text(u"Auftnr"_s).toInt();
        EXPECT_EQ(againstExpected(orders(), number, expected), std::string());
    }
    // the cut text named in the log
    EXPECT_TRUE(log().contains(u"KOMMTEXT cut to 50 characters."_s)) << log().toStdString();
}

// A new order: one above the highest number of both tables (deleted rows
// and the archive included), the INI key one above it, one log line.
TEST_P(SavingOnEngines, ANewOrderTakesTheNextNumberAndLogsIt)
{
    // The highest number is the archive's 57, with the deleted 40 in the order table below it, so
    // the new order has to become 58 and the key 59.
    h.catalogue.addOrder(With(SavedPlainOrder(40), {{u"ISDELETED"_s, 1}}));
    h.catalogue.addOrder(SavedPlainOrder(57), u"ARCHIV"_s);
    typeNewOrder();
    ASSERT_EQ(saving().SaveOrder(false), OrderSaving::Result::Saved);
    EXPECT_EQ(c().text(u"Auftnr"_s), u"58"_s);
    EXPECT_EQ(iniNumber(), u"59"_s);
    // The exact count guards against a line written twice, for instance by a repeated attempt.
    EXPECT_EQ(log().count(u"New Order, number from database :58 for Order Commission Huber / Anna"_s), 1)
        << log().toStdString();
    const QMap<QString, QString> row = storedRow(orders(), 58);
    EXPECT_EQ(row.value(u"ISDELETED"_s), u"0"_s);
    EXPECT_EQ(row.value(u"DATUM"_s), u"18.12.2026"_s);
    // One successful save asks for one recalculation.
    EXPECT_EQ(h.reCalcs, 1);

    // a copy of a stored order is a new order too; the original stays
    loadStored(SavedPlainOrder(70));
    // Set after loading, since it turns the order already on the form into a copy. With 70 stored,
    // the copy becomes 71 and the key 72.
    h.state().Modus = 3;
    ASSERT_EQ(saving().SaveOrder(false), OrderSaving::Result::Saved);
    EXPECT_EQ(c().text(u"Auftnr"_s), u"71"_s);
    // (the columns the save never writes, or writes only for some pages, start empty)
    EXPECT_EQ(differences(storedRow(orders(), 70), storedRow(orders(), 71)),
              "AUFTNR: 70 -> 71\nKOMMNR: K-17 -> NULL\nLGRAVANG: 0 -> NULL\nLIFERNE: 0 -> NULL\nRGRAVANG: 0 -> NULL\n"
              "RIFERNE: 0 -> NULL");
    EXPECT_EQ(iniNumber(), u"72"_s);
}

// Statuses after a save: a draft becomes open, a parked order stays
// parked, every one becomes a draft by the draft button.
TEST_P(SavingOnEngines, StatusFollowsTheStoredOneAndTheButton)
{
    // All six combinations of stored status and button. D saved without the draft button is the
    // one that becomes O, while P stays P.
    const struct
    {
        const char *stored;
        bool draft;
        const char *saved;
    } cases[] = {{"O", false, "O"}, {"P", false, "P"}, {"D", false, "O"},
                 {"O", true, "D"},  {"P", true, "D"},  {"D", true, "D"}};
    // Each combination gets its own row, 301 to 306, so an earlier result cannot be read by
    // mistake.
    int number = 300;
    for (const auto &tc : cases) {
        SCOPED_TRACE(std::string(tc.stored) + (tc.draft ? " as a draft" : ""));
        loadStored(With(SavedPlainOrder(++number), {{u"STATUS"_s, QString::fromLatin1(tc.stored)}}));
        ASSERT_EQ(saving().SaveOrder(tc.draft), OrderSaving::Result::Saved);
        EXPECT_EQ(storedRow(orders(), number).value(u"STATUS"_s), QString::fromLatin1(tc.saved));
    }
}

// A save that fails stores nothing, writes no INI key and no log line and
// keeps the form with its entries.
TEST_P(SavingOnEngines, AFailedSaveStoresNothingAndKeepsTheForm)
{
    // Each state makes an otherwise valid new order impossible to save. The first has the letter O
    // in place of a zero, the second a fraction in an integer column.
    const struct
    {
        const char *name;
        std::function<void(SavingOnEngines &t)> state;
        const char *message; // part of the text shown
    } cases[] = {
        {"text in an integer column", [](SavingOnEngines &t) { t.c().setText(u"RAchse"_s, u"9O"_s); }, "RAchse"},
        {"text in a prism axis", [](SavingOnEngines &t) { t.c().setText(u"LP2_Achse"_s, u"1.5"_s); },
         "LP2_Achse"},
        {"no lens code on either side",
         [](SavingOnEngines &t) {
             // Just the codes are cleared while the lens names stay, so this shows that the codes
             // decide.
             t.c().setText(u"RGlasC"_s, QString());
             t.c().setText(u"LGlasC"_s, QString());
         },
         ""},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        typeNewOrder();
        tc.state(*this);
        const QString before = c().text(u"kommtext"_s);
        h.box.clear();
        // Just the absence of success is demanded, because the cause differs between the cases.
        EXPECT_NE(saving().SaveOrder(false), OrderSaving::Result::Saved);
        // An assertion and not an expectation, since the next check reads the first message and
        // would be out of range on an empty list.
        ASSERT_EQ(h.box.shown().size(), 1);
        // The message must name the field concerned. The last case gives an empty text, which any
        // message contains, so there the count of one is what is checked.
        EXPECT_TRUE(h.box.shown()[0].text.contains(QString::fromLatin1(tc.message)))
            << h.box.shown()[0].text.toStdString();
        // Holds for each case in turn because none of the earlier ones stored anything either.
        EXPECT_EQ(rowCount(orders()), 0);
        EXPECT_EQ(iniNumber(), u"none"_s);
        EXPECT_EQ(log(), QString());
        EXPECT_EQ(c().text(u"kommtext"_s), before);
        EXPECT_EQ(h.closeRequests, 0);
    }
}

// Another workstation holds the order numbers (it is storing an order):
// after the bounded wait the save fails and nothing of it is stored.
TEST_P(SavingOnEngines, ADatabaseLockedByAnotherWorkstationStoresNothing)
{
    // A second connection to the same database plays the other workstation.
    std::unique_ptr<DbConnection> other = h.catalogue.scratch.open(u"ZK4CONNECT"_s);
    // Declared outside the block so that the number shown before the failure can be compared after
    // the lock is gone.
    QString shown;
    {
        DbTransaction pending(*other);
        // Inserting within the open transaction takes the next number and keeps it held; the
        // transaction is not committed, so the row disappears when the block ends.
        InsertOrderWithNextNumber(*other, {{u"LIEFERANT"_s, u"WS2"_s}});
        typeNewOrder();
        // The number the form shows before the attempt; a failed save must not replace it with one
        // that was never stored.
        shown = c().text(u"Auftnr"_s);
        EXPECT_EQ(saving().SaveOrder(false), OrderSaving::Result::Failed);
        ASSERT_EQ(h.box.shown().size(), 1);
        EXPECT_TRUE(h.box.shown()[0].text.contains(h.tr(u"SAVEORDER_MSG04"_s))) << h.box.shown()[0].text.toStdString();
    } // the other workstation gives up its order
    // Covers both orders: the failed one and the other workstation's, whose transaction ended
    // without a commit.
    EXPECT_EQ(rowCount(orders()), 0);
    EXPECT_EQ(iniNumber(), u"none"_s);
    EXPECT_EQ(log(), QString());
    EXPECT_EQ(c().text(u"kommtext"_s), u"Huber"_s);
    EXPECT_EQ(c().text(u"Auftnr"_s), shown);
    // once free, the same form stores its order
    ASSERT_EQ(saving().SaveOrder(false), OrderSaving::Result::Saved);
    EXPECT_EQ(rowCount(orders()), 1);
}

// Two workstations saving new orders at the same moment get different
// numbers and complete rows.
TEST_P(SavingOnEngines, TwoWorkstationsSavingAtOnceGetDifferentNumbers)
{
    // Puts the highest number at 500 before the workers start, so the new orders have to begin at
    // 501.
    h.catalogue.addOrder(SavedPlainOrder(500), u"ARCHIV"_s);
    constexpr int perWorker = 12;
    const DbSettings settings = h.catalogue.scratch.settings(u"ZK4CONNECT"_s);
    const DbSettings lenses = h.catalogue.scratch.settings(u"LENSDATA6"_s);
    // A MySQL database is addressed by name and an SQLite one by file, so the arguments for the
    // worker depend on the engine.
    const bool mysql = GetParam() == DbEngine::MySQL;
    std::vector<std::unique_ptr<QProcess>> processes;
    // Both processes are started before either is waited for; waiting inside this loop would run
    // them one after the other and they would not compete for numbers.
    for (const QString &worker : {u"WS1"_s, u"WS2"_s}) {
        auto process = std::make_unique<QProcess>();
        // The arguments are the engine, the order database, the lens database, the count of orders
        // and the worker's name, which comes back in KOMMTEXT.
        process->start(QString::fromUtf8(ZK_ORDER_SAVER),
                       {mysql ? u"mysql"_s : u"sqlite"_s, mysql ? settings.databaseName : settings.fileName,
                        mysql ? lenses.databaseName : lenses.fileName, QString::number(perWorker), worker});
        processes.push_back(std::move(process));
    }
    // A set drops duplicates, so a number given twice would leave fewer than the 24 entries
    // expected below.
    QSet<int> numbers;
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(waitCeilingMs(60000)));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        // The worker prints one number per line. Splitting leaves an empty piece after the last
        // line break, which is skipped, and trimming removes a carriage return.
        for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                numbers.insert(line.trimmed().toInt());
        }
    }
    EXPECT_EQ(numbers.size(), 2 * perWorker);
    QSqlQuery query = orders().exec(u"SELECT AUFTNR, KOMMTEXT, KOMMTEXT2, RSPHAERE, LSPHAERE, STATUS, DATUM "
                                    u"FROM AUFTRAEGE ORDER BY AUFTNR"_s);
    // Counts along with the rows in number order, so a gap or a repeated number fails at the row
    // where it occurs.
    int expected = 501;
    QMap<QString, int> perStation;
    while (query.next()) {
        EXPECT_EQ(query.value(0).toInt(), expected++);
        const QString station = query.value(1).toString();
        // each row whole: its commission, its index and both spheres
        EXPECT_EQ(query.value(2).toString().toInt(), perStation[station]++) << station.toStdString();
        EXPECT_DOUBLE_EQ(query.value(3).toDouble(), -1.25);
        // The left sphere equals the index of the same row, so a row put together from two orders
        // would not match.
        EXPECT_DOUBLE_EQ(query.value(4).toDouble(), query.value(2).toString().toDouble());
        EXPECT_EQ(query.value(5).toString(), u"O"_s);
        EXPECT_FALSE(query.value(6).toString().isEmpty());
    }
    // Ends at 525, which means 24 rows; the loop alone would also pass with fewer.
    EXPECT_EQ(expected, 501 + 2 * perWorker);
    EXPECT_EQ(perStation.value(u"WS1"_s), perWorker);
    EXPECT_EQ(perStation.value(u"WS2"_s), perWorker);
}

// The draft button: nothing in the archive view or the stock grid; else the
// row is stored as a draft and the form closes, and a form without any lens
// code is told so and stays open.
TEST_P(SavingOnEngines, TheDraftButton)
{
    typeNewOrder();
    // Each blocking condition is set alone and taken back before the next, so the checks after
    // them cover both clicks and the third click is not blocked.
    h.archive = true;
    c().operatorEvent(ControlStore::Event::Click, u"BTSaveAsDraft"_s);
    h.archive = false;
    h.state().IsStock = true;
    c().operatorEvent(ControlStore::Event::Click, u"BTSaveAsDraft"_s);
    h.state().IsStock = false;
    EXPECT_EQ(rowCount(orders()), 0);
    EXPECT_TRUE(h.box.shown().isEmpty());
    EXPECT_EQ(h.closeRequests, 0);

    // The same form, untouched since the ignored clicks, is now stored.
    c().operatorEvent(ControlStore::Event::Click, u"BTSaveAsDraft"_s);
    EXPECT_EQ(rowCount(orders()), 1);
    const int number = c().text(u"Auftnr"_s).toInt();
    EXPECT_EQ(storedRow(orders(), number).value(u"STATUS"_s), u"D"_s);
    EXPECT_EQ(h.closeRequests, 1);

    typeNewOrder();
    // Name and code are cleared on both sides, since one lens code is enough for the order to be
    // stored.
    for (const QString &side : {u"R"_s, u"L"_s}) {
        c().setText(side + u"Glascode"_s, QString());
        c().setText(side + u"GlasC"_s, QString());
    }
    c().operatorEvent(ControlStore::Event::Click, u"BTSaveAsDraft"_s);
    EXPECT_EQ(rowCount(orders()), 1);
    // The box is not cleared in this test, so a count of one also shows that the successful draft
    // gave no message.
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].text, h.tr(u"SAVEORDER_MSG01"_s));
    // Still one from the draft before: the refused click did not ask the form to close.
    EXPECT_EQ(h.closeRequests, 1);
}

// The thickness optimisation's code goes into the first free option slot,
// unless a slot holds it already.
TEST_P(SavingOnEngines, ThicknessOptimisationTakesTheFirstFreeSlot)
{
    typeNewOrder();
    // Changes to a lens for which the optimisation is offered; the assertions below confirm that
    // its box is visible and its code known.
    c().setText(u"RGlascode"_s, u"Gleitsicht Komfort"_s);
    c().operatorEvent(ControlStore::Event::Exit, u"RGlascode"_s);
    // Fills the first two slots by code, leaving slot 3 as the first free one.
    for (const auto &[slot, code] : {std::pair{u"RZuC1"_s, u"ET01"_s}, {u"RZuC2"_s, u"HC01"_s}}) {
        c().setText(slot, code);
        c().operatorEvent(ControlStore::Event::Exit, slot);
    }
    // These assertions are preconditions: without a filled second slot and a known code, the slot
    // found later would prove nothing.
    ASSERT_EQ(c().text(u"RZu2"_s).isEmpty(), false);
    ASSERT_TRUE(c().visible(u"RMDM"_s));
    ASSERT_EQ(h.state().RMDMCode, u"MDM1"_s);
    c().setCheckedQuietly(u"RMDM"_s, true);
    // Builds the row from the form without storing it, so the same form can be changed and
    // gathered again.
    QVariantMap row = saving().GatherRow(false);
    EXPECT_EQ(row.value(u"RZU1"_s).toString(), u"ET01"_s);
    EXPECT_EQ(row.value(u"RZU3"_s).toString(), u"MDM1"_s);
    EXPECT_EQ(row.value(u"RZU4"_s).toString(), QString());

    // Now slot 3 is free but slot 4 already holds the code. A search for a free slot alone would
    // add it a second time in slot 3.
    for (const auto &[slot, code] : {std::pair{u"RZuC3"_s, QString()}, {u"RZuC4"_s, u"MDM1"_s}}) {
        c().setText(slot, code);
        c().operatorEvent(ControlStore::Event::Exit, slot);
    }
    // Ticked again after the slot events, so the box is on for the second row whatever those
    // events did to it.
    c().setCheckedQuietly(u"RMDM"_s, true);
    row = saving().GatherRow(false);
    EXPECT_EQ(row.value(u"RZU3"_s).toString(), QString());
    EXPECT_EQ(row.value(u"RZU4"_s).toString(), u"MDM1"_s);
    EXPECT_EQ(rowCount(orders()), 0); // gathering stores nothing
}

// Instantiates the parameterised tests above; without it they would have no engine to run with.
ZK_ON_BOTH_ENGINES(SavingOnEngines);

// The individual-parameter pages and the columns they fill: the page's own
// fields, the shared ones, fixed values, the marks of a value not given and
// the columns a page leaves alone ("keep": not written; "-": emptied).
TEST(IndividualColumns, EachPageFillsItsColumns)
{
    // Runs with the harness's default engine: the columns are gathered into a map and no order is
    // saved, so one engine is enough.
    OrderEntryHarness h;
    ControlStore &c = h.c();
    // The expected lists of each case follow this order, so a new column needs an entry at the
    // same place in all of them.
    const QStringList columns = {u"HSA"_s,   u"INKLINATION"_s, u"WRAP"_s,    u"INDPD"_s,  u"PROGLEN"_s,
                                 u"INAEHE"_s, u"IMITTE"_s,     u"IFERNE"_s, u"GRAVANG"_s};
    struct Case
    {
        int page;
        QList<std::pair<QString, QString>> controls; // right side's controls (L for left where given)
        QStringList right;                           // the nine columns, right side
        QStringList left;                            // left side; empty: as the right
    };
    // A number entered for a ticked box is passed on and an unticked one gives -1. Page 11 shows
    // both: on the right the near distance is ticked, giving 40 and -1; on the left the inset is,
    // giving -1 and 2.
    const QList<Case> cases = {
        {0, {}, {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"keep"_s, u"keep"_s}, {}},
        {18, {}, {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"keep"_s, u"keep"_s}, {}},
        {1,
         {{u"RHSA"_s, u"13.5"_s}, {u"RInklination"_s, u"8"_s}, {u"RNaehe"_s, u"40"_s}, {u"RMitte"_s, u"80"_s},
          {u"RFerne"_s, u"500"_s}, {u"LHSA"_s, u"14"_s}, {u"LInklination"_s, u"7"_s}, {u"LNaehe"_s, u"38"_s},
          {u"LMitte"_s, u"75"_s}, {u"LFerne"_s, u"450"_s}},
         {u"13.5"_s, u"8"_s, u"-"_s, u"-"_s, u"0"_s, u"40"_s, u"80"_s, u"500"_s, u"keep"_s},
         {u"14"_s, u"7"_s, u"-"_s, u"-"_s, u"0"_s, u"38"_s, u"75"_s, u"450"_s, u"keep"_s}},
        {4, {{u"RPD4"_s, u"31.5"_s}, {u"LPD4"_s, u"30"_s}},
         {u"-"_s, u"-"_s, u"-"_s, u"31.5"_s, u"0"_s, u"0"_s, u"0"_s, u"keep"_s, u"keep"_s},
         {u"-"_s, u"-"_s, u"-"_s, u"30"_s, u"0"_s, u"0"_s, u"0"_s, u"keep"_s, u"keep"_s}},
        {7, {{u"RGravAng7"_s, u"12"_s}, {u"LGRavAng7"_s, u"-3.25"_s}},
         {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"0"_s, u"0"_s, u"0"_s, u"keep"_s, u"12"_s},
         {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"0"_s, u"0"_s, u"0"_s, u"keep"_s, u"-3.25"_s}},
        {9, {{u"RHSA10"_s, u"12"_s}, {u"RInklination10"_s, u"9"_s}, {u"RWrap10"_s, u"6"_s}, {u"RPD10"_s, u"32"_s},
             {u"LHSA10"_s, u"12"_s}, {u"LInklination10"_s, u"9"_s}, {u"LWrap10"_s, u"6"_s}, {u"LPD10"_s, u"32"_s}},
         {u"12"_s, u"9"_s, u"6"_s, u"32"_s, u"0"_s, u"0"_s, u"0"_s, u"keep"_s, u"keep"_s}, {}},
        // page 11: the right side's near distance given, the left side's inset given
        {11,
         {{u"RHSA11"_s, u"13"_s}, {u"RInklination11"_s, u"8"_s}, {u"RWrap11"_s, u"5"_s}, {u"RPD11"_s, u"32"_s},
          {u"RH11"_s, u"18"_s}, {u"RNaehe11"_s, u"40"_s}, {u"RMitte11"_s, u"2.5"_s}, {u"CBObj11_R"_s, u"1"_s},
          {u"CBInset11_R"_s, u"0"_s}, {u"LHSA11"_s, u"14"_s}, {u"LInklination11"_s, u"7"_s},
          {u"LWrap11"_s, u"4"_s}, {u"LPD11"_s, u"31"_s}, {u"LH11"_s, u"16"_s}, {u"LNaehe11"_s, u"35"_s},
          {u"LMitte11"_s, u"2"_s}, {u"CBObj11_L"_s, u"0"_s}, {u"CBInset11_L"_s, u"1"_s}},
         {u"13"_s, u"8"_s, u"5"_s, u"32"_s, u"18"_s, u"40"_s, u"-1"_s, u"keep"_s, u"keep"_s},
         {u"14"_s, u"7"_s, u"4"_s, u"31"_s, u"16"_s, u"-1"_s, u"2"_s, u"keep"_s, u"keep"_s}},
        // page 28 reads page 11's controls
        {28,
         {{u"RHSA11"_s, u"13"_s}, {u"RInklination11"_s, u"8"_s}, {u"RWrap11"_s, u"5"_s}, {u"RPD11"_s, u"32"_s},
          {u"RH11"_s, u"18"_s}, {u"RNaehe11"_s, u"40"_s}, {u"RMitte11"_s, u"2.5"_s}, {u"CBObj11_R"_s, u"1"_s},
          {u"CBInset11_R"_s, u"1"_s}, {u"LHSA11"_s, u"13"_s}, {u"LInklination11"_s, u"8"_s},
          {u"LWrap11"_s, u"5"_s}, {u"LPD11"_s, u"32"_s}, {u"LH11"_s, u"18"_s}, {u"LNaehe11"_s, u"40"_s},
          {u"LMitte11"_s, u"2.5"_s}, {u"CBObj11_L"_s, u"1"_s}, {u"CBInset11_L"_s, u"1"_s}},
         {u"13"_s, u"8"_s, u"5"_s, u"32"_s, u"18"_s, u"40"_s, u"2.5"_s, u"keep"_s, u"keep"_s}, {}},
        {20, {{u"RPD20"_s, u"33"_s}, {u"LPD20"_s, u"33"_s}},
         {u"0"_s, u"0"_s, u"0"_s, u"33"_s, u"0"_s, u"0"_s, u"0"_s, u"keep"_s, u"keep"_s}, {}},
        // page 21: the fixed standard values whatever its fields show
        {21,
         {{u"RPD21"_s, u"32"_s}, {u"RNaehe21"_s, u"45"_s}, {u"LPD21"_s, u"32"_s}, {u"LNaehe21"_s, u"45"_s},
          {u"RHSA11"_s, u"9"_s}},
         {u"14"_s, u"8"_s, u"5"_s, u"32"_s, u"16"_s, u"45"_s, u"0"_s, u"keep"_s, u"keep"_s}, {}},
        {29,
         {{u"RHSA29"_s, u"12"_s}, {u"RInklination29"_s, u"6"_s}, {u"RWrap29"_s, u"3"_s}, {u"RPD29"_s, u"30"_s},
          {u"RH29"_s, u"17"_s}, {u"RNaehe29"_s, u"38"_s}, {u"RMitte29"_s, u"1.5"_s}, {u"CBObj29_R"_s, u"0"_s},
          {u"CBInset29_R"_s, u"0"_s}, {u"LHSA29"_s, u"12"_s}, {u"LInklination29"_s, u"6"_s},
          {u"LWrap29"_s, u"3"_s}, {u"LPD29"_s, u"30"_s}, {u"LH29"_s, u"17"_s}, {u"LNaehe29"_s, u"38"_s},
          {u"LMitte29"_s, u"1.5"_s}, {u"CBObj29_L"_s, u"0"_s}, {u"CBInset29_L"_s, u"0"_s}},
         {u"12"_s, u"6"_s, u"3"_s, u"30"_s, u"17"_s, u"-1"_s, u"-1"_s, u"keep"_s, u"keep"_s}, {}},
        // page 99: a shown panel gives its value or -1, a hidden one leaves the column empty
        {99,
         {{u"PA_R_HSA_99"_s, u"shown"_s}, {u"CB_R_HSA_99"_s, u"1"_s}, {u"ED_R_HSA_99"_s, u"13"_s},
          {u"PA_R_VNW_99"_s, u"hidden"_s}, {u"CB_R_VNW_99"_s, u"1"_s}, {u"ED_R_VNW_99"_s, u"9"_s},
          {u"PA_R_OBJ_99"_s, u"shown"_s}, {u"CB_R_OBJ_99"_s, u"0"_s}, {u"ED_R_OBJ_99"_s, u"40"_s},
          {u"PA_R_PD_99"_s, u"hidden"_s}, {u"PA_R_PL_99"_s, u"hidden"_s}, {u"PA_R_FSW_99"_s, u"hidden"_s},
          {u"PA_R_INS_99"_s, u"shown"_s}, {u"CB_R_INS_99"_s, u"1"_s}, {u"ED_R_INS_99"_s, u"2,5"_s},
          {u"PA_L_HSA_99"_s, u"hidden"_s}, {u"PA_L_VNW_99"_s, u"hidden"_s}, {u"PA_L_OBJ_99"_s, u"hidden"_s},
          {u"PA_L_PD_99"_s, u"shown"_s}, {u"CB_L_PD_99"_s, u"1"_s}, {u"ED_L_PD_99"_s, u"31"_s},
          {u"PA_L_PL_99"_s, u"hidden"_s}, {u"PA_L_FSW_99"_s, u"hidden"_s}, {u"PA_L_INS_99"_s, u"hidden"_s}},
         {u"13"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-1"_s, u"2.5"_s, u"keep"_s, u"keep"_s},
         {u"-"_s, u"-"_s, u"-"_s, u"31"_s, u"-"_s, u"-"_s, u"-"_s, u"keep"_s, u"keep"_s}},
    };
    // The controls keep their values from one page to the next, so a case has to set whatever its
    // page reads. Page 21 relies on this being harmless and sets RHSA11 to 9 to show that its
    // fixed 14 is unaffected.
    for (const Case &tc : cases) {
        SCOPED_TRACE("page " + std::to_string(tc.page));
        h.state().IndivTyp = tc.page;
        for (const auto &[name, value] : tc.controls) {
            // The value is tested before the name: the words shown and hidden set visibility, then
            // names starting with CB are tick boxes, and the rest take the value as text.
            if (value == u"shown" || value == u"hidden")
                c.setVisible(name, value == u"shown");
            else if (name.startsWith(u"CB"))
                c.setCheckedQuietly(name, value == u"1");
            else
                c.setText(name, value);
        }
        for (Side side : {Side::R, Side::L}) {
            // A fresh map per side, so a column missing from it was left out by this very call.
            QVariantMap row;
            h.entry->saving().IndividualColumns(side, row);
            // An empty left list stands for the same values as the right, which keeps symmetrical
            // pages short.
            const QStringList &want = side == Side::L && !tc.left.isEmpty() ? tc.left : tc.right;
            QStringList got;
            for (const QString &column : columns) {
                const QString name = sideLetter(side) + column;
                // Presence is tested before null, because value() gives a null for a missing key
                // too, and a column left alone would look like one that is emptied. Numbers are
                // turned back into short text, so an entry of 2,5 is compared as 2.5.
                if (!row.contains(name))
                    got << u"keep"_s;
                else if (row.value(name).isNull())
                    got << u"-"_s;
                else
                    got << QString::number(row.value(name).toDouble());
            }
            EXPECT_EQ(got, want) << (side == Side::R ? "right" : "left");
        }
    }
}


} // namespace
