#pragma once

#include "TRACER.h"

// Nidek frame tracer with the framed message protocol (tracer type 14), on a
// serial line or TCP: the tracer opens with an OPEN message and sends its data
// in two messages, each acknowledged by the host, which then closes with
// CLOSE ALL. A message: start byte, kind, 0, two 16-bit identifiers, a 16-bit
// little-endian payload length, the payload and three trailer bytes.
//
// Buffer keeps the payload of the second data message (it overwrites the
// first); GetShape decodes it (16-bit values little-endian, a start radius
// and 1000 differences, the bridge at bytes 1028-1029).
class NidekLAN : public TRACER
{
public:
    static constexpr int HeaderSize = 9;
    static constexpr int TrailerSize = 3;
    static constexpr int HostMessageSize = 12;
    // A second data message shorter than this lacks the bridge field.
    static constexpr int MinRecordSize = 1030;
    // What the tracer sends in its second data message; accepted even when
    // the header announced more.
    static constexpr int FullRecordSize = 1152;

    int GetShape(TraceShape *shape) override;
    int Trace() override;
};
