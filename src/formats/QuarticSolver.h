#pragma once

// The smallest elliptical blank through a point. An elliptical blank has the
// semi-axes A (horizontal) and A - 5 mm (vertical); for a point (X, Y) in mm
// from the blank centre, A is a root of
//     A^4 - 10 A^3 + (25 - X^2 - Y^2) A^2 + 10 X^2 A - 25 X^2 = 0,
// found by Ferrari's method. Only a root above 5 mm describes a blank (its
// vertical semi-axis is positive); where Ferrari's factorisation does not give
// one (a point with |X| = |Y|, or on an axis, where the resolvent degenerates),
// that root is found by bisection instead.

// The horizontal semi-axis A in mm; 5 for the blank centre itself.
// clampTrigonometric limits the cosine argument of the trigonometric branch
// of the resolvent cubic at 0.99, as the minimum-diameter computation does.
double SolveEllipticBlankQuartic(double X, double Y, bool clampTrigonometric);

// The form used by the minimum blank diameters.
double EllipticBlankRadiusClamped(double X, double Y);
