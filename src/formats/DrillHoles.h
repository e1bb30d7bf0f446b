#pragma once

#include "ShapeTypes.h"

#include <QByteArray>

// Reads the DRILL= (side;x;y;diameter[;x1;y1]) and DRILLE=
// (side;C;x;y;diameter[;x1;y1]) lines of a record into the two tables, which
// the caller has zeroed. Lines of side R or B go to the right table, L to the
// left; DRILLE lines count only with the reference C; at most six holes per
// side. When only one side has holes the other gets their mirror image (X and
// X1 negated). Inside the program X and X1 are the negated record values;
// true when at least one hole was read.
bool ParseDrillRecords(const QByteArray &record, DrillHoleTable &right, DrillHoleTable &left);

// The same, with X and X1 as they stand in the record.
bool ParseDrillRecordsRaw(const QByteArray &record, DrillHoleTable &right, DrillHoleTable &left);
