// The OMA record of a traced shape: the golden records of an independent
// implementation, the sections each variant writes and their conditions,
// the device names, the private labels, the spline at its edges and the
// largest records.
#include "VOma.h"
#include "ClosedSpline.h"
#include "FormatterFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Runs one shape through a fresh formatter, so no state passes from one record to the next. The
// control is declared first and therefore outlives the formatter that holds its address.
QByteArray oma(TraceShape &shape, int variant)
{
    RecordingControl control;
    VOma formatter(variant, &control);
    return build(formatter, shape);
}

// Returns what follows "label=" on the line that lineIndex finds. The '=' belongs to the search,
// which keeps CIRC apart from CIRC3D and DRILL apart from DRILLE. A missing line gives "(none)",
// so a test can tell it from a line with an empty value.
QByteArray valueOf(const QList<QByteArray> &lines, const QByteArray &label)
{
    const int i = lineIndex(lines, label + '=');
    return i < 0 ? QByteArray("(none)") : lines[i].mid(label.size() + 1);
}

TEST(VOma, GoldenRecords)
{
    auto shape = goldenShape();
    for (const auto &[variant, file] :
        { std::pair { VOma::Spline1000, "golden_v0.oma" }, { VOma::Traced, "golden_v1.oma" } }) {
        SCOPED_TRACE(file);
        const QByteArray expected
            = readFileBytes(testDataPath(QStringLiteral("tracerformatters/") + QLatin1String(file)));
        // Stops here when the golden file yields no bytes, because a comparison with nothing would
        // only report a misleading difference.
        ASSERT_FALSE(expected.isEmpty());
        const QByteArray out = oma(*shape, variant);
        // The whole records are compared first. Only when they differ are they split into lines,
        // so that the failure names the first differing line instead of printing two complete
        // records. The size check afterwards catches a record that merely stops early or runs on.
        if (out != expected) {
            const QList<QByteArray> ours = crlfLines(out), theirs = crlfLines(expected);
            for (int i = 0; i < std::min(ours.size(), theirs.size()); ++i)
                ASSERT_EQ(ours[i], theirs[i]) << "line " << i;
            ASSERT_EQ(ours.size(), theirs.size());
        }
    }
}

// The section heads and the number of value lines each variant writes.
TEST(VOma, SectionsPerVariant)
{
    struct Case
    {
        // Shown through SCOPED_TRACE, so a failing row of the table can be recognised.
        const char *name;
        // The variant is given as a plain number here: 0 writes 1000 points, 8 writes 800 points
        // and 1 writes the traced points. The sides value is a bit set, 1 for right and 2 for
        // left.
        int variant, n, z, traceType, sides;
        QList<QByteArray> heads; // TRCFMT and ZFMT lines in order
        int rLines, zLines; // value lines of all sections
        int rLast, zLast; // values on the last R and Z line
    };
    // The rows sit around the limits. 40 or 50 radii write no R section while 51 do, and 50 Z
    // values count as none while 60 do not. R lines hold 8 values: 51 radii take 6 full lines and
    // one of 3, so 7 lines a side and 14 in all. Z lines hold 10 values at 1000 points and 8
    // otherwise: 60 traced Z values take 7 full lines and one of 4, so 16 lines for two sides.
    const Case cases[] = {
        { "40 radii, no Z", 0, 40, 0, 0, 3, { "ZFMT=0" }, 0, 0, 0, 0 },
        { "51 radii traced", 1, 51, 0, 0, 3, { "TRCFMT=1;51;E;R;F", "TRCFMT=1;51;E;L;F", "ZFMT=0" }, 14, 0, 3, 0 },
        { "1000 radii traced", 1, 1000, 0, 0, 3, { "TRCFMT=1;1000;E;R;F", "TRCFMT=1;1000;E;L;F", "ZFMT=0" }, 250, 0, 8,
            0 },
        { "400 radii, 1000 points", 0, 400, 0, 1, 3, { "TRCFMT=1;1000;E;R;P", "TRCFMT=1;1000;E;L;P", "ZFMT=0" }, 250, 0,
            8, 0 },
        { "2048 radii, 800 points", 8, 2048, 0, 0, 3, { "TRCFMT=1;800;E;R;F", "TRCFMT=1;800;E;L;F", "ZFMT=0" }, 200, 0,
            8, 0 },
        { "Z 50 is none", 0, 400, 50, 0, 3, { "TRCFMT=1;1000;E;R;F", "TRCFMT=1;1000;E;L;F", "ZFMT=0" }, 250, 0, 8, 0 },
        { "frame, right only: right Z", 0, 400, 60, 0, 1,
            { "TRCFMT=1;1000;E;R;F", "TRCFMT=1;1000;E;L;F", "ZFMT=1;1000;E;R;F" }, 250, 100, 8, 10 },
        { "frame, left only: left Z", 0, 400, 60, 0, 2,
            { "TRCFMT=1;1000;E;R;F", "TRCFMT=1;1000;E;L;F", "ZFMT=1;1000;E;L;F" }, 250, 100, 8, 10 },
        { "pattern, right only: both Z", 0, 400, 60, 1, 1,
            { "TRCFMT=1;1000;E;R;P", "TRCFMT=1;1000;E;L;P", "ZFMT=1;1000;E;R;P", "ZFMT=1;1000;E;L;P" }, 250, 200, 8,
            10 },
        { "frame, no side: no Z at all", 0, 400, 60, 0, 0, { "TRCFMT=1;1000;E;R;F", "TRCFMT=1;1000;E;L;F" }, 250, 0, 8,
            0 },
        { "800 points, both Z", 8, 400, 60, 0, 3,
            { "TRCFMT=1;800;E;R;F", "TRCFMT=1;800;E;L;F", "ZFMT=1;800;E;R;F", "ZFMT=1;800;E;L;F" }, 200, 200, 8, 8 },
        { "traced, frame right only: both Z", 1, 400, 60, 0, 1,
            { "TRCFMT=1;400;E;R;F", "TRCFMT=1;400;E;L;F", "ZFMT=1;60;E;R;F", "ZFMT=1;60;E;L;F" }, 100, 16, 8, 4 },
        { "traced, Z but few radii", 1, 50, 61, 2, 3, { "ZFMT=1;61;E;R;P", "ZFMT=1;61;E;L;P" }, 0, 16, 0, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The radii differ between the sides and along the outline, but only counts and heads are
        // checked here; the values have their own test below.
        auto shape = shapeOf(
            c.n, [](int side, int i) { return 2500 + side * 10 + i % 5; }, c.sides);
        shape->zCount = c.z;
        shape->traceType = c.traceType;
        for (int i = 0; i < c.z; ++i)
            shape->rightZ[i] = shape->leftZ[i] = i;
        const QList<QByteArray> lines = crlfLines(oma(*shape, c.variant));
        QList<QByteArray> heads;
        int rLines = 0, zLines = 0;
        qsizetype rLast = 0, zLast = 0;
        for (const QByteArray &line : lines) {
            if (line.startsWith("TRCFMT=") || line.startsWith("ZFMT="))
                heads.append(line);
            // Values are separated by semicolons, so a line holds one more value than it has
            // separators. Each R line overwrites rLast, which leaves the count of the last line of
            // the last section; zLast works the same way.
            if (line.startsWith("R="))
                ++rLines, rLast = line.count(';') + 1;
            if (line.startsWith("Z="))
                ++zLines, zLast = line.count(';') + 1;
        }
        EXPECT_EQ(heads, c.heads);
        EXPECT_EQ(rLines, c.rLines);
        EXPECT_EQ(zLines, c.zLines);
        EXPECT_EQ(rLast, c.rLast);
        EXPECT_EQ(zLast, c.zLast);
    }
}

TEST(VOma, ValuesOfTheSections)
{
    // The right radii run from 2000 to 2999 and the left ones from 2500 to 3499, so a swapped side
    // or a shifted index changes the values read back.
    auto shape = shapeOf(1000, [](int side, int i) { return 2000 + side * 500 + i; });
    shape->zCount = 60;
    for (int i = 0; i < 60; ++i)
        shape->rightZ[i] = 100 + i, shape->leftZ[i] = -i;

    // the traced points as they are, both sides under the label R
    const QList<QByteArray> traced = crlfLines(oma(*shape, VOma::Traced));
    // Both sides use the label R, so the head of the left section is the only border between them.
    // Values before this line belong to the right side, values after it to the left.
    const int left = lineIndex(traced, "TRCFMT=1;1000;E;L");
    QList<int> expected;
    for (int i = 0; i < 1000; ++i)
        expected.append(2000 + i);
    EXPECT_EQ(labelValues(traced, "R", 0, left), expected);
    EXPECT_EQ(labelValues(traced, "R", left).first(), 2500);
    const int zLeft = lineIndex(traced, "ZFMT=1;60;E;L");
    EXPECT_EQ(labelValues(traced, "Z", 0, zLeft).size(), 60);
    EXPECT_EQ(labelValues(traced, "Z", zLeft).last(), -59);
    // The largest right radius is 2999 and 0.02 × 2999 = 59.98; the largest left radius is 3499,
    // which gives 69.98.
    EXPECT_EQ(valueOf(traced, "FED"), "59.98;69.98") << "0.02 × the largest radius written";

    // 1000 and 800 points: Z value i is Z at index i·z/m, not interpolated
    for (const int m : { 1000, 800 }) {
        SCOPED_TRACE(m);
        const QList<QByteArray> lines = crlfLines(oma(*shape, m == 1000 ? VOma::Spline1000 : VOma::Spline800));
        const QList<int> z = labelValues(lines, "Z", 0, lineIndex(lines, "ZFMT=1;" + QByteArray::number(m) + ";E;L"));
        ASSERT_EQ(z.size(), m);
        // The integer division repeats each Z value over a run of points. With m = 1000, points 0
        // to 16 take Z 0 and point 17 takes Z 1, since 17 · 60 / 1000 = 1. With m = 800 the change
        // already comes at point 14. The last point takes Z 59 in both cases.
        for (int i = 0; i < m; ++i)
            ASSERT_EQ(z[i], 100 + i * 60 / m) << i;
    }
}

// A closed spline through equal radii must stay at that radius, whatever the ratio of traced to
// written points. The counts cover the smallest trace that gets an R section, a coarse one and one
// with more radii than points.
TEST(VOma, CircleThroughTheSpline)
{
    for (const int n : { 51, 360, 2048 }) {
        SCOPED_TRACE(n);
        auto shape = circle(n, 2500);
        const QList<QByteArray> lines = crlfLines(oma(*shape, VOma::Spline1000));
        const QList<int> values = labelValues(lines, "R");
        // 1000 values for the right side followed by 1000 for the left, read as one list.
        ASSERT_EQ(values.size(), 2000);
        EXPECT_EQ(values, QList<int>(2000, 2500));
        EXPECT_EQ(valueOf(lines, "FED"), "50.00;50.00");
    }
    // With 40 radii no R section is written, and FED falls to zero although the shape has a radius
    // of 2500. It follows the radii written, not those traced.
    auto few = circle(40, 2500);
    EXPECT_EQ(valueOf(crlfLines(oma(*few, VOma::Spline1000)), "FED"), "0.00;0.00");
}

TEST(VOma, SplineAtItsEdges)
{
    // through the points: with 500 radii every second point of 1000 is a radius
    std::vector<std::int32_t> egg(500);
    for (int i = 0; i < 500; ++i)
        egg[size_t(i)] = ellipseRadius(2600, 1750, i, 500);
    // Point k of 1000 lies at position k · 500 / 1000 among the radii, so point 2i falls exactly
    // on radius i. The spline has to return that radius unchanged.
    const std::vector<std::int32_t> through = ClosedSpline(egg.data(), 500, 1000);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(through[size_t(2 * i)], egg[size_t(i)]) << i;

    // 2048 radii of an ellipse: within rounding of the ellipse itself
    std::vector<std::int32_t> fine(2048);
    for (int i = 0; i < 2048; ++i)
        fine[size_t(i)] = ellipseRadius(2600, 1750, i, 2048);
    // 2048 radii do not divide evenly into 1000 points, so most points fall between two radii. A
    // tolerance of 1 leaves room for rounding both the input radii and the result.
    const std::vector<std::int32_t> points = ClosedSpline(fine.data(), 2048, 1000);
    for (int k = 0; k < 1000; ++k)
        ASSERT_NEAR(points[size_t(k)], ellipseRadius(2600, 1750, k, 1000), 1) << k;

    // a sharp corner: the spline may overshoot, but no value wraps
    std::vector<std::int32_t> corner(51, 2000);
    // One radius of three times its neighbours' size is the hardest bend for the spline. The
    // bounds of 0 and 7000 allow some swing on both sides of the range 2000 to 6000.
    corner[25] = 6000;
    for (const std::int32_t v : ClosedSpline(corner.data(), 51, 1000)) {
        ASSERT_GT(v, 0);
        ASSERT_LT(v, 7000);
    }

    // the largest radii: a value past the 32-bit range is held at its end,
    // never wrapped to the other sign
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> wide(60, Max);
    // A single dip of 2,000,000 among radii at the maximum makes the curve swing above the maximum
    // on both sides of the dip, where the result must be held.
    wide[30] = Max - 2'000'000;
    const std::vector<std::int32_t> held = ClosedSpline(wide.data(), 60, 800);
    // A wrapped value would be negative and fail at once. The limit lies 1,000,000 below the dip
    // itself, so a small undershoot there is still accepted.
    for (const std::int32_t v : held)
        ASSERT_GT(v, Max - 3'000'000) << v;
    // Point 0 falls on radius 0, far from the dip, and must come back as the exact maximum. The
    // largest value of the whole curve must not differ from it either.
    EXPECT_EQ(held[0], Max);
    EXPECT_EQ(*std::max_element(held.begin(), held.end()), Max);

    // All-zero radii must give zeros, so the spline may not divide by a radius or by the range of
    // the radii.
    std::vector<std::int32_t> zeros(51, 0);
    EXPECT_EQ(ClosedSpline(zeros.data(), 51, 800), std::vector<std::int32_t>(800, 0));
}

TEST(VOma, DeviceNamesByTracerType)
{
    struct Case
    {
        int type;
        const char *mname, *model, *ven;
    };
    // The numbers have gaps, and those inside a gap, such as 13 and 39, must fall back to "?" just
    // like -1, 0 and 999. Types 10 and 12 share one set of names. Type 100 has a name but "?" for
    // VEN.
    const Case cases[] = {
        { 10, "LT-900", "LT-900", "NDK" },
        { 12, "LT-900", "LT-900", "NDK" },
        { 13, "?", "?", "?" },
        { 21, "CMAX", "CMAX", "IND" },
        { 32, "PHI", "PHI", "ESS" },
        { 33, "KAPPA", "KAPPA", "ESS" },
        { 37, "TESS", "TESS", "ESS" },
        { 38, "L14001", "L14001", "ESS" },
        { 39, "?", "?", "?" },
        { 44, "GT3000V2.6", "GT3000V2.6", "HVC" },
        { 52, "TRACE2", "TRACE2", "WEC" },
        { 53, "TRACE3", "TRACE3", "WEC" },
        { 60, "FR50", "FR50", "TOP" },
        { 71, "SCF6", "SCF6", "BRI" },
        { 75, "AXCEL", "AXCEL", "BRI" },
        { 76, "SILVER", "SILVER", "BRI" },
        { 74, "ACCURA", "ACCURA", "BRI" },
        { 77, "ACCURA", "SCCURA", "BRI" },
        { 80, "4T", "4T", "NOP" },
        { 90, "FD80", "FD80", "TAKU" },
        { 95, "EXCELON", "EXCELON", "HUV" },
        { 100, "OMA", "OMA", "?" },
        { -1, "?", "?", "?" },
        { 0, "?", "?", "?" },
        { 999, "?", "?", "?" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto shape = circle(400, 2500);
        shape->tracerType = c.type;
        const QList<QByteArray> lines = crlfLines(oma(*shape, VOma::Spline1000));
        ASSERT_GE(lines.size(), 8);
        // The four lines follow REQ, DO, DEV and JOB. Comparing them as one slice checks their
        // order and position as well as their values.
        EXPECT_EQ(lines.mid(4, 4),
            (QList<QByteArray> { QByteArray("MNAME=") + c.mname, QByteArray("MODEL=") + c.model,
                QByteArray("VEN=") + c.ven, "OMAV=3.07" }));
        // The type number is written even when no name is known for it, so the closing line still
        // tells unknown types apart.
        EXPECT_EQ(lines.last(), "_QINTRAID=" + QByteArray::number(c.type));
    }
}

TEST(VOma, LinesAndTheirConditions)
{
    struct Case
    {
        const char *name;
        // Applied to a new circle for each row, so a change made by one row cannot reach the next.
        std::function<void(TraceShape &)> change;
        QByteArray label;
        QByteArray value; // "(none)" when the line must be missing
    };
    // The rows with "(none)" mark where a line disappears: DBL is missing at 1.0 and present at
    // 1.01, and FTYP is missing at 0 and -1. CIRC3D appears as soon as the left value alone is
    // positive. Reals get two decimals: 150.126 becomes 150.13, while 149.125, which a float holds
    // exactly, is a tie and goes to the even digit, 149.12.
    const Case cases[] = {
        { "sides 1", [](TraceShape &s) { s.sidesPresent = 1; }, "_TRCSIDE", "R" },
        { "sides 2", [](TraceShape &s) { s.sidesPresent = 2; }, "_TRCSIDE", "L" },
        { "sides 3", [](TraceShape &s) { s.sidesPresent = 3; }, "_TRCSIDE", "B" },
        { "sides 0", [](TraceShape &s) { s.sidesPresent = 0; }, "_TRCSIDE", "?" },
        { "sides 7", [](TraceShape &s) { s.sidesPresent = 7; }, "_TRCSIDE", "?" },
        { "DBL 1.0", [](TraceShape &s) { s.dbl = 1.0f; }, "DBL", "(none)" },
        { "DBL 1.01", [](TraceShape &s) { s.dbl = 1.01f; }, "DBL", "1.01" },
        { "DBL 18.5", [](TraceShape &s) { s.dbl = 18.5f; }, "DBL", "18.50" },
        { "CIRC3D 0", [](TraceShape &s) { s.circ3dRight = s.circ3dLeft = 0; }, "CIRC3D", "(none)" },
        { "CIRC3D left", [](TraceShape &s) { s.circ3dLeft = 149.125f; }, "CIRC3D", "0.00;149.12" },
        { "CIRC3D negative", [](TraceShape &s) { s.circ3dRight = -1.0f; }, "CIRC3D", "(none)" },
        { "FTYP 0", [](TraceShape &s) { s.ftyp = 0; }, "FTYP", "(none)" },
        { "FTYP 3", [](TraceShape &s) { s.ftyp = 3; }, "FTYP", "3" },
        { "FTYP -1", [](TraceShape &s) { s.ftyp = -1; }, "FTYP", "(none)" },
        { "JOB empty", [](TraceShape &) {}, "JOB", "?" },
        { "JOB set", [](TraceShape &s) { std::strcpy(s.jobText, "4711"); }, "JOB", "4711" },
        { "pairs right first", [](TraceShape &s) { s.hboxRight = 52.25f, s.hboxLeft = 51.0f; }, "HBOX", "52.25;51.00" },
        { "VBOX", [](TraceShape &s) { s.vboxRight = 38.5f, s.vboxLeft = 0.004f; }, "VBOX", "38.50;0.00" },
        { "CIRC", [](TraceShape &s) { s.circRight = 150.126f; }, "CIRC", "150.13;0.00" },
        { "ZTILT", [](TraceShape &s) { s.ztiltRight = -2.5f; }, "ZTILT", "-2.50;0.00" },
        { "FCRV", [](TraceShape &s) { s.fcrvLeft = 4.25f; }, "FCRV", "0.00;4.25" },
        { "importer record", [](TraceShape &s) { s.tracerType = -1; }, "_QINTRAID", "-1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = circle(400, 2500);
        c.change(*shape);
        EXPECT_EQ(valueOf(crlfLines(oma(*shape, VOma::Spline1000)), c.label), c.value);
    }
}

TEST(VOma, LabelOrderAndDrillLines)
{
    auto shape = circle(400, 2500);
    // Sets the values that the optional lines FTYP, DBL and CIRC3D depend on, so that their places
    // in the order can be checked. With no Z values a single ZFMT line remains.
    shape->ftyp = 1, shape->dbl = 18.0f, shape->circ3dRight = 151.0f, shape->zCount = 0;
    shape->setDrillText("DRILL=R;CB;-21.50;3.25;1.80\r\nDRILLE=L;CB;21.50;3.25;1.80\r\n");
    QList<QByteArray> labels;
    // Neighbouring lines with the same label count once, so the many R lines of a section become
    // one entry. TRCFMT and R still appear twice, because the left section's head separates the
    // two runs.
    for (const QByteArray &line : crlfLines(oma(*shape, VOma::Spline800)))
        if (labels.isEmpty() || labels.last() != line.left(line.indexOf('=')))
            labels.append(line.left(line.indexOf('=')));
    EXPECT_EQ(labels,
        (QList<QByteArray> { "REQ", "DO", "DEV", "JOB", "MNAME", "MODEL", "VEN", "OMAV", "FTYP", "TRCFMT", "R",
            "TRCFMT", "R", "ZFMT", "HBOX", "VBOX", "CIRC", "CIRC3D", "ZTILT", "FCRV", "FED", "DBL", "DRILL", "DRILLE",
            "_CHK_D", "_BOOTNUM", "_TRCSRC", "_DIGIT", "_TRCSIDE", "_QINTRAVER", "_QINTRAID" }));
    const QList<QByteArray> lines = crlfLines(oma(*shape, VOma::Spline800));
    // The drill text is passed on under its own labels, with both of its lines kept and their
    // values unchanged.
    EXPECT_EQ(valueOf(lines, "DRILLE"), "L;CB;21.50;3.25;1.80");
    EXPECT_EQ(valueOf(lines, "_CHK_D"), "?");
    EXPECT_EQ(valueOf(lines, "_BOOTNUM"), "?");
    EXPECT_EQ(valueOf(lines, "_TRCSRC"), "TRC");
    EXPECT_EQ(valueOf(lines, "_QINTRAVER"), "4.42.TQV");
    EXPECT_EQ(lines.mid(0, 3), (QList<QByteArray> { "REQ=FIL", "DO=B", "DEV=TRC" }));
}

TEST(VOma, DigitEntriesFromTheRightRadii)
{
    // 72 radii: entry i takes radius 2i; the left side is never used
    auto shape = shapeOf(72, [](int side, int i) { return side ? 7777 : 1000 + i * 10 + 9; });
    // These three radii feed entries 1, 2 and 3: one that needs a leading zero, one negative and
    // one too wide for its three characters.
    shape->rightRadii[2] = 987;
    shape->rightRadii[4] = -55;
    shape->rightRadii[6] = 12345;
    const QByteArray digit = valueOf(crlfLines(oma(*shape, VOma::Traced)), "_DIGIT");
    // An entry is four characters of 100 · i followed by radius / 10 in at least three. Entry 1
    // reads radius 2, and 987 / 10 = 98 gives "0100" and "098".
    EXPECT_EQ(digit.left(7), "0000100"); // 1009 / 10, cut
    EXPECT_EQ(digit.mid(7, 7), "0100098");
    // The division cuts toward zero: -55 / 10 is -5, and the sign takes one of the three
    // characters.
    EXPECT_EQ(digit.mid(14, 7), "0200-05");
    EXPECT_EQ(digit.mid(21, 8), "03001234") << "a wider value widens its entry";
    EXPECT_TRUE(digit.endsWith("3500" + QByteArray::number((1000 + 70 * 10 + 9) / 10)));
    // 36 entries of seven characters, plus the one extra character of entry 3. Entries after a
    // wide one are therefore shifted and cannot be found by a fixed offset.
    EXPECT_EQ(digit.size(), 36 * 7 + 1);
}

// 2048 radii and 2048 Z values a side of the widest values pass the 50,000
// bytes of the buffer: the buffer grows and the record stays whole.
TEST(VOma, LargestRecordsAreWrittenWhole)
{
    struct Case
    {
        const char *name;
        std::int32_t radius, z;
        int variant;
        int values; // per side
        bool grows;
    };
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    // A value of -2147483648 takes 11 characters and a separator. 800 points make 3200 values over
    // both sides and both kinds, about 39,600 bytes with labels and line ends, which still fits.
    // 1000 points make about 49,350 bytes before the other lines are added, and the whole record
    // passes the limit.
    const Case cases[] = {
        { "traced, four-digit radii and Z", 2500, -123, VOma::Traced, 2048, false },
        { "traced, widest values", Min, Min, VOma::Traced, 2048, true },
        { "1000 points, widest values", Min, Min, VOma::Spline1000, 1000, true },
        { "800 points, widest values", Min, Min, VOma::Spline800, 800, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = circle(2048, c.radius);
        shape->zCount = 2048;
        std::fill_n(shape->rightZ, 2048, c.z);
        std::fill_n(shape->leftZ, 2048, c.z);
        // The 35 drill lines of 29 bytes each add 1015 bytes near the end of the record, after the
        // long sections.
        shape->setDrillText(QByteArray("DRILL=R;CB;-21.50;3.25;1.80\r\n").repeated(35));
        RecordingControl control;
        VOma formatter(c.variant, &control);
        const QByteArray out = build(formatter, *shape);
        EXPECT_EQ(out.size() > TRACER::BufferSize, c.grows) << out.size();
        // The length the formatter reports must match the bytes handed out, and the capacity must
        // cover it, also after the buffer has grown.
        EXPECT_EQ(formatter.BufferLength, out.size());
        EXPECT_GE(formatter.bufferCapacity(), formatter.BufferLength);
        const QList<QByteArray> lines = crlfLines(out);
        const int left = lineIndex(lines, "TRCFMT=1;" + QByteArray::number(c.values) + ";E;L");
        ASSERT_GT(left, 0);
        EXPECT_EQ(labelValues(lines, "R", 0, left), QList<int>(c.values, c.radius));
        EXPECT_EQ(labelValues(lines, "R", left).size(), c.values);
        EXPECT_EQ(labelValues(lines, "Z").size(), 2 * c.values);
        // This line closes the record, so finding it intact shows that nothing was cut off at the
        // end.
        EXPECT_EQ(lines.last(), "_QINTRAID=0");
    }
}

// Reals keep their point under a locale whose decimal separator is a comma.
// The German locale is compiled into a scratch folder, so the test does not
// depend on the locales a machine has installed.
TEST(VOma, RealsWithAPointUnderAGermanLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Any result other than 0 skips the test. That includes a localedef that is not installed,
    // because QProcess::execute then returns a negative value.
    const int built = QProcess::execute(QStringLiteral("localedef"),
        { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            dir.filePath(QStringLiteral("de_DE.utf8")) });
    if (built != 0)
        GTEST_SKIP() << "localedef could not build de_DE";
    ::setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
    // Only the number category is switched. LOCPATH has to be set before this call, since the C
    // library looks there when it loads the locale.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the German locale did not load";
    // Proves that printf now writes a comma. Without this check the test would also pass if the
    // locale had no effect.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50") << "the locale is in force";

    auto shape = circle(400, 2500);
    shape->hboxRight = 52.25f, shape->hboxLeft = 51.0f, shape->dbl = 18.5f, shape->circ3dRight = 150.125f;
    const QByteArray out = oma(*shape, VOma::Spline1000);
    // The locale belongs to the whole process, so it is set back before the results are examined
    // and before other tests run.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    const QList<QByteArray> lines = crlfLines(out);
    EXPECT_EQ(valueOf(lines, "HBOX"), "52.25;51.00");
    EXPECT_EQ(valueOf(lines, "DBL"), "18.50");
    EXPECT_EQ(valueOf(lines, "CIRC3D"), "150.12;0.00");
    // The record separates its values with semicolons, so a comma could only come from a number
    // written under the locale.
    EXPECT_FALSE(out.contains(','));
}

} // namespace
