/*
 * Feeds damaged tracer records to the readers, exports and geometry functions and checks that they
 * come back with bounded, finite results. One list of inputs, from cut escape sequences to random
 * bytes, is built by malformedRecords and run through two tests. Some functions take the plain
 * record and others the scrambled hex form, so each test makes both from the same bytes. The last
 * test fixes the exact values that stand for failure.
 */
#include "DigiShape.h"
#include "DrillHoles.h"
#include "OmaBuilders.h"
#include "OmaExports.h"
#include "OmaNormalize.h"
#include "OmaSides.h"
#include "RadiusBytes.h"
#include "ShapeFixtures.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// The record is in plain form; what names the case in the trace when a check fails.
struct Malformed
{
    const char *what;
    QByteArray record;
};

// The output of mt19937 for a given seed is fixed by the C++ standard, so a failing noise case can
// be repeated. All 256 byte values can occur, including NUL, CR and ESC.
QByteArray noise(qsizetype size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(gen() & 0xFF);
    return out;
}

std::vector<Malformed> malformedRecords()
{
    const ShapeTable egg = EggTable(360);
    const QByteArray built = BuildOmaRecord(egg, egg).record;
    // Offset of the first data byte behind the first "R=". The cuts below count from here: data
    // keeps no radius byte at all, and data + 1 keeps one byte of a two-byte radius.
    const qsizetype data = built.indexOf("R=") + 2;
    // The literals become arrays up to their first NUL, so none of them may contain one; the noise
    // entries get their NUL bytes from noise() instead. Counts in the TRCFMT lines are wrong on
    // purpose and must not be trusted as sizes.
    std::vector<Malformed> cases {
        { "empty", "" },
        { "cut inside the first radius", built.left(data + 1) },
        { "cut after an escape byte", built.left(data + 3 + 1) },
        { "cut in the middle of the radii", built.left(data + 300) },
        { "cut after R=", built.left(data) },
        { "count far above the data", "TRCFMT=3;900;E;R;F\rR=\xC4\x1B\x89\x1B\x80\r" },
        { "count above every table", "TRCFMT=1;99999;E;R;F\rR=2500;2500\r" },
        { "negative count", "TRCFMT=1;-4;E;R;F\rR=2500;2500;2500;2500\r" },
        { "count not a number", "TRCFMT=2;abc;E;L;F\rR=\xC4\x1B\x89\r" },
        { "count 0", "TRCFMT=3;0;E;R;F\rR=\xC4\x1B\x89\x1B\x80\rTRCFMT=1;0;E;L;F\rR=2500\r" },
        { "no separators", "TRCFMT=1400ERF\rR=25002501250225032504\r" },
        { "separators only", "TRCFMT=;;;;\rR=;;;;;;\rA=;;;\rDRILL=;;;\rDRILLE=;;;;;;;\r" },
        { "one field", "TRCFMT=1\rR=2500\r" },
        { "ESC at the very end", "TRCFMT=3;10;E;R;F\rR=\xC4\x1B\x89\x1B" },
        { "R= line without TRCFMT", "R=\xC4\x1B\x89\x1B\x80\rR=\r" },
        { "empty R= as the last line", "TRCFMT=3;10;E;R;F\rR=" },
        { "many angles, no radii", "TRCFMT=1;4;U;R;F\rA=" + QByteArray("1;").repeated(200) + "\r" },
        { "huge values", "TRCFMT=1;4;U;R;F\rR=2147483647;-2147483648;99999999999;7\rA=2147483647;-1;0;99999999\r" },
        { "unequal B block", "TRCFMT=1;3;U;B;F\rR=2000;2100;2200\rA=0;100;200\r" },
        { "1 MB of noise", noise(1 << 20, 1) },
        { "1 MB of noise in short lines", noise(1 << 20, 2).replace('\n', '\r') },
        { "noise after a TRCFMT line", "TRCFMT=3;900;E;R;F\rR=" + noise(4000, 3) },
        { "noise after an ASCII TRCFMT line", "TRCFMT=1;900;U;L;F\rR=" + noise(4000, 4) },
    };
    // Many small valid blocks instead of one damaged one: a reader that searched the whole record
    // again for each block would become noticeably slow here.
    QByteArray manyLines;
    for (int i = 0; i < 5000; ++i)
        manyLines += "TRCFMT=1;4;E;R;F\rR=2500;2500;2500;2500\r";
    cases.push_back({ "5000 blocks", manyLines });
    return cases;
}

} // namespace

// Every reader takes every one of these inputs without crashing, reading past
// the end or looping; the sanitizer build runs this too.
TEST(MalformedRecords, EveryReaderCopes)
{
    for (const Malformed &c : malformedRecords()) {
        SCOPED_TRACE(c.what);
        const QByteArray storage = ScrambleToHex(c.record);
        // The scrambling has to be reversible for any bytes, the empty record included, since the
        // later calls depend on storage holding the same record.
        EXPECT_EQ(UnscrambleHex(storage), c.record);

        const QByteArray normalised = UnscrambleHex(NormalizeTracerRecord(c.record));
        for (char side : { 'R', 'L' }) {
            // A side that could not be read gives no radii and passes; what is decoded must not
            // fall below zero, however large the negative steps are.
            for (int r : DecodedSideRadii(normalised, side))
                EXPECT_GE(r, 0);
        }
        const ParsedTracerRecord parsed = ParseTracerRecord(c.record);
        // The box and the DBL value must stay finite even when no radius or number could be read.
        EXPECT_TRUE(std::isfinite(parsed.boxWidth) && std::isfinite(parsed.boxHeight) && std::isfinite(parsed.dbl));
        // Where a result is not used, the call only has to return.
        ParseTracerBlock(c.record);
        NidekBinaryToOma(c.record, 50, 40);

        for (char side : { 'R', 'L' }) {
            const DecodedSide decoded = DecodeTracerSide(storage, side, 1001);
            // The table has the requested size whatever the record holds; points tells how much of
            // it was filled.
            EXPECT_EQ(decoded.table.size(), 1001u);
            MirrorShapeSide(storage, side);
            TracerSideToAscii(c.record, 360, side);
            DropTraceSide(c.record, side);
            for (const TShapeRecord &p : TracerSideToShapeRecords(c.record, 360, side))
                EXPECT_TRUE(std::isfinite(p.Radius) && std::isfinite(p.Angle));
        }
        DrillHoleTable right {};
        DrillHoleTable left {};
        ParseDrillRecords(c.record, right, left);
        // Field 2 does not exist in every input: the record with TRCFMT=1, for example, has only
        // one field.
        GetOmaField(c.record, "TRCFMT", 2);
        DropEmptyTraceSides(c.record);
        FindEmptyTraceSide(c.record);
    }
}

TEST(MalformedRecords, ExportsAndGeometryCope)
{
    const auto finite = [](double v) { return std::isfinite(v); };
    for (const Malformed &c : malformedRecords()) {
        SCOPED_TRACE(c.what);
        const QByteArray storage = ScrambleToHex(c.record);
        BuildOmaExport(c.record);
        BuildOmaUpload(c.record, 18);
        BuildOmaUploadNamed(c.record, u"X"_s, 18);
        BuildOmaFrameFile(c.record, 18, {});
        EXPECT_TRUE(finite(BuildFrameDbOma(c.record, {}, {}, {}, {}, 18, {}).fed));
        const BoxSize box = GetTracerBoxing(storage);
        EXPECT_TRUE(finite(box.width) && finite(box.height));
        ResampleTracerRecord(c.record, 1024);
        // Three readers fill this one table in turn, with at most 1001 places for input that may
        // announce far more.
        ShapeTable table(1001);
        AsciiTraceToShapeRecords(c.record, table);
        HexDeltaToShapeRecords(QString::fromLatin1(c.record.left(5000)), table);
        // This form is the plain record in ordinary hex, two characters per byte, not the
        // scrambled storage.
        const QString hex = QString::fromLatin1(c.record.left(20000).toHex());
        const AsciiSide side = HexAsciiSideToShapeRecords(hex, table, 'R');
        EXPECT_TRUE(finite(side.boxWidth) && finite(side.boxHeight) && finite(side.dbl));
        const BlankDiameters blank
            = MinimumDiametersFromRecord(hex, true, true, 50, 40, 18, 32, 32, 20, 20, 0, 0, true);
        EXPECT_TRUE(finite(blank.right) && finite(blank.left));
        for (char s : { 'R', 'L' }) {
            // The left side is requested mirrored and the right side plain, so both ways run for
            // each record.
            const QString xml = TracerSideToDigiShape(storage, s, 360, s == 'L');
            EXPECT_FALSE(xml.contains(u"nan"_s, Qt::CaseInsensitive));
            EXPECT_FALSE(xml.contains(u"inf"_s, Qt::CaseInsensitive));
        }
        ShapeTable right = TracerSideToShapeRecords(c.record, 360, 'R');
        ShapeTable left = TracerSideToShapeRecords(c.record, 360, 'L');
        // An unreadable side can have no extent at all, so scaling it to the wanted box must not
        // bring in a division by zero.
        ScaleShapeToBoxing(right, left, 360, 50, 55, 40, 40);
        for (const TShapeRecord &p : right)
            EXPECT_TRUE(finite(p.Radius) && finite(p.Angle));
        DrillHoleTable holes {};
        holes[0] = { 3, 4, 2 };
        // The distance has to be finite even if the outline consists of unused points only.
        EXPECT_TRUE(finite(DrillHoleEdgeDistance(right, holes, 0)));
    }
}

TEST(MalformedRecords, FailureValues)
{
    // An unusable count yields an empty result, not a shape with no points; callers can test
    // isEmpty() for failure.
    EXPECT_TRUE(NormalizeTracerRecord("TRCFMT=1;0;E;R;F\rR=2500\r").isEmpty());
    EXPECT_TRUE(NormalizeTracerRecord("TRCFMT=1;abc;E;R;F\rR=2500\r").isEmpty());
    EXPECT_TRUE(ParseTracerBlock("TRCFMT=1;-4;E;R;F\rR=2500;2500\r").isEmpty());
    EXPECT_TRUE(ParseTracerBlock("TRCFMT=1;99999;E;R;F\rR=2500;2500\r").isEmpty());
    EXPECT_TRUE(ParseTracerRecord("TRCFMT=2;4;E;R;F\rR=\r").storage.isEmpty());
    // A NIDEK trace of 1000 bytes is too short and is refused as a whole.
    EXPECT_TRUE(NidekBinaryToOma(QByteArray(1000, '\x01'), 50, 40).isEmpty());
    // DecodeTracerSide reports failure through points = 0, since its table keeps the requested
    // size.
    EXPECT_EQ(DecodeTracerSide("", 'R', 1001).points, 0);
    EXPECT_EQ(DecodeTracerSide(ScrambleToHex("TRCFMT=3;0;E;R;F\rR=\xC4\x1B\x89\r"), 'R', 1001).points, 0);
    // odd hex and bytes that are no hex at all never fail
    EXPECT_EQ(UnscrambleHex("ABC").size(), 2);
    // Three input characters give two bytes: one for the full pair and one for the single
    // character left over.
    EXPECT_EQ(UnscrambleHex("\xFF\xFE\x01").size(), 2);
    // a count of 0 in the side resampling leaves the table unused
    for (const TShapeRecord &p : TracerSideToShapeRecords("TRCFMT=3;0;E;R;F\rR=\xC4\x1B\x89\r", 360, 'R'))
        EXPECT_EQ(p, TShapeRecord());
}
