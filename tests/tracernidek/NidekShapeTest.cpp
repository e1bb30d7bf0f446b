/*
 * Checks how the drivers turn a stored record into a TraceShape, with no port or session involved.
 * Hexadecimal text passes through ImportTracerData into Buffer and BufferLength, and GetShape
 * decodes from there, so an import has to come first. The tables vary a few fields of a simulated
 * record and state the sides, circumferences and bridge expected from them. Lengths in these
 * records are hundredths of a millimetre; radii stay in that unit as integers, while boxes, bridge
 * and circumferences come out in millimetres.
 */
#include "DriverFixture.h"
#include "NidekLAN.h"
#include "NidekTrc.h"
#include "WecoTrc.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A record that the simulated tracer builds, taken in through the import of
// hexadecimal text (as SetData hands it over).
template <class Driver>
void import(Driver &driver, const char *kind, const char *options, RecordingSink *sink = nullptr)
{
    // The ASSERT macros need a void function and return from this helper alone: after a failed
    // import the calling test carries on with its own checks.
    const QByteArray hex = simRecord("nidek_sim", kind, json(options));
    ASSERT_FALSE(hex.isEmpty());
    // May be null; the import then runs without a receiver for its events.
    driver.HostWindow = sink;
    // Stays 10 for the LAN driver too: the record is decoded by the class the test created.
    driver.TracerTyp = 10;
    ASSERT_EQ(driver.ImportTracerData(hex), 0);
}

// The shape is cleared first, so leftover memory cannot pass for decoded values. If GetShape
// fails, the failure is recorded and the caller still gets a shape to compare.
TraceShape decoded(TRACER &driver)
{
    TraceShape shape;
    shape.clear();
    EXPECT_EQ(driver.GetShape(&shape), 0);
    return shape;
}

TEST(NidekImport, FourHexCharactersFillTheStartOfTheBuffer)
{
    RecordingSink sink;
    NidekTrc driver;
    driver.HostWindow = &sink;
    EXPECT_EQ(driver.ImportTracerData("0A1B"), 0);
    EXPECT_EQ(driver.Buffer[0], 0x0A);
    EXPECT_EQ(driver.Buffer[1], 0x1B);
    EXPECT_EQ(driver.BufferLength, 2);
    // The flag tells that the import succeeded, not that a whole record is there; GetShape has to
    // check the length itself.
    EXPECT_TRUE(driver.ShapeValid);
    EXPECT_EQ(sink.lines(), "9 Data imported.\n");
    // two bytes are no record: what the buffer holds beyond them (an
    // earlier session's bytes, or zeros) is never decoded
    TraceShape shape;
    EXPECT_EQ(driver.GetShape(&shape), -99);
}

TEST(NidekImport, GetShapeDecodesOnlyARecordTheBufferHoldsWhole)
{
    // a whole record of each reader (after a session with another record in
    // the buffer), and the same a byte short
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TRACER>()> make;
        // The fewest bytes that GetShape accepts, so one byte less is the nearest refusal.
        int whole;
    };
    const Case cases[] = {
        {"Nidek serial", [] { return std::make_unique<NidekTrc>(); }, NidekTrc::DecodedSize},
        {"Nidek LAN", [] { return std::make_unique<NidekLAN>(); }, NidekLAN::MinRecordSize},
        {"Weco", [] { return std::make_unique<WecoTrc>(); }, WecoTrc::RecordSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const int length : {c.whole, c.whole - 1}) {
            const std::unique_ptr<TRACER> driver = c.make();
            // Stands for an earlier session's bytes. The byte missing from the short record is
            // present in the buffer, so the refusal can come from BufferLength alone.
            std::memset(driver->Buffer.get(), 0x30, TRACER::BufferSize);
            // Two characters make one byte, hence twice the length; "33" becomes 0x33 throughout.
            EXPECT_EQ(driver->ImportTracerData(QByteArray(2 * length, '3')), 0);
            EXPECT_EQ(driver->BufferLength, length);
            TraceShape shape;
            shape.clear();
            // Both sides are booleans: the short record must give exactly -99, the whole one may
            // give anything else, since a record of equal bytes need not describe a sensible
            // frame.
            EXPECT_EQ(driver->GetShape(&shape) == -99, length < c.whole) << length;
        }
    }
}

TEST(NidekImport, ATooLongTextIsRefusedAndNoShapeIsClaimed)
{
    RecordingSink sink;
    WecoTrc driver;
    driver.HostWindow = &sink;
    // Caught by hand instead of with a throw macro, because the thrown int itself has to be
    // compared with -310, the number of the event posted as well.
    try {
        driver.ImportTracerData(QByteArray(100001, '0'));
        FAIL() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, -310);
    }
    EXPECT_FALSE(driver.ShapeValid);
    EXPECT_EQ(sink.lines(), "-310 Input string ecxeeds expected size.\n");
}

TEST(NidekImport, CreationFunctionsPickTheDriverOfTheTracerType)
{
    for (int type : { 10, 20, 52 })
        EXPECT_NE(dynamic_cast<NidekTrc *>(CreateNidekTracer(type).get()), nullptr) << type;
    EXPECT_NE(dynamic_cast<NidekLAN *>(CreateNidekTracer(14).get()), nullptr);
    EXPECT_NE(dynamic_cast<WecoTrc *>(CreateWecoTracer(50).get()), nullptr);
    // Unknown types give a null pointer, not a default driver, so callers have to test the result.
    // Type 50 is unknown here although the other creation function accepts it.
    for (int type : { 0, 11, 50, 999 })
        EXPECT_EQ(CreateNidekTracer(type), nullptr) << type;
    EXPECT_EQ(CreateWecoTracer(51), nullptr);
}

struct SerialCase
{
    const char *name;
    const char *options;
    int traceType;
    // 1 for the right side plus 2 for the left, so 3 means both and 0 neither.
    int sides;
    float circRight, circLeft;
    double scale; // left radii and boxes against the right ones
    float dbl;
};

TEST(NidekSerialShape, RecordFieldsTable)
{
    // A side counts as present when its circumference is more than 1 mm, and an absent side takes
    // over the other's value. With 100 and 13600 the right side is therefore absent and reports
    // 136.0, yet the left radii are still scaled by 13600 / 100 = 136. A circumference of 0 leaves
    // the scale at 1, which avoids the division. A bridge of 80, or 0.8 mm, is reported as 0.
    const SerialCase cases[] = {
        { "frame", R"({"circ": [13600, 13600]})", 0, 3, 136.0f, 136.0f, 1.0, 18.0f },
        { "pattern: no bridge", R"({"type": "P", "circ": [13600, 13600]})", 1, 3, 136.0f, 136.0f, 1.0, 0.0f },
        { "other letter", R"({"type": "D", "circ": [13600, 13600]})", 9, 3, 136.0f, 136.0f, 1.0, 0.0f },
        { "bridge below 1 mm", R"({"dbl": 80, "circ": [13600, 13600]})", 0, 3, 136.0f, 136.0f, 1.0, 0.0f },
        { "circumferences 0 and 15000", R"({"circ": [0, 15000]})", 0, 2, 150.0f, 150.0f, 1.0, 18.0f },
        { "circumferences 15000 and 0", R"({"circ": [15000, 0]})", 0, 1, 150.0f, 150.0f, 1.0, 18.0f },
        { "no circumference", R"({"circ": [0, 0]})", 0, 0, 0.0f, 0.0f, 1.0, 18.0f },
        { "circumference 1 mm is none", R"({"circ": [100, 13600]})", 0, 2, 136.0f, 136.0f, 136.0, 18.0f },
        { "left larger", R"({"circ": [12000, 15000]})", 0, 3, 120.0f, 150.0f, 1.25, 18.0f },
    };
    for (const SerialCase &c : cases) {
        SCOPED_TRACE(c.name);
        NidekTrc driver;
        import(driver, "serial", c.options);
        const TraceShape s = decoded(driver);
        EXPECT_EQ(s.traceType, c.traceType);
        EXPECT_EQ(s.sidesPresent, c.sides);
        EXPECT_FLOAT_EQ(s.circRight, c.circRight);
        EXPECT_FLOAT_EQ(s.circLeft, c.circLeft);
        EXPECT_NEAR(s.dbl, c.dbl, 0.05);
        // The product is taken in float and cut to an integer, as the driver's result requires for
        // exact equality: 2501 * 1.25 = 3126.25 becomes 3126. A double or a rounded product could
        // differ by one.
        for (int i = 0; i < 1000; i += 7)
            EXPECT_EQ(s.leftRadii[(1500 - i) % 1000], int(s.rightRadii[i] * float(c.scale))) << i;
        EXPECT_NEAR(s.hboxLeft, s.hboxRight * c.scale, 1e-3);
        EXPECT_NEAR(s.vboxLeft, s.vboxRight * c.scale, 1e-3);
    }
}

TEST(NidekSerialShape, ResamplingTakesTheFirstRadiusOfEachSlot)
{
    // Radius i belongs to slot 128 * i / 1000 in integer division. Slot 127 starts at i = 993,
    // since 128 * 992 = 126976 still falls into slot 126.
    NidekTrc driver;
    import(driver, "serial", R"({"shape": {"kind": "d", "a": 2400, "b": 1900, "flat": 1500}})");
    const TraceShape s = decoded(driver);
    EXPECT_EQ(s.right128[0], s.rightRadii[0]);
    EXPECT_EQ(s.right128[1], s.rightRadii[8]); // 128 * 8 / 1000 is the first i in slot 1
    EXPECT_EQ(s.right128[127], s.rightRadii[993]);
    // the straight top of the D: at 90 degrees the radius is the flat's height
    EXPECT_NEAR(s.rightRadii[250], 1500, 1);
}

struct LanCase
{
    const char *name;
    const char *options;
    int sides;
    float circRight;
    double scale;
    float dbl;
};

TEST(NidekLanShape, RecordFieldsTable)
{
    // With a bridge field of 0 a frame's bridge is the frame width less the box: 6800 - 5000 =
    // 1800, or 18 mm; 4000 - 5000 is negative and becomes 0. A pattern does not use this way.
    // Unlike the serial record, a right circumference of 40 is reported as 0.4 although that side
    // is absent, and the scale then stays at 1.
    const LanCase cases[] = {
        { "bridge from its field", R"({"circ": [13600, 13600]})", 3, 136.0f, 1.0, 18.0f },
        { "bridge field 0: measured", R"({"dbl": 0, "frame_width": 6800, "circ": [13600, 13600]})", 3, 136.0f, 1.0,
            18.0f },
        { "measured bridge negative", R"({"dbl": 0, "frame_width": 4000, "circ": [13600, 13600]})", 3, 136.0f, 1.0,
            0.0f },
        { "pattern: field only", R"({"type": "P", "dbl": 0, "frame_width": 6800, "circ": [13600, 13600]})", 3, 136.0f,
            1.0, 0.0f },
        { "pattern with a bridge field", R"({"type": "P", "circ": [13600, 13600]})", 3, 136.0f, 1.0, 18.0f },
        { "circumferences 40 and 12000", R"({"circ": [40, 12000]})", 2, 0.4f, 1.0, 18.0f },
        { "circumferences 12000 and 15000", R"({"circ": [12000, 15000]})", 3, 120.0f, 1.25, 18.0f },
        { "right only", R"({"circ": [12000, 0]})", 1, 120.0f, 1.0, 18.0f },
    };
    for (const LanCase &c : cases) {
        SCOPED_TRACE(c.name);
        NidekLAN driver;
        import(driver, "lan", c.options);
        const TraceShape s = decoded(driver);
        EXPECT_EQ(s.sidesPresent, c.sides);
        EXPECT_FLOAT_EQ(s.circRight, c.circRight);
        EXPECT_NEAR(s.dbl, c.dbl, 0.05);
        for (int i = 0; i < 1000; i += 7)
            EXPECT_EQ(s.leftRadii[(1500 - i) % 1000], int(s.rightRadii[i] * float(c.scale))) << i;
        // no scaling of the boxes on this record
        EXPECT_FLOAT_EQ(s.hboxLeft, s.hboxRight);
        EXPECT_FLOAT_EQ(s.vboxLeft, s.vboxRight);
    }
}

// The first difference belongs to radius 0: a change of byte 8 moves every
// radius, while resampling slot 0 keeps the start radius.
TEST(NidekLanShape, TheFirstDifferenceAppliesToRadiusZero)
{
    NidekLAN driver;
    import(driver, "lan", "{}");
    const TraceShape before = decoded(driver);
    // Written straight into the buffer between two decodings, which works because GetShape reads
    // Buffer anew. The differences add up, so one change reaches all later radii; the exact rise
    // of 5 also relies on the built record having 0 here.
    driver.Buffer[8] = 5;
    const TraceShape after = decoded(driver);
    for (int i = 0; i < 1000; i += 50)
        EXPECT_EQ(after.rightRadii[i], before.rightRadii[i] + 5) << i;
    EXPECT_EQ(after.right128[0], before.right128[0]);
    EXPECT_EQ(after.right128[0], 2500);
}

} // namespace

namespace {

// The largest radius scaled by the largest ratio of circumferences passes
// the int range: held at its end, not wrapped.
TEST(NidekSerialShape, AHugeScaleIsHeldToTheIntRange)
{
    // Starts from zeros, so the few bytes set are the whole content. Two-byte values have the high
    // byte first: FF FF at 6 and 7 is the first radius, 65535, and a 1 at 1013 makes the right
    // circumference 1.
    QByteArray record(NidekTrc::RecordSize, '\0');
    record[0] = 'F';
    record[6] = char(0xFF);
    record[7] = char(0xFF);
    record[1013] = 1; // right circumference 1, left 65535
    record[1014] = char(0xFF);
    record[1015] = char(0xFF);
    NidekTrc driver;
    ASSERT_EQ(driver.ImportTracerData(record.toHex()), 0);
    const TraceShape s = decoded(driver);
    EXPECT_EQ(s.rightRadii[0], 65535);
    // 65535 * 65535 = 4294836225 is about twice the largest int, and converting such a float to
    // int is undefined in C++, so the limit has to be applied before the conversion. Index 500 is
    // right point 0 mirrored.
    EXPECT_EQ(s.leftRadii[500], 2147483647);
    // The right circumference of 0.01 mm is too small to count as a side, yet it still divides in
    // the scale.
    EXPECT_EQ(s.sidesPresent, 2);
    EXPECT_TRUE(std::isfinite(s.hboxLeft));
}

} // namespace
