/*
 * Runs NidekLAN sessions against the simulated tracer over a pty and in both TCP roles, and checks
 * return codes, host events and the decoded shape. DriverFixture supplies the settings, shortens
 * the waits and points the driver at its own sink; tests that loop over several sessions put a
 * fresh sink in its place afterwards, so events do not pile up. Where the tracer must not speak
 * too early, the sink creates the simulator's go file at event 30 and the script waits for it. The
 * stop tests run Trace on a second thread and return the waits to full length first.
 */
#include "DriverFixture.h"
#include "NidekLAN.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <thread>

namespace {

using NidekLanSession = DriverFixture;

// This is the text form that the sink's lines() gives, one "code text" line per event, so one
// comparison covers codes, wording and order.
const char HappyEvents[] = "8 Please start tracing.\n5 Opening serial port.\n30 Waiting for start of transmision...\n"
                           "31 Start of transmision.\n32 OPEN cmd received.\n10 Sending ACK.\n"
                           "33 Get answer from tracer\n11 Sending ACK.\n34 Get answer from tracer\n"
                           "35 Got 1152 / 1152 bytes.\n12 Sending ACK.\n36 Get answer from tracer\n"
                           "13 Sending CLOSE ALL CMD.\n19 Port closed.\n9 Data successfully received.\n";

// An ASSERT that fails in here leaves only this helper, and the calling test goes on with its next
// statement.
void expectTheEllipse(NidekLAN &driver)
{
    TraceShape shape;
    shape.clear();
    ASSERT_EQ(driver.GetShape(&shape), 0);
    EXPECT_EQ(shape.tracerType, 14);
    EXPECT_EQ(shape.sidesPresent, 3);
    EXPECT_EQ(shape.radiusCount, 1000);
    // Steps of 41 take 25 samples spread around the turn, from index 0 to 984, in place of all
    // 1000.
    for (int i = 0; i < 1000; i += 41) {
        // This is the polar form of an ellipse with half-axes 2500 and 1800: the radius is 2500 at
        // index 0 and falls to 1800 at a quarter turn.
        const double a = i * 6.283185307179586 / 1000, c = std::cos(a), s = std::sin(a);
        EXPECT_NEAR(shape.rightRadii[i], 2500 * 1800 / std::sqrt(1800 * 1800 * c * c + 2500 * 2500 * s * s), 1.0) << i;
    }
    EXPECT_NEAR(shape.dbl, 18.0, 1e-5); // from the record's bridge field
    // Twice the half-axes in hundredths of a millimetre: 2 * 2500 / 100 = 50 wide and 2 * 1800 /
    // 100 = 36 high.
    EXPECT_NEAR(shape.hboxRight, 50.0, 0.05);
    EXPECT_NEAR(shape.vboxLeft, 36.0, 0.05);
}

// One exchange, whichever line carries it: the same bytes as the golden
// file, the same events, the second message's record in Buffer.
TEST_F(NidekLanSession, HappyPathOverPtyAndBothTcpRolesIsTheGoldenExchange)
{
    // the tracer starts once the driver waits for its start byte
    const QJsonObject options = json(R"({"protocol": "lan", "delay": 0})");
    for (const char *line : { "pty", "tcp client", "tcp server" }) {
        SCOPED_TRACE(line);
        RecordingSink sink;
        TracerSim sim;
        NidekLAN driver;
        // Has to be in place before Trace, because the event it reacts to is sent from inside that
        // call.
        sink.goOn(30, sim.goFile());
        // waitCeilingMs works in milliseconds and waitFile in seconds, hence the division.
        const SimScript script
            = SimScript().waitFile(sim.goFile(), waitCeilingMs(60000) / 1000.0).device("nidek_sim", options);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        if (line == std::string("pty")) {
            ASSERT_TRUE(sim.startPty(script));
            onPty(driver, sim, 14);
        } else if (line == std::string("tcp client")) {
            ASSERT_TRUE(sim.startListening(script));
            asClient(driver, sim, 14);
        } else {
            // In this role the driver listens and the simulator calls, so both need the port
            // number before either of them starts.
            const quint16 port = TracerSim::freePort();
            ASSERT_TRUE(sim.startConnecting(script, port));
            asServer(driver, port, 14);
        }
        // Must come after the helper above, which sets HostWindow to the fixture's sink.
        driver.HostWindow = &sink;
        EXPECT_EQ(driver.Trace(), 0) << sink.lines();
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        const QString diff = compareWithGolden(sim.transcript(), QStringLiteral("tracer/nidek-lan.golden"));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
        EXPECT_EQ(sink.lines(), HappyEvents);
        EXPECT_EQ(driver.BufferLength, 1152);
        EXPECT_FALSE(driver.port());
        expectTheEllipse(driver);
    }
}

// One fault in the tracer's input together with the code that Trace must return and the event line
// that must report it.
struct LanCase
{
    const char *name;
    const char *options;
    int code;
    const char *event; // -210 "Missing expected data", -204 "Sio Error"
};

// Played over loopback TCP (the tracer listens): a peer closing half-way is
// seen there at once.
TEST_F(NidekLanSession, MalformedTracerInputFailsWithTheLanCodes)
{
    // The codes tell the faults apart: -32 for a wrong first byte, -34 and -35 for a wrong message
    // kind, -33 for an incomplete OPEN or first message and -331 for the second one. A "cut" is
    // the number of bytes still sent, so 1151 leaves the second message of 1152 short by one. A
    // length of 1020 is complete at 1023 bytes but too small for a record. A peer that closes
    // gives the system's error instead, and the event text spells it out as 104, the value of
    // ECONNRESET on Linux.
    const LanCase cases[] = {
        { "first byte not 16", R"({"start": "15"})", -32, "-210 Missing expected data -32" },
        { "OPEN of kind 2", R"({"open_kind": 2})", -34, "-210 Missing expected data -34" },
        { "kind 3 in place of the first data", R"({"first_kind": 3})", -35, "-210 Missing expected data -35" },
        { "first data of kind 5", R"({"first_kind": 5})", -34, "-210 Missing expected data -34" },
        { "second data of kind 8", R"({"second_kind": 8})", -34, "-210 Missing expected data -34" },
        { "first message short", R"({"cut": {"first": 10}})", -33, "-210 Missing expected data -33" },
        { "OPEN short by one", R"({"cut": {"open": 2}})", -33, "-210 Missing expected data -33" },
        { "first message short by one", R"({"cut": {"first": 66}})", -33, "-210 Missing expected data -33" },
        { "second message short by one", R"({"cut": {"second": 1151}})", -331, "-210 Missing expected data -331" },
        { "first length 65535", R"({"lengths": {"first": 65535}})", -33, "-210 Missing expected data -33" },
        { "second length 65535", R"({"lengths": {"second": 65535}})", -331, "-210 Missing expected data -331" },
        { "second length 0", R"({"lengths": {"second": 0}})", -331, "-210 Missing expected data -331" },
        { "second length 1020", R"({"lengths": {"second": 1020}})", -331, "-210 Missing expected data -331" },
        { "second message short", R"({"cut": {"second": 1000}})", -331, "-210 Missing expected data -331" },
        { "peer closes in the OPEN message", R"({"close_in": "open"})", -ECONNRESET, "-204 Sio Error -104" },
        { "peer closes in the first data", R"({"close_in": "first"})", -ECONNRESET, "-204 Sio Error -104" },
        { "peer closes in the second data", R"({"close_in": "second"})", -ECONNRESET, "-204 Sio Error -104" },
    };
    for (const LanCase &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        TracerSim sim;
        QJsonObject options = json(c.options);
        options.insert(QStringLiteral("protocol"), QStringLiteral("lan"));
        options.insert(QStringLiteral("linger"), 3);
        ASSERT_TRUE(sim.startListening(SimScript().device("nidek_sim", options)));
        NidekLAN driver;
        asClient(driver, sim, 14);
        driver.HostWindow = &sink;
        EXPECT_EQ(driver.Trace(), c.code) << sink.lines();
        // The added line break makes this match a whole line; without it a report of -331 would
        // also satisfy a case that expects -33.
        EXPECT_NE(sink.lines().find(std::string(c.event) + "\n"), std::string::npos) << sink.lines();
        EXPECT_FALSE(sink.has(9, QStringLiteral("Data successfully received.")));
        EXPECT_FALSE(driver.ShapeValid);
        EXPECT_FALSE(driver.port());
        // After a failed session no record may be handed out, even where part of one had already
        // arrived.
        TraceShape shape;
        shape.clear();
        EXPECT_EQ(driver.GetShape(&shape), -99);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    }
}

TEST_F(NidekLanSession, AnOversizedMessageIsReadOffTheLineBeforeTheSessionFails)
{
    // The second message announces 65,535 bytes, more than the buffer takes,
    // and the tracer sends its 1,152 at the line's pace. The session fails as
    // before, but only once the line is quiet: nothing of the message is
    // left for the next session on the line to take for its answer. (The
    // driver's own time-outs: a paced line has gaps between its bytes.)
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript()
                                 .waitFile(sim.goFile(), waitCeilingMs(60000) / 1000.0)
                                 .pace(19200)
                                 .device("nidek_sim", json(R"({"protocol": "lan", "lengths": {"second": 65535}, "linger": 3})"))));
    // The helper leaves the fixture's m_sink in place, so the go file has to be tied to that sink
    // here.
    NidekLAN driver;
    onPty(driver, sim, 14);
    m_sink.goOn(30, sim.goFile());
    EXPECT_EQ(driver.Trace(), -331);
    // Read directly after Trace returns, from the monotonic clock in nanoseconds, so that it can
    // be compared with the times of the simulator's chunks.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 failedAt = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    EXPECT_TRUE(m_sink.has(-210, QStringLiteral("Missing expected data -331"))) << m_sink.lines();
    EXPECT_FALSE(driver.port());
    // The chunks are gathered only after the simulator has ended, so that the list is complete.
    sim.finish();
    qint64 lastSent = 0;
    qsizetype sent = 0;
    // "tx" marks what the simulator sent. The sum covers the earlier, shorter messages as well, so
    // it has to exceed the 1152 bytes of the second message alone.
    for (const SimChunk &chunk : sim.chunks()) {
        if (chunk.dir == QStringLiteral("tx")) {
            lastSent = std::max(lastSent, chunk.t);
            sent += chunk.bytes.size();
        }
    }
    EXPECT_GT(sent, 1152);
    // Together with the byte count this shows that the driver waited for the message to pass: a
    // simulator that stopped early would meet the time condition but not the count.
    EXPECT_LT(lastSent, failedAt);
}

// Event 35 is sent before the length is judged, so the host sees how much arrived even when the
// session then fails.
TEST_F(NidekLanSession, AShortSecondMessageIsReportedBeforeItFails)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startListening(
        SimScript().device("nidek_sim", json(R"({"protocol": "lan", "lengths": {"second": 0}, "linger": 3})"))));
    NidekLAN driver;
    asClient(driver, sim, 14);
    EXPECT_EQ(driver.Trace(), -331);
    // three bytes would be a whole message of length 0, but no record
    EXPECT_TRUE(m_sink.has(35, QStringLiteral("Got 3 / 3 bytes."))) << m_sink.lines();
    // The count of the rejected message stays in BufferLength, so a length above zero does not
    // mean that there is a usable record; ShapeValid and the return code tell that.
    EXPECT_EQ(driver.BufferLength, 3);
    sim.finish();
}

// The got text is that of event 35: bytes received, then bytes announced.
struct Accepted
{
    const char *name;
    const char *options;
    const char *got;
};

// Complete messages the host takes: it checks no trailer byte, and a second
// message of 1,152 bytes is enough even when its header announced more.
TEST_F(NidekLanSession, OddButCompleteMessagesAreAccepted)
{
    // The announced total is the header's length plus 3, so 1300 shows as 1303. Only 1152 of them
    // arrive, and that is enough because the record is already whole.
    const Accepted cases[] = {
        { "trailer FFFFFF", R"({"trailer": "FFFFFF"})", "Got 1152 / 1152 bytes." },
        { "trailer 000000", R"({"trailer": "000000"})", "Got 1152 / 1152 bytes." },
        { "1,152 of 1,303 announced", R"({"lengths": {"second": 1300}})", "Got 1152 / 1303 bytes." },
        { "first message empty", R"({"first_payload": ""})", "Got 1152 / 1152 bytes." },
    };
    for (const Accepted &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        TracerSim sim;
        QJsonObject options = json(c.options);
        options.insert(QStringLiteral("protocol"), QStringLiteral("lan"));
        options.insert(QStringLiteral("linger"), 3);
        ASSERT_TRUE(sim.startListening(SimScript().device("nidek_sim", options)));
        NidekLAN driver;
        asClient(driver, sim, 14);
        driver.HostWindow = &sink;
        EXPECT_EQ(driver.Trace(), 0) << sink.lines();
        EXPECT_TRUE(sink.has(35, QLatin1StringView(c.got))) << sink.lines();
        // Decoding the same ellipse each time shows that the odd trailer, length or empty first
        // message did not shift the record.
        expectTheEllipse(driver);
        sim.finish();
    }
}

TEST_F(NidekLanSession, TestModeIsRefusedWithoutAPort)
{
    NidekLAN driver;
    // The port helpers are not used because each of them selects a real line. prepare sets only
    // the settings, the sink and the type, and port 0 then asks for test mode.
    prepare(driver, 14);
    driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.Trace(), -3);
    // The single event proves that the refusal comes before the start prompt and before a port is
    // opened.
    EXPECT_EQ(m_sink.lines(), "-3 Test modus not supported.\n");
}

// The first byte is awaited without a time limit; Stop ends that wait on a
// serial line and on TCP.
TEST_F(NidekLanSession, StopDuringTheWaitForTheFirstByteEndsTheSession)
{
    // Undoes the fixture's shortening, so that the session is ended by Stop and not by a reduced
    // time-out.
    TracerTiming::setScale(1.0);
    for (const char *line : { "pty", "tcp client" }) {
        SCOPED_TRACE(line);
        RecordingSink sink;
        TracerSim sim;
        NidekLAN driver;
        if (line == std::string("pty")) {
            ASSERT_TRUE(sim.startPty(SimScript().drain(30)));
            onPty(driver, sim, 14);
        } else {
            ASSERT_TRUE(sim.startListening(SimScript().waitClosed(30)));
            asClient(driver, sim, 14);
        }
        driver.HostWindow = &sink;
        int result = 0;
        std::thread worker([&] { result = driver.Trace(); });
        // Event 30 comes just before the wait for the first byte. The pause after it lets the
        // worker enter the read, so that the stop meets a blocked driver.
        while (!sink.has(30, QStringLiteral("Waiting for start of transmision...")))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The flag goes first: the read broken off by ClosePort must find it set to end as
        // -ECANCELED.
        driver.CancelRequested = true;
        driver.ClosePort();
        worker.join();
        EXPECT_EQ(result, -ECANCELED);
        // Unlike a wrong or missing message, a stop at this point is reported as a line error,
        // with the same code in its text as Trace returns.
        EXPECT_TRUE(sink.has(-204, QStringLiteral("Sio Error %1").arg(-ECANCELED))) << sink.lines();
        EXPECT_FALSE(driver.port());
        EXPECT_FALSE(driver.ShapeValid);
    }
}

// Stop while the control's server still waits for the tracer to call: the
// wait ends with no connection, and the session with its first step's code.
TEST_F(NidekLanSession, StopWhileTheServerWaitsForTheTracer)
{
    TracerTiming::setScale(1.0);
    NidekLAN driver;
    // No simulator is started, so nobody calls this port and the driver stays in its wait for a
    // connection.
    asServer(driver, TracerSim::freePort(), 14);
    int result = 0;
    std::thread worker([&] { result = driver.Trace(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This flag is global, unlike CancelRequested, which belongs to the driver. The fixture clears
    // it before and after each test, so the stop does not reach the next session.
    TracerStopWanted() = true;
    driver.CancelRequested = true;
    worker.join();
    // Without a connection no first byte can arrive, so the result is the same -32 as for a wrong
    // first byte. A caller cannot tell the two apart by the code alone.
    EXPECT_EQ(result, -32);
    EXPECT_TRUE(m_sink.has(-210, QStringLiteral("Missing expected data -32"))) << m_sink.lines();
    EXPECT_FALSE(driver.port());
}

} // namespace
