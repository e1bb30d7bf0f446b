#pragma once

#include "TRACER.h"

#include <memory>

// Nidek frame tracer on a serial line (tracer types 10, 20 and 52): ENQ/ACK
// hand-shakes, a read command, a status answer, then nine blocks of 128 bytes
// acknowledged one by one. The 1,152 bytes stay in Buffer; GetShape decodes
// them (16-bit values big-endian, radius 0 then 999 one-byte differences,
// the left side the right one mirrored and scaled by the circumferences).
class NidekTrc : public TRACER
{
public:
    static constexpr int BlockSize = 128;
    static constexpr int BlockCount = 9;
    static constexpr int RecordSize = BlockSize * BlockCount;
    // The bytes GetShape reads: up to the left circumference at 1014-1015.
    static constexpr int DecodedSize = 1016;

    int GetShape(TraceShape *shape) override;
    int Trace() override;
};

// Reads count bytes into `into`: one read on a serial line, whose time-outs
// already gather the bytes of one message; on TCP, reads until all arrived or
// a read times out, since a message may come in several segments. Returns
// the number read.
int ReadWhole(QVBsio &port, unsigned char *into, int count);

// radius * scale truncated, held to the int range (a record's scale may be
// as large as 65535).
int ScaledRadius(int radius, float scale);

// The outline's extents in hundredths of a millimetre (the centre included).
struct NidekExtents
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The 1000 right radii of a Nidek record into shape, from the start radius
// and one signed byte of difference a radius (differences[i] for radius i;
// with startIsRadius0 radius 0 is the start itself and differences[0] is not
// read); the left side the right one mirrored and scaled; slot 0 of the 128
// the start radius, every other slot the first radius that falls into it.
NidekExtents DecodeNidekRadii(int start, const unsigned char *differences, bool startIsRadius0, float scale,
    TraceShape *shape);

// printf-style event text (the patterns hold one or two %d).
QByteArray EventText(const char *pattern, int a, int b = 0);

// The driver for a tracer type of the Nidek family: NidekTrc for 10, 20 and
// 52, NidekLAN for 14; empty for any other type. Type 20 wants the control's
// flow control set to 0 before the session.
std::unique_ptr<TRACER> CreateNidekTracer(int tracerType);
