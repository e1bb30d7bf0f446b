#pragma once

#include <QList>
#include <QString>

// The frame-tracer models the program knows, and the tracer settings of the
// workstation.

// One model. A free slot has TracerNr -1.
struct TracerRecord
{
    int TracerNr = -1;          // the number the workstation stores as TracerModell
    QString TracerNameQintra;   // shown in the tracer dialog's model list
    QString TracerNameXML;      // written into order documents
    bool Supported = false;     // offered in the tracer dialog
    QString Filename;           // the driver control serving the model
    int QintraModel = -1;       // the tracer type handed to the driver control
};

namespace Init {

constexpr int TracerSlots = 100;
// Slots 1 to 100 (entry 0 unused, always free); 36 filled at start-up.
extern QList<TracerRecord> TracerTable;

} // namespace Init

// Start-up: every slot free, then slots 1 to 36 with the known models.
void FillTracerTable();
// The driver control's model number for a tracer number: the QintraModel
// of the last slot with that TracerNr, 0 when none has it (-1 included).
int GetTracerDriverModel(int tracerNr);
// Start-up: when the workstation's section has no TracerModell (or -99, or
// text that is no whole number), the older program-wide tracer settings of
// MAIN are written into it: TracerModell, TracerPort, TracerDataRate,
// TracerCharLength, TracerParity, TracerStopBits, TracerFlowControl.
void CopyTracerSettingsToWorkstation();
