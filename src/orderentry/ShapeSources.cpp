/*
 * Brings a frame's shape into the order from a tracer, an ESSIBOX file, the frame database, a
 * standard shape, the digitizer or an imported file, and resizes, mirrors or saves the shape held.
 * The sources meet in the shared order state: the record in CurrentOmaRecord, the 128-radius text,
 * the box sizes, the frame name and the NewTrace mark. A trace comes in two steps: TraceClick
 * starts the control, and tracedData fetches the result when an event announces it. Handlers fill
 * record and fields first and call Rechnen afterwards, so that it works on the new values.
 */
#include "ShapeSources.h"

#include "DataHelpers.h"
#include "DigiShape.h"
#include "DrillHoles.h"
#include "FrameMaterial.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "ShapeStorage.h"
#include "TIniFile.h"
#include "TracerControl.h"

#include "../formats/DrillHoles.h" // ParseDrillRecords (same file name as the drill concern)

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <span>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString LogModule = u"Tracing"_s;
const QString TestFile128 = u"SHAPEDATA0.TXT"_s;
const QString TestFileOma = u"SHAPEDATA.TXT"_s;
constexpr int TracerModelEssibox = 999;
// An OMA file far beyond any frame's record is not read.
constexpr qint64 MaxEssiboxBytes = 4 * 1024 * 1024;

// The progress events that reach neither the memo nor the log.
bool quietEvent(int n)
{
    return n == 5 || n == 10 || n == 12 || n == 20 || n == 31 || n == 199;
}

// The control's texts for a failed session or a missing tracer.
bool controlErrorText(const QString &text)
{
    // The control can deliver such a text in place of data, so a successful GetData alone does not
    // prove a shape.
    return text.contains(u"stopped"_s) || text.startsWith(u"No valid tracer object"_s)
           || text.startsWith(u"Unsupported output type"_s);
}

// A 128-radius text holds digits and blanks only.
bool plain128(const QString &text)
{
    // An empty text passes too, so callers that need radii must test for that themselves.
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit() || ch == u' '; });
}

// The order is fixed: the value lists of readEssiboxFile and ImportShapeClick are matched to these
// names by index.
const QString Axes[] = {u"X"_s, u"Y"_s, u"DM"_s, u"X1"_s, u"Y1"_s};

// A stored record (storage form) with points on either side.
bool hasPoints(const QByteArray &storage)
{
    // One traced side is enough, since the other can be built from it.
    return !storage.isEmpty()
           && (DecodeTracerSide(storage, 'R').points > 0 || DecodeTracerSide(storage, 'L').points > 0);
}

QString fixed(double value)
{
    return FloatToStrFixed(value, 6, 2);
}

// "RPD3" for the right side with suffix 3, "RPD" with an empty suffix.
QString pdSheet(Side side, const QString &suffix)
{
    return QString(sideLetter(side)) + u"PD"_s + suffix;
}

} // namespace

ShapeSources::ShapeSources(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    const std::pair<QString, void (ShapeSources::*)()> buttons[] = {
        {u"Trace"_s, &ShapeSources::TraceClick},
        {u"LadenForm"_s, &ShapeSources::LadenFormClick},
        {u"SpeichernForm"_s, &ShapeSources::SpeichernFormClick},
        {u"LadenStandard"_s, &ShapeSources::LadenStandardClick},
        {u"LadenTablett"_s, &ShapeSources::LadenTablettClick},
        {u"ImportShape"_s, &ShapeSources::ImportShapeClick},
        {u"BTSizeShape"_s, &ShapeSources::BTSizeShapeClick},
        {u"BTLtoR"_s, &ShapeSources::BTLtoRClick},
        {u"BTRtoL"_s, &ShapeSources::BTRtoLClick},
    };
    for (const auto &[button, handler] : buttons) {
        const QString name = button + u"Click"_s;
        // The handler is copied into the lambda, because the button table is gone once the
        // constructor returns.
        m_c.define(name, [this, handler = handler] { (this->*handler)(); });
        m_c.on(ControlStore::Event::Click, button, name);
    }
    // These buttons have no handler here and are hidden where the form has them.
    for (const QString &unused : {u"DigitizeShape"_s, u"ShapefromDB"_s, u"DeleteShape"_s}) {
        if (m_c.has(unused))
            m_c.setVisible(unused, false);
    }
    m_entry.tracer().setTraceEventHandler(
        [this](int eventNo, const QString &eventText) { TQVQintraTraceEvent(eventNo, eventText); });
}

// The control may outlive the order entry (the form owns it).
ShapeSources::~ShapeSources()
{
    // The handler holds a pointer to this object, so an event after its end would reach a
    // destroyed one.
    m_entry.tracer().setTraceEventHandler({});
}

QString ShapeSources::ini(const QString &section, const QString &key, const QString &fallback) const
{
    // A null ini file is allowed and gives the fallback.
    const TIniFile *file = m_entry.context().ini;
    return file ? file->ReadString(section, key, fallback) : fallback;
}

bool ShapeSources::drilled() const
{
    // The material is recognised by its translated text, so the field must have been filled in the
    // language tr uses now.
    return m_c.text(u"FrameMaterial"_s) == m_entry.tr(u"INPUT_CB0101"_s);
}

// --- the tracer ------------------------------------------------------------

void ShapeSources::TraceClick()
{
    TracerControl &tracer = m_entry.tracer();
    if (!tracer.installed()) {
        WriteLog(LogModule, u"No tracer control: "_s + tracer.unavailableReason());
        MessageBox::show(MessageBox::Icon::Warning, m_entry.tr(u"INPUT_ERR20"_s),
                         m_entry.tr(u"INPUT_SHAPE_ERR01"_s), MessageBox::Ok);
        return;
    }
    // The old shape goes before the new trace starts, so that a failed trace cannot pass off the
    // previous frame as its result.
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
    // This model delivers its shape as a file, so the control is not started.
    if (tracer.property(TracerProperty::TracerTyp) == TracerModelEssibox) {
        readEssiboxFile();
        return;
    }
    // An empty text means that the trace has started. The shape itself arrives through
    // TQVQintraTraceEvent.
    const QString refused = tracer.Start();
    if (!refused.isEmpty()) {
        WriteLog(LogModule, u"Start: "_s + refused);
        MessageBox::show(MessageBox::Icon::Warning, m_entry.tr(u"INPUT_ERR20"_s), refused, MessageBox::Ok);
    }
}

void ShapeSources::readEssiboxFile()
{
    TIniFile *file = m_entry.context().ini;
    const QString folder = ini(Init::ComputerName, u"ESSIBOXPath"_s, {});
    const QString path = m_entry.dialogs().OpenESSIBOX(folder);
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if that file then turns out to
    // hold no shape.
    if (file)
        file->WriteString(Init::ComputerName, u"ESSIBOXPath"_s,
                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QDir::separator());

    // Logs the exact reason but shows the operator only the file name and a general text.
    // Returning its void result lets each failure leave in one statement.
    const auto noShape = [&](const QString &why) {
        WriteLog(LogModule, path + u": "_s + why);
        MessageBox::show(MessageBox::Icon::Warning, m_entry.tr(u"INPUT_ERR20"_s),
                         QFileInfo(path).fileName() + u": "_s + m_entry.tr(u"INPUT_SHAPE_ERR02"_s), MessageBox::Ok);
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return noShape(in.errorString());
    // Checked before reading, so that an oversized file is not loaded into memory.
    if (in.size() > MaxEssiboxBytes)
        return noShape(u"file too large"_s);
    QByteArray text = in.readAll();
    // the file's lines joined with CR LF
    text.replace("\r\n", "\n");
    // Works only after the step above: replacing LF directly would turn an existing CR LF into CR
    // CR LF.
    text.replace('\n', "\r\n");
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        text.append("\r\n");

    DrillHoleTable right{}, left{};
    ParseDrillRecords(text, right, left);
    const ParsedTracerRecord parsed = ParseTracerRecord(text);
    // Tested before anything is stored, so a file without points leaves the state and the fields
    // as they are.
    if (!hasPoints(parsed.storage))
        return noShape(u"no shape in the file"_s);
    m_state.CurrentOmaRecord = QString::fromLatin1(parsed.storage);
    for (Side side : {Side::R, Side::L}) {
        const DrillHoleTable &table = side == Side::R ? right : left;
        for (int hole = 1; hole <= 6; ++hole) {
            const DrillHoleRecord &r = table[hole - 1];
            const double values[] = {r.X, r.Y, r.Diameter, r.X1, r.Y1};
            for (int i = 0; i < 5; ++i)
                m_c.setText(DrillHoles::Field(hole, side, Axes[i]), fixed(values[i]));
        }
    }
    // The file's own bridge is used, except for complete glasses, which keep the one already in
    // the field.
    double bridge = parsed.dbl;
    if (m_state.IsKomplettbrille)
        bridge = StrToFloatSafe(m_c.text(u"Edit3"_s));
    // Reads CurrentOmaRecord, so it must follow the assignment above.
    digiShapeStep();
    m_state.DigiShape = false;
    // For complete glasses the holes just taken from the file are set back to 0.0.
    if (m_state.IsKomplettbrille)
        clearAllDrillEdits();
    boxValues(parsed.boxWidth, parsed.boxHeight, bridge);
    pdAndHeightPreset(parsed.boxWidth, parsed.boxHeight, bridge, true);
    finish(u"FromESSIBox"_s);
    m_entry.frame().Rechnen();
    if (!m_state.IsKomplettbrille)
        edgingOn();
}

void ShapeSources::TQVQintraTraceEvent(int eventNo, const QString &eventText)
{
    if (!quietEvent(eventNo)) {
        // Each line is cut to MemoLineLimit before it goes to the memo and the log.
        const QString line = (eventText + u" ( "_s + QString::number(eventNo) + u" ) "_s).left(MemoLineLimit);
        const QString memo = m_c.text(u"Memo1"_s);
        m_c.setText(u"Memo1"_s, memo.isEmpty() ? line : memo + u'\n' + line);
        WriteLog(LogModule, line);
    }
    // Event 9 announces data by itself, event 15 only when its text reports success. Other events
    // are progress messages and fetch nothing.
    if (eventNo == 9 || (eventNo == 15 && eventText.contains(u"successfully"_s)))
        tracedData();
}

// The common way out for a trace without a usable shape. It clears both texts, because tracedData
// may already have stored them when it finds the fault.
void ShapeSources::failedTrace(const QString &reason)
{
    WriteLog(LogModule, u"The trace gives no shape: "_s + reason);
    MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s), m_entry.tr(u"INPUT_ERR34"_s) + reason,
                     MessageBox::Ok);
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
}

void ShapeSources::tracedData()
{
    TracerControl &tracer = m_entry.tracer();
    // Reads one format and reports an error at once. The flag in the pair tells a failed read from
    // a successful one with empty text.
    const auto read = [&](int format, const QString &prefix) {
        WriteLog(LogModule, u"Trying to read data mode "_s + QString::number(format));
        const TracerData data = tracer.GetData(format);
        if (!data.ok) {
            MessageBox::show(MessageBox::Icon::None, QString(),
                             u"GetData("_s + QString::number(format) + u") : Exception class name = "_s
                                 + data.errorClass + u" Message :"_s + data.errorMessage);
            return std::pair{false, QString()};
        }
        WriteLog(LogModule, prefix + data.text);
        return std::pair{true, data.text};
    };
    // Format 0 is the 128-radius text with the box sizes, format 100 the OMA record. The second is
    // read even if the first failed, so the log shows both.
    const auto [ok128, text128] = read(0, u"OMA Tracerdata 0   :"_s);
    const auto [okOma, textOma] = read(100, u"OMA Tracerdata 100 :"_s);
    WriteLog(LogModule, u"OMA Tracerdata 0   :"_s + text128);
    WriteLog(LogModule, u"OMA Tracerdata 100 :"_s + textOma);

    // a failed trace is never taken as a shape, not even from the test files
    if (!ok128 || !okOma) {
        // its message was shown
        WriteLog(LogModule, u"The trace gives no shape: GetData failed"_s);
        m_state.CurrentShape128.clear();
        m_state.CurrentOmaRecord.clear();
        return;
    }
    if (controlErrorText(textOma) || controlErrorText(text128))
        return failedTrace(textOma.contains(u"stopped"_s) ? u" : OMA meldet <stopped>"_s : u" : "_s + textOma);
    if (textOma.isEmpty())
        return failedTrace(u" : leere OMA Daten"_s);
    m_state.CurrentShape128 = text128;
    m_state.CurrentOmaRecord = textOma;
    // An unreadable radius text does not fail the trace, because the outline is also in the OMA
    // record. Only the box sizes are then unknown and come out as 0.
    if (!plain128(m_state.CurrentShape128)) {
        WriteLog(LogModule, u"The 128-radius text is not one: it is left out."_s);
        m_state.CurrentShape128.clear();
    }

    // Must come before the sizes are read, so that they belong to the same data as the shape.
    testFiles();

    const QString &s128 = m_state.CurrentShape128;
    // The text starts with three fields of four digits in hundredths: width, height and bridge.
    // "5200" gives 52.00. The 128 radii follow from position 12, again four digits each.
    double A = StrToIntSafe(s128.mid(0, 4)) / 100.0;
    double B = StrToIntSafe(s128.mid(4, 4)) / 100.0;
    const double bridge = m_state.IsKomplettbrille ? StrToFloatSafe(m_c.text(u"Edit3"_s))
                                                   : StrToIntSafe(s128.mid(8, 4)) / 100.0;

    if (!m_state.CurrentOmaRecord.isEmpty()) {
        // The control's text is unscrambled and normalised into the storage form that the later
        // steps and the frame database use. The test for points comes after that, since a text
        // that is not empty can still hold no outline.
        const QByteArray normal = NormalizeTracerRecord(UnscrambleHex(m_state.CurrentOmaRecord.toLatin1()));
        if (!hasPoints(normal))
            return failedTrace(u" : leere OMA Daten"_s);
        m_state.CurrentOmaRecord = QString::fromLatin1(normal);
        WriteLog(LogModule, u"Order which has been traced is : "_s + m_c.text(u"Auftnr"_s));
        WriteLog(LogModule, u"OMA Tracerdata 100 Converted :"_s + m_state.CurrentOmaRecord);
        digiShapeStep();
        m_state.DigiShape = false;
        if (m_state.IsKomplettbrille)
            clearAllDrillEdits();
    }

    if (A == 0 || B == 0) {
        // measured from the radii
        double maxX = 0, maxY = 0, minX = 9999, minY = 9999;
        // The radii stand 360/128 = 2.8125 degrees apart, starting on the positive x axis. Radii
        // of 25.00 at i = 0 and i = 64 give x = 25 and x = -25; if these are the extremes, the
        // width is 50.
        for (int i = 0; i < 128; ++i) {
            const double r = StrToIntSafe(s128.mid(12 + 4 * i, 4)) / 100.0;
            const double angle = i * 2 * M_PI / 128;
            const double x = r * std::cos(angle), y = r * std::sin(angle);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
        }
        A = std::abs(maxX) + std::abs(minX);
        B = std::abs(maxY) + std::abs(minY);
        if (s128.isEmpty())
            A = B = 0;
    }

    boxValues(A, B, bridge);
    pdAndHeightPreset(A, B, bridge, false);
    finish(u"FromTracer"_s);
    // Comes after the box, PD and height fields are filled. The thickness boxes are set after it,
    // as in the other handlers that use them.
    m_entry.frame().Rechnen();
    if (!m_state.CurrentOmaRecord.isEmpty())
        automaticThicknessOptimisation();
    if (!m_state.IsKomplettbrille)
        edgingOn();
}

void ShapeSources::testFiles()
{
    // only in debug mode, and said in the log
    if (!Init::DebugMode)
        return;
    const QDir folder(Init::ProgramDir);
    // The target changes only once the file has been read completely, so an unreadable test file
    // leaves the traced data in place. The two files are taken independently, and one alone
    // replaces just its own text.
    const auto take = [&](const QString &name, QString &target) {
        const QString path = folder.filePath(name);
        if (!QFileInfo::exists(path))
            return;
        try {
            target = ReadTextFileFlat(path);
            WriteLog(LogModule, u"Test file "_s + path + u" replaces the traced data."_s);
        } catch (const std::exception &error) {
            WriteLog(LogModule, path + u": "_s + QString::fromUtf8(error.what()));
        }
    };
    take(TestFile128, m_state.CurrentShape128);
    take(TestFileOma, m_state.CurrentOmaRecord);
}

// --- the shared steps --------------------------------------------------------

void ShapeSources::digiShapeStep()
{
    // Builds the DigiShape XML of both sides from the current record. A side without points,
    // recognised by its empty items element, is built from the opposite side with the last
    // argument set. If both are empty, both stay so.
    const QByteArray storage = m_state.CurrentOmaRecord.toLatin1();
    m_state.DigiShapeXML_R = TracerSideToDigiShape(storage, 'R', 360, false);
    m_state.DigiShapeXML_L = TracerSideToDigiShape(storage, 'L', 360, false);
    const bool rightEmpty = m_state.DigiShapeXML_R.contains(u"<items/>"_s);
    const bool leftEmpty = m_state.DigiShapeXML_L.contains(u"<items/>"_s);
    if (rightEmpty && !leftEmpty)
        m_state.DigiShapeXML_R = TracerSideToDigiShape(storage, 'L', 360, true);
    else if (leftEmpty && !rightEmpty)
        m_state.DigiShapeXML_L = TracerSideToDigiShape(storage, 'R', 360, true);
}

// The fields show two decimals while the state keeps the full values, unlike the handlers that
// read Boxing_A and Boxing_B back from the fields.
void ShapeSources::boxValues(double A, double B, double bridge)
{
    m_c.setText(u"Edit1"_s, fixed(A));
    m_c.setText(u"Edit2"_s, fixed(B));
    m_c.setText(u"Edit3"_s, fixed(bridge));
    m_state.Boxing_A = A;
    m_state.Boxing_B = B;
}

// Fills only values that are still 0, so an entry by the operator survives a new shape. A width of
// 52 with a bridge of 18 gives a PD of 26 + 9 = 35.00 a side, and a box height of 36 gives a
// height of 18.00. With NOPDAUTO set to JA, 0.00 is written instead.
void ShapeSources::pdAndHeightPreset(double A, double B, double bridge, bool alsoRow99)
{
    const bool noAuto = ini(u"MAIN"_s, u"NOPDAUTO"_s, u"NEIN"_s) == u"JA";
    for (Side side : {Side::R, Side::L}) {
        const QString pd = u"FRPD_"_s + sideLetter(side);
        if (StrToFloatSafe(m_c.text(pd)) == 0) {
            m_c.setText(pd, noAuto ? u"0.00"_s : fixed(A / 2 + bridge / 2));
            // The copies are overwritten only together with the main PD field. They may be absent
            // from the form, hence the test before each is set.
            QStringList copies = {pdSheet(side, u"3"_s), pdSheet(side, u"4"_s), pdSheet(side, u"5"_s),
                                  pdSheet(side, {})};
            if (alsoRow99)
                copies << u"ED_"_s + sideLetter(side) + u"_PD_99"_s;
            for (const QString &copy : copies) {
                if (m_c.has(copy))
                    m_c.setText(copy, m_c.text(pd));
            }
        }
        const QString height = u"FRH_"_s + sideLetter(side);
        if (StrToFloatSafe(m_c.text(height)) == 0)
            m_c.setText(height, noAuto ? u"0.00"_s : fixed(B / 2));
    }
}

// Off unless the ini file says JA. A hidden box is left alone, so a side that is not shown is not
// switched on.
void ShapeSources::automaticThicknessOptimisation()
{
    if (ini(u"MAIN"_s, u"AUTOMDRSHAPE"_s, u"NEIN"_s) != u"JA")
        return;
    for (const QString &box : {u"RMDM"_s, u"LMDM"_s}) {
        if (m_c.visible(box))
            m_c.setChecked(box, true);
    }
}

void ShapeSources::edgingOn()
{
    m_c.setEnabled(u"CBEdging"_s, true);
    // Both branches leave the box checked. Where it already was, the click handler is run by name
    // so that its work is done for the new shape as well.
    if (m_c.checked(u"CBEdging"_s))
        m_c.run(u"CBEdgingClick"_s);
    else
        m_c.setChecked(u"CBEdging"_s, true);
}

// NewTrace marks the shape as new, and the mark stands in for a frame name where the source has
// none of its own.
void ShapeSources::finish(const QString &mark)
{
    m_state.Fassungsname = mark;
    m_state.NewTrace = true;
}

void ShapeSources::clearAllDrillEdits()
{
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole) {
            for (const QString &axis : Axes)
                m_c.setText(DrillHoles::Field(hole, side, axis), u"0.0"_s);
        }
    }
}

// --- the dialogs ---------------------------------------------------------------

namespace {

// A number from a dialog that is no number counts as 0.
double sane(double value)
{
    // Infinite values and NaN would otherwise end up as text in the fields.
    return std::isfinite(value) ? value : 0.0;
}

// The 60 field names, two sides by six holes by five values, that serve as keys of drillEdits in
// both directions of the frame database dialog.
QStringList drillEditNames()
{
    QStringList names;
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole) {
            for (const QString &axis : Axes)
                names << DrillHoles::Field(hole, side, axis);
        }
    }
    return names;
}

QStringList slotSwitchNames()
{
    QStringList names;
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole)
            names << DrillHoles::SlotSwitch(side, hole);
    }
    return names;
}

// The first `count` points of a side, as the record builders take them;
// none when a point is no number.
std::optional<std::span<const TShapeRecord>> sidePoints(const ShapeTable &table, std::size_t count)
{
    // The count is limited to the table's size, so a short table is not read past its end.
    const std::size_t n = std::min(count, table.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(table[i].Radius) || !std::isfinite(table[i].Angle))
            return std::nullopt;
    }
    // A view and no copy: the table must live as long as the span is used. takeDrawnShape ensures
    // this by building the record within the same call.
    return std::span<const TShapeRecord>(table.data(), n);
}

} // namespace

void ShapeSources::LadenFormClick()
{
    FrameDBRequest request;
    request.Modus = 1;
    // For complete glasses the frame belongs to the offer, so the dialog gets its material and may
    // change neither that nor the frame name. Two configurations also preset the name.
    if (m_state.IsKomplettbrille) {
        request.FrameMaterial = m_c.text(u"FrameMaterial"_s);
        request.FrameMaterialEnabled = false;
        if (Init::ConfigName == u"BRAVIK") {
            request.setFassungsname = true;
            request.CBFassungsname = u"DISEM|RL"_s;
        } else if (Init::ConfigName == u"NORVA") {
            request.setFassungsname = true;
            request.CBFassungsname = u"KERLUDO"_s;
        }
        request.CBFassungsnameEnabled = false;
        request.ForKomplettbrille = true;
    }
    m_state.Fassungsname.clear();
    const FrameDBResult frame = m_entry.dialogs().FrameDB(request);
    // One of the two shape forms is enough. Without either, record, fields and box sizes stay as
    // they were.
    if (!frame.accepted || (frame.ShapeDataOMA.isEmpty() && frame.ShapeData.isEmpty()))
        return;

    m_state.DigiShape = false;
    m_state.CurrentShape128 = frame.ShapeData;
    m_state.CurrentOmaRecord = frame.ShapeDataOMA;
    m_c.setText(u"Edit1"_s, frame.Boxing_A);
    // Read back from the field, so that the state holds the number the operator sees.
    m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
    m_c.setText(u"Edit2"_s, frame.Boxing_B);
    m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
    // Judged by the material before the dialog's one is set below: drilled complete glasses keep
    // their bridge.
    if (!(m_state.IsKomplettbrille && drilled()))
        m_c.setText(u"Edit3"_s, frame.Steg);
    m_state.DrillGrooved = frame.DrillGrooved;
    if (!m_state.IsKomplettbrille) {
        edgingOn();
        // Needs the three box fields filled above, because it is given their values.
        pdAndHeightPreset(StrToFloatSafe(m_c.text(u"Edit1"_s)), StrToFloatSafe(m_c.text(u"Edit2"_s)),
                          StrToFloatSafe(m_c.text(u"Edit3"_s)), false);
    }
    m_c.setText(u"FrameMaterial"_s, frame.FrameMaterial);
    // Runs before the drill fields and slot switches are filled, so that a change of material
    // cannot undo them.
    m_entry.frame().FrameMaterialChange();
    // A name the dialog did not return gives an empty text, and below an unchecked switch, so
    // nothing remains of the previous frame's holes.
    for (const QString &edit : drillEditNames())
        m_c.setText(edit, frame.drillEdits.value(edit));
    for (const QString &slot : slotSwitchNames())
        m_c.setChecked(slot, frame.slotSwitches.value(slot));
    m_entry.frame().Rechnen();
    automaticThicknessOptimisation();
    m_state.Fassungsname = frame.Fassungsname;
    m_state.NewTrace = true;
}

void ShapeSources::SpeichernFormClick()
{
    // Nothing to save without a shape. Shapes from the standard list or the digitizer set
    // DigiShape and are not offered for saving either.
    if (!m_state.hasShape() || m_state.DigiShape)
        return;
    FrameDBRequest request;
    request.Modus = 2;
    request.ShapeDataOMA = m_state.CurrentOmaRecord;
    request.ShapeData = m_state.CurrentShape128;
    request.Boxing_A = m_c.text(u"Edit1"_s);
    request.Boxing_B = m_c.text(u"Edit2"_s);
    request.Steg = m_c.text(u"Edit3"_s);
    request.FrameMaterial = m_c.text(u"FrameMaterial"_s);
    for (const QString &edit : drillEditNames())
        request.drillEdits.insert(edit, m_c.text(edit));
    for (const QString &slot : slotSwitchNames())
        request.slotSwitches.insert(slot, m_c.checked(slot));
    // The result is not used: saving leaves the order's own shape unchanged.
    m_entry.dialogs().FrameDB(request);
}

bool ShapeSources::takeDrawnShape(const DrawnShapeResult &shape, bool withName, std::size_t points)
{
    // Both sides are checked before the first change, so false means that state and fields are
    // untouched. A single point that is no number rejects the whole shape.
    const auto right = sidePoints(shape.Shape_R, points), left = sidePoints(shape.Shape_L, points);
    if (!right || !left) {
        WriteLog(LogModule, u"The dialog's shape has points that are no numbers; the shape is kept."_s);
        return false;
    }
    const OmaBuildResult built = withName ? BuildOmaRecordFram(*right, *left, shape.ShapeName)
                                          : BuildOmaRecord(*right, *left);
    // The builders return the plain record; it is scrambled because CurrentOmaRecord holds the
    // storage form.
    m_state.CurrentOmaRecord = QString::fromLatin1(ScrambleToHex(built.record));
    m_c.setText(u"Edit1"_s, fixed(sane(shape.Boxing_A)));
    m_c.setText(u"Edit2"_s, fixed(sane(shape.Boxing_B)));
    m_c.setText(u"Edit3"_s, fixed(sane(shape.Boxing_Steg)));
    m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
    m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
    // A drawn shape brings no drilling or grooving, so the flag of the previous frame is reset and
    // edging type and chamfer go to fixed choices.
    m_state.DrillGrooved = false;
    m_c.setText(u"EdgingType"_s, m_entry.tr(u"INPUT_CB0201"_s));
    m_c.setText(u"EdgingChamfer"_s, m_entry.tr(u"INPUT_CB0301"_s));
    return true;
}

void ShapeSources::afterDrawnShape(const QString &mark)
{
    // Set only after takeDrawnShape has succeeded. From here on SpeichernFormClick refuses the
    // shape until another source clears the flag.
    m_state.DigiShape = true;
    edgingOn();
    m_entry.frame().Rechnen();
    automaticThicknessOptimisation();
    finish(mark);
}

void ShapeSources::LadenStandardClick()
{
    const DrawnShapeResult shape = m_entry.dialogs().ShapeDB();
    // The order of the tests matters: takeDrawnShape changes the order and may run only when the
    // dialog was accepted with a shape.
    if (!shape.accepted || !shape.hasShape || !takeDrawnShape(shape, true, 1000))
        return;
    afterDrawnShape(u"FromStandardShape"_s);
}

void ShapeSources::LadenTablettClick()
{
    const DrawnShapeResult shape = m_entry.dialogs().Digitize();
    // the digitizer gives a radius at every whole degree: 360 points a side
    // (the entries after them are empty and would end the outline at the centre)
    if (!shape.hasShape || !takeDrawnShape(shape, false, 360))
        return;
    // Unlike the preset for traced shapes, these replace values already entered, since the
    // digitizer measures PD and height itself.
    m_c.setText(u"FRPD_R"_s, fixed(sane(shape.R_PD)));
    m_c.setText(u"FRPD_L"_s, fixed(sane(shape.L_PD)));
    m_c.setText(u"FRH_R"_s, fixed(sane(shape.R_H)));
    m_c.setText(u"FRH_L"_s, fixed(sane(shape.L_H)));
    afterDrawnShape(u"FromDigitizer"_s);
}

void ShapeSources::ImportShapeClick()
{
    const ImportShapeResult file = m_entry.dialogs().ImportShapeFile();
    // An empty record is the only sign that nothing was imported, so the order is left alone.
    if (file.ShapeDataOMA.isEmpty())
        return;
    m_state.CurrentOmaRecord = file.ShapeDataOMA;
    boxValues(sane(file.BoxingA), sane(file.BoxingB), sane(file.Stegbreite));

    const auto material = [this](const QString &text) {
        m_c.setText(u"FrameMaterial"_s, text);
        m_entry.frame().FrameMaterialChange();
    };
    // Emptied first, so that a file of unknown frame type does not keep the material of the frame
    // before.
    material({});
    QString key;
    // Holes decide before the type codes: a file with holes gets INPUT_CB0101 even if its frame
    // type is 1. Type 3 needs the edge type as well, and a combination not listed leaves the
    // material empty.
    if (file.HasHoles)
        key = u"INPUT_CB0101"_s;
    else if (file.OMA_FTyp == 1)
        key = u"INPUT_CB0105"_s;
    else if (file.OMA_FTyp == 2)
        key = u"INPUT_CB0102"_s;
    else if (file.OMA_FTyp == 3 && file.OMA_ETyp == 2)
        key = u"INPUT_CB0101"_s;
    else if (file.OMA_FTyp == 3 && file.OMA_ETyp == 3)
        key = u"INPUT_CB0103"_s;
    else if (file.OMA_FTyp == 4)
        key = u"INPUT_CB0104"_s;
    if (!key.isEmpty())
        material(m_entry.tr(key));

    // after the material, so that they survive it
    for (Side side : {Side::R, Side::L}) {
        const DrillHoleTable &table = side == Side::R ? file.R_Drillholes : file.L_Drillholes;
        for (int hole = 1; hole <= 6; ++hole) {
            const DrillHoleRecord &r = table[hole - 1];
            const double values[] = {r.X, r.Y, r.Diameter, r.X1, r.Y1};
            for (int i = 0; i < 5; ++i)
                m_c.setText(DrillHoles::Field(hole, side, Axes[i]), fixed(sane(values[i])));
        }
    }
    m_entry.frame().Rechnen();
    m_state.Fassungsname = u"FromImported"_s;
    m_state.NewTrace = true;
}

void ShapeSources::BTSizeShapeClick()
{
    if (m_state.CurrentOmaRecord.isEmpty())
        return;
    ShapeModiRequest request;
    request.ShapeDataOMA = m_state.CurrentOmaRecord;
    request.BoxingA = StrToFloatSafe(m_c.text(u"Edit1"_s));
    request.BoxingB = StrToFloatSafe(m_c.text(u"Edit2"_s));
    const ShapeModiResult changed = m_entry.dialogs().ShapeModi(request);
    // a changed record without points would lose the shape: taken as cancelled
    if (!changed.accepted || !hasPoints(changed.ShapeDataOMA.toLatin1())) {
        // Also run on cancelling; the record and the fields are unchanged at this point.
        m_entry.frame().Rechnen();
        return;
    }
    m_state.CurrentOmaRecord = changed.ShapeDataOMA;
    m_c.setText(u"Edit1"_s, fixed(sane(changed.BoxingA)));
    m_c.setText(u"Edit2"_s, fixed(sane(changed.BoxingB)));
    m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
    m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
    m_state.NewTrace = true;
    // Each resize adds the mark again, so two of them end in " (m) (m)". An empty name stays
    // empty.
    if (!m_state.Fassungsname.isEmpty())
        m_state.Fassungsname += u" (m)"_s;

    // Holes move only for the drilled material and the sizing modes 1 to 3.
    if (drilled() && changed.SizingMode >= 1 && changed.SizingMode <= 3) {
        // Each shift is the mean of two opposite changes: 2 above and 1 below move the holes by
        // 1.5.
        const double dy = sane(changed.NewSizeUpper) / 2 + sane(changed.NewSizeLower) / 2;
        const double dx = sane(changed.NewSizeNasahl) / 2 + sane(changed.NewSizeTemporal) / 2;
        const auto move = [&](const QString &xName, const QString &yName) {
            const double x = StrToFloatSafe(m_c.text(xName)), y = StrToFloatSafe(m_c.text(yName));
            // A coordinate of 0 stands for an unused hole, which must not become a real one by
            // being shifted.
            if (x == 0 || y == 0)
                return;
            m_c.setText(yName, fixed(y + dy));
            // Holes move away from the middle when dx is positive: with dx = 1, 20 becomes 21 and
            // -20 becomes -21.
            m_c.setText(xName, fixed(x > 0 ? x + dx : x - dx));
        };
        for (Side side : {Side::R, Side::L}) {
            for (int hole = 1; hole <= 6; ++hole) {
                move(DrillHoles::Field(hole, side, u"X"_s), DrillHoles::Field(hole, side, u"Y"_s));
                // The second point counts only for a slot, so a plain hole keeps its X1 and Y1.
                if (m_c.checked(DrillHoles::SlotSwitch(side, hole)))
                    move(DrillHoles::Field(hole, side, u"X1"_s), DrillHoles::Field(hole, side, u"Y1"_s));
            }
        }
    }
    MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_MSG35"_s), m_entry.tr(u"INPUT_MSG36"_s),
                     MessageBox::Ok);
    m_entry.frame().Rechnen();
}

// Shared by both copy buttons, which pass the side letter and the question to ask. Only a Yes
// changes the record, and the result replaces the old one without a way back.
void ShapeSources::mirror(char side, const QString &questionKey)
{
    if (MessageBox::show(MessageBox::Icon::Question, QString(), m_entry.tr(questionKey),
                         MessageBox::Yes | MessageBox::No)
        != MessageBox::Yes)
        return;
    m_state.CurrentOmaRecord = QString::fromLatin1(MirrorShapeSide(m_state.CurrentOmaRecord.toLatin1(), side));
    m_entry.frame().Rechnen();
}

void ShapeSources::BTLtoRClick()
{
    mirror('L', u"INPUT_MSG40"_s);
}

void ShapeSources::BTRtoLClick()
{
    mirror('R', u"INPUT_MSG39"_s);
}
