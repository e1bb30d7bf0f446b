#include "QuarticSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr double kMinorAxisLess = 5.0; // the vertical semi-axis is 5 mm shorter

double signedCubeRoot(double v)
{
    return std::copysign(std::cbrt(std::fabs(v)), v);
}

// X^2/A^2 + Y^2/(A - 5)^2 - 1: zero on the ellipse through (X, Y).
double ellipseResidual(double X, double Y, double A)
{
    const double minor = A - kMinorAxisLess;
    return X * X / (A * A) + Y * Y / (minor * minor) - 1.0;
}

bool isBlankRoot(double X, double Y, double A)
{
    return std::isfinite(A) && A > kMinorAxisLess && std::fabs(ellipseResidual(X, Y, A)) < 1e-9;
}

// Ferrari's method as the blank computation has always done it: the last
// real positive root in the order first factor (+, -), second factor (+, -);
// 0 when there is none.
double ferrari(double X, double Y, bool clamp)
{
    const double b = -10.0;
    const double c = 25.0 - X * X - Y * Y;
    const double d = 10.0 * X * X;
    const double e = -25.0 * X * X;

    // resolvent cubic 8y^3 - 4c y^2 + (2bd - 8e) y + (4ce - b^2 e - d^2) = 0, divided by 8
    const double P2 = -4.0 * c / 8.0;
    const double P1 = (2.0 * b * d - 8.0 * e) / 8.0;
    const double P0 = (4.0 * c * e - b * b * e - d * d) / 8.0;
    const double s = P2 / 3.0;
    const double p = (3.0 * P1 - P2 * P2) / 3.0;
    const double q = 2.0 * P2 * P2 * P2 / 27.0 - P2 * P1 / 3.0 + P0;
    const double delta = std::pow(p / 3.0, 3) + (q / 2.0) * (q / 2.0);

    double y;
    if (delta > 0) {
        const double u = signedCubeRoot(-q / 2.0 + std::sqrt(delta));
        const double v = signedCubeRoot(-q / 2.0 - std::sqrt(delta));
        y = u + v - s;
    } else {
        const double denominator = 2.0 * std::sqrt(std::pow(std::fabs(p), 3) / 27.0);
        double w = denominator > 0 ? -q / denominator : 0.0;
        if (clamp && w >= 1.0)
            w = 0.99;
        w = std::clamp(w, -1.0, 1.0);
        y = 2.0 * std::sqrt(std::fabs(p) / 3.0) * std::cos(std::acos(w) / 3.0) - s;
    }

    const double R2 = 8.0 * y + b * b - 4.0 * c;
    if (!(R2 > 0))
        return 0;
    const double R = std::sqrt(R2);

    const std::array<std::array<double, 2>, 2> factors = {{
        {(b + R) / 2.0, y - (d - b * y) / R},
        {(b - R) / 2.0, y - (b * y - d) / R},
    }};
    double result = 0;
    for (const auto &[p1, q1] : factors) {
        const double disc = p1 * p1 - 4.0 * q1;
        if (disc < 0)
            continue;
        for (const double root : {-p1 / 2.0 + std::sqrt(disc) / 2.0, -p1 / 2.0 - std::sqrt(disc) / 2.0}) {
            if (root > 0)
                result = root;
        }
    }
    return std::isfinite(result) ? result : 0.0;
}

// The residual falls strictly from +infinity just above 5 mm towards -1, so
// the one root above 5 is bracketed and bisection finds it to full precision.
double bisect(double X, double Y)
{
    if (Y == 0)
        return std::max(std::fabs(X), kMinorAxisLess);
    double low = kMinorAxisLess;
    double high = kMinorAxisLess + std::fabs(X) + std::fabs(Y) + 1.0;
    for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
        const double mid = (low + high) / 2.0;
        if (ellipseResidual(X, Y, mid) > 0)
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2.0;
}

} // namespace

double SolveEllipticBlankQuartic(double X, double Y, bool clampTrigonometric)
{
    if (!std::isfinite(X) || !std::isfinite(Y))
        return 0;
    const double root = ferrari(X, Y, clampTrigonometric);
    if (isBlankRoot(X, Y, root))
        return root;
    return bisect(X, Y);
}

double EllipticBlankRadiusClamped(double X, double Y)
{
    return SolveEllipticBlankQuartic(X, Y, true);
}
