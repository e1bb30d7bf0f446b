/*
 * Stores the order on the form as one database row. SaveOrder has GatherRow build the complete
 * row, hands it to store, and lets afterStore bring the form and the number counter up to date;
 * the draft button takes the same path with another status. Gathering reads the controls and the
 * shared order state, and its steps keep a fixed order because later ones read or overwrite
 * columns of earlier ones. Modus 0 and 3 insert under the next number, other values update the row
 * that was read. Refusals and database errors reach SaveOrder as exceptions and become its result.
 */
#include "OrderSaving.h"

#include "CalcControls.h"
#include "CatalogueLookups.h"
#include "Clock.h"
#include "CompleteFrameDataCheck.h"
#include "ControlStore.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OmaSides.h"
#include "OrderEntry.h"
#include "OrderNumbers.h"
#include "OrderRowColumns.h"
#include "Prescription.h"
#include "Schema.h"
#include "ShapeStorage.h"
#include "TIniFile.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"Eingabemaske"_s;

// the DigiShape inputs of the first calculation control
constexpr int kRightDigiShape = 257;
constexpr int kLeftDigiShape = 279;

// Gives a side's control name, R with "MDM" making "RMDM". col builds column names in the same
// way; the two names show at the call which of them is meant.
QString n(Side side, const QString &stem)
{
    return sideLetter(side) + stem;
}

QString col(Side side, const QString &stem)
{
    return sideLetter(side) + stem;
}

// A null that still carries the type double. It is stored as NULL, and isNull is true for it,
// which orderColumns relies on when it looks for an individual pupil distance.
QVariant emptyNumber()
{
    return QVariant(QMetaType::fromType<double>());
}

// The number a text denotes with two decimals, as the workstation's
// two-decimal form writes it (an empty text is 0).
double fsd(const QString &text)
{
    return StrToFloatSafe(FormatSignedDecimal(text, 5, 2, false));
}

// The same in the signed, zero-padded form of the drill holes and the size
// correction.
double fdz(const QString &text, int width)
{
    return StrToFloatSafe(BlanksToZeros(FormatDecimal(text, width, 2, true)));
}

// Compares whole hundredths, so 93 and 93.004 count as equal and a binary rounding error cannot
// hide a match.
bool isValue(double value, double of)
{
    return std::llround(value * 100.0) == std::llround(of * 100.0);
}

// Reads the width out of the schema's type text, "VARCHAR(40)" giving 40. The result 0 stands for
// an unknown column or another type, and fitTexts takes it as no limit.
int columnWidth(const QString &column)
{
    const TStrucDBRecord *c = Schema::FindColumn(Schema::OrderColumns(), column);
    if (!c || !c->Feldtyp.startsWith(u"VARCHAR("_s, Qt::CaseInsensitive))
        return 0;
    return c->Feldtyp.section(u'(', 1).section(u')', 0, 0).toInt();
}

// One row of the individual-parameter table. A cell holds the control's
// stem (the page's number appended unless the stem carries its own), "0"
// for 0.00, "=v" for a fixed value, "" for a column left empty, "99" for
// the free page's rule and nullptr for a column the page leaves alone.
struct IndividualPage
{
    // The values of IndivTyp that use this row. Several may share one set of controls: 9 and 10
    // both read the controls of tab 10.
    std::initializer_list<int> pages;
    int tab; // the number of the controls' names; 0: none
    const char16_t *hsa, *inklination, *wrap, *indpd, *proglen, *inaehe, *imitte, *iferne, *gravang;
    int switches; // the page whose near and inset boxes decide (a) and (b); 0: none
};

// IndividualColumns takes the first row whose pages contain IndivTyp. In row 21, "=14.0" stores 14
// without asking a control, "PD" reads the control of that stem on tab 21, and "0" stores 0. A
// nullptr cell keeps the column out of the row, so an update leaves its stored value as it is.
const IndividualPage kIndividualPages[] = {
    {{1}, 0, u"HSA", u"Inklination", u"", u"", u"0", u"Naehe", u"Mitte", u"Ferne", nullptr, 0},
    {{2}, 2, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{3}, 3, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"0", nullptr, nullptr, 0},
    {{4}, 4, u"", u"", u"", u"PD", u"0", u"0", u"0", nullptr, nullptr, 0},
    {{5}, 5, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"0", nullptr, nullptr, 0},
    {{6}, 6, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"0", u"0", nullptr, nullptr, 0},
    {{7}, 7, u"", u"", u"", u"", u"0", u"0", u"0", nullptr, u"GravAng", 0},
    {{8}, 8, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"0", u"0", nullptr, u"GravAng", 0},
    {{9, 10}, 10, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"0", u"0", nullptr, nullptr, 0},
    {{11, 28}, 11, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"Mitte", nullptr, nullptr, 11},
    {{12}, 12, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"0", nullptr, nullptr, 0},
    {{13}, 13, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"Mitte", nullptr, nullptr, 0},
    {{14}, 14, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{15}, 15, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{16}, 16, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{17}, 17, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{19}, 19, u"", u"", u"", u"PD", u"H", u"Naehe", u"Mitte", nullptr, nullptr, 19},
    {{20}, 20, u"0", u"0", u"0", u"PD", u"0", u"0", u"0", nullptr, nullptr, 0},
    {{21}, 21, u"=14.0", u"=8.0", u"=5.0", u"PD", u"=16.0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{23}, 23, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{24}, 24, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"Mitte", nullptr, nullptr, 24},
    {{26}, 26, u"HSA", u"Inklination", u"Wrap", u"PD", u"0", u"Naehe", u"0", nullptr, nullptr, 0},
    {{29}, 29, u"HSA", u"Inklination", u"Wrap", u"PD", u"H", u"Naehe", u"Mitte", nullptr, nullptr, 29},
};

// The free page's parameters: short form in the controls' names, column.
const std::pair<const char16_t *, const char16_t *> kFreeParameters[] = {
    {u"HSA", u"HSA"},  {u"PD", u"INDPD"}, {u"VNW", u"INKLINATION"}, {u"PL", u"PROGLEN"},
    {u"FSW", u"WRAP"}, {u"OBJ", u"INAEHE"}, {u"INS", u"IMITTE"},
};

// The customer number of a deviating-delivery entry "number | name".
QString deliveryCustomer(const QString &entry)
{
    // "4711 | Miller" gives "4711". An entry without a bar names no customer and gives a null
    // text, which fitTexts turns into the empty text.
    const qsizetype bar = entry.indexOf(u'|');
    return bar < 0 ? QString() : entry.left(bar).trimmed();
}

// The colour code of an entry "name [code]".
QString colourCode(const QString &entry)
{
    const qsizetype open = entry.indexOf(u'[');
    if (open < 0)
        return {};
    // In "Brown [BR25]" the brackets stand at 6 and 11, so four characters from position 7 are
    // taken: "BR25". When the closing bracket is missing, the rest of the entry is the code.
    const qsizetype close = entry.indexOf(u']', open + 1);
    return entry.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

} // namespace

OrderSaving::OrderSaving(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    // The handler captures this object, so it has to live for as long as the control store can run
    // the handler.
    m_c.define(u"BTSaveAsDraftClick"_s, [this] { BTSaveAsDraftClick(); });
    m_c.on(ControlStore::Event::Click, u"BTSaveAsDraft"_s, u"BTSaveAsDraftClick"_s);
}

QString OrderSaving::DateText()
{
    return Clock::now().date().toString(u"dd.MM.yyyy"_s);
}

// --- gathering -------------------------------------------------------------------

QVariantMap OrderSaving::GatherRow(bool Draft)
{
    // The handlers come first because they and the optimisation step may change controls that are
    // read below. From there on the right lens precedes the left, lens precedes orderColumns,
    // which reads the individual pupil distances, and shape follows lens because it may overwrite
    // the engraving angles.
    runLensHandlers();
    thicknessOptimisation(Side::R);
    thicknessOptimisation(Side::L);

    QVariantMap row;
    header(row);
    int pieces = StrToIntSafe(m_c.text(u"Stueckzahl"_s));
    // a negative count is no piece-count order: the left lens is kept
    pieces = std::max(pieces, 0);
    lens(Side::R, row);
    thickness(Side::R, pieces, row);
    // With a piece count the left lens and its thickness stay out of the row altogether; the
    // columns are not filled with zeros.
    if (pieces == 0) {
        lens(Side::L, row);
        thickness(Side::L, 0, row);
    }
    orderColumns(Draft, row);
    shape(row);
    calculation(row);
    if (m_state.IsKomplettbrille) {
        row.insert(u"KBNUMMER"_s, m_state.CFGlasingCode);
        row.insert(u"KBFASSUNG"_s, m_state.CFFrameCode);
        row.insert(u"SF6ID"_s, m_state.CFSF6id);
        // The check sees the row before the texts are fitted. A refusal throws with an empty
        // message, which SaveOrder answers with Failed and no message box of its own.
        if (completeFrameStockCheck && !completeFrameStockCheck(row))
            throw OrderSaveError(QString());
    }
    row.insert(u"GOODSPARTS"_s, m_state.RefOrder);
    // Has to stay last, so that every text put in above is brought to its column's width.
    fitTexts(row);
    return row;
}

// Runs the change handlers as if the operator had just edited the fields, so the controls they
// maintain are up to date before anything is read. Called later, they could no longer influence
// columns already taken into the row.
void OrderSaving::runLensHandlers()
{
    for (const QString &handler :
         {u"RGlascodeChange"_s, u"LGlascodeChange"_s, u"RDurchmChange"_s, u"LDurchmChange"_s})
        m_c.run(handler);
    for (int slot = 1; slot <= 6; ++slot) {
        m_c.run(u"RZu%1Change"_s.arg(slot));
        m_c.run(u"LZu%1Change"_s.arg(slot));
    }
}

// Enters the side's optimisation code as an option when its box is both checked and visible. lens
// reads the ZuC edits afterwards, so the code is saved like an option the operator chose.
void OrderSaving::thicknessOptimisation(Side side)
{
    const QString box = n(side, u"MDM"_s);
    const QString code = side == Side::R ? m_state.RMDMCode : m_state.LMDMCode;
    if (!m_c.checked(box) || !m_c.visible(box) || code.isEmpty())
        return;
    for (int slot = 1; slot <= 5; ++slot) {
        // A code that already stands in one of the slots is not entered again; this makes repeated
        // saving harmless to the option list.
        if (m_c.text(n(side, u"ZuC"_s) + QString::number(slot)) == code)
            return;
    }
    for (int slot = 1; slot <= 5; ++slot) {
        const QString edit = n(side, u"ZuC"_s) + QString::number(slot);
        if (!m_c.text(edit).isEmpty())
            continue;
        m_c.setText(edit, code);
        // Setting the text is followed by the edit's exit handler, as after typing. With slot 1
        // taken and slot 2 empty, the code goes to slot 2 and RZuC2Exit or LZuC2Exit runs.
        m_c.run(n(side, u"ZuC"_s) + QString::number(slot) + u"Exit"_s);
        return;
    }
}

void OrderSaving::header(QVariantMap &row) const
{
    // Only an edit carries its number in the row, and store relies on that when it builds the
    // WHERE. A new order has none yet, as it is drawn at the insert. Zero, negative and
    // non-numeric texts are refused here, before anything is written.
    if (m_state.Modus != 0 && m_state.Modus != 3) {
        const QString text = m_c.text(u"Auftnr"_s).trimmed();
        bool ok = false;
        const int number = text.toInt(&ok);
        if (!ok || number <= 0)
            throw OrderSaveError(m_entry.tr(u"SAVEORDER_MSG02"_s).arg(u"Auftnr"_s, text));
        row.insert(u"AUFTNR"_s, number);
    }
    row.insert(u"LIEFERANT"_s, m_c.text(u"Lieferant"_s));
    row.insert(u"KOMMTEXT"_s, m_c.text(u"kommtext"_s));
    row.insert(u"KOMMTEXT2"_s, m_c.text(u"EndKundenName"_s));
    row.insert(u"LIEFERKUNDE"_s, deliveryCustomer(m_c.text(u"AbwLieferung"_s)));
}

namespace {

// A whole number of an integer column; an empty text stores NULL.
QVariant wholeNumber(const OrderEntry &entry, const QString &control, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    // Nine digits at most keep the value below the int limit of 2147483647, so toInt cannot
    // overflow. "180" passes, while "12,5" is refused with the control's name in the message.
    static const QRegularExpression whole(u"^[+-]?[0-9]{1,9}$"_s);
    if (!whole.match(t).hasMatch())
        throw OrderSaveError(entry.tr(u"SAVEORDER_MSG02"_s).arg(control, text));
    return t.toInt();
}

} // namespace

// Collects one side's columns from its controls. The prescription goes into the row before the
// diameter is worked out, because the "opt" branch reads it back from there.
void OrderSaving::lens(Side side, QVariantMap &row) const
{
    const QString s(sideLetter(side));
    // the lens code of the chosen name, padded as the catalogue field is
    QString code = QString(columnWidth(col(side, u"GLASCODE"_s)), u' ');
    if (DbConnection *catalogue = m_entry.catalogue()) {
        QString sql = u"SELECT CODEGRUNDGLAS FROM LENSTYPE WHERE BEZEICHNUNG = ?"_s;
        QVariantList values{m_c.text(n(side, u"Glascode"_s))};
        if (!m_state.CFSF6id.isEmpty()) {
            sql += u" AND SF6ID = ?"_s;
            values.append(m_state.CFSF6id);
        }
        // The first match decides. If the name is not in the catalogue, or no catalogue is open,
        // the code stays a run of blanks as wide as the column.
        QSqlQuery query = catalogue->exec(sql, values);
        if (query.next())
            code = FieldAsPaddedText(query, u"CODEGRUNDGLAS"_s);
    }
    row.insert(col(side, u"GLASCODE"_s), code);
    row.insert(col(side, u"GLASBEZ"_s), m_c.text(n(side, u"Glascode"_s)));
    row.insert(col(side, u"DURCHM"_s), m_c.text(n(side, u"Durchm"_s)));
    for (const QString &stem : {u"SPHAERE"_s, u"ZYLINDER"_s, u"ADDITION"_s})
        row.insert(col(side, stem), fsd(m_c.text(OrderRowColumns::Of(col(side, stem)).control)));
    row.insert(col(side, u"ACHSE"_s), wholeNumber(m_entry, n(side, u"Achse"_s), m_c.text(n(side, u"Achse"_s))));
    row.insert(col(side, u"FARBCODE"_s), colourCode(m_c.text(n(side, u"Farbcode"_s))));
    row.insert(col(side, u"FARBZUSAT"_s), m_c.text(n(side, u"Farbzusat"_s)));

    // the second diameter: the operator's, or for "opt" the catalogue's
    if (m_c.text(n(side, u"Durchm"_s)) != u"opt") {
        row.insert(col(side, u"DURCHM2"_s), m_c.text(n(side, u"Durchm2"_s)));
    } else {
        double sphere = row.value(col(side, u"SPHAERE"_s)).toDouble();
        double cylinder = row.value(col(side, u"ZYLINDER"_s)).toDouble();
        double addition = row.value(col(side, u"ADDITION"_s)).toDouble();
        if (isValue(StrToFloatSafe(m_c.text(n(side, u"Sphaere"_s))), 93)) {
            // a balancing lens: the other lens's prescription
            const Side other = otherSide(side);
            // The right side is gathered first, so its values already stand in the row when the
            // left one needs them. For a right balancing lens the left columns are not there yet,
            // and its controls are read through the same two-decimal conversion.
            if (side == Side::L && row.contains(u"RSPHAERE"_s)) {
                sphere = row.value(u"RSPHAERE"_s).toDouble();
                cylinder = row.value(u"RZYLINDER"_s).toDouble();
                addition = row.value(u"RADDITION"_s).toDouble();
            } else {
                sphere = fsd(m_c.text(n(other, u"Sphaere"_s)));
                cylinder = fsd(m_c.text(n(other, u"Zylinder"_s)));
                addition = fsd(m_c.text(n(other, u"Addition"_s)));
            }
        }
        QString diameter;
        if (DbConnection *catalogue = m_entry.catalogue()) {
            // One configuration looks for a diameter above the one entered in the side's DM_
            // field; the others take the largest the catalogue offers for the prescription. Both
            // lookups get the code without its padding.
            if (Init::ConfigName == u"XXNORVAXX")
                diameter = GetLensDiameterAbove(*catalogue, code.trimmed(), m_state.CFSF6id, sphere, cylinder,
                                                addition, StrToFloatSafe(m_c.text(u"DM_"_s + s)));
            else
                diameter = GetMaxLensDiameter(*catalogue, code.trimmed(), m_state.CFSF6id, sphere, cylinder, addition);
        }
        row.insert(col(side, u"DURCHM2"_s), diameter);
    }

    // one choice serves both prisms of a side
    const bool prism = m_c.index(n(side, u"P1_Code"_s)) == 0;
    for (const QString &number : {u"1"_s, u"2"_s}) {
        const QString p = u"P"_s + number;
        row.insert(col(side, p + u"_CODE"_s), prism ? u"P"_s : u"D"_s);
        const QString axisEdit = n(side, p + u"_Achse"_s);
        QString axis = m_c.text(axisEdit);
        // With "P" the axis entry is converted by GetPrismAxis before it is checked, so the
        // whole-number rule applies to the converted text. With "D" it applies to the entry
        // itself.
        if (prism)
            axis = m_entry.prescription().GetPrismAxis(axis, s);
        row.insert(col(side, p + u"_ACHSE"_s), wholeNumber(m_entry, axisEdit, axis));
        row.insert(col(side, p + u"_WERT"_s), fsd(m_c.text(n(side, p + u"_Wert"_s))));
    }

    for (int slot = 1; slot <= 5; ++slot)
        row.insert(col(side, u"ZU%1BEZ"_s.arg(slot)), m_c.text(n(side, u"Zu"_s) + QString::number(slot)));
    // the whole colour entry, as the list shows it
    row.insert(col(side, u"ZU6BEZ"_s), m_c.text(n(side, u"Farbcode"_s)));
    IndividualColumns(side, row);
    for (int slot = 1; slot <= 5; ++slot)
        row.insert(col(side, u"ZU%1"_s.arg(slot)), m_c.text(n(side, u"ZuC"_s) + QString::number(slot)));

    // a visible base-curve choice wins over the edit
    const QString curveBox = u"CBBase"_s + s;
    // If neither control is visible, the curve column stays out of the row, and an update keeps
    // the value stored before.
    if (m_c.visible(curveBox))
        row.insert(col(side, u"KURVE"_s), fsd(m_c.text(curveBox)));
    else if (m_c.visible(n(side, u"Kurve"_s)))
        row.insert(col(side, u"KURVE"_s), fsd(m_c.text(n(side, u"Kurve"_s))));
}

void OrderSaving::thickness(Side side, int pieces, QVariantMap &row) const
{
    const QString edge = col(side, u"RANDDICKE"_s), centre = col(side, u"MITTENDIC"_s);
    // Twelve pieces are stored as edge 99.99 and centre 12. StoredOrderRow::isPieceCount
    // recognises the order by this edge value, so the two have to change together.
    if (side == Side::R && pieces > 0) {
        row.insert(edge, 99.99);
        row.insert(centre, double(pieces));
        return;
    }
    if (Init::NewThickness == 1) {
        // The form has one value with a type here, so both columns start at 0 and at most one is
        // filled. The type is compared with the translated label and must come from the same
        // language as the list's entries.
        row.insert(edge, 0.0);
        row.insert(centre, 0.0);
        const QString type = m_c.text(n(side, u"ThickType"_s));
        const QString value = m_c.text(n(side, u"ThickValue"_s));
        if (StrToFloatSafe(value) == 0)
            return;
        if (type == m_entry.tr(u"INPUT_LBL009"_s))
            row.insert(edge, fsd(value));
        else if (type == m_entry.tr(u"INPUT_LBL010"_s))
            row.insert(centre, fsd(value));
        return;
    }
    row.insert(edge, fsd(m_c.text(n(side, u"Randdicke"_s))));
    row.insert(centre, fsd(m_c.text(n(side, u"Mittendick"_s))));
}

// Fills the individual parameters by the page in IndivTyp. They are set to NULL first, so an
// update clears what another page had stored; a type without a row in the table keeps them NULL.
void OrderSaving::IndividualColumns(Side side, QVariantMap &row) const
{
    for (const QString &stem : {u"HSA"_s, u"INKLINATION"_s, u"WRAP"_s, u"INDPD"_s, u"INAEHE"_s, u"PROGLEN"_s,
                                u"IMITTE"_s})
        row.insert(col(side, stem), emptyNumber());

    if (m_state.IndivTyp == 99) {
        for (const auto &[shortForm, column] : kFreeParameters) {
            const QString sf = QString::fromUtf16(shortForm);
            if (!m_c.visible(Row99Name(side, u"PA"_s, sf)))
                continue;
            // The free page knows three states: a hidden parameter stays NULL, a visible one that
            // is not ticked stores -1, and a ticked one stores its edit.
            row.insert(col(side, QString::fromUtf16(column)),
                       m_c.checked(Row99Name(side, u"CB"_s, sf)) ? fsd(m_c.text(Row99Name(side, u"ED"_s, sf)))
                                                                   : -1.0);
        }
        return;
    }
    for (const IndividualPage &page : kIndividualPages) {
        if (std::find(page.pages.begin(), page.pages.end(), m_state.IndivTyp) == page.pages.end())
            continue;
        // Turns one table cell into a value; the order of the tests matters. Fixed cells are
        // settled before the box is looked at, so an unticked box gives -1 only where a control
        // would otherwise be read.
        const auto put = [&](const QString &column, const char16_t *cell, const QString &box = QString()) {
            if (!cell)
                return;
            const QString c = QString::fromUtf16(cell);
            QVariant value;
            if (c.isEmpty())
                value = emptyNumber();
            else if (c == u"0")
                value = 0.0;
            else if (c.startsWith(u'='))
                value = fsd(c.mid(1));
            else if (!box.isEmpty() && !m_c.checked(SuffixName(side, box, page.switches)))
                value = -1.0;
            else
                value = fsd(m_c.text(ControlName(side, c, page.tab)));
            row.insert(col(side, column), value);
        };
        put(u"HSA"_s, page.hsa);
        put(u"INKLINATION"_s, page.inklination);
        put(u"WRAP"_s, page.wrap);
        put(u"INDPD"_s, page.indpd);
        put(u"PROGLEN"_s, page.proglen);
        put(u"INAEHE"_s, page.inaehe, page.switches ? u"CBObj"_s : QString());
        put(u"IMITTE"_s, page.imitte, page.switches ? u"CBInset"_s : QString());
        put(u"IFERNE"_s, page.iferne);
        put(u"GRAVANG"_s, page.gravang);
        return;
    }
}

void OrderSaving::orderColumns(bool Draft, QVariantMap &row) const
{
    QString status = u"O"_s;
    // A draft is "D" whatever the row was before. An edited order that was read with "P" keeps it,
    // and everything else becomes "O", so a stored draft saved normally turns from "D" to "O".
    if (Draft)
        status = u"D"_s;
    else if (m_state.Modus != 0 && m_state.Modus != 3 && m_state.QAuftrag.row.value(u"STATUS"_s).toString().trimmed() == u"P")
        status = u"P"_s;
    row.insert(u"STATUS"_s, status);
    row.insert(u"DATUM"_s, DateText());
    for (Side side : {Side::R, Side::L}) {
        const QString pd = col(side, u"INDPD"_s);
        const QVariant individual = row.value(pd);
        // Only a positive individual value replaces the frame's pupil distance. With RINDPD at
        // 31.5, PD_R becomes 31.5; with NULL, 0 or the -1 of an unticked parameter, the text of
        // FRPD_R is used. A left side missing from the row also falls back to its frame field.
        const bool own = !individual.isNull() && individual.isValid() && individual.toDouble() > 0;
        row.insert(u"PD_"_s + sideLetter(side),
                   own ? individual.toDouble() : fsd(m_c.text(u"FRPD_"_s + sideLetter(side))));
    }
    row.insert(u"H_R"_s, fsd(m_c.text(u"FRH_R"_s)));
    row.insert(u"H_L"_s, fsd(m_c.text(u"FRH_L"_s)));
    row.insert(u"BEMERKUNG"_s, m_c.text(u"Bemerkung"_s));
    row.insert(u"TANCODE"_s, m_c.text(u"TANCode"_s));
    row.insert(u"BOX_A"_s, fsd(m_c.text(u"Edit1"_s)));
    row.insert(u"BOX_B"_s, fsd(m_c.text(u"Edit2"_s)));
    row.insert(u"BOX_STEG"_s, fsd(m_c.text(u"Edit3"_s)));
}

void OrderSaving::shape(QVariantMap &row)
{
    const QList<OrderRowColumn> holes = OrderRowColumns::Group(ColumnGroup::DrillHoles);
    // a shape held as DigiShapes only counts as a shape too, as the loading
    // sees it
    const bool hasShape =
        m_state.hasShape() || !m_state.DigiShapeXML_R.isEmpty() || !m_state.DigiShapeXML_L.isEmpty();
    // Without a shape the frame and edging columns are written empty or 0 and not left out, so an
    // update removes what belonged to an earlier shape.
    if (!hasShape) {
        row.insert(u"TRACERBIN"_s, m_state.CurrentOmaRecord);
        row.insert(u"TRACER128"_s, m_state.CurrentShape128);
        for (const QString &column : {u"FRAMEMATERIAL"_s, u"EDGINGTYPE"_s, u"BEVELTYPE"_s, u"EDGINGPOSTYPE"_s,
                                      u"EDGINGPOSTYPEVALUE"_s, u"EDGINGCHAMFER"_s, u"FASSUNGSNAME"_s})
            row.insert(column, QString());
        row.insert(u"EDGINGPOLISH"_s, 0);
        for (const QString &column : {u"GROOVEWIDTH"_s, u"GROOVEDEPTH"_s, u"SIZECORR"_s})
            row.insert(column, 0.0);
        for (const OrderRowColumn &c : holes)
            row.insert(c.column, 0.0);
        // The calculation control loses its DigiShapes as well; calculation runs after this and
        // reads its results from the same controls.
        m_entry.calc().setProperty(0, kRightDigiShape, QString());
        m_entry.calc().setProperty(0, kLeftDigiShape, QString());
        return;
    }
    // The trace columns enter the row only for a new trace; otherwise an update leaves the stored
    // ones alone. A side without data is dropped from the record first, and the shortened record
    // replaces the one in the shared state too, so form and row agree.
    if (m_state.NewTrace) {
        const QByteArray record = UnscrambleHex(m_state.CurrentOmaRecord.toLatin1());
        if (!record.isEmpty() && !FindEmptyTraceSide(record).isEmpty())
            m_state.CurrentOmaRecord = QString::fromLatin1(ScrambleToHex(DropEmptyTraceSides(record)));
        row.insert(u"TRACERBIN"_s, m_state.CurrentOmaRecord);
        row.insert(u"TRACER128"_s, m_state.CurrentShape128);
    }
    for (const auto &[column, control] : {std::pair{u"FRAMEMATERIAL"_s, u"FrameMaterial"_s},
                                          {u"EDGINGTYPE"_s, u"EdgingType"_s},
                                          {u"BEVELTYPE"_s, u"BevelType"_s},
                                          {u"EDGINGPOSTYPE"_s, u"EdgingPosType"_s},
                                          {u"EDGINGPOSTYPEVALUE"_s, u"EdgingPosTypeValue"_s}})
        row.insert(column, m_c.text(control));
    if (m_c.text(u"EdgingPosTypeValue"_s) == m_entry.tr(u"INPUT_CB0601"_s)) {
        // the facet value goes into the engraving angles of both sides
        const double facet = StrToFloatSafe(m_c.text(u"EdgingPosTypeValueValue"_s));
        // This replaces an angle that an individual page may have put in, since the lenses were
        // gathered earlier.
        row.insert(u"RGRAVANG"_s, facet);
        row.insert(u"LGRAVANG"_s, facet);
    }
    row.insert(u"EDGINGPOLISH"_s, m_c.checked(u"EdgingPolish"_s) ? 1 : 0);
    row.insert(u"EDGINGCHAMFER"_s, m_c.text(u"EdgingChamfer"_s));
    row.insert(u"GROOVEWIDTH"_s, fsd(m_c.text(u"GrooveWidth"_s)));
    row.insert(u"GROOVEDEPTH"_s, fsd(m_c.text(u"GrooveDepth"_s)));
    for (const OrderRowColumn &c : holes)
        row.insert(c.column, fdz(m_c.text(c.control), 5));
    row.insert(u"SIZECORR"_s, fdz(m_c.text(u"SizeCorr"_s), 4));
    row.insert(u"FASSUNGSNAME"_s, m_state.Fassungsname);
}

void OrderSaving::calculation(QVariantMap &row) const
{
    CalcControls &calc = m_entry.calc();
    row.insert(u"CALCRESULTXML0"_s, calc.CalcXML(0));
    row.insert(u"CALCRESULTXML1"_s, calc.CalcXML(1));
    // the DigiShapes the form hands to the first control (its only source)
    row.insert(u"DIGISHAPEXML_R"_s, m_state.DigiShapeXML_R);
    row.insert(u"DIGISHAPEXML_L"_s, m_state.DigiShapeXML_L);
}

// Goes over the finished row and changes only values of type QString, so numbers and typed NULLs
// pass untouched. A text longer than its VARCHAR column is shortened and the cut is logged.
void OrderSaving::fitTexts(QVariantMap &row) const
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            continue;
        const QString text = it.value().toString();
        if (text.isNull()) {
            // an empty control stores the empty text, not NULL
            it.value() = u""_s;
            continue;
        }
        const int width = columnWidth(it.key());
        if (width <= 0 || text.size() <= width)
            continue;
        int size = width;
        // The width counts UTF-16 units. If the last unit kept were the first half of a surrogate
        // pair, the cut moves one back: at width 10 nine units remain, not half a character.
        if (text.at(size - 1).isHighSurrogate())
            --size;
        WriteLogAlways(kLog, u"Order "_s + m_c.text(u"Auftnr"_s) + u": "_s + it.key() + u" cut to "_s
                                 + QString::number(width) + u" characters."_s);
        it.value() = text.left(size);
    }
}

// --- storing ---------------------------------------------------------------------

int OrderSaving::store(const QVariantMap &row)
{
    // Inserts a new order or updates an existing one, and returns the number it is stored under.
    DbConnection &orders = *m_entry.context().orders;
    if (m_state.Modus == 0 || m_state.Modus == 3)
        return InsertOrderWithNextNumber(orders, row);

    // an edit: the row it was read from, in the table it came from
    const QString table = Schema::TableName(SchemaDatabase::Orders, m_state.QAuftrag.table);
    if (table.isEmpty())
        throw DbError(u"%1 is not an order table"_s.arg(m_state.QAuftrag.table));
    const int number = row.value(u"AUFTNR"_s).toInt();
    QStringList assignments;
    QVariantList params;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key() == u"AUFTNR")
            continue;
        // Names cannot be bound as parameters, so each column goes into the statement under the
        // schema's own spelling, and an unknown one stops the save. The values are bound.
        const TStrucDBRecord *column = Schema::FindColumn(Schema::OrderColumns(), it.key());
        if (!column)
            throw DbError(u"%1 is not a column of the order table"_s.arg(it.key()));
        assignments << column->Feldname + u" = ?"_s;
        params << it.value();
    }
    // The number has to be appended last, because its placeholder in the WHERE follows all those
    // of the SET list.
    params << number;
    DbTransaction transaction(orders, DbConnection::Transaction::Write);
    // An UPDATE that matches no row is no error in SQL, so the row is looked for first, within the
    // same transaction. If it is missing, the exception leaves before the commit.
    QSqlQuery present = orders.exec(orders.sqlName(u"SELECT [AUFTNR] FROM ["_s + table + u"] WHERE [AUFTNR] = ?"_s),
                                    {number});
    if (!present.next())
        throw OrderSaveError(m_entry.tr(u"SAVEORDER_MSG03"_s).arg(number));
    orders.exec(orders.sqlName(u"UPDATE ["_s + table + u"] SET "_s + assignments.join(u", "_s)
                               + u" WHERE [AUFTNR] = ?"_s),
                params);
    transaction.commit();
    return number;
}

void OrderSaving::afterStore(int number)
{
    const bool isNew = m_state.Modus == 0 || m_state.Modus == 3;
    m_c.setText(u"Auftnr"_s, QString::number(number));
    if (isNew) {
        // The context's ini object takes precedence over the program-wide one. The entry holds the
        // number after the one just used: order 1500 leaves 1501.
        TIniFile *ini = m_entry.context().ini ? m_entry.context().ini : Init::IniFile.get();
        if (ini)
            ini->WriteInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, number + 1);
        WriteLogAlways(kLog, u"New Order, number from database :"_s + QString::number(number)
                                 + u" for Order Commission "_s + m_c.text(u"kommtext"_s) + u" / "_s
                                 + m_c.text(u"EndKundenName"_s));
    }
    // The query of the edited order is closed only now, since orderColumns and store still need
    // its row and table name.
    m_state.QAuftrag.close();
    if (m_entry.context().ReCalc)
        m_entry.context().ReCalc(true);
}

OrderSaving::Result OrderSaving::SaveOrder(bool Draft)
{
    const OrderEntryContext &context = m_entry.context();
    // Both code fields must be empty for a refusal; an order for one side alone passes.
    if (m_c.text(u"RGlasC"_s).isEmpty() && m_c.text(u"LGlasC"_s).isEmpty()) {
        MessageBox::show(MessageBox::Icon::Warning, m_entry.tr(u"INPUT_CAPTION"_s), m_entry.tr(u"SAVEORDER_MSG01"_s),
                         MessageBox::Ok);
        return Result::NoLensCode;
    }
    SetOrderEntryCursor(context, Qt::WaitCursor);
    QString failure;
    try {
        // the whole row first; the order number's lock is taken only to store it
        const QVariantMap row = GatherRow(Draft);
        const int number = store(row);
        afterStore(number);
        SetOrderEntryCursor(context, Qt::ArrowCursor);
        return Result::Saved;
    } catch (const OrderSaveError &error) {
        failure = error.message();
    } catch (const DbError &error) {
        failure = error.message();
    }
    // The arrow comes back before the message box opens, so the operator does not answer it under
    // a wait cursor.
    SetOrderEntryCursor(context, Qt::ArrowCursor);
    if (!failure.isEmpty())
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), m_entry.tr(u"SAVEORDER_MSG04"_s) + u"\n"_s + failure);
    return Result::Failed;
}

void OrderSaving::BTSaveAsDraftClick()
{
    const OrderEntryContext &context = m_entry.context();
    const Qt::CursorShape remembered = context.cursor ? context.cursor() : Qt::ArrowCursor;
    SetOrderEntryCursor(context, Qt::WaitCursor);
    // In archive mode and for stock orders the button does nothing but restore the cursor.
    if (context.archiveMode() || m_state.IsStock) {
        SetOrderEntryCursor(context, remembered);
        return;
    }
    for (Side side : {Side::R, Side::L}) {
        const QString s(sideLetter(side));
        // The change handler of the lens name runs only for a side that has a name, while the
        // handlers after it run for both sides.
        if (!m_c.text(n(side, u"Glascode"_s)).trimmed().isEmpty())
            m_c.run(s + u"GlascodeChange"_s);
        m_c.run(s + u"DurchmChange"_s);
        for (int slot = 1; slot <= 6; ++slot)
            m_c.run(s + u"Zu%1Change"_s.arg(slot));
        for (const QString &handler : {u"FarbcodeExit"_s, u"SphaereExit"_s, u"ZylinderExit"_s})
            m_c.run(s + handler);
    }
    // SaveOrder leaves an arrow cursor behind, so the cursor remembered at the start is restored
    // after it.
    const Result result = SaveOrder(true);
    SetOrderEntryCursor(context, remembered);
    // the form closes once the row is stored, and stays with its entries otherwise
    if (result == Result::Saved && context.closeForm)
        context.closeForm();
}
