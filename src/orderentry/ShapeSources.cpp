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
    return text.contains(u"stopped"_s) || text.startsWith(u"No valid tracer object"_s)
           || text.startsWith(u"Unsupported output type"_s);
}

// A 128-radius text holds digits and blanks only.
bool plain128(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit() || ch == u' '; });
}

const QString Axes[] = {u"X"_s, u"Y"_s, u"DM"_s, u"X1"_s, u"Y1"_s};

// A stored record (storage form) with points on either side.
bool hasPoints(const QByteArray &storage)
{
    return !storage.isEmpty()
           && (DecodeTracerSide(storage, 'R').points > 0 || DecodeTracerSide(storage, 'L').points > 0);
}

QString fixed(double value)
{
    return FloatToStrFixed(value, 6, 2);
}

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
        m_c.define(name, [this, handler] { (this->*handler)(); });
        m_c.on(ControlStore::Event::Click, button, name);
    }
    m_entry.tracer().setTraceEventHandler(
        [this](int eventNo, const QString &eventText) { TQVQintraTraceEvent(eventNo, eventText); });
}

// The control may outlive the order entry (the form owns it).
ShapeSources::~ShapeSources()
{
    m_entry.tracer().setTraceEventHandler({});
}

QString ShapeSources::ini(const QString &section, const QString &key, const QString &fallback) const
{
    const TIniFile *file = m_entry.context().ini;
    return file ? file->ReadString(section, key, fallback) : fallback;
}

bool ShapeSources::drilled() const
{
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
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
    if (tracer.property(TracerProperty::TracerTyp) == TracerModelEssibox) {
        readEssiboxFile();
        return;
    }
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
    if (file)
        file->WriteString(Init::ComputerName, u"ESSIBOXPath"_s,
                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QDir::separator());

    const auto noShape = [&](const QString &why) {
        WriteLog(LogModule, path + u": "_s + why);
        MessageBox::show(MessageBox::Icon::Warning, m_entry.tr(u"INPUT_ERR20"_s),
                         QFileInfo(path).fileName() + u": "_s + m_entry.tr(u"INPUT_SHAPE_ERR02"_s), MessageBox::Ok);
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return noShape(in.errorString());
    if (in.size() > MaxEssiboxBytes)
        return noShape(u"file too large"_s);
    QByteArray text = in.readAll();
    // the file's lines joined with CR LF
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        text.append("\r\n");

    DrillHoleTable right{}, left{};
    ParseDrillRecords(text, right, left);
    const ParsedTracerRecord parsed = ParseTracerRecord(text);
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
    double bridge = parsed.dbl;
    if (m_state.IsKomplettbrille)
        bridge = StrToFloatSafe(m_c.text(u"Edit3"_s));
    digiShapeStep();
    m_state.DigiShape = false;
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
        const QString line = (eventText + u" ( "_s + QString::number(eventNo) + u" ) "_s).left(MemoLineLimit);
        const QString memo = m_c.text(u"Memo1"_s);
        m_c.setText(u"Memo1"_s, memo.isEmpty() ? line : memo + u'\n' + line);
        WriteLog(LogModule, line);
    }
    if (eventNo == 9 || (eventNo == 15 && eventText.contains(u"successfully"_s)))
        tracedData();
}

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
    if (!plain128(m_state.CurrentShape128)) {
        WriteLog(LogModule, u"The 128-radius text is not one: it is left out."_s);
        m_state.CurrentShape128.clear();
    }

    testFiles();

    const QString &s128 = m_state.CurrentShape128;
    double A = StrToIntSafe(s128.mid(0, 4)) / 100.0;
    double B = StrToIntSafe(s128.mid(4, 4)) / 100.0;
    const double bridge = m_state.IsKomplettbrille ? StrToFloatSafe(m_c.text(u"Edit3"_s))
                                                   : StrToIntSafe(s128.mid(8, 4)) / 100.0;

    if (!m_state.CurrentOmaRecord.isEmpty()) {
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

void ShapeSources::boxValues(double A, double B, double bridge)
{
    m_c.setText(u"Edit1"_s, fixed(A));
    m_c.setText(u"Edit2"_s, fixed(B));
    m_c.setText(u"Edit3"_s, fixed(bridge));
    m_state.Boxing_A = A;
    m_state.Boxing_B = B;
}

void ShapeSources::pdAndHeightPreset(double A, double B, double bridge, bool alsoRow99)
{
    const bool noAuto = ini(u"MAIN"_s, u"NOPDAUTO"_s, u"NEIN"_s) == u"JA";
    for (Side side : {Side::R, Side::L}) {
        const QString pd = u"FRPD_"_s + sideLetter(side);
        if (StrToFloatSafe(m_c.text(pd)) == 0) {
            m_c.setText(pd, noAuto ? u"0.00"_s : fixed(A / 2 + bridge / 2));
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
    if (m_c.checked(u"CBEdging"_s))
        m_c.run(u"CBEdgingClick"_s);
    else
        m_c.setChecked(u"CBEdging"_s, true);
}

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

void ShapeSources::LadenFormClick() {}
void ShapeSources::SpeichernFormClick() {}
void ShapeSources::LadenStandardClick() {}
void ShapeSources::LadenTablettClick() {}
void ShapeSources::ImportShapeClick() {}
void ShapeSources::BTSizeShapeClick() {}
void ShapeSources::BTLtoRClick() {}
void ShapeSources::BTRtoLClick() {}
