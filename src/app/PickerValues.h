#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The values the two pickers of the order entry offer.
namespace PickerValues {

// 0, 5, ... 180 in a grid of 6 columns and 7 rows, row by row; the last
// five cells empty.
QList<QStringList> AxisRows();

// One cell of the dioptre picker: its text (empty outside the range) and
// whether it is shown light red (below 0, and the whole second zero row).
struct DioptreCell
{
    QString text;
    bool negative = false;
};
// Rows of four quarter-dioptre steps from FromValue (cut to its whole
// number) down to ToValue, as the picker shows them.
QList<QList<DioptreCell>> DioptreRows(double fromValue, double toValue);

} // namespace PickerValues
