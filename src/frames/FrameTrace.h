#pragma once

#include "FrameStore.h"
#include "TracerControl.h"

#include <QString>

#include <functional>
#include <optional>

// What the operator typed into the frame data dialog after a trace.
struct FrameDataAnswer
{
    QString Fassungsname, Fassungsmodell, Groesse, Fassungskommentar, FrameMaterial;
    QString OMAPath;         // the folder of the OMA file
    bool toDatabase = true;  // store as a customer frame
    bool toOmaFile = false;  // write an OMA file into OMAPath
};

// The handling of the tracer control's events in the frame database
// dialog: every event becomes a memo line; the shape event (9) reads the
// traced frame, asks for its name and stores it in the customer file, an
// OMA file, or both.
class FrameTrace
{
public:
    struct Hooks
    {
        std::function<void(const QString &line)> memo;
        std::function<void(const QString &caption, const QString &text)> message;
        std::function<QString(const QString &key)> tr;
        // nothing when the dialog was cancelled
        std::function<std::optional<FrameDataAnswer>()> askFrameData;
        // the drill grid as it is now
        std::function<std::pair<FrameDrillSide, FrameDrillSide>()> drillHoles;
        std::function<void()> reload;
        std::function<void(const QString &line)> log;
    };

    FrameTrace(TracerControl &tracer, FrameStore &store, Hooks hooks);

    // The traced frame after the last shape event, also when nothing was
    // stored.
    QString ShapeData, ShapeDataOMA, Boxing_A, Boxing_B, Steg;

    void TraceEvent(int eventNo, const QString &eventText);

private:
    void shapeReceived();
    // The OMA file of the answer; false with the reason when none is written.
    bool writeOmaFile(const FrameDataAnswer &answer, QString &reason) const;

    TracerControl &m_tracer;
    FrameStore &m_store;
    Hooks m_hooks;
};

// Box width, height and bridge of a 128-radius shape text as the dialog
// stores them (two decimals, six characters); a zero width or height is
// measured from the radii.
struct FrameBox
{
    QString a, b, steg;
};
FrameBox FrameBoxOfShape128(const QString &shape);

// Whether a text of the control's GetData is a record in storage form (hex
// pairs, line ends allowed) rather than a failure text.
bool IsStorageFormText(const QString &text);

// The plain file name of an OMA file for a frame name and model; nothing
// when the name would leave its folder or is empty.
std::optional<QString> FrameOmaFileName(const QString &frameName, const QString &model);
