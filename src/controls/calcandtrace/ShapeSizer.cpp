/*
 * Resizes a stored shape record and encodes it again. SizeShape decodes both sides, then applies
 * the overall growth, the four middle amounts, the four maximal amounts and finally the step of
 * the chosen page, all on the same decoded tables. The steps add up, while mode and the new
 * amounts keep only what the last applied step wrote.
 */
#include "ShapeSizer.h"

#include "OmaBuilders.h"
#include "ShapeStorage.h"

#include <algorithm>
#include <span>

namespace calcandtrace {

double ClampSizerWidth(double width)
{
    return std::clamp(width, 30.0, 60.0);
}

double ClampSizerHeight(double height)
{
    return std::clamp(height, 15.0, 50.0);
}

SizerResult SizeShape(const QString &record, double boxingA, double boxingB, const SizerAmounts &a, SizerPage page,
                      double boxANew, double boxBNew)
{
    SizerResult r;
    if (record.isEmpty())
        return r;
    const QByteArray storage = record.toLatin1();
    DecodedSide rd = DecodeTracerSide(storage, 'R');
    DecodedSide ld = DecodeTracerSide(storage, 'L');
    // A negative point count becomes an empty side instead of a huge unsigned length.
    std::span<TShapeRecord> right(rd.table.data(), std::size_t(std::max(0, rd.points)));
    std::span<TShapeRecord> left(ld.table.data(), std::size_t(std::max(0, ld.points)));
    // Measured before any growth, as the maximal steps below take these extremes as input.
    FindShapeExtremes(right, left, r.right, r.left);

    if (a.all != 0) {
        // Half goes to each side, so all = 2 moves every edge by 1 and widens the box by 2.
        GrowShapeAll(right, left, a.all / 2);
        r.mode = 1;
        r.newUpper = r.newLower = r.newNasal = r.newTemporal = a.all / 2;
    }
    const std::pair<int, double> middle[] = {{1, a.lower}, {2, a.upper}, {3, a.nasal}, {4, a.temporal}};
    for (const auto &[direction, v] : middle) {
        if (v == 0)
            continue;
        GrowShapeByMiddle(right, left, boxingA, boxingB, direction, v);
        r.mode = 2;
        r.newUpper = a.upper;
        r.newLower = a.lower;
        r.newNasal = a.nasal;
        r.newTemporal = a.temporal;
    }
    const std::pair<int, double> maximal[] = {{1, a.lower2}, {2, a.upper2}, {3, a.nasal2}, {4, a.temporal2}};
    for (const auto &[direction, v] : maximal) {
        if (v == 0)
            continue;
        GrowShapeByMaxSize(right, left, boxingA, boxingB, direction, v, r.right, r.left);
        r.mode = 3;
        r.newUpper = a.upper2;
        r.newLower = a.lower2;
        r.newNasal = a.nasal2;
        r.newTemporal = a.temporal2;
    }
    // Set ahead of the page steps because RotateShape is handed these fields.
    r.boxingANew = boxANew;
    r.boxingBNew = boxBNew;
    if (page == SizerPage::BoxValues) {
        ResizeShapeToBoxing(right, left, boxingA, boxingB, boxANew, boxBNew);
        r.mode = 4;
    }
    if (page == SizerPage::Rotate) {
        RotateShape(right, left, r.boxingANew, r.boxingBNew, a.rotate);
        r.mode = 5;
    }
    for (auto side : {right, left}) {
        // Written as a negation so that a NaN radius is flagged too.
        for (const TShapeRecord &p : side)
            r.radiusAtOrBelowZero = r.radiusAtOrBelowZero || !(p.Radius > 0);
    }
    const OmaBuildResult built = BuildOmaRecord(right, left);
    r.recordNew = QString::fromLatin1(ScrambleToHex(built.record));
    // Modes 4 and 5 keep the box set above. Otherwise it is summed: boxingA 50 with nasal 1,
    // temporal 1 and all 2 gives 54.
    if (r.mode != 4 && r.mode != 5) {
        r.boxingANew = boxingA + a.nasal + a.temporal + a.nasal2 + a.temporal2 + a.all;
        r.boxingBNew = boxingB + a.lower + a.upper + a.lower2 + a.upper2 + a.all;
    }
    return r;
}

} // namespace calcandtrace
