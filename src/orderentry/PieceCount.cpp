/*
 * Switches the lens page between a normal order and an order for a number of pieces of one stock
 * lens, and refills the lens lists to match. Double-clicking Label1 or Stueckzahl swaps which of
 * the two is visible and then runs StueckzahlDeactivate, which asks the order state for the mode,
 * locks or frees the fields and rebuilds the lists. This class keeps no mode of its own, so the
 * controls must be changed before that call. Both directions work from the same two lists of field
 * names, so a field locked by one is considered by the other.
 */
#include "PieceCount.h"

#include "ControlNames.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "Init.h"
#include "LensLists.h"
#include "OrderEntry.h"
#include "StartupLists.h"

using namespace Qt::StringLiterals;

namespace {

QStringList prismStems()
{
    return {u"P1_Code"_s, u"P1_Wert"_s, u"P2_Wert"_s, u"P1_Achse"_s, u"P2_Achse"_s};
}

QStringList optionNames(Side side)
{
    QStringList names;
    for (int slot = 1; slot <= 6; ++slot)
        names << ControlName(side, u"Zu"_s, slot) << ControlName(side, u"ZuC"_s, slot);
    return names;
}

// The right-eye fields the piece count leaves no use for (lens, diameter,
// sphere and cylinder stay).
QStringList rightFields()
{
    QStringList names;
    for (const QString &stem : {u"Ausgleich"_s, u"Plan"_s, u"Achse"_s, u"Addition"_s, u"Durchm2"_s,
                                u"Randdicke"_s, u"Mittendick"_s})
        names << ControlName(Side::R, stem);
    for (const QString &stem : prismStems())
        names << ControlName(Side::R, stem);
    names << optionNames(Side::R) << u"RFarbcode"_s << u"RFarbzusat"_s;
    return names;
}

// Unlike the right side, lens, diameter, sphere and cylinder are included: a piece-count order
// describes its one lens on the right, so the left side is locked altogether.
QStringList leftFields()
{
    QStringList names;
    for (const QString &stem : {u"Glascode"_s, u"GlasC"_s, u"Durchm"_s, u"Ausgleich"_s, u"Plan"_s, u"Sphaere"_s,
                                u"Zylinder"_s, u"Achse"_s, u"Addition"_s, u"Durchm2"_s, u"Randdicke"_s,
                                u"Mittendick"_s})
        names << ControlName(Side::L, stem);
    for (const QString &stem : prismStems())
        names << ControlName(Side::L, stem);
    names << optionNames(Side::L) << u"LFarbcode"_s << u"LFarbzusat"_s;
    return names;
}

} // namespace

// The handlers capture this object, so it must live as long as the control store can call them.
// StueckzahlDeactivate is defined by name but bound to no event here; the double-click handlers
// call it directly.
PieceCount::PieceCount(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"StueckzahlDeactivate"_s, [this] { StueckzahlDeactivate(); });
    m_c.define(u"Label1DblClick"_s, [this] { Label1DblClick(); });
    m_c.define(u"StueckzahlDblClick"_s, [this] { StueckzahlDblClick(); });
    m_c.on(ControlStore::Event::DblClick, u"Label1"_s, u"Label1DblClick"_s);
    m_c.on(ControlStore::Event::DblClick, u"Stueckzahl"_s, u"StueckzahlDblClick"_s);
}

// Does nothing when Stueckzahl is already shown, so a count typed there is not reset to 1.
void PieceCount::Label1DblClick()
{
    if (m_c.visible(u"Stueckzahl"_s))
        return;
    m_c.setVisible(u"Stueckzahl"_s, true);
    m_c.setText(u"Stueckzahl"_s, u"1"_s);
    m_c.setVisible(u"Label1"_s, false);
    StueckzahlDeactivate();
}

void PieceCount::StueckzahlDblClick()
{
    if (m_c.visible(u"Label1"_s))
        return;
    m_c.setVisible(u"Label1"_s, true);
    m_c.setVisible(u"Stueckzahl"_s, false);
    m_c.setText(u"Stueckzahl"_s, u"0"_s);
    StueckzahlDeactivate();
}

// Works from the current mode, not from a change of it: a repeated call sets the fields and reads
// the catalogue again.
void PieceCount::StueckzahlDeactivate()
{
    const bool on = m_state.pieceCountMode();
    if (on)
        switchOn();
    else
        switchOff();
    fillLensLists(on);
}

void PieceCount::switchOn()
{
    m_c.setVisible(u"BTSaveAsDraft"_s, false);
    m_c.setVisible(u"Label180"_s, false);
    for (const QString &name : rightFields() + leftFields())
        m_c.setEnabled(name, false);
    m_c.setEnabled(u"SpeedButton1"_s, false);
    m_c.setEnabled(u"SpeedButton2"_s, false);
    // Emptied, not just hidden: switchOff does not bring these two back.
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
    m_c.setVisible(FormInventory::PGCalculation, false);
    m_c.setVisible(FormInventory::PGTracing, false);
}

void PieceCount::switchOff()
{
    const bool balancing = m_state.Modus == 0 || m_state.Modus == 3;
    for (const QString &name : rightFields() + leftFields()) {
        // applyDiameterState decides on this field further down.
        if (name == u"LDurchm")
            continue;
        if (name == u"RAusgleich" || name == u"LAusgleich") {
            // In the other modes the box is left as it is, so one locked by switchOn stays locked.
            if (balancing)
                m_c.setEnabled(name, true);
            continue;
        }
        if (name == u"LGlascode" || name == u"LGlasC") {
            m_c.setEnabled(name, !m_state.EditFromImport);
            continue;
        }
        m_c.setEnabled(name, true);
    }
    // The copy buttons, the left diameter and the draft button come back as
    // the showing sets them for the mode, at once: otherwise the left lens
    // could get no diameter, and a viewed order would get copy buttons.
    m_c.setEnabled(u"SpeedButton1"_s, m_state.Modus != 2);
    m_c.setEnabled(u"SpeedButton2"_s, m_state.Modus != 2);
    m_entry.setup().applyDiameterState();
    m_c.setVisible(u"BTSaveAsDraft"_s, m_state.Modus != 2);
    const bool pages = !m_state.IsStock;
    for (const QString &page : {FormInventory::PGCalculation, FormInventory::PGTracing}) {
        m_c.setVisible(page, pages);
        m_c.setEnabled(page, pages);
    }
}

// Example with the favourite F, the stock lens A and the non-stock lens B: with the mode on all
// three lists hold A; with it off the right and left lists hold F, --, A, B and the SGlascode list
// holds A.
void PieceCount::fillLensLists(bool on)
{
    for (const QString &list : {u"RGlascode"_s, u"LGlascode"_s, u"SGlascode"_s})
        m_c.clearItems(list);
    QStringList right, stock;
    if (!on) {
        // Favourites carry no stock check here, so they are offered only outside the piece-count
        // mode; the separator is added only when there are some.
        for (const TFavRecord &favourite : Init::FavList)
            right.append(favourite.Bezeichnung);
        if (!Init::FavList.isEmpty())
            right.append(u"--"_s);
    }
    const QString clause = LensLists::SortClause(m_entry.context().ini, m_entry.context().translate);
    if (DbConnection *catalogue = m_entry.catalogue()) {
        try {
            // a complete-frame catalogue holds every lens once per data set
            QVariantList values;
            QString where;
            if (!m_state.CFSF6id.isEmpty()) {
                where = u"WHERE SF6ID = ? "_s;
                values.append(m_state.CFSF6id);
            }
            QSqlQuery query = catalogue->exec(u"SELECT * FROM LENSTYPE "_s + where + clause, values);
            while (query.next()) {
                const QString name = FieldAsText(query, u"BEZEICHNUNG"_s);
                const bool isStock = IsStockLens(FieldAsText(query, u"CODEGRUNDGLAS"_s));
                if (on) {
                    if (isStock) {
                        right.append(name);
                        stock.append(name);
                    }
                } else {
                    right.append(name);
                    if (isStock)
                        stock.append(name);
                }
            }
        } catch (const DbError &error) {
            // the lists keep what they have; the form stays usable
            WriteLog(u"Eingabemaske"_s, error.message());
        }
    }
    // Set after the query, outside the try block: without a catalogue, or after a database error,
    // the lists still get the favourites and the rows read so far.
    m_c.setItems(u"RGlascode"_s, right);
    m_c.setItems(u"LGlascode"_s, right);
    m_c.setItems(u"SGlascode"_s, stock);
}
