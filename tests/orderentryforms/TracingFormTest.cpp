// The frame page's tracing with the built tracer control: registered in a
// scratch registry, set from the workstation's section, tracing from the
// simulator over a pty and over loopback TCP; the order state compared with
// the same answers played through the stand-in.

#include "ComLoader.h"
#include "ControlSite.h"
#include "FormSetup.h"
#include "GenericOmaSession.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "Init.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "ShapeSources.h"
#include "SiteTracerControl.h"
#include "TEingabemaske.h"
#include "TestSupport.h"
#include "TqvQintraInterfaces.h"
#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The control, and what it gave.
class RecordingTracer final : public TracerControl
{
public:
    // Puts itself between the control and the order entry: each event is noted first and then
    // raised again as this object's own, which is what the order entry listens to. The handler
    // holds a pointer to this object, so the control must raise no event after it is gone.
    explicit RecordingTracer(SiteTracerControl &control) : m_control(control)
    {
        control.setTraceEventHandler([this](int n, const QString &text) {
            events.append({n, text});
            TraceEvent(n, text);
        });
    }
    void setProperty(TracerProperty p, qint64 v) override { m_control.setProperty(p, v); }
    qint64 property(TracerProperty p) const override { return m_control.property(p); }
    bool installed() const override { return m_control.installed(); }
    QString unavailableReason() const override { return m_control.unavailableReason(); }
    QString Start() override { return m_control.Start(); }
    // Keeps the answer under its format before handing it on, so that the replay can give out the
    // same data. A second request for a format replaces the first answer.
    TracerData GetData(int format) override
    {
        const TracerData data = m_control.GetData(format);
        answers.insert(format, data);
        return data;
    }

    // Event number and text in order of arrival; the replay depends on that order.
    QList<std::pair<int, QString>> events;
    QMap<int, TracerData> answers;

private:
    // Not owned; the control must outlive this object.
    SiteTracerControl &m_control;
};

// What a trace leaves in the order.
QStringList orderState(OrderEntry &entry)
{
    const OrderEntryState &s = entry.state();
    const ControlStore &c = entry.controls();
    QStringList out;
    // Writes each value as name=value, so that a failed comparison of two orders shows which field
    // differs.
    for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s})
        out << name + u'=' + c.text(name);
    out << u"Fassungsname="_s + s.Fassungsname << u"NewTrace="_s + QString::number(s.NewTrace)
        << u"128="_s + s.CurrentShape128 << u"OMA="_s + s.CurrentOmaRecord << u"XML_R="_s + s.DigiShapeXML_R
        << u"XML_L="_s + s.DigiShapeXML_L << u"edging="_s + QString::number(c.checked(u"CBEdging"_s));
    return out;
}

// Gives each test a scratch directory with its own control registry and settings file, and a fresh
// harness. The usual order is to start the simulator, write the workstation's settings, create the
// control and call traceAndCompare(), because the form reads the settings when it is shown.
class TracingWithTheControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both variables are set before the library is loaded and registered, so that the
        // registration lands in the scratch directory and not in the machine's own registry file.
        qputenv("ZK4_COM_REGISTRY", registry().toLocal8Bit());
        qputenv("ZK4_PROGRAM_DIR", m_dir.path().toLocal8Bit());
        ASSERT_EQ(com::ComLoader::loadLibrary(QString::fromLocal8Bit(ZK_QINTRA_LIBRARY), &m_lib), com::S_OK);
        ASSERT_EQ(m_lib.registerServer(), com::S_OK);
        // ProgramDir is global to the process, so the old value is kept for TearDown() and later
        // tests do not inherit a deleted directory.
        m_previousDir = Init::ProgramDir;
        Init::ProgramDir = h.dir.path();
    }
    void TearDown() override
    {
        Init::ProgramDir = m_previousDir;
        qunsetenv("ZK4_COM_REGISTRY");
        qunsetenv("ZK4_PROGRAM_DIR");
    }
    QString registry() const { return m_dir.filePath(u"com-registry.ini"_s); }
    // Replaces the whole settings file of the control; the lines passed in must end in CR LF
    // themselves when there are several.
    void controlIni(const QString &lines)
    {
        QFile ini(m_dir.filePath(u"TqvQintra.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[TqvQintra]\r\n" + lines.toLatin1());
    }
    // Writes the keys into the section named after this computer. Keys from an earlier call that
    // are not named again are not touched here.
    void workstation(const QList<std::pair<QString, QString>> &keys)
    {
        for (const auto &[key, value] : keys)
            h.setIni(Init::ComputerName, key, value);
    }

    // A trace through the control; then the same answers through the stand-in.
    void traceAndCompare(SiteTracerControl &control, const std::function<void()> &beforeStart,
                         const QString &goFile = {})
    {
        RecordingTracer recording(control);
        OrderEntryContext context = h.makeContext();
        context.tracer = &recording;
        OrderEntry entry(context);
        entry.newOrder().prepare(false, false);
        entry.setup().FormShow();
        // Runs after FormShow() has passed the workstation's settings to the tracer and before the
        // trace starts, the one moment at which the callers can check the settings alone.
        beforeStart();
        entry.controls().run(u"TraceClick"_s);
        // Only the pty session passes a go file, which holds the simulator back until the file
        // appears. The loopback sessions need no such signal.
        if (!goFile.isEmpty()) {
            // the tracer speaks once the control has opened its line and waits for it
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const auto &event : recording.events)
                        if (event.first == 8)
                            return true;
                    return false;
                },
                waitCeilingMs()));
            TracerSim::makeGoFile(goFile);
        }
        // The frame name arrives with the traced data, so its appearance marks the end of the
        // session. On a timeout the memo and the first message box are printed; value(0) yields an
        // empty entry when no box was shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry.state().Fassungsname == u"FromTracer"; }, waitCeilingMs()))
            << entry.controls().text(u"Memo1"_s).toStdString() << "\nbox: "
            << h.box.shown().value(0).text.toStdString();
        EXPECT_TRUE(entry.controls().text(u"Memo1"_s).contains(u"Data successfully received. ( 9 ) "_s));
        EXPECT_FALSE(entry.state().CurrentShape128.isEmpty());
        EXPECT_FALSE(entry.state().CurrentOmaRecord.isEmpty());
        EXPECT_GT(entry.state().Boxing_A, 0);
        EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();

        OrderEntry played(h.makeContext());
        played.newOrder().prepare(false, false);
        played.setup().FormShow();
        TracerControlStandIn &standIn = *played.tracerStandIn();
        // The answers are queued before any event is replayed, because an event can make the order
        // entry ask for data at once.
        for (auto it = recording.answers.cbegin(); it != recording.answers.cend(); ++it)
            standIn.queueData(it.key(), it.value());
        played.controls().run(u"TraceClick"_s);
        // Replayed in the recorded order and without waiting: no simulator or line takes part in
        // this second run.
        for (const auto &[n, text] : recording.events)
            standIn.TraceEvent(n, text);
        EXPECT_EQ(orderState(played), orderState(entry));
        // Called while the recorder and the entry still exist, because the control belongs to the
        // caller and its handler points into the recorder.
        control.site()->call(qintra::dispid::Stop, {});
    }

    OrderEntryHarness h;
    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so this handle goes before the scratch directory
    // does.
    com::ComLoader::Library m_lib;
    QString m_previousDir;
};

TEST_F(TracingWithTheControl, ASessionOverAPtyEndsInTheOrderStateTheStandInGives)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(GenericOmaSession(sim.goFile())));
    // Maps the name COM5 to the pty's device. The workstation's section can then name an ordinary
    // port, which the control reports as port 5.
    controlIni(u"COM5="_s + sim.hostDevice() + u"\r\n"_s);
    workstation({{u"TracerModell"_s, u"100"_s}, {u"TracerPort"_s, u"COM5"_s}, {u"TracerDataRate"_s, u"19200"_s},
                 {u"TracerCharlength"_s, u"7"_s}, {u"TracerStopBits"_s, u"2"_s}});
    SiteTracerControl control(registry());
    ASSERT_TRUE(control.installed()) << control.unavailableReason().toStdString();
    traceAndCompare(control, [&] {
        // what the workstation's section gave, read back from the control
        com::ControlSite &site = *control.site();
        EXPECT_EQ(site.get(qintra::dispid::TracerTyp).toInt(), 100);
        EXPECT_EQ(site.get(qintra::dispid::Port).toInt(), 5);
        EXPECT_EQ(site.get(qintra::dispid::Rate).toInt(), 19200);
        EXPECT_EQ(site.get(qintra::dispid::CharLength).toInt(), 7);
        EXPECT_EQ(site.get(qintra::dispid::StopLength).toInt(), 2);
    }, sim.goFile());
    // Checks the simulator's side as well: the order may look right although the dialogue did not
    // run as scripted.
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
}

TEST_F(TracingWithTheControl, SessionsOverLoopbackAsClientAndAsServer)
{
    // With TCPIP the simulator listens and the control connects to it; with TCPIP Passive the
    // roles are swapped.
    for (const QString &mode : {u"TCPIP"_s, u"TCPIP Passive"_s}) {
        SCOPED_TRACE(mode.toStdString());
        TracerSim sim;
        quint16 port = 0;
        if (mode == u"TCPIP") {
            ASSERT_TRUE(sim.startListening(GenericOmaSession()));
            port = sim.port();
        } else {
            // Here the control is the one to listen, so a free port is picked beforehand and given
            // to both sides.
            port = TracerSim::freePort();
            ASSERT_TRUE(sim.startConnecting(GenericOmaSession(), port));
        }
        workstation({{u"TracerModell"_s, u"100"_s}, {u"TracerPort"_s, mode}, {u"TracerIPAddress"_s, u"127.0.0.1"_s},
                     {u"TracerIPPort"_s, QString::number(port)}});
        SiteTracerControl control(registry());
        ASSERT_TRUE(control.installed());
        traceAndCompare(control, [&] {
            com::ControlSite &site = *control.site();
            // The two network modes have port numbers of their own, 99 and 98, where a serial port
            // gives its COM number.
            EXPECT_EQ(site.get(qintra::dispid::Port).toInt(), mode == u"TCPIP" ? 99 : 98);
            // The address is held as one number with the first octet on top: 127 is 0x7F, followed
            // by 0, 0 and 1.
            EXPECT_EQ(site.get(qintra::dispid::IPAddress).toUInt(), 0x7F000001u);
            EXPECT_EQ(site.get(qintra::dispid::IPPort).toUInt(), port);
        });
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        // Both rounds share the harness, and traceAndCompare() expects an empty list of messages.
        h.box.clear();
    }
}

TEST_F(TracingWithTheControl, WithoutARegisteredControlTheFormOpensAndTraceSaysSo)
{
    // Points to a registry file that was never written, so no control is found there; TearDown()
    // removes the variable again.
    qputenv("ZK4_COM_REGISTRY", m_dir.filePath(u"empty.ini"_s).toLocal8Bit());
    TEingabemaske form(h.makeContext());
    form.entry().newOrder().prepare(false, false);
    form.entry().setup().FormShow();
    // A marker value: a trace that cannot start must leave the order's existing record alone.
    form.entry().state().CurrentOmaRecord = u"kept"_s;
    ASSERT_TRUE(form.control(u"TqvQintra1"_s));
    form.entry().controls().run(u"TraceClick"_s);
    EXPECT_EQ(form.entry().state().CurrentOmaRecord, u"kept"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_SHAPE_ERR01"_s));
}

// Settings written before the control exists reach it when it is made, as
// when it was there from the start.
TEST_F(TracingWithTheControl, SettingsWrittenBeforeTheControlIsMadeReachIt)
{
    const std::pair<TracerProperty, qint64> settings[] = {
        {TracerProperty::TracerTyp, 100}, {TracerProperty::CharLength, 7},          {TracerProperty::StopLength, 2},
        {TracerProperty::Rate, 19200},    {TracerProperty::Parity, 2},              {TracerProperty::FlowCtrl, 1},
        {TracerProperty::Port, 5},        {TracerProperty::IPAddress, 0x7F000001}, {TracerProperty::IPPort, 4711},
    };
    // Asking installed() makes this control at once, so its settings go straight to it. The late
    // one below is not asked until all its settings are written.
    SiteTracerControl early(registry());
    ASSERT_TRUE(early.installed());
    SiteTracerControl late(registry());
    for (const auto &[property, value] : settings) {
        early.setProperty(property, value);
        late.setProperty(property, value);
    }
    late.setProperty(TracerProperty::Rate, 9600); // the last value written holds
    early.setProperty(TracerProperty::Rate, 9600);
    EXPECT_FALSE(late.made()) << "settings alone make no control";
    // This question makes the late control, and the settings kept so far have to be handed over
    // now.
    ASSERT_TRUE(late.installed());
    for (const auto &[property, value] : settings) {
        SCOPED_TRACE(int(property));
        // Read from the control itself and not from the wrapper's kept values. The cast relies on
        // TracerProperty having the same numbers as the control's dispatch ids.
        const qint64 read = late.site()->get(static_cast<com::DispId>(property)).toLongLong();
        EXPECT_EQ(read, early.site()->get(static_cast<com::DispId>(property)).toLongLong());
        // The rate was written twice, 19200 and then 9600, so a hand-over of the first value would
        // fail here.
        EXPECT_EQ(read, property == TracerProperty::Rate ? 9600 : value);
        EXPECT_EQ(late.property(property), read);
    }
}

// The form's showing writes the settings and sets the event handler; the
// control is made only when the trace starts, and its session's events
// reach the order as they do with a control made at once.
TEST_F(TracingWithTheControl, AControlMadeAtTheTraceGivesTheSameSession)
{
    TracerSim sim;
    // The simulator has to listen first, because its port number goes into the workstation's
    // settings.
    ASSERT_TRUE(sim.startListening(GenericOmaSession()));
    workstation({{u"TracerModell"_s, u"100"_s}, {u"TracerPort"_s, u"TCPIP"_s}, {u"TracerIPAddress"_s, u"127.0.0.1"_s},
                 {u"TracerIPPort"_s, QString::number(sim.port())}});
    SiteTracerControl control(registry());
    // At this point the form has been shown and its settings written, but the trace has not been
    // clicked.
    traceAndCompare(control, [&] { EXPECT_FALSE(control.made()) << "made before the trace needs it"; });
    EXPECT_TRUE(control.made());
    // The port was set before the control existed, so reading it here proves that the kept value
    // was handed over.
    EXPECT_EQ(control.site()->get(qintra::dispid::IPPort).toUInt(), sim.port());
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
}

// A library that cannot be loaded: the reason comes when the control is
// first needed, settings stay kept, and Start and GetData say why.
TEST_F(TracingWithTheControl, AMissingLibraryIsReportedWhenTheControlIsFirstNeeded)
{
    const QString gone = m_dir.filePath(u"gone.ini"_s);
    // The class is registered, but its entry names a library file that does not exist. The lookup
    // therefore succeeds and only the loading fails.
    writeFileBytes(gone, (u"[CLSID\\"_s + QString::fromLatin1(qintra::ControlClassIdText)
                          + u"\\InprocServer32]\n@="_s + m_dir.filePath(u"libGone.so"_s) + u"\n"_s)
                             .toUtf8());
    QWidget frame;
    SiteTracerControl control(gone);
    control.setProperty(TracerProperty::Port, 3);
    EXPECT_FALSE(control.made());
    EXPECT_FALSE(control.installed());
    EXPECT_TRUE(control.unavailableReason().contains(u"libGone.so"_s)) << control.unavailableReason().toStdString();
    EXPECT_EQ(control.property(TracerProperty::Port), 3);
    // Start() reports failure through its returned text, GetData() through ok and errorMessage;
    // both carry the same reason.
    EXPECT_EQ(control.Start(), control.unavailableReason());
    const TracerData data = control.GetData(100);
    EXPECT_FALSE(data.ok);
    EXPECT_EQ(data.errorMessage, control.unavailableReason());
    // With no control to embed, the frame gets a label that shows the reason.
    control.placeInto(&frame);
    const QLabel *note = frame.findChild<QLabel *>();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains(u"libGone.so"_s));
}

} // namespace
