/*
 * Copies a workstation's tracer settings into the control, with the tracer type and a known port
 * first and then one of two sets of values.
 */
#include "TracerSetup.h"

#include "DataHelpers.h"

void ApplyTracerSettings(TracerControl &tracer, const WorkstationTracerSettings &s)
{
    tracer.setProperty(TracerProperty::TracerTyp, s.tracerTyp);
    if (s.port)
        tracer.setProperty(TracerProperty::Port, *s.port);
    if (s.network) {
        tracer.setProperty(TracerProperty::IPPort, s.ipPort);
        tracer.setProperty(TracerProperty::IPAddress, IPAddressToInt(s.ipAddress));
        // A network tracer ends here, so the control's serial values stay as they were.
        return;
    }
    tracer.setProperty(TracerProperty::Rate, s.rate);
    tracer.setProperty(TracerProperty::CharLength, s.charLength);
    tracer.setProperty(TracerProperty::Parity, s.parity);
    tracer.setProperty(TracerProperty::StopLength, s.stopLength);
    tracer.setProperty(TracerProperty::FlowCtrl, s.flowCtrl);
}
