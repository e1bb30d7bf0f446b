#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <optional>
#include <utility>

// Where the order-entry form puts a control that has a fixed place: a cell
// of a grid. The lens page is one grid (right side above left, the
// captions as column heads above their fields, the copy buttons between the
// sides); the tracing page's groups are grids with each caption at the left
// of its field or as the head of its column. Controls without a cell are
// placed in their area's running grid. The scroll box's header and bottom
// rows are laid out in order: their controls have no cell.
namespace OrderEntryLayout {

struct Cell
{
    // the area of the parent page the grid lies in; empty for the parent
    // control's own grid (a group box, a panel)
    QString area;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment alignment = {};
};

std::optional<Cell> CellOf(const QString &name);

// The calculation page's left-lens and right-lens controls that share a
// place: the left one's cell lies first; the form swaps a pair when the
// texts put the right one further left (MAIN/FLIPSIDES).
QList<std::pair<QString, QString>> SidePairs();

// The lens page's one area; the page stacks its areas from top to bottom.
inline const QString LensArea = QStringLiteral("grid");

} // namespace OrderEntryLayout
