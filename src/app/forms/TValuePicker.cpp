/*
 * Fills a grid with axis or dioptre values at each showing and hands the clicked text back. The
 * constructor only registers makeGrid with WidgetsWhenShown; showEvent has the grid made, refills
 * it and sizes the window to it. FromValue and ToValue are read in showEvent, so they must be set
 * before the picker is shown.
 */
#include "TValuePicker.h"

#include "PickerValues.h"
#include "WidgetsWhenShown.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TValuePicker::TValuePicker(Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setObjectName(kind == Kind::Axis ? u"TAxeEntry"_s : u"TDptEntry"_s);
    setWindowFlags(kind == Kind::Axis ? Qt::Dialog : Qt::Tool);
    m_widgets = new WidgetsWhenShown(this, [this] { makeGrid(); });
}

void TValuePicker::makeGrid()
{
    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setObjectName(u"AdvStringGrid1"_s);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AdvStringGrid1);
    // A click on a cell without an item still accepts the dialog, with an empty SelectedValue.
    connect(AdvStringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const QTableWidgetItem *item = AdvStringGrid1->item(row, column);
        SelectedValue = item ? item->text() : QString();
        accept();
    });
}

void TValuePicker::showEvent(QShowEvent *event)
{
    // Cleared at each showing, so that closing without a click cannot return the choice of an
    // earlier one.
    SelectedValue.clear();
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    // clear() deletes the items but keeps the row and column counts, so both branches set the
    // counts again.
    AdvStringGrid1->clear();
    if (m_kind == Kind::Axis) {
        const QList<QStringList> rows = PickerValues::AxisRows();
        AdvStringGrid1->setRowCount(int(rows.size()));
        AdvStringGrid1->setColumnCount(6);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 6; ++c) {
                auto *item = new QTableWidgetItem(rows[r][c]);
                item->setBackground(Qt::white);
                AdvStringGrid1->setItem(r, c, item);
            }
        }
    } else {
        // The range may have changed since the last showing, so the rows are worked out anew.
        const auto rows = PickerValues::DioptreRows(FromValue, ToValue);
        AdvStringGrid1->setRowCount(int(rows.size()));
        AdvStringGrid1->setColumnCount(4);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(rows[r][c].text);
                item->setBackground(rows[r][c].negative ? QColor(255, 168, 168) : QColor(Qt::white));
                AdvStringGrid1->setItem(r, c, item);
            }
        }
    }
    // With sections 30 pixels high, 10 rows give 306: the rows plus 6 pixels.
    const int height = AdvStringGrid1->verticalHeader()->defaultSectionSize() * AdvStringGrid1->rowCount() + 6;
    resize(AdvStringGrid1->horizontalHeader()->defaultSectionSize() * AdvStringGrid1->columnCount() + 6, height);
    QDialog::showEvent(event);
}

void TValuePicker::keyPressEvent(QKeyEvent *event)
{
    // The base class then rejects the dialog on Escape.
    if (event->key() == Qt::Key_Escape)
        SelectedValue.clear();
    QDialog::keyPressEvent(event);
}
