#pragma once

#include "OrderRowDisplay.h"

#include <QColor>
#include <QFrame>
#include <QList>

class OrderList;
class QLabel;
class QScrollBar;

// One row panel of the order list: three lines of displays and the
// pictures, each named as the list's controls.
class TOrderRowPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TOrderRowPanel(QWidget *parent = nullptr);

    // Shows the row; the status colour is the one in effect for it.
    void showRow(const OrderRowDisplay &display, const QColor &statusColour, bool selected);
    void showEmpty();

    QLabel *display(const QString &name) const;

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
// Up, Page Down, Home and End move the current row.
class TOrderGrid : public QFrame
{
    Q_OBJECT

public:
    explicit TOrderGrid(QWidget *parent = nullptr);

    void setList(const OrderList *list) { m_list = list; }
    void setContext(const OrderRowContext &context) { m_context = context; }

    // Kept between 1 and 100.
    void setRowCount(int rows);
    int rowCount() const { return int(m_panels.size()); }
    int topRow() const { return m_top; }

    // Shows the list again (after it moved, was reread or filtered).
    void refresh();

    TOrderRowPanel *panel(int index) const { return m_panels.value(index); }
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
    void moveCurrent(int row);

    const OrderList *m_list = nullptr;
    OrderRowContext m_context;
    QList<TOrderRowPanel *> m_panels;
    QScrollBar *m_scrollBar;
    int m_top = 0;
    QColor m_statusColour; // carried from one painted row to the next
};
