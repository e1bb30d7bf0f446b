/*
 * Converts lens outlines between tracer records, hex strings and tables of polar points, and
 * measures, scales and resamples them. The readers spread the points evenly by the declared or
 * derived count, with radii stored as hundredths of a millimetre and returned in millimetres.
 * Boxing and scaling work on x and y computed from those points, while the edge distance of a
 * drill hole looks up radii by angle. The minimum diameters are obtained by filling one table per
 * wanted side from the record and passing both on to the thickness code.
 */
#include "ShapeGeometry.h"

#include "DataHelpers.h"
#include "Helpers.h"
#include "OmaRecord.h"
#include "PolarShapes.h"
#include "QuarticSolver.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"
#include "Thickness.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double kToRad = std::numbers::pi / 180.0;

// Collects the extreme x and y of an outline. The start values of -99 and 99 are meaningless until
// a finite point was added, so any has to be checked before the extremes are used.
struct Extremes
{
    double maxX = -99;
    double minX = 99;
    double maxY = -99;
    double minY = 99;
    bool any = false;

    void add(double radius, double angle)
    {
        const double x = radius * std::cos(angle * kToRad);
        const double y = radius * std::sin(angle * kToRad);
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        maxX = std::max(maxX, x);
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
        any = true;
    }
};

// Here limit bounds the entries read and n sets the number of points asked for. Entries without a
// positive radius are dropped first. If nothing usable remains, the table stays as it was.
void scaleTable(ShapeTable &table, std::size_t limit, int n, double xFactor, double yFactor)
{
    ShapeTable used;
    for (std::size_t i = 0; i < std::min(limit, table.size()); ++i) {
        const TShapeRecord &p = table[i];
        if (!(p.Radius > 0))
            continue;
        const double x = p.Radius * std::cos(p.Angle * kToRad) * xFactor;
        const double y = p.Radius * std::sin(p.Angle * kToRad) * yFactor;
        const double r = std::hypot(x, y);
        if (!(r > 0) || !std::isfinite(r))
            continue;
        // Unequal factors also turn a point: (20, 20) at 45 degrees with an x factor of 1.1
        // becomes (22, 20) at about 42.3 degrees. The angles are then no longer evenly spaced,
        // which is why the table is resampled below.
        used.push_back({ r, PolarAngle(x, y) });
    }
    if (used.empty())
        return;
    const ShapeTable out = ResampleShapeChord(used, std::size_t(n));
    // The table grows when needed but never shrinks, so entries behind the new points keep their
    // old contents.
    if (table.size() < out.size())
        table.resize(out.size());
    std::copy(out.begin(), out.end(), table.begin());
}

} // namespace

std::vector<OutlineBlock> ReadOutlineBlocks(const QByteArray &record)
{
    std::vector<OutlineBlock> blocks;
    const QList<QByteArray> lines = Oma::SplitLinesUntrimmed(record, 100000);
    QByteArray format;
    int n = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("TRCFMT=")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(line);
            format = f.format;
            n = f.count;
            blocks.push_back({});
            blocks.back().side = f.side.size() == 1 ? f.side[0] : 0;
            continue;
        }
        // Data before the first TRCFMT line has no block to go to, and a count below 1 could not
        // serve as the divisor of the angles.
        if (!line.startsWith("R=") || blocks.empty() || n < 1 || !Oma::IsKnownFormat(format))
            continue;
        OutlineBlock &block = blocks.back();
        if (format == "1") {
            const QList<QByteArray> values = Oma::AsciiValueTexts(line, 101);
            if (!values.isEmpty() && Oma::IntValue(values[0]) != 0)
                block.present = true;
            // The index is the number of points already in the block, so further R= lines continue
            // the angles where the last one stopped. With a count of 400, index 100 lies at 90
            // degrees.
            for (const QByteArray &v : values)
                block.points.push_back({ Oma::IntValue(v) / 100.0, 360.0 * double(block.points.size()) / n });
            continue;
        }
        // The following line goes along because the low byte of the first radius is not escaped
        // and may itself have ended the line.
        const QByteArray data
            = Oma::RepairRadiusLine(line.mid(2, 9999), i + 1 < lines.size() ? lines[i + 1] : QByteArray());
        RadiusReader reader(data);
        int radius = reader.readAbsolute();
        block.binary = true;
        block.present = radius != 0;
        block.points = { { radius / 100.0, 0.0 } };
        // The running sum stays in whole hundredths, so no rounding error builds up: 2500 with the
        // steps +5 and -3 gives 25.00, 25.05 and 25.02 mm.
        for (int k = 1; !reader.atEnd(); ++k) {
            radius += reader.readDifference();
            block.points.push_back({ radius / 100.0, 360.0 * k / n });
        }
    }
    return blocks;
}

// Measures the outline of the last block only, while the memo gets its two lines for each binary
// block. Storage without a block or without a finite point gives a default BoxSize.
BoxSize GetTracerBoxing(const QByteArray &storage, const MemoSink &memo)
{
    if (storage.isEmpty())
        return {};
    const std::vector<OutlineBlock> blocks = ReadOutlineBlocks(UnscrambleHex(storage));
    if (blocks.empty())
        return {};
    for (const OutlineBlock &b : blocks) {
        if (memo && b.binary) {
            memo(u"Getting one Tracer String ...."_s);
            memo(u"First Radius : "_s + FloatToStrFixed(b.points[0].Radius, 6, 2));
        }
    }
    Extremes ext;
    for (const TShapeRecord &p : blocks.back().points)
        ext.add(p.Radius, p.Angle);
    if (!ext.any)
        return {};
    // Adding the absolute values gives the true extent as long as the centre lies inside the
    // outline: 25 and -27 make 52.
    return { std::fabs(ext.maxX) + std::fabs(ext.minX), std::fabs(ext.maxY) + std::fabs(ext.minY) };
}

void ScaleShapeToBoxing(
    ShapeTable &right, ShapeTable &left, int n, double oldWidth, double newWidth, double oldHeight, double newHeight)
{
    const double xFactor = newWidth / oldWidth;
    const double yFactor = newHeight / oldHeight;
    // The factors are computed before this test, which is harmless for floating-point division by
    // zero: it yields an infinity or NaN, and the tables are left untouched.
    if (n < 1 || !(oldWidth > 0) || !(oldHeight > 0) || !std::isfinite(xFactor) || !std::isfinite(yFactor))
        return;
    scaleTable(right, std::size_t(n), n, xFactor, yFactor);
    scaleTable(left, 1001, n, xFactor, yFactor);
}

// Interpolates linearly between the two entries around the angle and needs a table sorted by
// rising angle. Above 359 degrees the first radius is returned without interpolation. The result
// is -99 for an empty table or when none of the first 360 entries reaches the angle.
double ShapeRadiusAtAngle(std::span<const TShapeRecord> table, double angle)
{
    if (table.empty())
        return -99;
    if (angle > 359)
        return table[0].Radius;
    TShapeRecord previous = table[0];
    for (std::size_t i = 0; i < std::min<std::size_t>(360, table.size()); ++i) {
        const TShapeRecord &e = table[i];
        if (e.Angle >= angle) {
            // On the first entry previous is the entry itself, and the difference of the angles
            // would be a zero divisor.
            if (e.Angle == previous.Angle)
                return e.Radius;
            // Counts back from the upper entry: with 25.0 at 10 degrees and 26.0 at 11 degrees,
            // the angle 10.25 gives 26 - 0.75 * 1 = 25.25.
            return e.Radius - (e.Angle - angle) / (e.Angle - previous.Angle) * (e.Radius - previous.Radius);
        }
        previous = e;
    }
    return -99;
}

// Grows a circle around the hole centre in steps of 0.1 mm up to 50 mm and tests 36 directions on
// it. The first radius at which a tested point lies on or beyond the outline is the distance, and
// -99 means that none did. A hole at (20, 0) in a round shape of radius 25 gives 5.0.
double DrillHoleEdgeDistance(std::span<const TShapeRecord> shape, const DrillHoleTable &holes, std::size_t index)
{
    const DrillHoleRecord &hole = holes.at(index);
    for (int step = 0; step <= 500; ++step) {
        const double d = step / 10.0;
        bool touches = false;
        for (int theta = 0; theta < 360; theta += 10) {
            // The x of the hole counts the other way round than the outline angles, so it is
            // negated before the lookup.
            const double px = -(hole.X + d * std::cos(theta * kToRad));
            const double py = hole.Y + d * std::sin(theta * kToRad);
            const double r = std::hypot(px, py);
            if (!(r > 0))
                continue;
            // A lookup that returns -99 is below any r and therefore counts as touching.
            if (ShapeRadiusAtAngle(shape, PolarAngle(px, py)) <= r)
                touches = true;
        }
        if (touches)
            return d;
    }
    return -99;
}

// Walks the record line by line and rewrites the sides R and L as TRCFMT 3 with n points, while
// other lines are copied. The state set by a TRCFMT line governs the R= lines after it, so the
// order of the lines matters.
QByteArray ResampleTracerRecord(const QByteArray &record, int n)
{
    QList<QByteArray> lines = Oma::SplitLinesUntrimmed(record, 100000);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int countIn = 0;
    bool dropSide = false;
    // the block whose first R= line is still to come, and the sides done
    bool dataPending = false;
    bool rightDone = false;
    bool leftDone = false;
    bool *doneFlag = nullptr;
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (dropSide && line.startsWith("R="))
            continue;
        if (line.startsWith("TRCFMT=")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(line);
            doneFlag = f.side == "R" ? &rightDone : f.side == "L" ? &leftDone : nullptr;
            // a side in a format without an outline, or of no side of a
            // pair, keeps its lines as they stand; one that declares more
            // points than any table has none, and a side that was already
            // resampled has its one outline: a repeated block is left out
            const bool resampled = Oma::IsKnownFormat(f.format) && doneFlag;
            // A count of 0 keeps the R= branch below from running, so the data lines of such a
            // side are copied.
            countIn = resampled ? f.count : 0;
            dropSide = f.countBeyondTables || (resampled && *doneFlag);
            dataPending = resampled && !dropSide;
            if (dropSide)
                continue;
            if (resampled)
                line = "TRCFMT=3;" + QByteArray::number(n) + ";E;" + f.side + ";F";
        } else if (line.startsWith("R=") && doneFlag && *doneFlag) {
            // further R= lines of a resampled block held the old outline
            continue;
        } else if (line.startsWith("R=") && dataPending && countIn > 0 && n > 0) {
            dataPending = false;
            *doneFlag = true;
            const QByteArray own = line.mid(2);
            const QByteArray data = Oma::RepairRadiusLine(own, i + 1 < lines.size() ? lines[i + 1] : QByteArray());
            // An empty rest means that the first data byte was a CR, as with a first radius of
            // 2317 (0x090D). Its remainder stands on the next line and must not be copied a second
            // time.
            if (own.isEmpty() && i + 1 < lines.size())
                lines[i + 1].clear(); // taken into the data
            RadiusReader first(data);
            const int r0 = first.readAbsolute();
            // of the steps only the first 2048 bytes are read
            RadiusReader reader(QByteArrayView(data).first(std::min(data.size(), first.position() + 2048)));
            reader.readAbsolute();
            std::vector<double> radii { double(r0) };
            std::vector<double> angles { 0.0 };
            while (!reader.atEnd() && radii.size() <= 2000) {
                radii.push_back(radii.back() + reader.readDifference());
                angles.push_back(360.0 * double(radii.size() - 1) / countIn);
            }
            std::vector<double> resampled { r0 / 100.0 };
            // Since alpha only rises, k never has to go back, and one pass over the old points
            // serves all new ones.
            std::size_t k = 1;
            for (int j = 1; j < n; ++j) {
                const double alpha = 360.0 * j / n;
                // Stops at the first old angle beyond alpha. Going from 400 to 360 points, alpha
                // 1.0 lies between 0.9 and 1.8; with radii 2500 and 2509 there, the new radius is
                // 2500 + 0.1 / 0.9 * 9 = 2501.
                while (k < radii.size() && !(angles[k] > alpha))
                    ++k;
                double r;
                if (k < radii.size()) {
                    r = radii[k - 1]
                        + (alpha - angles[k - 1]) / (angles[k] - angles[k - 1]) * (radii[k] - radii[k - 1]);
                } else {
                    // Behind the last old point the outline closes towards the first one. With 400
                    // points the last lies at 359.1, so alpha 359.64 is 0.54 / 0.9 = 0.6 of the
                    // way back to the start.
                    const double span = 360.0 - angles.back();
                    r = span > 0 ? radii.back() + (alpha - angles.back()) / span * (radii[0] - radii.back())
                                 : radii.back();
                }
                resampled.push_back(r / 100.0);
            }
            line = "R=" + EncodeDifferentialData(resampled);
        }
        out += line + "\n\r";
    }
    return out;
}

// Takes the count from the first line, past the seven characters of TRCFMT=, and the radii from
// the lines after it. The return value is the declared count, not the number of entries stored: a
// short text leaves the remaining entries unchanged, and a full table ends the reading.
int AsciiTraceToShapeRecords(const QByteArray &text, ShapeTable &table)
{
    const QList<QByteArray> lines = Oma::SplitLines(text, 200, Oma::Trim::Both);
    if (lines.isEmpty())
        return 0;
    const int n = Oma::IntValue(
        Oma::Field(Oma::SplitFields(QByteArrayView(lines[0]).sliced(std::min<qsizetype>(7, lines[0].size()))), 2));
    if (n <= 0 || n > Oma::MaxPointCount)
        return 0;
    std::size_t i = 0;
    for (qsizetype l = 1; l < lines.size(); ++l)
        for (const QByteArray &v : Oma::AsciiValueTexts(lines[l], 100)) {
            if (i >= table.size())
                return n;
            table[i] = { StrToFloatSafe(QString::fromLatin1(v)) / 100.0, 360.0 * double(i) / n };
            ++i;
        }
    return n;
}

// Four hex digits hold the first radius and two more each signed step. The string 09C405FD gives
// 25.00, 25.05 and 25.02 mm at 0, 120 and 240 degrees. Returned is the number of entries written,
// which is smaller than the number of points when the table is too short.
int HexDeltaToShapeRecords(const QString &hex, ShapeTable &table)
{
    if (table.empty())
        return 0;
    const QString rest = hex.mid(4, 4096);
    const int m = int(rest.size() / 2) + 1;
    table[0] = { HexToIntSafe(hex.left(4)) / 100.0, 0.0 };
    int written = 1;
    for (int i = 1; i < m && std::size_t(i) < table.size(); ++i, ++written) {
        int v = HexToIntSafe(rest.mid(2 * (i - 1), 2));
        // Values from 128 up are negative steps in two's complement: FD is 253 and means -3.
        if (v >= 128)
            v -= 256;
        table[std::size_t(i)] = { table[std::size_t(i - 1)].Radius + v / 100.0, 360.0 * i / m };
    }
    return written;
}

double EllipticBlankRadius(double X, double Y)
{
    return SolveEllipticBlankQuartic(X, Y, false);
}

// Reads the outline of one side from a hex-coded ASCII record. The table is cleared but not
// resized, so the caller has to size it beforehand; the box is measured over all points read, even
// those that do not fit into it.
AsciiSide HexAsciiSideToShapeRecords(const QString &hex, ShapeTable &table, char side)
{
    AsciiSide result;
    std::fill(table.begin(), table.end(), TShapeRecord());
    const QByteArray text = TrimControl(HexToBytes(hex));
    QList<QByteArray> lines = Oma::SplitLines(text, 257, Oma::Trim::Leading);
    // A text that did not split is tried once more with LF as the line end.
    if (lines.size() == 1)
        lines = Oma::SplitLines(QByteArray(text).replace('\n', '\r'), 257, Oma::Trim::Leading);
    ShapeTable points;
    QByteArray current;
    int n = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith("TRCFMT=")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(line);
            n = Oma::IsKnownFormat(f.format) ? f.count : 0;
            result.count = n;
            current = f.side;
            // A later block of the same side replaces the earlier outline instead of extending it.
            if (current.size() == 1 && current[0] == side)
                points.clear();
        } else if (line.startsWith("R=") && current.size() == 1 && current[0] == side && n > 0) {
            for (const QByteArray &v : Oma::SplitFields(QByteArrayView(line).sliced(2)))
                if (points.size() < 1201)
                    points.push_back({ Oma::IntValue(v) / 100.0, 360.0 * double(points.size()) / n });
        } else if (line.startsWith("DBL=")) {
            result.dbl = StrToFloatSafe(QString::fromLatin1(line.mid(4, 20)));
        }
    }
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    for (const TShapeRecord &p : points) {
        maxX = std::max(maxX, p.Radius * std::cos(p.Angle * kToRad));
        minX = std::min(minX, p.Radius * std::cos(p.Angle * kToRad));
        maxY = std::max(maxY, p.Radius * std::sin(p.Angle * kToRad));
        minY = std::min(minY, p.Radius * std::sin(p.Angle * kToRad));
    }
    result.boxWidth = std::fabs(maxX) + std::fabs(minX);
    result.boxHeight = std::fabs(maxY) + std::fabs(minY);
    std::copy_n(points.begin(), std::min(points.size(), table.size()), table.begin());
    return result;
}

BlankDiameters MinimumDiametersFromRecord(const QString &hex, bool elliptical, bool rightWanted, double A, double B,
    double DBL, double rightPD, double leftPD, double rightHeight, double leftHeight, double BCSGIN, double BCSGUP,
    bool leftWanted)
{
    BlankSide right;
    BlankSide left;
    // The 1201 entries match the most points the reader collects, so no point is lost in the copy.
    right.shape = ShapeTable(1201, TShapeRecord { 0.0, 0.0 });
    left.shape = right.shape;
    // An unwanted side keeps the ordered diameter -1 and a count of 0, while a wanted one gets 99
    // once its outline has been read.
    right.orderedDiameter = -1;
    left.orderedDiameter = -1;
    int rightCount = 0;
    int leftCount = 0;
    if (rightWanted) {
        rightCount = HexAsciiSideToShapeRecords(hex, right.shape, 'R').count;
        right.orderedDiameter = 99;
    }
    if (leftWanted) {
        leftCount = HexAsciiSideToShapeRecords(hex, left.shape, 'L').count;
        left.orderedDiameter = 99;
    }
    right.PD = rightPD;
    right.H = rightHeight;
    left.PD = leftPD;
    left.H = leftHeight;
    right.BCSGIN = left.BCSGIN = BCSGIN;
    right.BCSGUP = left.BCSGUP = BCSGUP;
    const MinimumDiameterResult r
        = MinimumDiametersCounted(right, rightCount, left, leftCount, elliptical, A, B, DBL, false);
    return { r.rightMinimum, r.leftMinimum };
}

bool TransposeToPlusCyl(double &sphere, double &cylinder, int &axis)
{
    if (cylinder >= 0)
        return false;
    // A sphere of exactly 90 is calculated as 0.
    const double base = sphere == 90 ? 0.0 : sphere;
    sphere = base + cylinder;
    cylinder = std::fabs(cylinder);
    axis += 90;
    if (axis > 180)
        axis -= 180;
    return true;
}

double RoundClamp(int decimals, double value, double minimum, double maximum)
{
    const double scale = std::pow(10.0, decimals);
    // In the default rounding mode ties go to the even neighbour, so 0.125 with two decimals gives
    // 0.12.
    double v = std::nearbyint(value * scale) / scale;
    if (v < minimum)
        v = minimum;
    // Tested last, so the maximum wins if the limits cross.
    if (v > maximum)
        v = maximum;
    return v;
}
