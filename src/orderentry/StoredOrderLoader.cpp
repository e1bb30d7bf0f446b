/*
 * Brings a stored order row back into the order form. load() runs a fixed sequence of steps that
 * fill the controls, the shared m_state and the shape tables from the row, with the catalogue
 * supplying lists and names. The order matters: later steps use the data-set id set at the start,
 * read values back from controls filled before, or run form handlers that need those controls in
 * place. Row and database errors raised by the steps leave load() as StoredOrderLoadError.
 */
#include "StoredOrderLoader.h"

#include "CalcControls.h"
#include "CatalogueLookups.h"
#include "CompleteFrameDataCheck.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OmaSides.h"
#include "OrderEntry.h"
#include "SafeXml.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "StartupLists.h"
#include "TIniFile.h"

#include <QDomDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString n(Side side, const QString &stem)
{
    return ControlName(side, stem);
}

// Columns carry the side letter in front: the right side and GLASCODE give RGLASCODE.
QString col(Side side, const QString &stem)
{
    return sideLetter(side) + stem;
}

bool isValue(double value, double of)
{
    return std::llround(value * 100.0) == std::llround(of * 100.0);
}

// The individual-parameter columns and the fields of each tab that shows
// them (0: the first tab, whose fields carry no number).
struct IndividualColumn
{
    // Without the side letter, which col() adds when the row is read.
    const char16_t *column;
    const char16_t *stem;
    // An initializer_list does not own its numbers. Here they live as long as the table, because
    // they are written directly in its initialiser; an entry assembled at run time and kept would
    // refer to numbers that are gone.
    std::initializer_list<int> tabs;
};

// One column can feed the fields of many tabs, and a tab missing from a list gets nothing from
// that column. The tabs of kSwitchTabs must stay listed for INAEHE and IMITTE, because
// individualParameters() works out the switches from those fields.
const IndividualColumn kIndividual[] = {
    {u"HSA", u"HSA", {0, 2, 3, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 29}},
    {u"INKLINATION", u"Inklination", {0, 2, 3, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 29}},
    {u"WRAP", u"Wrap", {2, 3, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 29}},
    {u"INDPD", u"PD", {2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23, 24, 26, 29}},
    {u"PROGLEN", u"H", {3, 5, 11, 12, 13, 19, 24, 29}},
    {u"INAEHE", u"Naehe", {0, 2, 3, 5, 11, 12, 13, 14, 15, 16, 17, 19, 21, 23, 24, 26, 29}},
    {u"IMITTE", u"Mitte", {0, 11, 13, 19, 24, 29}},
    {u"IFERNE", u"Ferne", {0}},
    {u"GRAVANG", u"GravAng", {7, 8}},
};

// Tabs whose object-distance and inset switches follow their fields.
constexpr int kSwitchTabs[] = {11, 19, 24, 29};

} // namespace

StoredOrderLoader::StoredOrderLoader(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
}

// Gives 1 for O, P and D and 2 for everything else, an empty status included. It does not yield 0
// or 3, the modes in which SaveorderStock inserts, so saving a loaded order from the stock page in
// this mode rewrites its row.
quint8 StoredOrderLoader::ModeOfStatus(const QString &status)
{
    const QString s = status.trimmed();
    return s == u"O" || s == u"P" || s == u"D" ? 1 : 2;
}

// False means that the XML could not be parsed. A document without DigiShape or items counts as
// read and leaves the table as it is.
bool StoredOrderLoader::ReadDigiShape(const QString &xml, ShapeTable &table, QString *error)
{
    QDomDocument document;
    if (!ParseXmlSafely(xml.toUtf8(), document, error))
        return false;
    const QDomElement digiShape = FindNodeByName(document, u"DigiShape"_s);
    const QDomElement items = digiShape.isNull() ? QDomElement() : FindNodeByName(digiShape, u"items"_s);
    if (items.isNull())
        return true;
    // The position of an item, not its angle, decides which entry it fills; items beyond the size
    // of the table are dropped.
    std::size_t i = 0;
    for (QDomElement item = items.firstChildElement(); !item.isNull() && i < table.size();
         item = item.nextSiblingElement(), ++i) {
        table[i].Radius = StrToFloatSafe(GetNodeText(FindNodeByName(item, u"radius"_s)));
        table[i].Angle = StrToFloatSafe(GetNodeText(FindNodeByName(item, u"angle"_s)));
    }
    return true;
}

void StoredOrderLoader::load()
{
    // Thrown before a control or the state has been changed, so the form still shows what it
    // showed before.
    if (m_state.QAuftrag.row.isEmpty()) {
        throw StoredOrderLoadError(m_entry.tr(u"LOADORDER_MSG01"_s).arg(m_state.QAuftrag.auftnr)
                                   + u"\n"_s + m_entry.tr(u"LOADORDER_MSG02"_s));
    }
    // Replaces the row of an earlier load before the first step reads from it.
    m_row.emplace(m_state.QAuftrag.row, m_state.QAuftrag.engine, m_state.QAuftrag.textTag);
    try {
        startingState();                           // 1 to 4
        // CFSF6id is set by startingState(), so this test cannot move ahead of it.
        if (!m_state.CFSF6id.isEmpty())            // 5
            CompleteFrameDataCheck(m_entry).run(row().text(u"RGLASCODE"_s), row().text(u"SF6ID"_s).trimmed());
        // Fills the lists of lens names before lensSide() writes the stored names into the
        // controls.
        lensLists();                               // 6
        for (Side side : {Side::R, Side::L}) {     // 7, 9, 10
            // Undoes what an earlier order may have left: lensSide() locks the four fields again
            // when the sphere of this row carries one of the two marks.
            m_c.setChecked(n(side, u"Ausgleich"_s), false);
            m_c.setChecked(n(side, u"Plan"_s), false);
            for (const QString &stem : {u"Sphaere"_s, u"Zylinder"_s, u"Achse"_s, u"Addition"_s})
                m_c.setEnabled(n(side, stem), true);
            // The header belongs to the order, not to a side, so it is written in one of the two
            // passes, ahead of the lens handlers that lensSide() runs.
            if (side == Side::R) {
                for (const OrderRowColumn &c : OrderRowColumns::Group(ColumnGroup::Header)) // 8
                    m_c.setText(c.control, row().formText(c.column, c.form));
            }
            lensSide(side);
            options(side);
        }
        for (const QString &column : {u"BOX_A"_s, u"BOX_B"_s, u"BOX_STEG"_s}) // 11
            m_c.setText(OrderRowColumns::Of(column).control, row().numberText(column));
        // Read from the controls, so it has to follow the loop above. calculationControls()
        // replaces these three values when the row holds calculation results, and shapePoints()
        // takes them from the controls once more when there is a tracer record.
        m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
        m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
        m_state.Boxing_Steg = StrToFloatSafe(m_c.text(u"Edit3"_s));
        individualParameters(); // 12
        shapeTexts();           // 13
        delivery();             // 14
        tan();                  // 15
        frameMaterial();        // 16
        edging();               // 17
        drillHoles();           // 18
        m_c.setText(u"SizeCorr"_s, row().numberText(u"SIZECORR"_s)); // 19
        m_c.setText(u"Fassungsliste"_s, row().text(u"FASSUNGSNAME"_s));
        m_state.Fassungsname = row().text(u"FASSUNGSNAME"_s);
        // Has to come before digiShapes(): it clears the DigiShape flag, digiShapes() sets it when
        // XML is present, and shapePoints() empties both shape tables if it is still false. The
        // other way round, the tables just read would be emptied.
        drawingState();        // 20
        digiShapes();          // 21
        calculationControls(); // 22
        shapePoints();         // 23
        finish();              // 24
    } catch (const OrderRowError &error) {
        throw StoredOrderLoadError(m_entry.tr(u"LOADORDER_MSG01"_s).arg(m_state.QAuftrag.auftnr) + u"\n"_s
                                   + error.message());
    } catch (const DbError &error) {
        throw StoredOrderLoadError(m_entry.tr(u"LOADORDER_MSG01"_s).arg(m_state.QAuftrag.auftnr) + u"\n"_s
                                   + error.message());
    }
}

void StoredOrderLoader::startingState()
{
    Init::ActiveSupplier = Init::ConfigName;
    m_state.IsStock = false;
    m_c.run(u"GetTranslations"_s);
    m_c.setText(u"Lieferant"_s, Init::ActiveSupplier);
    m_state.FIOrganisch = m_state.FIMineralisch = m_state.FIEinstaerken = m_state.FIBifo = m_state.FITrifo =
        m_state.FIGleitsicht = m_state.FIOffice = true;
    // Comes before the first value of the row is written, so the reset cannot touch the loaded
    // values.
    m_c.run(u"ResetFields"_s);

    // Set early, so that handlers run by the later steps find the mode of this order; finish()
    // works it out again from the same column.
    m_state.Modus = ModeOfStatus(row().text(u"STATUS"_s)); // 2

    m_c.setText(u"Auftnr"_s, row().numberText(u"AUFTNR"_s)); // 3
    // Trimmed because later steps take an empty id to mean an order without a data set. An id of
    // blanks would otherwise limit the catalogue queries to a data set of that name.
    m_state.CFSF6id = row().text(u"SF6ID"_s).trimmed();
    m_state.CFFrameCode = row().text(u"KBFASSUNG"_s).trimmed();
    m_state.CFGlasingCode = row().text(u"KBNUMMER"_s).trimmed();
    // a lens order keeps a complaint's reference order there, and the
    // saving writes it back
    if (row().text(u"ORDERTYP"_s).trimmed() != u"GOODS")
        m_state.RefOrder = row().text(u"GOODSPARTS"_s);

    m_state.IsKomplettbrille = !m_state.CFSF6id.isEmpty(); // 4
    m_state.queries = m_state.IsKomplettbrille ? OrderEntryState::Catalogue::CompleteFrame
                                               : OrderEntryState::Catalogue::Lens;
}

// Without a catalogue the three lists stay as they are. With a data-set id only the lenses of that
// set are offered.
void StoredOrderLoader::lensLists()
{
    DbConnection *catalogue = m_entry.catalogue();
    if (!catalogue)
        return;
    QVariantList values;
    QString sql = u"SELECT BEZEICHNUNG, CODEGRUNDGLAS FROM LENSTYPE"_s;
    if (!m_state.CFSF6id.isEmpty()) {
        sql += u" WHERE SF6ID = ?"_s;
        values.append(m_state.CFSF6id);
    }
    QSqlQuery query = catalogue->exec(sql, values);
    QStringList names;
    // The right and left lists are replaced, but the stock list is extended: its present items are
    // read first, and the names whose code is in Init::StockLensCodes go behind them.
    QStringList stock = m_c.items(u"SGlascode"_s);
    while (query.next()) {
        const QString name = FieldAsText(query, u"BEZEICHNUNG"_s);
        names.append(name);
        if (Init::StockLensCodes.contains(FieldAsText(query, u"CODEGRUNDGLAS"_s)))
            stock.append(name);
    }
    m_c.setItems(u"RGlascode"_s, names);
    m_c.setItems(u"LGlascode"_s, names);
    m_c.setItems(u"SGlascode"_s, stock);
}

void StoredOrderLoader::lensSide(Side side)
{
    DbConnection *catalogue = m_entry.catalogue();
    const QString code = row().text(col(side, u"GLASCODE"_s)).trimmed();
    // Without a catalogue there is nothing to substitute from, and the stored code is shown
    // unchanged.
    m_c.setText(n(side, u"GlasC"_s), catalogue ? SubstituteCodeType0(*catalogue, code) : code);
    m_c.setText(n(side, u"Glascode"_s), row().text(col(side, u"GLASBEZ"_s)));
    m_c.setText(n(side, u"Durchm"_s), row().text(col(side, u"DURCHM"_s)));
    // Both handlers run with code, name and diameter already in place. Sphere, cylinder, axis and
    // addition are written after them, so the stored values stand even if a handler changes those
    // fields.
    m_c.run(sideLetter(side) + u"GlasCExit"_s);
    m_c.run(sideLetter(side) + u"DurchmChange"_s);

    for (const QString &stem : {u"SPHAERE"_s, u"ZYLINDER"_s, u"ACHSE"_s, u"ADDITION"_s}) {
        const OrderRowColumn &c = OrderRowColumns::Of(col(side, stem));
        m_c.setText(c.control, row().formText(c.column, c.form));
    }
    const double sphere = StrToFloatSafe(m_c.text(n(side, u"Sphaere"_s)));
    // A sphere of 93 ticks Ausgleich and one of 90 ticks Plan; both lock the four power fields,
    // whose texts stay as loaded. Other spheres match neither mark and leave the fields enabled.
    for (const auto &[mark, box] : {std::pair{93.0, u"Ausgleich"_s}, std::pair{90.0, u"Plan"_s}}) {
        if (!isValue(sphere, mark))
            continue;
        m_c.setChecked(n(side, box), true);
        for (const QString &stem : {u"Sphaere"_s, u"Zylinder"_s, u"Achse"_s, u"Addition"_s})
            m_c.setEnabled(n(side, stem), false);
    }
    colour(side);
    m_c.setText(n(side, u"Farbzusat"_s), row().text(col(side, u"FARBZUSAT"_s)));
    // The diameter "opt", compared exactly after trimming, leaves the second diameter empty
    // whatever DURCHM2 holds.
    m_c.setText(n(side, u"Durchm2"_s), row().text(col(side, u"DURCHM"_s)).trimmed() == u"opt"
                                           ? QString()
                                           : row().text(col(side, u"DURCHM2"_s)));
    const QString prism = row().text(col(side, u"P1_CODE"_s)).trimmed();
    // An empty code and P select the first entry, every other code the second. The click handler
    // runs before the prism values are written, so it cannot replace them.
    m_c.setIndex(n(side, u"P1_Code"_s), prism.isEmpty() || prism == u"P" ? 0 : 1);
    m_c.run(sideLetter(side) + u"P1_CodeClick"_s);
    for (const QString &stem : {u"P1_WERT"_s, u"P1_ACHSE"_s, u"P2_WERT"_s, u"P2_ACHSE"_s}) {
        const OrderRowColumn &c = OrderRowColumns::Of(col(side, stem));
        m_c.setText(c.control, row().numberText(c.column));
    }
    thickness(side);
}

// Shows the colour as "name [code]", the form from which CheckStockLens takes the code between the
// brackets. The box is emptied when there is no catalogue or the code is not found.
void StoredOrderLoader::colour(Side side)
{
    DbConnection *catalogue = m_entry.catalogue();
    const QString stored = row().text(col(side, u"FARBCODE"_s)).trimmed();
    const QString box = n(side, u"Farbcode"_s);
    if (!catalogue) {
        m_c.setText(box, {});
        return;
    }
    // The substituted code, not the stored one, is used for the query and also shown in the
    // brackets.
    const QString code = SubstituteCodeType2(*catalogue, stored);
    QVariantList values{code};
    QString sql = u"SELECT BEZEICHNUNG FROM OPTIONSCOLOR WHERE CODEFARBE = ?"_s;
    if (!m_state.CFSF6id.isEmpty()) {
        sql += u" AND SF6ID = ?"_s;
        values.append(m_state.CFSF6id);
    }
    QSqlQuery query = catalogue->exec(sql, values);
    m_c.setText(box, query.next() ? FieldAsText(query, u"BEZEICHNUNG"_s) + u" ["_s + code.trimmed() + u']'
                                  : QString());
}

void StoredOrderLoader::thickness(Side side)
{
    // The piece count is kept on the right side only. The left side returns before the Stueckzahl
    // controls, which the right pass of load() has already set.
    if (side == Side::L) {
        if (Init::NewThickness == 1)
            thicknessRequest(side);
        m_c.setText(u"LRanddicke"_s, row().numberText(u"LRANDDICKE"_s));
        m_c.setText(u"LMittendick"_s, row().numberText(u"LMITTENDIC"_s));
        return;
    }
    if (!row().isPieceCount()) {
        m_c.setVisible(u"Stueckzahl"_s, false);
        m_c.setVisible(u"Label1"_s, true);
        m_c.setText(u"Stueckzahl"_s, u"0"_s);
        m_c.setText(u"RRanddicke"_s, row().numberText(u"RRANDDICKE"_s));
        m_c.setText(u"RMittendick"_s, row().numberText(u"RMITTENDIC"_s));
        if (Init::NewThickness == 1)
            thicknessRequest(side);
    } else {
        // In a piece-count row RMITTENDIC holds pieces, not a thickness: 12 pieces show as 12 in
        // Stueckzahl while both thickness fields show 0.0. thicknessRequest() is left out because
        // it would offer the 12 as a centre thickness.
        m_c.setVisible(u"Stueckzahl"_s, true);
        m_c.setVisible(u"Label1"_s, false);
        m_c.setText(u"Stueckzahl"_s, row().numberText(u"RMITTENDIC"_s));
        m_c.setText(u"RRanddicke"_s, u"0.0"_s);
        m_c.setText(u"RMittendick"_s, u"0.0"_s);
    }
    m_c.run(u"StueckzahlDeactivate"_s);
}

void StoredOrderLoader::thicknessRequest(Side side)
{
    // an edge thickness wins over a centre thickness
    const QString type = n(side, u"ThickType"_s), value = n(side, u"ThickValue"_s);
    m_c.setIndex(type, 0);
    // The edge thickness stands last so that it overwrites the centre one. With a centre of 2.1
    // and an edge of 1.0, type and value first become 2 and 2.1, then 1 and 1.0. If both are 0,
    // the type stays 0 and the value field is not written.
    for (const auto &[stem, position] : {std::pair{u"MITTENDIC"_s, 2}, std::pair{u"RANDDICKE"_s, 1}}) {
        if (row().number(col(side, stem)) == 0)
            continue;
        m_c.setIndex(type, position);
        m_c.setText(value, row().numberText(col(side, stem)));
    }
}

void StoredOrderLoader::options(Side side)
{
    DbConnection *catalogue = m_entry.catalogue();
    const QString s = sideLetter(side);
    for (int slot = 1; slot <= 5; ++slot) {
        const QString number = QString::number(slot);
        const QString code = row().text(s + u"ZU"_s + number).trimmed();
        m_c.setText(s + u"ZuC"_s + number, catalogue ? SubstituteCodeType1(*catalogue, code) : code);
        m_c.setText(s + u"Zu"_s + number, row().text(s + u"ZU"_s + number + u"BEZ"_s));
        // Run after code and name of the slot are both in place, and before the next slot is
        // filled.
        m_c.run(s + u"ZuC"_s + number + u"Exit"_s);
        m_c.run(s + u"Zu"_s + number + u"Change"_s);
    }
    // The same text goes to two controls, one with the side letter in front (RKurve) and one with
    // it behind (CBBaseR).
    const QString curve = row().formText(s + u"KURVE"_s, ColumnForm::Unsigned);
    m_c.setText(s + u"Kurve"_s, curve);
    m_c.setText(u"CBBase"_s + s, curve);
}

// Works in two passes over the sides: the first fills the fields and ticks the switches with their
// handlers, the second puts each side's switches right without them.
void StoredOrderLoader::individualParameters()
{
    for (Side side : {Side::R, Side::L}) {
        for (const int tab : {24, 29}) {
            m_c.setChecked(SuffixName(side, u"CBObj"_s, tab), false);
            m_c.setChecked(SuffixName(side, u"CBInset"_s, tab), false);
        }
        for (const IndividualColumn &c : kIndividual) {
            const QString text = row().numberText(col(side, QString::fromUtf16(c.column)));
            for (const int tab : c.tabs)
                m_c.setText(ControlName(side, QString::fromUtf16(c.stem), tab), text);
        }
        for (const int tab : kSwitchTabs) {
            // A stored -1 means switched off. Any other number, 0 included, turns the switch on.
            const bool nearSet = !isValue(StrToFloatSafe(m_c.text(ControlName(side, u"Naehe"_s, tab))), -1);
            const bool insetSet = !isValue(StrToFloatSafe(m_c.text(ControlName(side, u"Mitte"_s, tab))), -1);
            m_c.setChecked(SuffixName(side, u"CBObj"_s, tab), nearSet);
            m_c.setChecked(SuffixName(side, u"CBInset"_s, tab), insetSet);
        }
    }
    // the boxes' click handlers carry a box to the other side: each side
    // gets back its own state, with its field shown as the click shows it
    for (Side side : {Side::R, Side::L}) {
        // Needs its own loop after both sides are done: inside the loop above, the handlers of the
        // left side could still change the right side after it had been corrected. The state is
        // worked out afresh from the texts of the fields.
        for (const int tab : kSwitchTabs) {
            const QString near = ControlName(side, u"Naehe"_s, tab);
            const QString inset = ControlName(side, u"Mitte"_s, tab);
            const bool nearSet = !isValue(StrToFloatSafe(m_c.text(near)), -1);
            const bool insetSet = !isValue(StrToFloatSafe(m_c.text(inset)), -1);
            // The quiet call runs no click handler, so the visibility of the two fields has to be
            // set here as well.
            m_c.setCheckedQuietly(SuffixName(side, u"CBObj"_s, tab), nearSet);
            m_c.setCheckedQuietly(SuffixName(side, u"CBInset"_s, tab), insetSet);
            m_c.setVisible(near, nearSet);
            m_c.setVisible(inset, insetSet);
        }
    }
    // Run last, when fields and switches of both sides have their final state.
    m_c.run(u"SetIndivData"_s);
}

void StoredOrderLoader::shapeTexts()
{
    // Both tracer texts go into the state before hasShape() is asked below.
    m_state.CurrentShape128 = row().text(u"TRACER128"_s);
    m_state.CurrentOmaRecord = row().text(u"TRACERBIN"_s);
    const QString pd_r = row().numberText(u"PD_R"_s), pd_l = row().numberText(u"PD_L"_s);
    const QString h_r = row().numberText(u"H_R"_s), h_l = row().numberText(u"H_L"_s);
    m_c.setText(u"EDPD_R"_s, pd_r);
    m_c.setText(u"EDPD_L"_s, pd_l);
    m_c.setText(u"EDH_R"_s, h_r);
    m_c.setText(u"EDH_L"_s, h_l);
    const bool shape = m_state.hasShape() || !row().text(u"DIGISHAPEXML_R"_s).isEmpty();
    // Provisional: edging() takes the tick away again when the stored edging type is "Kein".
    m_c.setChecked(u"CBEdging"_s, shape);
    // RPD, LPD, RH and LH get the stored distances and heights only for an order without a shape;
    // the EDPD, EDH, FRPD and FRH fields get them in both cases.
    if (!shape) {
        m_c.setText(u"RPD"_s, pd_r);
        m_c.setText(u"LPD"_s, pd_l);
        m_c.setText(u"RH"_s, h_r);
        m_c.setText(u"LH"_s, h_l);
    }
    m_c.setText(u"FRPD_R"_s, pd_r);
    m_c.setText(u"FRPD_L"_s, pd_l);
    m_c.setText(u"FRH_R"_s, h_r);
    m_c.setText(u"FRH_L"_s, h_l);
}

void StoredOrderLoader::delivery()
{
    m_state.AL.clear();
    m_state.AL2.clear();
    // Read in padded form because the comparison with KundenNr below is exact. A customer who is
    // not in the list leaves the two state fields empty, as cleared above, and the AbwLieferung
    // control untouched.
    const QString customer = row().padded(u"LIEFERKUNDE"_s);
    if (customer.isEmpty())
        return;
    for (const TLieferKunden &entry : Init::DeliveryCustomerList) {
        if (entry.KundenNr != customer)
            continue;
        // SaveorderStock passes this "number | name" text to DeliveryCustomerOf to fill
        // LIEFERKUNDE, so the two must agree on the form.
        const QString text = entry.KundenNr + u" | "_s + entry.Name;
        m_c.setText(u"AbwLieferung"_s, text);
        m_state.AL = customer;
        m_state.AL2 = text;
    }
}

void StoredOrderLoader::tan()
{
    m_c.run(u"TANCodeEnter"_s);
    const QString stored = row().text(u"TANCODE"_s);
    // Looked up in the items as they stand after TANCodeEnter has run; a code that is not among
    // them gives -1.
    const int index = m_c.items(u"TANCode"_s).indexOf(stored);
    m_c.setIndex(u"TANCode"_s, index);
    const QString status = row().text(u"STATUS"_s).trimmed();
    // The message is limited to status O and P. An order with status D also gets mode 1 but loads
    // without it.
    if (!stored.isEmpty() && index < 0 && (status == u"O" || status == u"P"))
        MessageBox::show(MessageBox::Icon::None, QString(), m_entry.tr(u"INPUT_MSG52"_s), MessageBox::Ok);
}

void StoredOrderLoader::frameMaterial()
{
    const QString material = row().text(u"FRAMEMATERIAL"_s);
    m_c.setText(u"FrameMaterial"_s, material);
    const bool drilled = m_c.text(u"FrameMaterial"_s) == m_entry.tr(u"INPUT_CB0101"_s);
    // Set before FrameMaterialChange() runs. The bevel comes from the row because the BevelType
    // control is filled later, in edging().
    m_state.DrillGrooved = drilled && row().text(u"BEVELTYPE"_s) == m_entry.tr(u"INPUT_CB0403"_s);
    m_entry.frame().FrameMaterialChange();
    m_entry.frame().BohrEnable(drilled && Init::ConfigName == u"XXNORVAXX");
}

// Fills a chain of dependent controls: each text is followed by its change handler before the next
// one is written. A handler that resets or refills a later control therefore cannot undo the
// stored text.
void StoredOrderLoader::edging()
{
    FramePageOps &frame = m_entry.frame();
    m_c.setText(u"EdgingType"_s, row().text(u"EDGINGTYPE"_s));
    frame.EdgingTypeChange();
    if (m_c.text(u"EdgingType"_s) == u"Kein")
        m_c.setChecked(u"CBEdging"_s, false);
    m_c.setText(u"BevelType"_s, row().text(u"BEVELTYPE"_s));
    frame.BevelTypeChange();
    m_c.setText(u"EdgingPosType"_s, row().text(u"EDGINGPOSTYPE"_s));
    frame.EdgingPosTypeChange();
    m_c.setText(u"EdgingPosTypeValue"_s, row().text(u"EDGINGPOSTYPEVALUE"_s));
    frame.EdgingPosTypeValueChange();
    if (m_c.text(u"EdgingPosTypeValue"_s) == m_entry.tr(u"INPUT_CB0601"_s)) {
        // the saving keeps the facet value in the engraving-angle columns
        m_c.setText(u"EdgingPosTypeValueValue"_s,
                    row().number(u"RGRAVANG"_s) != 0 ? row().numberText(u"RGRAVANG"_s) : u"0.0"_s);
    }
    m_c.setChecked(u"EdgingPolish"_s, row().formText(u"EDGINGPOLISH"_s, ColumnForm::Flag) == u"1");
    m_c.setText(u"EdgingChamfer"_s, row().text(u"EDGINGCHAMFER"_s));
    // The chamfer of the order wins; the ini entry serves as the default for a row without one,
    // and without an ini file the field stays empty.
    if (m_c.text(u"EdgingChamfer"_s).isEmpty()) {
        const TIniFile *ini = m_entry.context().ini;
        m_c.setText(u"EdgingChamfer"_s, ini ? ini->ReadString(u"MAIN"_s, u"EdgingChamfer"_s, {}) : QString());
    }
    m_c.setText(u"GrooveWidth"_s, row().numberText(u"GROOVEWIDTH"_s));
    m_c.setText(u"GrooveDepth"_s, row().numberText(u"GROOVEDEPTH"_s));
}

// Writes the hole positions first, then the end points with the slot ticks, and the diameters
// last.
void StoredOrderLoader::drillHoles()
{
    const QList<OrderRowColumn> holes = OrderRowColumns::Group(ColumnGroup::DrillHoles);
    auto pass = [&](const QStringList &parts) {
        for (const OrderRowColumn &c : holes) {
            // The part after the second underscore tells the kind of value: DP1_R_X gives X,
            // DP1_R_X1 gives X1 and DP1_R_DM gives DM. contains() compares whole parts, so X does
            // not pick up X1.
            if (parts.contains(c.column.section(u'_', 2)))
                m_c.setText(c.control, row().numberText(c.column));
        }
    };
    pass({u"X"_s, u"Y"_s});
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole) {
            const QString stem = u"DP%1_%2_"_s.arg(hole).arg(sideLetter(side));
            // For these two values the control has the same name as the column, for example
            // DP3_L_X1.
            m_c.setText(stem + u"X1"_s, row().numberText(stem + u"X1"_s));
            m_c.setText(stem + u"Y1"_s, row().numberText(stem + u"Y1"_s));
            // a slot: its end point is not at 0, 0
            if (StrToFloatSafe(m_c.text(stem + u"X1"_s)) != 0 || StrToFloatSafe(m_c.text(stem + u"Y1"_s)) != 0)
                m_c.setChecked(u"F"_s + sideLetter(side) + QString::number(hole), true);
        }
    }
    // Follows the slot ticks, so the stored diameters stand whatever a tick does to those fields.
    pass({u"DM"_s});
}

void StoredOrderLoader::drawingState()
{
    m_state.DoAlter = false;
    m_state.DrawMode = 0;
    // The division is done in floating point: position 12 gives a zoom of 1.0, position 18 gives
    // 1.5.
    m_state.ShapeZoom = m_c.index(u"TrackBar1"_s) / 12.0;
    m_state.DigiShape = false;
    m_state.hasRight = !m_c.text(u"RGlasC"_s).isEmpty();
    m_state.hasLeft = !m_c.text(u"LGlasC"_s).isEmpty();
    // The first two characters make the diameter, so "65/70" counts as 65. Like hasRight and
    // hasLeft, it relies on the controls filled by lensSide().
    m_state.R_Dia = StrToIntSafe(m_c.text(u"RDurchm"_s).left(2));
    m_state.R_Dia2 = 0;
    m_state.L_Dia = StrToIntSafe(m_c.text(u"LDurchm"_s).left(2));
    m_state.L_Dia2 = 0;
}

// Stores the XML text of each side, an empty one too, so that the text of an earlier order does
// not remain. One side with XML is enough to set DigiShape. XML that cannot be parsed ends the
// load with a message naming the order and the column.
void StoredOrderLoader::digiShapes()
{
    for (Side side : {Side::R, Side::L}) {
        const QString column = u"DIGISHAPEXML_"_s + sideLetter(side);
        const QString xml = row().text(column);
        (side == Side::R ? m_state.DigiShapeXML_R : m_state.DigiShapeXML_L) = xml;
        if (xml.isEmpty())
            continue;
        m_state.DigiShape = true;
        QString error;
        if (!ReadDigiShape(xml, side == Side::R ? m_state.Shape_R : m_state.Shape_L, &error))
            throw StoredOrderLoadError(m_entry.tr(u"LOADORDER_MSG01"_s).arg(m_state.QAuftrag.auftnr) + u"\n"_s
                                       + column + u": "_s + error);
    }
}

void StoredOrderLoader::calculationControls()
{
    m_entry.frame().SetCalcData();
    CalcControls &calc = m_entry.calc();
    // Read before setCalcXML() and written back after it, so the setting survives the loading of
    // the first result.
    const int elliptical = calc.Elliptical(0);
    const QString first = row().text(u"CALCRESULTXML0"_s), second = row().text(u"CALCRESULTXML1"_s);
    // In piece-count mode the results are not handed to the calculation controls, but the
    // distances, heights and box sizes below are still taken from the row.
    if (!m_state.pieceCountMode()) {
        if (!first.isEmpty()) {
            calc.setCalcXML(0, first);
            calc.setElliptical(0, elliptical);
        }
        if (!second.isEmpty())
            calc.setCalcXML(1, second);
    }
    if (!first.isEmpty() || !second.isEmpty()) {
        m_state.R_PD = row().number(u"PD_R"_s);
        m_state.L_PD = row().number(u"PD_L"_s);
        m_state.R_H = row().number(u"H_R"_s);
        m_state.L_H = row().number(u"H_L"_s);
        m_state.Boxing_A = row().number(u"BOX_A"_s);
        m_state.Boxing_B = row().number(u"BOX_B"_s);
        m_state.Boxing_Steg = row().number(u"BOX_STEG"_s);
    }
}

// Decides which source fills the shape tables. Without DigiShape data they are emptied first; a
// tracer record that can be unscrambled is then written into them, also over points read from the
// XML.
void StoredOrderLoader::shapePoints()
{
    if (!m_state.DigiShape) {
        std::fill(m_state.Shape_R.begin(), m_state.Shape_R.end(), TShapeRecord{});
        std::fill(m_state.Shape_L.begin(), m_state.Shape_L.end(), TShapeRecord{});
    }
    // Without a tracer record the box sizes set by calculationControls() stand.
    if (m_state.CurrentOmaRecord.isEmpty())
        return;
    const QByteArray record = UnscrambleHex(m_state.CurrentOmaRecord.toLatin1());
    if (!record.isEmpty()) {
        for (Side side : {Side::R, Side::L}) {
            ShapeTable &table = side == Side::R ? m_state.Shape_R : m_state.Shape_L;
            AsciiTraceToShapeRecords(TracerSideToAscii(record, 360, side == Side::R ? 'R' : 'L'), table);
        }
    }
    // Done even when unscrambling gave nothing. It puts the sizes shown in the form back in place
    // of those calculationControls() took from the row.
    m_state.Boxing_Steg = StrToFloatSafe(m_c.text(u"Edit3"_s));
    m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
    m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
}

void StoredOrderLoader::finish()
{
    SetOrderEntryCursor(m_entry.context(), Qt::ArrowCursor);
    // Worked out again because the steps in between ran many handlers that share m_state.
    m_state.Modus = ModeOfStatus(row().text(u"STATUS"_s));
    m_c.setIndex(u"AdvPB"_s, 0);
    m_entry.calc().DrawCalc(0);
    m_entry.calc().DrawCalc(1);
    m_entry.frame().DisplayCalcresults();
    // The exit handler of the right lens code runs a second time, now with the whole order loaded.
    m_c.run(u"RGlasCExit"_s);
    m_entry.frame().SetShapeFunctions();
    const TIniFile *ini = m_entry.context().ini;
    // True when the row is marked IMPORTED and the ini file says YES. A missing entry counts as
    // NO, and without an ini file the result is false.
    m_state.EditFromImport = row().text(u"SENDEDATEI"_s).trimmed() == u"IMPORTED"
                             && ini && ini->ReadString(u"MAIN"_s, u"BLOCKIMPORTEDLENS"_s, u"NO"_s) == u"YES";
}
