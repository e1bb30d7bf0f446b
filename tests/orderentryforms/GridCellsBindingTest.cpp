// A grid entry of the state mirrored into a table widget by the binder:
// headers, colours, which cells take typing, the operator's typing and
// double click back into the state, and the editor of quantities.
#include "ControlBinder.h"
#include "ControlStore.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kGrid = u"AdvStringGrid1"_s;

// A store whose grid has three rows and three columns, bound to a table. Row 0 and column 0 of the
// store become the table's headers, so the table is two by two and the store's cell (2, 1) is the
// table's (1, 0).
struct Bound
{
    ControlStore store;
    QTableWidget table;
    QTableWidget other; // a grid whose cells the state does not hold
    std::unique_ptr<ControlBinder> binder;
    QList<std::pair<int, int>> doubleClicks;

    Bound()
    {
        store.add(kGrid, ControlKind::Grid);
        store.add(u"Other"_s, ControlKind::Grid);
        store.setGridSize(kGrid, 3, 3);
        // A cell is given as its text, its colour and whether the operator may type in it.
        store.setCell(kGrid, 0, 1, {u" 0.00"_s, {}, false});
        store.setCell(kGrid, 0, 2, {u"+0.25"_s, {}, false});
        store.setCell(kGrid, 1, 0, {u"+14.00"_s, {}, false});
        store.setCell(kGrid, 2, 0, {u"+13.75"_s, {}, false});
        store.setCell(kGrid, 1, 1, {QString(), u"lime"_s, true});
        store.setCell(kGrid, 2, 2, {QString(), u"silver"_s, false});
        // The first width belongs to the header column, so the table's column 0 gets the second
        // one, 40.
        store.setColumnWidths(kGrid, {50, 40, 40});
        // The handler takes no arguments; it reads the clicked cell from the entry, so the binder
        // must store row and column there before it raises the event.
        store.define(u"DblClick"_s, [this] {
            doubleClicks.append({store.entry(kGrid).cellRow, store.entry(kGrid).cellColumn});
        });
        store.on(ControlStore::Event::DblClick, kGrid, u"DblClick"_s);
        other.setRowCount(1);
        other.setColumnCount(1);
        binder = std::make_unique<ControlBinder>(store);
        binder->bind(kGrid, &table);
        binder->bind(u"Other"_s, &other);
        binder->applyAll();
    }
};

TEST(GridCellsBinding, TheTableShowsTheCellsAndGivesTheOperatorsActsBack)
{
    Bound b;
    QTableWidget &t = b.table;
    ASSERT_EQ(t.rowCount(), 2);
    ASSERT_EQ(t.columnCount(), 2);
    EXPECT_EQ(t.horizontalHeaderItem(1)->text(), u"+0.25"_s);
    EXPECT_EQ(t.verticalHeaderItem(0)->text(), u"+14.00"_s);
    EXPECT_EQ(t.item(0, 0)->background().color(), QColor(u"lime"_s));
    EXPECT_TRUE(t.item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(t.item(1, 1)->background().color(), QColor(u"silver"_s));
    EXPECT_FALSE(t.item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(t.columnWidth(0), 40);

    // typed into the table: the state; set by the program: the table
    t.item(0, 0)->setText(u"7"_s);
    EXPECT_EQ(b.store.cell(kGrid, 1, 1).text, u"7"_s);
    b.store.setCellText(kGrid, 2, 2, u"3"_s);
    EXPECT_EQ(t.item(1, 1)->text(), u"3"_s);
    EXPECT_EQ(b.store.cell(kGrid, 2, 2).text, u"3"_s); // no echo back

    // Emitted directly instead of clicking, as only the translation counts: table cell (1, 0) has
    // to arrive as (2, 1).
    emit t.cellDoubleClicked(1, 0);
    EXPECT_EQ(b.doubleClicks, (QList<std::pair<int, int>> {{2, 1}}));
}

TEST(GridCellsBinding, TheEditorTakesWholeNumbersOfThreeDigitsOnlyInTheStateGrid)
{
    Bound b;
    QStyleOptionViewItem option;
    // The editor is a child of the table but owned here, so it is deleted before the table goes.
    std::unique_ptr<QWidget> editor(
        b.table.itemDelegate()->createEditor(&b.table, option, b.table.model()->index(0, 0)));
    auto *edit = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->validator());
    EXPECT_EQ(edit->maxLength(), 3);
    // Anything short of Acceptable counts as refused, an Intermediate result too. The length limit
    // of 3 makes 999 the largest number that can be typed.
    for (const auto &[text, acceptable] :
         {std::pair {u"12"_s, true}, {u"999"_s, true}, {u"-1"_s, false}, {u"1a"_s, false}, {u"1.5"_s, false}}) {
        // validate() may change the text and the position, so it needs variables of its own.
        QString typed = text;
        int position = 0;
        EXPECT_EQ(edit->validator()->validate(typed, position) == QValidator::Acceptable, acceptable)
            << text.toStdString();
    }
    // the other grid keeps its own editor
    std::unique_ptr<QWidget> plain(
        b.other.itemDelegate()->createEditor(&b.other, option, b.other.model()->index(0, 0)));
    auto *otherEdit = qobject_cast<QLineEdit *>(plain.get());
    // Either kind of editor will do here, as long as no validator has been put on it.
    EXPECT_TRUE(!otherEdit || !otherEdit->validator());
}

} // namespace
