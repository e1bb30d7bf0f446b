/*
 * Lists the supplier shapes of a FrameStore, draws one as a preview and scales one to an entered
 * box. The store position travels inside the list line: SupplierShapeLines writes it at the end
 * and SupplierShapePosition reads it back, so the two must change together. Drawing and take-over
 * both start from the storage text and unscramble it themselves. Apart from the image that is
 * drawn into, the functions change nothing they are given.
 */
#include "SupplierShapes.h"

#include "FrameStore.h"
#include "Helpers.h"
#include "OmaRecord.h"
#include "OmaSides.h"
#include "RadiusBytes.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

QStringList SupplierShapeLines(const FrameStore &store)
{
    QStringList lines;
    for (const int position : store.supplierShapes()) {
        const FrameItem item = store.supplierItem(position);
        lines.append(item.framename + " | "_L1 + item.framemodel + " | "_L1 + item.comment + " | "_L1
            + IntToStrZero(position, 5));
    }
    return lines;
}

int SupplierShapePosition(const QString &line)
{
    // Read from the right, so a "|" inside a name, model or comment does no harm. The six
    // characters are the five digits and the blank before them.
    return StrToIntSafe(line.right(6));
}

ShapePresets SupplierShapePresets(double boxA, double boxB, double steg, bool noPdAuto, const ShapePresets &current)
{
    if (noPdAuto)
        return current;
    ShapePresets p;
    // Half the box plus half the bridge, per eye: a box width of 50 and a bridge of 18 give 25 + 9
    // = 34. The height is simply half the box height.
    p.R_PD = p.L_PD = boxA / 2 + steg / 2;
    p.R_H = p.L_H = boxB / 2;
    return p;
}

double SupplierShapeScale(int zoom)
{
    // Zoom 4 is the neutral step with factor 2, and each step changes it by 0.5: zoom 5 gives 2.5,
    // zoom 3 gives 1.5.
    return ((zoom - 4) * 0.25 + 1) * 2;
}

void DrawSupplierShape(QImage &image, const QString &storage, double boxA, double boxB, double bridge, int zoom)
{
    Q_UNUSED(boxB);
    image.fill(Qt::white);
    if (storage.isEmpty())
        return;
    const double f = SupplierShapeScale(zoom);
    const int halfW = image.width() / 2;
    const int halfH = image.height() / 2;
    // integer halves, rounded toward zero
    const int shift = int(std::trunc(std::round(bridge * f) / 2)) + int(std::trunc(std::round(boxA * f) / 2));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine));
    const QByteArray record = UnscrambleHex(storage.toLatin1());
    const QList<QByteArray> lines = Oma::SplitLines(record, 256, Oma::Trim::None);
    int count = 0;
    QPoint centre(halfW, halfH);
    for (QByteArray line : lines) {
        // Separator bytes left at the front would keep the label tests below from matching.
        while (!line.isEmpty() && (line.front() == '\n' || line.front() == Oma::Fs))
            line.remove(0, 1);
        if (line.startsWith("TRCFMT=")) {
            const QList<QByteArray> fields = line.mid(7).split(';');
            count = fields.size() > 1 ? fields.at(1).trimmed().toInt() : 0;
            const QByteArray side = fields.size() > 3 ? fields.at(3).trimmed() : QByteArray();
            centre = QPoint(side == "L" ? halfW - shift : halfW + shift, halfH);
            continue;
        }
        // count is 0 until a TRCFMT line sets it, so radii before one are skipped. The lower bound
        // also protects the division by count.
        if (!line.startsWith("R=") || count < 1 || count > 10000)
            continue;
        RadiusReader reader(QByteArrayView(line).sliced(2));
        if (reader.atEnd())
            continue;
        // The first radius is absolute and the rest are differences added to it, in hundredths:
        // 2500 followed by -3 gives 2497, and 2500 at factor 2 is drawn 50 pixels long.
        int radius = reader.readAbsolute();
        QPoint previous;
        for (int k = 0;; ++k) {
            const double angle = k * 360.0 / count * std::numbers::pi / 180.0;
            // Both parts are subtracted: angle 0 points to the left of the image and 90 degrees
            // points up, as y grows downwards.
            const QPoint point(centre.x() - int(std::lround(f * radius / 100.0 * std::cos(angle))),
                centre.y() - int(std::lround(f * radius / 100.0 * std::sin(angle))));
            if (k > 0)
                painter.drawLine(previous, point);
            previous = point;
            // Tested before the next difference is read, so the reader is not asked for data past
            // its end.
            if (reader.atEnd() || k > 100000)
                break;
            radius += reader.readDifference();
        }
    }
}

SupplierShapeTakeOver TakeOverSupplierShape(
    const QString &storage, double storedA, double storedB, double enteredA, double enteredB)
{
    SupplierShapeTakeOver result;
    // Written as negated comparisons so that NaN is refused too. On this path the tables stay as
    // constructed.
    if (!(storedA > 0) || !(storedB > 0) || !(enteredA > 0) || !(enteredB > 0)) {
        result.error = u"The shape cannot be scaled: a box width or height of 0"_s;
        return result;
    }
    // both tables empty (radius and angle -1) before they are filled
    const QByteArray record = UnscrambleHex(storage.toLatin1());
    const ShapeTable right = TracerSideToShapeRecords(record, 360, 'R');
    const ShapeTable left = TracerSideToShapeRecords(record, 360, 'L');
    // The cap of 1001 entries keeps the copy bounded however long the decoded table is.
    std::copy_n(right.begin(), std::min<std::size_t>(right.size(), 1001), result.Shape_R.begin());
    std::copy_n(left.begin(), std::min<std::size_t>(left.size(), 1001), result.Shape_L.begin());
    // Stored and entered values alternate here, unlike in this function's own parameters. All four
    // are doubles, so the compiler would not notice a swap.
    ScaleShapeToBoxing(result.Shape_R, result.Shape_L, 360, storedA, enteredA, storedB, enteredB);
    return result;
}
