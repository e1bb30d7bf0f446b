#include "PolarShapes.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

TEST(PolarShapes, SortsByAngle)
{
    ShapeTable table { { 1, 30 }, { 2, 10 }, { 3, 20 }, { 4, 10 }, { 5, 0 } };
    SortShapeByAngle(table);
    std::vector<double> angles;
    for (const TShapeRecord &p : table)
        angles.push_back(p.Angle);
    EXPECT_EQ(angles, (std::vector<double> { 0, 10, 10, 20, 30 }));
    EXPECT_EQ(table[0].Radius, 5);
}

TEST(PolarShapes, ResamplesTo1000PointsAcrossZero)
{
    // four points: 20 mm at 45 and 135 degrees, 30 mm at 225 and 315 degrees
    const ShapeTable table { { 20, 45 }, { 20, 135 }, { 30, 225 }, { 30, 315 } };
    const ShapeTable out = ResampleShape1000(table);
    ASSERT_EQ(out.size(), 1000u);
    struct Probe
    {
        int k;
        double radius;
    };
    const Probe probes[] = {
        { 0, 25.0 }, // between 315 (30) and 45 (20), halfway across 0
        { 125, 20.0 }, // exactly at 45 degrees
        { 250, 20.0 }, // 90 degrees
        { 500, 25.0 }, // 180 degrees, halfway 135 -> 225
        { 875, 30.0 }, // 315
        { 950, 27.0 }, // 342 degrees: 30 - 27/90 * 10
    };
    for (const Probe &p : probes) {
        EXPECT_NEAR(out[std::size_t(p.k)].Radius, p.radius, 1e-9) << p.k;
        EXPECT_DOUBLE_EQ(out[std::size_t(p.k)].Angle, 360.0 * p.k / 1000.0);
    }
    EXPECT_TRUE(ResampleShape1000({}).empty());
    // a single point, or points that share one angle, never divide by zero
    for (const TShapeRecord &p : ResampleShape1000(ShapeTable { { 22, 10 } }))
        EXPECT_EQ(p.Radius, 22);
    for (const TShapeRecord &p : ResampleShape1000(ShapeTable { { 22, 10 }, { 24, 10 } }))
        EXPECT_TRUE(std::isfinite(p.Radius));
}

TEST(PolarShapes, MirrorsAtTheVerticalAxis)
{
    const ShapeTable source { { 21, 0 }, { 22, 90 }, { 23, 180 }, { 24, 300 }, { -1, -1 } };
    const ShapeTable mirrored = MirrorShapeInto(source);
    const ShapeTable expected { { 23, 0 }, { 22, 90 }, { 21, 180 }, { 24, 240 } };
    EXPECT_EQ(mirrored, expected);
    ShapeTable table = source;
    table.pop_back();
    MirrorShapeAngles(table);
    EXPECT_EQ(table, expected);
}

TEST(PolarShapes, ChordResamplingKeepsACircle)
{
    ShapeTable table = CircleTable(25.0, 1000);
    ResampleShapeChord(table);
    for (std::size_t k = 0; k < table.size(); ++k) {
        EXPECT_NEAR(table[k].Radius, 25.0, 0.01) << k;
        EXPECT_DOUBLE_EQ(table[k].Angle, 360.0 * double(k) / 1000.0);
    }
    // points that do not start at 0 degrees: the first target lies on the chord
    // from the last point, one turn back, to the first
    ShapeTable square { { 10, 45 }, { 10, 135 }, { 10, 225 }, { 10, 315 } };
    ResampleShapeChord(square);
    EXPECT_NEAR(square[0].Radius, 10 * std::cos(M_PI / 4), 0.01);
    EXPECT_EQ(square[0].Angle, 0);
    EXPECT_NEAR(square[1].Radius, 10 * std::cos(M_PI / 4), 0.01);
}
