/*
 * Checks how GetShape() turns a driver's data set into a TraceShape, without running a session.
 * The helper answered() puts the driver into the state after a trace answer, and each test then
 * alters the data set before it asks for the shape. The DerivedShape tests use BriotSFN2, which
 * fills gaps from the other side and measures boxes, tilt and front curve; the PlainShape tests
 * use GENOMA and INDOOMA, which hand over what was sent. The two groups also differ in
 * sidesPresent and in their error codes.
 */
#include "BriotSFN2.h"
#include "GENOMA.h"
#include "INDOOMA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A driver after a session whose trace answer the test writes into the data
// set directly.
template <class T>
std::unique_ptr<T> answered(int count, bool right, bool left, int tracerType = 71)
{
    // ShapeValid, answerMode 2 and a count above zero are all needed for a shape; the tests for
    // missing shapes take away one of them at a time. Radii start at 2000 on the right and 3000 on
    // the left, so a value tells both its side and its index.
    auto d = std::make_unique<T>();
    d->TracerTyp = tracerType;
    d->ShapeValid = true;
    OmaDataSet &s = d->DataSet;
    s.answerMode = 2;
    s.radiusCount = count;
    s.rightPresent = right;
    s.leftPresent = left;
    for (int i = 0; i < count; ++i) {
        if (right)
            s.rightRadii[size_t(i)] = 2000 + i;
        if (left)
            s.leftRadii[size_t(i)] = 3000 + i;
    }
    return d;
}

// Starts from a cleared shape, so an expected 0 means that GetShape() left the field empty or
// wrote 0.
std::unique_ptr<TraceShape> zeroed()
{
    auto shape = std::make_unique<TraceShape>();
    shape->clear();
    return shape;
}

TEST(DerivedShape, RightOnlyTraceMirrorsTheLeftSideAndFillsItsValues)
{
    auto d = answered<BriotSFN2>(400, true, false);
    d->DataSet.circRight = 150;
    auto shape = zeroed();
    ASSERT_EQ(d->GetShape(shape.get()), 0);
    // The mirrored side runs backwards from half a turn: right point 0 lands at 200, point 200 at
    // 0 and point 300 at 300. Adding 400 before the second remainder is needed because % gives a
    // negative result for 200 - 300.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(shape->leftRadii[((200 - i) % 400 + 400) % 400], shape->rightRadii[i]) << i;
    // Stays 1 although the left radii are filled: the field tells what was traced, not what was
    // derived.
    EXPECT_EQ(shape->sidesPresent, 1);
    EXPECT_EQ(shape->tracerType, 71);
    EXPECT_FLOAT_EQ(shape->circLeft, 150);
    EXPECT_GT(shape->hboxRight, 1);
    EXPECT_FLOAT_EQ(shape->hboxLeft, shape->hboxRight);
    EXPECT_FLOAT_EQ(shape->vboxLeft, shape->vboxRight);
    // measured boxes are written back into the data set
    EXPECT_FLOAT_EQ(d->DataSet.hboxRight, shape->hboxRight);
}

TEST(DerivedShape, LeftOnlyTraceFillsTheRightSideAndItsSlots)
{
    auto d = answered<BriotSFN2>(128, false, true);
    auto shape = zeroed();
    ASSERT_EQ(d->GetShape(shape.get()), 0);
    EXPECT_EQ(shape->sidesPresent, 2);
    // 192 is half a turn of 128 plus a full turn, so point 0 goes to slot 64 and point 64 to slot
    // 0. With 128 radii the slots and the radii share one index.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(shape->right128[(192 - i) % 128], 3000 + i) << i;
        ASSERT_EQ(shape->rightRadii[((192 - i) % 128 + 128) % 128], 3000 + i) << i;
    }
}

TEST(DerivedShape, HundredRadiiLeaveSlotsEmpty)
{
    auto d = answered<BriotSFN2>(100, true, true);
    auto shape = zeroed();
    ASSERT_EQ(d->GetShape(shape.get()), 0);
    // Radius i goes to slot 128 * i / 100, rounded down: 3 goes to slot 3 and 4 to slot 5, so slot
    // 4 stays empty. No two radii share a slot, which leaves 128 - 100 = 28 empty ones.
    int empty = 0;
    for (int k = 0; k < 128; ++k) {
        bool hit = false;
        for (int i = 0; i < 100; ++i)
            hit = hit || (128 * i) / 100 == k;
        if (!hit) {
            ++empty;
            EXPECT_EQ(shape->right128[k], 0) << k;
        } else {
            EXPECT_GT(shape->right128[k], 0) << k;
        }
    }
    EXPECT_EQ(empty, 28);
    EXPECT_EQ(shape->sidesPresent, 3);
}

// Z values giving a tilt of t degrees between point 0 and point m/2 of a
// trace of radius 2500.
void tiltedZ(OmaDataSet &s, int m, double degrees)
{
    s.zCount = m;
    // The two points lie 5000 apart, the diameter at radius 2500. For 5 degrees the height is
    // tan(5) * 5000, rounded to 437.
    const int rise = int(std::lround(std::tan(degrees * M_PI / 180) * 5000));
    for (int j = 0; j < m; ++j) {
        s.rightZ[size_t(j)] = j == m / 2 ? -rise : 0;
        s.leftZ[size_t(j)] = j == m / 2 ? -rise : 0;
    }
}

TEST(DerivedShape, TiltAndFrontCurveOnlyAboveThirtyZValues)
{
    struct Case
    {
        int m;
        double degrees;
        float tilt;
    };
    // 40 values with a negative tilt give 0, 30 values are too few whatever they hold, and 31 are
    // enough to derive the 5 degrees.
    for (const Case c : {Case{40, -5, 0}, Case{30, 5, 0}, Case{31, 5, 5}}) {
        SCOPED_TRACE(c.m);
        auto d = answered<BriotSFN2>(400, true, true);
        // Replaces the rising radii by a circle of radius 2500, for which tiltedZ() computes its
        // height.
        for (int i = 0; i < 400; ++i)
            d->DataSet.rightRadii[size_t(i)] = d->DataSet.leftRadii[size_t(i)] = 2500;
        tiltedZ(d->DataSet, c.m, c.degrees);
        auto shape = zeroed();
        ASSERT_EQ(d->GetShape(shape.get()), 0);
        EXPECT_NEAR(shape->ztiltRight, c.tilt, 0.05);
        EXPECT_NEAR(shape->ztiltLeft, c.tilt, 0.05);
        if (c.m <= 30) {
            EXPECT_FLOAT_EQ(shape->fcrvRight, 0);
            EXPECT_FLOAT_EQ(shape->fcrvLeft, 0);
        }
        EXPECT_EQ(shape->zCount, c.m);
    }
}

TEST(DerivedShape, SentValuesWinOverDerivedOnes)
{
    auto d = answered<BriotSFN2>(400, true, true);
    // 40 Z values would be enough to derive a tilt, so the zeros expected below come from the sent
    // values.
    tiltedZ(d->DataSet, 40, 5);
    d->DataSet.ztiltLeft = 7;
    d->DataSet.fcrvRight = 4;
    d->DataSet.hboxRight = 52;
    d->DataSet.drillText = "DRILL=R;1\r\n";
    d->DataSet.ftyp = 2;
    auto shape = zeroed();
    ASSERT_EQ(d->GetShape(shape.get()), 0);
    EXPECT_FLOAT_EQ(shape->ztiltLeft, 7);
    EXPECT_FLOAT_EQ(shape->ztiltRight, 0);
    EXPECT_FLOAT_EQ(shape->fcrvRight, 4);
    EXPECT_FLOAT_EQ(shape->fcrvLeft, 0); // one sent value: nothing derived, nothing filled
    EXPECT_FLOAT_EQ(shape->hboxRight, 52);
    EXPECT_EQ(shape->drillTextBytes(), QByteArray("DRILL=R;1\r\n"));
    EXPECT_EQ(shape->ftyp, 2);
    EXPECT_EQ(shape->traceType, 9); // no trace format
}

TEST(DerivedShape, NoShapeCases)
{
    BriotSFN2 fresh;
    auto shape = zeroed();
    // A marker value that shows whether GetShape() writes to the shape at all.
    shape->rightRadii[0] = 77;
    EXPECT_EQ(fresh.GetShape(shape.get()), -99);
    EXPECT_EQ(shape->rightRadii[0], 77); // untouched

    auto noAnswer = answered<BriotSFN2>(10, true, false);
    noAnswer->DataSet.answerMode = 1;
    EXPECT_EQ(noAnswer->GetShape(shape.get()), -99);
    // Unlike the driver without a session, this one has cleared the shape and set the tracer type
    // before it failed.
    EXPECT_EQ(shape->rightRadii[0], 0);
    EXPECT_EQ(shape->tracerType, 71);

    auto noRadii = answered<BriotSFN2>(0, true, false);
    EXPECT_EQ(noRadii->GetShape(shape.get()), -99);
}

TEST(DerivedShape, MoreThan2048PointsAreResampledNotCut)
{
    auto d = answered<BriotSFN2>(4096, true, false);
    // The step is exactly 2, so every resampled point falls on an even index. Averaging neighbours
    // or being one point off would bring in the 2100.
    for (int i = 0; i < 4096; ++i)
        d->DataSet.rightRadii[size_t(i)] = 2000 + (i % 2) * 100; // every second point 2100
    auto shape = zeroed();
    ASSERT_EQ(d->GetShape(shape.get()), 0);
    EXPECT_EQ(shape->radiusCount, 2048);
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ(shape->rightRadii[k], 2000) << k; // point 2k of 4096
    auto odd = answered<BriotSFN2>(3000, true, true);
    ASSERT_EQ(odd->GetShape(shape.get()), 0);
    EXPECT_EQ(shape->radiusCount, 2048);
    // radius 2000 + i: point k lies at i = 3000 k / 2048, linearly between
    EXPECT_EQ(shape->rightRadii[1], 2001);
    // Point 1024 lies at 3000 * 1024 / 2048 = 1500, so its radius is 3500; cutting the trace off
    // at 2048 points would give 3024. Fractions are dropped: point 1 lies at about 1.46 and gives
    // 2001.
    EXPECT_EQ(shape->rightRadii[1024], 3500);
    EXPECT_EQ(shape->rightRadii[2047], int(2000 + 3000.0 * 2047 / 2048));
}

TEST(PlainShape, BothSidesAsSentNothingMeasured)
{
    auto d = answered<GENOMA>(1000, true, true, 13);
    d->DataSet.vboxRight = 30;
    d->DataSet.circ3dRight = 45.1f;
    d->DataSet.circ3dLeft = 45.3f;
    auto shape = zeroed();
    // a current trace format of a pattern
    d->DataSet.reader.setData(QByteArray("TRCFMT=1;1000;E;B;P"));
    // Feeds the format record through the data set's own parser, which makes traceType 1 below.
    // Without a format it is 9, as for INDOOMA at the end.
    d->DataSet.processRecord();
    ASSERT_EQ(d->GetShape(shape.get()), 0);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(shape->rightRadii[i], 2000 + i);
        ASSERT_EQ(shape->leftRadii[i], 3000 + i);
    }
    // When several radii fall into one slot, the first one counts: radii 8 to 15 belong to slot 1,
    // which must hold 2008.
    for (int k = 0; k < 128; ++k) {
        int first = 0;
        while ((128 * first) / 1000 != k)
            ++first;
        ASSERT_EQ(shape->right128[k], 2000 + first) << k;
    }
    EXPECT_EQ(shape->sidesPresent, 3);
    EXPECT_FLOAT_EQ(shape->vboxRight, 30);
    // The left box stays 0 although the right one was sent, and hboxRight stays 0 although there
    // are radii to measure.
    EXPECT_FLOAT_EQ(shape->vboxLeft, 0);
    EXPECT_FLOAT_EQ(shape->hboxRight, 0);
    EXPECT_FLOAT_EQ(shape->circ3dRight, 45.1f);
    EXPECT_FLOAT_EQ(shape->circ3dLeft, 45.3f);
    EXPECT_EQ(shape->traceType, 1);

    auto indo = answered<INDOOMA>(1000, true, true, 21);
    indo->DataSet.circ3dRight = 45.1f;
    ASSERT_EQ(indo->GetShape(shape.get()), 0);
    // The shape still held 45.1 from the GENOMA part, so this field is reset and not filled by
    // INDOOMA.
    EXPECT_FLOAT_EQ(shape->circ3dRight, 0);
    EXPECT_EQ(shape->traceType, 9);
}

TEST(PlainShape, OneSideOnly)
{
    auto right = answered<GENOMA>(400, true, false, 13);
    right->DataSet.hboxRight = 50;
    auto shape = zeroed();
    ASSERT_EQ(right->GetShape(shape.get()), 0);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(shape->leftRadii[((200 - i) % 400 + 400) % 400], 2000 + i);
    EXPECT_FLOAT_EQ(shape->hboxLeft, 0); // not filled from the right
    // GENOMA counts the mirrored side as present, whereas BriotSFN2 reports 1 for the same kind of
    // trace.
    EXPECT_EQ(shape->sidesPresent, 3);

    // INDOOMA leaves the right radii empty for a left-only trace but still fills the 128 right
    // slots with the mirrored side.
    auto left = answered<INDOOMA>(128, false, true, 21);
    ASSERT_EQ(left->GetShape(shape.get()), 0);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(shape->rightRadii[i], 0);
        ASSERT_EQ(shape->right128[(192 - i) % 128], 3000 + i);
    }
}

// GENOMA separates the reasons: -92 when there is no valid session result, -93 when there is one
// without a trace answer or without radii. INDOOMA gives -99 both for a fresh driver and for
// missing radii.
TEST(PlainShape, NoShapeCodes)
{
    auto shape = zeroed();
    GENOMA fresh;
    EXPECT_EQ(fresh.GetShape(shape.get()), -92);
    INDOOMA freshIndo;
    EXPECT_EQ(freshIndo.GetShape(shape.get()), -99);

    auto notAnswer = answered<GENOMA>(10, true, true, 999);
    notAnswer->DataSet.answerMode = 1;
    EXPECT_EQ(notAnswer->GetShape(shape.get()), -93);
    EXPECT_EQ(shape->tracerType, 999);
    EXPECT_EQ(shape->rightRadii[0], 0);

    auto noRadii = answered<GENOMA>(0, true, true, 13);
    EXPECT_EQ(noRadii->GetShape(shape.get()), -93);
    auto noRadiiIndo = answered<INDOOMA>(0, true, true, 21);
    EXPECT_EQ(noRadiiIndo->GetShape(shape.get()), -99);
}

} // namespace
