#pragma once

#include "TRACER.h"

#include <memory>

// Weco frame tracer (tracer type 50): the tracer sends one fixed text record
// of 925 bytes once the operator has traced (CR, a 24-byte header, three
// blocks of 300 bytes); the host acknowledges it and checks the tracer's
// error field. Each side carries 128 samples of the traced path as one-byte
// hexadecimal differences; GetShape turns them into 1000 radii.
class WecoTrc : public TRACER
{
public:
    static constexpr int RecordSize = 925;
    static constexpr int Samples = 128;

    int GetShape(TraceShape *shape) override;
    int Trace() override;

    // The distance along each of n equal directions at which a circle of
    // radius x round one of the 128 sample points (position p at direction
    // p/128) is first met, at most 99; 99 where none is met.
    static void InnerEnvelope(const double *samples, double x, int n, double *out);
    static int DecodeExtendedBcd(int v);
};

// WecoTrc for tracer type 50; empty for any other type.
std::unique_ptr<TRACER> CreateWecoTracer(int tracerType);
