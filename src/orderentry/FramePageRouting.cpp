/*
 * Passes each frame operation on to the concern that OrderEntry names for it and keeps a list of
 * the calls. The entry is written before the operation runs, so calls that the operation itself
 * sends through this object follow it in the list. Nothing is decided or changed here on the way,
 * and the list grows until clearCalls empties it.
 */
#include "FramePageRouting.h"

#include "CalculationPage.h"
#include "CompleteFrameList.h"
#include "Edging.h"
#include "FrameChoice.h"
#include "FrameMaterial.h"
#include "FramePage.h"
#include "OrderEntry.h"

using namespace Qt::StringLiterals;

void FramePageRouting::Rechnen()
{
    m_entry.framePage().Rechnen();
}

void FramePageRouting::SetDFROpt(const QString &rightCode, const QString &leftCode)
{
    // The two-argument form of arg fills both places in one pass, so a code that itself contains
    // "%1" is logged unchanged.
    log(u"SetDFROpt(%1,%2)"_s.arg(rightCode, leftCode));
    m_entry.frameMaterial().SetDFROpt(rightCode, leftCode);
}

void FramePageRouting::CBEdgingClick()
{
    log(u"CBEdgingClick"_s);
    m_entry.edging().CBEdgingClick();
}

void FramePageRouting::BohrEnable(bool enable)
{
    log(enable ? u"BohrEnable(1)"_s : u"BohrEnable(0)"_s);
    m_entry.frameMaterial().BohrEnable(enable);
}

void FramePageRouting::FrameMaterialChange()
{
    log(u"FrameMaterialChange"_s);
    m_entry.frameMaterial().FrameMaterialChange();
}

void FramePageRouting::EdgingTypeChange()
{
    log(u"EdgingTypeChange"_s);
    m_entry.edging().EdgingTypeChange();
}

void FramePageRouting::BevelTypeChange()
{
    log(u"BevelTypeChange"_s);
    m_entry.edging().BevelTypeChange();
}

void FramePageRouting::EdgingPosTypeChange()
{
    log(u"EdgingPosTypeChange"_s);
    m_entry.edging().EdgingPosTypeChange();
}

void FramePageRouting::EdgingPosTypeValueChange()
{
    log(u"EdgingPosTypeValueChange"_s);
    m_entry.edging().EdgingPosTypeValueChange();
}

void FramePageRouting::SetShapeFunctions()
{
    log(u"SetShapeFunctions"_s);
    m_entry.frameMaterial().SetShapeFunctions();
}

void FramePageRouting::LoadCFList()
{
    log(u"LoadCFList"_s);
    m_entry.completeFrameList().LoadCFList();
}

void FramePageRouting::TreeView1Change()
{
    log(u"TreeView1Change"_s);
    m_entry.frameChoice().TreeView1Change();
}

void FramePageRouting::BTContinueCFClick()
{
    log(u"BTContinueCFClick"_s);
    m_entry.frameChoice().BTContinueCFClick();
}

void FramePageRouting::SetCalcData()
{
    log(u"SetCalcData"_s);
    m_entry.calculation().SetCalcData();
}

void FramePageRouting::DisplayCalcresults()
{
    log(u"DisplayCalcresults"_s);
    m_entry.calculation().DisplayCalcresults();
}

void FramePageRouting::SelectTreeNode(const QString &tree, const QDomElement &item)
{
    // Items of TreeView1 are logged by their frameid, those of any other tree by their itemid; an
    // item without that attribute leaves the place empty.
    log(u"SelectTreeNode(%1,%2)"_s.arg(tree, item.attribute(tree == u"TreeView1" ? u"frameid"_s : u"itemid"_s)));
    m_entry.completeFrameList().SelectTreeNode(tree, item);
}
