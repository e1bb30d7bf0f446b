/*
 * Reads polar lens shapes from XML and measures the box around them. ReadDigiShapeText fills a
 * table of fixed size, in which a radius of -1 marks an unused point that HasShapePoint and
 * PolarShapeBoxing pass over.
 */
#include "CalcShapes.h"

#include "Helpers.h"
#include "XmlLimits.h"

#include <QDomDocument>

#include <cmath>
#include <numbers>

namespace calcandtrace {

using namespace Qt::StringLiterals;

bool ReadDigiShapeText(const QString &text, CalcSideShape &shape, QString *error)
{
    // Reset before the early returns, so each of them leaves an empty table and ok false.
    shape.table.assign(CalcShapeSize, TShapeRecord{});
    shape.ok = false;
    if (text.isEmpty())
        return true;
    QDomDocument doc;
    QString why;
    if (!ParseXmlLimited(text, doc, XmlNamespaces::Ignored, &why)) {
        *error = u"the shape text cannot be read (%1)"_s.arg(why);
        return false;
    }
    const QDomElement digiShape = FindNodeByName(doc, u"DigiShape"_s);
    const QDomElement items = FindNodeByName(digiShape, u"items"_s);
    // Readable XML without a shape is no error; ok stays false.
    if (digiShape.isNull() || items.isNull())
        return true;
    std::size_t i = 0;
    // Each child element of items takes one table row, whatever its name.
    for (QDomElement item = items.firstChildElement(); !item.isNull() && i < CalcShapeSize;
         item = item.nextSiblingElement(), ++i) {
        shape.table[i].Radius = StrToFloatSafe(GetNodeText(FindNodeByName(item, u"radius"_s)));
        shape.table[i].Angle = StrToIntSafe(GetNodeText(FindNodeByName(item, u"angle"_s)));
    }
    shape.ok = i > 0;
    return true;
}

bool HasShapePoint(const ShapeTable &table)
{
    for (const TShapeRecord &r : table) {
        if (r.Radius != -1.0)
            return true;
    }
    return false;
}

PolarBox PolarShapeBoxing(const ShapeTable &table)
{
    double minX = 99;
    double maxX = -99;
    double minY = 99;
    double maxY = -99;
    for (const TShapeRecord &r : table) {
        if (r.Radius == -1.0)
            continue;
        const double a = r.Angle * std::numbers::pi / 180.0;
        const double x = r.Radius * std::cos(a);
        const double y = r.Radius * std::sin(a);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The extremes are added as distances from the origin, which is expected inside the outline: x
    // from -20 to 30 gives a width of 50.
    return {std::abs(maxX) + std::abs(minX), std::abs(maxY) + std::abs(minY)};
}

} // namespace calcandtrace
