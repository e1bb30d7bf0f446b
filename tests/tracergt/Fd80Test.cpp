/*
 * Checks FD80Trc by running whole sessions against a simulated tracer and comparing what comes out
 * with what was configured. runFd80 builds a fresh driver, simulator and sink for one
 * configuration, runs the session and gathers result, events, shape and simulator output in an
 * Outcome. The table tests loop over configurations and read only that Outcome, at reduced waits,
 * while the golden test runs at full scale. The last two tests need no simulator: the refusal of
 * test mode and the factory.
 */
#include "DeviceSession.h"
#include "Fd80Trc.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Module = u"fd80_device.py"_s;

// extra is taken by value and passes further keys through, such as "circ" or "hbox"; a "shape" or
// "heights" in it is overwritten here. A heightDelta of 300 counts as a height difference of 3 mm
// in the tilt checks below.
QJsonObject side(const QJsonObject &shape, int heightDelta = 0, QJsonObject extra = {})
{
    extra.insert("shape"_L1, shape);
    extra.insert("heights"_L1, QJsonObject{{"start"_L1, 1500}, {"delta"_L1, heightDelta}});
    return extra;
}

// The initial result, getShape and portOpen differ from what a successful session yields, so a run
// that ends before the driver starts cannot pass for a success.
struct Outcome
{
    int result = 1;
    std::vector<Event> events;
    int bufferLength = -1;
    bool shapeValid = true;
    bool portOpen = true;
    int getShape = 1;
    std::unique_ptr<TraceShape> shape = std::make_unique<TraceShape>();
    QByteArray transcript;
    int simExit = -1;
    QString simErrors;
};

Outcome runFd80(const QJsonObject &config, double scale, const QString &folder)
{
    Outcome o;
    FD80Trc driver;
    driver.TracerTyp = 90;
    TracerSim sim;
    RecordingSink sink;
    TracerTiming::setScale(scale);
    if (!sim.startPty(DeviceScenario(Module, config))) {
        ADD_FAILURE() << "no simulator";
        return o;
    }
    driver.Settings = TracerSettings::load(folder);
    driver.Settings.setComDevice(1, sim.hostDevice());
    driver.HostWindow = &sink;
    driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
    o.result = driver.Trace();
    // The simulator has to finish first, so that its exit code, errors and transcript describe the
    // whole exchange.
    sim.finish();
    o.simExit = sim.exitCode();
    o.simErrors = sim.errors();
    o.transcript = sim.transcript();
    o.events = sink.events();
    o.bufferLength = driver.BufferLength;
    o.shapeValid = driver.ShapeValid;
    o.portOpen = bool(driver.port());
    o.shape->clear();
    o.getShape = driver.GetShape(o.shape.get());
    return o;
}

class Fd80SessionTest : public DeviceSessionTest
{
};

TEST_F(Fd80SessionTest, RecordGivesTheGoldenExchangeAndEveryEvent)
{
    const QJsonObject config{{"right"_L1, side(ellipse(2600, 1800), 300)}, {"left"_L1, side(circle(2400), -200)}};
    const Outcome o = runFd80(config, 1.0, m_dir.path());
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.simExit, 0) << o.simErrors.toStdString();
    const QString golden = compareWithGolden(o.transcript, u"tracer/fd80-record.golden"_s);
    EXPECT_TRUE(golden.isEmpty()) << golden.toStdString();
    const std::vector<Event> expected = {{5, u"Opening serial port."_s}, {10, u"Sending INI command."_s},
        {30, u"Reading responds."_s}, {11, u"Sending read-command."_s}, {31, u"Reading tracer data."_s},
        {9, u"Data successfully received."_s}};
    EXPECT_EQ(o.events, expected);
    EXPECT_EQ(o.bufferLength, FD80Trc::RecordSize);
    EXPECT_TRUE(o.shapeValid);
    EXPECT_FALSE(o.portOpen);
}

// The radii within two hundredths of the sent shapes at 360°·j/400, the box,
// bridge and circumference as sent, the tilt from the height series.
TEST_F(Fd80SessionTest, ShapesComeBackBackwardsThroughTheRecord)
{
    struct Case
    {
        const char *name;
        QJsonObject right;
        QJsonObject left;
        int rightDelta;
        int leftDelta;
    };
    const Case cases[] = {
        {"circles", circle(2500), circle(2500), 0, 0},
        {"ellipse and circle", ellipse(2600, 1800), circle(2300), 400, -300},
        {"two ellipses", ellipse(3000, 1500), ellipse(2200, 2100), -250, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runFd80(QJsonObject{{"right"_L1, side(c.right, c.rightDelta)},
                                      {"left"_L1, side(c.left, c.leftDelta)}, {"dbl"_L1, 1850}},
            0.2, m_dir.path());
        ASSERT_EQ(o.result, 0);
        ASSERT_EQ(o.getShape, 0);
        const TraceShape &s = *o.shape;
        EXPECT_EQ(s.radiusCount, 400);
        EXPECT_EQ(s.zCount, 0);
        EXPECT_EQ(s.tracerType, 90);
        EXPECT_EQ(s.traceType, 0);
        for (int j = 0; j < 400; ++j) {
            // The 400 radii are 0.9 degrees apart, so index 0 lies on the horizontal axis and
            // index 100 on the vertical one.
            const double angle = 2 * M_PI * j / 400;
            ASSERT_NEAR(s.rightRadii[j], radiusOf(c.right, angle), 1.0) << j;
            ASSERT_NEAR(s.leftRadii[j], radiusOf(c.left, angle), 1.0) << j;
        }
        // Slot k starts at 400 * k / 128 rounded up: for k = 1 that is 527 / 128 = 4, since radius
        // 3 still maps to slot 0 (3 * 128 / 400 = 0.96) and radius 4 to slot 1 (1.28).
        for (int k = 0; k < 128; ++k) // the first radius falling into the slot
            EXPECT_EQ(s.right128[k], s.rightRadii[(400 * k + 127) / 128]) << k;
        // Radii are hundredths of a millimetre and the box spans two of them: ellipse(2600, 1800)
        // has radius 2600 at angle 0, a width of 52 mm, and 1800 at 90 degrees, a height of 36 mm.
        const double hboxRight = 2 * radiusOf(c.right, 0) / 100, hboxLeft = 2 * radiusOf(c.left, 0) / 100;
        EXPECT_NEAR(s.hboxRight, hboxRight, 0.005);
        EXPECT_NEAR(s.vboxRight, 2 * radiusOf(c.right, M_PI / 2) / 100, 0.005);
        EXPECT_NEAR(s.hboxLeft, hboxLeft, 0.005);
        EXPECT_NEAR(s.vboxLeft, 2 * radiusOf(c.left, M_PI / 2) / 100, 0.005);
        EXPECT_FLOAT_EQ(s.dbl, 18.5f);
        // the simulator sends the shape's perimeter: within a hundredth of a mm
        // of the rounding of c
        EXPECT_GT(s.circRight, 2 * M_PI * 15 - 0.01);
        // The tilt is the angle of the height difference over the box width: 400 on the 52 mm wide
        // ellipse is atan2(4, 52), about 4.40 degrees. The left side counts the other way round,
        // so its -300 over 46 mm gives +3.73.
        EXPECT_NEAR(s.ztiltRight, std::atan2(c.rightDelta / 100.0, hboxRight) * 180 / M_PI, 1e-3);
        EXPECT_NEAR(s.ztiltLeft, std::atan2(-c.leftDelta / 100.0, hboxLeft) * 180 / M_PI, 1e-3);
        EXPECT_EQ(s.fcrvRight, 0.0f);
        EXPECT_EQ(s.fcrvLeft, 0.0f);
        EXPECT_EQ(s.sidesPresent, 3);
    }
}

TEST_F(Fd80SessionTest, EdgeCases)
{
    struct Case
    {
        const char *name;
        QJsonObject config;
        std::function<void(const TraceShape &)> check;
    };
    const Case cases[] = {
        {"trace code 1 is a pattern", {{"trace_code"_L1, 1}}, [](const TraceShape &s) { EXPECT_EQ(s.traceType, 1); }},
        {"trace code 2 is none", {{"trace_code"_L1, 2}}, [](const TraceShape &s) { EXPECT_EQ(s.traceType, 9); }},
        {"circumferences 0 and 4775",
            {{"right"_L1, side(circle(2500), 0, {{"circ"_L1, 0}})}, {"left"_L1, side(circle(2500), 0, {{"circ"_L1, 4775}})}},
            [](const TraceShape &s) {
                // A right value of 0 takes the right side out and leaves 2. The sent value is
                // multiplied by pi / 100, so 4775 becomes 150.01 mm.
                EXPECT_EQ(s.sidesPresent, 2);
                EXPECT_EQ(s.circRight, 0.0f);
                EXPECT_NEAR(s.circLeft, 150.01, 0.005);
                EXPECT_FLOAT_EQ(s.circLeft, float(4775 * 3.1415926538 / 100));
            }},
        {"right circumference above 1 mm",
            {{"right"_L1, side(circle(2500), 0, {{"circ"_L1, 32}})}, {"left"_L1, side(circle(2500), 0, {{"circ"_L1, 0}})}},
            [](const TraceShape &s) { EXPECT_EQ(s.sidesPresent, 3); }},
        {"right circumference just below 1 mm, left 0",
            {{"right"_L1, side(circle(2500), 0, {{"circ"_L1, 31}})}, {"left"_L1, side(circle(2500), 0, {{"circ"_L1, 0}})}},
            [](const TraceShape &s) {
                // The limit applies after the conversion: 31 gives 0.974 mm and counts as no side,
                // while 32 in the case above gives 1.005 mm and yields 3, even with the left value
                // at 0.
                EXPECT_EQ(s.sidesPresent, 0);
                EXPECT_EQ(s.rightRadii[0], 2500); // the radii are still delivered
            }},
        {"equal heights give no tilt",
            {{"right"_L1, side(ellipse(2600, 1800), 0)}, {"left"_L1, side(circle(2500), 0)}},
            [](const TraceShape &s) {
                EXPECT_EQ(s.ztiltRight, 0.0f);
                EXPECT_EQ(s.ztiltLeft, 0.0f);
            }},
        {"no box and no height difference",
            {{"right"_L1, side(circle(2500), 0, {{"hbox"_L1, 0}})}},
            [](const TraceShape &s) {
                EXPECT_EQ(s.hboxRight, 0.0f);
                // With neither width nor difference the tilt is 0, as atan2(0, 0) gives, and not
                // an undefined quotient; the next case, atan2(3, 0), gives 90 degrees.
                EXPECT_EQ(s.ztiltRight, 0.0f);
            }},
        {"no box with a height difference",
            {{"right"_L1, side(circle(2500), 300, {{"hbox"_L1, 0}})}},
            [](const TraceShape &s) { EXPECT_FLOAT_EQ(s.ztiltRight, 90.0f); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runFd80(c.config, 0.2, m_dir.path());
        ASSERT_EQ(o.result, 0);
        ASSERT_EQ(o.getShape, 0);
        c.check(*o.shape);
    }
}

TEST_F(Fd80SessionTest, MalformedDeviceInput)
{
    struct Case
    {
        const char *name;
        QJsonObject config;
        int result;
        int bufferLength;
    };
    // A short record is reported as -9010, and bufferLength tells how much of it arrived; a
    // missing or short answer before the record gives -30 with nothing in the buffer.
    const Case cases[] = {
        {"record of 1,696 bytes", {{"record_length"_L1, 1696}}, -9010, 1696},
        {"no record", {{"record_length"_L1, 0}}, -9010, 0},
        {"one byte of a record", {{"record_length"_L1, 1}}, -9010, 1},
        {"silent tracer", {{"answer_length"_L1, 0}}, -30, 0},
        {"answer short by one byte", {{"answer_length"_L1, 16}}, -30, 0},
        // a longer record: the first 1,697 bytes are the record, the rest is
        // left on the line
        {"record of 1,698 bytes", {{"record_length"_L1, 1698}}, 0, 1697},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runFd80(c.config, 0.1, m_dir.path());
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.bufferLength, c.bufferLength);
        EXPECT_FALSE(o.portOpen);
        if (c.result == 0) {
            EXPECT_TRUE(o.shapeValid);
            EXPECT_EQ(o.getShape, 0);
            continue;
        }
        ASSERT_FALSE(o.events.empty());
        EXPECT_EQ(o.events.back(), (Event{c.result, u"Missing expected data %1"_s.arg(c.result)}));
        EXPECT_FALSE(o.shapeValid);
        EXPECT_EQ(o.getShape, -99);
    }
}

TEST_F(Fd80SessionTest, TestModeReportsMinus3AndReturnsMinus1001)
{
    FD80Trc driver;
    driver.HostWindow = &m_sink;
    // Port number 0 selects test mode. The event carries -3 while Trace returns -1001, so the two
    // codes differ here.
    driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.Trace(), -1001);
    EXPECT_EQ(m_sink.events(), (std::vector<Event>{{-3, u"Test modus not supported."_s}}));
    EXPECT_FALSE(driver.ShapeValid);
    EXPECT_FALSE(driver.port());
}

TEST(Fd80CreateTest, CreatesTheDriverForItsType)
{
    const auto driver = CreateFd80Tracer(90);
    // The factory hands out a base class pointer, so the cast is what shows which driver was made.
    ASSERT_TRUE(dynamic_cast<FD80Trc *>(driver.get()));
    EXPECT_EQ(driver->TracerTyp, 90);
}

} // namespace
