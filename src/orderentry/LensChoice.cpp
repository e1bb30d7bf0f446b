/*
 * Turns a lens name, lens code or diameter chosen for one eye into order state and into the
 * contents and visibility of that eye's controls. The ways of choosing meet in GlascodeChange:
 * GlasCExit turns a code into a name and then calls it, and the lens advisor goes through
 * GlasCExit for both eyes. The control texts are working state, not just display, because later
 * steps read the code, name and diameter back from the boxes that earlier steps wrote. So the code
 * box must be right before the lists are filled, and the lens must be settled before a diameter is
 * looked up in its ranges.
 */
#include "LensChoice.h"

#include "CatalogueLookups.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "FramePageOps.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "LensLists.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "OrderOptionDisplay.h"
#include "StartupLists.h"
#include "TIniFile.h"

#include <QCursor>
#include <QGuiApplication>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The tab argument also carries the slot number of numbered boxes such as Zu 1 to 6; 0 is passed
// for controls without a number.
QString n(Side side, const QString &stem, int tab = 0)
{
    return ControlName(side, stem, tab);
}

// The side's own labels and panels, which follow no pattern.
QString label(Side side, const char16_t *right, const char16_t *left)
{
    return QString::fromUtf16(side == Side::R ? right : left);
}

// One eye's share of OrderEntryState under side-neutral names. The members are references, so a
// write through this struct changes the order state directly, and the struct must not outlive that
// state.
struct SideFields
{
    quint8 &Material;
    QString &MaterialFeldName;
    int &Index;
    quint8 &Count;
    RangeTable &SphaereVon, &SphaereBis, &ZylVon, &ZylBis, &AddVon, &AddBis, &PriBis, &SphStufe;
    bool &DMManually;
    QString &MDMCode;
};

// The initialiser lists are positional: their order must match the member order of SideFields.
// Many neighbouring members share the type RangeTable, so two swapped entries would still compile
// and would silently exchange, say, a cylinder and an addition limit.
SideFields fieldsOf(OrderEntryState &s, Side side)
{
    if (side == Side::R)
        return {s.MaterialR, s.MaterialFeldNameR, s.IndexR, s.RCount, s.RSphaereVon, s.RSphaereBis, s.RZylVon,
                s.RZylBis, s.RAddVon, s.RAddBis, s.RPriBis, s.RSphStufe, s.RDMManually, s.RMDMCode};
    return {s.MaterialL, s.MaterialFeldNameL, s.IndexL, s.LCount, s.LSphaereVon, s.LSphaereBis, s.LZylVon,
            s.LZylBis, s.LAddVon, s.LAddBis, s.LPriBis, s.LSphStufe, s.LDMManually, s.LMDMCode};
}

// The range tables hold the eye's values from index 1.
constexpr std::size_t kRange = 1;

// The fields a stock lens or a cleared eye hides.
QStringList thicknessFields(Side side)
{
    // Holds the controls of both thickness layouts, the type and value pair as well as the
    // separate Randdicke and Mittendick fields, so hiding this list works whatever
    // Init::NewThickness says. Where label() is used, the right eye's control name comes first.
    return {u"PAPrismDez"_s + sideLetter(side), n(side, u"Durchm2"_s), n(side, u"Randdicke"_s),
            n(side, u"Mittendick"_s), n(side, u"ThickType"_s), n(side, u"ThickValue"_s),
            label(side, u"Label180", u"Label211"), n(side, u"Kurve"_s), label(side, u"Label008", u"Label029"),
            label(side, u"Label009", u"Label030"), label(side, u"Label010", u"Label031"),
            label(side, u"Label107", u"Label106")};
}

// Shows the wait cursor for the lifetime of the object, so that an early return or an exception
// also restores it.
class BusyCursor
{
public:
    BusyCursor()
    {
        // Override cursors need a QGuiApplication. Under a plain QCoreApplication, or with no
        // application object, the cast gives null and nothing is set.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~BusyCursor()
    {
        // Qt keeps override cursors on a stack, so restore may run only if this object pushed one;
        // otherwise it would remove somebody else's cursor.
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

} // namespace

// Registers the handlers by name and binds them to control events. The lambdas capture this, so
// the object must stay alive and in place for as long as the store can run them.
LensChoice::LensChoice(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    using E = ControlStore::Event;
    for (Side side : {Side::R, Side::L}) {
        const QString s(sideLetter(side));
        m_c.define(s + u"GlascodeChange"_s, [this, side] { GlascodeChange(side); });
        m_c.define(s + u"GlasCExit"_s, [this, side] { GlasCExit(side); });
        m_c.define(s + u"DurchmChange"_s, [this, side] { DurchmChange(side); });
        m_c.define(s + u"GlascodeDblClick"_s, [this, side] { GlascodeDblClick(side); });
        m_c.on(E::Exit, n(side, u"Glascode"_s), s + u"GlascodeChange"_s);
        m_c.on(E::DblClick, n(side, u"Glascode"_s), s + u"GlascodeDblClick"_s);
        m_c.on(E::Exit, n(side, u"GlasC"_s), s + u"GlasCExit"_s);
        // The diameter is handled on Change as well as on Exit, so DurchmChange can run twice for
        // one entry and has to give the same result when repeated.
        m_c.on(E::Change, n(side, u"Durchm"_s), s + u"DurchmChange"_s);
        m_c.on(E::Exit, n(side, u"Durchm"_s), s + u"DurchmChange"_s);
        // Both filter buttons share one handler, because the filter and the name lists it fills
        // apply to both eyes.
        m_c.on(E::Click, u"FilterLensSelection"_s + s, u"FilterLensSelectionClick"_s);
    }
    m_c.define(u"FilterLensSelectionClick"_s, [this] { FilterLensSelectionClick(); });
    m_c.define(u"GlasberaterClick"_s, [this] { GlasberaterClick(); });
    m_c.on(E::Click, u"Glasberater"_s, u"GlasberaterClick"_s);
}

// The clause holds one placeholder and its value is appended at the end of values, so it must
// follow every placeholder already in the statement. Callers store the result in a variable before
// calling exec: C++ does not fix the order in which arguments are evaluated, so values might
// otherwise be passed before the append.
QString LensChoice::dataSet(QVariantList &values, const QString &column) const
{
    if (m_state.CFSF6id.isEmpty())
        return {};
    values.append(m_state.CFSF6id);
    return u" AND "_s + column + u" = ?"_s;
}

// Looks up the name, writes code and material, fills the lists, then adjusts the edging controls,
// the lens fields, the thickness option and the individual tab. An empty name clears the eye
// instead. A database error shows a message and leaves the remaining steps undone.
void LensChoice::GlascodeChange(Side side)
{
    DbConnection *catalogue = m_entry.catalogue();
    SideFields f = fieldsOf(m_state, side);
    const QString nameBox = n(side, u"Glascode"_s);
    bool mdmOffered = false;
    QString mdmCode;
    {
        const BusyCursor busy;
        try {
            // letter case is ignored in the program: the engines fold it differently
            QVariantList values;
            const QString where = dataSet(values);
            QSqlQuery query = catalogue->exec(u"SELECT * FROM LENSTYPE WHERE 1 = 1"_s + where, values);
            const QString wanted = m_c.text(nameBox).toUpper();
            bool found = false;
            // Stops at the first row whose name matches. An empty name never matches, even if a
            // catalogue row has no name, so it reaches the clearing branch below.
            while (!found && query.next()) {
                if (FieldAsText(query, u"BEZEICHNUNG"_s).toUpper() != wanted || wanted.isEmpty())
                    continue;
                found = true;
                // Code and material must be stored before fillLists runs: it reads the code from
                // this box and uses MaterialFeldName as a column name.
                m_c.setText(n(side, u"GlasC"_s), FieldAsPaddedText(query, u"CODEGRUNDGLAS"_s).trimmed());
                // Writes the catalogue's own spelling back, so a name typed in lower case ends up
                // as the catalogue has it.
                m_c.setText(nameBox, FieldAsPaddedText(query, u"BEZEICHNUNG"_s).trimmed());
                f.Material = quint8(FieldAsInt(query, u"MATERIAL"_s));
                f.MaterialFeldName = MaterialCodeToName(f.Material);
                f.Index = FieldAsInt(query, u"BRECHUNGSINDEX"_s);
            }
            if (found)
                mdmOffered = fillLists(side, mdmCode);
        } catch (const DbError &error) {
            MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), error.message());
            return;
        }
    }

    const QString code = m_c.text(n(side, u"GlasC"_s));
    if (!m_c.text(nameBox).isEmpty()) {
        // Applies the edging locks for materials 1 and 2 only; other values leave the frame
        // material list and the polish box as they are. Material 1 unchecks and disables
        // polishing, material 2 enables it without checking it.
        if (f.Material == 1 || f.Material == 2) {
            QStringList materials;
            for (int i = 1; i <= 5; ++i)
                materials.append(m_entry.tr(u"INPUT_CB010"_s + QString::number(i)));
            m_c.setItems(u"FrameMaterial"_s, materials);
            if (f.Material == 1)
                m_c.setChecked(u"EdgingPolish"_s, false);
            m_c.setEnabled(u"EdgingPolish"_s, f.Material == 2);
        }
        // Takes the codes of both eyes, whichever eye was changed.
        m_entry.frame().SetDFROpt(m_c.text(u"RGlasC"_s), m_c.text(u"LGlasC"_s));
    }
    // Shown first as the default; clearSide and the stock lens branch of showLensFields hide it
    // again.
    m_c.setVisible(n(side, u"Kurve"_s), true);
    // The page control is hidden here because clearSide does not touch it. Rechnen comes last so
    // that it works with the emptied values.
    if (m_c.text(nameBox).isEmpty()) {
        m_c.setVisible(IndividualTabs::PageControlName(side), false);
        clearSide(side);
        m_entry.frame().Rechnen();
        return;
    }

    bool individual = false;
    try {
        // The individual type comes from one of two sources. With the order options table a lens
        // either has options, which gives type 99 and so the free sheet, or has none, which gives
        // 0. Otherwise the flag found for the code is the type itself, and 0 means no individual
        // tab.
        if (Init::UseOrderOptionsTable) {
            individual = HasOrderOptions(*catalogue, code);
            m_state.IndivTyp = individual ? 99 : 0;
        } else {
            m_state.IndivTyp = GetIndividualFlag(code);
            individual = m_state.IndivTyp != 0;
        }
    } catch (const DbError &error) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), error.message());
        return;
    }
    showLensFields(side, IsStockLens(code));

    const QString mdm = n(side, u"MDM"_s);
    const QStringList calcMdm = {u"BTActivateMDM"_s, u"CalcMDOCB_R"_s, u"CalcMDOCB_L"_s};
    if (mdmOffered) {
        m_c.setVisible(mdm, true);
        // The box is checked automatically only if the ini file exists, its entry is exactly JA
        // and a current OMA record is loaded. A missing entry counts as NEIN. Otherwise the box
        // keeps its present check state.
        const TIniFile *ini = m_entry.context().ini;
        if (ini && ini->ReadString(u"MAIN"_s, u"AUTOMDRSHAPE"_s, u"NEIN"_s) == u"JA"
            && !m_state.CurrentOmaRecord.isEmpty())
            m_c.setChecked(mdm, true);
        f.MDMCode = mdmCode;
        for (const QString &name : calcMdm)
            m_c.setVisible(name, true);
    } else {
        m_c.setVisible(mdm, false);
        m_c.setChecked(mdm, false);
        f.MDMCode.clear();
        for (const QString &name : calcMdm)
            m_c.setVisible(name, false);
    }

    if (individual)
        showIndividualTab(side, m_state.IndivTyp);
    else
        m_c.setVisible(IndividualTabs::PageControlName(side), false);
}

// Expects the eye's code box and MaterialFeldName to be set already. Database errors are not
// caught here but pass to GlascodeChange.
bool LensChoice::fillLists(Side side, QString &mdmCode)
{
    DbConnection &db = *m_entry.catalogue();
    SideFields f = fieldsOf(m_state, side);
    const QString code = m_c.text(n(side, u"GlasC"_s));

    QVariantList values{code};
    QString where = dataSet(values);
    QSqlQuery ranges = db.exec(u"SELECT DURCHMESSER, SPH_STUFE FROM LENSRANGE WHERE CODEGRUNDGLAS = ?"_s + where
                                   + u" ORDER BY DURCHMESSER"_s,
                               values);
    QStringList diameters;
    while (ranges.next()) {
        const QString diameter = FieldAsText(ranges, u"DURCHMESSER"_s);
        // A diameter can occur in several range rows but is listed once. SphStufe is overwritten
        // for each new diameter: rows 65, 65, 70 give the list 65, 70 and the step of the 70 row.
        // DurchmChange later replaces it with the step of the diameter really chosen.
        if (diameters.contains(diameter))
            continue;
        f.SphStufe[kRange] = FieldAsInt(ranges, u"SPH_STUFE"_s);
        diameters.append(diameter);
    }
    m_c.setItems(n(side, u"Durchm"_s), diameters);

    QStringList colours, first, others;
    bool offered = false;
    // only one of the four fixed material names is written into the statements
    const QString material = f.MaterialFeldName;
    // Without a material name there is no column to select on, so the colour and option lists are
    // set empty and nothing is offered.
    if (!material.isEmpty()) {
        QVariantList colourValues;
        QString colourWhere;
        if (!m_state.CFSF6id.isEmpty()) {
            // The join reads two tables that both have SF6ID, so the column must be qualified and
            // the value bound twice; dataSet handles just one column.
            colourWhere = u" AND C.SF6ID = ? AND O.SF6ID = ?"_s;
            colourValues = {m_state.CFSF6id, m_state.CFSF6id};
        }
        QSqlQuery colour = db.exec(u"SELECT C.BEZEICHNUNG AS NAME, C.CODEFARBE AS CODE FROM OPTIONSCOLOR C, OPTIONS O "
                                   u"WHERE C.CODESCHICHT = O.CODESCHICHT AND O."_s
                                       + material + u" = 1"_s + colourWhere + u" ORDER BY C.BEZEICHNUNG"_s,
                                   colourValues);
        while (colour.next())
            colours.append(FieldAsText(colour, u"NAME"_s) + u" ["_s + FieldAsText(colour, u"CODE"_s) + u']');

        // Matches options that are a tint and nothing more. A row with ET 0, FARBE 3 and the other
        // three columns 0 is left out of the option lists; the same row with HARTSCHICHT 1 stays
        // in.
        const QString pureTint =
            u"(ET = 0 AND FARBE <> 0 AND PHOTOTROP = 0 AND HARTSCHICHT = 0 AND CLEANSCHICHT = 0)"_s;
        QVariantList optionValues;
        const QString optionWhere = dataSet(optionValues);
        QSqlQuery slot1 = db.exec(u"SELECT BEZEICHNUNG FROM OPTIONS WHERE "_s + material + u" = 1 AND NOT "_s
                                      + pureTint + optionWhere + u" ORDER BY BEZEICHNUNG"_s,
                                  optionValues);
        while (slot1.next())
            first.append(FieldAsText(slot1, u"BEZEICHNUNG"_s));
        // Slots 2 to 6 take only options with ET = 0, while slot 1 lists those with other ET
        // values too. The condition adds no placeholder, so optionValues can be used again
        // unchanged.
        QSqlQuery rest = db.exec(u"SELECT BEZEICHNUNG, CODESCHICHT, DICKENAENDERUNG FROM OPTIONS WHERE "_s + material
                                     + u" = 1 AND ET = 0 AND NOT "_s + pureTint + optionWhere
                                     + u" ORDER BY BEZEICHNUNG"_s,
                                 optionValues);
        while (rest.next()) {
            others.append(FieldAsText(rest, u"BEZEICHNUNG"_s));
            // Only options with DICKENAENDERUNG 2 count for thickness optimisation. If there are
            // several, mdmCode ends up as the code of the last one in name order.
            if (FieldAsInt(rest, u"DICKENAENDERUNG"_s) != 2)
                continue;
            mdmCode = FieldAsText(rest, u"CODESCHICHT"_s);
            QSqlQuery combination = db.exec(
                u"SELECT LIEFERBARKEIT FROM COMBINATION WHERE CODEGRUNDGLAS = ? AND CODESCH1 = ?"_s,
                {code.left(6), mdmCode});
            bool anyAvailable = false, anyUnavailable = false;
            while (combination.next()) {
                const int availability = FieldAsInt(combination, u"LIEFERBARKEIT"_s);
                anyAvailable = anyAvailable || availability > 0;
                anyUnavailable = anyUnavailable || availability == 0;
            }
            // Type QXD needs at least one combination row with a value above 0; other types need
            // only that no row is 0. Rows 1 and 0 therefore offer it for QXD but not for the
            // others, and an option without any row is refused for QXD but accepted for the
            // others. One accepted option is enough for the lens.
            offered = offered || (m_state.SF6Type == u"QXD" ? anyAvailable : !anyUnavailable);
        }
    }
    m_c.setItems(n(side, u"Farbcode"_s), colours);
    m_c.setItems(n(side, u"Zu"_s, 1), first);
    for (int slot = 2; slot <= 6; ++slot)
        m_c.setItems(n(side, u"Zu"_s, slot), others);
    return offered;
}

// A stock lens loses its prism, thickness and curve entries as well as the fields, so values typed
// for an earlier lens do not stay behind in hidden boxes.
void LensChoice::showLensFields(Side side, bool stockLens)
{
    const QString balancing = n(side, u"Ausgleich"_s);
    if (stockLens) {
        m_c.setEnabled(balancing, false);
        m_c.setChecked(balancing, false);
        for (const QString &stem : {u"P1_Wert"_s, u"P1_Achse"_s, u"P2_Wert"_s, u"P2_Achse"_s, u"Durchm2"_s,
                                    u"Randdicke"_s, u"Mittendick"_s, u"ThickValue"_s, u"Kurve"_s})
            m_c.setText(n(side, stem), {});
        m_c.setIndex(n(side, u"ThickType"_s), 0);
        for (const QString &name : thicknessFields(side))
            m_c.setVisible(name, false);
        return;
    }
    m_c.setEnabled(balancing, true);
    m_c.setVisible(u"PAPrismDez"_s + sideLetter(side), true);
    m_c.setVisible(n(side, u"Durchm2"_s), true);
    QStringList shown;
    // Init::NewThickness selects the layout: 1 shows one type box with one value, anything else
    // shows the Randdicke and Mittendick fields with their labels. The layout not selected is left
    // alone here.
    if (Init::NewThickness == 1)
        shown = {n(side, u"ThickType"_s), n(side, u"ThickValue"_s), label(side, u"Label180", u"Label211")};
    else
        shown = {n(side, u"Randdicke"_s), n(side, u"Mittendick"_s), label(side, u"Label009", u"Label030"),
                 label(side, u"Label010", u"Label031")};
    shown << n(side, u"Kurve"_s) << label(side, u"Label008", u"Label029") << label(side, u"Label107", u"Label106");
    for (const QString &name : shown)
        m_c.setVisible(name, true);
}

// Presets are written each time the tab is shown, so choosing a lens again replaces what was typed
// into those fields.
void LensChoice::showIndividualTab(Side side, int indivTyp)
{
    const QString pageControl = IndividualTabs::PageControlName(side);
    m_c.setVisible(pageControl, true);
    // Hides every sheet before one is shown, since the sheet of the previous lens may still be
    // visible.
    for (int number : IndividualTabs::SheetNumbers()) {
        m_c.setText(SheetName(side, number), m_entry.tr(u"INPUT_INDIVPAGE"_s));
        m_c.setVisible(SheetName(side, number), false);
    }
    // Several types can share a sheet, for example type 28 shows sheet 11. The switch below
    // therefore works on the sheet number, not on the type.
    const int sheet = IndividualTabs::SheetOfType(indivTyp);
    if (sheet == 0)
        return;
    m_c.setVisible(SheetName(side, sheet), true);
    m_c.setActivePage(pageControl, SheetName(side, sheet));

    const Side other = otherSide(side);
    auto set = [&](const QString &stem, int tab, const QString &text) { m_c.setText(n(side, stem, tab), text); };
    // Copies both check boxes of a sheet from one eye to the other, including the unchecked state.
    auto takeBoxes = [&](int tab, Side from, Side to) {
        for (const QString &stem : {u"CBObj"_s, u"CBInset"_s})
            m_c.setChecked(SuffixName(to, stem, tab), m_c.checked(SuffixName(from, stem, tab)));
    };
    switch (sheet) {
    case 2:
        set(u"HSA"_s, 2, u"14.00"_s);
        set(u"Inklination"_s, 2, u"8.00"_s);
        set(u"Wrap"_s, 2, u"5.00"_s);
        set(u"PD"_s, 2, u"32.00"_s);
        set(u"Naehe"_s, 2, u"380"_s);
        break;
    case 3:
        set(u"Naehe"_s, 3, u"380"_s);
        break;
    case 11:
        // Sheet 11 must not start with both boxes clear. CBObj is the default, and an existing
        // choice of either box is kept.
        if (!m_c.checked(SuffixName(side, u"CBObj"_s, 11)) && !m_c.checked(SuffixName(side, u"CBInset"_s, 11)))
            m_c.setChecked(SuffixName(side, u"CBObj"_s, 11), true);
        break;
    case 14:
    case 17:
        set(u"HSA"_s, sheet, u"14.00"_s);
        set(u"Inklination"_s, sheet, u"8.00"_s);
        set(u"Wrap"_s, sheet, u"5.00"_s);
        if (sheet == 17)
            set(u"Naehe"_s, 17, u"380"_s);
        break;
    case 15:
        set(u"Naehe"_s, 15, u"380"_s);
        break;
    case 19:
    case 24:
        // On these sheets the eye being shown adopts the other eye's boxes, in either direction.
        takeBoxes(sheet, other, side);
        break;
    case 29:
        // the left eye takes the right eye's boxes; the right eye takes nothing
        if (side == Side::L)
            takeBoxes(29, Side::R, Side::L);
        break;
    case 99:
        showOrderOptions(side);
        break;
    default:
        break;
    }
}

// Fills sheet 99 from the option records of the lens. Rows stay hidden unless a record is found
// for them, and all stay hidden when the context has no lens catalogue or no complete frame
// database.
void LensChoice::showOrderOptions(Side side)
{
    for (const Row99 &row : IndividualTabs::Rows99())
        m_c.setVisible(Row99Name(side, u"PA"_s, row.key), false);
    const QString code = m_c.text(n(side, u"GlasC"_s));
    const OrderEntryContext &context = m_entry.context();
    if (!context.lensCatalogue || !context.completeFrame)
        return;
    for (const QString &key : {u"INS"_s, u"OBJ"_s, u"FSW"_s, u"PL"_s, u"VNW"_s, u"PD"_s, u"HSA"_s}) {
        const QString panel = Row99Name(side, u"PA"_s, key);
        const QString box = Row99Name(side, u"CB"_s, key);
        const QString edit = Row99Name(side, u"ED"_s, key);
        // the row's controls carry the panel's field type as their tag
        for (const QString &stem : {u"CB"_s, u"ED"_s, u"LB"_s, u"DATA"_s, u"LN"_s})
            m_c.setTag(Row99Name(side, stem, key), m_c[panel].tag);
        // The panel's tag is the field type that selects the record, so it must be set before this
        // method runs.
        const QString info = GetOrderOptionInfo(*context.lensCatalogue, *context.completeFrame, code,
                                                m_c[panel].tag.toInt(), m_state.CFSF6id);
        // Stored even when empty, so that a row without an option does not keep the record of the
        // previous lens.
        m_c.setText(Row99Name(side, u"DATA"_s, key), info);
        if (info.isEmpty())
            continue;
        const OrderOptionInfo option = ParseOrderOptionInfo(info);
        m_c.setVisible(panel, true);
        m_c.setText(Row99Name(side, u"LN"_s, key), option.name);
        // The present state of the controls is passed in along with the option's priority, and the
        // result is written back to the same three properties.
        OrderOptionControls controls{m_c.checked(box), m_c.enabled(box), m_c.enabled(edit)};
        controls = OrderOptionControlsFor(option.priority, controls);
        m_c.setChecked(box, controls.checked);
        m_c.setEnabled(box, controls.checkEnabled);
        m_c.setEnabled(edit, controls.editEnabled);
        m_c.setText(Row99Name(side, u"LB"_s, key), OrderOptionRangeCaption(option));
    }
}

// Does not touch the name box; GlascodeChange calls it when that is already empty. The stored
// material, index and ranges of the eye are not reset either.
void LensChoice::clearSide(Side side)
{
    for (const QString &stem : {u"GlasC"_s, u"Durchm"_s, u"Durchm2"_s, u"Randdicke"_s, u"Mittendick"_s,
                                u"Farbcode"_s, u"Farbzusat"_s, u"ThickValue"_s, u"Kurve"_s})
        m_c.setText(n(side, stem), {});
    for (int slot = 1; slot <= 6; ++slot) {
        m_c.setText(n(side, u"Zu"_s, slot), {});
        m_c.setText(n(side, u"ZuC"_s, slot), {});
    }
    // These boxes return to a zero text rather than to empty. HSA and Inklination below get 13 and
    // 7 instead.
    for (const QString &stem : {u"Sphaere"_s, u"Zylinder"_s, u"Addition"_s, u"P1_Wert"_s, u"P2_Wert"_s,
                                u"Ferne"_s, u"Mitte"_s, u"Naehe"_s, u"PD"_s, u"H"_s})
        m_c.setText(n(side, stem), u"0,0"_s);
    for (const QString &stem : {u"Achse"_s, u"P1_Achse"_s, u"P2_Achse"_s})
        m_c.setText(n(side, stem), u"0"_s);
    m_c.setText(n(side, u"HSA"_s), u"13"_s);
    m_c.setText(n(side, u"Inklination"_s), u"7"_s);
    m_c.setIndex(n(side, u"ThickType"_s), 0);
    m_c.setChecked(n(side, u"Plan"_s), false);
    m_c.setChecked(n(side, u"Ausgleich"_s), false);
    m_c.setEnabled(n(side, u"Ausgleich"_s), false);
    for (const QString &name : thicknessFields(side) + QStringList{n(side, u"MDM"_s)})
        m_c.setVisible(name, false);
}

// Finds the name for the typed code and lets GlascodeChange do the rest. The code box is then read
// again, because GlascodeChange rewrites it from the catalogue row or empties it.
void LensChoice::GlasCExit(Side side)
{
    DbConnection *catalogue = m_entry.catalogue();
    const QString codeBox = n(side, u"GlasC"_s);
    const QString typed = m_c.text(codeBox);
    // Gives no value both when the code is unknown and when the query fails; a failure is only
    // logged, so the caller goes on as for an unknown code.
    auto nameOf = [&](const QString &code) -> std::optional<QString> {
        try {
            QVariantList values{code};
            const QString where = dataSet(values);
            QSqlQuery query = catalogue->exec(u"SELECT BEZEICHNUNG FROM LENSTYPE WHERE CODEGRUNDGLAS = ?"_s + where,
                                              values);
            if (query.next())
                return FieldAsText(query, u"BEZEICHNUNG"_s);
        } catch (const DbError &error) {
            WriteLog(u"Eingabemaske"_s, error.message());
        }
        return std::nullopt;
    };
    if (const auto name = nameOf(typed.left(6))) {
        m_c.setText(n(side, u"Glascode"_s), *name);
    } else {
        // Second attempt with leading zeros: 123 is first looked up as typed, then as 000123. If
        // that fails too, the name becomes empty and GlascodeChange clears the eye.
        const QString padded = (u"000000"_s + typed).right(6);
        m_c.setText(n(side, u"Glascode"_s), nameOf(padded).value_or(QString()));
    }
    GlascodeChange(side);

    const QString code = m_c.text(codeBox);
    const bool stock = Init::StockLensCodes.contains(code);
    m_c.setEnabled(n(side, u"Ausgleich"_s), !stock);
    if (stock)
        m_c.setChecked(n(side, u"Ausgleich"_s), false);
    // In piece count mode the right eye accepts only stock lenses. Any other code is rejected by
    // emptying the name and running GlascodeChange again, which clears the eye.
    if (side == Side::R && m_state.pieceCountMode() && !stock) {
        m_c.setText(u"RGlascode"_s, {});
        GlascodeChange(Side::R);
    }
}

// Loads the limits for the chosen lens and diameter into index 1 of the eye's range tables, then
// has the frame page recalculate. On a database error it returns before DMManually is updated and
// before the recalculation.
void LensChoice::DurchmChange(Side side)
{
    SideFields f = fieldsOf(m_state, side);
    const QString box = n(side, u"Durchm"_s);
    // The entry opt is not a catalogue diameter, so the lookup is skipped and the count and ranges
    // stay as they were.
    if (m_c.text(box) != u"opt") {
        try {
            QVariantList values{m_c.text(n(side, u"GlasC"_s)).left(6), m_c.text(box)};
            const QString where = dataSet(values);
            QSqlQuery query = m_entry.catalogue()->exec(
                u"SELECT * FROM LENSRANGE WHERE CODEGRUNDGLAS = ? AND DURCHMESSER = ?"_s + where, values);
            if (query.next()) {
                f.Count = 1;
                int from = FieldAsInt(query, u"STHS_VON"_s), to = FieldAsInt(query, u"STHS_BIS"_s);
                // The sphere limits may be stored in either order. A row from 600 to -800 is kept
                // as -800 to 600, so SphaereVon is never above SphaereBis.
                if (to < from)
                    std::swap(from, to);
                f.SphaereVon[kRange] = from;
                f.SphaereBis[kRange] = to;
                f.ZylVon[kRange] = FieldAsInt(query, u"ZYL_VON"_s);
                f.ZylBis[kRange] = FieldAsInt(query, u"ZYL_BIS"_s);
                f.AddVon[kRange] = FieldAsInt(query, u"ADD_VON"_s);
                f.AddBis[kRange] = FieldAsInt(query, u"ADD_BIS"_s);
                f.PriBis[kRange] = FieldAsInt(query, u"PRISMA_BIS"_s);
                f.SphStufe[kRange] = FieldAsInt(query, u"SPH_STUFE"_s);
            } else {
                // An unknown diameter is removed from the box, which also makes DMManually false
                // below.
                f.Count = 0;
                m_c.setText(box, {});
            }
        } catch (const DbError &error) {
            MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), error.message());
            return;
        }
    }
    f.DMManually = !m_c.text(box).isEmpty();
    if (f.DMManually)
        m_c.setColour(box, {});
    m_entry.frame().Rechnen();
}

// Only puts the chosen name into the box; the lens data follow when GlascodeChange runs on leaving
// it. An empty answer changes nothing.
void LensChoice::GlascodeDblClick(Side side)
{
    const QString chosen = m_entry.dialogs().LensSelector(m_state.CFSF6id);
    if (!chosen.isEmpty())
        m_c.setText(n(side, u"Glascode"_s), chosen);
}

void LensChoice::FilterLensSelectionClick()
{
    OrderEntryState &s = m_state;
    // Positional initialisation: the flags must stand in the order in which LensFilterFlags
    // declares them.
    const LensFilterFlags current{s.FIOrganisch, s.FIMineralisch, s.FIPolycarbonat, s.FITrivex, s.FIEinstaerken,
                                  s.FIBifo,      s.FITrifo,      s.FIGleitsicht,   s.FIOffice};
    const LensFilterResult result = m_entry.dialogs().LensFilter(current);
    if (!result.accepted)
        return;
    const LensFilterFlags &r = result.flags;
    s.FIOrganisch = r.Organisch;
    s.FIMineralisch = r.Mineralisch;
    s.FIPolycarbonat = r.Polycarbonat;
    s.FITrivex = r.Trivex;
    s.FIEinstaerken = r.Einstaerken;
    s.FIBifo = r.Bifo;
    s.FITrifo = r.Trifo;
    s.FIGleitsicht = r.Gleitsicht;
    s.FIOffice = r.Office;
    fillNameLists();
}

// Builds one list for both eyes: favourites that pass the filter, a separator, then all lenses
// that pass it. A favourite therefore appears twice.
void LensChoice::fillNameLists()
{
    // Both texts are saved and put back after the items are replaced, so a new filter does not
    // change a lens already chosen, even one it no longer lists.
    const QString rightText = m_c.text(u"RGlascode"_s), leftText = m_c.text(u"LGlascode"_s);
    QStringList names;
    const QString clause = LensLists::SortClause(m_entry.context().ini, m_entry.context().translate);
    DbConnection &db = *m_entry.catalogue();
    try {
        for (const TFavRecord &favourite : Init::FavList) {
            QVariantList values{favourite.Glascode};
            const QString where = dataSet(values);
            QSqlQuery query = db.exec(u"SELECT * FROM LENSTYPE WHERE CODEGRUNDGLAS = ?"_s + where, values);
            // A favourite must still exist in the catalogue, and in the current data set if there
            // is one. The list shows the favourite's own name, not the one in the catalogue row.
            if (query.next() && LensLists::PassesFilter(query, m_state, true))
                names.append(favourite.Bezeichnung);
        }
    } catch (const DbError &error) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), error.message());
    }
    // No separator is added when there are no favourites to set apart.
    if (!names.isEmpty())
        names.append(u"--"_s);
    try {
        QVariantList values;
        const QString where = dataSet(values);
        QSqlQuery query = db.exec(u"SELECT * FROM LENSTYPE WHERE 1 = 1"_s + where + clause, values);
        while (query.next()) {
            if (LensLists::PassesFilter(query, m_state, true))
                names.append(FieldAsText(query, u"BEZEICHNUNG"_s));
        }
    } catch (const DbError &error) {
        WriteLog(u"Eingabemaske"_s, error.message());
    }
    m_c.setItems(u"RGlascode"_s, names);
    m_c.setItems(u"LGlascode"_s, names);
    m_c.setText(u"RGlascode"_s, rightText);
    m_c.setText(u"LGlascode"_s, leftText);
}

// The advisor returns one product and one diameter, and both are applied to both eyes. An empty
// product leaves the order unchanged.
void LensChoice::GlasberaterClick()
{
    // Runs the exit handlers of the sphere and cylinder boxes first, so that the request below
    // reads the texts as those handlers leave them.
    for (const QString &handler : {u"RSphaereExit"_s, u"RZylinderExit"_s, u"LSphaereExit"_s, u"LZylinderExit"_s})
        m_c.run(handler);
    GlasberatungRequest request{m_c.text(u"RSphaere"_s), m_c.text(u"RZylinder"_s), m_c.text(u"RAddition"_s),
                                m_c.text(u"LSphaere"_s), m_c.text(u"LZylinder"_s), m_c.text(u"LAddition"_s)};
    const GlasberatungResult result = m_entry.dialogs().Glasberatung(request);
    if (result.SelectedProdukt.isEmpty())
        return;
    for (Side side : {Side::R, Side::L}) {
        m_c.setText(n(side, u"GlasC"_s), result.SelectedProdukt);
        GlasCExit(side);
    }
    // The diameters are set last, because GlasCExit refills the diameter lists and can empty the
    // boxes.
    m_c.setText(u"RDurchm"_s, result.SelectedDurchmesser);
    m_c.setText(u"LDurchm"_s, result.SelectedDurchmesser);
}
