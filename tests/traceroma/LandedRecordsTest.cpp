// OMA records built and read by the shape-record code of the program, read
// here with the tracer control's data set: both readers must agree radius
// by radius.
#include "OmaBuilders.h"
#include "OmaDataSet.h"
#include "OmaRecord.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <cmath>
#include <memory>

namespace {

// Each entry pairs a radius with its angle in degrees, using the polar form of an ellipse. With a
// = 26.0, b = 17.5 and n = 1000, index 0 gives 26.0 at 0 degrees and index 250 gives 17.5 at 90
// degrees.
ShapeTable ellipse(int n, double a, double b)
{
    ShapeTable table(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        table[size_t(i)] = {a * b / std::hypot(b * std::cos(t), a * std::sin(t)), 360.0 * i / n};
    }
    return table;
}

// Decodes the record a second time with DecodeTracerSide and compares it with radii already read
// by the data set, which holds whole hundredths; a decoded 26.0 must equal 2600. A failing ASSERT
// leaves only this helper, so the calling test runs on.
void expectSameRadii(const QByteArray &record, char side, const std::vector<std::int32_t> &ours, int ourCount)
{
    const DecodedSide landed = DecodeTracerSide(ScrambleToHex(record), side, 4097);
    const int n = std::min(landed.count, landed.points);
    // Without this an empty decode would pass, since the loop below would compare nothing.
    ASSERT_GT(n, 0) << side;
    ASSERT_EQ(ourCount, n) << side;
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(ours[size_t(k)], int(std::lround(landed.table[size_t(k)].Radius * 100))) << side << " radius " << k;
}

TEST(LandedRecords, BuiltAnswerRecordReadsTheSame)
{
    const ShapeTable right = ellipse(1000, 26.0, 17.5);
    const ShapeTable left = ellipse(1000, 25.0, 18.25);
    const OmaBuildResult built = BuildOmaRecord(right, left);
    ASSERT_TRUE(built.record.startsWith('\x1c'));

    // the right block first: read the record up to its left block
    const qsizetype leftBlock = built.record.indexOf("TRCFMT=3;1000;E;L");
    ASSERT_GT(leftBlock, 0);
    // radiusCount is one counter shared by both sides, so the right side gets its own data set,
    // fed a record cut before the left block and closed again with RS and GS.
    auto rightOnly = std::make_unique<OmaDataSet>();
    rightOnly->feed(built.record.left(leftBlock) + "\x1e\x1d");
    expectSameRadii(built.record, 'R', rightOnly->rightRadii, rightOnly->radiusCount);

    auto both = std::make_unique<OmaDataSet>();
    EXPECT_EQ(both->feed(built.record), 3);
    EXPECT_TRUE(both->rightPresent);
    EXPECT_TRUE(both->leftPresent);
    expectSameRadii(built.record, 'L', both->leftRadii, both->radiusCount);
    EXPECT_NEAR(both->hboxRight, built.boxWidth, 0.01);
    EXPECT_NEAR(both->vboxRight, built.boxHeight, 0.01);
}

TEST(LandedRecords, NidekGoldenRecordReadsTheSame)
{
    const QByteArray record = readFileBytes(testDataPath(QStringLiteral("formats/nidek.oma")));
    ASSERT_TRUE(record.startsWith('\x1c'));
    const qsizetype leftBlock = record.indexOf("TRCFMT=3;1000;E;L");
    auto set = std::make_unique<OmaDataSet>();
    // indexOf gives -1 when there is no left block, and the whole record is then fed.
    set->feed(leftBlock > 0 ? record.left(leftBlock) + "\x1e\x1d" : record);
    expectSameRadii(record, 'R', set->rightRadii, set->radiusCount);
}

TEST(LandedRecords, AsciiGoldenRecordReadsTheSame)
{
    const QByteArray record = readFileBytes(testDataPath(QStringLiteral("formats/ascii400_right.oma")));
    auto set = std::make_unique<OmaDataSet>();
    // feed answers -1 unless the data starts with FS, so one is put in front of the file's bytes.
    set->feed("\x1c" + record);
    QList<int> landed;
    for (const QByteArray &line : Oma::SplitLines(record, 10000, Oma::Trim::Both))
        if (line.startsWith("R="))
            for (const QByteArray &text : Oma::AsciiValueTexts(line))
                landed.append(Oma::IntValue(text));
    ASSERT_EQ(set->radiusCount, landed.size());
    for (qsizetype k = 0; k < landed.size(); ++k)
        ASSERT_EQ(set->rightRadii[size_t(k)], landed[k]) << "radius " << k;
}

} // namespace
