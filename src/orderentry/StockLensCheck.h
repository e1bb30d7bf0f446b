#pragma once

#include <QString>

class DbConnection;

// The lens of a stock-grid order (code, diameter and tint colour, "name
// [code]") against the lens catalogue, which has no data sets: the
// findings, joined by a lone CR; empty when the lens passed. A failing
// statement throws DbError.
QString CheckStockLens(
    DbConnection &lensCatalogue, const QString &lensCode, const QString &diameter, const QString &colour);

// Whether the lens may be edged on the traced shape with the frame
// material (the texts of the order form's lists), by the edging locks of
// the supplier's DFRSPERRE.TXT loaded at start-up: flag 1 locks every
// chosen material, flag 2 nylor frames, flag 3 drilled rimless frames.
// Another edging type is always allowed; codes are compared whole and
// exactly.
bool CheckEdgingLock(const QString &lensCode, const QString &frameMaterial, const QString &edgingType);
