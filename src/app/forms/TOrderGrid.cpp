#include "TOrderGrid.h"

#include "OrderList.h"
#include "Pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLineY[3] = {2, 20, 37};
constexpr int kLineHeight = 16;
constexpr int kPictureX = 4;

// Displays whose double click does not open the row's menu.
const QStringList kNoMenuDisplays = {u"DBRGlasbez"_s, u"DBLGlasbez"_s, u"DBKommNr"_s,    u"DBKommText"_s,
                                     u"DBEndKundenname"_s, u"DBBemerkung"_s, u"Image1"_s, u"ImgCF"_s,
                                     u"ImageStock"_s};

struct LensColumn
{
    const char16_t *suffix;
    int x;
    int width;
};

// The columns of the two lens lines, after the pictures.
constexpr LensColumn kLensColumns[] = {
    {u"Glasbez", 100, 170}, {u"Durchm", 272, 26}, {u"Sphaere", 300, 84}, {u"Zylinder", 386, 46},
    {u"Achse", 434, 28},    {u"Addition", 464, 46}, {u"Zusaetze", 512, 150}, {u"FarbCap", 664, 80},
    {u"Spez", 746, 300},
};

struct OrderColumn
{
    const char16_t *name;
    int x;
    int width;
};

constexpr OrderColumn kOrderColumns[] = {
    {u"DBAuftragNr", 4, 44},        {u"DBKommNr", 50, 70},      {u"DBKommText", 122, 130},
    {u"DBEndKundenname", 254, 110}, {u"DBDatum", 366, 72},      {u"DBBemerkung", 440, 130},
    {u"DBStatus", 572, 84},         {u"DBTANCode", 658, 70},    {u"DBLieferdatum", 730, 72},
    {u"DBLiefStatus", 804, 90},     {u"DBLieferkunde", 896, 70},
};

} // namespace

TOrderRowPanel::TOrderRowPanel(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    for (const OrderColumn &column : kOrderColumns)
        addLabel(QString::fromUtf16(column.name), 0, column.x, column.width, true);
    for (int side = 0; side < 2; ++side) {
        for (const LensColumn &column : kLensColumns) {
            const QString name = (side == 0 ? u"DBR"_s : u"DBL"_s) + QString::fromUtf16(column.suffix);
            addLabel(name, side + 1, column.x, column.width, false);
        }
    }
    addPicture(u"Image1"_s, kPictureX, Pictures::info());
    addPicture(u"ImgCF"_s, kPictureX + 18, Pictures::completeSpectacles());
    addPicture(u"ImgShapeWRE"_s, kPictureX + 18, Pictures::shapeWithEdging());
    addPicture(u"ImgShapeWORE"_s, kPictureX + 18, Pictures::shapeWithoutEdging());
    addPicture(u"ImgDigitizedShape"_s, kPictureX + 36, Pictures::digitizedShape());
    addPicture(u"ImgCalc"_s, kPictureX + 54, Pictures::calculation());
    addPicture(u"ImageStock"_s, kPictureX + 72, Pictures::stock());
    showEmpty();
}

QLabel *TOrderRowPanel::addLabel(const QString &name, int line, int x, int width, bool bold)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setGeometry(x, kLineY[line], width, kLineHeight);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->setTextFormat(Qt::PlainText);
    if (kNoMenuDisplays.contains(name))
        label->installEventFilter(this);
    m_labels.append(label);
    return label;
}

QLabel *TOrderRowPanel::addPicture(const QString &name, int x, const QPixmap &picture)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setGeometry(x, kLineY[1], 16, 16);
    label->setPixmap(picture);
    if (kNoMenuDisplays.contains(name))
        label->installEventFilter(this);
    m_labels.append(label);
    return label;
}

QLabel *TOrderRowPanel::display(const QString &name) const
{
    for (QLabel *label : m_labels) {
        if (label->objectName() == name)
            return label;
    }
    return nullptr;
}

void TOrderRowPanel::showRow(const OrderRowDisplay &d, const QColor &statusColour, bool selected)
{
    const std::pair<const char16_t *, const QString *> texts[] = {
        {u"DBAuftragNr", &d.DBAuftragNr}, {u"DBKommNr", &d.DBKommNr}, {u"DBKommText", &d.DBKommText},
        {u"DBEndKundenname", &d.DBEndKundenname}, {u"DBDatum", &d.DBDatum}, {u"DBBemerkung", &d.DBBemerkung},
        {u"DBStatus", &d.DBStatus}, {u"DBTANCode", &d.DBTANCode}, {u"DBLieferdatum", &d.DBLieferdatum},
        {u"DBLiefStatus", &d.DBLiefStatus}, {u"DBLieferkunde", &d.DBLieferkunde},
        {u"DBRGlasbez", &d.DBRGlasbez}, {u"DBRDurchm", &d.DBRDurchm}, {u"DBRSphaere", &d.DBRSphaere},
        {u"DBRZylinder", &d.DBRZylinder}, {u"DBRAchse", &d.DBRAchse}, {u"DBRAddition", &d.DBRAddition},
        {u"DBRZusaetze", &d.DBRZusaetze}, {u"DBRFarbCap", &d.DBRFarbCap}, {u"DBRSpez", &d.DBRSpez},
        {u"DBLGlasbez", &d.DBLGlasbez}, {u"DBLDurchm", &d.DBLDurchm}, {u"DBLSphaere", &d.DBLSphaere},
        {u"DBLZylinder", &d.DBLZylinder}, {u"DBLAchse", &d.DBLAchse}, {u"DBLAddition", &d.DBLAddition},
        {u"DBLZusaetze", &d.DBLZusaetze}, {u"DBLFarbCap", &d.DBLFarbCap}, {u"DBLSpez", &d.DBLSpez},
    };
    for (const auto &[name, text] : texts) {
        QLabel *label = display(QString::fromUtf16(name));
        label->setText(*text);
        label->setToolTip(label->fontMetrics().horizontalAdvance(*text) > label->width() ? *text : QString());
    }
    const std::pair<const char16_t *, bool> pictures[] = {
        {u"Image1", d.Image1}, {u"ImgCF", d.ImgCF}, {u"ImgShapeWRE", d.ImgShapeWRE},
        {u"ImgShapeWORE", d.ImgShapeWORE}, {u"ImgDigitizedShape", d.ImgDigitizedShape},
        {u"ImgCalc", d.ImgCalc}, {u"ImageStock", d.ImageStock},
    };
    for (const auto &[name, shown] : pictures)
        display(QString::fromUtf16(name))->setVisible(shown);
    QPalette status = display(u"DBStatus"_s)->palette();
    status.setColor(QPalette::WindowText, statusColour);
    display(u"DBStatus"_s)->setPalette(status);
    QPalette background = palette();
    background.setColor(QPalette::Window, selected ? QColor(204, 228, 247) : QColor(Qt::white));
    setPalette(background);
}

void TOrderRowPanel::showEmpty()
{
    for (QLabel *label : m_labels) {
        if (label->pixmap().isNull())
            label->clear();
        else
            label->hide();
    }
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
}

void TOrderRowPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        emit pressed();
    QFrame::mousePressEvent(event);
}

void TOrderRowPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit pressed();
    emit doubleClicked(event->globalPosition().toPoint());
}

bool TOrderRowPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit pressed();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

TOrderGrid::TOrderGrid(QWidget *parent)
    : QFrame(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this)), m_statusColour(Qt::black)
{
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
        m_top = value;
        // the current row stays in view, as the grid's cursor
        const int current = m_list->current();
        if (current < m_top)
            emit rowChosen(m_top);
        else if (current >= m_top + rowCount())
            emit rowChosen(m_top + rowCount() - 1);
        else
            refresh();
    });
    setRowCount(12);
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
        auto *panel = new TOrderRowPanel(this);
        panel->setObjectName(u"DBCtrlGrid1Panel%1"_s.arg(rowCount()));
        const int index = rowCount();
        connect(panel, &TOrderRowPanel::pressed, this, [this, index] {
            setFocus(Qt::MouseFocusReason);
            if (m_list && m_top + index < m_list->count())
                emit rowChosen(m_top + index);
        });
        connect(panel, &TOrderRowPanel::doubleClicked, this, [this, index](const QPoint &pos) {
            if (m_list && m_top + index < m_list->count())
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

void TOrderGrid::layoutPanels()
{
    const QRect area = contentsRect();
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, area.height());
    const int panelHeight = std::max(1, area.height() / std::max(1, rowCount()));
    for (int i = 0; i < rowCount(); ++i)
        m_panels[i]->setGeometry(area.left(), area.top() + i * panelHeight, area.width() - barWidth, panelHeight);
}

void TOrderGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutPanels();
}

void TOrderGrid::refresh()
{
    const int count = m_list && m_list->isOpen() ? m_list->count() : 0;
    const int current = m_list ? m_list->current() : -1;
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
    for (int i = 0; i < rowCount(); ++i) {
        const int row = m_top + i;
        if (row >= count) {
            m_panels[i]->showEmpty();
            continue;
        }
        const OrderRowDisplay display = PaintOrderRow(m_list->row(row), m_context);
        if (display.statusColour)
            m_statusColour = colour(*display.statusColour);
        m_panels[i]->showRow(display, m_statusColour, row == current);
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
