#pragma once

#include "ControlNames.h"
#include "FrameGeometry.h"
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

    void setDrawingSize(QSize size);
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

// The frame operations as the program serves them: the recalculation by the
// frame page, everything else by the operations given (the stand-in until
// the other pages come).
class FramePageRouting final : public FramePageOps
{
public:
    FramePageRouting(FramePage &page, FramePageOps &rest)
        : m_page(page)
        , m_rest(rest)
    {
    }

    void Rechnen() override { m_page.Rechnen(); }
    void SetDFROpt(const QString &r, const QString &l) override { m_rest.SetDFROpt(r, l); }
    void CBEdgingClick() override { m_rest.CBEdgingClick(); }
    void BohrEnable(bool enable) override { m_rest.BohrEnable(enable); }
    void FrameMaterialChange() override { m_rest.FrameMaterialChange(); }
    void EdgingTypeChange() override { m_rest.EdgingTypeChange(); }
    void BevelTypeChange() override { m_rest.BevelTypeChange(); }
    void EdgingPosTypeChange() override { m_rest.EdgingPosTypeChange(); }
    void EdgingPosTypeValueChange() override { m_rest.EdgingPosTypeValueChange(); }
    void SetShapeFunctions() override { m_rest.SetShapeFunctions(); }
    void LoadCFList() override { m_rest.LoadCFList(); }
    void TreeView1Change() override { m_rest.TreeView1Change(); }
    void BTContinueCFClick() override { m_rest.BTContinueCFClick(); }
    void SetCalcData() override { m_rest.SetCalcData(); }
    void DisplayCalcresults() override { m_rest.DisplayCalcresults(); }
    void SelectTreeNode(const QString &tree, const QDomElement &item) override { m_rest.SelectTreeNode(tree, item); }

private:
    FramePage &m_page;
    FramePageOps &m_rest;
};
