#include "ControlHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class SessionThroughTheControl : public ::testing::TestWithParam<DriverRow>
{
};

// Start in the host: the control creates the row's driver, the driver's
// session runs on its worker against the simulated tracer (the exchange is
// the driver's golden one), every posted event reaches the host in order up
// to event 9, the raw bytes land in QintraIN.bin, and Stop ends it.
TEST_P(SessionThroughTheControl, StartRunsTheDriverToItsEventNine)
{
    const DriverRow &row = GetParam();
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    TracerSim sim;
    QStringList setup;
    ASSERT_TRUE(host.startSim(sim, row, row.script(), &setup));
    if (row.flowCtrl != 0)
        setup << u"set FlowCtrl=%1"_s.arg(row.flowCtrl);
    QStringList script = startLines(row.tracerTyp, setup);
    script << u"events"_s << u"get FlowCtrl"_s << u"call Stop"_s << u"events"_s;
    const HostRun r = host.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.dump();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    EXPECT_EQ(r.value(u"Start"_s), u"0"_s);
    if (row.golden) {
        const QString diff = compareWithGolden(sim.transcript(), QString::fromLatin1(row.golden));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }

    const HostEvents events = r.events();
    ASSERT_GE(events.size(), 8) << r.dump();
    EXPECT_EQ(events[0], (HostEvent { 0, u"Tracer started"_s }));
    EXPECT_EQ(events[1], (HostEvent { 99, settingsLine(row, setup) }));
    EXPECT_EQ(events[2], (HostEvent { 1, u"Tracer-thread created."_s }));
    const HostEvents stop { { 98, u"Stop() called."_s }, { 98, u"Thread ended."_s }, { 98, u"Cleanup."_s },
        { -123, u"Tracer stopped ."_s } };
    ASSERT_EQ(events.mid(events.size() - 4), stop) << r.dump();
    // the driver's own events between, none a failure, event 9 once and last
    const HostEvents session = events.mid(3, events.size() - 7);
    ASSERT_FALSE(session.isEmpty());
    EXPECT_EQ(session.last(), (HostEvent { 9, QString::fromLatin1(row.doneText) })) << r.dump();
    int nines = 0;
    for (const HostEvent &e : session) {
        EXPECT_GE(e.number, 0) << e.text.toStdString();
        nines += e.number == 9;
    }
    EXPECT_EQ(nines, 1);
    if (row.line == Line::Pty) {
        EXPECT_TRUE(session.contains(HostEvent { 5, u"Opening serial port."_s }));
    }
    EXPECT_EQ(r.value(u"FlowCtrl"_s), QString::number(row.flowAfter));
    EXPECT_EQ(r.value(u"Stop"_s), u"0"_s);

    QFile in(host.file(u"QintraIN.bin"_s));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_GT(in.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(DriverTypes, SessionThroughTheControl, ::testing::ValuesIn(driverRows()),
    [](const ::testing::TestParamInfo<DriverRow> &info) { return std::string(info.param.name); });

// The host's wait for event 9 fails with its own text when the session
// never brings it: an unsupported type ends with -2 alone.
TEST(TqvHostWaitFor, ASessionWithoutEventNineFailsTheWaitAndNamesIt)
{
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    const HostRun r = host.run({ u"set TracerTyp=15"_s, u"call Start"_s, u"waitfor -2 %1"_s.arg(waitCeilingMs()), u"waitfor 9 500"_s });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(u"event -2 came"_s)) << r.dump();
    EXPECT_TRUE(r.err.contains(u"line 4: error 0x80070057: no event 9 within 500 ms"_s)) << r.dump();
}

} // namespace
