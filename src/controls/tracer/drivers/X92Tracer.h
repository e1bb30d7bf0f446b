#pragma once

#include "TRACER.h"

#include <array>
#include <memory>

// Tracers that speak the X92 protocol (tracer types 32 and 34). The host asks
// for the last job with one framed request, takes the answer (numbered
// groups of fields, then binary contours), acknowledges it and closes the
// exchange with a second framed message. GetShape finds the fields by group
// and key and interpolates 1024 radii (and Z values, when the tracer sent
// any) per side from the contours.
class EssX92 : public TRACER
{
public:
    static constexpr int AnswerLimit = 33000;
    static constexpr int WorkingCopySize = 30000;
    // Bytes of one binary trace from the byte after its key.
    static constexpr int TraceBytes = 1806;
    static constexpr int ContourPoints = 801;
    static constexpr int ZPoints = 201;
    static constexpr int Radii = 1024;

    enum Side { Right, Left };

    int GetShape(TraceShape *shape) override;
    int Trace() override;

    // The radius (Z value) of the decoded side at angle t (radians), from the
    // nearest contour point and the next one in the contour's direction whose
    // angle differs; throws a TracerText when none within six points does, or
    // when the result is no 32-bit number.
    int LookupRadius(Side side, double t) const;
    int LookupZ(Side side, double t) const;

    // The decoded contours, kept until the object is deleted.
    struct Contour
    {
        std::array<double, ContourPoints> radius{};
        std::array<double, ContourPoints> angle{};
        std::array<double, ZPoints> z{};
        std::array<double, ZPoints> zAngle{};
    };
    const Contour &contour(Side side) const { return side == Right ? m_right : m_left; }

private:
    void readAnswer(QVBsio &line);
    void decode(const QByteArray &answer, TraceShape &shape);
    // Decodes the binary trace at pos; true when it holds a Z difference.
    bool decodeTrace(const QByteArray &answer, int pos, Contour &contour);

    Contour m_right;
    Contour m_left;
};

// The driver of tracer types 32 and 34 (empty for any other type), with its
// TracerTyp set.
std::unique_ptr<TRACER> CreateX92Tracer(int tracerType);
