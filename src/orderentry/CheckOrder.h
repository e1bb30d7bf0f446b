#pragma once

#include "OrderLineInput.h"

#include <QString>

class DbConnection;

// The two catalogues an order line may come from: the lens catalogue
// (LENSDATA6) and the complete-frame catalogue (LENSDATAKB6), whose rows
// carry the data-set id SF6ID.
struct OrderCheckCatalogues
{
    DbConnection &lens;
    DbConnection &completeFrame;
};

struct OrderCheckResult
{
    // One translated text per finding, joined by CR LF (a few by a lone
    // CR); empty when the line passed. Errors and warnings are not told
    // apart.
    QString messages;
    // The diameter chosen for a line whose diameter is left to the
    // thickness optimisation (the largest diameter whose range holds the
    // prescription); empty otherwise.
    QString pickedDiameter;
    // A thickness-optimisation proposal for the caller; always empty.
    QString proposalCode;
    bool proposalFlag = false;
};

// The list followed by the separator when the list holds any character
// other than blanks and control characters, else the empty text: callers
// append the next finding to it, so a separator stands only between
// findings.
QString AppendMessage(const QString &list, const QString &separator);

// Checks one lens line against its catalogue (the complete-frame catalogue
// when the line names a data set, else the lens catalogue) and returns the
// findings. The check runs its steps in a fixed order and writes each to
// the debug log ("CheckOrder"), unless the line is quiet. When the line
// honours the supplier switch and the active supplier's Validierung is
// "NEIN", nothing is checked. Uses the program's translations, log, INI,
// order-option switch and TAN tables. A failing statement throws DbError.
OrderCheckResult CheckOrder(const OrderLineInput &line, OrderCheckCatalogues catalogues);
