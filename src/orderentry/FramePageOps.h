#pragma once

#include <QDomElement>
#include <QString>

// The operations of the frame-shape, edging, drill-hole and calculation
// pages that the lens page and the set-up call. The pages' own concerns
// implement them (FramePageRouting).
class FramePageOps
{
public:
    virtual ~FramePageOps() = default;

    // Recalculates lens and frame geometry from the fields and redraws;
    // never reports a failure.
    virtual void Rechnen() = 0;
    virtual void SetDFROpt(const QString &rightCode, const QString &leftCode) = 0;
    virtual void CBEdgingClick() = 0;
    virtual void BohrEnable(bool enable) = 0;
    virtual void FrameMaterialChange() = 0;
    virtual void EdgingTypeChange() = 0;
    virtual void BevelTypeChange() = 0;
    virtual void EdgingPosTypeChange() = 0;
    virtual void EdgingPosTypeValueChange() = 0;
    virtual void SetShapeFunctions() = 0;
    virtual void LoadCFList() = 0;
    virtual void TreeView1Change() = 0;
    virtual void BTContinueCFClick() = 0;
    virtual void SetCalcData() = 0;
    virtual void DisplayCalcresults() = 0;
    // Selects the node of the tree ("TreeView1", "TreeView2") that carries
    // the catalogue item, as the operator's choice would.
    virtual void SelectTreeNode(const QString &tree, const QDomElement &item) = 0;
};
