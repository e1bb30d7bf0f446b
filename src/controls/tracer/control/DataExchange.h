#pragma once

// What GetData makes of a driver's shape and how SetData chooses its
// importer; the control runs both under its driver lock.

#include "TRACER.h"
#include "TraceShape.h"
#include "TracerControlEvents.h"
#include "TracerSettings.h"

#include <QByteArray>

namespace qintra {

// Box, box height and bridge of the right side in hundredths of a
// millimetre ("%04d" each, cut toward zero), then the 128 right slots
// ("%4d" each, wider when a value needs it).
QByteArray shape128Text(const TraceShape &shape);

// The text of format for the driver's shape, in the control's 8-bit code
// page: the driver's GetShape first, then the format; events through
// control. A failure gives "Tracefunction stopped with error %d!" after
// event -998. Formats 100, 101 and 106 leave their output in QintraOUT.bin
// (debug level above 0), 1024 in Qintra1024.csv (above 3), in the data
// folder.
QByteArray exportShape(TRACER &driver, int format, TracerControlEvents &control, int debugLevel,
    const TracerSettings &files);

enum class ImportKind { Unsupported, Nidek, Weco, Oma };
ImportKind importKind(int format);

} // namespace qintra
