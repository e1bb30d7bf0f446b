/*
 * Runs NidekTrc's serial session from end to end against a simulated tracer on a pseudo-terminal
 * and checks the bytes exchanged, the events posted, the result code and the decoded shape. A
 * usual test scripts and starts the simulator, attaches the driver with onPty, calls Trace and
 * then asks GetShape for the outline. Codes tie events and results together: the wait for the
 * answer to ENQ is announced as 30, and its failure comes back as -30. One stop test runs Trace on
 * a second thread, because ClosePort has to be called while Trace blocks in a read.
 */
#include "DriverFixture.h"
#include "NidekTrc.h"

#include <cmath>
#include <thread>

namespace {

// Each serial step waits five seconds for the tracer's answer: shortened
// five-fold, the wait still gives the simulator a second on a busy machine.
class NidekSerialSession : public DriverFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the scale set after it is the one in force when a test
        // body starts.
        DriverFixture::SetUp();
        TracerTiming::setScale(0.2);
    }
};

// Distance from the centre to the ellipse in the given direction, with half-axis a at angle 0 and
// b a quarter turn on: 2500 and 1800 give 2500 * 1800 / 1800 = 2500 at 0 and 1800 at 90 degrees.
// The result keeps the unit of a and b.
double ellipseRadius(double a, double b, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return a * b / std::sqrt((b * c) * (b * c) + (a * s) * (a * s));
}

TEST_F(NidekSerialSession, HappyPathIsTheGoldenExchangeAndDeliversTheShape)
{
    TracerSim sim;
    ASSERT_TRUE(
        sim.startPty(SimScript().device("nidek_sim", json(R"({"protocol": "serial", "tilt": 42, "fcrv": 45})"))));
    NidekTrc driver;
    onPty(driver, sim, 10);
    EXPECT_EQ(driver.Trace(), 0) << m_sink.lines();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    const QString diff = compareWithGolden(sim.transcript(), QStringLiteral("tracer/nidek-serial.golden"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();

    std::string expected
        = "5 Opening serial port.\n10 Sending enquiry.\n30 Waiting for answer.\n11 Sending read-command.\n"
          "31 Waiting for answer.\n12 Sending EOT.\n32 Waiting for answer.\n33 Waiting for answer.\n"
          "13 Sending ACK.\n";
    // The nine blocks are announced as 34 to 42, while their ACK numbers restart at 10 and run to
    // 18. Number 10 therefore belongs to the enquiry as well as to the first block's ACK, and an
    // event is identified by number and text together.
    for (int i = 0; i < 9; ++i)
        expected += std::to_string(34 + i) + " Read data.\n" + std::to_string(10 + i) + " Sending ACK.\n";
    expected += "9 Data successfully received.\n";
    EXPECT_EQ(m_sink.lines(), expected);
    // Nine blocks of 128 bytes; status, trailers and other hand-shake bytes are not counted.
    EXPECT_EQ(driver.BufferLength, 1152);
    EXPECT_TRUE(driver.ShapeValid);
    EXPECT_FALSE(driver.port());

    TraceShape shape;
    shape.clear();
    ASSERT_EQ(driver.GetShape(&shape), 0);
    EXPECT_EQ(shape.radiusCount, 1000);
    EXPECT_EQ(shape.tracerType, 10);
    EXPECT_EQ(shape.traceType, 0);
    EXPECT_EQ(shape.sidesPresent, 3);
    // The step of 37 gives 28 points spread unevenly over the whole turn. Right point 37 is
    // compared with left point 1463 % 1000 = 463.
    for (int i = 0; i < 1000; i += 37) {
        const double r = ellipseRadius(2500, 1800, i * 6.283185307179586 / 1000);
        EXPECT_NEAR(shape.rightRadii[i], r, 1.0) << i;
        // mirrored: point 0 of the left side lies at 180 degrees
        EXPECT_EQ(shape.leftRadii[(1500 - i) % 1000], shape.rightRadii[i]) << i;
    }
    // Boxes are in millimetres while radii are in hundredths: twice 2500 makes 50.0, twice 1800
    // makes 36.0.
    EXPECT_NEAR(shape.hboxRight, 50.0, 0.05);
    EXPECT_NEAR(shape.vboxRight, 36.0, 0.05);
    EXPECT_NEAR(shape.dbl, 18.0, 0.05);
    // The options 42 and 45 given to the simulator are tenths, hence 4.2 and 4.5.
    EXPECT_NEAR(shape.ztiltRight, 4.2, 1e-5);
    EXPECT_NEAR(shape.fcrvLeft, 4.5, 1e-5);
    EXPECT_NEAR(shape.circRight, 135.98, 0.05); // the ellipse's perimeter
}

struct Broken
{
    const char *name;
    const char *options; // of the simulated tracer
    // Expected result of Trace, which is also the number of the failure event.
    int code;
    // Bytes kept when the session broke off. Whole blocks count; a block that arrives short adds
    // nothing.
    int bufferLength;
};

// Every failing step: its code as result and as event, no shape, the port
// closed.
TEST_F(NidekSerialSession, MalformedTracerInputFailsWithTheStepsCode)
{
    // Block i fails as -(34 + i), so a short block 3 gives -37 with 3 * 128 = 384 bytes kept. A
    // missing byte after block 2 gives the same pair, because that wait fails under the number of
    // the following block. The closing byte comes after all nine blocks, so its absence leaves
    // 1152 bytes and still no valid shape.
    const Broken cases[] = {
        { "NAK to ENQ", R"({"answers": {"enq": "15"}})", -30, 0 },
        { "letter in place of ACK to ENQ", R"({"answers": {"enq": "41"}})", -30, 0 },
        { "two bytes, the first not ACK", R"({"answers": {"enq": "0006"}})", -30, 0 },
        { "NAK to the read command", R"({"answers": {"command": "15"}})", -31, 0 },
        { "ACK in place of ENQ after EOT", R"({"answers": {"eot": "06"}})", -32, 0 },
        { "status second byte not 0", R"({"answers": {"status": "0101000000"}})", -33, 0 },
        { "status short", R"({"answers": {"status": "0100"}})", -33, 0 },
        { "block 3 brings 100 bytes", R"({"blocks": {"3": 100}})", -37, 384 },
        { "block 0 a byte short, then silence", R"({"blocks": {"0": 127}})", -34, 0 },
        { "block 8 a byte short, then silence", R"({"blocks": {"8": 127}})", -42, 1024 },
        { "no byte after block 2", R"({"trailer": {"2": ""}})", -37, 384 },
        { "no closing byte", R"({"closing": ""})", -44, 1152 },
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        TracerSim sim;
        QJsonObject options = json(c.options);
        options.insert(QStringLiteral("protocol"), QStringLiteral("serial"));
        options.insert(QStringLiteral("linger"), 0.5);
        ASSERT_TRUE(sim.startPty(SimScript().device("nidek_sim", options)));
        NidekTrc driver;
        onPty(driver, sim, 52);
        // Set after onPty, so that this case's events land in its own sink and a code posted by an
        // earlier case cannot satisfy the check.
        driver.HostWindow = &sink;
        EXPECT_EQ(driver.Trace(), c.code) << sink.lines();
        EXPECT_TRUE(sink.has(c.code, QStringLiteral("Missing expected data %1").arg(c.code))) << sink.lines();
        EXPECT_FALSE(sink.has(9, QStringLiteral("Data successfully received.")));
        EXPECT_EQ(driver.BufferLength, c.bufferLength);
        EXPECT_FALSE(driver.ShapeValid);
        EXPECT_FALSE(driver.port());
        TraceShape shape;
        shape.clear();
        // A marker value: a refused GetShape must leave the caller's shape untouched, not half
        // filled or cleared.
        shape.radiusCount = 77;
        EXPECT_EQ(driver.GetShape(&shape), -99);
        EXPECT_EQ(shape.radiusCount, 77);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString() << sim.transcript().toStdString();
    }
}

// Block i one byte short: its trailer completes the 128 bytes, and the
// byte after the block is then missing.
TEST_F(NidekSerialSession, EachBlockShortByOneFailsOnTheMissingTrailer)
{
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        RecordingSink sink;
        TracerSim sim;
        QJsonObject options { { QStringLiteral("protocol"), QStringLiteral("serial") },
            { QStringLiteral("linger"), 0.5 } };
        options.insert(QStringLiteral("blocks"), QJsonObject { { QString::number(i), 127 } });
        options.insert(QStringLiteral("trailer_after_short"), true);
        ASSERT_TRUE(sim.startPty(SimScript().device("nidek_sim", options)));
        NidekTrc driver;
        onPty(driver, sim, 10);
        driver.HostWindow = &sink;
        // For i = 0 the 127 bytes and the trailer make up 128, the wait for the trailer then fails
        // with -35, and 128 bytes are kept. For i = 8 it is -43 with 1152. The completed block
        // counts although its last byte is really the trailer.
        EXPECT_EQ(driver.Trace(), -(35 + i)) << sink.lines();
        EXPECT_EQ(driver.BufferLength, 128 * (i + 1));
        EXPECT_FALSE(driver.ShapeValid);
        EXPECT_FALSE(driver.port());
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    }
}

// Bytes after a block shift what follows, but the hand-shakes still line up:
// the session completes and the odd record decodes to finite values.
TEST_F(NidekSerialSession, ExtraBytesAfterABlockStillCompleteTheSession)
{
    for (const char *extra : { "FF", "0606", "00000000" }) {
        SCOPED_TRACE(extra);
        TracerSim sim;
        QJsonObject options { { QStringLiteral("protocol"), QStringLiteral("serial") },
            { QStringLiteral("linger"), 1 } };
        options.insert(QStringLiteral("extra"), QJsonObject { { QStringLiteral("4"), QLatin1StringView(extra) } });
        ASSERT_TRUE(sim.startPty(SimScript().device("nidek_sim", options)));
        NidekTrc driver;
        onPty(driver, sim, 10);
        EXPECT_EQ(driver.Trace(), 0);
        TraceShape shape;
        shape.clear();
        ASSERT_EQ(driver.GetShape(&shape), 0);
        // With the record displaced there are no known values to compare with; what remains to
        // check is that no division by an odd field yields infinity or NaN.
        for (float v : { shape.hboxRight, shape.vboxRight, shape.dbl, shape.circRight, shape.hboxLeft })
            EXPECT_TRUE(std::isfinite(v));
        sim.finish();
    }
}

TEST_F(NidekSerialSession, ASilentTracerEndsAfterTheFirstWait)
{
    TracerSim sim;
    // The simulator has to stay on the line longer than the driver waits: 5 s at scale 0.2 is 1 s,
    // against a drain of 3.
    ASSERT_TRUE(sim.startPty(SimScript().drain(3)));
    NidekTrc driver;
    onPty(driver, sim, 20);
    EXPECT_EQ(driver.Trace(), -30);
    EXPECT_EQ(m_sink.lines(),
        "5 Opening serial port.\n10 Sending enquiry.\n30 Waiting for answer.\n"
        "-30 Missing expected data -30\n");
}

TEST_F(NidekSerialSession, TestModeIsRefusedWithoutAPort)
{
    NidekTrc driver;
    // No simulator is attached: the refusal has to come before the event "5 Opening serial port.",
    // which is why the sink holds a single line.
    prepare(driver, 10);
    driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.Trace(), -3);
    EXPECT_EQ(m_sink.lines(), "-3 Test modus not supported.\n");
}

// Stop during the longest wait (the answer to ENQ, 5 s): the port's cancel
// ends the read at once, reported as a port error; the wait's own time-out
// (-30) never comes.
TEST_F(NidekSerialSession, StopDuringTheAnswerWaitEndsTheSession)
{
    // Undoes the fixture's shortening. The wait lasts its full 5 s, long enough for the stop to
    // fall inside it, and the drain of 8 outlasts it.
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().drain(8)));
    NidekTrc driver;
    onPty(driver, sim, 10);
    int result = 0;
    std::thread worker([&] { result = driver.Trace(); });
    while (!m_sink.has(30, QStringLiteral("Waiting for answer.")))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The event is posted before the read begins; the pause lets the worker get from the one into
    // the other, so that ClosePort meets a blocked read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The flag is set before the port is closed, so a worker woken by the close already finds the
    // stop requested.
    driver.CancelRequested = true;
    driver.ClosePort();
    worker.join();
    // The plain int may be read here because join has ended the thread that wrote it. The code is
    // that of the cancelled read, not the -99 of a stop seen between steps.
    EXPECT_EQ(result, -ECANCELED);
    EXPECT_TRUE(m_sink.has(-ECANCELED, QStringLiteral("Sio Error %1").arg(-ECANCELED))) << m_sink.lines();
    EXPECT_FALSE(driver.ShapeValid);
    EXPECT_FALSE(driver.port());
}

// Stop between two steps: the session sees CancelRequested and ends with the
// cancel text.
TEST_F(NidekSerialSession, CancelSeenBetweenStepsEndsWithTheCancelText)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().device("nidek_sim", json(R"({"protocol": "serial", "linger": 1})"))));
    NidekTrc driver;
    onPty(driver, sim, 10);
    // Raised before Trace is called, so the outcome does not depend on timing; it also shows that
    // Trace does not clear a stop requested before it starts.
    driver.CancelRequested = true;
    EXPECT_EQ(driver.Trace(), -99);
    EXPECT_TRUE(m_sink.has(-99, QStringLiteral("Receive thread cancled"))) << m_sink.lines();
    EXPECT_FALSE(driver.port());
}

} // namespace
