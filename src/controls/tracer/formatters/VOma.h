#pragma once

#include "VirtualTracer.h"

// The OMA (VCA) record of a traced shape as text, the form the program stores
// with its orders and frames: REQ=FIL, the device names of the tracer type,
// the radius and Z sections, box, circumferences, tilt, front curve, FED, DBL,
// the drill lines as received, and the private labels; lines ended by CR LF.
//
// Variants: 0 gives 1000 spline points per side, 8 gives 800, 1 the points as
// traced. A record near the limits of the TraceShape (2048 radii and 2048 Z
// values a side, wide values) can pass the 50,000 bytes of Buffer: Buffer
// then grows to hold it whole, BufferLength tells its length.
class VOma : public VirtualTracer
{
public:
    static constexpr int Spline1000 = 0;
    static constexpr int Traced = 1;
    static constexpr int Spline800 = 8;

    VOma(int variant, TracerControlEvents *control);
    int Build() override;

    struct DeviceNames
    {
        const char *mname;
        const char *model;
        const char *ven;
    };
    // "?" for all three when the type is not one the table knows.
    static DeviceNames deviceNames(int tracerType);

    const int variant;
};
