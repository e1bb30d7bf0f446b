/*
 * Builds the cells of the axis grid and the dioptre grid as plain lists of rows. Rows keep their
 * full width in both: a value out of range leaves an empty cell, so the positions stay fixed.
 */
#include "PickerValues.h"

#include "Helpers.h"

#include <cmath>

namespace PickerValues {

QList<QStringList> AxisRows()
{
    QList<QStringList> rows;
    for (int row = 0; row < 7; ++row) {
        QStringList cells;
        for (int column = 0; column < 6; ++column) {
            // Row 6, column 0 gives 36 * 5 = 180, the last value shown; column 1 would be 185 and
            // stays empty.
            const int degrees = (row * 6 + column) * 5;
            cells.append(degrees <= 180 ? QString::number(degrees) : QString());
        }
        rows.append(cells);
    }
    return rows;
}

QList<QList<DioptreCell>> DioptreRows(double fromValue, double toValue)
{
    QList<QList<DioptreCell>> rows;
    auto row = [&](double start, double step, bool wholeRowNegative) {
        QList<DioptreCell> cells;
        for (int i = 0; i < 4; ++i) {
            const double value = start + step * i;
            DioptreCell cell;
            // compared in whole hundredths
            const qint64 v = qRound64(value * 100), from = qRound64(fromValue * 100), to = qRound64(toValue * 100);
            if (v <= from && v >= to)
                cell.text = FormatSignedDecimal(QString::number(value), 0, 2, true);
            cell.negative = wholeRowNegative || value < 0;
            cells.append(cell);
        }
        rows.append(cells);
    };
    // From 1 to -1 this gives the rows starting at 1, 0, 0 again with falling steps, and -1. The
    // second zero row is flagged as a whole, because its first cell is 0 and not below it.
    for (double p = std::trunc(fromValue); p >= toValue; p -= 1) {
        if (p > 0) {
            row(p, 0.25, false);
        } else if (p == 0) {
            row(0, 0.25, false);
            if (toValue < 0)
                row(0, -0.25, true);
        } else {
            row(p, -0.25, false);
        }
    }
    return rows;
}

} // namespace PickerValues
