#pragma once

#include "FramePageOps.h"

#include <QStringList>

class OrderEntry;

// The frame operations as the program serves them: the recalculation by the
// frame page, the material and edging locks by FrameMaterial, the edging
// choices by Edging, the complete-frame trees and the continue step by the
// frame choice, the calculation controls' loading and results by the
// calculation page.
//
// Every call but the recalculation (it runs after nearly every change;
// FramePage::runs() counts it) is logged with its arguments, so a test sees
// which operations a handler asked for.
class FramePageRouting final : public FramePageOps
{
public:
    explicit FramePageRouting(OrderEntry &entry)
        : m_entry(entry)
    {
    }

    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    void Rechnen() override;
    void SetDFROpt(const QString &rightCode, const QString &leftCode) override;
    void CBEdgingClick() override;
    void BohrEnable(bool enable) override;
    void FrameMaterialChange() override;
    void EdgingTypeChange() override;
    void BevelTypeChange() override;
    void EdgingPosTypeChange() override;
    void EdgingPosTypeValueChange() override;
    void SetShapeFunctions() override;
    void LoadCFList() override;
    void TreeView1Change() override;
    void BTContinueCFClick() override;
    void SetCalcData() override;
    void DisplayCalcresults() override;
    void SelectTreeNode(const QString &tree, const QDomElement &item) override;

private:
    void log(const QString &call) { m_calls.append(call); }

    // The concerns are asked for at each call: the routing is made before
    // the later ones exist.
    OrderEntry &m_entry;
    QStringList m_calls;
};
