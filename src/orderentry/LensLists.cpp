/*
 * Turns the configured sorting into an ORDER BY text and decides row by row whether a lens type
 * fits the form's filter flags. Both functions only read what they are given and keep no state.
 */
#include "LensLists.h"

#include "FieldReaders.h"
#include "Init.h"
#include "OrderEntryState.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace LensLists {

QString SortClause(const TIniFile *ini, const std::function<QString(const QString &)> &tr)
{
    const QString byName = tr(u"CONFIG_CB0202"_s);
    // Without an ini the name caption stands in. It is also the default of the read, so a missing
    // setting sorts by name.
    const QString setting = ini ? ini->ReadString(Init::ActiveSupplier, u"Sortierung"_s, byName) : byName;
    if (setting == byName)
        return u" ORDER BY BEZEICHNUNG"_s;
    if (setting == tr(u"CONFIG_CB0203"_s))
        return u" ORDER BY CODEGRUNDGLAS"_s;
    return {};
}

bool PassesFilter(const QSqlQuery &lensType, const OrderEntryState &state, bool allMaterials)
{
    // A code outside those tested here, a blank one included, fails however the flags are set.
    const QString material = FieldAsText(lensType, u"MATERIAL"_s).trimmed();
    const bool materialPasses =
        (material == u"2" && state.FIOrganisch) || (material == u"1" && state.FIMineralisch)
        || (allMaterials && ((material == u"3" && state.FIPolycarbonat) || (material == u"4" && state.FITrivex)));
    const QString kind = FieldAsText(lensType, u"EINMEHRSTAERKEN"_s).trimmed();
    const bool kindPasses = (kind == u"0" && state.FIEinstaerken) || (kind == u"1" && state.FIBifo)
                            || (kind == u"2" && state.FITrifo) || (kind == u"3" && state.FIGleitsicht)
                            || (kind == u"4" && state.FIOffice);
    return materialPasses && kindPasses;
}

} // namespace LensLists
