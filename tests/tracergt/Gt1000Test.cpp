/*
 * Exercises GT1000 over complete sessions with a simulated tracer: clear, information, the
 * operator's key, start, side blocks and a footer. block and twoBlocks describe what the simulator
 * sends, and the expected shapes are computed from those same parameters. The fixture's session
 * runs one dialogue on the member driver; the table tests instead create driver and simulator anew
 * for each entry. Failing sessions are checked for their code, an invalid shape and a closed port,
 * and one test cancels a waiting driver from a second thread.
 */
#include "DeviceSession.h"
#include "Gt1000.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>

#include <cmath>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Module = u"gt1000_device.py"_s;

// The perimeter of the shape in millimetres, finely sampled.
double perimeterOf(const QJsonObject &shape)
{
    const int n = 20000;
    double sum = 0;
    // Sums the chords between neighbouring points; the last one ends at 2 * pi and closes the
    // outline. For circle(2500) this comes to 157.08 after the division by 100.
    for (int i = 0; i < n; ++i) {
        const double t0 = 2 * M_PI * i / n, t1 = 2 * M_PI * (i + 1) / n;
        sum += std::hypot(radiusOf(shape, t1) * std::cos(t1) - radiusOf(shape, t0) * std::cos(t0),
            radiusOf(shape, t1) * std::sin(t1) - radiusOf(shape, t0) * std::sin(t0));
    }
    return sum / 100;
}

// count is the number the block announces, not how often it is sent: a session of three blocks
// needs block(3, ...) three times. fcrv and tilt are hundredths, so the defaults 450 and 300 are
// expected back as 4.5 and 3.0.
QJsonObject block(int count, const char *side, const QJsonObject &shape, int distance = 2000, int fcrv = 450,
    int tilt = 300)
{
    return {{"count"_L1, count}, {"side"_L1, QLatin1StringView(side)}, {"shape"_L1, shape}, {"distance"_L1, distance},
        {"fcrv"_L1, fcrv}, {"tilt"_L1, tilt}};
}

// The left block differs from the right in distance, fcrv and tilt, so a mix-up of the sides shows
// in the results. The two info values enter the bridge as (10000 + 20000) / 10 = 3000.
QJsonObject twoBlocks(const QJsonObject &right, const QJsonObject &left)
{
    return {{"blocks"_L1, QJsonArray{block(2, "R", right), block(2, "L", left, 2100, 500, 250)}},
        {"info"_L1, QJsonObject{{"values"_L1, QJsonArray{10000, 20000}}}}};
}

std::vector<int> numbers(const std::vector<Event> &events)
{
    std::vector<int> result;
    for (const Event &e : events)
        result.push_back(e.number);
    return result;
}

int count(const std::vector<Event> &events, int number)
{
    return int(std::count_if(events.begin(), events.end(), [&](const Event &e) { return e.number == number; }));
}

class Gt1000SessionTest : public DeviceSessionTest
{
protected:
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. After
    // finish the simulator's exit code and transcript are complete.
    int session(const QJsonObject &config, double scale = 0.05)
    {
        EXPECT_TRUE(startDevice(m_driver, Module, config, scale));
        const int result = runSession(m_driver);
        m_sim.finish(20000);
        return result;
    }

    // As a member of the derived class the driver is destroyed before the sink and the simulator
    // in the base, so its HostWindow pointer does not outlive the sink.
    GT1000 m_driver;
};

TEST_F(Gt1000SessionTest, TwoSidesGivesTheGoldenExchangeAndEveryEvent)
{
    m_driver.TracerTyp = 41;
    ASSERT_EQ(session(twoBlocks(ellipse(2600, 1800), circle(2400))), 0);
    EXPECT_EQ(m_sim.exitCode(), 0) << m_sim.errors().toStdString();
    const QString golden = compareWithGolden(m_sim.transcript(), u"tracer/gt1000-two-sides.golden"_s);
    EXPECT_TRUE(golden.isEmpty()) << golden.toStdString();
    // Waits 35 and 36 belong to the first and second block, and each received block adds a 99. The
    // first 99 sits at index 10, which an edge case below relies on.
    const std::vector<Event> expected = {{5, u"Opening serial port."_s}, {10, u"Sending CLEAR command."_s},
        {30, u"Wait for answer."_s}, {11, u"Sending INFO command."_s}, {31, u"Wait for answer."_s},
        {8, u"Please press <START> at tracer."_s}, {33, u"Tracer started. Wait for data..."_s},
        {12, u"Sending START command."_s}, {34, u"Wait for answer."_s}, {35, u"Wait for data."_s},
        {99, u"Right data successfully received."_s}, {36, u"Wait for data."_s},
        {99, u"Left data successfully received."_s}, {39, u"Wait for footer."_s}, {9, u"Job successfully done."_s}};
    EXPECT_EQ(m_sink.events(), expected);
    EXPECT_EQ(m_driver.BufferLength, GT1000::SessionSize);
    EXPECT_TRUE(m_driver.ShapeValid);
    EXPECT_FALSE(m_driver.port());
}

// Radii within two hundredths of the sent shapes, the box measured from the
// right radii for both sides, the circumference from the perimeter and the
// front curve.
TEST_F(Gt1000SessionTest, ShapesComeBackFromTheDifferences)
{
    struct Case
    {
        const char *name;
        QJsonObject right;
        QJsonObject left;
    };
    const Case cases[] = {
        {"circle", circle(2500), circle(2500)},
        {"ellipse and circle", ellipse(2600, 1800), circle(2300)},
        {"ellipse and ellipse", ellipse(3000, 1500), ellipse(2200, 2100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GT1000 driver;
        driver.TracerTyp = 42;
        TracerSim sim;
        TracerTiming::setScale(0.05);
        ASSERT_TRUE(sim.startPty(DeviceScenario(Module, twoBlocks(c.right, c.left))));
        driver.Settings = TracerSettings::load(m_dir.path());
        driver.Settings.setComDevice(1, sim.hostDevice());
        driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
        ASSERT_EQ(driver.Trace(), 0);
        sim.finish();

        auto shape = std::make_unique<TraceShape>();
        shape->clear();
        ASSERT_EQ(driver.GetShape(shape.get()), 0);
        EXPECT_EQ(shape->radiusCount, 1500);
        EXPECT_EQ(shape->zCount, 0);
        EXPECT_EQ(shape->tracerType, 42);
        EXPECT_EQ(shape->traceType, 0);
        EXPECT_EQ(shape->sidesPresent, 3);
        // The extremes can start at 0 because the origin lies inside each of these shapes, so the
        // minima are negative and the maxima positive.
        double maxX = 0, minX = 0, maxY = 0, minY = 0;
        for (int i = 0; i < 1500; ++i) {
            const double angle = 2 * M_PI * i / 1500;
            ASSERT_NEAR(shape->rightRadii[i], radiusOf(c.right, angle), 2.0) << i;
            ASSERT_NEAR(shape->leftRadii[i], radiusOf(c.left, angle), 2.0) << i;
            maxX = std::max(maxX, radiusOf(c.right, angle) * std::cos(angle));
            minX = std::min(minX, radiusOf(c.right, angle) * std::cos(angle));
            maxY = std::max(maxY, radiusOf(c.right, angle) * std::sin(angle));
            minY = std::min(minY, radiusOf(c.right, angle) * std::sin(angle));
        }
        // For k = 0 the last index is 1499 / 128 = 11, as radius 11 maps to 0.94 and radius 12 to
        // 1.02; for k = 127 it is 1499. The FD80 driver keeps the first radius of a slot instead,
        // so the two formulas are not interchangeable.
        for (int k = 0; k < 128; ++k) {
            // the last radius falling into the slot
            const int last = (1500 * (k + 1) - 1) / 128;
            EXPECT_EQ(shape->right128[k], shape->rightRadii[last]) << k;
        }
        EXPECT_NEAR(shape->hboxRight, (maxX - minX) / 100, 0.02);
        EXPECT_NEAR(shape->vboxRight, (maxY - minY) / 100, 0.02);
        // Equality is exact even where the shapes differ: with ellipse(2600, 1800) on the right
        // and circle(2300) on the left, the left box is 52 by 36 mm and not 46 by 46.
        EXPECT_EQ(shape->hboxLeft, shape->hboxRight);
        EXPECT_EQ(shape->vboxLeft, shape->vboxRight);
        EXPECT_FLOAT_EQ(shape->fcrvRight, 4.5f);
        EXPECT_FLOAT_EQ(shape->fcrvLeft, 5.0f);
        EXPECT_FLOAT_EQ(shape->ztiltRight, 3.0f);
        EXPECT_FLOAT_EQ(shape->ztiltLeft, 2.5f);
        // the radii are whole hundredths: the zig-zag of their rounding adds
        // a little to an ellipse's perimeter
        EXPECT_NEAR(shape->circRight, perimeterOf(c.right) * (1 + 4.5 / 1000), 0.25);
        // fcrv raises the perimeter by that many thousandths: on the left, circle(2500) gives
        // 157.08 * 1.005 = 157.87 mm.
        EXPECT_NEAR(shape->circLeft, perimeterOf(c.left) * (1 + 5.0 / 1000), 0.25);
        // (2000 + 2100 - 30000 / 10 - width) / 100, or 0 when negative
        const double dbl = std::max(0.0, (4100 - 3000 - std::trunc(shape->hboxRight * 100 + 1e-3)) / 100);
        // The right widths here are 50, 52 and 60 mm, so the sum is negative each time, as in 1100
        // - 5000, and 0 is expected. A positive bridge is checked in EdgeCases.
        EXPECT_NEAR(shape->dbl, dbl, 0.011);
    }
}

// check also runs after a session that failed, and then gets a shape that was only cleared; result
// decides whether GetShape has to return 0 or -99.
struct EdgeCase
{
    const char *name;
    QJsonObject config;
    int result;
    std::function<void(const GT1000 &, const std::vector<Event> &, const TraceShape &)> check;
};

TEST_F(Gt1000SessionTest, EdgeCases)
{
    const EdgeCase cases[] = {
        {"NAK then ACK to CLEAR",
            QJsonObject{{"clear"_L1, QJsonArray{u"15"_s, u"06"_s}}}, 0,
            [](const GT1000 &, const std::vector<Event> &events, const TraceShape &) {
                // Each attempt at CLEAR reports 10 and 30 again, so one NAK (0x15) before the ACK
                // (0x06) doubles both.
                EXPECT_EQ(count(events, 10), 2);
                EXPECT_EQ(count(events, 30), 2);
            }},
        {"operator cancels", QJsonObject{{"operator"_L1, u"52"_s}}, -98,
            [](const GT1000 &d, const std::vector<Event> &events, const TraceShape &) {
                EXPECT_EQ(events.back(), (Event{-98, u"Tracing canceld."_s}));
                EXPECT_EQ(count(events, 33), 0);
                EXPECT_FALSE(d.ShapeValid);
            }},
        {"count 2 and 2",
            QJsonObject{{"blocks"_L1, QJsonArray{block(2, "R", circle(2500)), block(2, "L", circle(2400))}}}, 0,
            [](const GT1000 &, const std::vector<Event> &events, const TraceShape &s) {
                EXPECT_EQ(count(events, 35), 1);
                EXPECT_EQ(count(events, 36), 1);
                EXPECT_EQ(count(events, 99), 2);
                EXPECT_EQ(s.sidesPresent, 3);
            }},
        {"first block marked L",
            QJsonObject{{"blocks"_L1, QJsonArray{block(2, "L", circle(2500)), block(2, "L", circle(2400))}}}, 0,
            [](const GT1000 &, const std::vector<Event> &events, const TraceShape &s) {
                // The text follows the side letter in the block, but storage follows the order:
                // the first block fills the right radii even when marked L.
                EXPECT_EQ(events[10], (Event{99, u"Left data successfully received."_s}));
                EXPECT_EQ(s.rightRadii[0], 2500);
                EXPECT_EQ(s.leftRadii[0], 2400);
            }},
        {"pattern trace has no bridge",
            QJsonObject{{"answer"_L1, QJsonObject{{"type"_L1, u"P"_s}}},
                {"blocks"_L1, QJsonArray{block(2, "R", circle(1000), 9000), block(2, "L", circle(1000), 9000)}}},
            0,
            [](const GT1000 &, const std::vector<Event> &, const TraceShape &s) {
                // Type P is reported as 1 and suppresses the bridge: 0 is expected although the
                // distances add up to 18000 against a width of 2000.
                EXPECT_EQ(s.traceType, 1);
                EXPECT_EQ(s.dbl, 0.0f);
            }},
        {"other trace letter", QJsonObject{{"answer"_L1, QJsonObject{{"type"_L1, u"X"_s}}}}, 0,
            [](const GT1000 &, const std::vector<Event> &, const TraceShape &s) { EXPECT_EQ(s.traceType, 9); }},
        {"negative bridge becomes 0",
            QJsonObject{{"info"_L1, QJsonObject{{"values"_L1, QJsonArray{10000, 20000}}}},
                {"blocks"_L1, QJsonArray{block(2, "R", circle(2000), 2100), block(2, "L", circle(2000), 2100)}}},
            0,
            [](const GT1000 &, const std::vector<Event> &, const TraceShape &s) {
                // (2100 + 2100 - 3000 - 4000) / 100 is -28, which is cut off at 0.
                EXPECT_FLOAT_EQ(s.hboxRight, 40.0f);
                EXPECT_EQ(s.dbl, 0.0f);
            }},
        {"bridge from distances, values and width",
            QJsonObject{{"info"_L1, QJsonObject{{"values"_L1, QJsonArray{10005, 20009}}}},
                {"blocks"_L1, QJsonArray{block(2, "R", circle(2000), 5000), block(2, "L", circle(2000), 5050)}}},
            0,
            [](const GT1000 &, const std::vector<Event> &, const TraceShape &s) {
                // (5000 + 5050 - 30014 / 10 - 4000) / 100
                EXPECT_FLOAT_EQ(s.dbl, 30.49f);
            }},
        {"bridge values above 2^31 count as large", // unsigned: the bridge is 0, never huge
            QJsonObject{{"info"_L1, QJsonObject{{"values"_L1, QJsonArray{qint64(4294967295LL), 0}}}},
                {"blocks"_L1, QJsonArray{block(2, "R", circle(2000), 9000), block(2, "L", circle(2000), 9000)}}},
            0, [](const GT1000 &, const std::vector<Event> &, const TraceShape &s) { EXPECT_EQ(s.dbl, 0.0f); }},
        {"one block: the left side is the right side mirrored",
            QJsonObject{{"blocks"_L1, QJsonArray{block(1, "R", ellipse(2600, 1800), 2000, 450, 300)}}}, 0,
            [](const GT1000 &d, const std::vector<Event> &events, const TraceShape &s) {
                // 512 bytes of information, 19 of the answer to TS, one block of 1 + 1514 and a
                // footer of 7 make 2053.
                EXPECT_EQ(d.BufferLength, 2053);
                EXPECT_EQ(count(events, 99), 1);
                EXPECT_EQ(count(events, 36), 0);
                EXPECT_EQ(s.sidesPresent, 1);
                // Mirroring at the vertical axis takes an angle to 180 degrees minus itself, in
                // steps 750 - i. Adding 1500 keeps the index from going negative: 0 goes to 750,
                // 375 stays at 375 and 1000 goes to 1250.
                for (int i = 0; i < 1500; ++i)
                    ASSERT_EQ(s.leftRadii[(2250 - i) % 1500], s.rightRadii[i]) << i;
                EXPECT_EQ(s.fcrvLeft, s.fcrvRight);
                EXPECT_EQ(s.ztiltLeft, s.ztiltRight);
                EXPECT_EQ(s.circLeft, s.circRight);
                EXPECT_GT(s.circRight, 100.0f);
            }},
        {"count 0 gives one block",
            QJsonObject{{"blocks"_L1, QJsonArray{block(0, "R", circle(2500))}}}, 0,
            [](const GT1000 &d, const std::vector<Event> &, const TraceShape &s) {
                // A count of 0 is handled like 1: the length is the same and the left side again
                // comes from the right one.
                EXPECT_EQ(d.BufferLength, 2053);
                EXPECT_EQ(s.sidesPresent, 1);
                EXPECT_EQ(s.leftRadii[0], 2500);
            }},
        {"count 3 with three blocks takes the first two",
            QJsonObject{{"blocks"_L1, QJsonArray{block(3, "R", circle(2500)), block(3, "L", circle(2400)),
                                            block(3, "L", circle(2300))}}},
            0,
            [](const GT1000 &d, const std::vector<Event> &events, const TraceShape &s) {
                // All three blocks are stored and reported, 4545 + 538 = 5083 bytes, yet the shape
                // is built from the first two; the 2300 of the third is not expected in it.
                EXPECT_EQ(d.BufferLength, 3 * 1515 + 531 + 7);
                EXPECT_EQ(count(events, 99), 3);
                EXPECT_EQ(s.rightRadii[0], 2500);
                EXPECT_EQ(s.leftRadii[0], 2400);
                EXPECT_EQ(s.sidesPresent, 3);
            }},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        GT1000 driver;
        TracerSim sim;
        RecordingSink sink;
        TracerTiming::setScale(0.05);
        ASSERT_TRUE(sim.startPty(DeviceScenario(Module, c.config)));
        driver.Settings = TracerSettings::load(m_dir.path());
        driver.Settings.setComDevice(1, sim.hostDevice());
        driver.HostWindow = &sink;
        driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
        EXPECT_EQ(driver.Trace(), c.result);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        EXPECT_FALSE(driver.port());
        auto shape = std::make_unique<TraceShape>();
        shape->clear();
        EXPECT_EQ(driver.GetShape(shape.get()), c.result == 0 ? 0 : -99);
        c.check(driver, sink.events(), *shape);
    }
}

// A device that fails the session: the Part's code as event and result, no
// shape, the port closed, nothing past the buffer. Reads that wait for
// 180 s run at a hundredth of that.
TEST_F(Gt1000SessionTest, MalformedDeviceInput)
{
    const QJsonObject two = twoBlocks(circle(2500), circle(2400));
    // Works on a copy of the good session and replaces a single part, so each case breaks the
    // dialogue at one place and the code tells which.
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject c = two;
        c.insert(QLatin1StringView(key), value);
        return c;
    };
    QJsonObject shortFirst = block(2, "R", circle(2500));
    // One less than the 1514 bytes that follow the count byte; together with the count a block
    // takes 1515 in the buffer.
    shortFirst.insert("length"_L1, 1513);
    QJsonObject shortSecond = block(2, "L", circle(2500));
    shortSecond.insert("length"_L1, 1513);
    struct Case
    {
        const char *name;
        QJsonObject config;
        int code;
    };
    // The codes follow the dialogue, from -30 for CLEAR to -39 for the footer, with -37 and -38
    // for the data of the two blocks. A count of 255 would mean 255 * 1515 = 386325 bytes, and it
    // fails as -37 or -38 depending on which block carries it.
    const Case cases[] = {
        {"NAK to three CLEAR", with("clear", QJsonArray{u"15"_s, u"15"_s, u"15"_s}), -30},
        {"information block cut", with("info", QJsonObject{{"length"_L1, 300}}), -31},
        {"information block one byte short", with("info", QJsonObject{{"length"_L1, 511}}), -31},
        {"operator silent", with("operator", QJsonValue()), -32},
        {"operator key neither B nor R", with("operator", u"58"_s), -32},
        {"no T after START", with("started", u"55"_s), -33},
        {"silent tracer after TS", with("answer", QJsonObject{{"length"_L1, 0}}), -34},
        {"answer to TS short", with("answer", QJsonObject{{"length"_L1, 18}}), -34},
        {"no count before the first block", with("blocks", QJsonArray{QJsonObject{}}), -35},
        {"no count before the second block",
            with("blocks", QJsonArray{block(2, "R", circle(2500)), QJsonObject{}}), -36},
        {"first block short by one byte", with("blocks", QJsonArray{shortFirst}), -37},
        {"second block short by one byte", with("blocks", QJsonArray{block(2, "R", circle(2500)), shortSecond}),
            -38},
        {"count 255 would overrun the buffer", with("blocks", QJsonArray{block(255, "R", circle(2500))}), -37},
        {"count 255 before the second block",
            with("blocks", QJsonArray{block(2, "R", circle(2500)), block(255, "L", circle(2500))}), -38},
        {"count 3 but two blocks", // the footer's first byte is read as the third count
            with("blocks", QJsonArray{block(3, "R", circle(2500)), block(3, "L", circle(2500))}), -39},
        {"footer short", with("footer", QJsonObject{{"length"_L1, 6}}), -39},
        {"no footer", with("footer", QJsonObject{{"length"_L1, 0}}), -39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GT1000 driver;
        TracerSim sim;
        RecordingSink sink;
        TracerTiming::setScale(0.01);
        ASSERT_TRUE(sim.startPty(DeviceScenario(Module, c.config)));
        driver.Settings = TracerSettings::load(m_dir.path());
        driver.Settings.setComDevice(1, sim.hostDevice());
        driver.HostWindow = &sink;
        driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
        EXPECT_EQ(driver.Trace(), c.code);
        const std::vector<Event> events = sink.events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), (Event{c.code, u"Missing expected data %1"_s.arg(c.code)}));
        EXPECT_EQ(count(events, 9), 0);
        EXPECT_FALSE(driver.ShapeValid);
        EXPECT_FALSE(driver.port());
        EXPECT_LE(driver.BufferLength, TRACER::BufferSize);
        auto shape = std::make_unique<TraceShape>();
        shape->clear();
        // Without this mark, a shape that was merely cleared again would equal the snapshot; the
        // 77 makes a clear inside a failing GetShape visible too.
        shape->radiusCount = 77;
        const QByteArray before = ShapeBytes(*shape);
        EXPECT_EQ(driver.GetShape(shape.get()), -99);
        EXPECT_EQ(ShapeBytes(*shape), before);
    }
}

TEST_F(Gt1000SessionTest, ThreeSilentClearsSendThreeCommands)
{
    const int result = session(QJsonObject{{"clear"_L1, QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}}}, 0.01);
    EXPECT_EQ(result, -30);
    EXPECT_EQ(m_sim.exitCode(), 0) << m_sim.errors().toStdString();
    // Three tries, each with its 10 and 30, and then the error without a fourth command.
    EXPECT_EQ(numbers(m_sink.events()), (std::vector<int>{5, 10, 30, 10, 30, 10, 30, -30}));
    EXPECT_EQ(m_sink.events().back(), (Event{-30, u"Missing expected data -30"_s}));
    EXPECT_FALSE(m_driver.ShapeValid);
    EXPECT_FALSE(m_driver.port());
}

TEST_F(Gt1000SessionTest, TestModeOpensNoPort)
{
    m_driver.HostWindow = &m_sink;
    // Port number 0 selects test mode; unlike FD80Trc, Trace returns the same -3 that it reports.
    m_driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(m_driver.Trace(), -3);
    EXPECT_EQ(m_sink.events(), (std::vector<Event>{{-3, u"Test mode not supported."_s}}));
    EXPECT_FALSE(m_driver.ShapeValid);
}

// Stop (the cancel flag and the port closed from the host's thread) ends the
// operator's 180 s wait at once: the blocked read fails as a port error.
TEST_F(Gt1000SessionTest, StopDuringTheOperatorsWaitReturnsWithinASecond)
{
    // At scale 1 the operator's wait keeps its full 180 s, so a return within a second cannot come
    // from the wait running out.
    ASSERT_TRUE(startDevice(m_driver, Module, QJsonObject{{"operator"_L1, QJsonValue()}, {"hold"_L1, 5}}, 1.0));
    int result = 1;
    QElapsedTimer stopped;
    std::thread worker([&] { result = m_driver.Trace(); });
    // Event 8 is the prompt that precedes the wait; the pause afterwards gives the worker time to
    // block in the read, which is the situation under test.
    ASSERT_TRUE(m_sink.waitFor(8, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped.start();
    // The flag goes first, so that it is already set when closing the port wakes the read. The
    // result is then -ECANCELED, not the -98 that a cancel at the tracer gives.
    m_driver.CancelRequested = true;
    m_driver.ClosePort();
    // result is written by the worker, so it may be read only after the join; the measured time
    // therefore covers the driver's whole way out of Trace.
    worker.join();
    EXPECT_LT(stopped.elapsed(), 1000);
    EXPECT_EQ(result, -ECANCELED);
    EXPECT_EQ(m_sink.events().back(), (Event{-ECANCELED, u"Sio Error %1"_s.arg(-ECANCELED)}));
    EXPECT_FALSE(m_driver.ShapeValid);
    EXPECT_FALSE(m_driver.port());
}

TEST(Gt1000CreateTest, CreatesTheDriverForItsType)
{
    const auto driver = CreateGt1000Tracer(42);
    ASSERT_TRUE(dynamic_cast<GT1000 *>(driver.get()));
    EXPECT_EQ(driver->TracerTyp, 42);
    auto shape = std::make_unique<TraceShape>();
    shape->clear();
    // A driver that has run no session has no shape to give and answers as after a failed one.
    EXPECT_EQ(driver->GetShape(shape.get()), -99);
}

} // namespace
