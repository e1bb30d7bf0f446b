/*
 * Reads a calculation result in stages and stops at the first one that yields nothing: parsing,
 * root element, status, then the right and the left lens. ReadCalcResult notes the progress in its
 * flags and status. Texts are fetched through textBelow and textOf, which give an empty text for a
 * missing element but throw when an element holds others. readLens fills one lens from these texts
 * and appends its points to the grid that both lenses share.
 */
#include "CalcResult.h"

#include "Helpers.h"
#include "XmlLimits.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

// The text of an element that must hold text only; an absent or empty
// element gives the empty text.
QString textOf(const QDomElement &element)
{
    QString text;
    // A null element has no first child, so a failed lookup skips the loop and gives the empty
    // text.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            throw CalcResultError(
                u"The calculation result cannot be read: the element \"%1\" holds elements instead of a text."_s
                    .arg(element.tagName()));
        // Comments are passed over, and the pieces around them are joined: "2." and a CDATA
        // section "10" give "2.10".
        if (child.isText() || child.isCDATASection())
            text += child.nodeValue();
    }
    return text;
}

QString textBelow(const QDomNode &node, const QString &name)
{
    return textOf(FindNodeByName(node, name));
}

// Returns the numbers and fills both texts through the references: value 1.53 and axis 180 give
// the raw text "1.53 mm / 180". The unit and the slash are added even when the point is missing.
TThickData edgePoint(const QDomElement &edges, const QString &name, QString &text, QString &raw)
{
    const QDomElement m = FindNodeByName(edges, name);
    const QString value = textBelow(m, u"value"_s);
    const QString axis = textBelow(m, u"axis"_s);
    const QString radius = textBelow(m, u"radius"_s);
    raw = value + u" mm / "_s + axis;
    text = TrimControl(raw);
    return {StrToFloatSafe(value), StrToIntSafe(axis), StrToFloatSafe(radius)};
}

// Appends to grid without clearing it, as the other lens may have added its points before.
void readLens(const QDomElement &lens, QChar side, CalcResultLens &values, TThickGrid &grid)
{
    values.messages = textBelow(lens, u"messages"_s);

    const QDomElement thickness = FindNodeByName(lens, u"thickness"_s);
    const QString centre = textBelow(FindNodeByName(thickness, u"center"_s), u"value"_s);
    values.centreTextRaw = centre + u" mm"_s;
    values.centreText = TrimControl(values.centreTextRaw);
    // The centre has a thickness only; axis and radius stay 0.
    values.centre = {StrToFloatSafe(centre), 0, 0};

    QDomElement edges = FindNodeByName(thickness, u"edgeshape"_s);
    // The fallback applies only when edgeshape is absent, not when it is there but lacks min or
    // max.
    if (edges.isNull())
        edges = FindNodeByName(thickness, u"edge"_s);
    values.minEdge = edgePoint(edges, u"min"_s, values.minEdgeText, values.minEdgeTextRaw);
    values.maxEdge = edgePoint(edges, u"max"_s, values.maxEdgeText, values.maxEdgeTextRaw);

    // The sheet's curve text takes the front curve. Like the weight, it keeps its unit even when
    // the number is missing.
    values.curveText = textBelow(FindNodeByName(lens, u"curve"_s), u"front"_s) + u" dpt"_s;
    values.weightText = textBelow(lens, u"weight"_s) + u" g"_s;
    const QDomElement curve = FindNodeByName(lens, u"curve"_s);
    values.curveBackText = textBelow(curve, u"back"_s);
    values.curveFrontText = textBelow(curve, u"front"_s);
    values.curveBack = StrToFloatSafe(values.curveBackText);
    values.curveFront = StrToFloatSafe(values.curveFrontText);
    values.weight = StrToFloatSafe(textBelow(lens, u"weight"_s));
    const QDomElement blank = FindNodeByName(lens, u"blankdata"_s);
    values.blankManufacturer = textBelow(blank, u"manufacturer"_s);
    values.blankName = textBelow(blank, u"name"_s);
    values.blankType = textBelow(blank, u"type"_s);
    values.blankBasecurve = StrToFloatSafe(textBelow(blank, u"basecurve"_s));

    const QDomElement items = FindNodeByName(lens, u"data3Ditems"_s);
    // Each child element counts as a point, whatever its name; values it lacks are read from an
    // empty text.
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        TThickGridItem entry;
        // The mark is needed because the points of both lenses end up in one list.
        entry.Side = side;
        entry.Angle = StrToIntSafe(textBelow(item, u"angle"_s));
        entry.Diameter = StrToIntSafe(textBelow(item, u"diameter"_s));
        entry.Depth1 = StrToFloatSafe(textBelow(item, u"depth1"_s));
        entry.Depth2 = StrToFloatSafe(textBelow(item, u"depth2"_s));
        grid.append(entry);
    }

    const QDomElement centreOffsets = FindNodeByName(lens, u"opticalcenter"_s);
    // Searches below opticalcenter, which is looked up once for all eight offsets.
    const auto offset = [&](const QString &name) { return StrToFloatSafe(textBelow(centreOffsets, name)); };
    values.BCOCIN = offset(u"BCOCIN"_s);
    values.BCOCUP = offset(u"BCOCUP"_s);
    values.BCSGIN = offset(u"BCSGIN"_s);
    values.BCSGUP = offset(u"BCSGUP"_s);
    values.FCOCIN = offset(u"FCOCIN"_s);
    values.FCOCUP = offset(u"FCOCUP"_s);
    values.FCSGIN = offset(u"FCSGIN"_s);
    values.FCSGUP = offset(u"FCSGUP"_s);
}

} // namespace

// A CalcResultError thrown on the way discards everything read so far, the first lens included.
CalcResult ReadCalcResult(const QString &xml)
{
    CalcResult result;
    if (xml.isEmpty())
        return result;
    QDomDocument doc;
    QString why;
    if (!ParseXmlLimited(xml, doc, XmlNamespaces::Ignored, &why)) {
        // Makes a sentence of the parser's reason: "unexpected end" becomes "Unexpected end."
        result.parseError = why.left(1).toUpper() + why.mid(1) + u'.';
        return result;
    }
    result.loaded = true;

    const QDomElement root = FindNodeByName(doc, u"TQCalcResult"_s);
    if (root.isNull())
        return result;
    result.hasRoot = true;
    result.sessionId = textBelow(root, u"SessionId"_s);
    result.status = textBelow(root, u"status"_s);
    result.statusDetail = textBelow(root, u"statusdescriptiondetail"_s);
    const QDomElement supplier = FindNodeByName(root, u"calcsupplier"_s);
    result.calcManufacturer = textBelow(supplier, u"manufacturer"_s);
    result.calcLensCode = textBelow(supplier, u"lenscode"_s);
    // Compared as text, so "00" is no success. Session, status detail and supplier are read above
    // this line to be available for a failed calculation too.
    if (result.status != u"0"_s)
        return result;
    result.vrml = textBelow(root, u"VRML"_s);

    // The right lens must be read first, since the grid promises its points before those of the
    // left.
    const QDomElement right = FindNodeByAttribute(root, u"lens"_s, u"side"_s, u"RIGHT"_s);
    if (!right.isNull()) {
        result.hasRight = true;
        readLens(right, u'R', result.right, result.grid);
    }
    const QDomElement left = FindNodeByAttribute(root, u"lens"_s, u"side"_s, u"LEFT"_s);
    if (!left.isNull()) {
        result.hasLeft = true;
        readLens(left, u'L', result.left, result.grid);
    }
    return result;
}
