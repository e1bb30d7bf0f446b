#pragma once

#include "OrderRowDisplay.h"

#include <QColor>
#include <QFrame>
#include <QList>

#include <array>

class OrderList;
class QLabel;
class QScrollBar;

// One row panel of the order list: three lines of displays and the
// pictures, each named as the list's controls.
class TOrderRowPanel : public QFrame
{
    Q_OBJECT

public:
    // The texts of a row: the order line, then the right and the left lens.
    static constexpr int TextCount = 29;
    using TextWidths = std::array<int, TextCount>;
    // A row's texts in that order.
    static std::array<const QString *, TextCount> texts(const OrderRowDisplay &display);

    explicit TOrderRowPanel(QWidget *parent = nullptr);

    // Shows the row, whose texts take these widths in their displays' fonts
    // (a text wider than its display is cut); the status colour is the one
    // in effect for it.
    void showRow(const OrderRowDisplay &display, const TextWidths &widths, const QColor &statusColour,
                 bool selected);
    void showEmpty();

    QLabel *display(const QString &name) const;
    // The widths of the order line's columns and of the lens lines' columns.
    void setColumnWidths(const QList<int> &order, const QList<int> &lens);
    // The display of the row's text of that number (in the order of texts()).
    QLabel *textDisplay(int index) const { return m_labels[index]; }

signals:
    void pressed();
    void doubleClicked(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *addLabel(const QString &name, int line, int x, int width, bool bold);
    QLabel *addPicture(const QString &name, int x, const QPixmap &picture);

    QList<QLabel *> m_labels;
};

// The order list's grid of row panels (DBCtrlGrid1): as many panels as
// its row count, showing the rows of the list from the top row on; the
// current row is highlighted and always in view. The keys Up, Down, Page
// Up, Page Down, Home and End move the current row. The columns take the
// width their texts need, with a space between two values; a grid too
// narrow for them scrolls sideways.
class TOrderGrid : public QFrame
{
    Q_OBJECT

public:
    explicit TOrderGrid(QWidget *parent = nullptr);

    void setList(const OrderList *list) { m_list = list; }
    void setContext(const OrderRowContext &context) { m_context = context; }

    // Kept between 1 and 100; 12 when the list is shown before it was set
    // (no panels before that).
    void setRowCount(int rows);
    int rowCount() const { return int(m_panels.size()); }
    int topRow() const { return m_top; }

    // Shows the list again (after it moved, was reread or filtered).
    void refresh();

    TOrderRowPanel *panel(int index) const { return m_panels.value(index); }
    // The width the columns of the rows shown so far take.
    int contentWidth() const;
    QScrollBar *sideBar() const { return m_sideBar; }
    static QList<int> leastOrderWidths();
    static QList<int> leastLensWidths();
    // The colour of each status code.
    static QColor colour(StatusColour colour);

signals:
    // The current row of the list is to change.
    void rowChosen(int row);
    void rowDoubleClicked(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanels();
    QList<TOrderRowPanel::TextWidths> measure(const QList<OrderRowDisplay> &rows) const;
    void fitColumns(const QList<TOrderRowPanel::TextWidths> &rows);
    void moveCurrent(int row);

    const OrderList *m_list = nullptr;
    OrderRowContext m_context;
    QList<TOrderRowPanel *> m_panels;
    QWidget *m_viewport; // holds the panels; they scroll sideways inside it
    QScrollBar *m_scrollBar;
    QScrollBar *m_sideBar;
    int m_top = 0;
    QColor m_statusColour; // carried from one painted row to the next
    QList<int> m_orderWidths;
    QList<int> m_lensWidths;
};
