#pragma once

#include "OmaDataSetHuvitz.h"
#include "TRACER.h"

#include <QByteArray>

#include <memory>
#include <vector>

// The Huvitz Excelon tracers (tracer types 95 and 97), on a serial line or
// TCP. The tracer leads: it sends OMA-like messages (FS, lines "LABEL=value"
// ended by CR, GS) in the Huvitz dialect, a job request and then the record
// with the traced shape; the host acknowledges every message, answers the
// request with a job answer and the shape record with a closing answer, and
// keeps the record (its text in Buffer, its values in the data set).
//
// The shape comes as points with a radius (thousandths of a millimetre) and
// an angle (ten-thousandths of a radian) each; GetShape centres every present
// side on its box and looks up 1,000 radii per side at equal angles. It
// works on a copy of the points, so repeated calls give the same shape.
class Huvitz_Excelon : public TRACER
{
public:
    static constexpr int MaxMessage = 50000;
    enum Side { Right = 0, Left = 1 };

    // The points of both sides as GetShape uses them.
    struct Points
    {
        std::vector<std::int32_t> radii[2];
        std::vector<std::int32_t> angles[2];
        bool present[2] = {false, false};
        int count = 0;
    };

    int GetShape(TraceShape *shape) override;
    int Trace() override;

    // The message exchange until the shape record; returns its text.
    QByteArray RunHuvitzDialogue();
    QByteArray ReceiveHuvitzMessage();
    void SendHuvitzMessage(const QByteArray &text);

    // The data set's points of both sides.
    Points points() const;
    // Moves a present side's points so that its box is centred on the origin.
    static void CentreHuvitzSide(Points &points, Side side);
    // The radius (hundredths of a millimetre) of the side at angle t
    // (radians, counter-clockwise from the right), 0 when none can be found.
    int LookupHuvitzRadius(const Points &points, Side side, double t) const;

    OmaDataSetHuvitz DataSet;

private:
    std::shared_ptr<QVBsio> m_line;
};

std::unique_ptr<TRACER> CreateHuvitzTracer(int tracerType);
