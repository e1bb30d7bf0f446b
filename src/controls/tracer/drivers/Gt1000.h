#pragma once

#include "TRACER.h"

#include <memory>

// The GT1000 tracers (tracer types 41 and 42) on a serial line: clear, the
// 512-byte information block, the operator's START, then one 1,514-byte
// block per traced side and a 7-byte footer.
//
// Buffer after a session: the information block at 0 (bytes 80-87 two
// big-endian 32-bit values for the bridge), the 19-byte answer to "TS" at
// 512 (its last byte the trace type letter), then per block its count byte
// and the block, then the footer. GetShape takes the first block as the right
// side and the second as the left; after a one-block session the left side
// is the right side mirrored.
class GT1000 : public TRACER
{
public:
    static constexpr int InfoSize = 512;
    static constexpr int StartAnswerSize = 19;
    static constexpr int BlockSize = 1514;
    static constexpr int FooterSize = 7;
    static constexpr int Radii = 1500;
    static constexpr int FirstBlock = InfoSize + StartAnswerSize + 1; // 532
    static constexpr int SecondBlock = FirstBlock + BlockSize + 1; // 2047
    static constexpr int SessionSize = SecondBlock + BlockSize + FooterSize; // 3568

    int GetShape(TraceShape *shape) override;
    int Trace() override;

private:
    // False when the operator cancelled at the tracer.
    bool session();
    int blocksReceived() const;
};

std::unique_ptr<TRACER> CreateGt1000Tracer(int tracerType);
