/*
 * Sorts, mirrors and resamples tables of polar points with angles in degrees. The two resamplers
 * expect ascending angles and close the turn by pairing the last entry with the first; the mirror
 * functions sort again because 180 - a reverses the order. One resampler interpolates the radius
 * itself, the other moves along the straight chord, which gives smaller radii between distant
 * points.
 */
#include "PolarShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// 30 becomes 150; 200 becomes -20 and then 340.
double mirroredAngle(double angle)
{
    const double a = 180.0 - angle;
    return a < 0 ? a + 360.0 : a;
}

} // namespace

void SortShapeByAngle(std::span<TShapeRecord> table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[j].Angle < table[i].Angle)
                std::swap(table[i], table[j]);
}

ShapeTable ResampleShape1000(std::span<const TShapeRecord> table)
{
    ShapeTable out;
    const std::size_t m = table.size();
    if (m == 0)
        return out;
    out.reserve(1000);
    for (int k = 0; k < 1000; ++k) {
        const double a = 360.0 * k / 1000.0;
        std::size_t u = m;
        std::size_t l = m;
        for (std::size_t j = 0; j < m; ++j)
            if (table[j].Angle == a)
                u = l = j;
        if (u == m) {
            for (std::size_t j = 0; j < m; ++j)
                if (table[j].Angle >= a) {
                    u = j;
                    break;
                }
            // An angle before the first or behind the last entry lies between the last entry and
            // the first, across 0 degrees. With entries at 350 and 10 and a = 0, au becomes 370
            // and d 10, so the radius is taken halfway.
            if (u == m || u == 0) {
                u = 0;
                l = m - 1;
            } else {
                l = u - 1;
            }
        }
        const double rl = table[l].Radius;
        const double al = table[l].Angle;
        double au = table[u].Angle;
        if (au < al)
            au += 360.0;
        double d = a - al;
        if (d < 0)
            d += 360.0;
        double r = rl;
        if (u != l && au != al)
            r = rl + d / (au - al) * (table[u].Radius - rl);
        out.push_back({ r, a });
    }
    return out;
}

ShapeTable MirrorShapeInto(std::span<const TShapeRecord> source)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i].Radius != -1.0)
            used = i + 1;
    ShapeTable out(used);
    for (std::size_t i = 0; i < used; ++i)
        if (source[i].Radius != -1.0)
            out[i] = { source[i].Radius, mirroredAngle(source[i].Angle) };
    SortShapeByAngle(out);
    return out;
}

void MirrorShapeAngles(std::span<TShapeRecord> table)
{
    for (TShapeRecord &p : table)
        p.Angle = mirroredAngle(p.Angle);
    SortShapeByAngle(table);
}

void ResampleShapeChord(std::span<TShapeRecord> table)
{
    // The result is built in a table of its own, since the new points are computed from the old
    // entries.
    const ShapeTable out = ResampleShapeChord(std::span<const TShapeRecord>(table), table.size());
    std::copy(out.begin(), out.end(), table.begin());
}

double PolarAngle(double x, double y)
{
    const double r = std::hypot(x, y);
    if (!(r > 0))
        return 0.0;
    // Rounding could push y / r just past 1, where asin has no value. asin covers -90 to 90 only,
    // so the signs of x and y choose the quadrant: (-1, 1) gives 45, then 135; (1, -1) gives -45,
    // then 315.
    double a = std::asin(std::clamp(y / r, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (x < 0)
        a = 180.0 - a;
    else if (y < 0)
        a += 360.0;
    return a;
}

ShapeTable ResampleShapeChord(std::span<const TShapeRecord> source, std::size_t count)
{
    ShapeTable table(count);
    const std::size_t m = source.size();
    if (m == 0)
        return table;
    constexpr double toRad = std::numbers::pi / 180.0;
    for (std::size_t k = 0; k < count; ++k) {
        const double a = 360.0 * double(k) / double(count);
        std::size_t j = 0;
        while (j < m && !(source[j].Angle >= a))
            ++j;
        TShapeRecord p;
        TShapeRecord c;
        double angleP;
        double angleC;
        if (j == m) {
            p = source[m - 1];
            c = source[0];
            angleP = p.Angle;
            angleC = 360.0;
        } else if (j == 0) {
            // the neighbour below the first entry is the last one, one turn back
            p = source[m - 1];
            c = source[0];
            angleP = p.Angle - 360.0;
            angleC = c.Angle;
        } else {
            p = source[j - 1];
            c = source[j];
            angleP = p.Angle;
            angleC = c.Angle;
        }
        // t is the share of the angle step and is applied to x and y. Between radius 100 at 0 and
        // 100 at 90 degrees, a = 45 gives the point (50, 50) and radius 70.71. Two neighbours of
        // equal angle yield the second one.
        const double t = angleC != angleP ? (a - angleP) / (angleC - angleP) : 1.0;
        const double px = p.Radius * std::cos(p.Angle * toRad);
        const double py = p.Radius * std::sin(p.Angle * toRad);
        const double cx = c.Radius * std::cos(c.Angle * toRad);
        const double cy = c.Radius * std::sin(c.Angle * toRad);
        const double x = px + t * (cx - px);
        const double y = py + t * (cy - py);
        table[k] = { RoundHalfEven(std::hypot(x, y) * 100.0) / 100.0, a };
    }
    return table;
}
