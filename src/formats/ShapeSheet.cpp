/*
 * Writes the page as one growing QByteArray of PostScript lines, so the order of the calls is the
 * order of painting. Mm values are multiplied by 100 before they become page coordinates.
 * ShapeSheetToPostScript puts out the header texts, works out the centres of both sides as Marks
 * and hands them to drawSide. Font and line width stay in force from one line to the next, so a
 * helper draws with whatever its caller set last.
 */
#include "ShapeSheet.h"

#include "Clock.h"
#include "Helpers.h"
#include "PostScriptSheet.h"

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

QString N(double value)
{
    return FloatToStrFixed(value, 9, 0);
}

QString F(double value, int width)
{
    return FloatToStrFixed(value, width, 2);
}

// Follows the floating-point rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives
// 4.
double roundEven(double value)
{
    return std::nearbyint(value);
}

// Looks at the same first 361 entries that drawSide draws; an unused entry has radius -1 and
// doesn't count.
bool hasPoints(const ShapeTable &shape)
{
    for (std::size_t i = 0; i < std::min<std::size_t>(361, shape.size()); ++i) {
        if (shape[i].Radius > 0)
            return true;
    }
    return false;
}

void headerSide(QByteArray &ps, const QString &letter, const ShapeSheetSide &s, int diameter, double y)
{
    AppendPSLine(ps, u"2000 "_s + QString::number(int(y)) + u" moveto"_s);
    AppendPSLine(ps, u"(Seite "_s + letter + u"    "_s + PSEscapeText(s.text) + u" "_s + QString::number(diameter) +
                         u" mm) show"_s);
    AppendPSLine(ps, u"2000 "_s + QString::number(int(y - 500)) + u" moveto"_s);
    AppendPSLine(ps, u"(           PD               : "_s + F(s.PD, 5) + u" mm) show"_s);
    AppendPSLine(ps, u"2000 "_s + QString::number(int(y - 1000)) + u" moveto"_s);
    AppendPSLine(ps, u"(           "_s + PSEscapeText(u"Höhe"_s) + u"             : "_s + F(s.H, 5) + u" mm) show"_s);
    AppendPSLine(ps, u"2000 "_s + QString::number(int(y - 1500)) + u" moveto"_s);
    AppendPSLine(ps, u"(           minimal ben. DM  : "_s + F(s.minimalDiameter, 5) + u" mm) show"_s);
}

// The path starts at the centre, so arc first joins the centre to the rim at 0 degrees, and the
// circle is drawn with a radius line in it.
void circle(QByteArray &ps, double x, double y, double radius)
{
    AppendPSLine(ps, u"newpath [] 0 setdash "_s);
    AppendPSLine(ps, N(x) + u" "_s + N(y) + u" moveto"_s);
    AppendPSLine(ps, N(x) + u" "_s + N(y) + u" "_s + N(radius) + u" 0 360 arc closepath"_s);
    AppendPSLine(ps, u"stroke"_s);
}

struct Marks
{
    double cx, cy; // box centre
    double bx, by; // blank centre
    double px, py; // pupil
};

void drawSide(QByteArray &ps, const ShapeSheetInput &in, const ShapeSheetSide &s, const Marks &m, int diameter)
{
    // Hides the function F within drawSide; here F is the factor 1 or -1 for horizontal offsets.
    const double F = in.mirror;
    // The vertical semi-axis is 5 mm shorter than the horizontal one: 70 mm ordered gives 30 / 35,
    // about 0.857. The ratio of the ordered blank also shapes the minimal one. The diameter must
    // not be 0 here, which the caller ensures.
    const double ratio = in.elliptical ? (diameter / 2.0 - 5) / (diameter / 2.0) : 1.0;

    AppendPSLine(ps, u"newpath [200 200] 0 setdash"_s);
    // Starts at the lower left corner and goes round with relative lines. The box is symmetrical
    // about its centre, so it needs no mirror factor.
    AppendPSLine(ps, N(m.cx - roundEven(in.A * 100 / 2)) + u" "_s + N(m.cy - roundEven(in.B * 100 / 2)) + u" moveto"_s);
    AppendPSLine(ps, N(in.A * 100) + u" 0 rlineto"_s);
    AppendPSLine(ps, u"0 "_s + N(in.B * 100) + u" rlineto"_s);
    AppendPSLine(ps, N(-in.A * 100) + u" 0 rlineto"_s);
    AppendPSLine(ps, u"0 "_s + N(-in.B * 100) + u" rlineto"_s);
    AppendPSLine(ps, u"closepath"_s);
    AppendPSLine(ps, u"stroke"_s);

    const auto blank = [&](const QString &dash, double d) {
        AppendPSLine(ps, u"newpath "_s + dash + u" 0 setdash"_s);
        AppendPSLine(ps, N(m.bx) + u" "_s + N(m.by) + u" "_s + N(d / 2 * 100) + u" "_s + N(d / 2 * ratio * 100) +
                             u" 0 360 Ellipse closepath"_s);
        AppendPSLine(ps, u"stroke"_s);
    };
    blank(u"[400 100]"_s, diameter);
    blank(u"[100 100]"_s, s.minimalDiameter);

    AppendPSLine(ps, u"newpath [] 0 setdash"_s);
    // The mark is a 4 mm horizontal line with a 2 mm stroke rising from its middle. Since stroke
    // clears the path, the second part can begin with a plain moveto.
    AppendPSLine(ps, N(m.px - 200) + u" "_s + N(m.py) + u" moveto"_s);
    AppendPSLine(ps, N(m.px + 200) + u" "_s + N(m.py) + u" lineto"_s);
    AppendPSLine(ps, u"stroke"_s);
    AppendPSLine(ps, N(m.px) + u" "_s + N(m.py) + u" moveto"_s);
    AppendPSLine(ps, N(m.px) + u" "_s + N(m.py + 200) + u" lineto"_s);
    AppendPSLine(ps, u"stroke"_s);

    // the outline; a path begins at its first point with a radius
    bool begun = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(361, s.shape.size()); ++i) {
        const TShapeRecord &p = s.shape[i];
        // Entries left out make no gap: the line runs straight from the last point drawn to the
        // next one.
        if (!(p.Radius > 0))
            continue;
        const double theta = p.Angle * std::numbers::pi / 180.0;
        // The cosine is subtracted, so with mirror 1 angle 0 lies to the left of the box centre,
        // on both sides alike: radius 25 about 13400 gives x 10900. Hole offsets below are added
        // instead, as their x is measured the other way.
        const double x = m.cx - roundEven(std::cos(theta) * p.Radius * 100 * F);
        const double y = m.cy + roundEven(std::sin(theta) * p.Radius * 100);
        if (!begun) {
            AppendPSLine(ps, u"newpath [] 0 setdash"_s);
            AppendPSLine(ps, N(x) + u" "_s + N(y) + u" moveto"_s);
            begun = true;
        } else {
            AppendPSLine(ps, N(x) + u" "_s + N(y) + u" lineto"_s);
        }
    }
    // For a side without points the path is still empty here, and closepath and stroke then paint
    // nothing.
    AppendPSLine(ps, u"closepath"_s);
    AppendPSLine(ps, u"stroke"_s);

    for (const DrillHoleRecord &h : s.holes) {
        // An X of exactly 0 marks an unused entry, whatever Y holds.
        if (h.X == 0 || h.Diameter == 0)
            continue;
        const double x1 = m.cx + roundEven(h.X * 100 * F);
        const double y1 = m.cy + roundEven(h.Y * 100);
        circle(ps, x1, y1, h.Diameter * 100 / 2);
        // A slot is drawn as a circle at each end and a line between the two centres.
        if (h.X1 != 0) {
            const double x2 = m.cx + roundEven(h.X1 * 100 * F);
            const double y2 = m.cy + roundEven(h.Y1 * 100);
            circle(ps, x2, y2, h.Diameter * 100 / 2);
            AppendPSLine(ps, u"newpath "_s);
            AppendPSLine(ps, N(x1) + u" "_s + N(y1) + u" moveto"_s);
            AppendPSLine(ps, N(x2) + u" "_s + N(y2) + u" lineto"_s);
            AppendPSLine(ps, u"stroke"_s);
        }
    }
}

} // namespace

QByteArray ShapeSheetToPostScript(const ShapeSheetInput &in)
{
    QByteArray ps;
    if (!hasPoints(in.right.shape) && !hasPoints(in.left.shape)) {
        AppendPSLine(ps, u"showpage"_s);
        return ps;
    }
    // The replacement for 0 also keeps drawSide from dividing by zero.
    const int rightDiameter = in.right.orderedDiameter == 0 ? 99 : in.right.orderedDiameter;
    const int leftDiameter = in.left.orderedDiameter == 0 ? 99 : in.left.orderedDiameter;

    AppendPSPrologAndPage(ps, u"OMA File"_s);

    // Read once, so that date and time come from the same moment.
    const QDateTime now = Clock::now();
    AppendPSLine(ps, u"2000 24500 moveto"_s);
    AppendPSLine(ps, u"(Druckdatum          : "_s + IntToStrZero(now.date().day(), 2) + u"."_s +
                         IntToStrZero(now.date().month(), 2) + u"."_s + IntToStrZero(now.date().year(), 4) + u" "_s +
                         IntToStrZero(now.time().hour(), 2) + u":"_s + IntToStrZero(now.time().minute(), 2) +
                         u") show"_s);
    AppendPSLine(ps, u"2000 24000 moveto"_s);
    AppendPSLine(ps, u"(Kommission/Kundennr : "_s + PSEscapeText(in.commission) + u") show"_s);
    AppendPSLine(ps, u"2000 23500 moveto"_s);
    AppendPSLine(ps, u"(Bemerkung           : "_s + PSEscapeText(in.remark) + u") show"_s);
    // escaped like every other text: a parenthesis must not end the string
    AppendPSLine(ps, u"2000 23000 moveto"_s);
    AppendPSLine(ps, u"(Fassungstyp         : "_s + PSEscapeText(in.frameType) + u") show"_s);
    AppendPSLine(ps, u"2000 22250 moveto"_s);
    AppendPSLine(ps, u"(Boxing              : Breite: "_s + F(in.A, 4) + u" mm   "_s + PSEscapeText(u"Höhe"_s) + u": "_s +
                         F(in.B, 4) + u" mm   Steg: "_s + F(in.DBL, 4) + u" mm) show"_s);
    headerSide(ps, u"R"_s, in.right, rightDiameter, 21500);
    headerSide(ps, u"L"_s, in.left, leftDiameter, 19000);
    AppendPSLine(ps, u"stroke"_s);

    AppendPSLine(ps, u"15 setlinewidth"_s);
    AppendPSLine(ps, u"/Times-Roman-German findfont 800 scalefont setfont"_s);
    AppendPSLine(ps, u"2000 26000 moveto"_s);
    AppendPSLine(ps, u"("_s + PSEscapeText(in.title) + u") show"_s);
    AppendPSLine(ps, u"5 setlinewidth"_s);
    AppendPSLine(ps, u"15 setlinewidth"_s);
    // The letters change places under the same mirror value that moves the drawings, so each stays
    // on the half of its side.
    const bool swapped = in.mirror == -1;
    AppendPSLine(ps, swapped ? u"2000 13500 moveto"_s : u"18000 13500 moveto"_s);
    AppendPSLine(ps, u"(R) show"_s);
    AppendPSLine(ps, swapped ? u"18000 13500 moveto"_s : u"2000 13500 moveto"_s);
    AppendPSLine(ps, u"(L) show"_s);
    AppendPSLine(ps, u"5 setlinewidth"_s);
    // The width for all lines of both drawings, as drawSide sets none itself.
    AppendPSLine(ps, u"2 setlinewidth"_s);
    AppendPSLine(ps, u"/Times-Roman-German findfont 200 scalefont setfont"_s);
    AppendPSLine(ps, u"1700 1200 moveto"_s);
    AppendPSLine(ps, u"(Created by Quarvex 3 TQVTrace ActiveX) show"_s);

    const double F = in.mirror;
    const double half = std::trunc(in.B / 2 * 100);
    // Offsets run from the page point (10000, 11000), midway between the boxes. With A 50, B 30,
    // DBL 18 and mirror 1 the box centre is at 10000 + 3400 = 13400. Heights count from the lower
    // box edge: H 17 puts the pupil at 11000 - 1500 + 1700 = 11200. The decentration moves only
    // the blank centre, outwards by geoDecX and down by geoDecY.
    const Marks right{10000 + std::trunc((in.DBL / 2 + in.A / 2) * 100 * F),
                      11000,
                      10000 + std::trunc((in.right.PD + in.geoDecX) * 100) * F,
                      11000 - half + std::trunc((in.right.H - in.geoDecY) * 100),
                      10000 + std::trunc(in.right.PD * 100) * F,
                      11000 - half + std::trunc(in.right.H * 100)};
    // The same distances with the opposite sign in x; the heights are worked out alike.
    const Marks left{10000 - std::trunc((in.DBL / 2 + in.A / 2) * 100 * F),
                     11000,
                     10000 - std::trunc((in.left.PD + in.geoDecX) * 100) * F,
                     11000 - half + std::trunc((in.left.H - in.geoDecY) * 100),
                     10000 - std::trunc(in.left.PD * 100) * F,
                     11000 - half + std::trunc(in.left.H * 100)};
    drawSide(ps, in, in.right, right, rightDiameter);
    drawSide(ps, in, in.left, left, leftDiameter);
    AppendPSLine(ps, u"showpage"_s);
    return ps;
}
