#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The record in which a tracer driver delivers a traced shape. Its layout is
// fixed (32-bit integers and IEEE single reals, in this order, no gaps):
// formatters and the host's shape routines read it field by field. Radii and
// Z values in hundredths of a millimetre, box, bridge and circumference in
// millimetres, front curves in dioptres, tilts in degrees.
//
// Radius i of n lies at 360°·i/n. A side the tracer did not send is filled by
// mirroring the other side, so a record with one side present still carries
// two shapes.
struct TraceShape
{
    static constexpr int MaxPoints = 2048;
    static constexpr int Slots128 = 128;
    static constexpr int JobTextSize = 128;
    static constexpr int DrillTextSize = 1024;

    std::int32_t rightRadii[MaxPoints];
    std::int32_t leftRadii[MaxPoints];
    std::int32_t rightZ[MaxPoints];
    std::int32_t leftZ[MaxPoints];
    std::int32_t zCount;
    std::int32_t radiusCount;
    std::int32_t right128[Slots128]; // slot k at 360°·k/128; slots no radius falls into stay 0
    float vboxRight;
    float vboxLeft;
    float hboxRight;
    float hboxLeft;
    float dbl;
    float fcrvRight;
    float fcrvLeft;
    float ztiltRight;
    float ztiltLeft;
    float circRight;
    float circLeft;
    std::int32_t traceType; // 0 frame, 1 pattern, 2 demo lens, 9 none or other
    std::int32_t sidesPresent; // 3 both, 1 right only, 2 left only, 0 none
    std::int32_t tracerType;
    std::int32_t ftyp; // 1, 2 or 3 as sent; 0 when not sent
    char jobText[JobTextSize];
    float circ3dRight;
    float circ3dLeft;
    char drillText[DrillTextSize]; // the DRILL= and DRILLE= lines, each ended by CR LF

    void clear();
    // Keeps text when it fits with its NUL (at most 1023 characters), else
    // leaves the field empty: a cut drill text would describe wrong holes.
    void setDrillText(const QByteArray &text);
    QByteArray drillTextBytes() const;
};

static_assert(sizeof(float) == 4 && sizeof(std::int32_t) == 4);
static_assert(offsetof(TraceShape, leftRadii) == 8192);
static_assert(offsetof(TraceShape, rightZ) == 16384);
static_assert(offsetof(TraceShape, leftZ) == 24576);
static_assert(offsetof(TraceShape, zCount) == 32768);
static_assert(offsetof(TraceShape, radiusCount) == 32772);
static_assert(offsetof(TraceShape, right128) == 32776);
static_assert(offsetof(TraceShape, vboxRight) == 33288);
static_assert(offsetof(TraceShape, dbl) == 33304);
static_assert(offsetof(TraceShape, circLeft) == 33328);
static_assert(offsetof(TraceShape, traceType) == 33332);
static_assert(offsetof(TraceShape, ftyp) == 33344);
static_assert(offsetof(TraceShape, jobText) == 33348);
static_assert(offsetof(TraceShape, circ3dRight) == 33476);
static_assert(offsetof(TraceShape, drillText) == 33484);
static_assert(sizeof(TraceShape) == 34508);
