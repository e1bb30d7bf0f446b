#pragma once

#include "VirtualTracer.h"

// The 1024-point text: 1024 fields of the right shape and 1024 of the left
// ("%04d;" each), the trace-kind letter and ";", nine tenths fields (tilts,
// front curves, boxes, bridge) and the two circumferences in hundredths;
// 10,299 characters. A side that is not present is the other one mirrored.
class V1024 : public VirtualTracer
{
public:
    static constexpr int Points = 1024;
    static constexpr int Length = 10299;

    explicit V1024(TracerControlEvents *control);
    int Build() override;
};
