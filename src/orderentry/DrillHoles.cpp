/*
 * Links the drill-hole fields, slot switches and marks of the frame page to clicks, step actions,
 * the assistant and the drill-hole database. The controls themselves hold the holes: the handlers
 * read and write their texts and checks, and the state's hole tables are filled from them when
 * ConvertDrillholes runs. Marks are the shared selection: the assistant and clicks on the drawing
 * set them, and placement and stepping act on them. Handlers that change holes or marks end in the
 * frame page's Rechnen.
 */
#include "DrillHoles.h"

#include "FramePage.h"
#include "FramePageDrawing.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "OmaSides.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "SafeXml.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "StartupLists.h"

#include <QDomDocument>
#include <QFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A drill-hole database far beyond any shop's is not read.
constexpr qint64 MaxDatabaseBytes = 16 * 1024 * 1024;

// Kept in the order of the Step enum, because ActionName uses the step's number as the index. A
// new step needs its place in both.
const QString Actions[] = {u"UpDrill"_s,   u"DownDrill"_s,  u"LeftDrill"_s,
                           u"RightDrill"_s, u"DrillBigger"_s, u"DrillSmaller"_s};

double tenth(double mm)
{
    // In the default rounding mode an exact half goes to the even tenth: 2.25 becomes 2.2.
    return std::nearbyint(mm * 10) / 10;
}

QList<QDomElement> childElements(const QDomNode &node)
{
    // Elements only, so text and comments between them do not shift the positions that readEntry
    // counts by.
    QList<QDomElement> children;
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children.append(e);
    return children;
}

} // namespace

// Example: size 400 x 200, scale 2, A 50, bridge 20, click at (280, 80). The click is 40 mm right
// of the middle and the box centre is 25 + 10 = 35 mm out, so x is 5 and y is 10. With flipsides
// the same click is lens L at x -5.
std::optional<DrillClick> MapDrillClick(QPoint pixel, QSize size, double scale, double A, double bridge,
                                        bool flipsides)
{
    const int cx = size.width() / 2, cy = size.height() / 2;
    // The scale is a divisor below. NaN passes the test for 0 or less, so isfinite has to catch
    // it.
    if (pixel.x() == cx || scale <= 0 || !std::isfinite(scale))
        return std::nullopt;
    DrillClick click;
    click.rightHalf = pixel.x() > cx;
    // Unflipped, the right half shows lens R; flipsides swaps the two.
    click.lens = click.rightHalf != flipsides ? Side::R : Side::L;
    const double u = (pixel.x() - cx) / scale;
    const double half = A / 2 + bridge / 2;
    const double x = click.rightHalf ? u - half : u + half;
    click.x = tenth(flipsides ? -x : x);
    // Pixels count downwards while y runs up, hence the sign.
    click.y = tenth(-(pixel.y() - cy) / scale);
    return click;
}

QString DrillHoles::Field(int hole, Side side, const QString &axis)
{
    // Hole 2 with axis X1 gives "DP2_", the side's letter, then "_X1". Hole numbers here start at
    // 1.
    return u"DP"_s + QString::number(hole) + u'_' + sideLetter(side) + u'_' + axis;
}

QString DrillHoles::SlotSwitch(Side side, int hole)
{
    return u"F"_s + sideLetter(side) + QString::number(hole);
}

QString DrillHoles::Mark(Side side, int hole)
{
    return u"Mark"_s + sideLetter(side) + QString::number(hole);
}

DrillHoles::DrillHoles(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    // One handler serves the marks of both lenses, so it is defined once, ahead of the loop.
    m_c.define(u"MarkClick"_s, [this] { MarkClick(); });
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole) {
            // The loop variables are captured by value, so each handler keeps its own side and
            // hole after the loop has ended.
            const QString slot = SlotSwitch(side, hole);
            m_c.define(slot + u"Click"_s, [this, side, hole] { SlotClick(side, hole); });
            m_c.on(ControlStore::Event::Click, slot, slot + u"Click"_s);
            m_c.on(ControlStore::Event::Click, Mark(side, hole), u"MarkClick"_s);
            const QString distance = u"BTDHDist"_s + sideLetter(side) + QString::number(hole);
            m_c.define(distance + u"Click"_s, [this, side, hole] { DistanceClick(side, hole); });
            m_c.on(ControlStore::Event::Click, distance, distance + u"Click"_s);
            // the slot's end point shows with its switch
            m_c.setVisible(Field(hole, side, u"X1"_s), false);
            m_c.setVisible(Field(hole, side, u"Y1"_s), false);
        }
    }
    for (const bool right : {true, false}) {
        const QString button = right ? u"BohrAssiR"_s : u"BohrAssiL"_s;
        m_c.define(button + u"Click"_s, [this, right] { BohrAssiClick(right); });
        m_c.on(ControlStore::Event::Click, button, button + u"Click"_s);
    }
    m_c.define(u"CopyLeftClick"_s, [this] { CopyLeftClick(); });
    m_c.on(ControlStore::Event::Click, u"CopyLeft"_s, u"CopyLeftClick"_s);
    m_c.define(u"CopyRightClick"_s, [this] { CopyRightClick(); });
    m_c.on(ControlStore::Event::Click, u"CopyRight"_s, u"CopyRightClick"_s);
    for (const Step step : {Step::Up, Step::Down, Step::Left, Step::Right, Step::Bigger, Step::Smaller}) {
        const QString action = ActionName(step);
        m_c.define(action + u"Execute"_s, [this, step] { StepDrill(step); });
        m_c.on(ControlStore::Event::Click, action, action + u"Execute"_s);
    }
    m_c.define(u"SucheFassungClick"_s, [this] { SucheFassungClick(); });
    m_c.on(ControlStore::Event::Click, u"SucheFassung"_s, u"SucheFassungClick"_s);
    // Nothing is marked at the start, so there is nothing to step; MarkClick enables these later.
    // Actions the control store does not have are passed over.
    for (const QString &action : Actions) {
        if (m_c.has(action))
            m_c.setEnabled(action, false);
    }
}

// Overwrites all six records of both lenses. Code that reads the tables has to call this first to
// see the latest edits.
void DrillHoles::ConvertDrillholes()
{
    for (Side side : {Side::R, Side::L}) {
        DrillHoleTable &table = side == Side::R ? m_state.R_Drillholes0 : m_state.L_Drillholes0;
        for (int hole = 1; hole <= 6; ++hole) {
            const auto v = [&](const QString &axis) { return StrToFloatSafe(m_c.text(Field(hole, side, axis))); };
            // Rows are numbered from 1, the table from 0.
            DrillHoleRecord &r = table[hole - 1];
            r.X = v(u"X"_s);
            r.Y = v(u"Y"_s);
            r.Diameter = v(u"DM"_s);
            r.X1 = v(u"X1"_s);
            r.Y1 = v(u"Y1"_s);
        }
    }
}

void DrillHoles::SlotClick(Side side, int hole)
{
    // Acts on the switch's present state, so it gives the same result however often it runs.
    // Writing 0.0 when off keeps a hidden end point from carrying an old slot into the tables.
    const bool on = m_c.checked(SlotSwitch(side, hole));
    for (const QString &axis : {u"X1"_s, u"Y1"_s}) {
        const QString field = Field(hole, side, axis);
        m_c.setVisible(field, on);
        if (!on)
            m_c.setText(field, u"0.0"_s);
    }
}

bool DrillHoles::anyMarked() const
{
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole) {
            if (m_c.checked(Mark(side, hole)))
                return true;
        }
    }
    return false;
}

void DrillHoles::MarkClick()
{
    // One mark on either lens is enough to enable the step actions; clearing the last one disables
    // them again.
    const bool marked = anyMarked();
    for (const QString &action : Actions) {
        if (m_c.has(action))
            m_c.setEnabled(action, marked);
    }
    m_entry.frame().Rechnen();
}

void DrillHoles::SucheFassungClick()
{
    const QString selected = m_entry.dialogs().FrameSearch();
    // A cancelled search leaves the chosen frame and its holes as they are.
    if (selected == u"CANCEL")
        return;
    m_c.setText(u"Fassungsliste"_s, selected);
    FassungslisteChange();
}

void DrillHoles::readEntry(const QDomElement &entry)
{
    for (Side side : {Side::R, Side::L}) {
        const QDomElement holes =
            FindNodeByAttribute(entry, u"drillHoles"_s, u"side"_s, side == Side::R ? u"RIGHT"_s : u"LEFT"_s);
        // A lens the entry does not describe keeps its present fields.
        if (holes.isNull())
            continue;
        const QList<QDomElement> rows = childElements(holes);
        // The page has six rows per lens; further holes in the entry are dropped.
        for (int i = 0; i < std::min<qsizetype>(rows.size(), 6); ++i) {
            const int n = i + 1;
            const QList<QDomElement> points = childElements(rows[i]);
            const auto value = [](const QDomElement &point, const QString &name) {
                // A decimal comma is turned into a point, so "2,5" is stored as "2.5".
                return CommaToPoint(GetNodeText(FindNodeByName(point, name)));
            };
            // The first point is the hole's centre, and its z carries the diameter.
            if (!points.isEmpty()) {
                m_c.setText(Field(n, side, u"X"_s), value(points[0], u"x"_s));
                m_c.setText(Field(n, side, u"Y"_s), value(points[0], u"y"_s));
                m_c.setText(Field(n, side, u"DM"_s), value(points[0], u"z"_s));
                // Each row starts as a round hole, which also empties an earlier slot end. A
                // second point then makes it a slot.
                m_c.setChecked(SlotSwitch(side, n), false);
            }
            if (points.size() > 1) {
                // The switch goes on before the end point is written, because its off state puts
                // 0.0 into those fields.
                m_c.setChecked(SlotSwitch(side, n), true);
                m_c.setText(Field(n, side, u"X1"_s), value(points[1], u"x"_s));
                m_c.setText(Field(n, side, u"Y1"_s), value(points[1], u"y"_s));
            }
        }
    }
}

void DrillHoles::FassungslisteChange()
{
    // read afresh each time: the shop may have put a new file in place
    if (FindDataFile(u"drillholes.xml"_s)) {
        QFile file(Init::DataFilePath);
        QDomDocument document;
        // The size test refuses an oversized file before anything is read, and the limit on read()
        // still bounds the memory should the file grow in between.
        if (file.open(QIODevice::ReadOnly) && file.size() <= MaxDatabaseBytes
            && ParseXmlSafely(file.read(MaxDatabaseBytes + 1), document, nullptr)) {
            const QDomElement root = document.documentElement();
            const QString frame = m_c.text(u"Fassungsliste"_s);
            // localName() is empty when the document was parsed without namespaces, so the plain
            // tag name is tried as well.
            if (root.localName() == u"drillHolesDB" || root.tagName() == u"drillHolesDB") {
                for (const QDomElement &entry : childElements(root)) {
                    // The name has to match exactly, including case. Where several entries share
                    // it, they are read in file order and a later one overwrites the rows it also
                    // has.
                    if (GetNodeText(FindNodeByName(entry, u"framename"_s)) == frame)
                        readEntry(entry);
                }
            }
        }
    }
    // Runs even when no file or entry was found, since the frame name itself has changed.
    m_entry.frame().Rechnen();
}

void DrillHoles::PaintBox1MouseDown(QPoint pixel, QSize size)
{
    // Has to be the scale the drawing was made with, or the click lands beside the hole the
    // operator sees.
    const double scale = FrameDrawingScale(m_state.OriginalGroesse, m_state.ShapeZoom, m_entry.context().ini);
    const auto click = MapDrillClick(pixel, size, scale, StrToFloatSafe(m_c.text(u"Edit1"_s)),
                                     StrToFloatSafe(m_c.text(u"Edit3"_s)), m_state.Flipsides);
    if (!click)
        return;
    // Chosen by the half of the drawing, not by the lens: with swapped sides the right button
    // stands over lens L.
    const QString assistant = click->rightHalf ? u"BohrAssiR"_s : u"BohrAssiL"_s;
    if (!m_c.enabled(assistant))
        return;
    const Side lens = click->lens;
    // The idle caption means selecting; any other caption means the assistant is waiting for a
    // point.
    if (m_c.text(assistant) != m_entry.tr(u"INPUT_BT15"_s)) {
        // placement: the highest marked hole of the lens moves to the click
        for (int hole = 6; hole >= 1; --hole) {
            if (!m_c.checked(Mark(lens, hole)))
                continue;
            m_c.setText(Field(hole, lens, u"X"_s), FloatToStrFixed(click->x, 6, 2));
            m_c.setText(Field(hole, lens, u"Y"_s), FloatToStrFixed(click->y, 6, 2));
            // A hole with no diameter gets 1.0 mm; an existing one is kept.
            if (StrToFloatSafe(m_c.text(Field(hole, lens, u"DM"_s))) == 0)
                m_c.setText(Field(hole, lens, u"DM"_s), u"1.0"_s);
            break;
        }
    } else {
        // selection: every hole the click lies in, rim included
        for (int hole = 1; hole <= 6; ++hole) {
            const auto v = [&](const QString &axis) { return StrToFloatSafe(m_c.text(Field(hole, lens, axis))); };
            // A hole at (5, 10) with diameter 2 is hit from (6, 10), as the distance 1 equals the
            // radius. Each hit toggles the mark, so a second click takes it off.
            if (std::hypot(click->x - v(u"X"_s), click->y - v(u"Y"_s)) <= v(u"DM"_s) / 2)
                m_c.setChecked(Mark(lens, hole), !m_c.checked(Mark(lens, hole)));
        }
    }
    m_entry.frame().Rechnen();
}

double DrillHoles::EdgeDistance(Side side, int hole)
{
    // Brings the tables up to date with the fields before measuring.
    ConvertDrillholes();
    ShapeTable &shape = side == Side::R ? m_state.Shape_R : m_state.Shape_L;
    // Rebuilt from the order's current record on each call. The result goes into the state's shape
    // for that side, so a call changes more than it returns.
    shape = TracerSideToShapeRecords(UnscrambleHex(m_state.CurrentOmaRecord.toLatin1()), 360,
                                     side == Side::R ? 'R' : 'L');
    return DrillHoleEdgeDistance(shape, side == Side::R ? m_state.R_Drillholes0 : m_state.L_Drillholes0,
                                 std::size_t(hole - 1));
}

void DrillHoles::DistanceClick(Side side, int hole)
{
    const double d = EdgeDistance(side, hole);
    MessageBox::show(MessageBox::Icon::Information, QString(),
                     m_entry.tr(u"INPUT_MSG28"_s) + FloatToStrFixed(d, 6, 2) + u" mm"_s, MessageBox::Ok);
}

QString DrillHoles::ActionName(Step step)
{
    return Actions[int(step)];
}

// Trace: an idle press waits for point 1, the following presses for 2, 3, 4 and 5, and the next
// one returns to the idle caption, clears marks 1 to 5 and restores the arrow cursor.
void DrillHoles::BohrAssiClick(bool rightButton)
{
    const QString button = rightButton ? u"BohrAssiR"_s : u"BohrAssiL"_s;
    // with the sides swapped each button works on the lens drawn in its half
    const Side own = rightButton != m_state.Flipsides ? Side::R : Side::L;
    const auto waitFor = [&](int point) {
        m_c.setText(button, m_entry.tr(u"INPUT_BT16"_s) + u' ' + QString::number(point));
        // The new mark is set before the others are cleared, so the lens is never without one
        // during the change. The sixth mark is left alone.
        m_c.setChecked(Mark(own, point), true);
        for (int hole = 1; hole <= 5; ++hole) {
            if (hole != point)
                m_c.setChecked(Mark(own, hole), false);
        }
        m_c.setCursor(u"PaintBox1"_s, Qt::CrossCursor);
    };
    // the caption's last character tells idle (no digit) from waiting
    const QString caption = m_c.text(button);
    if (caption.isEmpty() || !caption.back().isDigit() || caption.back().digitValue() == 0) {
        // Starting over ignores any marks already set; point 1 replaces them.
        waitFor(1);
        return;
    }
    // the point waited for is the first one marked on either lens, whatever
    // the caption's number says
    int current = 0;
    // With 2 and 4 marked, current is 2 and the assistant goes on to 3. With none marked it stays
    // 0 and neither branch below applies.
    for (int hole = 1; hole <= 5 && !current; ++hole) {
        if (m_c.checked(Mark(Side::L, hole)) || m_c.checked(Mark(Side::R, hole)))
            current = hole;
    }
    if (current >= 1 && current <= 4) {
        waitFor(current + 1);
    } else if (current == 5) {
        m_c.setText(button, m_entry.tr(u"INPUT_BT15"_s));
        for (int hole = 1; hole <= 5; ++hole)
            m_c.setChecked(Mark(own, hole), false);
        m_c.setCursor(u"PaintBox1"_s, Qt::ArrowCursor);
    }
    m_entry.frame().Rechnen();
}

// x runs in the drawing's direction on both lenses, so a hole at 12.5 on one belongs at -12.5 on
// the other; y and the diameter carry over unchanged. Marks are not copied.
void DrillHoles::copyHoles(Side from, Side to)
{
    const auto mirrored = [&](const QString &field) {
        return FloatToStrFixed(-StrToFloatSafe(m_c.text(field)), 5, 2);
    };
    for (int hole = 1; hole <= 6; ++hole) {
        const auto src = [&](const QString &axis) { return Field(hole, from, axis); };
        const auto dst = [&](const QString &axis) { return Field(hole, to, axis); };
        m_c.setText(dst(u"X"_s), mirrored(src(u"X"_s)));
        m_c.setText(dst(u"Y"_s), m_c.text(src(u"Y"_s)));
        m_c.setText(dst(u"DM"_s), m_c.text(src(u"DM"_s)));
        // the switch's own click shows or hides (and empties) the slot end
        m_c.setChecked(SlotSwitch(to, hole), m_c.checked(SlotSwitch(from, hole)));
        // The end point follows the switch: the other way round, a switch going off would wipe
        // what was just copied.
        m_c.setText(dst(u"X1"_s), mirrored(src(u"X1"_s)));
        m_c.setText(dst(u"Y1"_s), m_c.text(src(u"Y1"_s)));
    }
    m_entry.frame().Rechnen();
}

void DrillHoles::StepDrill(Step step)
{
    // the diameter steps every marked point, the sixth too: its mark alone
    // enables these actions
    if (!anyMarked())
        return;
    // Sorts the six steps into size, vertical and horizontal, which decides the field changed
    // below.
    const bool resize = step == Step::Bigger || step == Step::Smaller;
    const bool vertical = step == Step::Up || step == Step::Down;
    double amount = step == Step::Up || step == Step::Right || step == Step::Bigger ? 0.1 : -0.1;
    // x runs the other way in a drawing with swapped sides
    if ((step == Step::Left || step == Step::Right) && m_state.Flipsides)
        amount = -amount;
    const QString axis = resize ? u"DM"_s : vertical ? u"Y"_s : u"X"_s;
    const auto move = [&](const QString &field) {
        // Writing back two decimals drops the tiny error of adding 0.1, so repeated steps do not
        // drift.
        m_c.setText(field, FloatToStrFixed(StrToFloatSafe(m_c.text(field)) + amount, 6, 2));
    };
    for (Side side : {Side::R, Side::L}) {
        for (int hole = 1; hole <= 6; ++hole) {
            if (!m_c.checked(Mark(side, hole)))
                continue;
            const QString field = Field(hole, side, axis);
            move(field);
            // Only the diameter is held at 0; coordinates may go negative.
            if (step == Step::Smaller && StrToFloatSafe(m_c.text(field)) < 0)
                m_c.setText(field, u"0.0"_s);
            // A slot's end moves with its start, so length and direction stay: X 5.0 and X1 8.0
            // become 5.1 and 8.1. The diameter has no second field.
            if (!resize && m_c.checked(SlotSwitch(side, hole)))
                move(Field(hole, side, axis + u'1'));
        }
    }
    m_entry.frame().Rechnen();
}
