// The continue step of the complete-frame page (FrameChoice::BTContinueCFClick).

#include "FrameChoice.h"

#include "CatalogueLookups.h"
#include "CompleteFrameDataCheck.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DrillHoles.h"
#include "FieldReaders.h"
#include "FieldReset.h"
#include "FormInventory.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "LensLists.h"
#include "MessageBox.h"
#include "OmaNormalize.h"
#include "OrderEntry.h"
#include "StartupLists.h"


using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"Eingabemaske"_s;
// Bounds the row loop in takeOverFrame: a frame with eight holes fills rows 1 to 6, and its last
// two holes are not taken over.
constexpr int kHoleRows = 6;

QString text(const QDomElement &element, const QString &name)
{
    return GetNodeText(FindNodeByName(element, name));
}

QString fixed(double value)
{
    return FloatToStrFixed(value, 6, 2);
}

} // namespace

// Offers the data set's lenses for both eyes, the operator's favourites first. Each favourite is
// looked up by its code within this data set, so favourites from other sets drop out. The full
// list follows and names the favourites again: two matching favourites in a set of 50 lenses give
// 2 + 1 + 50 = 53 entries. The lists are cleared before the catalogue is tested, so without a
// connection they end up empty instead of showing the lenses of an earlier offer.
void FrameChoice::fillLensLists(const QString &sf6Id)
{
    for (const QString &list : {u"RGlascode"_s, u"LGlascode"_s, u"CB_R_PROD"_s})
        m_c.clearItems(list);
    DbConnection *catalogue = m_entry.context().completeFrame;
    if (!catalogue)
        return;
    QStringList lenses;
    try {
        for (const TFavRecord &favourite : Init::FavList) {
            QSqlQuery query = catalogue->exec(u"SELECT CODEGRUNDGLAS FROM LENSTYPE WHERE SF6ID = ? "
                                              "AND CODEGRUNDGLAS = ?"_s,
                                              {sf6Id, favourite.Glascode});
            if (query.next())
                lenses.append(favourite.Bezeichnung);
        }
        // The separator is added only below at least one favourite, so a list without favourites
        // does not open with it.
        if (!lenses.isEmpty())
            lenses.append(u"--"_s);
        const QString clause = LensLists::SortClause(m_entry.context().ini, m_entry.context().translate);
        QSqlQuery query = catalogue->exec(u"SELECT * FROM LENSTYPE WHERE SF6ID = ?"_s + clause, {sf6Id});
        while (query.next())
            lenses.append(FieldAsText(query, u"BEZEICHNUNG"_s));
    } catch (const DbError &error) {
        // A failing statement is only logged. The names gathered up to then still go into both
        // lists below.
        WriteLog(kLog, error.message());
    }
    m_c.setItems(u"RGlascode"_s, lenses);
    m_c.setItems(u"LGlascode"_s, lenses);
}

// Copies shape, box sizes, drill holes and material of the chosen frame into the form and the
// state. Each target is written even when the frame has nothing for it, so values of a frame
// chosen earlier do not survive.
void FrameChoice::takeOverFrame(const QDomElement &frame)
{
    // the shape: hex-coded with HEXShape "true", in storage form without
    // the attribute; another value brings no shape
    const QDomElement shape = FindNodeByName(frame, u"shapedata"_s);
    // Cleared before the branches below, because a missing shape or an unknown marking sets
    // neither of them.
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
    if (!shape.isNull()) {
        // The comparison with "true" is exact: an attribute value of "TRUE" goes to the last
        // branch and is logged.
        if (!shape.hasAttribute(u"HEXShape"_s))
            m_state.CurrentOmaRecord = GetNodeText(shape);
        else if (shape.attribute(u"HEXShape"_s) == u"true")
            m_state.CurrentOmaRecord =
                QString::fromLatin1(NormalizeTracerRecord(HexToBytes(GetNodeText(shape))));
        else
            WriteLog(kLog, u"The frame's shape data is marked in an unknown way; no shape is taken."_s);
    }

    const double A = StrToFloatSafe(text(frame, u"boxwidth"_s));
    const double B = StrToFloatSafe(text(frame, u"boxheight"_s));
    const double dbl = StrToFloatSafe(text(frame, u"dbl"_s));
    m_c.setText(u"Edit1"_s, fixed(A));
    m_c.setText(u"Edit2"_s, fixed(B));
    m_c.setText(u"Edit3"_s, fixed(dbl));
    // The state gets the numbers as read, not the texts formatted for the edit fields.
    m_state.Boxing_A = A;
    m_state.Boxing_B = B;

    // the right rows from the frame's holes; rows the frame has no hole
    // for are emptied, so no hole of an earlier frame stays in the order
    const QDomElement holes = FindNodeByName(frame, u"DrillHoles"_s);
    // The child elements are taken in document order, whatever their name; the first one fills row
    // 1.
    QDomElement hole = holes.isNull() ? QDomElement() : holes.firstChildElement();
    // With two holes, rows 1 and 2 get their values. The sibling after the second is null, so
    // present turns false and rows 3 to 6 receive "0.0" in each field with the slot switch off.
    for (int row = 1; row <= kHoleRows; ++row) {
        const auto field = [row](const QString &axis) { return DrillHoles::Field(row, Side::R, axis); };
        const bool present = !hole.isNull();
        const auto value = [&](const QString &name) { return present ? text(hole, name) : u"0.0"_s; };
        m_c.setText(field(u"X"_s), value(u"x"_s));
        m_c.setText(field(u"Y"_s), value(u"y"_s));
        m_c.setText(field(u"DM"_s), value(u"dm"_s));
        // the switch's own click shows or hides (and empties) the slot end
        m_c.setChecked(DrillHoles::SlotSwitch(Side::R, row), StrToFloatSafe(value(u"tox"_s)) != 0);
        // Has to come after the switch: its click can empty the slot end, which would wipe values
        // written earlier.
        m_c.setText(field(u"X1"_s), value(u"tox"_s));
        m_c.setText(field(u"Y1"_s), value(u"toy"_s));
        if (present)
            hole = hole.nextSiblingElement();
    }
    // Called once, after the loop, so that it works on the finished right rows and not on a mix
    // with the previous frame's.
    m_entry.drillHoles().CopyLeftClick();

    static const QHash<QString, QString> materials = {{u"METAL"_s, u"INPUT_CB0102"_s},
                                                      {u"DRILLED"_s, u"INPUT_CB0101"_s},
                                                      {u"NYLOR"_s, u"INPUT_CB0103"_s},
                                                      {u"PLASTIC"_s, u"INPUT_CB0105"_s},
                                                      {u"OPTYL"_s, u"INPUT_CB0104"_s}};
    // A material outside the table gives an empty key, and the field is then emptied. The keys are
    // matched exactly, in upper case.
    const QString key = materials.value(text(frame, u"framematerial"_s));
    m_c.setText(u"FrameMaterial"_s, key.isEmpty() ? QString() : m_entry.tr(key));
    m_entry.frame().FrameMaterialChange();
}

// Turns the glazing offer held in the state into an order that can be filled in. The data set is
// secured first, because its kind and its lenses are read from the catalogue afterwards; then the
// form is reset, unlocked and filled.
void FrameChoice::BTContinueCFClick()
{
    const QDomElement offer = m_state.CFGlasingNode;
    const QString sf6Id = text(offer, u"SF6id"_s);
    // Leaves before the state or the form is touched, as does the refusal below, so the order
    // stays as it was.
    if (offer.isNull() || sf6Id.isEmpty())
        return;
    if (!IsBareName(sf6Id)) {
        WriteLogAlways(kLog, u"The glazing offer names a data set that is not a plain file name; it is refused."_s);
        MessageBox::show(MessageBox::Icon::Warning, QString(), m_entry.tr(u"INPUT_KBBADNAME"_s), MessageBox::Ok);
        return;
    }
    DbConnection *catalogue = m_entry.context().completeFrame;
    // 1, 2: the data set, fetched and imported when the catalogue lacks it
    OrderEntryCFCatalogue(m_entry).EnsureDataSet(sf6Id, text(offer, u"SF6URL"_s));

    // 3, 4, 5
    m_state.queries = OrderEntryState::Catalogue::CompleteFrame;
    // Read only after EnsureDataSet, since a set imported just now has no kind to find before
    // that.
    m_state.SF6Type = catalogue ? GetSupplierLensDataKind(*catalogue, sf6Id) : QString();
    // A setting shared through Init, written on each pass so that a set of another kind switches
    // it off again after a QXD one.
    Init::UseOrderOptionsTable = m_state.SF6Type == u"QXD";
    m_state.CFFrameCode = text(offer, u"frameid"_s);
    m_state.CFGlasingCode = text(offer, u"id"_s);
    m_state.CFSF6id = sf6Id;

    fillLensLists(sf6Id); // 6
    // The reset stands before step 9, so it cannot undo the frame data written there. An order
    // with another Modus keeps its fields.
    if (m_state.Modus == 0) // 7
        m_entry.reset().ResetFieldsKB();

    // 8
    using namespace FormInventory;
    for (const QString &page : {PGLens, PGCalculation, PGTracing})
        m_c.setEnabled(page, true);
    m_c.setActivePage(Pager, PGLens);
    for (const QString &button : {u"OK"_s, u"OKWeiter"_s, u"BTSaveAsDraft"_s})
        m_c.setEnabled(button, true);
    m_state.DigiShape = true;

    // 9: the frame itself only into a new order
    if (m_state.Modus == 0 && !m_state.CFFrameNode.isNull())
        takeOverFrame(m_state.CFFrameNode);

    // 10
    m_c.setText(u"EdgingType"_s, m_entry.tr(u"INPUT_CB0201"_s));
    m_c.setEnabled(u"CBEdging"_s, true);
    // The box is set quietly and its click method called directly, so that method runs even when
    // the box was checked already.
    m_c.setCheckedQuietly(u"CBEdging"_s, true);
    m_entry.frame().CBEdgingClick();
    m_entry.frame().Rechnen();
    m_state.NewTrace = true;
    m_entry.frame().SetShapeFunctions();
    // The arrow also removes an application override cursor left from earlier steps, see
    // SetOrderEntryCursor.
    SetOrderEntryCursor(m_entry.context(), Qt::ArrowCursor);
}
