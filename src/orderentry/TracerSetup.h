#pragma once

#include "TracerControl.h"
#include "WorkstationTracer.h"

// Writes a workstation's tracer settings into the control, the one routine
// of every form that hosts a tracer-driver control: the network values for
// a network port, else the serial ones; an unknown port leaves Port as it
// was.
void ApplyTracerSettings(TracerControl &tracer, const WorkstationTracerSettings &settings);
