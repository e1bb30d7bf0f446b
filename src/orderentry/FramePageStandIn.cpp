/*
 * Records each frame operation by name and arguments and, for a few of them, changes the controls
 * directly in the shared OrderEntryState. Edging and drilling are handled here on the control
 * store; loading, results and tree selection go on to the calculation page or the frame list once
 * these have been set. The remaining operations leave nothing but their entry in the list.
 */
#include "FramePageOps.h"

#include "CalculationPage.h"
#include "CompleteFrameList.h"
#include "ControlNames.h"
#include "FormInventory.h"
#include "OrderEntryState.h"
#include "Init.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

// The state is held by reference and has to outlive this object; the INI pointer may be null,
// which only costs the edging preset.
FramePageStandIn::FramePageStandIn(OrderEntryState &state, const TIniFile *ini,
                                   std::function<QString(const QString &)> translate)
    : m_state(state)
    , m_ini(ini)
    , m_translate(std::move(translate))
{
}

void FramePageStandIn::Rechnen()
{
    record(u"Rechnen"_s);
}

void FramePageStandIn::SetDFROpt(const QString &rightCode, const QString &leftCode)
{
    record(u"SetDFROpt(%1,%2)"_s.arg(rightCode, leftCode));
}

void FramePageStandIn::CBEdgingClick()
{
    record(u"CBEdgingClick"_s);
    ControlStore &c = m_state.controls;
    const bool on = c.checked(u"CBEdging"_s);
    // Only an empty type is preset, so a choice already made survives. Without an INI file, or in
    // mode 3, the field stays empty.
    if (on && m_state.Modus != 3 && c.text(u"EdgingType"_s).isEmpty() && m_ini) {
        // "1", the default, is edging on the traced shape
        const QString preset = m_ini->ReadString(Init::ConfigName, u"FRVoreinstellung"_s, u"1"_s);
        c.setText(u"EdgingType"_s, m_translate(preset == u"1" ? u"INPUT_CB0202"_s : u"INPUT_CB0201"_s));
    }
    for (const QString &group : {u"GBFrameData"_s, u"GBEdgingInfo"_s}) {
        c.setEnabled(group, on);
        c.setVisible(group, true);
    }
    c.setEnabled(u"EdgingType"_s, true);
    // Comes last on purpose: a digitised shape replaces whatever type stands in the field, the
    // preset included, and takes back the enabling just above.
    if (m_state.DigiShape) {
        c.setText(u"EdgingType"_s, m_translate(u"INPUT_CB0201"_s));
        c.setEnabled(u"EdgingType"_s, false);
    }
}

void FramePageStandIn::BohrEnable(bool enable)
{
    record(enable ? u"BohrEnable(1)"_s : u"BohrEnable(0)"_s);
    ControlStore &c = m_state.controls;
    // Entries are wiped only when disabling in mode 0 or 1 without complete spectacles; in the
    // other cases the fields are locked with their contents kept.
    const bool empty = !enable && (m_state.Modus == 0 || m_state.Modus == 1) && !m_state.IsKomplettbrille;
    for (int hole = 1; hole <= 6; ++hole) {
        for (Side side : {Side::R, Side::L}) {
            const QString n = QString::number(hole);
            const QChar s = sideLetter(side);
            // The number fields and the two check boxes of each hole get the same treatment:
            // emptied first if needed, then locked or released. Twelve rounds cover six holes on
            // both sides.
            for (const QString &field : FormInventory::DrillFields(hole, side)) {
                if (empty)
                    c.setText(field, u"0.0"_s);
                c.setEnabled(field, enable);
            }
            for (const QString &box : {u"Mark"_s + s + n, u"F"_s + s + n}) {
                if (empty)
                    c.setChecked(box, false);
                c.setEnabled(box, enable);
            }
        }
    }
    // The list belongs to no single hole, so it is emptied once, outside the loops.
    if (empty)
        c.clearItems(u"Fassungsliste"_s);
    for (const QString &name : {u"BohrAssiR"_s, u"BohrAssiL"_s, u"SucheFassung"_s, u"Fassungsliste"_s})
        c.setEnabled(name, enable);
}

void FramePageStandIn::FrameMaterialChange()
{
    record(u"FrameMaterialChange"_s);
}

void FramePageStandIn::EdgingTypeChange()
{
    record(u"EdgingTypeChange"_s);
}

void FramePageStandIn::BevelTypeChange()
{
    record(u"BevelTypeChange"_s);
}

void FramePageStandIn::EdgingPosTypeChange()
{
    record(u"EdgingPosTypeChange"_s);
}

void FramePageStandIn::EdgingPosTypeValueChange()
{
    record(u"EdgingPosTypeValueChange"_s);
}

void FramePageStandIn::SetShapeFunctions()
{
    record(u"SetShapeFunctions"_s);
}

void FramePageStandIn::LoadCFList()
{
    record(u"LoadCFList"_s);
    // With a frame list set, that list does the whole job and the clearing below is skipped.
    if (m_completeFrameList)
        return m_completeFrameList->LoadCFList();
    m_state.controls.clearItems(u"TreeView1"_s);
    m_state.controls.clearItems(u"TreeView2"_s);
}

void FramePageStandIn::TreeView1Change()
{
    record(u"TreeView1Change"_s);
}

void FramePageStandIn::BTContinueCFClick()
{
    record(u"BTContinueCFClick"_s);
}

void FramePageStandIn::SetCalcData()
{
    // Recorded even without a calculation page; the call then ends with the record.
    record(u"SetCalcData"_s);
    if (m_calculation)
        m_calculation->SetCalcData();
}

void FramePageStandIn::DisplayCalcresults()
{
    record(u"DisplayCalcresults"_s);
    if (m_calculation)
        m_calculation->DisplayCalcresults();
}

void FramePageStandIn::SelectTreeNode(const QString &tree, const QDomElement &item)
{
    // The entry has the same form as in FramePageRouting, and is made whether or not a frame list
    // is there to select the node.
    record(u"SelectTreeNode(%1,%2)"_s.arg(tree, item.attribute(tree == u"TreeView1" ? u"frameid"_s : u"itemid"_s)));
    if (m_completeFrameList)
        m_completeFrameList->SelectTreeNode(tree, item);
}
