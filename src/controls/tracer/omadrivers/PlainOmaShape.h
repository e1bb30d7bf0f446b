#pragma once

#include "OmaDataSet.h"
#include "TraceShape.h"

// The plain shape delivery of the GENOMA and INDOOMA drivers: what the
// tracer sent, nothing measured or derived; both sides always marked
// present. noAnswer is returned when the data set holds no trace answer or
// no radii (a side that did not decode is no shape).
int PlainOmaShape(OmaDataSet &data, int tracerType, TraceShape *shape, int noAnswer, bool withCirc3d);
