#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

#include <span>

// DigiShape XML: the outline of one lens as polar points,
//   <DigiShape><items><item><radius> 25.00</radius><angle>  0.00</angle></item>...</items></DigiShape>
// numbers with two decimals right-aligned in six characters, no declaration,
// no indentation, one CR LF at the end; no points give "<items/>".

// One side ('R' or 'L') of a stored record (storage form) as n points, one
// per 360/n degrees; with mirror the mirror image of that side.
QString TracerSideToDigiShape(const QByteArray &storage, char side, int n, bool mirror);

// The first count entries of the table; entries with a radius of -1 are left
// out. Throws std::out_of_range when count exceeds the table.
QString ShapeRecordsToDigiShape(std::span<const TShapeRecord> table, std::size_t count);
