/*
 * Builds the shape sizer's widgets and paints the given and the changed outline of both sides.
 * Widgets get object names, and the control reaches labels, edits and buttons through them with
 * label(), edit() and button(). The form does no sizing itself: the control fills
 * SizerPicture::state and asks for an update, and paintEvent draws from that state and the
 * widget's size. The order in which the tabs are added is their page number, on which the control
 * relies.
 */
#include "TQVShapeSizerForm.h"

#include "OmaBuilders.h"
#include "ShapeTypes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

int N(double v)
{
    return RoundHalfEven(v);
}

// The object name is the key by which TQVShapeSizerForm::label finds the widget later. It has no
// parent yet; the layout it is added to sees to that.
QLabel *valueLabel(const char *name, const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton *glowButton(const char *name, const QString &arrow)
{
    auto *b = new QPushButton(arrow);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(28, 24);
    return b;
}

// An edit of the box page: Enter, like Tab (which Qt handles before the key
// reaches the edit), only moves on to the next control, so it never reaches
// a default button of the host's dialog.
class BoxValueEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Enter on the number pad arrives with KeypadModifier, so both cases count as plain Enter.
        // With Shift, Ctrl or Alt the key goes on to QLineEdit.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                // An accepted event isn't passed on to the parent widgets.
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }
};

// one page of four directions: a plus and a minus button around each value label
QWidget *directionPage(const char *page, const char *upper[3], const char *lower[3], const char *temporal[3],
                       const char *nasal[3])
{
    // Each array holds the plus button, the minus button and the value label, in that order;
    // swapped names would put the wrong sign on a button. The page is returned without a parent
    // and addTab takes it over.
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(page));
    auto *g = new QGridLayout(w);
    g->addWidget(glowButton(upper[0], u"+"_s), 0, 2);
    g->addWidget(valueLabel(upper[2], u"0.00"_s), 0, 3);
    g->addWidget(glowButton(upper[1], u"-"_s), 0, 4);
    g->addWidget(glowButton(temporal[0], u"+"_s), 1, 0);
    g->addWidget(valueLabel(temporal[2], u"0.00"_s), 2, 0);
    g->addWidget(glowButton(temporal[1], u"-"_s), 3, 0);
    g->addWidget(glowButton(nasal[0], u"+"_s), 1, 6);
    g->addWidget(valueLabel(nasal[2], u"0.00"_s), 2, 6);
    g->addWidget(glowButton(nasal[1], u"-"_s), 3, 6);
    // In the bottom row minus comes first, the reverse of the top row, so the arrays are read in
    // another order here.
    g->addWidget(glowButton(lower[1], u"-"_s), 4, 2);
    g->addWidget(valueLabel(lower[2], u"0.00"_s), 4, 3);
    g->addWidget(glowButton(lower[0], u"+"_s), 4, 4);
    return w;
}

// Turns polar points into pixels around centre. Angle 0 points left for s = 1 and right for s =
// -1, and 90 points up, as screen y grows downwards. With zoom 3, a radius of 20 at angle 0 and s
// = 1 ends 60 pixels left of the centre.
void drawOutline(QPainter &p, const QString &record, char sideLetter, QPoint centre, double zoom, int s)
{
    const DecodedSide side = DecodeTracerSide(record.toLatin1(), sideLetter);
    QPolygon line;
    for (int k = 0; k < side.points; ++k) {
        const TShapeRecord &pt = side.table[k];
        const double a = pt.Angle * std::numbers::pi / 180;
        line << QPoint(centre.x() - N(pt.Radius * std::cos(a) * zoom * s), centre.y() - N(pt.Radius * std::sin(a) * zoom));
    }
    // A polyline isn't closed by Qt, so the outline closes only if the last point meets the first.
    // Fewer than two points draw nothing.
    if (line.size() > 1)
        p.drawPolyline(line);
}

} // namespace

void SizerPicture::paintEvent(QPaintEvent *)
{
    const SizerPictureState &st = state;
    QPainter p(this);
    const int W = width();
    const int H = height();
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setPointSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    // The factor mirrors x only. The right side is drawn on the right for s = 1 and on the left
    // for s = -1, and the letters change places with it.
    const int s = st.flipSides == 1 ? -1 : 1;
    p.drawText(QPoint(W - 20, H - 30), s == 1 ? u"R"_s : u"L"_s);
    p.drawText(QPoint(20, H - 30), s == 1 ? u"L"_s : u"R"_s);
    const double z = st.zoom;
    // Distance from the middle of the picture to the centre of each side: half the width plus 9,
    // so the near edges of the two boxes are 18 apart at any width. For a width of 50 and zoom 4
    // that is 34, or 136 pixels.
    const double d = 9 + st.boxingA / 2;
    const QPoint rightGiven(W / 2 + N(d * z * s), H / 2);
    const QPoint leftGiven(W / 2 - N(d * z * s), H / 2);
    // Nasal growth moves the near edge towards the middle and leaves the far edge in place. Width
    // 50 with nasal 2 and new width 52 gives 9 - 2 + 26 = 33: the near edge goes from 9 to 7, the
    // far one stays at 59. The amount for all directions counts half, as it is shared by both
    // edges.
    const double dx = 9 - (st.all / 2 + st.nasal + st.nasal2) + st.boxingANew / 2;
    // The centre moves by half of what is added at one edge: lower 2 moves it down by 1, upper 2
    // up by 1, and equal amounts cancel out.
    const double dy = (st.lower + st.lower2) / 2 - (st.upper + st.upper2) / 2;
    const QPoint rightChanged(W / 2 + N(dx * z * s), H / 2 + N(dy * z));
    const QPoint leftChanged(W / 2 - N(dx * z * s), H / 2 + N(dy * z));
    // The changed shape is drawn first, so the green line of the given shape covers the blue one
    // where they coincide.
    if (!st.recordNew.isEmpty()) {
        p.setPen(QColor(0, 0, 255));
        drawOutline(p, st.recordNew, 'R', rightChanged, z, s);
        drawOutline(p, st.recordNew, 'L', leftChanged, z, s);
    }
    if (!st.record.isEmpty()) {
        p.setPen(QColor(0, 255, 0));
        drawOutline(p, st.record, 'R', rightGiven, z, s);
        drawOutline(p, st.record, 'L', leftGiven, z, s);
        p.setPen(Qt::black);
        if (st.maxSizePage) {
            for (int side = 0; side < 2; ++side) {
                const ShapeExtremes &e = side == 0 ? st.right : st.left;
                const QPoint c = side == 0 ? rightGiven : leftGiven;
                // Marks the four extreme points of the given shape with circles of one millimetre
                // radius at the current zoom.
                for (const TShapeRecord &pt : {e.upper, e.lower, e.nasal, e.temporal}) {
                    // Extremes that were not found keep no positive radius and get no mark;
                    // written this way, the test skips NaN too.
                    if (!(pt.Radius > 0))
                        continue;
                    const double a = pt.Angle * std::numbers::pi / 180;
                    const QPoint at(c.x() - N(pt.Radius * std::cos(a) * z * s), c.y() - N(pt.Radius * std::sin(a) * z));
                    p.drawEllipse(at, N(z), N(z));
                }
            }
        } else {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawLine(0, H / 2, W, H / 2);
            p.drawLine(rightGiven.x(), 0, rightGiven.x(), H);
            p.drawLine(leftGiven.x(), 0, leftGiven.x(), H);
        }
    }
    p.setFont(font());
    p.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to put the top of the text 8 pixels
    // below the edge.
    p.drawText(QPoint(8, 8 + p.fontMetrics().ascent()), u"Version : 1.4.0.0"_s);
}

TQVShapeSizerForm::TQVShapeSizerForm()
    : ControlForm(u"TQVShapeSizer"_s, QSize(883, 431), u"Version : 1.4.0.0"_s), m_picture(new SizerPicture),
      m_zoom(new QSlider(Qt::Horizontal)), m_panel(new QWidget), m_pages(new QTabWidget)
{
    m_picture->setParent(this);
    m_picture->setObjectName(u"PaintBox1"_s);
    m_zoom->setParent(this);
    m_zoom->setObjectName(u"TrackBar1"_s);
    // The control divides the position by 12, so the range gives a zoom of 1 to 9, and 46 matches
    // the default zoom in the control and in the picture state.
    m_zoom->setRange(12, 108);
    m_zoom->setValue(46);
    m_zoom->setPageStep(1);
    m_zoom->setTickPosition(QSlider::TicksAbove);
    m_panel->setParent(this);
    m_panel->setObjectName(u"Panel1"_s);
    m_pages->setObjectName(u"PageControl1"_s);

    // The tabs get the indexes 0 to 4 in the order of the addTab calls. The control casts the
    // index to SizerPage and looks up pageLabels with it, so a moved tab needs changes there too.
    auto *all = new QWidget;
    all->setObjectName(u"TSAllDirections"_s);
    auto *allRow = new QGridLayout(all);
    allRow->addWidget(glowButton("BTMinusAll", u"-"_s), 0, 0);
    allRow->addWidget(valueLabel("LBSizeAll", u"0.00"_s), 0, 1);
    allRow->addWidget(glowButton("BTPlusAll", u"+"_s), 0, 2);
    m_pages->addTab(all, u"alle Richtungen"_s);

    const char *up1[] = {"BTPlusUpper", "BTMinusUpper", "LBSizeUpper"};
    const char *lo1[] = {"BTPlusLower", "BTMinusLower", "LBSizeLower"};
    const char *te1[] = {"BTPlusTemporal", "BTMinusTemporal", "LBSizeTemporal"};
    const char *na1[] = {"BTPlusNasahl", "BTMinusNasahl", "LBSizeNasahl"};
    m_pages->addTab(directionPage("TSBoxing", up1, lo1, te1, na1), u"nach Formmitte"_s);
    const char *up2[] = {"BT2PlusUpper", "BT2MinusUpper", "LBSize2Upper"};
    const char *lo2[] = {"BT2PlusLower", "BT2MinusLower", "LBSize2Lower"};
    const char *te2[] = {"BT2PlusTemporal", "BTM2MinusTemporal", "LBSize2Temporal"};
    const char *na2[] = {"BT2PlusNasahl", "BT2MinusNasahl", "LBSize2nasahl"};
    m_pages->addTab(directionPage("TSMaxSize", up2, lo2, te2, na2), u"nach maximaler Größe"_s);

    auto *box = new QWidget;
    box->setObjectName(u"TSBoxValues"_s);
    auto *boxGrid = new QGridLayout(box);
    boxGrid->addWidget(valueLabel("LBNewWidth", u"neue Breite:"_s), 0, 0);
    auto *width = new BoxValueEdit(u"0.00"_s);
    width->setObjectName(u"EdNewWidth"_s);
    boxGrid->addWidget(width, 0, 1);
    boxGrid->addWidget(valueLabel("LBNewheight", u"neue Höhe:"_s), 1, 0);
    auto *height = new BoxValueEdit(u"0.00"_s);
    height->setObjectName(u"EdNewheight"_s);
    boxGrid->addWidget(height, 1, 1);
    auto *use = new QPushButton(u"Werte verwenden"_s);
    use->setObjectName(u"BTUseBoxingValues"_s);
    boxGrid->addWidget(use, 2, 0, 1, 2);
    m_pages->addTab(box, u"nach Boxingdaten"_s);

    auto *rotate = new QWidget;
    rotate->setObjectName(u"TsRotate"_s);
    auto *rotateRow = new QGridLayout(rotate);
    rotateRow->addWidget(glowButton("BTRotateCW", u"↻"_s), 0, 0);
    rotateRow->addWidget(valueLabel("LBSizeRotate", u"0"_s), 0, 1);
    rotateRow->addWidget(glowButton("BTRotateCCW", u"↺"_s), 0, 2);
    m_pages->addTab(rotate, u"Drehung"_s);

    auto *panel2 = new QWidget;
    panel2->setObjectName(u"Panel2"_s);
    panel2->setFixedHeight(84);
    auto *values = new QGridLayout(panel2);
    values->addWidget(valueLabel("LBOriginal", u"Originalform"_s), 0, 1);
    values->addWidget(valueLabel("LBChanged", u"geänderte Form"_s), 0, 2);
    values->addWidget(valueLabel("LBWidth", u"Breite"_s), 1, 0);
    values->addWidget(valueLabel("LB_W_O", u"0.00 mm"_s), 1, 1);
    values->addWidget(valueLabel("LB_W_C", u"0.00 mm"_s), 1, 2);
    values->addWidget(valueLabel("LBHeight", u"Höhe"_s), 2, 0);
    values->addWidget(valueLabel("LB_H_O", u"0.00 mm"_s), 2, 1);
    values->addWidget(valueLabel("LB_H_C", u"0.00 mm"_s), 2, 2);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_pages);
    panelLayout->addWidget(panel2);
    // Places the children once before the first real resize event; the handler doesn't look at its
    // argument, so nullptr will do.
    resizeEvent(nullptr);
}

// Searches the whole widget tree and gives nullptr for an unknown name. The control uses the
// result unchecked, so a widget must be renamed in both places at once.
QLabel *TQVShapeSizerForm::label(const char *name) const
{
    return findChild<QLabel *>(QString::fromLatin1(name));
}

QLineEdit *TQVShapeSizerForm::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

QPushButton *TQVShapeSizerForm::button(const char *name) const
{
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

// The panel keeps 385 pixels at the right and the slider 35 at the bottom; the picture takes the
// rest. At 883 by 431 that leaves it 498 by 396.
void TQVShapeSizerForm::resizeEvent(QResizeEvent *)
{
    m_panel->setGeometry(width() - 385, 0, 385, height());
    m_zoom->setGeometry(0, height() - 35, width() - 385, 35);
    m_picture->setGeometry(0, 0, width() - 385, height() - 35);
}

} // namespace calcandtrace
