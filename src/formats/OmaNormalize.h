#pragma once

#include "ShapeTypes.h"

#include <QByteArray>

// Turns a tracer record of any accepted dialect (TRCFMT 1 ASCII, 2 binary
// absolute, 3 binary differential below 1000 points, 5 ASCII in 1/1000 mm
// clockwise from 270 degrees) into the stored record, in storage form: both
// sides (a missing side is the mirror image of the other) as
// "TRCFMT=3;1000;E;R;F" / "...;L;F" blocks of binary-differential data, all
// other lines kept, every line ended by CR. A record whose last TRCFMT line
// is already format 3 with 1000 or more points, or another format, is kept as
// it came (CR LF made CR). Empty when no side can hold points (a count below
// 1 on the last TRCFMT line and no side with data).
QByteArray NormalizeTracerRecord(const QByteArray &record);
