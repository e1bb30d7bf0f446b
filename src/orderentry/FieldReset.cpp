/*
 * Puts the order form and the state behind it back to start values, in two variants chosen by one
 * flag: the full reset and the one for a chosen complete frame. Most values stand in tables (reset
 * rows, sheet values, the rows of sheet 99) that short loops write into the control store by name.
 * The state is cleared first, then the controls, the sheets, the edging and the calculation page
 * follow, and the active page is set last. The order counts, because a write to the store can run
 * a click handler that changes other controls, and later steps overwrite what it left.
 */
#include "FieldReset.h"

#include "CalcControls.h"
#include "ControlNames.h"
#include "ControlStore.h"
#include "FormInventory.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "IndividualTabAccess.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "OrderEntry.h"
#include "TIniFile.h"

#include <QHash>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the reset does to a group of controls. Unset members are left
// alone; the steps run in the members' order.
struct ResetRow
{
    // Names as the store knows them; apply finishes all set members for one name before it turns
    // to the next.
    QStringList names;
    bool noItems = false;
    // The optional keeps "not set" apart from a set but empty value: withText(QString()) holds a
    // value and clears the field, an unset member never touches it. The same goes for index 0 and
    // for false below.
    std::optional<QString> text = {};
    std::optional<int> index = {};
    std::optional<bool> checked = {};
    std::optional<bool> enabled = {};
    std::optional<bool> visible = {};

    // These setters take only a temporary, such as the result of of(), and move the row on into
    // the next call. A named row is changed through its members instead, as the balancing row in
    // controlRows is.
    ResetRow emptied() && { noItems = true; return std::move(*this); }
    ResetRow withText(const QString &value) && { text = value; return std::move(*this); }
    ResetRow withIndex(int value) && { index = value; return std::move(*this); }
    ResetRow withChecked(bool value) && { checked = value; return std::move(*this); }
    ResetRow withEnabled(bool value) && { enabled = value; return std::move(*this); }
    ResetRow withVisible(bool value) && { visible = value; return std::move(*this); }
};

ResetRow of(QStringList names)
{
    ResetRow row;
    row.names = std::move(names);
    return row;
}

// Lists all right names before the left ones: {Durchm, Farbcode} gives four names, two per eye.
QStringList both(std::initializer_list<const char16_t *> stems, int tab = 0)
{
    QStringList names;
    for (Side side : {Side::R, Side::L}) {
        for (const char16_t *stem : stems)
            names.append(ControlName(side, QString::fromUtf16(stem), tab));
    }
    return names;
}

// Hands the slot to ControlName as its number, twelve names per stem. They have to meet the
// controls that the lens stems Zu1 to Zu6 and ZuC1 to ZuC6 create.
QStringList optionSlots(const char16_t *stem)
{
    QStringList names;
    for (Side side : {Side::R, Side::L}) {
        for (int slot = 1; slot <= 6; ++slot)
            names.append(ControlName(side, QString::fromUtf16(stem), slot));
    }
    return names;
}

QStringList boxes(std::initializer_list<int> tabs)
{
    QStringList names;
    for (int tab : tabs) {
        for (Side side : {Side::R, Side::L}) {
            names.append(SuffixName(side, u"CBObj"_s, tab));
            names.append(SuffixName(side, u"CBInset"_s, tab));
        }
    }
    return names;
}

// Only describes the writes; apply carries them out in list order, so a later row wins where a
// control stands in two rows.
QList<ResetRow> controlRows(bool completeFrame)
{
    const QString zeroComma = u"0,0"_s;
    QList<ResetRow> rows;
    // order header
    if (!completeFrame) {
        rows.append(of({u"Kommnr"_s, u"kommtext"_s, u"Bemerkung"_s}).withText(QString()));
        rows.append(of({u"TANCode"_s}).emptied().withText(QString()));
    }
    rows.append(of({u"EndKundenName"_s}).withText(QString()));
    rows.append(of({u"AbwLieferung"_s}).withIndex(-1));

    // lens and options
    rows.append(of(both({u"Durchm", u"Farbcode"}) + optionSlots(u"Zu")).emptied());
    // Comes after the row that empties the lists, so the cleared text is the last word. Glascode
    // and Durchm2 are combo boxes too but are not in the emptying row: their text goes, their
    // items stay.
    rows.append(of(both({u"Glascode", u"GlasC", u"Durchm", u"Farbcode", u"Farbzusat", u"Durchm2"})
                   + optionSlots(u"Zu") + optionSlots(u"ZuC"))
                    .withText(QString()));

    // prescription
    rows.append(of(both({u"Sphaere", u"Zylinder", u"Addition"})).withText(zeroComma));
    rows.append(of(both({u"Achse"})).withText(u"0"_s));
    // Held in a variable because one member depends on the variant: the full reset unticks and
    // disables the boxes, the other leaves enabled unset and so keeps it as found.
    ResetRow balancing = of(both({u"Ausgleich"})).withChecked(false);
    if (!completeFrame)
        balancing.enabled = false;
    rows.append(balancing);
    rows.append(of(both({u"Plan"})).withChecked(false));
    if (completeFrame) {
        rows.append(of(both({u"P1_Wert", u"P2_Wert", u"Randdicke", u"Mittendick"})).withText(zeroComma));
        rows.append(of(both({u"P1_Achse", u"P2_Achse"})).withText(u"0"_s));
        rows.append(of(both({u"Kurve"})).withText(u"0.00"_s));
    } else {
        rows.append(of(both({u"P1_Wert", u"P2_Wert", u"P1_Achse", u"P2_Achse"})).withText(QString()));
        rows.append(of({u"PAPrismDezR"_s, u"PAPrismDezL"_s}).withVisible(false));
        // thickness and base curve
        rows.append(
            of(both({u"Durchm2", u"Randdicke", u"Mittendick", u"Kurve"})).withText(QString()).withVisible(false));
        // The captions of the fields hidden here: 008, 009, 010 and 107 belong to the right eye's
        // Durchm2, Randdicke, Mittendick and Kurve, 029, 030, 031 and 106 to the left eye's, 180
        // and 211 to the thickness change.
        rows.append(of({u"Label008"_s, u"Label009"_s, u"Label010"_s, u"Label029"_s, u"Label030"_s, u"Label031"_s,
                        u"Label106"_s, u"Label107"_s, u"Label180"_s, u"Label211"_s})
                        .withVisible(false));
        rows.append(of(both({u"ThickType"})).withIndex(0).withVisible(false));
        rows.append(of(both({u"ThickValue"})).withText(u"0.0"_s).withVisible(false));
        rows.append(of(both({u"MDM"})).withChecked(false).withVisible(false));
        rows.append(of({u"BTActivateMDM"_s, u"CalcMDOCB_R"_s, u"CalcMDOCB_L"_s}).withVisible(false));
    }
    return rows;
}

// The fields of the numbered sheets and their start values; sheets 24 and
// 29 get their standard values from ResetFields only.
struct SheetValues
{
    QList<int> tabs;
    // Pairs of field family and start text. Bare pointers are enough, since they point to string
    // literals, which live as long as the program.
    QList<std::pair<const char16_t *, const char16_t *>> fields;
};

// Sheets with the same fields and values share an entry: {3, 5, 12} with six families makes 36
// texts for both eyes. Sheets 10, 24 and 29 depend on the variant and are therefore appended
// afterwards; sheet 10 is left alone for a complete frame.
QList<SheetValues> sheetValues(bool completeFrame)
{
    const char16_t *z = u"0.0";
    QList<SheetValues> sheets = {
        {{1},
         {{u"Ferne", z}, {u"Mitte", z}, {u"Naehe", z}, {u"PD", z}, {u"H", z}, {u"HSA", u"13"},
          {u"Inklination", u"7"}}},
        {{2}, {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"Wrap", z}, {u"Naehe", z}}},
        {{3, 5, 12}, {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"H", z}, {u"Wrap", z}, {u"Naehe", z}}},
        {{4, 20}, {{u"PD", z}}},
        {{6}, {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"Wrap", z}}},
        {{7}, {{u"GravAng", z}}},
        {{8}, {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"Wrap", z}, {u"GravAng", z}}},
        {{11, 13},
         {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"H", z}, {u"Wrap", z}, {u"Naehe", z}, {u"Mitte", z}}},
        {{14, 15, 16, 17, 23, 26}, {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"Wrap", z}, {u"Naehe", z}}},
        {{19}, {{u"PD", z}, {u"H", z}, {u"Naehe", z}, {u"Mitte", z}}},
        {{21}, {{u"PD", z}, {u"Naehe", z}}},
    };
    if (completeFrame) {
        sheets.append({{24, 29},
                       {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"H", z}, {u"Wrap", z}, {u"Naehe", z},
                        {u"Mitte", z}}});
    } else {
        sheets.append({{10}, {{u"HSA", z}, {u"PD", z}, {u"Inklination", z}, {u"Wrap", z}}});
        // The numbers 14, 8, 5, 380 and 2.5 also stand in kRows99 for sheet 99, so a change to one
        // table calls for a look at the other.
        sheets.append({{24, 29},
                       {{u"HSA", u"14"}, {u"PD", z}, {u"Inklination", u"8"}, {u"H", z}, {u"Wrap", u"5"},
                        {u"Naehe", u"380"}, {u"Mitte", u"2.5"}}});
    }
    return sheets;
}

// Sheet 99's rows: the value each gets before its box is unticked.
const QList<std::pair<const char16_t *, const char16_t *>> kRows99 = {
    {u"HSA", u"14"}, {u"PD", u"0"}, {u"VNW", u"8"}, {u"PL", u"0"}, {u"FSW", u"5"}, {u"OBJ", u"380"}, {u"INS", u"2.5"},
};

// Values are written before enabled and visible. setChecked and setIndex run the click handler on
// a change, so one row can alter controls that a later row then brings to their final value.
void apply(ControlStore &c, const ResetRow &row)
{
    for (const QString &name : row.names) {
        if (row.noItems)
            c.clearItems(name);
        if (row.text)
            c.setText(name, *row.text);
        if (row.index)
            c.setIndex(name, *row.index);
        if (row.checked)
            c.setChecked(name, *row.checked);
        if (row.enabled)
            c.setEnabled(name, *row.enabled);
        if (row.visible)
            c.setVisible(name, *row.visible);
    }
}

} // namespace

FieldReset::FieldReset(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    // Makes both resets callable through the store by name. The lambdas hold this, so the object
    // has to live as long as the store may call them.
    m_c.define(u"ResetFields"_s, [this] { ResetFields(); });
    m_c.define(u"ResetFieldsKB"_s, [this] { ResetFieldsKB(); });
}

void FieldReset::ResetFields()
{
    reset(false);
}

void FieldReset::ResetFieldsKB()
{
    reset(true);
}

// Multiplies a whole step number instead of adding 0.05 again and again, so rounding errors do not
// pile up: -40 gives -2.00, 40 gives +2.00, 81 items in all.
QStringList FieldReset::SizeCorrItems()
{
    QStringList items;
    for (int step = -40; step <= 40; ++step)
        items.append(FloatToSignedStr(step * 0.05, 3, 2));
    return items;
}

// The flag drops or changes single steps but not their order. The state goes first so that
// handlers run by the later steps already find it cleared.
void FieldReset::reset(bool completeFrame)
{
    resetState();
    if (!completeFrame) {
        m_state.Fassungsname.clear();
        m_state.RefOrder.clear();
    }
    resetControls(completeFrame);
    resetIndividual(completeFrame);
    resetShapeAndEdging();
    resetCalculationPage();

    using namespace FormInventory;
    // The lens page is the fallback and the fixed target for a complete frame. In a full reset
    // IsStock is asked before IsKomplettbrille; resetState leaves both flags alone, so they have
    // to be right before the reset starts.
    QString page = PGLens;
    if (!completeFrame && m_state.IsStock)
        page = PGStock;
    else if (!completeFrame && m_state.IsKomplettbrille)
        page = PGKBFrame;
    m_c.setActivePage(Pager, page);
}

void FieldReset::resetState()
{
    m_state.EditFromImport = false;
    // Eight tables per eye, zeroed in place.
    for (RangeTable *table : {&m_state.RSphaereVon, &m_state.RSphaereBis, &m_state.RZylVon, &m_state.RZylBis,
                              &m_state.RAddVon, &m_state.RAddBis, &m_state.RPriBis, &m_state.RSphStufe,
                              &m_state.LSphaereVon, &m_state.LSphaereBis, &m_state.LZylVon, &m_state.LZylBis,
                              &m_state.LAddVon, &m_state.LAddBis, &m_state.LPriBis, &m_state.LSphStufe})
        table->fill(0);
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
    m_state.DigiShapeXML_R.clear();
    m_state.DigiShapeXML_L.clear();
    m_state.DigiShape = false;
    m_state.RDMManually = m_state.LDMManually = false;
    m_state.R_PD = m_state.L_PD = m_state.R_H = m_state.L_H = 0;
    m_state.Boxing_A = m_state.Boxing_B = m_state.Boxing_Steg = 0;
    m_state.Shape_R = MakeShapeTable(1001);
    m_state.Shape_L = MakeShapeTable(1001);
}

// setChecked runs the handler only on a change. If CBEdging is already unticked, nothing would
// run, so the click is raised by hand; the early return keeps it from running twice.
void FieldReset::setThenClick(const QString &name, bool checked)
{
    if (m_c.checked(name) != checked) {
        m_c.setChecked(name, checked); // runs the click handler
        return;
    }
    m_c.operatorEvent(ControlStore::Event::Click, name);
}

// Reads the index back after setting it: going from 2 to 0 ends at the return, while an index
// already at 0, or one that did not become the wanted one, falls through to the raised click.
void FieldReset::indexThenClick(const QString &name, int index)
{
    if (m_c.index(name) != index) {
        m_c.setIndex(name, index); // runs the click handler
        if (m_c.index(name) == index)
            return;
    }
    m_c.operatorEvent(ControlStore::Event::Click, name);
}

void FieldReset::resetControls(bool completeFrame)
{
    // the prism mode's handler first: the prism fields' values below are
    // the final ones
    for (Side side : {Side::R, Side::L})
        indexThenClick(ControlName(side, u"P1_Code"_s), 0);
    for (const ResetRow &row : controlRows(completeFrame))
        apply(m_c, row);
}

void FieldReset::resetIndividual(bool completeFrame)
{
    for (const SheetValues &values : sheetValues(completeFrame)) {
        for (int tab : values.tabs) {
            for (const auto &[family, text] : values.fields) {
                // Sheet 1 is addressed with tab 0, the number that both() also uses for fields
                // without a sheet number.
                for (Side side : {Side::R, Side::L})
                    m_c.setText(ControlName(side, QString::fromUtf16(family), tab == 1 ? 0 : tab),
                                QString::fromUtf16(text));
            }
        }
    }
    QList<int> boxTabs = {11, 24, 29};
    if (completeFrame)
        boxTabs.clear();
    for (int tab : boxTabs)
        apply(m_c, of(boxes({tab})).withChecked(false));

    // Only the seven keys of kRows99 get a value here, through the row's edit, box and record
    // label together.
    for (Side side : {Side::R, Side::L}) {
        for (const auto &[key, value] : kRows99) {
            const QString row = QString::fromUtf16(key);
            ShowOrderOptionValue(m_c, QString::fromUtf16(value), Row99Name(side, u"ED"_s, row),
                                 Row99Name(side, u"CB"_s, row), Row99Name(side, u"DATA"_s, row));
        }
    }
    // Unticking a box puts the row's standard value into its edit (PD 32);
    // the reset's own values stay, so the edits show what the reset wrote.
    QHash<QString, QString> written;
    // Saves the edits in a loop of their own, before the first box is unticked, and for all rows
    // of the inventory, not only those of kRows99.
    for (Side side : {Side::R, Side::L}) {
        for (const Row99 &row : IndividualTabs::Rows99()) {
            const QString edit = Row99Name(side, u"ED"_s, row.key);
            written.insert(edit, m_c.text(edit));
        }
    }
    for (Side side : {Side::R, Side::L}) {
        for (const Row99 &row : IndividualTabs::Rows99())
            m_c.setChecked(Row99Name(side, u"CB"_s, row.key), false);
    }
    // A hash has no fixed order, which does no harm: each edit occurs once and gets its own saved
    // text.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        m_c.setText(it.key(), it.value());

    for (Side side : {Side::R, Side::L}) {
        m_c.setVisible(IndividualTabs::PageControlName(side), false);
        for (int tab : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13})
            m_c.setVisible(SheetName(side, tab), false);
    }
}

void FieldReset::resetShapeAndEdging()
{
    const TIniFile *ini = m_entry.context().ini;
    m_c.setColour(u"PaintBox1"_s, u"white"_s);
    // Has to come before the texts below, because the switch's handler presets the edging type
    // itself.
    setThenClick(u"CBEdging"_s, false);
    for (const QString &name : {u"FrameMaterial"_s, u"BevelType"_s, u"EdgingPosType"_s})
        m_c.setText(name, {});
    // "1", the default, presets edging on the traced shape, as the edging
    // page does for the same key
    m_c.setText(u"EdgingType"_s, {});
    // A missing file or key counts as "1" and picks INPUT_CB0202; any other value picks
    // INPUT_CB0201.
    const QString preset = ini ? ini->ReadString(Init::ConfigName, u"FRVoreinstellung"_s, u"1"_s) : u"1"_s;
    m_c.setText(u"EdgingType"_s, m_entry.tr(preset == u"1" ? u"INPUT_CB0202"_s : u"INPUT_CB0201"_s));
    m_c.setText(u"EdgingPosTypeValue"_s, u"0"_s);
    m_c.setChecked(u"EdgingPolish"_s, false);
    // A chamfer from the settings is shown word for word; a missing or empty one takes the
    // translated INPUT_CB0304.
    const QString chamfer = ini ? ini->ReadString(u"MAIN"_s, u"EdgingChamfer"_s, {}) : QString();
    m_c.setText(u"EdgingChamfer"_s, chamfer.isEmpty() ? m_entry.tr(u"INPUT_CB0304"_s) : chamfer);
    for (const QString &name : {u"GrooveWidth"_s, u"GrooveDepth"_s})
        m_c.setText(name, u"0.0"_s);
    m_entry.frame().BohrEnable(false);

    m_c.setItems(u"SizeCorr"_s, SizeCorrItems());
    m_c.setText(u"SizeCorr"_s, u"+0.00"_s);
    for (const QString &name : {u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s, u"DM_R"_s, u"DM_L"_s})
        m_c.setText(name, u"0"_s);
    for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s})
        m_c.setText(name, u"0.0"_s);
    for (const QString &name : {u"LBKurveR"_s, u"LBKurveL"_s})
        m_c.setText(name, u"0.00"_s);
}

// Rebuilds the label names, from LB_R_MD0 to LB_L_MESSAGE2, by the same pattern addCalculation
// uses in the form inventory; both places have to change together.
void FieldReset::resetCalculationPage()
{
    const QString noValue = m_entry.tr(u"INPUT_LBL091"_s);
    const QString noError = m_entry.tr(u"INPUT_LBL094"_s);
    for (int variant = 0; variant < 3; ++variant) {
        const QString v = QString::number(variant);
        for (const QString &side : {u"R"_s, u"L"_s}) {
            for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s})
                m_c.setText(u"LB_"_s + side + u'_' + stem + v, noValue);
            m_c.setText(u"LB_"_s + side + u"_ERROR"_s + v, noError);
            m_c.setText(u"LB_"_s + side + u"_MESSAGE"_s + v, {});
        }
    }
    for (int control = 0; control < CalcControls::Count; ++control)
        m_entry.calc().ClearCalculation(control);
}
