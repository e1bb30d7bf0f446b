/*
 * Resamples a closed outline of n radii to m radii along a smooth periodic curve. The radii are
 * scaled down by 100 for the calculation, slopes and second differences lead to one moment per
 * point, and each output angle is then evaluated from the two points and moments around it. All
 * working arrays are local, so calls do not affect each other.
 */
#include "ClosedSpline.h"

#include "FormatterNumbers.h"

#include <algorithm>

namespace {

constexpr double TwoPi = 6.283185307179586;

} // namespace

std::vector<std::int32_t> ClosedSpline(const std::int32_t *radii, int n, int m)
{
    std::vector<std::int32_t> points(size_t(std::max(m, 0)), 0);
    if (n < 2)
        return points;
    const size_t count = size_t(n);
    std::vector<double> x(count), y(count), d(count), s(count), c(count), z(count), M(count);
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = double(i) * TwoPi / double(n);
        y[size_t(i)] = double(radii[i]) / 100.0;
    }
    // The first point again, one full turn on; it gives the closing interval a positive width.
    const double X = x[0] + TwoPi;
    const size_t last = count - 1;

    for (size_t i = 0; i < last; ++i)
        d[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    d[last] = (y[0] - y[last]) / (X - x[last]);

    s[0] = (d[0] - d[last]) / (x[0] - x[last]);
    for (size_t i = 1; i < count; ++i)
        s[i] = (d[i] - d[i - 1]) / (x[i] - x[i - 1]);

    c[0] = 0.5;
    z[0] = 0.5 * s[0];
    for (size_t i = 1; i < count; ++i) {
        const double after = i == last ? X : x[i + 1];
        // Equal steps make mu 0.5 apart from rounding, so c starts at 0.5, goes on to 0.5 / 1.75,
        // and q stays well away from zero.
        const double mu = (x[i] - x[i - 1]) / (after - x[i - 1]);
        const double q = 2.0 - c[i - 1] * mu;
        c[i] = (1.0 - mu) / q;
        z[i] = (s[i] - z[i - 1] * mu) / q;
    }

    M[last] = (s[0] - z[last]) / (2.0 - c[last]);
    // The decrement sits in the condition because size_t cannot go below 0; the body sees last - 1
    // down to 0.
    for (size_t i = last; i-- > 0;)
        M[i] = z[i] - c[i] * M[i + 1];

    for (int k = 0; k < m; ++k) {
        const double t = double(k) * (TwoPi / double(m));
        double start, h, y0, M0, y1, M1;
        // Angles past the last point lie in the closing interval: with n = 4 and m = 8, k = 7
        // falls halfway between point 3 and point 0.
        if (t > x[last]) {
            start = x[last];
            h = X - x[last];
            y0 = y[last];
            M0 = M[last];
            y1 = y[0];
            M1 = M[0];
        } else {
            size_t lo = 0, hi = last;
            while (hi - lo > 1) {
                const size_t mid = (lo + hi) / 2;
                if (x[mid] > t)
                    hi = mid;
                else
                    lo = mid;
            }
            start = x[lo];
            h = x[hi] - x[lo];
            y0 = y[lo];
            M0 = M[lo];
            y1 = y[hi];
            M1 = M[hi];
        }
        const double F = (t - start) / h;
        // The moment term vanishes at F = 0 and F = 1, so the curve passes through the given
        // radii.
        const double v = h * h * (F - 1.0) * F * 0.5 * ((2.0 - F) * M0 + (F + 1.0) * M1) + (1.0 - F) * y0 + F * y1;
        points[size_t(k)] = FormatterNumbers::roundToInt(v * 100.0);
    }
    return points;
}
