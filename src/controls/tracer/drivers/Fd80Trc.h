#pragma once

#include "TRACER.h"

#include <memory>

// The FD80 tracer (tracer type 90) on a serial line: an initialisation
// command and its 17-byte answer, then the read command and one 1,697-byte
// record, kept in Buffer from offset 0.
//
// The record (16-bit values little-endian, unsigned): per side a start
// radius and 399 signed one-byte differences, then a height series of the
// same form (right at 15 and 416, left at 817 and 1218); the trace type code
// at 1628; the circumference values at 1637 and 1639; HBOX, VBOX right at
// 1675, 1677, left at 1681, 1683; DBL at 1687.
class FD80Trc : public TRACER
{
public:
    static constexpr int CommandSize = 17;
    static constexpr int RecordSize = 1697;
    static constexpr int Points = 400;

    int GetShape(TraceShape *shape) override;
    int Trace() override;

    static const unsigned char InitCommand[CommandSize];
    static const unsigned char ReadCommand[CommandSize];

private:
    void session();
};

std::unique_ptr<TRACER> CreateFd80Tracer(int tracerType);
