/*
 * Drives WecoTrc's session against a simulated tracer, from opening the port to the decoded shape
 * or the failure code. Here the tracer speaks first: the driver waits for a start byte in up to
 * ten rounds, then reads a header and three data blocks, and posts an event along the way. Most of
 * the tests therefore let the simulator keep quiet briefly so that the driver is ready, and the
 * golden test releases it by a file instead. Failures are checked three ways: Trace's result, the
 * event with the same number, and a closed port without a valid shape.
 */
#include "DriverFixture.h"
#include "TestSupport.h"
#include "WecoTrc.h"

#include <cmath>
#include <thread>

namespace {

using WecoSession = DriverFixture;

// Completes a case's options: a silence given by the caller is kept, while linger is overwritten
// in any case.
QJsonObject weco(const char *options)
{
    QJsonObject o = json(options);
    if (!o.contains(QStringLiteral("silence")))
        o.insert(QStringLiteral("silence"), 0.3); // the host has opened its line by then
    o.insert(QStringLiteral("linger"), 0.5);
    return o;
}

TEST_F(WecoSession, HappyPathIsTheGoldenExchangeAndDeliversTheShape)
{
    // The tracer starts once the driver waits for it; the driver's first
    // wait is long enough for any machine to answer within it, so there is
    // one wait event. (The waits end when the byte comes: no time is lost.)
    TracerTiming::setScale(1.0);
    TracerSim sim;
    // The ceiling is computed in milliseconds and waitFile takes seconds, hence the division by
    // 1000.0, which also keeps the fraction.
    ASSERT_TRUE(sim.startPty(SimScript()
                                 .waitFile(sim.goFile(), waitCeilingMs(60000) / 1000.0)
                                 .device("weco_sim", weco(R"({"silence": 0})"))));
    WecoTrc driver;
    onPty(driver, sim, 50);
    // Ties the first wait event, 30, to the file the simulator is waiting for. It has to be set
    // before Trace, or the event could pass unnoticed and the tracer would not start.
    m_sink.goOn(30, sim.goFile());
    EXPECT_EQ(driver.Trace(), 0) << m_sink.lines();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    const QString diff = compareWithGolden(sim.transcript(), QStringLiteral("tracer/weco.golden"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_EQ(m_sink.lines(),
        "5 Opening serial port.\n8 Please start tracing.\n"
        "30 Waiting for start of transmision ( 1/10).\n40 Start of transmision.\n"
        "99 Datablock received.\n99 Datablock received.\n99 Datablock received.\n"
        "9 Data successfully received.\n");
    // A header of 25 bytes, with the start byte CR at offset 0, and three blocks of 300.
    EXPECT_EQ(driver.BufferLength, 925);
    EXPECT_FALSE(driver.port());

    TraceShape shape;
    shape.clear();
    ASSERT_EQ(driver.GetShape(&shape), 0);
    EXPECT_EQ(shape.sidesPresent, 3);
    EXPECT_EQ(shape.traceType, 0);
    EXPECT_EQ(shape.tracerType, 50);
    EXPECT_EQ(shape.radiusCount, 1000);
    EXPECT_FLOAT_EQ(shape.hboxRight, 50.0f);
    EXPECT_FLOAT_EQ(shape.vboxLeft, 36.0f);
    EXPECT_FLOAT_EQ(shape.dbl, 18.0f);
    EXPECT_FLOAT_EQ(shape.circRight, 136.0f);
}

struct Broken
{
    const char *name;
    const char *options;
    int code;
};

TEST_F(WecoSession, MalformedTracerInputFailsWithTheStepsCode)
{
    // The codes follow the order of reading: -32 for the start byte, -33 for a header that is too
    // short, -34 for one with the wrong content, -35 to -37 for blocks 0 to 2. In the flood the
    // first CR passes as start byte, so it is the header's byte 3, another CR instead of 2, that
    // fails. The short header is right up to byte 3, which leaves its length as the reason.
    const Broken cases[] = {
        { "start byte not CR", R"({"fields": {"0": "A"}})", -32 },
        { "header byte 3 not 2", R"({"fields": {"3": "3"}})", -34 },
        { "a flood of CR before the header",
            R"({"prefix": "0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D"})", -34 },
        { "header short", R"({"record": "0D574532303030"})", -33 },
        { "block 0 short by one", R"({"blocks": {"0": 299}})", -35 },
        { "block 1 short by one", R"({"blocks": {"1": 299}})", -36 },
        { "block 2 short by one", R"({"blocks": {"2": 299}})", -37 },
        { "block 1 missing", R"({"blocks": {"1": 0}})", -36 },
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        TracerSim sim;
        ASSERT_TRUE(sim.startPty(SimScript().device("weco_sim", weco(c.options))));
        WecoTrc driver;
        onPty(driver, sim, 50);
        driver.HostWindow = &sink;
        EXPECT_EQ(driver.Trace(), c.code) << sink.lines();
        EXPECT_TRUE(sink.has(c.code, QStringLiteral("Missing expected data %1").arg(c.code))) << sink.lines();
        EXPECT_FALSE(driver.ShapeValid);
        EXPECT_FALSE(driver.port());
        TraceShape shape;
        shape.clear();
        EXPECT_EQ(driver.GetShape(&shape), -99);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    }
}

// The tracer's own error field: 0 and 26 mean none; any other number is
// reported by its own event, then as the session's failure.
TEST_F(WecoSession, TheTracersErrorField)
{
    struct Case
    {
        const char *field;
        // The number is added to 1000 and negated, which keeps it apart from the session's own
        // codes: 12 gives -1012 and -12 gives -988. Blanks before or after the digits do not
        // matter.
        int result;
    } cases[] = { { "  26", 0 }, { "   0", 0 }, { "0026", 0 }, { "0012", -1012 }, { " -12", -988 }, { "7   ", -1007 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        RecordingSink sink;
        TracerSim sim;
        QJsonObject options = weco("{}");
        options.insert(QStringLiteral("error"), QLatin1StringView(c.field));
        ASSERT_TRUE(sim.startPty(SimScript().device("weco_sim", options)));
        WecoTrc driver;
        onPty(driver, sim, 50);
        driver.HostWindow = &sink;
        EXPECT_EQ(driver.Trace(), c.result) << sink.lines();
        // The error is judged once the whole record is in, so the length is the full 925 even when
        // the session fails.
        EXPECT_EQ(driver.BufferLength, 925);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString(); // the record was acknowledged either way
        if (c.result == 0) {
            EXPECT_TRUE(driver.ShapeValid);
            continue;
        }
        EXPECT_FALSE(driver.ShapeValid);
        const std::vector<Event> events = sink.events();
        // Guards the two accesses counted from the end of the list; ASSERT leaves the test before
        // they could reach outside it.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].number, c.result);
        // Takes the tracer's number back out of the result: -(-1012) - 1000 = 12, printed as 0012;
        // -988 gives -12, printed as -012 because the sign uses one of the four places.
        EXPECT_EQ(events[events.size() - 2].text, QString::asprintf("Tracer reports error : %04d", -c.result - 1000));
        EXPECT_EQ(events.back().number, c.result);
        EXPECT_EQ(events.back().text, QStringLiteral("Missing expected data %1").arg(c.result));
    }
}

// Complete records with odd content are taken as they are.
TEST_F(WecoSession, OddButCompleteRecordsAreAccepted)
{
    // The rows bring flag words with lower-case letters, samples that are no hexadecimal digits,
    // and three bytes beyond the record's end. The session checks start byte, header and length,
    // and leaves the fields to GetShape, which has to cope with them.
    for (const char *options : { R"({"fields": {"157": "0a3d", "536": "0a3d"}})",
             R"({"fields": {"163": "zz", "907": "xy12"}})", R"({"extra": "0D0D0D"})" }) {
        SCOPED_TRACE(options);
        TracerSim sim;
        ASSERT_TRUE(sim.startPty(SimScript().device("weco_sim", weco(options))));
        WecoTrc driver;
        onPty(driver, sim, 50);
        EXPECT_EQ(driver.Trace(), 0);
        TraceShape shape;
        shape.clear();
        ASSERT_EQ(driver.GetShape(&shape), 0);
        // 100000 hundredths are one metre: far beyond any frame, but low enough to catch an
        // overflowed or wrapped radius.
        for (int i = 0; i < 1000; ++i)
            ASSERT_LT(std::abs(shape.rightRadii[i]), 100000) << i;
        for (float v : { shape.fcrvRight, shape.fcrvLeft, shape.circRight, shape.dbl })
            EXPECT_TRUE(std::isfinite(v));
        sim.finish();
    }
}

TEST_F(WecoSession, ASilentTracerEndsAfterTenWaits)
{
    // At full scale a wait is 12 s, so ten would take two minutes; here they end after 1.2 s, well
    // within the drain of 4.
    TracerTiming::setScale(0.01); // ten waits of 120 ms
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().drain(4)));
    WecoTrc driver;
    onPty(driver, sim, 50);
    EXPECT_EQ(driver.Trace(), -31);
    std::string expected = "5 Opening serial port.\n8 Please start tracing.\n";
    // Event numbers run from 30 to 39 while the text counts from 1, padded to two places: " 1/10"
    // up to "10/10". The failure is -31 whichever round was last, and the sign separates it from
    // the event 31 of the second wait.
    for (int i = 0; i < 10; ++i)
        expected.append(std::to_string(30 + i))
            .append(QString::asprintf(" Waiting for start of transmision (%2d/10).\n", i + 1).toStdString());
    expected += "-31 Missing expected data -31\n";
    EXPECT_EQ(m_sink.lines(), expected);
    EXPECT_FALSE(driver.port());
}

TEST_F(WecoSession, TestModeIsRefusedWithoutAPort)
{
    WecoTrc driver;
    // prepare attaches no simulator, so the -3 has to come before the opening of a port is
    // announced.
    prepare(driver, 50);
    driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.Trace(), -3);
    EXPECT_EQ(m_sink.lines(), "-3 Test modus not supported.\n");
}

TEST_F(WecoSession, StopDuringTheWaitForTheStartByteEndsTheSession)
{
    // A wait now lasts 12 s, so the stop falls into the first one with room to spare, and the
    // drain of 30 keeps the simulator quiet for longer than that.
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().drain(30)));
    WecoTrc driver;
    onPty(driver, sim, 50);
    int result = 0;
    std::thread worker([&] { result = driver.Trace(); });
    while (!m_sink.has(30, QStringLiteral("Waiting for start of transmision ( 1/10).")))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // the stop comes while the first wait runs (or just before its read,
    // which the cancelled port then refuses)
    driver.CancelRequested = true;
    driver.ClosePort();
    // join comes before the checks: it makes the worker's result visible here and ensures that no
    // further event is on its way.
    worker.join();
    EXPECT_EQ(result, -ECANCELED);
    EXPECT_TRUE(m_sink.has(-ECANCELED, QStringLiteral("Sio Error %1").arg(-ECANCELED))) << m_sink.lines();
    // the stopped wait was the first of ten
    EXPECT_FALSE(m_sink.has(31, QStringLiteral("Waiting for start of transmision ( 2/10).")));
    EXPECT_FALSE(driver.port());
}

} // namespace
