#pragma once

#include "CheckOrder.h"
#include "FieldReaders.h"

#include <QString>

// The three lists of a stored order that the pair check reads, fields
// joined by ";":
//   lens (right, left): code; colour; option 1; sphere; cylinder; addition;
//     "1"/"0" the diameter is "opt"; diameter; "1"/"0" elliptical; PD;
//     fitting height; options 2 to 6
//   frame: the tracer record as uploaded (with the DBL) in hex digits, empty
//     without a shape; box A; box B; DBL; "ONSHAPE" or "NONE"; the frame
//     material's code
struct PairCheckLists
{
    QString right;
    QString left;
    QString frame;
};

// The lists of a stored order row (AUFTRAEGE or ARCHIV, the query on its
// row or the row's values as read).
PairCheckLists PairListsFromStoredColumns(const FieldRow &row);

// The sending run's check of a stored order as a pair: the two lens lines
// against each other and, with a shape, the diameters, edging options,
// frame material and DBL. One text of items joined by "|", each "E " (an
// error) or "W " (a warning) and the finding; empty when nothing was
// found. Fields a list lacks read as empty, numbers as 0. The look-ups run
// on the complete-frame catalogue when the order names a data set, else on
// the lens catalogue; a failing statement throws DbError. Debug log lines
// "CheckPair".
QString CheckPair(OrderCheckCatalogues catalogues, const QString &rightLens, const QString &leftLens,
                  const QString &frame, const QString &sf6Id);
