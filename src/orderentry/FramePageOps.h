#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>

// The operations of the frame-shape, edging, drill-hole and calculation
// pages that the lens page and the set-up call. The pages' own concerns
// implement them; until they exist the stand-in below serves.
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

class CalculationPage;
class CompleteFrameList;
struct OrderEntryState;
class TIniFile;

// Stands in for the frame pages until their concerns are built: records
// every call and does the least the pages promise the lens page.
class FramePageStandIn final : public FramePageOps
{
public:
    FramePageStandIn(OrderEntryState &state, const TIniFile *ini,
                     std::function<QString(const QString &)> translate);

    const QStringList &calls() const { return m_calls; }
    // A call that the real page served, for the record.
    void note(const QString &call) { record(call); }
    void clearCalls() { m_calls.clear(); }
    // The calculation page's loading and result display run there.
    void setCalculationPage(CalculationPage *page) { m_calculation = page; }
    // The frame catalogue's loading and the tree selection run there.
    void setCompleteFrameList(CompleteFrameList *list) { m_completeFrameList = list; }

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
    // Empties both trees (the frame catalogue fills them where it is set).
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
    CalculationPage *m_calculation = nullptr;
    CompleteFrameList *m_completeFrameList = nullptr;
};
