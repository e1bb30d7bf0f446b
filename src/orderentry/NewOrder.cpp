/*
 * Puts the form into the state a new order starts from and rebuilds the lens lists. prepare first
 * drops the previous order's frame choice and list contents, then sets the mode flags, because the
 * lens filter is handed that same state. Complete spectacles just switch the catalogue kind; other
 * orders also go through fillLensLists, which gathers the names and sets them at the end.
 */
#include "NewOrder.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Init.h"
#include "LensLists.h"
#include "OrderEntry.h"
#include "StartupLists.h"

using namespace Qt::StringLiterals;

NewOrder::NewOrder(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
}

void NewOrder::prepare(bool KBModus, bool StockModus)
{
    m_c.setText(u"Lieferant"_s, Init::ActiveSupplier);
    m_state.CFSF6id.clear();
    m_state.CFFrameCode.clear();
    m_state.CFGlasingCode.clear();
    m_state.CFGlasingNode = {};
    m_state.CFFrameNode = {};
    m_c.setText(u"Auftnr"_s, u"1"_s);
    // Complete spectacles skip fillLensLists, so without this the lens names of the previous order
    // would stay selectable.
    for (const QString &list : {u"RGlascode"_s, u"LGlascode"_s, u"SGlascode"_s, u"SFarbcode"_s})
        m_c.clearItems(list);
    for (const QString &field : {u"SGlascode"_s, u"SGlasC"_s, u"SDurchm"_s, u"SFarbcode"_s})
        m_c.setText(field, {});
    m_state.KBtoLensCopy = false;
    m_state.DrillGrooved = false;
    m_state.IsKomplettbrille = KBModus;
    m_state.IsStock = StockModus;

    const QString clause = LensLists::SortClause(m_entry.context().ini, m_entry.context().translate);
    if (KBModus) {
        m_state.queries = OrderEntryState::Catalogue::CompleteFrame;
    } else {
        m_state.queries = OrderEntryState::Catalogue::Lens;
        fillLensLists(clause);
    }
    m_state.Modus = 0;
}

void NewOrder::fillLensLists(const QString &sortClause)
{
    DbConnection *catalogue = m_entry.catalogue();
    if (!catalogue)
        return;
    QStringList lenses, stock;
    try {
        // Favourites come first under their own stored names and can appear again in the full list
        // below. The sort clause follows a WHERE here and the bare table name there, so it must be
        // valid in both places.
        for (const TFavRecord &favourite : Init::FavList) {
            QSqlQuery query =
                catalogue->exec(u"SELECT * FROM LENSTYPE WHERE CODEGRUNDGLAS = ?"_s + sortClause, {favourite.Glascode});
            if (query.next() && LensLists::PassesFilter(query, m_state))
                lenses.append(favourite.Bezeichnung);
        }
        if (!lenses.isEmpty())
            lenses.append(u"--"_s);
        QSqlQuery query = catalogue->exec(u"SELECT * FROM LENSTYPE"_s + sortClause);
        while (query.next()) {
            const QString name = FieldAsText(query, u"BEZEICHNUNG"_s);
            if (LensLists::PassesFilter(query, m_state))
                lenses.append(name);
            // A stock lens is listed here even when the filter keeps it out of the other list.
            if (IsStockLens(FieldAsText(query, u"CODEGRUNDGLAS"_s)))
                stock.append(name);
        }
    } catch (const DbError &error) {
        WriteLog(u"Hauptmaske"_s, error.message());
    }
    m_c.setItems(u"RGlascode"_s, lenses);
    m_c.setItems(u"LGlascode"_s, lenses);
    m_c.setItems(u"SGlascode"_s, stock);
}
