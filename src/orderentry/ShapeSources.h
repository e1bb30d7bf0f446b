#pragma once

#include "ControlNames.h"

#include <QString>

#include <cstddef>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The ways a frame shape comes into the order on the frame page: a tracing
// session of the tracer control (or an ESSIBOX file for that tracer
// model), the frame database, the supplier's standard shapes, the
// digitizer and shape files of other systems; and the two ways to change
// it: the shape modification (the drill holes of a drilled frame follow)
// and making one side the mirror image of the other. Every source ends in
// the order's shape texts, its box values and bridge, the source's mark in
// Fassungsname, NewTrace and a recalculation.
//
// A failed trace is never taken as a shape: its message is shown and the
// shape texts stay empty.
class ShapeSources
{
public:
    explicit ShapeSources(OrderEntry &entry);
    ~ShapeSources();
    ShapeSources(const ShapeSources &) = delete;
    ShapeSources &operator=(const ShapeSources &) = delete;

    void TraceClick();
    // An event of the tracer control (GUI thread).
    void TQVQintraTraceEvent(int eventNo, const QString &eventText);

    void LadenFormClick();
    void SpeichernFormClick();
    void LadenStandardClick();
    void LadenTablettClick();
    void ImportShapeClick();
    void BTSizeShapeClick();
    void BTLtoRClick();
    void BTRtoLClick();

    // The memo's lines are cut to this many characters.
    static constexpr int MemoLineLimit = 255;

private:
    void readEssiboxFile();
    void tracedData();
    // Ends the data path of a failed trace: the message box, both shape texts empty.
    void failedTrace(const QString &reason);
    void testFiles();
    void digiShapeStep();
    void boxValues(double A, double B, double bridge);
    void pdAndHeightPreset(double A, double B, double bridge, bool alsoRow99);
    void automaticThicknessOptimisation();
    void edgingOn();
    void finish(const QString &mark);
    void clearAllDrillEdits();
    void mirror(char side, const QString &questionKey);
    // A standard or drawn shape (its first `points` points a side) into the
    // record and the box; false when its points are no numbers.
    bool takeDrawnShape(const struct DrawnShapeResult &shape, bool withName, std::size_t points);
    void afterDrawnShape(const QString &mark);
    QString ini(const QString &section, const QString &key, const QString &fallback) const;
    bool drilled() const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
