/*
 * Reads and writes the lens parameters of both eyes through control names, so callers can ask for
 * an item such as "PD" without knowing which sheet is on screen. Numbered sheets are resolved
 * through the inventory, sheet 99 through its own row keys. The constructor registers the click
 * and exit handlers of sheet 99's rows, which work on the same controls the reads see. Filling
 * those rows from the order row changes boxes and so runs these handlers, which is why
 * SetIndivData puts box, text and enabling back afterwards.
 */
#include "IndividualTabAccess.h"

#include "CatalogueLookups.h"
#include "ControlStore.h"
#include "Helpers.h"
#include "IndividualTabInventory.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderOptionDisplay.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

constexpr double kNotAvailable = -99;

// The sheets read, in this order; a later visible one wins.
const QList<int> &readOrder()
{
    static const QList<int> order = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13,
                                     14, 15, 16, 17, 19, 20, 21, 23, 24, 26, 29, 99};
    return order;
}

// The sheets whose PD field takes a PD written from outside.
const QList<int> &pdSheets()
{
    // The read order without sheet 7, whose only field is GravAng. A new sheet with a PD field has
    // to be entered here as well as in readOrder().
    static const QList<int> sheets = {1,  2,  3,  4,  5,  6,  8,  10, 11, 12, 13, 14,
                                      15, 16, 17, 19, 20, 21, 23, 24, 26, 29, 99};
    return sheets;
}

// parameter item -> row of sheet 99 ("" where sheet 99 has no such row)
const QHash<QString, QString> &rowOfItem()
{
    // The empty entries matter: GetIGDataItem takes the keys as the list of known items, so
    // PPFERNE and GRAVANG read 0 on a visible sheet 99, while an unknown item reads -99.
    static const QHash<QString, QString> rows = {
        {u"PPFERNE"_s, {}},     {u"PPMITTE"_s, u"INS"_s}, {u"PPNAEHE"_s, u"OBJ"_s},
        {u"HSA"_s, u"HSA"_s},   {u"INKL"_s, u"VNW"_s},    {u"WRAP"_s, u"FSW"_s},
        {u"PD"_s, u"PD"_s},     {u"PL"_s, u"PL"_s},       {u"GRAVANG"_s, {}},
    };
    return rows;
}

// Sheet 99's rows in the order the order row fills them, with their columns.
struct RowColumn
{
    QString key;
    QString column; // without the side letter
};
const QList<RowColumn> &rowColumns()
{
    static const QList<RowColumn> rows = {
        {u"HSA"_s, u"HSA"_s},     {u"VNW"_s, u"INKLINATION"_s}, {u"PD"_s, u"INDPD"_s}, {u"FSW"_s, u"WRAP"_s},
        {u"INS"_s, u"IMITTE"_s},  {u"PL"_s, u"PROGLEN"_s},      {u"OBJ"_s, u"INAEHE"_s},
    };
    return rows;
}

QString row99(Side side, const QString &stem, const QString &key)
{
    return Row99Name(side, stem, key);
}

QString frameSidePd(Side side)
{
    return side == Side::R ? u"FRPD_R"_s : u"FRPD_L"_s;
}

// A step of 1 stands for 0.01 and needs two decimals, 10 for 0.1 and one, 100 for a whole unit and
// none; any other step is shown with two.
int decimalsOfStep(int step)
{
    switch (step) {
    case 1:
        return 2;
    case 10:
        return 1;
    case 100:
        return 0;
    default:
        return 2;
    }
}

QString fixed(double value, int decimals)
{
    return FloatToStrFixed(value, 5, decimals).trimmed();
}

bool parseSide(const QString &text, Side &side)
{
    if (text == u"R") {
        side = Side::R;
        return true;
    }
    if (text == u"L") {
        side = Side::L;
        return true;
    }
    return false;
}

} // namespace

void ShowOrderOptionValue(ControlStore &controls, const QString &value, const QString &edit, const QString &box,
                          const QString &dataLabel)
{
    const OrderOptionValue shown = OrderOptionValueFor(value, controls.text(dataLabel));
    // The text goes in before the box: a changed box runs its click handler, which can overwrite
    // the edit with the standard value or the frame PD.
    controls.setText(edit, shown.editText);
    if (shown.keepsState)
        return;
    controls.setChecked(box, shown.checked);
    controls.setEnabled(edit, shown.editEnabled);
}

IndividualTabAccess::IndividualTabAccess(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    using E = ControlStore::Event;
    m_c.define(u"SetIndivData"_s, [this] { SetIndivData(); });
    for (Side side : {Side::R, Side::L}) {
        for (const Row99 &row : IndividualTabs::Rows99()) {
            const QString key = row.key;
            auto on = [&](E event, const QString &stem, const QString &handler, std::function<void()> fn) {
                const QString control = row99(side, stem, key);
                // The control name in brackets keeps the handler names of the rows apart. The
                // handlers capture this, so the object has to outlive any event the store can
                // still fire.
                const QString name = handler + u'(' + control + u')';
                m_c.define(name, std::move(fn));
                m_c.on(event, control, name);
            };
            on(E::Click, u"CB"_s, u"IndivCBClick"_s, [this, side, key] { IndivCBClick(side, key); });
            on(E::Click, u"LN"_s, u"IndivNameClick"_s, [this, side, key] { IndivNameClick(side, key); });
            on(E::Exit, u"ED"_s, u"IndivEditExit"_s, [this, side, key] { IndivEditExit(side, key); });
        }
    }
}

QString IndividualTabAccess::StandardValue(const QString &key)
{
    static const QHash<QString, QString> values = {
        {u"HSA"_s, u"14"_s}, {u"PD"_s, u"32"_s},  {u"VNW"_s, u"8"_s},   {u"FSW"_s, u"5"_s},
        {u"OBJ"_s, u"380"_s}, {u"INS"_s, u"2.5"_s}, {u"PL"_s, u"0"_s},
    };
    return values.value(key, u"0"_s);
}

bool IndividualTabAccess::sheetShown(Side side, int sheet) const
{
    return m_c.visible(IndividualTabs::PageControlName(side)) && m_c.visible(SheetName(side, sheet));
}

double IndividualTabAccess::itemOnSheet(Side side, int sheet, const QString &item) const
{
    const IndividualSheet *inventory = IndividualTabs::Sheet(sheet);
    if (!inventory)
        return kNotAvailable;
    for (const IndividualField &field : inventory->fields) {
        if (field.item != item)
            continue;
        if (!field.checkBoxStem.isEmpty() && !m_c.checked(field.checkBoxName(side, sheet)))
            return -1;
        return StrToFloatSafe(m_c.text(field.fieldName(side, sheet)));
    }
    return 0;
}

double IndividualTabAccess::itemOnSheet99(Side side, const QString &item) const
{
    const QString key = rowOfItem().value(item);
    if (key.isEmpty())
        return 0;
    // A row that is unticked or hidden counts as not available (-99), whereas an unticked box on a
    // numbered sheet gives -1.
    if (!m_c.checked(row99(side, u"CB"_s, key)) || !m_c.visible(row99(side, u"PA"_s, key)))
        return kNotAvailable;
    return StrToFloatSafe(m_c.text(row99(side, u"ED"_s, key)));
}

double IndividualTabAccess::GetIGDataItem(const QString &sideText, const QString &item) const
{
    double result = kNotAvailable;
    Side side;
    if (!parseSide(sideText, side) || !rowOfItem().contains(item))
        return result;
    for (int sheet : readOrder()) {
        // Each visible sheet replaces the result, even with 0 or -99. With sheets 4 and 99 both
        // shown and the PD row of 99 unticked, the PD of sheet 4 is read first and then replaced
        // by -99.
        if (sheetShown(side, sheet))
            result = sheet == 99 ? itemOnSheet99(side, item) : itemOnSheet(side, sheet, item);
    }
    return result;
}

void IndividualTabAccess::SetIGDataItem(const QString &sideText, const QString &item, double data)
{
    Side side;
    if (item != u"PD" || !parseSide(sideText, side))
        return;
    const QString text = FloatToStrFixed(data, 6, 2).trimmed();
    for (int sheet : pdSheets()) {
        if (!sheetShown(side, sheet))
            continue;
        m_c.setText(sheet == 99 ? row99(side, u"ED"_s, u"PD"_s) : ControlName(side, u"PD"_s, sheet == 1 ? 0 : sheet),
                    text);
    }
}

QString IndividualTabAccess::rowText(const QString &column) const
{
    const QVariant value = m_state.QAuftrag.row.value(column);
    // Null and absent columns both become the empty text, for which ShowOrderOptionValue empties
    // the edit and leaves the box alone.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // a single-precision column read back through double ("13.8999996")
        return QString::number(value.toDouble(), 'g', 7);
    default:
        return value.toString();
    }
}

void IndividualTabAccess::SetIndivData()
{
    // the boxes' click handlers carry a box (and the standard value of an
    // unticked one) to the other side: each side gets back the box and the
    // value its own stored value gives, so that a save stores them again
    struct BoxState
    {
        QString box, edit, text;
        bool checked, editEnabled;
    };
    QList<BoxState> own;
    for (Side side : {Side::R, Side::L}) {
        for (const RowColumn &row : rowColumns()) {
            const QString value = rowText(sideLetter(side) + row.column);
            const QString box = row99(side, u"CB"_s, row.key), edit = row99(side, u"ED"_s, row.key);
            const QString data = row99(side, u"DATA"_s, row.key);
            const OrderOptionValue shown = OrderOptionValueFor(value, m_c.text(data));
            ShowOrderOptionValue(m_c, value, edit, box, data);
            if (!shown.keepsState)
                own.append({box, edit, shown.editText, shown.checked, shown.editEnabled});
        }
    }
    // This pass has to wait until both sides are through. With a right HSA of 12 and a left one of
    // -1, the right side ticks both boxes, the left side then unticks both and overwrites the
    // right text with 14; here the right row gets back its tick and its 12.
    for (const BoxState &state : std::as_const(own)) {
        m_c.setCheckedQuietly(state.box, state.checked);
        m_c.setEnabled(state.edit, state.editEnabled);
        m_c.setText(state.edit, state.text);
    }
    // An option stored as -1 shows its standard value in the disabled edit instead of the 0
    // restored above. PL can be skipped because its standard is 0 anyway.
    for (Side side : {Side::R, Side::L}) {
        for (const RowColumn &row : rowColumns()) {
            if (row.key == u"PL")
                continue;
            const QString text = rowText(sideLetter(side) + row.column);
            if (!text.isEmpty() && StrToFloatSafe(text) == -1.0)
                m_c.setText(row99(side, u"ED"_s, row.key), StandardValue(row.key));
        }
    }
}

void IndividualTabAccess::IndivCBClick(Side side, const QString &key)
{
    const QString box = row99(side, u"CB"_s, key);
    const QString edit = row99(side, u"ED"_s, key);
    const bool ticked = m_c.checked(box);
    m_c.setEnabled(edit, ticked);
    if (!ticked)
        m_c.setText(edit, StandardValue(key));
    if (ticked && key == u"PD") {
        // A ticked PD row starts from the shape page's PD for the same eye if that is above zero;
        // otherwise the edit keeps its text.
        const QString framePd = m_c.text(frameSidePd(side));
        if (StrToFloatSafe(framePd) > 0)
            m_c.setText(edit, framePd.trimmed());
    }
    // the other side's box follows; its own action ends the chain there
    m_c.setChecked(row99(otherSide(side), u"CB"_s, key), ticked);
}

void IndividualTabAccess::IndivNameClick(Side side, const QString &key)
{
    const QString box = row99(side, u"CB"_s, key);
    // A changed box already runs IndivCBClick through its click event. The direct call below also
    // covers a disabled box, whose state stays and is merely applied again.
    if (m_c.enabled(box))
        m_c.setChecked(box, !m_c.checked(box));
    IndivCBClick(side, key);
}

void IndividualTabAccess::IndivEditExit(Side side, const QString &key)
{
    const QString edit = row99(side, u"ED"_s, key);
    const QString record = m_c.text(row99(side, u"DATA"_s, key));
    // Item 0 of the record is the field type, items 3 and 4 are the limits in hundredths, item 5
    // is the step. With 800, 2000 and 10 the range is 8 to 20, and an entry of 14.26 is written
    // back as 14.3.
    const int fieldType = StrToIntSafe(GetListItem(record, 0));
    const double minimum = StrToFloatSafe(GetListItem(record, 3)) / 100;
    const double maximum = StrToFloatSafe(GetListItem(record, 4)) / 100;
    const int decimals = decimalsOfStep(StrToIntSafe(GetListItem(record, 5)));

    if (!m_c.checked(row99(side, u"CB"_s, key))) {
        // An unticked row skips the range check and the copying, so the other side's edit keeps
        // its text.
        m_c.setText(edit, u"0"_s);
        return;
    }
    const double value = StrToFloatSafe(m_c.text(edit));
    if (minimum <= value && value <= maximum) {
        m_c.setText(edit, fixed(value, decimals));
    } else {
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s), m_entry.tr(u"INPUT_ERR19"_s),
                         MessageBox::Ok, MessageBox::Ok);
        // the operator's value is never kept: a row without a standard of
        // its own (PL), whatever its step, falls back to zero
        m_c.setText(edit, StandardValue(key));
        // The standard gets the same decimals as an accepted value, for example 32.00 for PD at
        // step 1, and the copying below carries it on too.
        m_c.setText(edit, fixed(StrToFloatSafe(m_c.text(edit)), decimals));
    }

    // Rows99() lists these types: HSA, VNW, FSW, PL and OBJ go to the other eye, while 22 (PD)
    // goes to the frame field of the same eye. INS has 65 and is not copied.
    switch (fieldType) {
    case 10:
    case 31:
    case 40:
    case 110:
    case 212:
        m_c.setText(row99(otherSide(side), u"ED"_s, key), m_c.text(edit));
        break;
    case 22:
        m_c.setText(frameSidePd(side), m_c.text(edit));
        break;
    default:
        break;
    }
}
