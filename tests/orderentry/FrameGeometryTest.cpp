#include "FrameGeometry.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One side of a record: a circle of n radii, as the tracer sends it.
QByteArray circleSide(char side, double radiusMm, int n = 400)
{
    const std::vector<double> radii(size_t(n), radiusMm);
    return QByteArray("TRCFMT=3;") + QByteArray::number(n) + ";E;" + side + ";F\rR=" + EncodeDifferentialData(radii)
           + "\r";
}

QString storage(const QByteArray &record)
{
    return QString::fromLatin1(ScrambleToHex(record));
}

// The radius text: box 50 x 40, bridge 20, 128 radii of the same length.
QString text128(int hundredths)
{
    QString text = u"500040002000"_s;
    for (int i = 0; i < 128; ++i)
        text += QString::number(hundredths).rightJustified(4, u' ');
    return text;
}

// A frame of box 50 x 40 with a bridge of 20: both box centres 35 mm from
// the bridge's middle; PD 35 and a height of half the box put the pupil on
// the box centre.
FrameGeometryInput frame()
{
    FrameGeometryInput in;
    in.A = 50;
    in.B = 40;
    in.bridge = 20;
    in.right = {true, 35, 20, 0, 0};
    in.left = {true, 35, 20, 0, 0};
    return in;
}

struct GeometryCase
{
    const char *what;
    QByteArray record;       // empty: no record
    QString shape128;
    FrameSideInput right, left;
    bool elliptical;
    QString dmRight, dmLeft;
    OutlineSource sourceRight, sourceLeft;
};

} // namespace

TEST(FrameGeometry, NeededDiametersOfRoundAndEllipticalBlanks)
{
    const QByteArray both = circleSide('R', 20) + circleSide('L', 20);
    const QByteArray right = circleSide('R', 20);
    const FrameSideInput centred{true, 35, 20, 0, 0};
    const GeometryCase cases[] = {
        // the circle around the pupil: radius 20 on both sides
        {"round blank, both sides of the record", both, {}, centred, centred, false, u" 40.00"_s, u" 40.00"_s,
         OutlineSource::Record, OutlineSource::Record},
        // PD 33: the geometric centre 2 mm toward the bridge, the farthest
        // point 22 mm away (at X = 55)
        {"PD 33", both, {}, {true, 33, 20, 0, 0}, centred, false, u" 44.00"_s, u" 40.00"_s,
         OutlineSource::Record, OutlineSource::Record},
        // dx 2 moves the centre toward the bridge as PD 33 does, on both sides
        {"decentration dx", both, {}, {true, 35, 20, 2, 0}, {true, 35, 20, 2, 0}, false, u" 44.00"_s,
         u" 44.00"_s, OutlineSource::Record, OutlineSource::Record},
        // dy 2 lifts the centre: the lowest point is 22 mm below it
        {"decentration dy", both, {}, {true, 35, 20, 0, 2}, centred, false, u" 44.00"_s, u" 40.00"_s,
         OutlineSource::Record, OutlineSource::Record},
        // height 22 lifts the pupil and the centre by 2 as well
        {"height above half the box", both, {}, {true, 35, 22, 0, 0}, centred, false, u" 44.00"_s, u" 40.00"_s,
         OutlineSource::Record, OutlineSource::Record},
        // elliptical: half-axes A and A - 5 around a circle of 20 need A = 25
        {"elliptical blank", both, {}, centred, centred, true, u" 50.00"_s, u" 50.00"_s, OutlineSource::Record,
         OutlineSource::Record},
        {"PD 0", both, {}, {true, 0, 20, 0, 0}, centred, false, u"  0.00"_s, u" 40.00"_s, OutlineSource::Record,
         OutlineSource::Record},
        {"height 0", both, {}, {true, 35, 0, 0, 0}, centred, false, u"  0.00"_s, u" 40.00"_s,
         OutlineSource::Record, OutlineSource::Record},
        // the record wins over the radius text where it has the side
        {"record and radius text", both, text128(1500), centred, centred, false, u" 40.00"_s, u" 40.00"_s,
         OutlineSource::Record, OutlineSource::Record},
        // the left side from the mirrored radius text
        {"record of the right side, text for the left", right, text128(1500), centred, centred, false,
         u" 40.00"_s, u" 30.00"_s, OutlineSource::Record, OutlineSource::Radius128},
        // without a text all left points lie on the box centre, which is the pupil
        {"record of the right side, no text", right, {}, centred, centred, false, u" 40.00"_s, u"  0.00"_s,
         OutlineSource::Record, OutlineSource::Radius128},
        {"radius text alone", {}, text128(2000), centred, centred, false, u" 40.00"_s, u" 40.00"_s,
         OutlineSource::Radius128, OutlineSource::Radius128},
        // a side not in use has no outline from the text and no diameter
        {"left not in use", {}, text128(2000), centred, {false, 35, 20, 0, 0}, false, u" 40.00"_s, u"  0.00"_s,
         OutlineSource::Radius128, OutlineSource::None},
    };
    for (const GeometryCase &c : cases) {
        FrameGeometryInput in = frame();
        in.omaRecord = c.record.isEmpty() ? QString() : storage("JOB=\"1\"\r" + c.record);
        in.shape128 = c.shape128;
        in.right = c.right;
        in.left = c.left;
        in.elliptical = c.elliptical;
        const FrameGeometry g = ComputeFrameGeometry(in);
        EXPECT_EQ(g.right.dmText, c.dmRight) << c.what;
        EXPECT_EQ(g.left.dmText, c.dmLeft) << c.what;
        EXPECT_EQ(g.right.source, c.sourceRight) << c.what;
        EXPECT_EQ(g.left.source, c.sourceLeft) << c.what;
    }
}

TEST(FrameGeometry, PlacesBoxesPupilsCentresAndTheMirroredText)
{
    FrameGeometryInput in = frame();
    in.shape128 = text128(2000);
    in.right = {true, 32, 25, 1.5, -1};
    in.left = {true, 31, 18, 2, 0.5};
    const FrameGeometry g = ComputeFrameGeometry(in);
    EXPECT_DOUBLE_EQ(g.right.boxCentre.x, 35);
    EXPECT_DOUBLE_EQ(g.left.boxCentre.x, -35);
    EXPECT_DOUBLE_EQ(g.right.pupil.x, 32);
    EXPECT_DOUBLE_EQ(g.right.pupil.y, 5);
    EXPECT_DOUBLE_EQ(g.left.pupil.x, -31);
    EXPECT_DOUBLE_EQ(g.left.pupil.y, -2);
    EXPECT_DOUBLE_EQ(g.right.geoCentre.x, 30.5);
    EXPECT_DOUBLE_EQ(g.right.geoCentre.y, 4);
    EXPECT_DOUBLE_EQ(g.left.geoCentre.x, -29);
    EXPECT_DOUBLE_EQ(g.left.geoCentre.y, -1.5);

    // point 1 of the text at angle 0: toward the bridge on both sides
    ASSERT_EQ(g.right.outline.size(), 128);
    ASSERT_EQ(g.left.outline.size(), 128);
    EXPECT_DOUBLE_EQ(g.right.outlinePoint(0).x, 15);
    EXPECT_DOUBLE_EQ(g.left.outlinePoint(0).x, -15);
    // point 33 at 90 degrees: above the box centre
    EXPECT_NEAR(g.right.outlinePoint(32).x, 35, 1e-5);
    EXPECT_NEAR(g.right.outlinePoint(32).y, 20, 1e-5);

    // the needed radius of the right side: from (30.5, 4) to the circle
    // around (35, 0): the distance of the centres plus 20
    const double expected = 20 + std::hypot(4.5, 4.0);
    EXPECT_NEAR(g.right.neededRadius, expected, 0.05);
    EXPECT_NEAR(g.right.figureA, expected, 0.05);
}

TEST(FrameGeometry, TheCurveLineGivesBothFrameCurves)
{
    FrameGeometryInput in = frame();
    in.omaRecord = storage(circleSide('R', 20) + "FCRV=5.25;4.75\r");
    const FrameGeometry g = ComputeFrameGeometry(in);
    EXPECT_DOUBLE_EQ(g.right.curve, 5.25);
    EXPECT_DOUBLE_EQ(g.left.curve, 4.75);
    EXPECT_DOUBLE_EQ(ComputeFrameGeometry(frame()).right.curve, 0);
}

TEST(FrameGeometry, MalformedRecordsAndTextsGiveFewerPointsNeverNaN)
{
    QByteArray longRecord;
    for (int i = 0; i < 300; ++i)
        longRecord += "JOB=\"" + QByteArray::number(i) + "\"\r";
    struct BadCase
    {
        const char *what;
        QString record;
        QString shape128;
        bool rightData;
        qsizetype rightPoints;
    };
    const BadCase cases[] = {
        {"garbage storage", u"ZZ!!\r\n??"_s, {}, false, 128},
        {"cut record", storage(circleSide('R', 20)).left(60), {}, true, -1},
        {"radius line before any format line", storage("R=" + EncodeDifferentialData(std::vector<double>(10, 20.0))),
         {}, false, 128},
        {"count of 0", storage("TRCFMT=3;0;E;R;F\rR=" + EncodeDifferentialData(std::vector<double>(10, 20.0)) + "\r"),
         {}, true, 1},
        {"count not a number", storage("TRCFMT=3;x;E;R;F\rR=" + EncodeDifferentialData(std::vector<double>(10, 20.0)) + "\r"),
         {}, true, 1},
        {"format line without radii", storage("TRCFMT=3;400;E;R;F\r"), {}, true, 0},
        {"first radius 0", storage("TRCFMT=3;10;E;R;F\rR=" + EncodeDifferentialData(std::vector<double>(10, 0.0)) + "\r"),
         {}, false, 128},
        {"side behind 255 lines", storage(longRecord + circleSide('R', 20)), {}, false, 128},
        {"short radius text", {}, u"50004000200020002000"_s, false, 128},
        {"radius text of letters", {}, u"abcdefghijklmnopqrstuvwxyz"_s.repeated(30), false, 128},
    };
    for (const BadCase &c : cases) {
        FrameGeometryInput in = frame();
        in.omaRecord = c.record;
        in.shape128 = c.shape128;
        for (bool elliptical : {false, true}) {
            in.elliptical = elliptical;
            const FrameGeometry g = ComputeFrameGeometry(in);
            EXPECT_EQ(g.right.recordData, c.rightData) << c.what;
            if (c.rightPoints >= 0) {
                EXPECT_EQ(g.right.outline.size(), c.rightPoints) << c.what;
            }
            for (const FrameSideGeometry *side : {&g.right, &g.left}) {
                EXPECT_TRUE(std::isfinite(side->neededRadius)) << c.what;
                EXPECT_TRUE(std::isfinite(side->figureA) && std::isfinite(side->figureB)) << c.what;
                EXPECT_FALSE(side->dmText.contains(u"nan"_s, Qt::CaseInsensitive)) << c.what;
                for (int i = 0; i < side->outline.size(); ++i)
                    ASSERT_TRUE(std::isfinite(side->outlinePoint(i).x) && std::isfinite(side->outlinePoint(i).y))
                        << c.what;
            }
        }
    }
}
