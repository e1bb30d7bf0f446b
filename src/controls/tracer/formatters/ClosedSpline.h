#pragma once

#include <cstdint>
#include <vector>

// A closed cubic spline through n radii at equal angle steps (radius i at
// i·2π/n, in hundredths of a millimetre), evaluated at m equal steps from 0.
// The steps are kept exactly as they stand, so that a shape always gives the
// same record, byte for byte, wherever it was made: the slopes and
// second differences of the points, one forward sweep that takes the closing
// interval (from the last point back to the first at 2π) as its last row,
// the moments by back substitution, the interval of each angle found by
// bisection. The values are rounded to hundredths, halves away from zero, and
// held within 32 bits. Needs n of 2 or more; fewer give m zeros.
std::vector<std::int32_t> ClosedSpline(const std::int32_t *radii, int n, int m);
