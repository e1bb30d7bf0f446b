#pragma once

#include "ControlNames.h"
#include "Edging.h"
#include "FrameGeometry.h"
#include "FrameMarks.h"
#include "FrameMaterial.h"
#include "FramePageDrawing.h"
#include "FramePageOps.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// What the catalogue told one run of the recalculation.
struct FrameLensData
{
    QString lensType;  // EINMEHRSTAERKEN of the first lens in use, "" without a row
    double nearMin = 0; // near zone below the fitting point (mm), progressive and office lenses
    double nearMax = 0;
    double inset = 0;
    double rightDx = 0, rightDy = 0, leftDx = 0, leftDy = 0;
    double diffCross = 0;
    bool elliptical = false;
    bool rightInUse = false, leftInUse = false;
};

// The frame page's recalculation: after nearly every change of the lens,
// prescription, frame or drill fields it normalises the frame page's
// texts, places the frame and the blanks (FrameGeometry), writes the needed
// diameters, redraws the frame into an image and proposes each lens's
// diameter. It also holds the exits of the frame values and the zoom.
//
// The drawing is made here, never in a paint handler: the paint box only
// shows drawing() and reports its size (setDrawingSize runs one
// recalculation).
class FramePage
{
public:
    explicit FramePage(OrderEntry &entry);

    void Rechnen();

    // The frame values the operator leaves: PD into the individual sheets
    // and the field, height into the field; then the recalculation.
    void FRPDExit(Side side);
    void FRHExit(Side side);
    // Real size, and the zoom bar (which ends real size).
    void InOriginalClick();
    void TrackBar1Change();

    // The page without a drawing: white, as after clearing the shape.
    void fillWhite();

    void setDrawingSize(QSize size);
    // A press on the drawing at a pixel (the drill holes' click editing).
    void PaintBox1MouseDown(QPoint pixel);
    QSize drawingSize() const { return m_size; }
    const QImage &drawing() const { return m_drawing; }
    // Told after every new drawing (the paint box repaints).
    void setDrawnObserver(std::function<void()> observer) { m_drawn = std::move(observer); }

    // The last run's placing and catalogue values.
    const FrameGeometry &geometry() const { return m_geometry; }
    const FrameLensData &lensData() const { return m_lens; }
    int runs() const { return m_runs; }

private:
    FrameLensData lookUp();
    void lookUpLensType(FrameLensData &data, const QString &code);
    void decentration(FrameLensData &data);
    void ellipticalFlag(FrameLensData &data);
    void innerDrillDistance(double A, double bridge);
    void normalise();
    void draw(const FrameLensData &data, double A, double B, double bridge);
    FrameMarksInput marks(const FrameLensData &data, const FramePixelMap &map, double B,
                          const FrameGeometryInput &in) const;
    void standardTabCopy(Side side);
    void automaticDiameter(Side side);
    double number(const QString &name) const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
    QSize m_size{400, 300};
    QImage m_drawing;
    FrameGeometry m_geometry;
    FrameLensData m_lens;
    std::function<void()> m_drawn;
    int m_runs = 0;
};
