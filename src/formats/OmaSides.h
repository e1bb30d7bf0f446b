#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Questions answered about a record and operations on its sides. The record
// is plain text (not the storage form) unless said otherwise.

// The value of the first LABEL= line (n <= 0), or its n-th ';'-field counted
// from 1; empty when the label or the field is missing.
QString GetOmaField(const QByteArray &record, const QByteArray &label, int n);

// One side as an ASCII record: "TRCFMT=1;n;E;side;F", then R= lines of ten
// values (1/100 mm) each, lines ended by CR LF, none after the last value.
// Value j is the point of the side nearest to the angle 360*j/n.
QByteArray TracerSideToAscii(const QByteArray &record, int n, char side);

// Equal-angle points of one side of a record, split into lines: a table of
// 1001 entries, unused ones -1; entry k (k < n) at 360*k/n degrees,
// interpolated linearly between the record's points around it. A side without
// data leaves the table unused.
ShapeTable ResampleTracerSide(const QList<QByteArray> &lines, char side, int n);

// ResampleTracerSide of the record's lines, each trimmed.
ShapeTable TracerSideToShapeRecords(const QByteArray &record, int n, char side);

// The record without the sides whose first radius is 0 (their TRCFMT and R=
// lines); the lines joined by CR, none after the last. A final piece of
// control bytes only (the GS of a built record) is dropped too.
QByteArray DropEmptyTraceSides(const QByteArray &record);

// The record without the side of the given letter.
QByteArray DropTraceSide(const QByteArray &record, char side);

// The side letter ("R" or "L") of a side whose first radius is 0 (the last
// such side), or empty.
QByteArray FindEmptyTraceSide(const QByteArray &record);
