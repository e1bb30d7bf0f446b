#pragma once

#include "ShapeTypes.h"

#include <QString>

// The shape of one side of the calculation control: a table of 1001 polar
// points read from DigiShape XML, and whether a shape was read.
namespace calcandtrace {

constexpr std::size_t CalcShapeSize = 1001;

struct CalcSideShape
{
    ShapeTable table = MakeShapeTable(CalcShapeSize);
    bool ok = false;
};

// Reads a DigiShape text into the side. The table is emptied first, so no
// point of an earlier shape survives; a text that is empty, has no
// DigiShape/items or no item leaves the side without shape. Items beyond the
// table's 1001 points are ignored. False with *error for text that is not
// well-formed XML, carries a document type or nests deeper than
// MaxXmlDepth; the side is then without shape as well.
bool ReadDigiShapeText(const QString &text, CalcSideShape &shape, QString *error);

struct PolarBox
{
    double width = 0;
    double height = 0;
};

// Box width and height of a table: the sums of the absolute extremes of x
// and y over the used points, starting from ±99 (198 for a table without a
// point).
PolarBox PolarShapeBoxing(const ShapeTable &table);
bool HasShapePoint(const ShapeTable &table);

} // namespace calcandtrace
