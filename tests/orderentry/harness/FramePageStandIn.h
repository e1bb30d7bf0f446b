#pragma once

#include "FramePageOps.h"

#include <QStringList>

#include <functional>

struct OrderEntryState;
class TIniFile;

// The frame pages in their least form, for tests that put the loading's
// calls apart from the real pages: records every call and does the least
// the pages promise the lens page.
class FramePageStandIn final : public FramePageOps
{
public:
    FramePageStandIn(OrderEntryState &state, const TIniFile *ini,
                     std::function<QString(const QString &)> translate);

    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    void Rechnen() override;
    void SetDFROpt(const QString &rightCode, const QString &leftCode) override;
    // Checked (outside mode 3): an empty edging type gets its preset, the
    // frame-data and edging groups are enabled; unchecked: disabled. Both
    // stay visible.
    void CBEdgingClick() override;
    // Enables or disables the drill inputs; disabling in modes 0 and 1
    // outside complete spectacles also empties them.
    void BohrEnable(bool enable) override;
    void FrameMaterialChange() override;
    void EdgingTypeChange() override;
    void BevelTypeChange() override;
    void EdgingPosTypeChange() override;
    void EdgingPosTypeValueChange() override;
    void SetShapeFunctions() override;
    // Empties both trees.
    void LoadCFList() override;
    void TreeView1Change() override;
    void BTContinueCFClick() override;
    void SetCalcData() override;
    void DisplayCalcresults() override;
    void SelectTreeNode(const QString &tree, const QDomElement &item) override;

private:
    void record(const QString &call) { m_calls.append(call); }

    OrderEntryState &m_state;
    const TIniFile *m_ini;
    std::function<QString(const QString &)> m_translate;
    QStringList m_calls;
};
