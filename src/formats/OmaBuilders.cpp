/*
 * Builds answer records from polar outlines and converts tracer data into them. The parsers
 * collect radii and angles in hundredths, turn them into sorted, resampled points and hand these
 * to the builders, which encode the side blocks, measure the box and fill an AnswerLines that
 * answerRecord joins in a fixed order. The builders and NidekBinaryToOma return the plain record,
 * while the parsers and MirrorShapeSide return the storage form made by ScrambleToHex.
 * DecodeTracerSide goes the other way, from storage to points.
 */
#include "OmaBuilders.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "OmaRecord.h"
#include "PolarShapes.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kMaxLines = 1000;
// Values beyond this number are dropped on reading, while a larger count makes pointsOf return no
// points at all.
constexpr qsizetype kMaxPoints = 1200;

// NaN and infinity are written as 0, so the field still holds a number.
QByteArray number(double value, int width, int decimals)
{
    return FloatToStrFixed(std::isfinite(value) ? value : 0.0, width, decimals).toLatin1();
}

// Bounding box of one or more outlines. With a start of 1.0 the maxima begin at -1 and the minima
// at 1; with 0.0 the box includes the origin. For an outline around the origin both give the same
// size: a circle of radius 25 measures 50 by 50.
struct Box
{
    double maxX;
    double minX;
    double maxY;
    double minY;
    // Without points the limits are still crossed (-1 minus 1 gives -2), so width and height
    // report 0 instead.
    bool any = false;

    explicit Box(double start)
        : maxX(-start)
        , minX(start)
        , maxY(-start)
        , minY(start)
    {
    }

    void add(std::span<const TShapeRecord> points)
    {
        constexpr double toRad = std::numbers::pi / 180.0;
        for (const TShapeRecord &p : points) {
            const double x = p.Radius * std::cos(p.Angle * toRad);
            const double y = p.Radius * std::sin(p.Angle * toRad);
            maxX = std::max(maxX, x);
            minX = std::min(minX, x);
            maxY = std::max(maxY, y);
            minY = std::min(minY, y);
            any = true;
        }
    }
    double width() const { return any ? maxX - minX : 0.0; }
    double height() const { return any ? maxY - minY : 0.0; }
};

std::vector<double> radiiOf(std::span<const TShapeRecord> points)
{
    std::vector<double> radii;
    radii.reserve(points.size());
    for (const TShapeRecord &p : points)
        radii.push_back(p.Radius);
    return radii;
}

// Decides by the first point alone; if its radius is not above 0 in hundredths, buildRecord leaves
// the side out of both the record and the box.
bool hasShape(std::span<const TShapeRecord> points)
{
    return !points.empty() && MmToHundredths(points[0].Radius) > 0;
}

// The angles are not written, so the points must already be evenly spaced and ascending from 0
// degrees.
QByteArray sideBlock(char side, std::span<const TShapeRecord> points)
{
    const std::vector<double> radii = radiiOf(points);
    return "TRCFMT=3;" + QByteArray::number(qsizetype(points.size())) + ";E;" + side + ";F\r"
        + "R=" + EncodeDifferentialData(radii) + Oma::Cr;
}

struct AnswerLines
{
    // Without a value there is no FRAM line; an empty name still gives one.
    std::optional<QByteArray> fram;
    QByteArray sides;
    QByteArray dbl = "0.00";
    QByteArray ztilt = "0.00;0.00";
    QByteArray fcrv = "0.00;0.00";
    QByteArray circ = "0.00;0.00";
    QByteArray hbox;
    QByteArray vbox;
};

QByteArray answerRecord(const AnswerLines &a)
{
    // These are real zero bytes, so the record must be handled by its length and not as
    // zero-terminated text.
    const QByteArray zeros(250, '\0');
    QByteArray r;
    r += Oma::Fs;
    r += "ANS=001\r";
    r += "JOB=\"?\"\r";
    r += "STATUS=0\r";
    if (a.fram)
        r += "FRAM=" + *a.fram + Oma::Cr;
    r += a.sides;
    r += "ZFMT=3;250;E;R;F\r";
    r += "Z=" + zeros + Oma::Cr;
    r += "ZFMT=3;250;E;L;F\r";
    r += "Z=" + zeros + Oma::Cr;
    r += "DBL=" + a.dbl + Oma::Cr;
    r += "ZTILT=" + a.ztilt + Oma::Cr;
    r += "FCRV=" + a.fcrv + Oma::Cr;
    r += "CIRC=" + a.circ + Oma::Cr;
    r += "HBOX=" + a.hbox + ';' + a.hbox + Oma::Cr;
    r += "VBOX=" + a.vbox + ';' + a.vbox + Oma::Cr + Oma::Rs;
    r += "CRC=00000\r";
    r += Oma::Gs;
    return r;
}

// Completes its own copy of the lines with side blocks and box sizes. Both outlines go into one
// box, so HBOX and VBOX give the extent of the two laid over each other, not of each lens.
OmaBuildResult buildRecord(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left, AnswerLines lines)
{
    Box box(1.0);
    if (hasShape(right)) {
        lines.sides += sideBlock('R', right);
        box.add(right);
    }
    if (hasShape(left)) {
        lines.sides += sideBlock('L', left);
        box.add(left);
    }
    OmaBuildResult result;
    result.boxWidth = std::max(0.0, box.width());
    result.boxHeight = std::max(0.0, box.height());
    lines.hbox = number(result.boxWidth, 4, 2);
    lines.vbox = number(result.boxHeight, 4, 2);
    result.record = answerRecord(lines);
    return result;
}

QByteArray pair(double right, double left)
{
    return number(right, 0, 2) + ';' + number(left, 0, 2);
}

// Joins radii and angles from hundredths into points, so 2543 becomes 25.43. The count sets the
// length: surplus radii are ignored and missing ones become 0. A point takes its own angle only
// with unequal spacing and a value present, otherwise the even step, such as 90 degrees for i =
// 100 of 400.
ShapeTable pointsOf(const QList<int> &radii, const QList<std::optional<int>> &angles, int count, bool unequal)
{
    ShapeTable points;
    if (count < 1 || count > kMaxPoints || radii.isEmpty())
        return points;
    points.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        points[std::size_t(i)].Radius = (i < radii.size() ? radii[i] : 0) / 100.0;
        points[std::size_t(i)].Angle
            = unequal && i < angles.size() && angles[i] ? *angles[i] / 100.0 : 360.0 * i / count;
    }
    return points;
}

void appendAngles(QList<std::optional<int>> &angles, const QByteArray &line)
{
    // An empty value is kept as a gap, since dropping it would shift the later angles against
    // their radii.
    for (const QByteArray &v : Oma::AsciiValueTexts(line))
        if (angles.size() < kMaxPoints)
            angles.append(v.isEmpty() ? std::nullopt : std::optional<int>(Oma::IntValue(v)));
}

ShapeTable resampled(ShapeTable points)
{
    SortShapeByAngle(points);
    return ResampleShape1000(points);
}

} // namespace

OmaBuildResult BuildOmaRecord(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left)
{
    return buildRecord(right, left, AnswerLines());
}

OmaBuildResult BuildOmaRecordDbl(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left, double dbl)
{
    AnswerLines lines;
    lines.dbl = number(dbl, 6, 2);
    return buildRecord(right, left, lines);
}

OmaBuildResult BuildOmaRecordFram(
    std::span<const TShapeRecord> right, std::span<const TShapeRecord> left, const QString &frameName)
{
    AnswerLines lines;
    lines.fram = Cp1252::encode(frameName);
    return buildRecord(right, left, lines);
}

// Takes only the right outline and derives the left one from it. Unlike buildRecord it does not
// test the first radius: any non-empty table gives both side blocks.
OmaBuildResult BuildOmaRecordFull(std::span<const TShapeRecord> right, double frameCurveRight, double frameCurveLeft,
    double tiltRight, double tiltLeft, double dbl)
{
    AnswerLines lines;
    lines.dbl = number(dbl, 0, 2);
    lines.ztilt = pair(tiltRight, tiltLeft);
    lines.fcrv = pair(frameCurveRight, frameCurveLeft);
    Box box(0.0);
    const std::size_t n = right.size();
    if (n > 0) {
        // left point k is the right point at 180 degrees minus its angle
        ShapeTable left(n);
        for (std::size_t k = 0; k < n; ++k) {
            // With n = 1000, left point 0 comes from right point 500, point 1 from 499, point 500
            // from 0 and point 501 from 999. Adding n keeps the unsigned difference from wrapping.
            // The points must be evenly spaced and n even, so that n / 2 is the point at 180
            // degrees.
            const std::size_t j = (n / 2 + n - k % n) % n;
            left[k] = { right[j].Radius, 360.0 * double(k) / double(n) };
        }
        lines.sides = sideBlock('R', right) + sideBlock('L', left);
        box.add(right);
    }
    OmaBuildResult result;
    result.boxWidth = box.width();
    result.boxHeight = box.height();
    lines.hbox = number(result.boxWidth, 4, 2);
    lines.vbox = number(result.boxHeight, 4, 2);
    result.record = answerRecord(lines);
    return result;
}

// Reads fixed positions: byte 3 is the curve in tenths, bytes 6 and 7 the first radius with the
// high byte first, bytes 8 to 1007 the signed differences, and bytes 1012 to 1015 the two CIRC
// values in hundredths. A trace below 1016 bytes gives an empty result. The box sizes come from
// the caller and are not measured.
QByteArray NidekBinaryToOma(const QByteArray &trace, double boxWidth, double boxHeight)
{
    if (trace.size() < 1016)
        return {};
    const auto byte = [&trace](int i) { return int(static_cast<unsigned char>(trace[i])); };
    const auto difference = [&byte](int k) { return int(static_cast<signed char>(byte(7 + k))); };

    const int first = byte(6) * 256 + byte(7);
    QByteArray right = "R=" + EncodeEscapedInt(first, false, 2);
    int running = first;
    int at180 = first;
    for (int k = 1; k <= 1000; ++k) {
        right += EncodeEscapedInt(byte(7 + k), false, 1);
        running += difference(k);
        // The radius after half of the steps is where the left side starts.
        if (k == 500)
            at180 = running;
    }
    const auto negated = [&difference](int k) { return EncodeEscapedInt((-difference(k)) & 0xFF, false, 1); };
    QByteArray left = "R=" + EncodeEscapedInt(at180, false, 2);
    // The left side walks the right one backwards: steps 500 to 1 lead from 180 degrees to 0, then
    // steps 1000 to 501 lead on to 180 again. Reversing a step changes its sign, so +3 becomes
    // 0xFD. The two parts join because the 1000 differences of a closed outline add up to 0.
    for (int k = 500; k >= 1; --k)
        left += negated(k);
    for (int k = 1000; k >= 501; --k)
        left += negated(k);

    AnswerLines lines;
    lines.sides = "TRCFMT=3;1000;E;R;F\r" + right + Oma::Cr + "TRCFMT=3;1000;E;L;F\r" + left + Oma::Cr;
    const QByteArray curve = number(byte(3) / 10.0, 3, 2);
    lines.fcrv = curve + ';' + curve;
    lines.circ = number((byte(1012) * 256 + byte(1013)) / 100.0, 5, 2) + ';'
        + number((byte(1014) * 256 + byte(1015)) / 100.0, 5, 2);
    lines.hbox = number(boxWidth, 4, 2);
    lines.vbox = number(boxHeight, 4, 2);
    return answerRecord(lines);
}

// Data lines count only while they follow a suitable TRCFMT header; a line that is neither R= nor
// A= ends the block. The header's count sets the number of points, and a count outside 1 to 1200
// or a text without radii gives an empty result. The left side is the mirror image of the one
// read.
QByteArray ParseTracerBlock(const QByteArray &text)
{
    const QList<QByteArray> lines = Oma::SplitLines(text, kMaxLines, Oma::Trim::Both);
    QList<int> radii;
    QList<std::optional<int>> angles;
    Oma::AsciiRadiusReader ascii;
    int count = 0;
    bool data = false;
    bool unequal = false;
    double dbl = 0.0;
    double tilt[2] = { 0.0, 0.0 };
    double curve[2] = { 0.0, 0.0 };
    // Field 1 is the right value and field 2 the left: FCRV=4.00;4.50 gives 4.0 and 4.5.
    const auto readPair = [](const QByteArray &line, qsizetype labelLength, double(&out)[2]) {
        const QList<QByteArray> f = Oma::SplitFields(line.mid(labelLength, 20));
        out[0] = StrToFloatSafe(QString::fromLatin1(Oma::Field(f, 1)));
        out[1] = StrToFloatSafe(QString::fromLatin1(Oma::Field(f, 2)));
    };

    for (const QByteArray &line : lines) {
        const bool isR = line.startsWith("R=");
        const bool isA = line.startsWith("A=");
        if (!isR && !isA)
            data = false;
        if (line.startsWith("TRCFMT")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(line);
            if (f.fieldCount > 2) {
                if (f.spacing == "U") {
                    unequal = true;
                    data = true;
                }
                if (f.side == "R" || f.side == "B") {
                    data = true;
                    radii.clear();
                    angles.clear();
                    count = f.count;
                }
            }
        } else if (line.startsWith("DBL")) {
            dbl = StrToFloatSafe(QString::fromLatin1(line.mid(4, 6)));
        } else if (line.startsWith("ZTILT")) {
            readPair(line, 6, tilt);
        } else if (line.startsWith("FCRV")) {
            readPair(line, 5, curve);
        } else if (data && isR) {
            for (const QByteArray &v : Oma::AsciiValueTexts(line))
                if (radii.size() < kMaxPoints)
                    radii.append(ascii.next(Oma::IntValue(v)));
        } else if (data && isA) {
            appendAngles(angles, line);
        }
    }

    const ShapeTable points = pointsOf(radii, angles, count, unequal);
    if (points.empty())
        return {};
    return ScrambleToHex(BuildOmaRecordFull(resampled(points), curve[0], curve[1], tilt[0], tilt[1], dbl).record);
}

// Formats 1 and 2 are decoded and rebuilt with resampled sides. Of the other lines only DBL is
// carried over; FCRV, ZTILT and the like get the defaults of AnswerLines. For another format,
// judged by the last TRCFMT header, the record itself is stored and no box is computed.
ParsedTracerRecord ParseTracerRecord(const QByteArray &record)
{
    QList<QByteArray> lines = Oma::SplitLines(record, kMaxLines, Oma::Trim::Both);
    QList<int> radii[2];
    QList<std::optional<int>> angles[2];
    Oma::TrcfmtFields last;
    bool data = false;
    bool unequal = false;
    ParsedTracerRecord result;

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i];
        const bool isR = line.startsWith("R=");
        const bool isA = line.startsWith("A=");
        if (!isR && !isA)
            data = false;
        if (line.startsWith("TRCFMT")) {
            last = Oma::ParseTrcfmt(line);
            const int s = Oma::SideIndex(last.side);
            if (last.fieldCount > 2) {
                if (last.spacing == "U") {
                    unequal = true;
                    data = true;
                }
                if (s >= 0) {
                    data = true;
                    radii[s].clear();
                    angles[s].clear();
                }
            }
            continue;
        }
        if (line.startsWith("DBL=")) {
            result.dbl = StrToFloatSafe(QString::fromLatin1(line.mid(4, 255)));
            continue;
        }
        const int s = Oma::SideIndex(last.side);
        if (!data || s < 0)
            continue;
        if (isA && last.format == "1") {
            appendAngles(angles[s], line);
        } else if (isR && last.format == "1") {
            for (const QByteArray &v : Oma::AsciiValueTexts(line))
                if (radii[s].size() < kMaxPoints)
                    radii[s].append(Oma::IntValue(v));
        } else if (isR && last.format == "2") {
            const QByteArray own = line.mid(2);
            const QByteArray next = i + 1 < lines.size() ? lines[i + 1] : QByteArray();
            const QByteArray bytes = Oma::RepairRadiusLineChecked(own, next);
            // An empty R= line means that the data began with a CR, at which the line was split.
            // The next line then belongs to this one and is cleared so that the loop does not read
            // it again.
            if (own.isEmpty() && i + 1 < lines.size())
                lines[i + 1].clear();
            RadiusReader reader(bytes);
            const int first = reader.readAbsolute();
            if (first == 0)
                continue;
            radii[s].append(first);
            qsizetype taken = 1;
            while (!reader.atEnd() && taken < last.count && radii[s].size() < kMaxPoints) {
                radii[s].append(reader.readAbsolute());
                ++taken;
            }
        }
    }

    if (last.format != "1" && last.format != "2") {
        result.storage = ScrambleToHex(Oma::RemoveLineFeedsAfterCr(record));
        return result;
    }

    ShapeTable points[2];
    // The number of radii read, not the header's count, sets the even step: 360 values lie 1
    // degree apart even under a header of 400.
    for (int s = 0; s < 2; ++s)
        points[s] = pointsOf(radii[s], angles[s], int(radii[s].size()), unequal);
    if (points[0].empty() && points[1].empty())
        return result;
    for (int s = 0; s < 2; ++s) {
        if (points[s].empty()) {
            // A missing side becomes the mirror image of the other, which has points after the
            // check above.
            points[s] = points[1 - s];
            MirrorShapeAngles(points[s]);
        }
    }
    const OmaBuildResult built = BuildOmaRecordDbl(resampled(points[0]), resampled(points[1]), result.dbl);
    result.storage = ScrambleToHex(built.record);
    result.boxWidth = built.boxWidth;
    result.boxHeight = built.boxHeight;
    return result;
}

DecodedSide DecodeTracerSide(const QByteArray &storage, char side, std::size_t capacity)
{
    DecodedSide result;
    result.table = MakeShapeTable(capacity);
    const QList<QByteArray> lines = Oma::SplitLines(TrimControl(UnscrambleHex(storage)), 255, Oma::Trim::Leading);
    int count = 0;
    QByteArray current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("TRCFMT=")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(line);
            // A count of 0 makes the R= lines of an unknown format be passed over.
            count = Oma::IsKnownFormat(f.format) ? f.count : 0;
            current = f.side;
            result.count = count;
            continue;
        }
        if (!line.startsWith("R=") || current.size() != 1 || current[0] != side || count < 1)
            continue;
        QByteArray data = line.mid(2, 9999);
        if (data.isEmpty() && i + 1 < lines.size())
            data = QByteArray(1, Oma::Cr) + OmaEsc + lines[i + 1];
        // A later R= line of the same side replaces the earlier one; without the reset, points of
        // a longer first line would remain.
        std::fill(result.table.begin(), result.table.end(), TShapeRecord());
        result.points = 0;
        if (capacity == 0 || data.isEmpty())
            continue;
        RadiusReader reader(data);
        int radius = reader.readAbsolute();
        result.table[0] = { radius / 100.0, 0.0 };
        std::size_t k = 1;
        // Ends with the data or the table, not with the header's count. A first radius of 2500 and
        // differences of 3 and -5 give 25.00, 25.03 and 24.98, at 0, 0.9 and 1.8 degrees for a
        // count of 400.
        for (; k < capacity && !reader.atEnd(); ++k) {
            radius += reader.readDifference();
            result.table[k] = { radius / 100.0, 360.0 * double(k) / count };
        }
        result.points = int(k);
    }
    return result;
}

// Rebuilds the record from one side and its mirror image; without a usable outline the storage
// comes back unchanged. Only the outlines survive, so DBL and the other lines return to their
// defaults. A side other than 'L' is placed on the right.
QByteArray MirrorShapeSide(const QByteArray &storage, char side)
{
    const DecodedSide decoded = DecodeTracerSide(storage, side, std::size_t(kMaxPoints) + 1);
    // A first radius followed by 1000 differences decodes to 1001 points, the last at 360 degrees.
    // Taking the smaller number drops this repeat of the start.
    const int n = std::min(decoded.count, decoded.points);
    if (n < 1 || decoded.table[0].Radius <= 0)
        return storage;
    ShapeTable own(decoded.table.begin(), decoded.table.begin() + n);
    ShapeTable other = own;
    MirrorShapeAngles(other);
    SortShapeByAngle(own);
    const OmaBuildResult built = side == 'L' ? BuildOmaRecord(other, own) : BuildOmaRecord(own, other);
    return ScrambleToHex(built.record);
}
