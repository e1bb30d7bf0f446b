/*
 * Checks the way of the tracer settings from the dialog's texts to the control's properties. The
 * texts are written to an ini file under a workstation name, read back as typed settings, turned
 * into set lines and run in the control host. Get lines at the end of the same run show what the
 * control took over.
 */
#include "BuiltTranslations.h"
#include "ControlHost.h"
#include "DataHelpers.h"
#include "Init.h"
#include "PeripherieSettings.h"
#include "TIniFile.h"
#include "TracerModels.h"
#include "Translations.h"
#include "WorkstationTracer.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The properties the tracing path sets from the workstation's keys, as it
// sets them on the control.
QStringList setLines(const WorkstationTracerSettings &s)
{
    QStringList lines{u"set TracerTyp=%1"_s.arg(s.tracerTyp)};
    // The port is optional and its line is left out when there is none, so the control keeps the
    // value it has.
    if (s.port)
        lines << u"set Port=%1"_s.arg(*s.port);
    // Network and serial settings exclude each other: a network tracer gets no rate or parity, a
    // serial one no address.
    if (s.network) {
        // The address goes to the control as a number, so the dotted text is converted first.
        lines << u"set IPPort=%1"_s.arg(s.ipPort) << u"set IPAddress=%1"_s.arg(IPAddressToInt(s.ipAddress));
    } else {
        lines << u"set Rate=%1"_s.arg(s.rate) << u"set CharLength=%1"_s.arg(s.charLength)
              << u"set Parity=%1"_s.arg(s.parity) << u"set StopLength=%1"_s.arg(s.stopLength)
              << u"set FlowCtrl=%1"_s.arg(s.flowCtrl);
    }
    return lines;
}

} // namespace

// What the tracer dialog writes reaches the tracer control as the
// properties of the workstation's tracer, read back from the control.
TEST(WorkstationSettings, TheDialogsKeysGiveTheControlsProperties)
{
    // The tracer table has to be filled before a model is taken from it, and the German texts have
    // to be loaded before words such as Gerade are looked up.
    FillTracerTable();
    BuiltTranslations texts(u"DE"_s);
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"ZK4.INI"_s));
    const TracerRecord model = Init::TracerTable[3];
    // Each case pairs dialog texts with the values expected from the control: COM5 becomes port 5,
    // Gerade parity 2, XON/XOFF flow control 4, and TCPIP Passive port 98.
    const struct
    {
        const char *what;
        PeripherieSettings written;
        QList<QPair<QString, QString>> properties;
    } cases[] = {
        {"serial",
         {model.TracerNameQintra, u"COM5"_s, u"38400"_s, u"7"_s, u"Gerade"_s, u"2"_s, u"XON/XOFF"_s,
          u"192.168.0.1"_s, u"50000"_s},
         {{u"TracerTyp"_s, QString::number(model.QintraModel)},
          {u"Port"_s, u"5"_s},
          {u"Rate"_s, u"38400"_s},
          {u"CharLength"_s, u"7"_s},
          {u"Parity"_s, u"2"_s},
          {u"StopLength"_s, u"2"_s},
          {u"FlowCtrl"_s, u"4"_s}}},
        {"network, passive",
         {{}, u"TCPIP Passive"_s, u"9600"_s, u"8"_s, u"Keine"_s, u"1"_s, u"Keine"_s, u"10.1.2.3"_s, u"4001"_s},
         {{u"TracerTyp"_s, u"0"_s},
          {u"Port"_s, u"98"_s},
          {u"IPPort"_s, u"4001"_s},
          {u"IPAddress"_s, QString::number(IPAddressToInt(u"10.1.2.3"_s))}}},
    };
    // Both cases write to the same workstation in the same ini file, so the second also shows that
    // an empty tracer name replaces the model of the first and gives type 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WritePeripherieSettings(ini, u"KASSE3"_s, c.written);
        // The reader gets the translation of a key through this function, here as a list with a
        // single text.
        const WorkstationTracerSettings s = ReadWorkstationTracerSettings(
            ini, u"KASSE3"_s, [](const QString &key) { return QStringList{GetTranslation(key)}; });
        ControlHost host;
        ASSERT_TRUE(host.registerControl());
        QStringList script = setLines(s);
        // The get lines follow the set lines in one script because every case starts its own host
        // run.
        for (const auto &p : c.properties)
            script << u"get "_s + p.first;
        const HostRun r = host.run(script);
        ASSERT_EQ(r.exitCode, 0) << r.dump();
        for (const auto &p : c.properties)
            EXPECT_EQ(r.value(p.first), p.second) << p.first.toStdString() << "\n" << r.dump();
    }
}
