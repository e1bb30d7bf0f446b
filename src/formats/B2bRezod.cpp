/*
 * Turns one Document value into b2bRezod XML in a single pass from the root to its end.
 * WriteB2bRezod runs a Writer over a local string; document() writes the header, the items and the
 * optional environment, and each builder opens its element, calls the builders of its parts and
 * closes it again. The order of the calls is the order of the elements, so moving a call changes
 * the document. The profile is asked where the shape of the tree varies. Texts from the value pass
 * XmlAllowedText first, and the stream writer then escapes them.
 */
#include "B2bRezod.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;
using namespace B2bRezod;

namespace {

// XmlAllowedText passes only single UTF-16 units that are no surrogates, so the range from 0x10000
// is not reached from there; it accepts whole surrogate pairs itself, as each of them lies in that
// range.
bool allowedInXml(char32_t c)
{
    // Tab, line feed and carriage return are the only characters below 0x20 that pass; 0xFFFE and
    // 0xFFFF fall between the last two ranges.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The writer of one document: small builders per part of the tree, every
// text passed through XmlAllowedText.
class Writer
{
public:
    Writer(QString *out, const B2bRezodProfile &profile)
        : m_xml(out)
        , m_profile(profile)
    {
        // Set before the first element, so that the whole tree is laid out in one way.
        m_xml.setAutoFormatting(profile.indented);
    }

    // Meant for one call per Writer, since it writes the root and also ends the document.
    void document(const Document &doc)
    {
        m_xml.writeStartElement(u"b2bRezod"_s);
        header(doc.header);
        m_xml.writeStartElement(u"items"_s);
        for (const Item &it : doc.items)
            item(it);
        m_xml.writeEndElement();
        if (doc.environment)
            environment(*doc.environment);
        m_xml.writeEndElement();
        // The root is closed already; this adds the final line break, also when the profile asks
        // for no indentation.
        m_xml.writeEndDocument();
    }

private:
    void text(const QString &name, const QString &value) { m_xml.writeTextElement(name, XmlAllowedText(value)); }
    void optionalText(const QString &name, const std::optional<QString> &value)
    {
        if (value)
            text(name, *value);
    }
    // Works only directly after start() or another attribute: once a text or a child is written,
    // the start tag is closed. The builders therefore write attributes first.
    void attribute(const QString &name, const QString &value) { m_xml.writeAttribute(name, XmlAllowedText(value)); }
    // Each start() needs its own end(), paired by hand; a return in between must first close what
    // is open.
    void start(const QString &name) { m_xml.writeStartElement(name); }
    void end() { m_xml.writeEndElement(); }
    // The values have no element around them, so an empty list leaves no trace in the document.
    void each(const QString &name, const QStringList &values)
    {
        for (const QString &v : values)
            text(name, v);
    }

    void environment(const Environment &e)
    {
        start(u"experimental"_s);
        start(u"environment"_s);
        text(u"COMPUTERNAME"_s, e.computerName);
        text(u"CLIENTNAME"_s, e.clientName);
        text(u"USERNAME"_s, e.userName);
        end();
        end();
    }

    void header(const Header &h)
    {
        start(u"header"_s);
        attribute(u"msgType"_s, u"ORDER"_s);
        attribute(u"msgState"_s, u"NEW"_s);
        attribute(u"testIndicator"_s, u"false"_s);
        // A plain string, so here empty means left out, whereas an optional text that is set but
        // empty still gives an element.
        if (!h.cultureId.isEmpty())
            text(u"cultureId"_s, h.cultureId);
        text(u"customersOrderId"_s, h.customerNumber);
        text(u"distributorsOrderId"_s, h.customerNumber);
        start(u"timeStamps"_s);
        start(u"dateTime"_s);
        attribute(u"step"_s, u"CREATE"_s);
        // Written without XmlAllowedText, as the time stamp consists of digits and a few fixed
        // signs that XML allows.
        m_xml.writeCharacters(B2bRezodTimeStamp(h.created));
        end();
        end();
        start(u"orderParties"_s);
        attribute(u"role"_s, u"ORIGINATOR"_s);
        text(u"id"_s, h.customerNumber);
        end();
        // Two software elements with the same name and version; only typeOf tells them apart.
        for (const QString &typeOf : { u"ORIGINATOR"_s, u"SENDER"_s }) {
            start(u"software"_s);
            attribute(u"typeOf"_s, typeOf);
            text(u"name"_s, h.softwareName);
            text(u"version"_s, h.softwareVersion);
            end();
        }
        start(u"productCatalog"_s);
        text(u"name"_s, h.catalogueName);
        optionalText(u"version"_s, h.catalogueVersion);
        text(u"release"_s, h.catalogueRelease);
        end();
        text(u"portalOrderId"_s, h.customerNumber);
        end();
    }

    // Writes one order line in one of two forms, a stock lens or a pair. What both forms share
    // stands before the stockLens test, so a new common element belongs above it.
    void item(const Item &it)
    {
        start(u"item"_s);
        optionalText(u"remark"_s, it.remark);
        if (it.shipTo) {
            start(u"parties"_s);
            attribute(u"role"_s, it.shipTo->role);
            text(u"id"_s, it.shipTo->id);
            end();
        }
        text(u"referenceNo"_s, it.referenceNo);
        text(u"referenceText"_s, it.referenceText);
        if (m_profile.deliveryMethod)
            text(u"deliveryMethod"_s, QString());
        // A manufacturer that is given is written under either profile setting; the flag matters
        // only for an empty one.
        if (!it.manufacturer.isEmpty() || m_profile.emptyManufacturer)
            text(u"manufacturer"_s, it.manufacturer);
        // A stock line ends here: lenses, frame, edging and multiplePairReference are ignored even
        // when they are filled. The end() before the return closes the item, which the normal path
        // does at the bottom.
        if (it.stockLens) {
            stockLens(*it.stockLens);
            end();
            return;
        }
        start(u"pair"_s);
        // Must follow start(pair) at once, because the patient element below closes the pair's
        // start tag.
        if (m_profile.matchingAsAttributes) {
            attribute(u"thicknessMatching"_s, u"0"_s);
            attribute(u"weightMatching"_s, u"false"_s);
            attribute(u"prismMatching"_s, u"false"_s);
            attribute(u"baseMatching"_s, u"false"_s);
        }
        start(u"patient"_s);
        text(u"id"_s, it.patientId);
        text(u"name"_s, it.patientName);
        optionalText(u"interpupillaryDistanceRight"_s, it.pdRight);
        optionalText(u"interpupillaryDistanceLeft"_s, it.pdLeft);
        each(u"nearObjectDistance"_s, it.nearObjectDistances);
        end();
        if (it.right)
            lens(*it.right);
        if (it.left)
            lens(*it.left);
        // withFrame is true by default, so an item whose frame was never filled still gets a frame
        // element with an empty material.
        if (it.withFrame)
            frame(it.frame);
        if (it.edging)
            edging(*it.edging);
        if (!m_profile.matchingAsAttributes) {
            for (const QString &name :
                { u"thicknessMatching"_s, u"weightMatching"_s, u"prismMatching"_s, u"baseMatching"_s })
                text(name, u"false"_s);
        }
        end();
        // The pair is closed by now, which makes multiplePair its sibling within the item.
        if (it.multiplePairReference) {
            start(u"multiplePair"_s);
            text(u"referenceNo"_s, *it.multiplePairReference);
            text(u"referenceCountNo"_s, u"1"_s);
            end();
        }
        end();
    }

    // Serves both stock lenses and ordered lenses. With the default profile the axis element is
    // called base, like the base of a prism; the parent element tells the two apart.
    void cylinder(const std::optional<Cylinder> &c)
    {
        if (!c)
            return;
        start(u"cylinder"_s);
        text(u"power"_s, c->power);
        text(m_profile.cylinderAxis, c->axis);
        end();
    }

    void stockLens(const StockLens &s)
    {
        start(u"stockLens"_s);
        attribute(u"quantity"_s, s.quantity);
        attribute(u"side"_s, u"UNDEFINED"_s);
        text(u"commercialCode"_s, s.commercialCode);
        start(u"rxData"_s);
        text(u"sphere"_s, s.sphere);
        cylinder(s.cylinder);
        end();
        start(u"diameter"_s);
        text(u"physical"_s, s.physicalDiameter);
        end();
        end();
    }

    // Writes one side of the pair. The calls below fix the order: values, coatings, centration,
    // geometry with its trailing experimental elements, engraving, notes.
    void lens(const Lens &l)
    {
        start(u"lens"_s);
        attribute(u"side"_s, l.side);
        attribute(u"balancingLens"_s, l.balancingLens ? u"true"_s : u"false"_s);
        attribute(u"virtualLens"_s, u"false"_s);
        attribute(u"quantity"_s, u"1"_s);
        text(u"commercialCode"_s, l.commercialCode);
        rxData(l);
        // Counted by index because the colour name goes into the first coating only; a lens
        // without coatings therefore writes no colorName even when it is set.
        for (qsizetype i = 0; i < l.coatings.size(); ++i) {
            const Coating &c = l.coatings.at(i);
            start(u"coating"_s);
            if (!c.coatingType.isEmpty())
                attribute(u"coatingType"_s, c.coatingType);
            text(u"commercialCode"_s, c.commercialCode);
            if (i == 0)
                optionalText(u"colorName"_s, l.colorName);
            optionalText(u"minIntensity"_s, c.minIntensity);
            end();
        }
        centration(l);
        geometry(l);
        optionalText(u"engraving"_s, l.engraving);
        // Notes that are present give the element even if their three optional texts are unset, as
        // the order number is written regardless.
        if (l.notes) {
            start(u"experimental"_s);
            optionalText(u"remarkProduction"_s, l.notes->remarkProduction);
            optionalText(u"ImportedFromSoftware"_s, l.notes->importedFromSoftware);
            optionalText(u"ShapeDataSource"_s, l.notes->shapeDataSource);
            text(u"ZK4ConnectOrderNr"_s, l.notes->orderNumber);
            end();
        }
        end();
    }

    void rxData(const Lens &l)
    {
        start(u"rxData"_s);
        text(u"sphere"_s, l.sphere);
        cylinder(l.cylinder);
        optionalText(u"addition"_s, l.addition);
        // One prism element per entry in list order, so a lens without prisms has none.
        for (const Prism &p : l.prisms) {
            start(u"prism"_s);
            text(u"power"_s, p.power);
            text(u"base"_s, p.base);
            end();
        }
        end();
    }

    void centration(const Lens &l)
    {
        start(u"centration"_s);
        start(u"monocularCentrationDistance"_s);
        attribute(u"reference"_s, u"FAR"_s);
        // An element with both attributes and a text cannot go through text(), so it is built in
        // steps. writeCharacters escapes but does not filter, hence the explicit XmlAllowedText
        // here and in the similar places below.
        m_xml.writeCharacters(XmlAllowedText(l.centrationDistance));
        end();
        start(u"height"_s);
        attribute(u"reference"_s, u"FAR"_s);
        attribute(u"referenceHeight"_s, u"OVERBOX"_s);
        m_xml.writeCharacters(XmlAllowedText(l.height));
        end();
        for (const QString &distance : l.backVertexDistances) {
            start(u"backVertexDistance"_s);
            if (m_profile.vertexDistanceRecalculation)
                attribute(u"rxDataNeedRecalculation"_s, u"false"_s);
            m_xml.writeCharacters(XmlAllowedText(distance));
            end();
        }
        end();
    }

    // Writes more than the geometry element: the individual PDs and graving angles follow it as
    // children of the lens, so the caller must still have the lens open.
    void geometry(const Lens &l)
    {
        start(u"geometry"_s);
        start(u"diameter"_s);
        text(u"physical"_s, l.physicalDiameter);
        optionalText(u"optical"_s, l.opticalDiameter);
        optionalText(u"encoded"_s, l.encodedDiameter);
        end();
        if (l.decentration) {
            start(u"decentration"_s);
            text(u"length"_s, l.decentration->length);
            text(u"direction"_s, l.decentration->direction);
            end();
        }
        if (l.thickness) {
            start(u"thickness"_s);
            attribute(u"reference"_s, l.thickness->reference);
            m_xml.writeCharacters(XmlAllowedText(l.thickness->value));
            end();
        }
        if (l.baseCurve) {
            start(u"curve"_s);
            text(u"baseCurve"_s, *l.baseCurve);
            end();
        }
        each(u"inset"_s, l.insets);
        each(u"progressionLength"_s, l.progressionLengths);
        end();
        // Each value gets an element of its own: two PDs, one graving angle and notes give a lens
        // four experimental elements.
        for (const QString &pd : l.individualPDs) {
            start(u"experimental"_s);
            text(u"individualPD"_s, pd);
            end();
        }
        for (const QString &angle : l.gravingAngles) {
            start(u"experimental"_s);
            text(u"gravingangle"_s, angle);
            end();
        }
    }

    void frame(const Frame &f)
    {
        start(u"frame"_s);
        attribute(u"quantity"_s, u"0"_s);
        text(u"material"_s, f.material);
        // Without a shape only the material and the two angle lists are written; code, model, box
        // sizes and drill holes are dropped even when they are filled.
        if (f.shape) {
            optionalText(u"commercialCode"_s, f.commercialCode);
            optionalText(u"model"_s, f.model);
            start(u"shape"_s);
            start(u"tracerData"_s);
            if (!f.shape->tracerBrand.isEmpty())
                text(u"tracerBrand"_s, f.shape->tracerBrand);
            text(u"tracerType"_s, f.shape->tracerType);
            text(u"tracerVersion"_s, f.shape->tracerVersion);
            start(u"binaries"_s);
            if (!f.shape->binariesFormat.isEmpty())
                attribute(u"format"_s, f.shape->binariesFormat);
            m_xml.writeCharacters(XmlAllowedText(f.shape->binaries));
            end();
            // This test and its opposite below stand on either side of the end() that closes
            // tracerData, so adjustion is written exactly once.
            if (m_profile.adjustionInTracerData)
                text(u"adjustion"_s, f.shape->adjustion);
            end();
            if (!m_profile.adjustionInTracerData)
                text(u"adjustion"_s, f.shape->adjustion);
            end();
            text(u"boxWidth"_s, f.boxWidth);
            text(u"boxHeight"_s, f.boxHeight);
            text(u"distanceBetweenLenses"_s, f.distanceBetweenLenses);
            for (const DrillSide &side : f.drillHoles)
                drillHoles(side);
        }
        each(u"pantoscopicAngle"_s, f.pantoscopicAngles);
        each(u"frameBowAngle"_s, f.frameBowAngles);
        end();
    }

    void drillHoles(const DrillSide &side)
    {
        start(u"drillHoles"_s);
        attribute(u"side"_s, side.side);
        for (const DrillHole &hole : side.holes) {
            start(u"cDrillHole"_s);
            for (const DrillPoint &p : hole.points) {
                start(u"point"_s);
                text(u"x"_s, p.x);
                text(u"y"_s, p.y);
                // The diameter belongs to the hole but is repeated in each of its points: a slot
                // with two points and diameter 2.0 gives z 2.0 twice, where the other form gives a
                // single diameterHole. A hole without points writes no diameter in this form.
                if (m_profile.diameterInPoint)
                    text(u"z"_s, hole.diameter);
                end();
            }
            if (!m_profile.diameterInPoint)
                text(u"diameterHole"_s, hole.diameter);
            end();
        }
        end();
    }

    void edging(const Edging &e)
    {
        start(u"edging"_s);
        if (!e.edgingType.isEmpty())
            attribute(u"edgingType"_s, e.edgingType);
        start(u"bevel"_s);
        text(u"type"_s, e.bevelType);
        for (const Position &p : e.positions) {
            start(u"position"_s);
            attribute(u"posType"_s, p.posType);
            m_xml.writeCharacters(XmlAllowedText(p.value));
            end();
        }
        optionalText(u"grooveDepth"_s, e.grooveDepth);
        optionalText(u"grooveWidth"_s, e.grooveWidth);
        // Closes the bevel, which holds the positions and the groove sizes; polish and chamfer are
        // its siblings.
        end();
        text(u"polish"_s, e.polish ? u"true"_s : u"false"_s);
        // withChamfer is true by default, so an empty chamfer text still gives an element. When it
        // is false, the position is dropped as well.
        if (e.withChamfer) {
            start(u"chamfer"_s);
            if (!e.chamferPosition.isEmpty())
                attribute(u"position"_s, e.chamferPosition);
            m_xml.writeCharacters(XmlAllowedText(e.chamfer));
            end();
        }
        end();
    }

    QXmlStreamWriter m_xml;
    // Held by reference, so the profile must outlive the Writer; so must the string given to the
    // constructor.
    const B2bRezodProfile &m_profile;
};

} // namespace

// Walks the UTF-16 units and copies what may stay. Nothing is put in place of a dropped character:
// A, 0x01, B becomes AB.
QString XmlAllowedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A complete pair is copied as one character, and the extra step of i keeps its second
        // half from being tested alone and dropped. Half a pair without its partner fails both
        // branches and is left out.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(ch);
            out.append(text[++i]);
        } else if (!ch.isSurrogate() && allowedInXml(ch.unicode())) {
            out.append(ch);
        }
    }
    return out;
}

// The fraction is fixed text, so milliseconds are cut off and not rounded: 10:15:30.987 is written
// as 10:15:30.0Z.
QString B2bRezodTimeStamp(const QDateTime &when)
{
    return when.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u".0Z"_s;
}

QString WriteB2bRezod(const Document &document, const B2bRezodProfile &profile)
{
    QString body;
    // The Writer is a temporary that ends with this statement, so body is complete before it is
    // examined below. Without indentation there is no leading line break to remove.
    Writer(&body, profile).document(document);
    // the indenting writer starts the root on a line of its own
    if (body.startsWith(u'\n'))
        body.remove(0, 1);
    // the declaration in the form the documents use (the stream writer's
    // own writes "UTF-8")
    return profile.declaration ? u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"_s + body : body;
}
