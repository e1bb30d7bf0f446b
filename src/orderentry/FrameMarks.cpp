/*
 * Draws the drill holes, the engraving direction and the marks of progressive lenses onto the
 * frame drawing, and reads hole data, engraving angle and progression length from the form's
 * controls. The drawing runs from the holes to the progression circle, and later marks cover
 * earlier ones. Pen and brush settings carry over from one step to the next, so moving a step can
 * change how others look. A value of 0 means "not given": it drops the engraving line, or ends the
 * drawing where the remaining marks depend on it.
 */
#include "FrameMarks.h"

#include "ControlNames.h"
#include "ControlStore.h"
#include "FormInventory.h"
#include "FramePageDrawing.h"
#include "Helpers.h"
#include "IndividualTabInventory.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Orange(255, 128, 0);
const QColor Grey(128, 128, 128);

// Changes a copy of the current pen, so its width and line style stay as they were.
void penColour(QPainter &p, const QColor &colour)
{
    QPen pen = p.pen();
    pen.setColor(colour);
    p.setPen(pen);
}

void penStyle(QPainter &p, Qt::PenStyle style)
{
    QPen pen = p.pen();
    pen.setStyle(style);
    p.setPen(pen);
}

void circle(QPainter &p, QPoint centre, int r)
{
    p.drawEllipse(centre, r, r);
}

// An arc of the circle of radius r, angles in degrees counterclockwise
// from three o'clock as the screen shows them.
void arc(QPainter &p, QPoint centre, int r, double start, double span)
{
    // QPainter counts arc angles in sixteenths of a degree: a half circle of 180 degrees is passed
    // as 2880.
    p.drawArc(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r), int(std::lround(start * 16)),
              int(std::lround(span * 16)));
}

double degrees(double dx, double dyDown)
{
    return std::atan2(-dyDown, dx) * 180 / std::numbers::pi;
}

void holes(QPainter &p, const FramePixelMap &map, const FrameMarksSide &side)
{
    const auto at = [&](double x, double y) {
        // Hole positions are offsets from the box centre with Y upward, so the vertical part is
        // negated for the screen.
        return side.boxCentre + QPoint(map.across(x), -map.up(y));
    };
    for (const FrameHole &hole : side.holes) {
        if (hole.x == 0 || hole.dm == 0)
            continue;
        const int r = map.length(hole.dm / 2);
        // A second X other than 0 makes the hole a slot: a circle at each end, joined by a line as
        // wide as the hole.
        if (hole.x1 != 0) {
            penColour(p, hole.marked ? Orange : Red);
            circle(p, at(hole.x, hole.y), r);
            circle(p, at(hole.x1, hole.y1), r);
            QPen wide = p.pen();
            wide.setWidth(map.length(hole.dm));
            wide.setCapStyle(Qt::RoundCap);
            const QPen thin = p.pen();
            // The wide, round-capped pen is for this one line only. Left in place, it would
            // thicken the circles of the next hole.
            p.setPen(wide);
            p.drawLine(at(hole.x, hole.y), at(hole.x1, hole.y1));
            p.setPen(thin);
        } else {
            penColour(p, hole.marked ? Orange : Blue);
            circle(p, at(hole.x, hole.y), r);
        }
    }
    penColour(p, Black);
}

void label(QPainter &p, QPoint topLeft, int height, int value)
{
    // Drawing text needs a QGuiApplication, and a pixel size must be above 0. Where either is
    // lacking the number is left out and the rest of the drawing goes on.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || height <= 0)
        return;
    QFont font = p.font();
    font.setPixelSize(height);
    p.setFont(font);
    p.drawText(QRect(topLeft, QSize(10 * height, 2 * height)), Qt::AlignLeft | Qt::AlignTop,
               QString::number(value));
}

} // namespace

void DrawFrameMarks(QPainter &p, const FramePixelMap &map, const FrameMarksInput &in)
{
    const double s = map.scale(), g = map.sign();
    penStyle(p, Qt::SolidLine);
    p.setBrush(White);
    for (const FrameMarksSide *side : {&in.right, &in.left}) {
        if (side->inUse)
            holes(p, map, *side);
    }

    if (in.engravingAngle != 0) {
        penColour(p, Blue);
        penStyle(p, Qt::DotLine);
        // The line is 60 mm long and starts at the box centre; the left lens gets it mirrored. At
        // 45 degrees, with a scale of 4 and a sign of 1, both parts are 169.7 and become 169.
        const double a = in.engravingAngle * std::numbers::pi / 180;
        // cut toward zero, not rounded
        const int dx = int(std::trunc(std::cos(a) * 60 * s * g));
        const int dy = int(std::trunc(std::sin(a) * 60 * s));
        if (in.right.inUse)
            p.drawLine(in.right.boxCentre, in.right.boxCentre + QPoint(dx, -dy));
        if (in.left.inUse)
            p.drawLine(in.left.boxCentre, in.left.boxCentre + QPoint(-dx, -dy));
    }

    if (!in.progressive)
        return;
    const FrameMarksSide *sides[] = {&in.right, &in.left};
    if (in.showMarks) {
        penColour(p, Grey);
        const int r = map.length(4.5), side = map.length(2.5);
        for (const FrameMarksSide *lens : sides) {
            // Subtracting moves the centre up on the screen, so a positive diffCross lies above
            // the pupil.
            const QPoint centre(lens->pupil.x(), lens->pupil.y() - map.length(in.diffCross));
            const double from = degrees(side, r), to = degrees(-side, r);
            // counterclockwise from the lower right over the top to the lower left
            double span = to - from;
            // The ends lie at about -60.9 and -119.1 degrees, a difference of -58.1. Adding 360
            // gives the long way round, 301.9 degrees, which leaves the gap at the bottom.
            if (span <= 0)
                span += 360;
            p.setBrush(Qt::NoBrush);
            arc(p, centre, r, from, span);
        }
    }
    // The progression circle further down needs the inset too, so a missing near value drops it
    // along with the near marks.
    if (in.inset == 0 || in.nearMin == 0 || in.nearMax == 0)
        return;
    const int r = map.length(3.5), font = map.length(1.5);
    const auto nearAxis = [&](const FrameMarksSide *lens) {
        // The inset moves the axis of the two lenses in opposite directions, toward each other
        // when g is positive.
        const int inset = DrawingRound(in.inset * s * g);
        return lens == &in.right ? lens->pupil.x() - inset : lens->pupil.x() + inset;
    };
    p.setBrush(Qt::NoBrush);
    for (const FrameMarksSide *lens : sides) {
        const int x = nearAxis(lens);
        const int y1 = lens->pupil.y() + map.length(in.nearMin);
        // The upper half circle closes the near zone at its top and the lower one at its bottom.
        // Both distances count downward from the pupil.
        arc(p, {x, y1}, r, 0, 180);
        label(p, {x - map.length(1), y1 - map.length(1.5)}, font, DrawingRound(in.nearMin));
        const int y2 = lens->pupil.y() + map.length(in.nearMax);
        arc(p, {x, y2}, r, 180, 180);
        label(p, {x - map.length(1), y2 + map.length(0.5)}, font, DrawingRound(in.nearMax));
    }
    const int tick = map.length(2.5);
    // One tick per whole millimetre, both ends included: 14 to 18 gives five. If the minimum lies
    // above the maximum, none is drawn.
    for (int k = DrawingRound(in.nearMin); k <= DrawingRound(in.nearMax); ++k) {
        for (const FrameMarksSide *lens : sides) {
            const int x = nearAxis(lens), y = lens->pupil.y() + map.length(k);
            p.drawLine(x - tick, y, x + tick, y);
        }
    }

    if (in.progressionLength == 0)
        return;
    penColour(p, Red);
    // The ticks are already drawn, so the white brush covers those under the circle, while the
    // open circle lets them show through.
    if (in.nearType != 0)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(White);
    const int cross = map.length(0.5);
    for (const FrameMarksSide *lens : sides) {
        const QPoint c(nearAxis(lens), lens->pupil.y() + map.length(in.progressionLength));
        circle(p, c, r);
        p.drawLine(c.x() - cross, c.y(), c.x() + cross, c.y());
        p.drawLine(c.x(), c.y() - cross, c.x(), c.y() + cross);
    }
}

std::array<FrameHole, 6> ReadFrameHoles(const ControlStore &c, bool right)
{
    std::array<FrameHole, 6> holes;
    const Side side = right ? Side::R : Side::L;
    for (int n = 1; n <= 6; ++n) {
        const QStringList f = FormInventory::DrillFields(n, side); // X, Y, X1, Y1, DM
        const auto v = [&](int i) { return StrToFloatSafe(c.text(f[i])); };
        // The diameter is the fifth form field but the third value of a hole, which explains the
        // index order 0, 1, 4, 2, 3.
        holes[n - 1] = {v(0), v(1), v(4), v(2), v(3), c.checked(u"Mark"_s + sideLetter(side) + QString::number(n))};
    }
    return holes;
}

namespace {

bool sheetShown(const ControlStore &c, Side side, int sheet)
{
    const QString pages = IndividualTabs::PageControlName(side);
    // The existence test comes first, so the other two are not asked about a page control that is
    // absent.
    return c.has(pages) && c.visible(pages) && c.activePage(pages) == SheetName(side, sheet);
}

} // namespace

double ReadEngravingAngle(const ControlStore &c)
{
    double angle = 0;
    for (int sheet : {7, 8}) {
        // Either side's active sheet is enough, but the angle is read from the right side's
        // control. If both sheets qualify, 8 overrides 7. Without a match the result is 0 and no
        // line is drawn.
        if (sheetShown(c, Side::R, sheet) || sheetShown(c, Side::L, sheet))
            angle = StrToFloatSafe(c.text(ControlName(Side::R, u"GravAng"_s, sheet)));
    }
    return angle;
}

// Three sources are read in turn, and each later find overwrites the earlier one: the field of the
// active sheet, the Zu texts, then the Glascode text. Within each source the left side comes after
// the right and so wins. A sheet value of 15 with "Short" in the Glascode text thus gives 14.
double ReadProgressionLength(const ControlStore &c)
{
    double pl = 0;
    for (Side side : {Side::R, Side::L}) {
        for (int sheet : {3, 5, 11, 12, 13, 19, 24, 29}) {
            if (sheetShown(c, side, sheet))
                pl = StrToFloatSafe(c.text(ControlName(side, u"H"_s, sheet)));
        }
        const QString s = sideLetter(side);
        // Sheet 99 counts only while its PL panel is visible too, so a value in a hidden panel is
        // ignored.
        if (sheetShown(c, side, 99) && c.visible(u"PA_"_s + s + u"_PL_99"_s))
            pl = StrToFloatSafe(c.text(u"ED_"_s + s + u"_PL_99"_s));
    }
    for (Side side : {Side::R, Side::L}) {
        for (int slot = 1; slot <= 6; ++slot) {
            QString name = c.text(ControlName(side, u"Zu"_s + QString::number(slot)));
            // The blank after PL is required. "PL 14 mm" is reduced to 14 before it is converted.
            if (!name.contains(u"PL "_s))
                continue;
            name.remove(u"PL"_s);
            name.remove(u"mm"_s);
            pl = StrToFloatSafe(name.trimmed());
        }
    }
    for (Side side : {Side::R, Side::L}) {
        const QString name = c.text(ControlName(side, u"Glascode"_s));
        // The tests are not exclusive and the last match counts: a text with both "Reg" and
        // "Short" gives 14. Upper and lower case matter.
        if (name.contains(u"Regular"_s) || name.contains(u"Reg"_s))
            pl = 18;
        if (name.contains(u"Medium"_s) || name.contains(u"Med"_s))
            pl = 16;
        if (name.contains(u"Short"_s) || name.contains(u"Sho"_s))
            pl = 14;
    }
    return pl;
}
