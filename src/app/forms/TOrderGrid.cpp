#include "TOrderGrid.h"

#include "FlatScrollBarStyle.h"
#include "OrderList.h"
#include "Pictures.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLineY[3] = {2, 20, 37};
constexpr int kLineHeight = 16;
constexpr int kPictureX = 4;

// What the values of order lists are written in: numbers, dates, names,
// lens and status texts.
const QString kListCharacters =
    u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    u"\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00B0\u20AC"_s;

// Draws each of those characters in each font at every quarter of a pixel,
// where a glyph of a text may fall. It is a widget, as the row panels are,
// so that its glyphs are kept where theirs are looked for.
class GlyphSheet : public QWidget
{
public:
    explicit GlyphSheet(const std::array<QFont, 2> &fonts)
        : m_fonts(fonts)
    {
        resize(32, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const QFont &font : m_fonts) {
            // measured as a text, which shapes it, then each glyph drawn at
            // each quarter, all in one place
            QFontMetricsF(font).horizontalAdvance(kListCharacters);
            const QRawFont raw = QRawFont::fromFont(font);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(raw.glyphIndexesForString(kListCharacters));
            for (int quarter = 0; quarter < 4; ++quarter) {
                run.setPositions(QList<QPointF>(run.glyphIndexes().size(), QPointF(4 + quarter / 4.0, 16)));
                painter.drawGlyphRun(QPointF(), run);
            }
        }
    }

private:
    std::array<QFont, 2> m_fonts;
};

// Displays whose double click does not open the row's menu.
const QStringList kNoMenuDisplays = {u"DBRGlasbez"_s, u"DBLGlasbez"_s, u"DBKommNr"_s,    u"DBKommText"_s,
                                     u"DBEndKundenname"_s, u"DBBemerkung"_s, u"Image1"_s, u"ImgCF"_s,
                                     u"ImageStock"_s};

// A column of the row panels: its width follows the widest text shown in
// it, between the least and the most it takes; a longer text is cut with
// "…" and shows whole as its tool tip.
struct Column
{
    const char16_t *name;
    int least;
    int most;
};

// The order line, from the left edge.
constexpr Column kOrderColumns[] = {
    {u"DBAuftragNr", 30, 70},      {u"DBKommNr", 50, 130},  {u"DBKommText", 100, 220},
    {u"DBEndKundenname", 60, 200}, {u"DBDatum", 64, 90},    {u"DBBemerkung", 60, 240},
    {u"DBStatus", 50, 130},        {u"DBTANCode", 40, 110}, {u"DBLieferdatum", 64, 90},
    {u"DBLiefStatus", 60, 260},    {u"DBLieferkunde", 40, 130},
};

// The two lens lines (right, left), after the pictures; both share the
// columns, so that the values of the two lenses stand one below the other.
constexpr Column kLensColumns[] = {
    {u"Glasbez", 120, 260}, {u"Durchm", 20, 50},   {u"Sphaere", 40, 120},  {u"Zylinder", 40, 70},
    {u"Achse", 24, 50},     {u"Addition", 40, 70}, {u"Zusaetze", 60, 300}, {u"FarbCap", 40, 160},
    {u"Spez", 60, 340},
};

constexpr int kOrderCount = int(std::size(kOrderColumns));
constexpr int kLensCount = int(std::size(kLensColumns));
static_assert(kOrderCount + 2 * kLensCount == TOrderRowPanel::TextCount);
// DBStatus, whose colour follows the status
constexpr int kStatusText = 6;
constexpr int kOrderX = 4;
constexpr int kLensX = 100;
// the space between two values, so that they never touch
constexpr int kGap = 10;
// the panels of a grid shown before anyone set their number
constexpr int kDefaultRows = 12;

QString lensName(int side, int column)
{
    return (side == 0 ? u"DBR"_s : u"DBL"_s) + QString::fromUtf16(kLensColumns[column].name);
}

// The x position of each column of a line.
QList<int> positions(int start, const QList<int> &widths)
{
    QList<int> x;
    for (int width : widths) {
        x.append(start);
        start += width + kGap;
    }
    return x;
}

// A picture of the panels, on the right lens's line before its values: its
// name, its place, and how it is drawn.
struct PictureColumn
{
    const char16_t *name;
    int x;
    QPixmap (*draw)();
};

const PictureColumn kPictureColumns[] = {
    {u"Image1", kPictureX, &Pictures::info},
    {u"ImgCF", kPictureX + 18, &Pictures::completeSpectacles},
    {u"ImgShapeWRE", kPictureX + 18, &Pictures::shapeWithEdging},
    {u"ImgShapeWORE", kPictureX + 18, &Pictures::shapeWithoutEdging},
    {u"ImgDigitizedShape", kPictureX + 36, &Pictures::digitizedShape},
    {u"ImgCalc", kPictureX + 54, &Pictures::calculation},
    {u"ImageStock", kPictureX + 72, &Pictures::stock},
};

// What the cells of every panel have in common, made once for all: their
// names (the texts' in the order of texts(), then the pictures') and
// whether a double click on them opens the menu.
struct CellKind
{
    QString name;
    bool noMenu;
};

const std::vector<CellKind> &cellKinds()
{
    static const std::vector<CellKind> kinds = [] {
        std::vector<CellKind> made;
        const auto add = [&made](const QString &name) { made.push_back({name, kNoMenuDisplays.contains(name)}); };
        for (const Column &column : kOrderColumns)
            add(QString::fromUtf16(column.name));
        for (int side = 0; side < 2; ++side) {
            for (int column = 0; column < kLensCount; ++column)
                add(lensName(side, column));
        }
        for (const PictureColumn &picture : kPictureColumns)
            add(QString::fromUtf16(picture.name));
        return made;
    }();
    return kinds;
}

// What a cell's text needs, with a pixel to spare on either side.
int textWidth(const TOrderRowCell &cell)
{
    return cell.text().isEmpty() ? 2 : int(std::ceil(cell.drawnWidth())) + 2;
}

} // namespace

TOrderRowPanel::TOrderRowPanel(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setFont(valueFonts(font())[0]);
    m_regular = font();
    m_bold = m_regular;
    m_bold.setBold(true);
    // the order line in bold, the lens lines in the regular font; the
    // texts' places follow from setColumnWidths()
    const std::vector<CellKind> &kinds = cellKinds();
    const QColor textColour = palette().color(QPalette::WindowText);
    m_cells.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        TOrderRowCell &cell = m_cells[i];
        cell.m_name = kinds[i].name;
        cell.m_noMenu = kinds[i].noMenu;
        if (i < size_t(TextCount)) {
            cell.m_bold = i < size_t(kOrderCount);
            cell.m_font = cell.m_bold ? m_bold : m_regular;
            cell.m_colour = textColour;
            cell.m_drawn.setTextFormat(Qt::PlainText);
        } else {
            const PictureColumn &picture = kPictureColumns[i - size_t(TextCount)];
            cell.m_rect = QRect(picture.x, kLineY[1], 16, 16);
            cell.m_drawPicture = picture.draw;
            cell.m_shown = false;
        }
    }
    setColumnWidths(TOrderGrid::leastOrderWidths(), TOrderGrid::leastLensWidths());
    showEmpty();
}

std::array<QFont, 2> TOrderRowPanel::valueFonts(const QFont &inherited)
{
    QFont regular = inherited;
    regular.setPointSize(8);
    QFont bold = regular;
    bold.setBold(true);
    return {regular, bold};
}

void TOrderRowPanel::setBackground(const QColor &colour)
{
    // a new palette goes through the widget's palette change; most rows
    // keep their colour from one showing to the next
    if (colour == m_background)
        return;
    m_background = colour;
    QPalette background = palette();
    background.setColor(QPalette::Window, colour);
    setPalette(background);
}

const QStaticText *TOrderTextLayouts::find(const QFont &font, const QString &text) const
{
    for (const ForFont &forFont : m_fonts) {
        if (forFont.font == font) {
            const auto found = forFont.texts.constFind(text);
            return found == forFont.texts.cend() ? nullptr : &*found;
        }
    }
    return nullptr;
}

void TOrderTextLayouts::add(const QFont &font, const QString &text, const QStaticText &laidOut)
{
    for (ForFont &forFont : m_fonts) {
        if (forFont.font == font) {
            forFont.texts.insert(text, laidOut);
            return;
        }
    }
    m_fonts.push_back({font, {{text, laidOut}}});
}

void TOrderRowPanel::setText(TOrderRowCell &cell, const QString &text, TOrderTextLayouts *layouts)
{
    if (cell.m_text == text)
        return;
    cell.m_text = text;
    if (text.isEmpty()) {
        // nothing to lay out: an empty value is neither measured nor drawn
        cell.m_drawn.setText(text);
        return;
    }
    if (layouts) {
        if (const QStaticText *laidOut = layouts->find(cell.m_font, text)) {
            cell.m_drawn = *laidOut;
            return;
        }
    }
    cell.m_drawn.setText(text);
    // laid out now, once: for its width and for every painting after
    cell.m_drawn.prepare(QTransform(), cell.m_font);
    if (layouts)
        layouts->add(cell.m_font, text, cell.m_drawn);
}

void TOrderRowPanel::offerTexts(TOrderTextLayouts &layouts) const
{
    for (const TOrderRowCell &cell : m_cells) {
        if (!cell.isPicture() && !cell.m_text.isEmpty() && !layouts.find(cell.m_font, cell.m_text))
            layouts.add(cell.m_font, cell.m_text, cell.m_drawn);
    }
}

TOrderRowPanel::TextWidths TOrderRowPanel::takeTexts(const OrderRowDisplay &d, TOrderTextLayouts *layouts)
{
    TextWidths widths{};
    const std::array<const QString *, TextCount> rowTexts = texts(d);
    for (int i = 0; i < TextCount; ++i) {
        TOrderRowCell &cell = m_cells[size_t(i)];
        setText(cell, *rowTexts[size_t(i)], layouts);
        widths[size_t(i)] = textWidth(cell);
    }
    return widths;
}

void TOrderRowPanel::setColumnWidths(const QList<int> &order, const QList<int> &lens)
{
    const QList<int> orderX = positions(kOrderX, order);
    for (int i = 0; i < kOrderCount; ++i)
        m_cells[size_t(i)].m_rect = QRect(orderX[i], kLineY[0], order[i], kLineHeight);
    const QList<int> lensX = positions(kLensX, lens);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kLensCount; ++i)
            m_cells[size_t(kOrderCount + side * kLensCount + i)].m_rect =
                QRect(lensX[i], kLineY[side + 1], lens[i], kLineHeight);
    }
    update();
}

const TOrderRowCell *TOrderRowPanel::display(const QString &name) const
{
    for (const TOrderRowCell &cell : m_cells) {
        if (cell.m_name == name)
            return &cell;
    }
    return nullptr;
}

std::array<const QString *, TOrderRowPanel::TextCount> TOrderRowPanel::texts(const OrderRowDisplay &d)
{
    return {
        &d.DBAuftragNr, &d.DBKommNr,  &d.DBKommText,   &d.DBEndKundenname, &d.DBDatum,      &d.DBBemerkung,
        &d.DBStatus,    &d.DBTANCode, &d.DBLieferdatum, &d.DBLiefStatus,   &d.DBLieferkunde,
        &d.DBRGlasbez,  &d.DBRDurchm, &d.DBRSphaere,   &d.DBRZylinder,     &d.DBRAchse,     &d.DBRAddition,
        &d.DBRZusaetze, &d.DBRFarbCap, &d.DBRSpez,
        &d.DBLGlasbez,  &d.DBLDurchm, &d.DBLSphaere,   &d.DBLZylinder,     &d.DBLAchse,     &d.DBLAddition,
        &d.DBLZusaetze, &d.DBLFarbCap, &d.DBLSpez,
    };
}

void TOrderRowPanel::showRow(const OrderRowDisplay &d, const TextWidths &widths, const QColor &statusColour,
                             bool selected, TOrderTextLayouts *layouts)
{
    // the texts come first, in the order of texts(); a text that fits is
    // there already, from takeTexts()
    const std::array<const QString *, TextCount> rowTexts = texts(d);
    for (int i = 0; i < TextCount; ++i) {
        TOrderRowCell &cell = m_cells[size_t(i)];
        const QString &text = *rowTexts[size_t(i)];
        const bool cut = widths[size_t(i)] > cell.width();
        setText(cell, cut ? QFontMetrics(cell.m_font).elidedText(text, Qt::ElideRight, cell.width() - 2) : text,
                layouts);
        cell.m_toolTip = cut ? text : QString();
    }
    // then the pictures, in the order they were added
    const bool pictures[] = {d.Image1, d.ImgCF, d.ImgShapeWRE, d.ImgShapeWORE, d.ImgDigitizedShape, d.ImgCalc,
                             d.ImageStock};
    static_assert(std::size(pictures) == std::size(kPictureColumns));
    for (int i = 0; i < int(std::size(pictures)); ++i) {
        TOrderRowCell &cell = m_cells[size_t(TextCount + i)];
        cell.m_shown = pictures[i];
        if (cell.m_shown && cell.m_picture.isNull())
            cell.m_picture = cell.m_drawPicture();
    }
    m_cells[kStatusText].m_colour = statusColour;
    setBackground(selected ? QColor(204, 228, 247) : QColor(Qt::white));
    update();
}

void TOrderRowPanel::showEmpty(TOrderTextLayouts *layouts)
{
    for (TOrderRowCell &cell : m_cells) {
        if (cell.isPicture()) {
            cell.m_shown = false;
        } else {
            setText(cell, QString(), layouts);
            cell.m_toolTip.clear();
        }
    }
    setBackground(Qt::white);
    update();
}

void TOrderRowPanel::paintEvent(QPaintEvent *event)
{
    // the panel has no frame: QFrame would begin a painter of its own to
    // draw none
    if (frameShape() != QFrame::NoFrame)
        QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = event->rect();
    // a value stands in the middle of its line's height, as a label puts it
    const qreal regularTop = (kLineHeight - QFontMetricsF(m_regular).height()) / 2;
    const qreal boldTop = (kLineHeight - QFontMetricsF(m_bold).height()) / 2;
    // the font changes between the order line and the lens lines, the pen
    // at the status: the painter is given them only then
    int boldSet = -1;
    QColor penSet;
    for (const TOrderRowCell &cell : m_cells) {
        if (!cell.m_rect.intersects(area))
            continue;
        if (cell.isPicture()) {
            if (cell.m_shown)
                painter.drawPixmap(cell.m_rect.topLeft(), cell.m_picture);
            continue;
        }
        if (cell.m_text.isEmpty())
            continue;
        if (int(cell.m_bold) != boldSet) {
            painter.setFont(cell.m_font);
            boldSet = int(cell.m_bold);
        }
        if (!penSet.isValid() || cell.m_colour != penSet) {
            painter.setPen(cell.m_colour);
            penSet = cell.m_colour;
        }
        const qreal top = cell.m_bold ? boldTop : regularTop;
        painter.drawStaticText(QPointF(cell.m_rect.x(), cell.m_rect.y() + top), cell.m_drawn);
    }
}

const TOrderRowCell *TOrderRowPanel::cellAt(const QPoint &point) const
{
    // the pictures lie over the values, as they were added after them
    for (auto cell = m_cells.rbegin(); cell != m_cells.rend(); ++cell) {
        if (cell->m_shown && cell->m_rect.contains(point))
            return &*cell;
    }
    return nullptr;
}

bool TOrderRowPanel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const TOrderRowCell *cell = cellAt(help->pos());
        if (cell && !cell->m_toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), cell->m_toolTip, this, cell->m_rect);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QFrame::event(event);
}

void TOrderRowPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        emit pressed();
    if (event->button() == Qt::LeftButton)
        emit clickedAt(event->position().toPoint());
    QFrame::mousePressEvent(event);
}

void TOrderRowPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit pressed();
    // the name, commission and remark values and their pictures open no menu
    const TOrderRowCell *cell = cellAt(event->position().toPoint());
    if (cell && cell->m_noMenu)
        return;
    emit doubleClicked(event->globalPosition().toPoint());
}

const TOrderRowCell *TOrderGrid::cellAt(const QPoint &point) const
{
    for (TOrderRowPanel *panel : m_panels) {
        if (!panel->isVisible())
            continue;
        const QPoint inPanel = panel->mapFrom(this, point);
        if (panel->rect().contains(inPanel))
            return panel->cellAt(inPanel);
    }
    return nullptr;
}

TOrderGrid::TOrderGrid(QWidget *parent)
    : QFrame(parent), m_viewport(new QWidget(this)), m_scrollBar(new QScrollBar(Qt::Vertical, this)),
      m_sideBar(new QScrollBar(Qt::Horizontal, this)), m_statusColour(Qt::black),
      m_orderWidths(leastOrderWidths()), m_lensWidths(leastLensWidths())
{
    m_viewport->setObjectName(u"DBCtrlGrid1Viewport"_s);
    m_sideBar->setObjectName(u"DBCtrlGrid1SideBar"_s);
    m_sideBar->hide();
    FlatScrollBarStyle::apply(m_scrollBar);
    FlatScrollBarStyle::apply(m_sideBar);
    connect(m_sideBar, &QScrollBar::valueChanged, this, [this] { layoutPanels(); });
    setObjectName(u"DBCtrlGrid1"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFrameShape(QFrame::StyledPanel);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_list || value == m_top)
            return;
        const int current = m_list->current();
        m_top = value;
        // the current row stays in view, as the grid's cursor
        if (current < m_top)
            emit rowChosen(m_top);
        else if (current >= m_top + rowCount())
            emit rowChosen(m_top + rowCount() - 1);
        else
            refresh();
    });
    // the panels are made when the list is first shown, in the number the
    // window has room for then
}

QColor TOrderGrid::colour(StatusColour colour)
{
    switch (colour) {
    case StatusColour::Lime:
        return QColor(0, 255, 0);
    case StatusColour::Grey:
        return QColor(128, 128, 128);
    case StatusColour::Black:
        return QColor(0, 0, 0);
    case StatusColour::Red:
        return QColor(255, 0, 0);
    }
    return QColor(0, 0, 0);
}

void TOrderGrid::setRowCount(int rows)
{
    rows = std::clamp(rows, 1, 100);
    if (rows == rowCount())
        return;
    while (rowCount() < rows) {
        auto *panel = new TOrderRowPanel(m_viewport);
        panel->setColumnWidths(m_orderWidths, m_lensWidths);
        panel->setObjectName(u"DBCtrlGrid1Panel%1"_s.arg(rowCount()));
        const int index = rowCount();
        // the list's count first: a list still being read reads the rest,
        // and the grid is shown again with the whole list before the row
        // under the panel is taken
        connect(panel, &TOrderRowPanel::pressed, this, [this, index] {
            setFocus(Qt::MouseFocusReason);
            if (!m_list)
                return;
            const int count = m_list->count();
            if (m_top + index < count)
                emit rowChosen(m_top + index);
        });
        connect(panel, &TOrderRowPanel::clickedAt, this, [this, panel](const QPoint &point) {
            if (cellAt(panel->mapTo(this, point)) == panel->display(u"Image1"_s))
                emit infoClicked();
        });
        connect(panel, &TOrderRowPanel::doubleClicked, this, [this, index](const QPoint &pos) {
            if (!m_list)
                return;
            const int count = m_list->count();
            if (m_top + index < count)
                emit rowDoubleClicked(pos);
        });
        m_panels.append(panel);
        panel->show();
    }
    while (rowCount() > rows)
        delete m_panels.takeLast();
    layoutPanels();
    refresh();
}

QList<int> TOrderGrid::leastOrderWidths()
{
    QList<int> widths;
    for (const Column &column : kOrderColumns)
        widths.append(column.least);
    return widths;
}

QList<int> TOrderGrid::leastLensWidths()
{
    QList<int> widths;
    for (const Column &column : kLensColumns)
        widths.append(column.least);
    return widths;
}

int TOrderGrid::contentWidth() const
{
    int order = kOrderX;
    for (int width : m_orderWidths)
        order += width + kGap;
    int lens = kLensX;
    for (int width : m_lensWidths)
        lens += width + kGap;
    return std::max(order, lens);
}

// The columns grow to the widest text shown in them (up to their most) and
// do not shrink again, so that they do not jump while the list scrolls.
void TOrderGrid::fitColumns(const QList<TOrderRowPanel::TextWidths> &rows)
{
    if (m_panels.isEmpty())
        return;
    bool changed = false;
    const auto grow = [&changed](int &width, int needed, const Column &column) {
        const int fitted = std::clamp(needed, column.least, column.most);
        if (fitted > width) {
            width = fitted;
            changed = true;
        }
    };
    for (const TOrderRowPanel::TextWidths &row : rows) {
        for (int i = 0; i < kOrderCount; ++i)
            grow(m_orderWidths[i], row[size_t(i)], kOrderColumns[i]);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kLensCount; ++i)
                grow(m_lensWidths[i], row[size_t(kOrderCount + side * kLensCount + i)], kLensColumns[i]);
        }
    }
    if (!changed)
        return;
    for (TOrderRowPanel *panel : std::as_const(m_panels))
        panel->setColumnWidths(m_orderWidths, m_lensWidths);
    layoutPanels();
}

// The panels fill the grid below each other; a grid narrower than the
// panels' columns scrolls them sideways.
void TOrderGrid::layoutPanels()
{
    const QRect area = contentsRect();
    const int barWidth = m_scrollBar->sizeHint().width();
    const int available = std::max(1, area.width() - barWidth);
    const int needed = contentWidth();
    const bool sideways = needed > available;
    const int sideHeight = sideways ? m_sideBar->sizeHint().height() : 0;
    m_scrollBar->setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, area.height() - sideHeight);
    m_viewport->setGeometry(area.left(), area.top(), available, std::max(1, area.height() - sideHeight));
    {
        const QSignalBlocker blocker(m_sideBar);
        m_sideBar->setRange(0, sideways ? needed - available : 0);
        m_sideBar->setPageStep(available);
        m_sideBar->setSingleStep(20);
    }
    m_sideBar->setGeometry(area.left(), area.bottom() + 1 - sideHeight, available, sideHeight);
    m_sideBar->setVisible(sideways);
    const int panelHeight = std::max(1, m_viewport->height() / std::max(1, rowCount()));
    const int panelWidth = std::max(available, needed);
    for (int i = 0; i < rowCount(); ++i)
        m_panels[i]->setGeometry(-m_sideBar->value(), i * panelHeight, panelWidth, panelHeight);
}

void TOrderGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutPanels();
}

void TOrderGrid::prepareGlyphs() const
{
    GlyphSheet sheet(TOrderRowPanel::valueFonts(m_viewport->font()));
    QImage image(sheet.size(), QImage::Format_RGB32);
    sheet.render(&image);
}

void TOrderGrid::refresh()
{
    if (m_panels.isEmpty()) {
        setRowCount(kDefaultRows); // shows the list
        return;
    }
    // what the list shows without waiting for a reading that goes on
    const int count = m_list && m_list->isOpen() ? m_list->shownCount() : 0;
    const int current = m_list ? m_list->shownCurrent() : -1;
    const int maxTop = std::max(0, count - rowCount());
    if (current >= 0 && current < m_top)
        m_top = current;
    else if (current >= m_top + rowCount())
        m_top = current - rowCount() + 1;
    m_top = std::clamp(m_top, 0, maxTop);
    {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, maxTop);
        m_scrollBar->setPageStep(rowCount());
        m_scrollBar->setValue(m_top);
    }
    // the texts the panels show now, so that a row that moves to another
    // panel, and a value that shows in more than one cell, is not laid out
    // again
    TOrderTextLayouts layouts;
    for (const TOrderRowPanel *panel : std::as_const(m_panels))
        panel->offerTexts(layouts);
    QList<OrderRowDisplay> displays;
    QList<TOrderRowPanel::TextWidths> widths;
    for (int row = m_top; row < std::min(count, m_top + rowCount()); ++row) {
        displays.append(PaintOrderRow(m_list->shownRow(row), m_context));
        widths.append(m_panels[widths.size()]->takeTexts(displays.last(), &layouts));
    }
    fitColumns(widths);
    for (int i = 0; i < rowCount(); ++i) {
        const int row = m_top + i;
        if (i >= displays.size()) {
            m_panels[i]->showEmpty(&layouts);
            continue;
        }
        const OrderRowDisplay &display = displays[i];
        if (display.statusColour)
            m_statusColour = colour(*display.statusColour);
        m_panels[i]->showRow(display, widths[i], m_statusColour, row == current, &layouts);
    }
}

void TOrderGrid::moveCurrent(int row)
{
    if (!m_list || m_list->count() == 0)
        return;
    emit rowChosen(std::clamp(row, 0, m_list->count() - 1));
}

void TOrderGrid::keyPressEvent(QKeyEvent *event)
{
    if (!m_list) {
        QFrame::keyPressEvent(event);
        return;
    }
    const int current = m_list->current();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(current - 1);
        break;
    case Qt::Key_Down:
        moveCurrent(current + 1);
        break;
    case Qt::Key_PageUp:
        moveCurrent(current - rowCount());
        break;
    case Qt::Key_PageDown:
        moveCurrent(current + rowCount());
        break;
    case Qt::Key_Home:
        moveCurrent(0);
        break;
    case Qt::Key_End:
        moveCurrent(m_list->count() - 1);
        break;
    default:
        QFrame::keyPressEvent(event);
    }
}
