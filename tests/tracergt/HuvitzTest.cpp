/*
 * Plays whole Huvitz_Excelon sessions against a simulated tracer and checks the exchange, the
 * events sent to the host and the shape decoded from the record. Small builders turn shapes and
 * text into the simulator's JSON configuration; runHuvitz runs one session from it and gathers the
 * observable results in an Outcome, which the table tests then judge. The two cancel tests run
 * Trace on a worker thread instead, since they must act while it is blocked. The time scale is
 * shared by the whole process, so tests that depend on the length of a wait set it before their
 * session starts.
 */
#include "DeviceSession.h"
#include "HuvitzExcelon.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>

#include <cmath>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Module = u"huvitz_device.py"_s;

// The offset moves the traced shape away from the origin without changing its form, so radiusOf on
// the bare shape still gives the radii expected once the driver has centred the trace.
QJsonObject side(const QJsonObject &shape, int dx = 0, int dy = 0)
{
    return {{"shape"_L1, shape}, {"offset"_L1, QJsonArray{dx, dy}}};
}

// A null right or left stands for a side that was not traced. An empty list leaves the "lines" key
// out, so the simulator sends its default lines, FTYPE=1 among them. A list that is given replaces
// those defaults: with only P_FPD=6800 the driver finds no FTYPE and reports trace type 9.
QJsonObject record(const QJsonValue &right, const QJsonValue &left, const QStringList &lines = {})
{
    QJsonObject r{{"right"_L1, right}, {"left"_L1, left}};
    if (!lines.isEmpty())
        r.insert("lines"_L1, QJsonArray::fromStringList(lines));
    return r;
}

// Frames the text with FS (1C) and GS (1D) and spells all of it in hex, the form in which
// "messages" carries raw bytes. The text "A" becomes 1c411d.
QByteArray hexMessage(const QByteArray &text)
{
    return ("\x1c" + text + "\x1d").toHex();
}

// The defaults are values that a good session does not leave behind. When runHuvitz returns early
// because no simulator started, result 1, an open port and length -1 make the caller's checks fail
// instead of passing by accident.
struct Outcome
{
    int result = 1;
    std::vector<Event> events;
    bool shapeValid = false;
    bool portOpen = true;
    int bufferLength = -1;
    QByteArray buffer;
    int getShape = 1;
    std::unique_ptr<TraceShape> shape = std::make_unique<TraceShape>();
    std::unique_ptr<TraceShape> again = std::make_unique<TraceShape>();
    QByteArray transcript;
    int simExit = -1;
    QString simErrors;
};

enum class Line { Pty, Tcp };

// The driver lives only inside this call, so whatever a test wants to see has to be copied into
// the Outcome before the return. Both lines take the same configuration, which lets a test compare
// them directly.
Outcome runHuvitz(const QJsonObject &config, int tracerType = 97, Line line = Line::Pty, double scale = 0.1)
{
    Outcome o;
    Huvitz_Excelon driver;
    driver.TracerTyp = tracerType;
    TracerSim sim;
    RecordingSink sink;
    // Shortens the driver's waits to a tenth by default. The value is static and is not put back
    // here, so it stays in force until the next setScale.
    TracerTiming::setScale(scale);
    QTemporaryDir folder;
    driver.Settings = TracerSettings::load(folder.path());
    if (line == Line::Pty) {
        if (!sim.startPty(DeviceScenario(Module, config))) {
            ADD_FAILURE() << "no simulator";
            return o;
        }
        // Port number 1 is tied to the simulator's pty here and has to match the first argument of
        // Setup. The settings must be loaded before this, because load replaces the whole object.
        driver.Settings.setComDevice(1, sim.hostDevice());
        driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
    } else {
        if (!sim.startListening(DeviceScenario(Module, config))) {
            ADD_FAILURE() << "no simulator";
            return o;
        }
        driver.Setup(99, 9600, 8, 0, 0, 0, 0x7F000001, sim.port());
    }
    driver.HostWindow = &sink;
    o.result = driver.Trace();
    // The transcript and the exit code are read after finish, when the simulator has ended its
    // side. A session that succeeded gets the long limit; after a failure the simulator may still
    // be waiting for an answer that will not come, and no test looks at its exit code then.
    sim.finish(o.result == 0 ? 15000 : 500);
    o.simExit = sim.exitCode();
    o.simErrors = sim.errors();
    o.transcript = sim.transcript();
    o.events = sink.events();
    o.shapeValid = driver.ShapeValid;
    o.portOpen = bool(driver.port());
    o.bufferLength = driver.BufferLength;
    // A negative length would make QByteArray search for a terminating zero instead, so it is
    // raised to 0. The copy goes by length because the record need not end in a zero byte.
    o.buffer = QByteArray(reinterpret_cast<const char *>(driver.Buffer.get()), std::max(driver.BufferLength, 0));
    // Clearing first gives GetShape a known start, so a field it does not set cannot hold leftover
    // memory when it is compared or checked.
    o.shape->clear();
    o.getShape = driver.GetShape(o.shape.get());
    // The second call fills a separate, equally cleared object. Comparing the bytes of both shows
    // whether GetShape altered the data it reads from.
    o.again->clear();
    driver.GetShape(o.again.get());
    return o;
}

// The first "Send message" answers the JOB request and the second follows the shape record.
// Without a request the entries 3 and 1 after the START prompt fall away, and "Working on JOB"
// moves from index 4 to index 2.
const std::vector<Event> HappyEvents = {{5, u"Opening serial port."_s}, {1, u"Please press <START> on tracer."_s},
    {3, u"JOB requested"_s}, {1, u"Send message to tracer"_s}, {2, u"Working on JOB"_s},
    {1, u"Send message to tracer"_s}, {9, u"Data successfully received."_s}};

// Text such as 1e999 or nan in a record can turn into infinity or NaN, which would then spread
// through the box and bridge arithmetic. EXPECT is used so that one bad field does not hide the
// others.
void expectFinite(const TraceShape &s)
{
    const float reals[] = {s.vboxRight, s.vboxLeft, s.hboxRight, s.hboxLeft, s.dbl, s.fcrvRight, s.fcrvLeft,
        s.ztiltRight, s.ztiltLeft, s.circRight, s.circLeft};
    for (float v : reals)
        EXPECT_TRUE(std::isfinite(v));
}

// The same exchange over a pty pair and over loopback TCP.
TEST(HuvitzSessionTest, RequestAndRecordGiveTheGoldenExchangeOnBothLines)
{
    const QJsonObject config{{"record"_L1, record(side(ellipse(2600, 1800)), side(circle(2400)))}};
    for (Line line : {Line::Pty, Line::Tcp}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "tcp");
        const Outcome o = runHuvitz(config, 97, line);
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(o.simExit, 0) << o.simErrors.toStdString();
        // An empty string means that the transcript matches. Both lines are held against one
        // golden file, so a difference between serial and TCP shows up as a failure of one of
        // them.
        const QString golden = compareWithGolden(o.transcript, u"tracer/huvitz-request-and-record.golden"_s);
        EXPECT_TRUE(golden.isEmpty()) << golden.toStdString();
        EXPECT_EQ(o.events, HappyEvents);
        EXPECT_TRUE(o.shapeValid);
        EXPECT_FALSE(o.portOpen);
        // The literal is split because A is a hex digit: written as one piece, the escape would
        // run on and swallow it. The buffer holds the shape record, not the JOB request that came
        // before it.
        EXPECT_TRUE(o.buffer.startsWith("\x1c" "ANS=TRC\rJOB=4711\r"));
        EXPECT_TRUE(o.buffer.endsWith("FTYPE=1\r\x1d"));
    }
}

// Radii within two hundredths of the shape at i·π/500, the box measured
// from them, an off-centre trace centred on its box; a second GetShape gives
// the same record.
TEST(HuvitzSessionTest, ShapesAreCentredAndLookedUpAtEqualAngles)
{
    struct Case
    {
        const char *name;
        QJsonObject right;
        QJsonObject left;
        QJsonObject rightShape;
        QJsonObject leftShape;
    };
    const Case cases[] = {
        {"circles", side(circle(2500)), side(circle(2300)), circle(2500), circle(2300)},
        {"ellipses", side(ellipse(2600, 1800)), side(ellipse(2200, 1500)), ellipse(2600, 1800), ellipse(2200, 1500)},
        {"off-centre ellipses", side(ellipse(2600, 1800), 300, -150), side(ellipse(2500, 1700), -420, 260),
            ellipse(2600, 1800), ellipse(2500, 1700)},
    };
    // An ASSERT that fails in this loop ends the whole test, so later cases do not run; the trace
    // name tells which case it was.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runHuvitz(QJsonObject{{"record"_L1, record(c.right, c.left)}});
        ASSERT_EQ(o.result, 0);
        ASSERT_EQ(o.getShape, 0);
        const TraceShape &s = *o.shape;
        EXPECT_EQ(s.radiusCount, 1000);
        EXPECT_EQ(s.zCount, 0);
        EXPECT_EQ(s.sidesPresent, 3);
        EXPECT_EQ(s.tracerType, 97);
        // A full turn is 1000 equal steps of π/500, so index 250 lies at a quarter turn. The
        // off-centre cases use the same expected radii as a centred trace, and so fail if the
        // offset is left in.
        for (int i = 0; i < 1000; ++i) {
            ASSERT_NEAR(s.rightRadii[i], radiusOf(c.rightShape, i * M_PI / 500), 2.0) << i;
            ASSERT_NEAR(s.leftRadii[i], radiusOf(c.leftShape, i * M_PI / 500), 2.0) << i;
        }
        // The coarse table covers the same turn in 128 steps of π/64, which puts the quarter turn
        // at index 32.
        for (int k = 0; k < 128; ++k)
            ASSERT_NEAR(s.right128[k], radiusOf(c.rightShape, k * M_PI / 64), 2.0) << k;
        // Radii are in hundredths of a millimetre and boxes in millimetres: a circle of 2500 gives
        // 2 * 2500 / 100 = 50. Doubling one radius is enough because the test shapes are symmetric
        // about their centre.
        EXPECT_NEAR(s.hboxRight, 2 * radiusOf(c.rightShape, 0) / 100, 0.02);
        EXPECT_NEAR(s.vboxRight, 2 * radiusOf(c.rightShape, M_PI / 2) / 100, 0.02);
        EXPECT_NEAR(s.hboxLeft, 2 * radiusOf(c.leftShape, 0) / 100, 0.02);
        EXPECT_NEAR(s.vboxLeft, 2 * radiusOf(c.leftShape, M_PI / 2) / 100, 0.02);
        // The circumferences, curves and tilts are the same for every case, so they come from the
        // record and are not computed from the radii. The left circle of 2300 would measure 2π *
        // 23, about 144.5, and not 150.8.
        EXPECT_NEAR(s.circRight, 157.08, 1e-3);
        EXPECT_NEAR(s.circLeft, 150.8, 1e-3);
        EXPECT_NEAR(s.fcrvRight, 4.5, 1e-6);
        EXPECT_NEAR(s.fcrvLeft, 4.25, 1e-6);
        EXPECT_NEAR(s.ztiltRight, 5.0, 1e-6);
        EXPECT_NEAR(s.ztiltLeft, 4.5, 1e-6);
        // The bridge is the distance of 68 mm between the box centres less half of each box. For
        // the circles that is 68 - (50 + 46) / 2 = 20.
        EXPECT_NEAR(s.dbl, 68 - (s.hboxRight + s.hboxLeft) / 2, 1e-4);
        EXPECT_EQ(s.traceType, 0);
        EXPECT_EQ(ShapeBytes(*o.again), ShapeBytes(s)) << "a second GetShape changed the record";
    }
}

TEST(HuvitzSessionTest, EdgeCases)
{
    struct Case
    {
        const char *name;
        QJsonObject config;
        int tracerType;
        std::function<void(const Outcome &)> check;
    };
    // Equal circles of 2500 give two boxes of 50 mm, which keeps the bridge cases easy to work
    // out: P_FPD=6400 is 64 mm, and 64 - 50 leaves 14.
    const QJsonObject both = record(side(circle(2500)), side(circle(2500)));
    auto withLines = [](const QJsonValue &right, const QJsonValue &left, const QStringList &lines) {
        return record(right, left, lines);
    };
    // Each case carries its own check, because what matters differs from one to the next. A null
    // "request" makes the simulator send the record unasked, while an empty object still asks but
    // names no JOB. The LAYOUT cases show its place behind P_FPD: it sets the bridge when the
    // distance is 0 or absent, a second value does not replace the first, and a negative one ends
    // as 0.
    const Case cases[] = {
        {"shape record without a request", {{"request"_L1, QJsonValue()}, {"record"_L1, both}}, 97,
            [](const Outcome &o) {
                EXPECT_EQ(o.result, 0);
                EXPECT_EQ(o.simExit, 0) << o.simErrors.toStdString();
                // Index 2 is directly after the opening and START events, so nothing about a
                // request came between.
                EXPECT_EQ(o.events[2], (Event{2, u"Working on JOB"_s}));
                EXPECT_EQ(std::count(o.events.begin(), o.events.end(), Event{3, u"JOB requested"_s}), 0);
            }},
        {"request without JOB gets an empty JOB", {{"request"_L1, QJsonObject{}}, {"record"_L1, both}}, 97,
            [](const Outcome &o) {
                EXPECT_EQ(o.result, 0);
                EXPECT_EQ(o.simExit, 0) << o.simErrors.toStdString();
            }},
        {"bytes before FS are dropped", {{"noise"_L1, u"0102414243"_s}, {"record"_L1, both}}, 97,
            [](const Outcome &o) {
                EXPECT_EQ(o.result, 0);
                EXPECT_EQ(o.simExit, 0) << o.simErrors.toStdString();
                EXPECT_EQ(o.events, HappyEvents);
            }},
        {"a message of 50,000 bytes without GS ends there", {{"flood"_L1, 49999}, {"record"_L1, both}}, 97,
            [](const Outcome &o) {
                EXPECT_EQ(o.result, 0);
                EXPECT_EQ(o.simExit, 0) << o.simErrors.toStdString();
                // The oversized message must be gone from the buffer by the end, with the real
                // record in its place.
                EXPECT_TRUE(o.buffer.startsWith("\x1c" "ANS=TRC"));
            }},
        {"only the left side on type 95: a quarter turn", {{"record"_L1, record(QJsonValue(), side(ellipse(2600, 1800)))}},
            95,
            [](const Outcome &o) {
                const TraceShape &s = *o.shape;
                // sidesPresent has bit 1 for the right side and bit 2 for the left, and it names
                // the sides that were traced. It stays 2 here although the right side is filled in
                // from the left.
                EXPECT_EQ(s.sidesPresent, 2);
                // The untraced side is the traced one mirrored left to right: index 0 reads 500,
                // 250 reads 250 and 500 reads 0. Starting from 1500 and not 500 keeps the index
                // from going negative; i = 999 gives 501.
                for (int i = 0; i < 1000; ++i)
                    ASSERT_NEAR(s.rightRadii[i], s.leftRadii[(1500 - i) % 1000], 2) << i;
                EXPECT_EQ(s.circRight, s.circLeft);
                EXPECT_EQ(s.fcrvRight, s.fcrvLeft);
                EXPECT_EQ(s.ztiltRight, s.ztiltLeft);
                EXPECT_NEAR(s.circLeft, 150.8, 1e-3);
            }},
        {"only the left side on type 97", {{"record"_L1, record(QJsonValue(), side(ellipse(2600, 1800)))}}, 97,
            [](const Outcome &o) {
                EXPECT_EQ(o.shape->sidesPresent, 2);
                // On type 97 the radii are taken over in the same order, with no mirroring, so
                // they must be exactly equal and no tolerance is needed.
                for (int i = 0; i < 1000; ++i)
                    ASSERT_EQ(o.shape->rightRadii[i], o.shape->leftRadii[i]) << i;
            }},
        {"only the right side", {{"record"_L1, record(side(ellipse(2600, 1800)), QJsonValue())}}, 95,
            [](const Outcome &o) {
                const TraceShape &s = *o.shape;
                EXPECT_EQ(s.sidesPresent, 1);
                // 157.08 is the right side's circumference, carried over to the side that was not
                // traced.
                EXPECT_NEAR(s.circLeft, 157.08, 1e-3);
                for (int i = 0; i < 1000; ++i)
                    ASSERT_NEAR(s.leftRadii[i], s.rightRadii[(1500 - i) % 1000], 2) << i;
            }},
        {"FPD 6400 and boxes of 50 mm", {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"P_FPD=6400"_s})}},
            97, [](const Outcome &o) { EXPECT_NEAR(o.shape->dbl, 14.0, 1e-4); }},
        {"FPD 0 takes LAYOUT", {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"P_FPD=0"_s, u"LAYOUT=17.5"_s})}},
            97, [](const Outcome &o) { EXPECT_FLOAT_EQ(o.shape->dbl, 17.5f); }},
        {"the first LAYOUT of 1 or more stays",
            {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"LAYOUT=2"_s, u"LAYOUT=3"_s})}}, 97,
            [](const Outcome &o) { EXPECT_FLOAT_EQ(o.shape->dbl, 2.0f); }},
        {"negative LAYOUT gives 0", {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"LAYOUT=-3"_s})}},
            97, [](const Outcome &o) { EXPECT_EQ(o.shape->dbl, 0.0f); }},
        {"FTYPE 5 is a pattern", {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"FTYPE=5"_s})}}, 97,
            [](const Outcome &o) { EXPECT_EQ(o.shape->traceType, 1); }},
        {"FTYPE 4 is a frame", {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"FTYPE=4"_s})}}, 97,
            [](const Outcome &o) { EXPECT_EQ(o.shape->traceType, 0); }},
        {"no FTYPE", {{"record"_L1, withLines(side(circle(2500)), side(circle(2500)), {u"P_FPD=6800"_s})}}, 97,
            [](const Outcome &o) { EXPECT_EQ(o.shape->traceType, 9); }},
        {"an INI answer gives no shape",
            {{"request"_L1, QJsonValue()}, {"messages"_L1, QJsonArray{QString::fromLatin1(hexMessage("ANS=INI\rJOB=1\r"))}}},
            97,
            [](const Outcome &o) {
                // The session itself succeeds, since the message is well formed. Only GetShape
                // refuses, and it still fills in the tracer type.
                EXPECT_EQ(o.result, 0);
                EXPECT_EQ(o.getShape, -99);
                EXPECT_EQ(o.shape->tracerType, 97);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runHuvitz(c.config, c.tracerType);
        EXPECT_FALSE(o.portOpen);
        // The INI case ends with result 0 but without a shape, so both codes have to be asked
        // before the fields mean anything.
        if (o.result == 0 && o.getShape == 0)
            expectFinite(*o.shape);
        c.check(o);
    }
}

// Each line is closed with CR, the last one too, before the framing is added. The single line
// "A=1" becomes 1c413d310d1d.
QString lines(const QList<QByteArray> &texts)
{
    QByteArray text;
    for (const QByteArray &t : texts)
        text += t + "\r";
    return QString::fromLatin1(hexMessage(text));
}

// Builds a value list in the record's difference form, where the first number is absolute and each
// later one is a step from its predecessor. values(4, 25000, 0) gives 25000;0;0;0, a constant
// radius.
QByteArray values(int n, int first, int step)
{
    QByteArray out = QByteArray::number(first);
    for (int i = 1; i < n; ++i)
        out += ";" + QByteArray::number(step);
    return out;
}

TEST(HuvitzSessionTest, MalformedDeviceInput)
{
    struct Case
    {
        const char *name;
        QJsonObject config;
        int result; // 0: the session succeeds and the shape holds only finite values
    };
    // Broken framing and an unclosed quote fail the session, whereas bad numbers, wrong counts and
    // surplus values do not: they must still lead to a shape with finite fields. The code for the
    // unclosed quote is positive, so a caller has to test for nonzero and not for a negative
    // result.
    const Case cases[] = {
        {"no FS before GS", {{"messages"_L1, QJsonArray{u"4142431D"_s}}}, -100},
        {"GS alone", {{"messages"_L1, QJsonArray{u"1D"_s}}}, -100},
        {"a flood that never brings GS", {{"flood"_L1, 120000}, {"record"_L1, record(side(circle(2500)), side(circle(2500)))}},
            0},
        {"R and A records of 5000 values",
            {{"messages"_L1, QJsonArray{lines({"ANS=TRC", "TRCFMT=5;5000;E;R;F", "R=" + values(5000, 25000, 0),
                                 "A=" + values(5000, 0, -12)})}}},
            0},
        {"5000 points a side", {{"record"_L1, record(QJsonObject{{"shape"_L1, circle(2500)}, {"points"_L1, 5000}},
                                   QJsonObject{{"shape"_L1, circle(2400)}, {"points"_L1, 5000}})}},
            0},
        {"count 0 and no points", {{"messages"_L1, QJsonArray{lines({"ANS=TRC", "TRCFMT=5;0;E;R;F", "TRCFMT=5;0;E;L;F"})}}},
            0},
        {"angles above a full turn",
            {{"messages"_L1, QJsonArray{lines({"ANS=TRC", "TRCFMT=5;4;E;R;F", "R=25000;0;0;0", "A=70000;-15708;-15708;-15708",
                                 "TRCFMT=5;4;E;L;F", "R=25000;0;0;0", "A=2000000000;1;1;1"})}}},
            0},
        {"garbage numbers",
            {{"messages"_L1, QJsonArray{lines({"ANS=TRC", "TRCFMT=5;x;E;R;F", "R=abc;12x;;", "A=zz;-", "TRCFMT=1;3;E;L;F",
                                 "R=;;", "HBOX=--;1e999", "P_FPD=1e999", "LAYOUT=nan", "P_R_CIR=-", "FTYPE=9"})}}},
            0},
        {"radii at the ends of the integers",
            {{"messages"_L1, QJsonArray{lines({"ANS=TRC", "TRCFMT=5;3;E;R;F", "R=2147483647;-2147483647;99999999999",
                                 "A=0;-20000;-20000", "TRCFMT=1;3;E;L;F", "R=-2147483648;x;5", "A=1;2;3"})}}},
            0},
        {"an unterminated quoted word", {{"messages"_L1, QJsonArray{lines({"ANS=TRC", "JOB=\"abc"})}}}, 9876},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runHuvitz(c.config);
        EXPECT_EQ(o.result, c.result);
        EXPECT_FALSE(o.portOpen);
        // The flood and the 5000-value records send far more than usual, and the stored length
        // must still stay within the buffer.
        EXPECT_LE(o.bufferLength, TRACER::BufferSize);
        // Cases that succeed are finished inside this block. The checks after it hold for failures
        // only, where the event number and the number in its text both equal the return code.
        if (c.result == 0) {
            ASSERT_EQ(o.getShape, 0);
            expectFinite(*o.shape);
            EXPECT_EQ(ShapeBytes(*o.again), ShapeBytes(*o.shape));
            continue;
        }
        // back() on an empty vector is undefined, so the test stops here if no event arrived.
        ASSERT_FALSE(o.events.empty());
        EXPECT_EQ(o.events.back(), (Event{c.result, u"Syntax error %1 in OMA protokoll ..."_s.arg(c.result)}));
        EXPECT_FALSE(o.shapeValid);
        EXPECT_EQ(o.getShape, -99);
    }
}

TEST(HuvitzSessionTest, TestModeFailsInTheDialogueWithoutAPort)
{
    Huvitz_Excelon driver;
    RecordingSink sink;
    driver.HostWindow = &sink;
    // Port 0 selects test mode. The exact event list below has no "Opening serial port.", which
    // shows that the session fails before it touches a line.
    driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.Trace(), -99);
    EXPECT_EQ(sink.events(), (std::vector<Event>{{1, u"Test modus not supported."_s},
                                 {-99, u"Syntax error -99 in OMA protokoll ..."_s}}));
    EXPECT_FALSE(driver.ShapeValid);
    EXPECT_FALSE(driver.port());
}

// Stop while the host waits for the tracer: -9 and no event for it, on the
// serial line (5 s per byte, no overall limit) and on TCP.
TEST(HuvitzSessionTest, StopDuringTheDialogueEndsItWithMinus9)
{
    for (Line line : {Line::Pty, Line::Tcp}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "tcp");
        // With full-length waits a byte takes 5 s to time out, so an end within one second can
        // only come from the stop.
        TracerTiming::setScale(1.0);
        Huvitz_Excelon driver;
        TracerSim sim;
        RecordingSink sink;
        QTemporaryDir folder;
        driver.Settings = TracerSettings::load(folder.path());
        const SimScript silent = SimScript().drain(20);
        if (line == Line::Pty) {
            ASSERT_TRUE(sim.startPty(silent));
            driver.Settings.setComDevice(1, sim.hostDevice());
            driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
        } else {
            ASSERT_TRUE(sim.startListening(silent));
            driver.Setup(99, 9600, 8, 0, 0, 0, 0x7F000001, sim.port());
        }
        driver.HostWindow = &sink;
        int result = 1;
        std::thread worker([&] { result = driver.Trace(); });
        ASSERT_TRUE(sink.waitFor(1, 5000));
        // The START event is sent before the driver begins to read; the pause gives the worker
        // time to block in that read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QElapsedTimer stopped;
        stopped.start();
        // The flag is set before the port is closed, so a read that the close breaks off finds it
        // set and the session ends as cancelled and not as a line error.
        driver.CancelRequested = true;
        driver.ClosePort();
        // The worker writes result, so it may be read only after the join.
        worker.join();
        EXPECT_LT(stopped.elapsed(), 1000);
        EXPECT_EQ(result, -9);
        EXPECT_EQ(sink.events(), (std::vector<Event>{{5, u"Opening serial port."_s},
                                     {1, u"Please press <START> on tracer."_s}}));
        EXPECT_FALSE(driver.ShapeValid);
    }
}

// The cancel flag alone (no port closed) is seen after the next read, here
// the end of a silent byte's wait.
TEST(HuvitzSessionTest, CancelFlagIsSeenAfterTheNextRead)
{
    // The 5 s wait for a byte shrinks to about 250 ms, which is how long the driver may take here
    // to notice the flag.
    TracerTiming::setScale(0.05);
    Huvitz_Excelon driver;
    TracerSim sim;
    RecordingSink sink;
    QTemporaryDir folder;
    ASSERT_TRUE(sim.startPty(SimScript().drain(10)));
    driver.Settings = TracerSettings::load(folder.path());
    driver.Settings.setComDevice(1, sim.hostDevice());
    driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
    driver.HostWindow = &sink;
    int result = 1;
    std::thread worker([&] { result = driver.Trace(); });
    ASSERT_TRUE(sink.waitFor(1, 5000));
    driver.CancelRequested = true;
    worker.join();
    EXPECT_EQ(result, -9);
    // The two events are the opening and the START prompt; cancelling adds none.
    EXPECT_EQ(sink.events().size(), 2u);
    EXPECT_FALSE(driver.port());
    TracerTiming::setScale(1.0);
}

TEST(HuvitzCreateTest, CreatesTheDriverForItsType)
{
    const auto driver = CreateHuvitzTracer(95);
    ASSERT_TRUE(dynamic_cast<Huvitz_Excelon *>(driver.get()));
    EXPECT_EQ(driver->TracerTyp, 95);
    auto shape = std::make_unique<TraceShape>();
    shape->clear();
    // No session has run yet, so there is no record to decode and GetShape must refuse.
    EXPECT_EQ(driver->GetShape(shape.get()), -99);
}

} // namespace
