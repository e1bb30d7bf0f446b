#pragma once

#include "VirtualTracer.h"

// The MO1 record in which Essilor devices of the PHI family exchange frame
// shapes: 4627 bytes of ASCII fields and binary point lists. A table of 36
// polar entries from the 128 resampled right radii, a header with DBL, the
// shape's width and height and the circumferences, both shapes as a start
// point and 800 one-byte steps in x and y (two-byte values little-endian),
// and a trailer that carries TracerTyp + 42 and ends with "FIN".
//
// TracerTyp is the formatter's own field: the caller copies the driver's type
// into it before Build.
class VPhiMO1 : public VirtualTracer
{
public:
    static constexpr int Length = 4627;
    static constexpr int RightBlock = 433;
    static constexpr int LeftBlock = 2239;
    static constexpr int Steps = 800;

    explicit VPhiMO1(TracerControlEvents *control);
    int Build() override;
};
