/*
 * Carries a grid between an entry of the state and a table widget, in both directions.
 * ApplyGridCells writes texts, colours, flags and widths into the table with its signals blocked;
 * ConnectGridCells sends typed texts and double clicks back to the store. The entry counts its
 * header row and header column, the table does not, so each crossing shifts both indexes by one.
 * The entry must already hold its cells when ConnectGridCells is called, as an empty one is left
 * unconnected.
 */
#include "GridCells.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// The cell editor: digits only, at most three.
class QuantityDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(3);
        // The pattern also accepts no digits at all, so the operator can clear a cell.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), edit));
        return edit;
    }
};

// A table has no item for a cell that was never filled, so one is made on first use; the table
// owns it from then on.
QTableWidgetItem *itemAt(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

QTableWidgetItem *headerItem(QTableWidget *table, bool horizontal, int section)
{
    QTableWidgetItem *item = horizontal ? table->horizontalHeaderItem(section) : table->verticalHeaderItem(section);
    if (!item) {
        item = new QTableWidgetItem;
        horizontal ? table->setHorizontalHeaderItem(section, item) : table->setVerticalHeaderItem(section, item);
    }
    return item;
}

} // namespace

void ApplyGridCells(QTableWidget *table, const ControlEntry &entry)
{
    if (entry.rowCount < 1 || entry.columnCount < 1)
        return;
    // Without the block each setText, setBackground or setFlags would raise itemChanged, and the
    // shown text would be sent to the store as if it had been typed.
    const QSignalBlocker block(table);
    const int rows = entry.rowCount - 1;
    const int columns = entry.columnCount - 1;
    if (table->rowCount() != rows)
        table->setRowCount(rows);
    if (table->columnCount() != columns)
        table->setColumnCount(columns);
    const auto cell = [&entry](int row, int column) -> const GridCell & {
        // Cells lie row after row, headers included: with 5 columns, row 2, column 3 is at index 2
        // * 5 + 3 = 13.
        return entry.cells[qsizetype(row) * entry.columnCount + column];
    };
    for (int column = 1; column < entry.columnCount; ++column) {
        QTableWidgetItem *item = headerItem(table, true, column - 1);
        if (item->text() != cell(0, column).text)
            item->setText(cell(0, column).text);
    }
    for (int row = 1; row < entry.rowCount; ++row) {
        QTableWidgetItem *item = headerItem(table, false, row - 1);
        if (item->text() != cell(row, 0).text)
            item->setText(cell(row, 0).text);
        for (int column = 1; column < entry.columnCount; ++column) {
            const GridCell &c = cell(row, column);
            QTableWidgetItem *data = itemAt(table, row - 1, column - 1);
            if (data->text() != c.text)
                data->setText(c.text);
            // An empty colour gives the default brush, which also removes a colour left from an
            // earlier state.
            const QBrush brush = c.colour.isEmpty() ? QBrush() : QBrush(QColor(c.colour));
            if (data->background() != brush)
                data->setBackground(brush);
            const Qt::ItemFlags flags
                = Qt::ItemIsEnabled | Qt::ItemIsSelectable | (c.editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
            if (data->flags() != flags)
                data->setFlags(flags);
        }
    }
    // Width 0 belongs to the row header, width 1 to the table's column 0. A list shorter than the
    // columns leaves the rest at their present width.
    if (!entry.columnWidths.isEmpty()) {
        table->verticalHeader()->setFixedWidth(entry.columnWidths.value(0));
        for (int column = 1; column < entry.columnCount && column < entry.columnWidths.size(); ++column)
            table->setColumnWidth(column - 1, entry.columnWidths[column]);
    }
}

void ConnectGridCells(QTableWidget *table, ControlStore &store, const QString &name,
                      std::function<void(ControlStore::Event event)> done, const bool &applying)
{
    // only a grid whose cells the state holds (the stock grid)
    if (store.entry(name).rowCount < 1)
        return;
    // The table does not take ownership of a delegate, so the table is made its parent to have it
    // deleted along with it.
    table->setItemDelegate(new QuantityDelegate(table));
    table->setTabKeyNavigation(true);
    // the grid takes the page's free height, with room for a dozen rows at least
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    table->setMinimumHeight(table->verticalHeader()->defaultSectionSize() * 13);
    if (QWidget *area = table->parentWidget(); area && area->parentWidget()) {
        if (auto *box = qobject_cast<QBoxLayout *>(area->parentWidget()->layout()))
            box->setStretchFactor(area, 1);
    }
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The flag is captured by reference, so each change sees its value at that moment; the flag
    // and the store must both outlive the connection. The table's cell (0, 0) is written to the
    // entry's cell (1, 1).
    QObject::connect(table, &QTableWidget::itemChanged, table, [&store, name, &applying](QTableWidgetItem *item) {
        if (applying)
            return;
        store.setCellText(name, item->row() + 1, item->column() + 1, item->text());
    });
    QObject::connect(table, &QTableWidget::cellDoubleClicked, table, [&store, name, done](int row, int column) {
        // The current cell is set before the handler runs, so that a handler asking the store
        // finds the cell that was clicked.
        store.setCurrentCell(name, row + 1, column + 1);
        done(ControlStore::Event::DblClick);
    });
}
