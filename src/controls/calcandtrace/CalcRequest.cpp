/*
 * Builds the XML request for the calculation from the inputs of both sides. BuildCalcRequest calls
 * appendLens for each side with a commercial code, and appendLens runs boxingStep before it writes
 * the boxing, PD and height nodes. Both sides share the boxing fields of the inputs, so these hold
 * the values of the last calculated side afterwards.
 */
#include "CalcRequest.h"

#include "Helpers.h"

#include <QDomDocument>

namespace calcandtrace {

using namespace Qt::StringLiterals;

QString RequestNumber(double value)
{
    // Trimming removes the padding to a width of 6, so 1.5 is written as 1.50.
    return FloatToStrFixed(value, 6, 2).trimmed();
}

namespace {

// Fills the boxing values from the shape, or from the ordered diameter when there is none. A PD or
// height other than 0 is taken as given and stays.
void boxingStep(CalcRequestInputs &in, CalcSideInputs &side)
{
    if (side.shape && side.shape->ok) {
        const PolarBox box = PolarShapeBoxing(side.shape->table);
        in.boxingA = box.width;
        in.boxingB = box.height;
        // With a DBL of 18 and a width of 50 the PD becomes 9 + 25 = 34.
        if (side.pd == 0)
            side.pd = in.boxingDBL / 2 + in.boxingA / 2;
        if (side.h == 0)
            side.h = in.boxingB / 2;
    } else {
        // Without a shape the box is the blank itself. Diameter 70 gives A 70 and, with no
        // decentration, PD 10 + 35 = 45; the height is 35, or 30 for an elliptical blank, whose B
        // is 60.
        in.boxingDBL = 20;
        in.boxingA = side.dia;
        in.boxingB = in.elliptical == 1 ? side.dia - 10 : side.dia;
        if (side.pd == 0)
            side.pd = in.boxingDBL / 2 + in.boxingA / 2 + in.geoDecX;
        if (side.h == 0)
            side.h = in.boxingB / 2 - in.geoDecY;
    }
}

void appendLens(QDomDocument &doc, QDomElement &root, CalcRequestInputs &in, CalcSideInputs &side, bool right)
{
    QDomElement lens = doc.createElement(u"lens"_s);
    lens.setAttribute(u"side"_s, right ? u"RIGHT"_s : u"LEFT"_s);
    root.appendChild(lens);
    // The forced calculation needs all three texts; if one is empty, the whole element is left
    // out.
    if (!side.forceCalcSupplier.isEmpty() && !side.forceCalcCode.isEmpty() && !side.forceCalcDiameter.isEmpty()) {
        QDomElement force = AddTextNode(lens, u"ForceCalcSupp"_s, QString());
        AddTextNode(force, u"supplier"_s, side.forceCalcSupplier);
        AddTextNode(force, u"calccode"_s, side.forceCalcCode);
        AddTextNode(force, u"calcdia"_s, side.forceCalcDiameter);
    }
    AddTextNode(lens, u"commercialCode"_s, side.commercialCode);
    QDomElement rx = AddTextNode(lens, u"rxData"_s, QString());
    AddTextNode(rx, u"sphere"_s, RequestNumber(side.sphere));
    // Writes an element with power and base below rxData. The callers skip a power of 0, and its
    // axis is then dropped with it.
    auto powerAndBase = [&](const QString &name, double power, int base) {
        QDomElement e = AddTextNode(rx, name, QString());
        AddTextNode(e, u"power"_s, RequestNumber(power));
        AddTextNode(e, u"base"_s, QString::number(base));
    };
    if (side.cylinder != 0)
        powerAndBase(u"cylinder"_s, side.cylinder, side.axis);
    if (side.prism1Power != 0)
        powerAndBase(u"prism"_s, side.prism1Power, side.prism1Axis);
    if (side.prism2Power != 0)
        powerAndBase(u"prism"_s, side.prism2Power, side.prism2Axis);
    if (side.addition != 0)
        AddTextNode(rx, u"addition"_s, RequestNumber(side.addition));
    if (side.basecurve != 0)
        AddTextNode(rx, u"basecurve"_s, RequestNumber(side.basecurve));
    QDomElement geometry = AddTextNode(lens, u"geometry"_s, QString());
    QDomElement diameter = AddTextNode(geometry, u"diameter"_s, QString());
    // the right side's texts go trimmed, the left side's as set
    AddTextNode(diameter, u"physical"_s, right ? side.diameter.trimmed() : side.diameter);
    AddTextNode(diameter, u"elliptic"_s, in.elliptical == 1 ? u"true"_s : u"false"_s);
    if (!side.cribDiameter.isEmpty())
        AddTextNode(diameter, u"crib"_s, right ? side.cribDiameter.trimmed() : side.cribDiameter);
    if (side.decentrationLength != 0) {
        QDomElement dec = AddTextNode(geometry, u"decentration"_s, QString());
        AddTextNode(dec, u"length"_s, RequestNumber(side.decentrationLength));
        AddTextNode(dec, u"direction"_s, QString::number(side.decentrationDirection));
    }
    // At most one thickness is sent, and the centre thickness wins when both are set.
    if (side.centerThickness != 0) {
        AddTextNode(lens, u"thickness"_s, RequestNumber(side.centerThickness)).setAttribute(u"reference"_s, u"CENTER"_s);
    } else if (side.edgeThickness != 0) {
        AddTextNode(lens, u"thickness"_s, RequestNumber(side.edgeThickness)).setAttribute(u"reference"_s, u"EDGE"_s);
    }
    QDomElement options = AddTextNode(lens, u"optionslist"_s, QString());
    for (const QString &o : side.options) {
        if (!o.isEmpty())
            AddTextNode(options, u"opcode"_s, o);
    }
    if (side.shape && side.shape->ok) {
        QDomElement items = AddTextNode(lens, u"shapeitems"_s, QString());
        // Takes every tenth table entry, 0 to 350, which makes 36 radii. The table must therefore
        // hold at least 351 entries.
        for (std::size_t i = 0; i <= 350; i += 10)
            AddTextNode(items, u"radius"_s, RequestNumber(side.shape->table[i].Radius));
    }
    // Has to come before the nodes below, which write the values it fills in.
    boxingStep(in, side);
    AddTextNode(lens, u"boxing_dbl"_s, RequestNumber(in.boxingDBL));
    AddTextNode(lens, u"boxing_width"_s, RequestNumber(in.boxingA));
    AddTextNode(lens, u"boxing_height"_s, RequestNumber(in.boxingB));
    AddTextNode(lens, u"pd"_s, RequestNumber(side.pd));
    AddTextNode(lens, u"height"_s, RequestNumber(side.h));
    AddTextNode(lens, u"WantBlankData"_s, u"true"_s);
    AddTextNode(lens, u"WantVRML"_s, u"true"_s);
    AddTextNode(lens, u"WantText"_s, u"false"_s);
    AddTextNode(lens, u"optimized"_s, in.optimized == 1 ? u"true"_s : u"false"_s);
}

} // namespace

// A side without a commercial code adds no lens and its inputs stay as they are; with neither code
// the root is empty.
QString BuildCalcRequest(CalcRequestInputs &inputs)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(u"TQCalcRequest"_s);
    doc.appendChild(root);
    if (!inputs.right.commercialCode.isEmpty())
        appendLens(doc, root, inputs, inputs.right, true);
    if (!inputs.left.commercialCode.isEmpty())
        appendLens(doc, root, inputs, inputs.left, false);
    return doc.toString(2);
}

} // namespace calcandtrace
