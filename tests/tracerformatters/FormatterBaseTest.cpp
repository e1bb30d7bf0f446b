// What every output formatter shares: its two events, the answers of a
// formatter that holds no shape, the record read at Build time, and outputs
// of their fixed length for any record, however odd.
#include "FormatterFixtures.h"
#include "V1024.h"
#include "VNidekLANTrc.h"
#include "VNidekTrc.h"
#include "VOma.h"
#include "VPhiMO1.h"
#include "VWeco.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// One formatter under test with what it must report and produce. make accepts a null control,
// which gives a formatter that reports nothing.
struct Kind
{
    const char *name;
    std::function<std::unique_ptr<VirtualTracer>(TracerControlEvents *)> make;
    const char *created;
    const char *building;
    int length; // -1: a text whose length depends on the record
};

const std::vector<Kind> &kinds()
{
    // Built once, on the first call. An entry added here runs through both loops over kinds()
    // below. The lengths are exact: V1024, for example, has 2048 points of 5 characters, a type
    // letter with its semicolon, nine fields of 5 and two of 6, so 10240 + 2 + 45 + 12 = 10299.
    // VOma appears once for each of its three modes, which share their event texts.
    static const std::vector<Kind> all = {
        { "V1024", [](TracerControlEvents *c) { return std::make_unique<V1024>(c); }, "Create virtual 1024 tracer ...",
            "Building 1024 data...", 10299 },
        { "VNidekTrc", [](TracerControlEvents *c) { return std::make_unique<VNidekTrc>(c); },
            "Create virtual Nidek tracer ...", "Building Nidek data...", 1152 },
        { "VNidekLANTrc", [](TracerControlEvents *c) { return std::make_unique<VNidekLANTrc>(c); },
            "Create virtual Nidek LAN tracer ...", "Building Nidek LAN data...", 2072 },
        { "VWeco", [](TracerControlEvents *c) { return std::make_unique<VWeco>(c); }, "Create virtual Weco tracer ...",
            "Building Weco data...", 0 },
        { "VOma 0", [](TracerControlEvents *c) { return std::make_unique<VOma>(VOma::Spline1000, c); },
            "Create virtual OMA tracer ...", "Build OMA buffer ...", -1 },
        { "VOma 8", [](TracerControlEvents *c) { return std::make_unique<VOma>(VOma::Spline800, c); },
            "Create virtual OMA tracer ...", "Build OMA buffer ...", -1 },
        { "VOma 1", [](TracerControlEvents *c) { return std::make_unique<VOma>(VOma::Traced, c); },
            "Create virtual OMA tracer ...", "Build OMA buffer ...", -1 },
        { "VPhiMO1", [](TracerControlEvents *c) { return std::make_unique<VPhiMO1>(c); },
            "Create virtual MO1 tracer ...", "Building MO1 data...", 4627 },
    };
    return all;
}

TEST(Formatters, EventsAtOnceAndNoShapeOfTheirOwn)
{
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        RecordingControl control;
        auto formatter = kind.make(&control);
        // Event 50 comes from the constructor, before any other call.
        ASSERT_EQ(control.events, (QList<FiredEvent> { { 50, QString::fromLatin1(kind.created) } }));

        auto shape = circle(400, 2500);
        // Starts at zero, so a count written by GetShape would show.
        auto probe = zeroedShape();
        EXPECT_EQ(formatter->GetShape(probe.get()), -1);
        EXPECT_EQ(probe->radiusCount, 0) << "GetShape must leave the record alone";
        EXPECT_EQ(formatter->Trace(), -1);
        EXPECT_EQ(formatter->Spare(), 0);
        ASSERT_EQ(control.events.size(), 1) << "only Build reports";

        const QByteArray out = build(*formatter, *shape);
        // The whole list is compared, so Build must add exactly one event, number 51, after the
        // one from construction.
        EXPECT_EQ(control.events,
            (QList<FiredEvent> {
                { 50, QString::fromLatin1(kind.created) }, { 51, QString::fromLatin1(kind.building) } }));
        EXPECT_EQ(formatter->BufferLength, out.size());
        if (kind.length >= 0)
            EXPECT_EQ(out.size(), kind.length);
        else
            EXPECT_TRUE(out.startsWith("REQ=FIL\r\n"));

        // a formatter without control drops its events
        auto alone = kind.make(nullptr);
        // The same bytes must come out with and without a control; reporting has no influence on
        // the output.
        EXPECT_EQ(build(*alone, *shape), out);
    }
}

TEST(Formatters, ReadTheRecordAtBuildNotAtSetShape)
{
    RecordingControl control;
    // With 1000 radii the series needs no interpolation, so its first value is radius 0 itself.
    auto shape = circle(1000, 2500);
    VNidekTrc nidek(&control);
    nidek.SetShape(shape.get());
    shape->rightRadii[0] = 0x1234; // the record stays the caller's: no copy
    ASSERT_EQ(nidek.Build(), 0);
    // The series starts at offset 6 with a 16-bit value, high byte first, so 0x1234 appears as the
    // bytes 12 34. The value was stored after SetShape, which means the shape must stay alive
    // until Build has returned.
    EXPECT_EQ(nidek.output().mid(6, 2), QByteArray("\x12\x34", 2));
}

// Records a tracer or an importer may leave behind; each output must keep
// its length and form, and nothing may be read or written outside the
// record or the buffer (the sanitizer build runs these).
TEST(Formatters, OddRecordsGiveWellFormedOutputs)
{
    // A named change that is applied to an otherwise ordinary record.
    struct Odd
    {
        const char *name;
        std::function<void(TraceShape &)> change;
    };
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    // These are const floats, not constexpr values, so the lambda that uses them has to capture
    // them; Max and Min need no capture.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The two drill texts lie on either side of the size limit: 6 + 1015 + 2 = 1023 characters are
    // kept, 6 + 1016 + 2 = 1024 are dropped. The counts lie below, at and beyond what the arrays
    // hold, so a formatter cannot use them as loop limits unchecked.
    const Odd odds[] = {
        { "radii 0", [](TraceShape &s) { std::fill_n(s.rightRadii, 2048, 0), std::fill_n(s.leftRadii, 2048, 0); } },
        { "negative radii",
            [](TraceShape &s) { std::fill_n(s.rightRadii, 2048, -2500), std::fill_n(s.leftRadii, 2048, -1); } },
        { "huge radii and Z",
            [](TraceShape &s) {
                s.zCount = 2048;
                for (int i = 0; i < 2048; ++i) {
                    // Neighbours on the right side sit at opposite ends of the 32-bit range. Their
                    // difference, 4294967295, does not fit in 32 bits, which puts interpolation
                    // and step calculation to the test.
                    s.rightRadii[i] = s.rightZ[i] = i % 2 ? Max : Min;
                    s.leftRadii[i] = s.leftZ[i] = i % 3 ? Min : Max;
                }
                for (std::int32_t &slot : s.right128)
                    slot = Min;
            } },
        { "no sides present", [](TraceShape &s) { s.sidesPresent = 0; } },
        { "sides value 7", [](TraceShape &s) { s.sidesPresent = 7; } },
        { "radius count 0", [](TraceShape &s) { s.radiusCount = 0; } },
        { "radius count 1", [](TraceShape &s) { s.radiusCount = 1; } },
        { "counts past the record", [](TraceShape &s) { s.radiusCount = 5000, s.zCount = 100000; } },
        { "negative counts", [](TraceShape &s) { s.radiusCount = -7, s.zCount = -1; } },
        { "reals not finite",
            [=](TraceShape &s) {
                // Infinities of both signs and NaN are spread over different fields, because a
                // range check written as a comparison treats NaN differently from infinity.
                s.hboxRight = inf, s.hboxLeft = -inf, s.vboxRight = nan, s.dbl = inf, s.circRight = nan;
                s.circLeft = -inf, s.ztiltRight = nan, s.fcrvLeft = inf, s.circ3dRight = nan, s.circ3dLeft = inf;
            } },
        { "reals beyond 32 bits",
            [](TraceShape &s) { s.hboxRight = s.dbl = s.circRight = 3e38f, s.vboxLeft = s.fcrvRight = -3e38f; } },
        { "drill text of 1023", [](TraceShape &s) { s.setDrillText("DRILL=" + QByteArray(1015, '1') + "\r\n"); } },
        { "drill text dropped", [](TraceShape &s) { s.setDrillText("DRILL=" + QByteArray(1016, '1') + "\r\n"); } },
        { "job text without NUL", [](TraceShape &s) { std::fill_n(s.jobText, TraceShape::JobTextSize, 'J'); } },
        { "tracer type extremes", [](TraceShape &s) { s.tracerType = Max, s.traceType = Min, s.ftyp = Max; } },
    };
    for (const Odd &odd : odds) {
        // A new shape for each case keeps the changes from adding up. The radii run from 2000 to
        // 2078 on the right and from 2100 to 2178 on the left, so the sides can be told apart, and
        // 360 points make the formatters with 1000 or 1024 points interpolate.
        auto shape = shapeOf(360, [](int side, int i) { return 2000 + side * 100 + (i % 7) * 13; });
        shape->zCount = 60;
        odd.change(*shape);
        for (const Kind &kind : kinds()) {
            SCOPED_TRACE(std::string(odd.name) + " / " + kind.name);
            auto formatter = kind.make(nullptr);
            // The formatter has a tracer type of its own beside the one in the record; copying it
            // lets the extreme values reach both.
            formatter->TracerTyp = shape->tracerType;
            const QByteArray out = build(*formatter, *shape);
            if (kind.length >= 0) {
                EXPECT_EQ(out.size(), kind.length);
                // 4627 is the length of the MO1 output alone in the table, so this picks out that
                // formatter for its end mark.
                if (kind.length == 4627) {
                    EXPECT_TRUE(out.endsWith("FIN"));
                }
                // What follows applies to the text outputs, whose length depends on the record.
                continue;
            }
            const QList<QByteArray> lines = crlfLines(out);
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.first(), "REQ=FIL");
            EXPECT_TRUE(lines.last().startsWith("_QINTRAID=")) << lines.last().constData();
            for (const QByteArray &line : lines) {
                // Greater than 0 asks for a label before the equals sign; a line without the sign
                // gives -1 and fails too.
                EXPECT_GT(line.indexOf('='), 0) << line.left(60).constData();
                // A number printed from a value that is not finite would show up as one of these
                // words.
                EXPECT_FALSE(line.contains("nan") || line.contains("inf")) << line.left(60).constData();
            }
            EXPECT_LE(out.size(), formatter->bufferCapacity());
        }
    }
}

TEST(Formatters, TextFieldsNeverShowNotFiniteValues)
{
    auto shape = circle(400, 2500);
    shape->dbl = std::numeric_limits<float>::quiet_NaN();
    shape->hboxRight = std::numeric_limits<float>::infinity();
    shape->circRight = -std::numeric_limits<float>::infinity();
    V1024 text(nullptr);
    // The points take 2048 x 5 = 10240 characters and the type letter with its semicolon 2, so the
    // tenths fields start at 10242. Nine of them, 45 characters, put the first hundredths field at
    // 10287.
    const QByteArray out = build(text, *shape);
    // HBOX right and DBL are the 5th and 9th tenths field, CIRC right the first hundredths field
    EXPECT_EQ(out.mid(10242 + 4 * 5, 5), "0000;");
    EXPECT_EQ(out.mid(10242 + 8 * 5, 5), "0000;");
    EXPECT_EQ(out.mid(10287, 6), "00000;");
}

} // namespace
