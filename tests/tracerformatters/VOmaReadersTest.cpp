// OMA records of the formatter read by readers that are not its code: the
// program's shape-record routines (storage form, normalising, the shape-file
// parser) and the tracer control's own OMA data set.
#include "FormatterFixtures.h"
#include "OmaBuilders.h"
#include "OmaDataSet.h"
#include "OmaNormalize.h"
#include "ShapeStorage.h"
#include "VOma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An ellipse 52 mm wide and 35 mm high on both sides, DBL 18.5, Z values.
std::unique_ptr<TraceShape> measuredEllipse(int n)
{
    auto shape = shapeOf(n, [n](int side, int i) {
        return side == 0 ? ellipseRadius(2600, 1750, i, n) : ellipseRadius(2600, 1750, (n / 2 + n - i) % n, n);
    });
    shape->hboxRight = shape->hboxLeft = 52.0f;
    shape->vboxRight = shape->vboxLeft = 35.0f;
    shape->dbl = 18.5f;
    shape->zCount = 100;
    for (int i = 0; i < 100; ++i)
        shape->rightZ[i] = 300 + i, shape->leftZ[i] = -300 - i;
    return shape;
}

QByteArray built(TraceShape &shape, int variant)
{
    VOma formatter(variant, nullptr);
    return build(formatter, shape);
}

TEST(VOmaReaders, StoredFormReadsBackThroughTheShapeRoutines)
{
    // n = 1000: the spline's points fall on the traced radii
    auto shape = measuredEllipse(1000);
    const QByteArray record = built(*shape, VOma::Spline1000);

    // GetData hands format 100 out masked; the host's routine unmasks it
    const QByteArray masked = ScrambleToHex(record);
    ASSERT_EQ(masked.size(), 2 * record.size());
    const QByteArray unmasked = UnscrambleHex(masked);
    ASSERT_EQ(unmasked, record);

    const ParsedTracerRecord parsed = ParseTracerRecord(unmasked);
    ASSERT_FALSE(parsed.storage.isEmpty());
    EXPECT_NEAR(parsed.boxWidth, shape->hboxRight, 0.01);
    EXPECT_NEAR(parsed.boxHeight, shape->vboxRight, 0.01);
    EXPECT_NEAR(parsed.dbl, shape->dbl, 0.005);

    const QByteArray normalised = NormalizeTracerRecord(unmasked);
    ASSERT_FALSE(normalised.isEmpty());
    for (const QByteArray &storage : { parsed.storage, normalised }) {
        for (const char side : { 'R', 'L' }) {
            SCOPED_TRACE(side);
            const DecodedSide decoded = DecodeTracerSide(storage, side, 1201);
            ASSERT_EQ(decoded.points, 1000);
            const std::int32_t *radii = side == 'R' ? shape->rightRadii : shape->leftRadii;
            for (int k = 0; k < 1000; ++k)
                ASSERT_NEAR(decoded.table[size_t(k)].Radius * 100, radii[k], 1.0) << k;
        }
    }
}

TEST(VOmaReaders, ShapeFileParserFindsACoarseTraceAlongTheEllipse)
{
    // 360 traced radii: the 1000 spline points lie on the ellipse between them
    auto shape = measuredEllipse(360);
    const ParsedTracerRecord parsed = ParseTracerRecord(built(*shape, VOma::Spline1000));
    EXPECT_NEAR(parsed.boxWidth, 52.0, 0.01);
    EXPECT_NEAR(parsed.boxHeight, 35.0, 0.02);
    const DecodedSide right = DecodeTracerSide(parsed.storage, 'R', 1201);
    ASSERT_EQ(right.points, 1000);
    for (int k = 0; k < 1000; ++k)
        ASSERT_NEAR(right.table[size_t(k)].Radius * 100, ellipseRadius(2600, 1750, k, 1000), 2.0) << k;
}

// The control's data set reads the record as the importer of SetData would
// see it (FS in front). It is a REQ=FIL record, not an answer: the data set
// reports a request (1), so the importer would refuse it with -305 as no
// answer packet, although every value is read.
TEST(VOmaReaders, OwnDataSetFindsTheSameRadiiAndZ)
{
    struct Case
    {
        int variant;
        int n, z;
    };
    for (const Case c : { Case { VOma::Traced, 2048, 2048 }, { VOma::Traced, 400, 60 }, { VOma::Spline1000, 1000, 100 },
             { VOma::Spline800, 400, 100 } }) {
        SCOPED_TRACE(testing::Message() << c.variant << " " << c.n << " " << c.z);
        auto shape = measuredEllipse(c.n);
        shape->zCount = c.z;
        // no Z of 0: the data set does not count a Z value of 0
        for (int i = 0; i < c.z; ++i)
            shape->rightZ[i] = 1 + (i * 7) % 500, shape->leftZ[i] = -1 - i;
        shape->ztiltRight = 5.0f, shape->fcrvLeft = 4.25f, shape->circRight = 150.125f, shape->circLeft = 148.5f;
        const QByteArray record = built(*shape, c.variant);
        const QList<QByteArray> lines = crlfLines(record);

        auto set = std::make_unique<OmaDataSet>();
        EXPECT_EQ(set->feed('\x1c' + record), 1);
        EXPECT_EQ(set->requestText, "FIL");
        EXPECT_TRUE(set->rightPresent);
        EXPECT_TRUE(set->leftPresent);
        const int points = c.variant == VOma::Traced ? c.n : c.variant == VOma::Spline800 ? 800 : 1000;
        ASSERT_EQ(set->radiusCount, points);
        const QList<int> written = labelValues(lines, "R");
        ASSERT_EQ(written.size(), 2 * points);
        for (int k = 0; k < points; ++k) {
            ASSERT_EQ(set->rightRadii[size_t(k)], written[k]) << k;
            ASSERT_EQ(set->leftRadii[size_t(k)], written[points + k]) << k;
            if (c.variant == VOma::Traced) {
                ASSERT_EQ(set->rightRadii[size_t(k)], shape->rightRadii[k]) << k;
            }
        }
        const int zPoints = c.variant == VOma::Traced ? c.z : points;
        ASSERT_EQ(set->zCount, zPoints);
        for (int k = 0; k < zPoints; ++k) {
            const int index = c.variant == VOma::Traced ? k : k * c.z / zPoints;
            ASSERT_EQ(set->rightZ[size_t(k)], shape->rightZ[index]) << k;
            ASSERT_EQ(set->leftZ[size_t(k)], shape->leftZ[index]) << k;
        }
        EXPECT_FLOAT_EQ(set->hboxRight, 52.0f);
        EXPECT_FLOAT_EQ(set->vboxLeft, 35.0f);
        EXPECT_FLOAT_EQ(set->dbl, 18.5f);
        EXPECT_FLOAT_EQ(set->ztiltRight, 5.0f);
        EXPECT_FLOAT_EQ(set->fcrvLeft, 4.25f);
        EXPECT_FLOAT_EQ(set->circRight, 150.12f) << "two decimals written";
        EXPECT_FLOAT_EQ(set->circLeft, 148.5f);
        EXPECT_EQ(set->MNAME, "?");
    }
}

} // namespace
