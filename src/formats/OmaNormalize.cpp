/*
 * Collects the radii of both sides, brings them to 1000 points and writes them back among the
 * record's other lines. A first walk over the lines fills two SideData; the last TRCFMT line then
 * decides whether the record is converted at all. If so, points are built, a missing side is
 * mirrored, and each side is sorted, resampled and encoded. A second walk puts the encoded data in
 * place of the old.
 */
#include "OmaNormalize.h"

#include "OmaRecord.h"
#include "PolarShapes.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"

#include <QList>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr qsizetype kMaxLines = 1000;
constexpr qsizetype kMaxPoints = 1500;

// Element 0 is the right side and 1 the left, as Oma::SideIndex numbers them. A side that is
// mirrored and has no block of its own gets a new one at the end.
struct SideData
{
    QList<int> radii; // 1/100 mm
    QList<std::optional<int>> angles; // 1/100 degree
    QByteArray format;
    int count = 0;
    int running5 = 0;
    ShapeTable points;
    bool mirrored = false;
    bool hasBlock = false;
    QByteArray dataLine;

    void add(int radius)
    {
        // Radii past the limit are ignored, so the list stays bounded whatever the data holds.
        if (radii.size() < kMaxPoints)
            radii.append(radius);
    }
};

ShapeTable buildPoints(const SideData &side, bool unequal)
{
    const int n = side.count;
    // The declared count sets the size and the angle step: missing radii become 0 and surplus ones
    // are ignored. An empty result makes the side a candidate for mirroring.
    if (n < 1 || n > kMaxPoints || side.radii.isEmpty())
        return {};
    const double step = 360.0 / n;
    const bool clockwise = side.format == "5";
    ShapeTable points = MakeShapeTable(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        TShapeRecord &p = points[std::size_t(i)];
        p.Radius = (i < side.radii.size() ? side.radii[i] : 0) / 100.0;
        // Angles come in 1/100 degree, so 4500 is 45 degrees. A point without a given angle takes
        // its equal-step position.
        if (unequal && !clockwise && i < side.angles.size() && side.angles[i]) {
            p.Angle = *side.angles[i] / 100.0;
        } else if (clockwise) {
            // Four points lie at 270, 180, 90 and 0 degrees. Of 1000 points, the one with i = 751
            // comes to -0.36 and is turned to 359.64.
            double a = 270.0 - step * i;
            if (a > 360.0)
                a -= 360.0;
            if (a < 0)
                a += 360.0;
            p.Angle = a;
        } else {
            p.Angle = step * i;
        }
    }
    return points;
}

QByteArray trcfmtLine(int side)
{
    return side == 0 ? QByteArrayLiteral("TRCFMT=3;1000;E;R;F") : QByteArrayLiteral("TRCFMT=3;1000;E;L;F");
}

} // namespace

QByteArray NormalizeTracerRecord(const QByteArray &record)
{
    QList<QByteArray> lines = Oma::SplitLines(record, kMaxLines, Oma::Trim::Both);

    SideData sides[2];
    Oma::TrcfmtFields last;
    bool seenTrcfmt = false;
    bool data = false;
    bool unequal = false;
    Oma::AsciiRadiusReader rightRadii;

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i];
        const bool isR = line.startsWith("R=");
        const bool isA = line.startsWith("A=");
        // Any other line ends the block, so R= lines after it are not collected until a new TRCFMT
        // line.
        if (!isR && !isA)
            data = false;

        if (line.startsWith("TRCFMT")) {
            last = Oma::ParseTrcfmt(line);
            seenTrcfmt = true;
            const int s = Oma::SideIndex(last.side);
            if (s >= 0) {
                sides[s].format = last.format;
                sides[s].count = last.count;
                sides[s].hasBlock = true;
            }
            if (last.fieldCount > 2) {
                if (last.spacing == "U") {
                    unequal = true;
                    data = true;
                }
                // A second full header for the same side discards what the first one collected, so
                // the last block counts.
                if (s >= 0) {
                    data = true;
                    sides[s].radii.clear();
                    sides[s].angles.clear();
                    sides[s].running5 = 0;
                }
            }
            continue;
        }
        if (!data)
            continue;
        const int s = Oma::SideIndex(last.side);

        if (isA) {
            // An empty text keeps its place as an angle without a value, so later angles still
            // match the radii of the same index.
            if (last.format == "1" && s >= 0)
                for (const QByteArray &v : Oma::AsciiValueTexts(line))
                    if (sides[s].angles.size() < kMaxPoints)
                        sides[s].angles.append(v.isEmpty() ? std::nullopt : std::optional<int>(Oma::IntValue(v)));
            continue;
        }
        if (!isR || s < 0)
            continue;
        SideData &side = sides[s];

        if (last.format == "1") {
            for (const QByteArray &text : Oma::AsciiValueTexts(line)) {
                const int v = Oma::IntValue(text);
                if (s == 1) {
                    side.add(v);
                    continue;
                }
                side.add(rightRadii.next(v));
            }
        } else if (last.format == "5") {
            const QList<QByteArray> values = Oma::AsciiValueTexts(line);
            for (qsizetype k = 0; k < values.size(); ++k) {
                const int v = Oma::IntValue(values[k]);
                // Only the first value of a block is absolute; later ones are subtracted. The
                // running value stays in 1/1000 mm and only its copy is rounded, so rounding
                // errors do not add up: 30000 followed by 14 gives 29986, kept as 2999.
                side.running5 = side.radii.isEmpty() && k == 0
                    ? v
                    : int(std::clamp<qint64>(qint64(side.running5) - v, INT_MIN, INT_MAX));
                side.add(RoundHalfEven(side.running5 / 10.0));
            }
        } else if (last.format == "2" || last.format == "3") {
            const QByteArray own = line.mid(2);
            const QByteArray next = i + 1 < lines.size() ? lines[i + 1] : QByteArray();
            const QByteArray bytes = Oma::RepairRadiusLine(own, next);
            // The next line was used as data; left in place, it would be written out again.
            if (own.isEmpty() && i + 1 < lines.size())
                lines[i + 1].clear();
            RadiusReader reader(bytes);
            int radius = reader.readAbsolute();
            // With a first radius of 0 nothing is added, so a side without other data can be
            // filled by mirroring.
            if (radius == 0)
                continue;
            side.add(radius);
            qsizetype taken = 1;
            while (!reader.atEnd() && taken < last.count) {
                radius = last.format == "2" ? reader.readAbsolute() : radius + reader.readDifference();
                side.add(radius);
                ++taken;
            }
        }
    }

    const QByteArray lastFormat = seenTrcfmt ? last.format : QByteArray();
    const bool converted
        = lastFormat == "1" || lastFormat == "2" || lastFormat == "5" || (lastFormat == "3" && last.count < 1000);
    if (!converted)
        return ScrambleToHex(Oma::RemoveLineFeedsAfterCr(record));

    for (SideData &side : sides)
        side.points = buildPoints(side, unequal);
    if (last.count < 1 && sides[0].points.empty() && sides[1].points.empty())
        return {};

    if (sides[0].points.empty() && !sides[1].points.empty()) {
        sides[0].points = MirrorShapeInto(sides[1].points);
        sides[0].mirrored = true;
    } else if (sides[1].points.empty() && !sides[0].points.empty()) {
        sides[1].points = MirrorShapeInto(sides[0].points);
        sides[1].mirrored = true;
    }

    for (SideData &side : sides) {
        if (side.points.empty())
            continue;
        // Sorted first so that the resampling gets rising angles; format 5 points arrive in
        // falling order.
        SortShapeByAngle(side.points);
        const ShapeTable resampled = ResampleShape1000(side.points);
        std::vector<double> radii;
        radii.reserve(resampled.size());
        for (const TShapeRecord &p : resampled)
            radii.push_back(p.Radius);
        side.dataLine = "R=" + EncodeDifferentialData(radii);
    }

    bool afterTrcfmt = false;
    int blockSide = 0;
    for (QByteArray &line : lines) {
        if (line.startsWith("TRCFMT")) {
            blockSide = Oma::ParseTrcfmt(line).side == "R" ? 0 : 1;
            sides[blockSide].hasBlock = true;
            line = trcfmtLine(blockSide);
            afterTrcfmt = true;
            continue;
        }
        // Only the R= line right after its header takes the data. Further ones are emptied, so
        // many ASCII lines shrink to one binary line.
        if (line.startsWith("R="))
            line = afterTrcfmt ? sides[blockSide].dataLine : QByteArray();
        afterTrcfmt = false;
    }

    // a side made by mirroring gets a block of its own in the first two free
    // line slots, unless the record already has a block of that side
    for (int s = 0; s < 2; ++s) {
        if (!sides[s].mirrored || sides[s].hasBlock)
            continue;
        // These two empty lines guarantee that the search ends with slot + 1 inside the list. The
        // slots must be neighbours, as the data line has to follow its header directly.
        lines.append(QByteArray());
        lines.append(QByteArray());
        qsizetype slot = 0;
        while (!(lines[slot].isEmpty() && lines[slot + 1].isEmpty()))
            ++slot;
        lines[slot] = trcfmtLine(s);
        lines[slot + 1] = sides[s].dataLine;
    }

    QByteArray out;
    for (const QByteArray &line : lines)
        if (!line.isEmpty())
            out += line + Oma::Cr;
    return ScrambleToHex(out);
}
