#pragma once

#include "VirtualTracer.h"

// The shape record of Nidek serial tracers, 1152 bytes, two-byte values high
// byte first: trace-kind letter, 1, tilt sum, front curve, frame width plus
// bridge, the first of 1000 radii and 999 one-byte steps, the two
// circumferences. The right side, or the left one mirrored.
class VNidekTrc : public VirtualTracer
{
public:
    static constexpr int Points = 1000;
    static constexpr int Length = 1152;

    explicit VNidekTrc(TracerControlEvents *control);
    int Build() override;
};
