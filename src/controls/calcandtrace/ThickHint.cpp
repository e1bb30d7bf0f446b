/*
 * Turns a pointer position in pixels into the thickness caption for the lens under it.
 * ThicknessHintAt() picks the side, finds that lens's centre in pixels, converts the pointer to an
 * angle and a radius in mm, and rounds these to a grid point for the interpolation.
 * DrillHoleAtPoint() then tests the unrounded position, and a hit replaces the grid caption.
 * Nothing is kept between calls.
 */
#include "ThickHint.h"

#include "Helpers.h"
#include "Thickness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {
constexpr double DegToRad = std::numbers::pi / 180.0;
}

// The x axis runs against angle 0, hence the minus: a = 180, r = 10 gives px = 10. An entry with
// diameter 0 can't match, as py would have to be both above and not above Y.
int DrillHoleAtPoint(const DrillHoleTable &holes, double a, double r)
{
    const double px = -r * std::cos(a * DegToRad);
    const double py = r * std::sin(a * DegToRad);
    int result = -1;
    for (int i = 0; i < 5; ++i) {
        const DrillHoleRecord &hole = holes[std::size_t(i)];
        const double h = hole.Diameter / 2;
        if (hole.X - h <= px && px <= hole.X + h && hole.Y - h < py && py <= hole.Y + h)
            result = i;
    }
    return result;
}

ThickHintAt ThicknessHintAt(const ThickHintInput &in, int x, int y)
{
    ThickHintAt hint;
    const int s = in.mirrored ? -1 : 1;
    const double Z = in.zoom;
    const bool leftHalf = x < in.W / 2;
    // Unmirrored, the right lens lies in the right half: x = 500 of W = 772 gives R. Mirroring
    // swaps the halves.
    const bool right = leftHalf == in.mirrored;
    hint.side = right ? u'R' : u'L';

    // each side's own offsets decide which centre the grid belongs to
    const CentreOffsets &o = right ? in.right : in.left;
    const double PD = right ? in.rightPD : in.leftPD;
    const double h = right ? in.rightH : in.leftH;
    const int g = right ? 1 : -1;
    // The box is centred vertically and heights count up from its lower edge. With H = 463, B = 40
    // and zoom 2, yb = 231 + 40 = 271; a height of 22 then puts cy at 271 - 44 = 227.
    const int yb = in.H / 2 + TruncToInt(in.B / 2 * Z);
    int cx, cy;
    if (in.optimized && (o.FCOCIN != 0 || o.FCOCUP != 0)) {
        cx = in.W / 2 + g * TruncToInt((PD + o.FCOCIN) * Z) * s;
        cy = yb - TruncToInt((h - o.FCOCUP - o.BCSGUP) * Z);
    } else {
        cx = in.W / 2 + g * TruncToInt((PD + o.BCSGIN) * Z) * s;
        cy = yb - TruncToInt((h - o.BCSGUP) * Z);
    }

    // Multiplying by s undoes the mirroring, so angles mean the same in both views; dy is positive
    // upwards although pixel rows count downwards.
    const double dx = double(cx - x) * s;
    const double dy = double(cy - y);
    double dist = std::sqrt(dx * dx + dy * dy);
    // On the centre itself this avoids dividing by zero; the angle becomes 0.
    if (dist == 0)
        dist = 1;
    // The arcsine covers -90 to 90 only, so the two steps below unfold it: dx = -3, dy = -4 gives
    // -53.1, then 233.1; dx = 3, dy = -4 gives -53.1, then 306.9.
    double a = std::asin(std::clamp(dy / dist, -1.0, 1.0)) / DegToRad;
    if (dx < 0)
        a = 180 - a;
    if (a < 0)
        a += 360;
    hint.angle = a;
    hint.radius = dist / Z;
    // Nearest 5 mm step: a radius of 21.7 mm is 43.4 mm across, 8.68 steps, so 45.
    hint.diameter = RoundHalfEven(2 * hint.radius / 5) * 5;
    hint.gridAngle = RoundHalfEven(a / 10) * 10;
    // An angle of 357 rounds to 360, which is the same direction as 0.
    if (hint.gridAngle == 360)
        hint.gridAngle = 0;
    const double t = InterpolateThickGrid(in.grid, hint.side, hint.diameter, hint.gridAngle);
    const DrillHoleTable &holes = right ? in.rightHoles : in.leftHoles;
    hint.hole = DrillHoleAtPoint(holes, a, hint.radius);
    if (hint.hole == -1) {
        hint.caption = u"Ø "_s + QString::number(hint.diameter) + u" mm / "_s + QString::number(hint.gridAngle) +
                       u" ° : "_s + FloatToStrFixed(t, 5, 2) + u" mm"_s;
    } else {
        hint.caption = (in.german ? u"Bohrloch : "_s : u"drill hole : "_s) +
                       FloatToStrFixed(holes[std::size_t(hint.hole)].Thickness, 5, 2) + u" mm"_s;
    }
    return hint;
}

} // namespace calcandtrace
