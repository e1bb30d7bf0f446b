/*
 * Reads single fields out of a tracer record, converts or resamples the radii of one side, and
 * finds or removes whole sides. The functions that deal with sides walk the lines in order and
 * remember the last TRCFMT= line, because an R= line names no side itself and belongs to the
 * header above it. RadiusReader delivers the radii as one absolute value followed by differences,
 * in 1/100 mm. No state is kept between calls.
 */
#include "OmaSides.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "OmaRecord.h"
#include "RadiusBytes.h"

#include <functional>
#include <vector>

namespace {

// dropSides rebuilds the record from the split lines, so its result holds no more lines than this.
constexpr qsizetype kSideOpLines = 255;

bool isSide(const QByteArray &field, char side)
{
    return field.size() == 1 && field[0] == side;
}

// The data of the R= line at index i; when the line's own data is empty (a CR
// byte cut it), CR and the next line.
QByteArray radiusData(const QList<QByteArray> &lines, qsizetype i, qsizetype maxChars)
{
    QByteArray data = lines[i].mid(2, maxChars);
    // Splitting at CR swallowed the first data byte, so it goes back in front. Example: the bytes
    // 0D 0C, a radius of 3085 (30.85 mm) with the low byte first, arrive as an empty line and one
    // beginning with 0C.
    if (data.isEmpty() && i + 1 < lines.size())
        data = Oma::Cr + lines[i + 1].left(maxChars);
    return data;
}

QList<QByteArray> sideOperationLines(const QByteArray &record)
{
    QList<QByteArray> lines = Oma::SplitLinesUntrimmed(record, kSideOpLines);
    if (!lines.isEmpty() && TrimControl(lines.last()).isEmpty())
        lines.removeLast();
    return lines;
}

// Removes every side for which the test of its TRCFMT fields and first radius
// holds.
QByteArray dropSides(
    const QByteArray &record, const std::function<bool(const Oma::TrcfmtFields &, int firstRadius)> &drop)
{
    QList<QByteArray> lines = sideOperationLines(record);
    qsizetype trcfmt = -1;
    Oma::TrcfmtFields fields;
    // Marks are collected first and applied afterwards: the R= line that decides comes after its
    // TRCFMT= line, and both have to go. An R= line before the first TRCFMT= line is kept.
    std::vector<bool> removed(std::size_t(lines.size()), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("TRCFMT=")) {
            trcfmt = i;
            fields = Oma::ParseTrcfmt(lines[i]);
        } else if (lines[i].startsWith("R=") && trcfmt >= 0
            && drop(fields, Oma::FirstRadius(radiusData(lines, i, 9999)))) {
            removed[std::size_t(i)] = true;
            removed[std::size_t(trcfmt)] = true;
        }
    }
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (removed[std::size_t(i)] || lines[i].isEmpty())
            continue;
        if (!out.isEmpty())
            out += Oma::Cr;
        out += lines[i];
    }
    return out;
}

} // namespace

QString GetOmaField(const QByteArray &record, const QByteArray &label, int n)
{
    // The '=' is part of the prefix, so label PD does not match a PDX= line. The first matching
    // line decides even when it lacks field n; later ones are not looked at.
    const QByteArray prefix = label + '=';
    for (const QByteArray &line : Oma::SplitLines(record, 2000, Oma::Trim::Both)) {
        if (!line.startsWith(prefix))
            continue;
        const QByteArray value = TrimControl(line.mid(prefix.size(), 255));
        if (n <= 0)
            return Cp1252::decode(value);
        return Cp1252::decode(Oma::Field(Oma::SplitFields(value), n));
    }
    return {};
}

QByteArray TracerSideToAscii(const QByteArray &record, int n, char side)
{
    QByteArray out = "TRCFMT=1;" + QByteArray::number(n) + ";E;" + side + ";F\r\n";
    const QList<QByteArray> lines = Oma::SplitLinesUntrimmed(record, 1000);
    int count = 0;
    QByteArray current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("TRCFMT=")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(lines[i]);
            // An unknown format counts as no points, so the count test below ends the loop and the
            // result is the TRCFMT= line alone.
            count = Oma::IsKnownFormat(f.format) ? f.count : 0;
            current = f.side;
            continue;
        }
        if (!lines[i].startsWith("R=") || !isSide(current, side))
            continue;
        if (count < 1 || n < 1)
            break;
        const QByteArray data = radiusData(lines, i, 9999);
        RadiusReader reader(data);
        std::vector<int> radii { reader.readAbsolute() };
        while (!reader.atEnd() && radii.size() <= 1000)
            radii.push_back(radii.back() + reader.readDifference());
        int onLine = 0;
        for (qint64 j = 0; j < n; ++j) {
            // Adding n before dividing by 2n rounds to the nearest point in integers: with count
            // 400, n 36 and j 1, 836 / 72 gives 11 (exact 11.1). With more values wanted than
            // points, the last ones can round up to count itself, which is point 0 again: count 4,
            // n 10, j 9 gives 82 / 20 = 4.
            qint64 index = (2 * j * count + n) / (2 * qint64(n)); // nearest to 360*j/n degrees
            if (index >= count)
                index -= count;
            if (index >= qint64(radii.size()))
                break;
            if (j == 0) {
                out += "R=";
            } else if (onLine == 10) {
                out += "\r\nR=";
                onLine = 0;
            } else {
                out += ';';
            }
            out += QByteArray::number(radii[std::size_t(index)]);
            ++onLine;
        }
        break;
    }
    return out;
}

ShapeTable ResampleTracerSide(const QList<QByteArray> &lines, char side, int n)
{
    ShapeTable table = MakeShapeTable(1001);
    int countIn = 0;
    QByteArray current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("TRCFMT=")) {
            const Oma::TrcfmtFields f = Oma::ParseTrcfmt(line, 99);
            countIn = Oma::IsKnownFormat(f.format) ? f.count : 0;
            current = f.side;
            continue;
        }
        if (!line.startsWith("R=") || !isSide(current, side) || countIn < 1 || n < 1)
            continue;
        const QByteArray data = radiusData(lines, i, 9999);
        RadiusReader reader(data);
        double r = reader.readAbsolute();
        table[0] = { r / 100.0, 0.0 };
        double previousAngle = 0.0;
        int made = 0;
        const int last = std::min(n, 1001) - 1;
        for (int k = 1; k <= 1000 && !reader.atEnd(); ++k) {
            const int d = reader.readDifference();
            const double angle = 360.0 * k / countIn;
            // One step of the record can pass several wanted angles. With countIn 4 and n 8 the
            // first step covers 45 and 90 degrees; from 3000 and a difference of 100 they become
            // 30.5 and 31 mm. Entries beyond the last point read stay unused.
            while (made < last && 360.0 * (made + 1) / n <= angle) {
                ++made;
                const double target = 360.0 * made / n;
                table[std::size_t(made)]
                    = { (r + d * (target - previousAngle) / (angle - previousAngle)) / 100.0, target };
            }
            r += d;
            previousAngle = angle;
        }
    }
    return table;
}

ShapeTable TracerSideToShapeRecords(const QByteArray &record, int n, char side)
{
    return ResampleTracerSide(Oma::SplitLines(record, 257, Oma::Trim::Both), side, n);
}

QByteArray DropEmptyTraceSides(const QByteArray &record)
{
    return dropSides(record, [](const Oma::TrcfmtFields &, int firstRadius) { return firstRadius == 0; });
}

QByteArray DropTraceSide(const QByteArray &record, char side)
{
    return dropSides(record, [side](const Oma::TrcfmtFields &f, int) { return isSide(f.side, side); });
}

QByteArray FindEmptyTraceSide(const QByteArray &record)
{
    const QList<QByteArray> lines = sideOperationLines(record);
    QByteArray current;
    QByteArray result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("TRCFMT="))
            current = Oma::ParseTrcfmt(lines[i]).side;
        else if (lines[i].startsWith("R=") && Oma::FirstRadius(radiusData(lines, i, 9999)) == 0)
            result = current;
    }
    return result;
}
