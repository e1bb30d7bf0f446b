#pragma once

#include "VirtualTracer.h"

// The shape record of Nidek network tracers, 2072 bytes, two-byte values low
// byte first: the serial record's header and series (series A: the right
// side, or the left one as traced), DBL, and a second series B seen from the
// other side (the left side mirrored, or the right one mirrored).
class VNidekLANTrc : public VirtualTracer
{
public:
    static constexpr int Points = 1000;
    static constexpr int Length = 2072;

    explicit VNidekLANTrc(TracerControlEvents *control);
    int Build() override;
};
