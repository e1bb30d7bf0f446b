#pragma once

#include <QString>

#include <functional>

class TIniFile;
struct OrderEntryState;
class QSqlQuery;

// The rules the lens lists of the order entry are filled by.
namespace LensLists {

// The sort clause of the lens lists from Sortierung of the active
// supplier's section, which holds the caption chosen in the configuration
// dialog: the caption of CONFIG_CB0202 sorts by name, of CONFIG_CB0203 by
// code, anything else (a caption of another language too) keeps the
// catalogue's order. The clause begins with a blank, or is empty.
QString SortClause(const TIniFile *ini, const std::function<QString(const QString &)> &tr);

// Whether a lens type row passes the form's lens filter (material and
// lens kind flags). The tool bar's new order knows only the mineral and
// organic flags, and other materials never pass there; the filter dialog's
// refill (allMaterials) also takes polycarbonate and Trivex by their flags.
bool PassesFilter(const QSqlQuery &lensType, const OrderEntryState &state, bool allMaterials = false);

} // namespace LensLists
