/*
 * Takes the results of the measurement dialog into the order form. A click finds the shown
 * individual tab, opens the dialog for it and, once accepted, writes the centring values, the
 * commission text, the prescription and the shape, the last three only if the operator chose them.
 * Values for most tabs are rounded and held within limits, from a table for the numbered tabs and
 * from the form's own rows for tab 99. A shape comes either from the measured record or from the
 * standard shape file, and the edging settings are reset only after it has been taken.
 */
#include "MeasurementTakeover.h"

#include "ControlNames.h"
#include "ControlStore.h"
#include "DataHelpers.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "MessageBox.h"
#include "OmaBuilders.h"
#include "OmaSides.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "OrderOptionDisplay.h"
#include "SafeXml.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// The points used for each side. The shape tables have one entry more, so that index 1000 is valid
// too.
constexpr int kPoints = 1000;
const QString kLog = u"Eingabemaske"_s;

// A value family of the individual tabs: its fields' stem, the dialog field
// it comes from (with the side letter where each eye has its own) and how
// it is written.
struct Family
{
    QString stem;
    QString source;
    bool perSide;
    int decimals;
    int width;
};

const Family kHsa{u"HSA"_s, u"EDRVD"_s, false, 0, 5};
const Family kTilt{u"Inklination"_s, u"EDPanto"_s, false, 0, 5};
const Family kWrap{u"Wrap"_s, u"EDWrap"_s, false, 0, 5};
const Family kObject{u"Naehe"_s, u"EDReading"_s, false, 0, 4};
const Family kLength{u"H"_s, u"EDCorr"_s, true, 0, 4};
const Family kPd{u"PD"_s, u"EDFarPD"_s, true, 2, 4};
const Family kInset{u"Mitte"_s, u"EDInset"_s, true, 2, 4};

// The limits one tab sets for a family. The pointer refers to the constants above, which last as
// long as the program.
struct Range
{
    const Family *family;
    double minimum;
    double maximum;
    bool zeroStays = false; // a measured 0 is written as "0"
};

struct TabRanges
{
    QList<int> tabs;
    QList<Range> ranges;
};

// Tabs with equal limits share an entry. Tabs 1 and 99 are handled elsewhere, and a tab in no
// entry gets no values written. As an example, tab 3 turns a measured HSA of 6 into 8, its lower
// limit.
const QList<TabRanges> &tabRanges()
{
    const Range hsa8{&kHsa, 8, 20}, tilt15{&kTilt, 0, 15}, wrap28{&kWrap, 0, 28};
    const Range hsa7{&kHsa, 7, 30}, tilt25{&kTilt, 0, 25}, wrap45{&kWrap, 0, 45};
    const Range near{&kObject, 200, 480}, far{&kObject, 380, 900};
    const Range pd20{&kPd, 20, 40}, pd15{&kPd, 15, 40}, inset{&kInset, 0, 10};
    static const QList<TabRanges> table = {
        {{3}, {hsa8, tilt15, wrap28, {&kLength, 13, 20, true}, pd20}},
        {{4}, {pd15}},
        {{5}, {hsa7, tilt25, wrap45, near, {&kLength, 14, 20, true}, pd15}},
        {{6}, {hsa8, tilt15, wrap28, pd20}},
        {{8, 10}, {hsa7, tilt25, wrap45, pd15}},
        {{11}, {hsa8, tilt15, wrap28, near, {&kLength, 13, 20, true}, pd20, inset}},
        {{12}, {hsa8, tilt15, wrap28, near, {&kLength, 13, 20, true}, pd20}},
        {{13}, {hsa8, tilt15, wrap28, near, {&kLength, 12, 20, true}, pd20, inset}},
        {{14}, {near, pd20}},
        {{15}, {hsa8, tilt15, wrap28, pd20}},
        {{16}, {hsa8, tilt15, wrap28, near, pd20}},
        {{17, 20}, {pd20}},
        {{19}, {near, {&kLength, 12, 20}, pd20, inset}},
        {{21}, {far, pd20}},
        {{23, 26}, {hsa8, tilt15, wrap28, far, pd20}},
        {{24, 29}, {hsa8, tilt15, wrap28, near, {&kLength, 12, 20, true}, pd20, inset}},
    };
    return table;
}

// The family of a free-tab row.
const Family *rowFamily(const QString &row)
{
    // Every key of Rows99 needs an entry here: an unknown key gives a null pointer, and
    // writeRows99 uses the result without testing it.
    static const QHash<QString, const Family *> families = {
        {u"HSA"_s, &kHsa}, {u"VNW"_s, &kTilt}, {u"FSW"_s, &kWrap}, {u"OBJ"_s, &kObject},
        {u"PL"_s, &kLength}, {u"PD"_s, &kPd}, {u"INS"_s, &kInset},
    };
    return families.value(row);
}

// PD for the right eye reads "EDFarPDR", while HSA reads "EDRVD" for both eyes.
QString sourceField(const Family &family, Side side)
{
    return family.perSide ? family.source + sideLetter(side) : family.source;
}

// The value rounded and held within the range, as the field shows it.
QString rangedText(const Family &family, const QString &dialogText, double minimum, double maximum, bool zeroStays)
{
    const double value = StrToFloatSafe(dialogText);
    // Tested before the limits apply, as they would lift the 0 to the minimum, for instance to 13
    // for the length on tab 3.
    if (zeroStays && value == 0)
        return u"0"_s;
    return FloatToStrFixed(RoundClamp(family.decimals, value, minimum, maximum), family.width, family.decimals)
        .trimmed();
}

// A radius above zero marks a real point; a table of empty entries, or one without entries, counts
// as having none.
bool hasPoints(const ShapeTable &table)
{
    return std::any_of(table.begin(), table.end(), [](const TShapeRecord &p) { return p.Radius > 0; });
}

} // namespace

// All the buttons share one handler, which works out the tab itself when it runs. A button is tied
// only if the form has it, since not every sheet need have one for both eyes.
MeasurementTakeover::MeasurementTakeover(OrderEntry &entry)
    : m_entry(entry),
      m_state(entry.state()),
      m_c(entry.controls())
{
    m_c.define(u"BTGetORVEXClick"_s, [this] { BTGetORVEXClick(); });
    for (const Side side : {Side::R, Side::L}) {
        for (const int sheet : IndividualTabs::SheetNumbers()) {
            const QString button = IndividualTabs::OrvexButtonName(side, sheet);
            if (m_c.has(button))
                m_c.on(ControlStore::Event::Click, button, u"BTGetORVEXClick"_s);
        }
    }
    if (m_c.has(u"BTORVEXSHAPE"_s))
        m_c.on(ControlStore::Event::Click, u"BTORVEXSHAPE"_s, u"BTGetORVEXClick"_s);
}

// A sheet counts as shown if either eye's page control has it in front. Later matches replace
// earlier ones: with sheet 3 on the right and 11 on the left the result is 11. With no match it is
// 0. A new sheet has to be added to this list to be recognised.
int MeasurementTakeover::ShownTab() const
{
    const auto active = [this](int sheet) {
        for (const Side side : {Side::R, Side::L}) {
            if (m_c.activePage(IndividualTabs::PageControlName(side)) == SheetName(side, sheet))
                return true;
        }
        return false;
    };
    int tab = active(1) ? 1 : 0;
    for (const int sheet : {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23, 24, 25, 26, 29, 99}) {
        if (active(sheet))
            tab = sheet;
    }
    return tab;
}

void MeasurementTakeover::BTGetORVEXClick()
{
    OrvexRequest request;
    request.IndivTyp = ShownTab();
    if (request.IndivTyp == 99) {
        // On tab 99 the dialog is told which rows to ask for; a row shown for just one eye is
        // enough.
        for (const Row99 &row : IndividualTabs::Rows99()) {
            if (m_c.visible(Row99Name(Side::R, u"PA"_s, row.key)) || m_c.visible(Row99Name(Side::L, u"PA"_s, row.key)))
                request.rows99.append(row.key);
        }
    }
    const OrvexResult result = m_entry.dialogs().Orvex(request);
    // Nothing on the form has been touched up to here, so cancelling leaves the order as it was.
    if (!result.accepted)
        return;

    writeTabValues(request.IndivTyp, result);

    // The frame fields take the dialog's texts unchanged, whichever tab is shown and without the
    // tab's limits.
    m_c.setText(u"FRPD_R"_s, result.text(u"EDFarPDR"_s));
    m_c.setText(u"FRH_R"_s, result.text(u"EDHeightR"_s));
    m_c.setText(u"FRPD_L"_s, result.text(u"EDFarPDL"_s));
    m_c.setText(u"FRH_L"_s, result.text(u"EDHeightL"_s));

    const QString name = result.text(u"EDFirstname"_s) + u' ' + result.text(u"EDLastname"_s);
    // With neither box ticked the commission text already on the form stays.
    if (result.CBUseCustomerId && result.CBUseName)
        m_c.setText(u"kommtext"_s, result.text(u"EDCustomerId"_s) + u' ' + name);
    else if (result.CBUseCustomerId)
        m_c.setText(u"kommtext"_s, result.text(u"EDCustomerId"_s));
    else if (result.CBUseName)
        m_c.setText(u"kommtext"_s, name);

    if (result.CBUseRX) {
        for (const Side side : {Side::R, Side::L}) {
            const QChar s = sideLetter(side);
            m_c.setText(ControlName(side, u"Sphaere"_s), result.text(u"EDRXSph"_s + s));
            m_c.setText(ControlName(side, u"Zylinder"_s), result.text(u"EDRXCyl"_s + s));
            m_c.setText(ControlName(side, u"Achse"_s), result.text(u"EDRXAxe"_s + s));
            m_c.setText(ControlName(side, u"Addition"_s), result.text(u"EDRXAdd"_s + s));
        }
    }

    // A shape needs both a name and the operator's consent; otherwise the present one is kept.
    if (!result.ShapeName.isEmpty() && result.CBUseShape)
        takeShape(result);
}

void MeasurementTakeover::writeTabValues(int tab, const OrvexResult &result)
{
    // Tab 1 has fields without a sheet number and takes the dialog's texts as they are, with no
    // rounding or limits.
    if (tab == 1) {
        for (const Side side : {Side::R, Side::L}) {
            m_c.setText(ControlName(side, u"HSA"_s), result.text(u"EDRVD"_s));
            m_c.setText(ControlName(side, u"Inklination"_s), result.text(u"EDPanto"_s));
            m_c.setText(ControlName(side, u"Naehe"_s), result.text(u"EDReading"_s));
            m_c.setText(ControlName(side, u"PD"_s), result.text(u"EDFarPD"_s + sideLetter(side)));
        }
        return;
    }
    if (tab == 99) {
        writeRows99(result);
        return;
    }
    // Each value goes to both eyes. Families without a side letter write the same measurement
    // twice, the others each eye's own.
    for (const TabRanges &entry : tabRanges()) {
        if (!entry.tabs.contains(tab))
            continue;
        for (const Range &range : entry.ranges) {
            for (const Side side : {Side::R, Side::L}) {
                const QString text = rangedText(*range.family, result.text(sourceField(*range.family, side)),
                                                range.minimum, range.maximum, range.zeroStays);
                m_c.setText(ControlName(side, range.family->stem, tab), text);
            }
        }
    }
}

// The limits come from the text each row keeps in its DATA control, not from the table above. Rows
// hidden for an eye are skipped for that eye only, and a measured 0 is kept just for the length.
void MeasurementTakeover::writeRows99(const OrvexResult &result)
{
    for (const Side side : {Side::R, Side::L}) {
        for (const Row99 &row : IndividualTabs::Rows99()) {
            if (!m_c.visible(Row99Name(side, u"PA"_s, row.key)))
                continue;
            const Family *family = rowFamily(row.key);
            const OrderOptionInfo info = ParseOrderOptionInfo(m_c.text(Row99Name(side, u"DATA"_s, row.key)));
            m_c.setText(Row99Name(side, u"ED"_s, row.key),
                        rangedText(*family, result.text(sourceField(*family, side)), info.minimum, info.maximum,
                                   family == &kLength));
        }
    }
}

void MeasurementTakeover::takeShape(const OrvexResult &result)
{
    // The name "OMA" stands for the shape measured in the dialog; any other is looked up among the
    // standard shapes. Edging and optimisation are touched only if a shape was really taken.
    const bool taken = result.ShapeName == u"OMA" ? takeMeasuredShape(result) : takeStandardShape(result);
    if (taken)
        afterShape();
}

// Reads the shape file anew on each call, searches it for the chosen name and fits the stored
// contour to the box sizes from the dialog. Returning false leaves the order's shape, record and
// box sizes unchanged.
bool MeasurementTakeover::takeStandardShape(const OrvexResult &result)
{
    const QString path = QDir(QDir(Init::ProgramDir).filePath(Init::ConfigName)).filePath(u"FrameDB_SUP.xml"_s);
    QFile file(path);
    QString error;
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else if (!ParseXmlSafely(file.readAll(), m_state.XMLShapeDB, &error))
        error = error.isEmpty() ? u"-"_s : error;
    if (!error.isEmpty()) {
        // the operator reads the file's name; the log keeps where it was looked for
        WriteLog(u"Eingabemaske"_s, path + u": "_s + error);
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), QFileInfo(path).fileName() + u": "_s + error);
        return false;
    }

    const QDomElement frames = FindNodeByName(m_state.XMLShapeDB, u"FrameDB"_s);
    for (QDomElement item = frames.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        // The name must match exactly, and the first entry that does decides the outcome, even if
        // it turns out to have no points.
        if (GetNodeText(FindNodeByName(item, u"framename"_s)) != result.ShapeName)
            continue;
        const QByteArray record = UnscrambleHex(GetNodeText(FindNodeByName(item, u"binaries"_s)).toLatin1());
        const double storedA = StrToFloatSafe(GetNodeText(FindNodeByName(item, u"Boxing_A"_s)));
        const double storedB = StrToFloatSafe(GetNodeText(FindNodeByName(item, u"Boxing_B"_s)));

        // unused entries hold the empty point, so entry 1000 is no point at the centre
        ShapeTable right = MakeShapeTable(1001), left = MakeShapeTable(1001);
        const ShapeTable tracedRight = TracerSideToShapeRecords(record, kPoints, 'R');
        const ShapeTable tracedLeft = TracerSideToShapeRecords(record, kPoints, 'L');
        // Copies at most 1000 points; with a shorter trace the remaining entries keep the empty
        // point.
        std::copy_n(tracedRight.begin(), std::min<std::size_t>(kPoints, tracedRight.size()), right.begin());
        std::copy_n(tracedLeft.begin(), std::min<std::size_t>(kPoints, tracedLeft.size()), left.begin());
        // Checked before any state is written, so an unusable entry cannot replace the present
        // shape. One side with points is enough.
        if (!hasPoints(right) && !hasPoints(left)) {
            WriteLog(kLog, u"The standard shape "_s + result.ShapeName + u" has no points; the shape is kept."_s);
            return false;
        }
        ScaleShapeToBoxing(right, left, kPoints, storedA, result.BoxingA, storedB, result.BoxingB);
        right.resize(1001);
        left.resize(1001);
        m_state.Shape_R = right;
        m_state.Shape_L = left;
        // The record is rebuilt from the scaled points, leaving out the spare last entry, so that
        // it agrees with the shape tables just stored.
        const OmaBuildResult built = BuildOmaRecord(std::span(m_state.Shape_R).first(kPoints),
                                                    std::span(m_state.Shape_L).first(kPoints));
        m_state.CurrentOmaRecord = QString::fromLatin1(ScrambleToHex(built.record));

        m_c.setText(u"Edit1"_s, FloatToStrFixed(result.BoxingA, 6, 2));
        m_c.setText(u"Edit2"_s, FloatToStrFixed(result.BoxingB, 6, 2));
        m_c.setText(u"Edit3"_s, FloatToStrFixed(result.BoxingDBL, 6, 2));
        // Read back from the fields, so the state holds the two decimals shown: 52.346 is kept as
        // 52.35.
        m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
        m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
        return true;
    }
    return false;
}

// Checks the record first, then fills the box fields and replaces the stored record. A refused
// record changes nothing in the order.
bool MeasurementTakeover::takeMeasuredShape(const OrvexResult &result)
{
    const QByteArray record = HexToBytes(result.OMADATA);
    // a record without a shape would leave the order without its shape
    const ParsedTracerRecord parsed = ParseTracerRecord(record);
    const BoxSize normalised = GetTracerBoxing(parsed.storage);
    // Written as "not greater than zero" so that a size that is not a number is refused as well.
    if (parsed.storage.isEmpty() || !(normalised.width > 0) || !(normalised.height > 0)) {
        WriteLog(kLog, u"The measured shape has no points; the shape is kept."_s);
        return false;
    }
    // The fields are filled from the record without its line feeds, while the order keeps the
    // storage form made by the parser.
    const QByteArray flat = ReplaceAll(QString::fromLatin1(record), u"\n"_s, {}).toLatin1();
    const BoxSize box = GetTracerBoxing(ScrambleToHex(flat));
    m_c.setText(u"Edit1"_s, FloatToStrFixed(box.width, 6, 2));
    m_c.setText(u"Edit2"_s, FloatToStrFixed(box.height, 6, 2));
    m_c.setText(u"Edit3"_s, GetOmaField(flat, "DBL", 0));
    m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
    m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
    m_state.Boxing_Steg = StrToFloatSafe(m_c.text(u"Edit3"_s));

    m_state.CurrentOmaRecord = QString::fromLatin1(parsed.storage);
    // The parser's own numbers replace those just read back from the fields, so the state is not
    // limited to the displayed decimals.
    m_state.Boxing_A = parsed.boxWidth;
    m_state.Boxing_B = parsed.boxHeight;
    m_state.Boxing_Steg = parsed.dbl;
    return true;
}

// Runs after the new shape is in the state, because the recalculation has to work with it.
// Grooving and the edging choices of the previous shape are reset first.
void MeasurementTakeover::afterShape()
{
    m_state.DrillGrooved = false;
    m_c.setText(u"EdgingType"_s, m_entry.tr(u"INPUT_CB0201"_s));
    m_c.setText(u"EdgingChamfer"_s, m_entry.tr(u"INPUT_CB0301"_s));
    m_state.DigiShape = true;

    m_c.setEnabled(u"CBEdging"_s, true);
    // Ticking a box that is already ticked changes nothing, so its handler is run directly in that
    // case.
    if (m_c.checked(u"CBEdging"_s))
        m_c.run(u"CBEdgingClick"_s);
    else
        m_c.setChecked(u"CBEdging"_s, true);
    m_entry.frame().Rechnen();

    const TIniFile *ini = m_entry.context().ini;
    // AUTOMDRSHAPE is a setting of its own, apart from the one for entered thicknesses; if it is
    // missing, the boxes stay as they are. Only boxes shown on the form are ticked.
    if (ini && ini->ReadString(u"MAIN"_s, u"AUTOMDRSHAPE"_s, u"NEIN"_s) == u"JA") {
        for (const QString &box : {u"RMDM"_s, u"LMDM"_s}) {
            if (m_c.visible(box))
                m_c.setChecked(box, true);
        }
    }
    m_state.Fassungsname = u"FromORVEX"_s;
    m_state.NewTrace = true;
}
