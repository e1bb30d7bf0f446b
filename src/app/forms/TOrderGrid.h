#pragma once

#include "OrderRowDisplay.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <array>
#include <vector>

class OrderList;
class QScrollBar;

// Texts laid out already, by font and text, for the row panels of one
// grid: a value that shows in several cells (a date, a status, both
// lenses' name, a row that moved to the next panel) is laid out once and
// its layout shared, since laying out a text costs far more than finding it.
class TOrderTextLayouts
{
public:
    // The layout of the text in that font, or nullptr.
    const QStaticText *find(const QFont &font, const QString &text) const;
    void add(const QFont &font, const QString &text, const QStaticText &laidOut);

private:
    struct ForFont
    {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    std::vector<ForFont> m_fonts;
};

// One display of a row panel, a value or a picture, named as the list's
// control it stands for. The panel draws it.
class TOrderRowCell
{
public:
    const QString &objectName() const { return m_name; }
    const QString &text() const { return m_text; }
    // The whole text of a value cut to its column.
    const QString &toolTip() const { return m_toolTip; }
    const QRect &geometry() const { return m_rect; }
    int x() const { return m_rect.x(); }
    int y() const { return m_rect.y(); }
    int width() const { return m_rect.width(); }
    const QFont &font() const { return m_font; }
    const QColor &colour() const { return m_colour; }
    bool isPicture() const { return m_drawPicture != nullptr; }
    // A picture shows only for a row that has it; a value is always there,
    // empty or not.
    bool isShown() const { return m_shown; }
    // The width of the text as it is drawn.
    qreal drawnWidth() const { return m_drawn.size().width(); }

private:
    friend class TOrderRowPanel;

    QString m_name;
    QRect m_rect;
    QString m_text;
    QString m_toolTip;
    QStaticText m_drawn;
    QFont m_font;
    QColor m_colour;
    // a picture is drawn when a row first shows it
    QPixmap (*m_drawPicture)() = nullptr;
    QPixmap m_picture;
    bool m_shown = true;
    bool m_bold = false;
    bool m_noMenu = false; // a double click on it chooses the row and opens no menu
};

// One row panel of the order list: three lines of values and the pictures.
// The panel draws them itself; a list of many rows would otherwise be some
// thirty widgets a row.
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

    // The values' fonts, regular and bold, of a panel that inherits that font.
    static std::array<QFont, 2> valueFonts(const QFont &inherited);

    // Puts the row's texts into the cells whole and gives the widths they
    // take there. A text found in the layouts is not laid out again; one
    // laid out now is added to them.
    TextWidths takeTexts(const OrderRowDisplay &display, TOrderTextLayouts *layouts = nullptr);
    // Shows the row, whose texts take these widths in their cells' fonts
    // (a text wider than its cell is cut); the status colour is the one in
    // effect for it.
    void showRow(const OrderRowDisplay &display, const TextWidths &widths, const QColor &statusColour,
                 bool selected, TOrderTextLayouts *layouts = nullptr);
    void showEmpty(TOrderTextLayouts *layouts = nullptr);
    // Adds the texts the panel holds now, laid out, to the layouts.
    void offerTexts(TOrderTextLayouts &layouts) const;

    const TOrderRowCell *display(const QString &name) const;
    // The widths of the order line's columns and of the lens lines' columns.
    void setColumnWidths(const QList<int> &order, const QList<int> &lens);
    // The cell of the row's text of that number (in the order of texts()).
    const TOrderRowCell &textDisplay(int index) const { return m_cells[size_t(index)]; }
    // Every cell: the texts, then the pictures.
    const std::vector<TOrderRowCell> &cells() const { return m_cells; }
    // The cell a point of the panel falls on: a value, or a picture that
    // shows.
    const TOrderRowCell *cellAt(const QPoint &point) const;

signals:
    void pressed();
    // A left click, after pressed(): the point in the panel.
    void clickedAt(const QPoint &point);
    void doubleClicked(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void setText(TOrderRowCell &cell, const QString &text, TOrderTextLayouts *layouts);
    void setBackground(const QColor &colour);
    std::vector<TOrderRowCell> m_cells;
    QFont m_regular;
    QFont m_bold;
    QColor m_background; // the one the palette holds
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
    // Loads the row panels' fonts and draws the characters of order lists
    // in them once, out of sight: the fonts' glyphs and their measures are
    // then at hand for the list's first screen. Meant for a time the
    // program waits anyway.
    void prepareGlyphs() const;
    // The cell of a row panel under a point of the grid, or nullptr.
    const TOrderRowCell *cellAt(const QPoint &point) const;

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
    // A click on the info picture (Image1) of the current row.
    void infoClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanels();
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
