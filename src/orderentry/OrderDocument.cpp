/*
 * Turns what the order form shows into a b2bRezod document and writes it as XML. GetOrderXML asks
 * orderDocument for the value, which holds a header and one item with up to two lenses, a frame
 * and, if there is a shape text, the edging. Lens measures become numbers with two decimals, while
 * frame sizes stay text and go through CommaToPoint. Choices in list fields are recognised by
 * comparing the shown text with the translation of a key, so texts and keys must be in the same
 * language.
 */
#include "OrderDocument.h"

#include "Clock.h"
#include "ControlStore.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderEntry.h"
#include "Prescription.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;
namespace B = B2bRezod;

namespace {

// The tracer's text when tracing failed; it is no shape.
const QString TraceFailed = u"Tracefunction stopped with error -1!"_s;

// Pairs a translation key with the word the document uses for it. Plain UTF-16 pointers let the
// static tables be simple arrays; a QString is made where an entry is used.
struct Caption
{
    const char16_t *key;
    const char16_t *value;
};

} // namespace

// Without a settings object the answer is the same 999999 that serves as the fallback for a
// missing entry, so callers need no null check.
QString OrderCustomerNumber(const OrderEntry &entry)
{
    const TIniFile *ini = entry.context().ini;
    return ini ? ini->ReadString(Init::ConfigName, u"Kundennr"_s, u"999999"_s) : u"999999"_s;
}

// Fields are read from 1 to 6 and empty ones leave no gap: codes in fields 1 and 4 give two
// entries in that order. The last member stays nullopt here, whereas the colour coating in lens()
// carries an empty string.
QList<B::Coating> OptionCoatings(const ControlStore &controls, Side side)
{
    QList<B::Coating> coatings;
    for (int option = 1; option <= 6; ++option) {
        const QString code = controls.text(ControlName(side, u"ZuC"_s + QString::number(option)));
        if (!code.isEmpty())
            coatings.append({ QString(), code, std::nullopt });
    }
    return coatings;
}

OrderDocument::OrderDocument(OrderEntry &entry)
    : m_entry(entry)
    , m_c(entry.controls())
{
}

QString OrderDocument::GetOrderXML() const
{
    return WriteB2bRezod(orderDocument(), B2bRezodProfile {});
}

QString OrderDocument::text(const QString &control) const
{
    return m_c.text(control);
}

QString OrderDocument::fixed(const QString &control) const
{
    return FloatToStrFixed(StrToFloatSafe(m_c.text(control)), 6, 2);
}

// Decides whether an optional element is written: a field holding 0 counts as not filled in, so
// the element is left out instead of appearing as zero.
bool OrderDocument::notZero(const QString &control) const
{
    return StrToFloatSafe(m_c.text(control)) != 0;
}

// A text that matches no key is no error; the callers then keep their default word.
bool OrderDocument::caption(const QString &control, const QString &key) const
{
    return m_c.text(control) == m_entry.tr(key);
}

B::Header OrderEntryHeader(const OrderEntry &entry)
{
    B::Header h;
    h.cultureId = u"AT"_s;
    h.customerNumber = OrderCustomerNumber(entry);
    h.created = Clock::now();
    h.softwareName = u"ZK4Connect"_s;
    h.softwareVersion = Init::BuildDate;
    h.catalogueName = u"KAVU STANDARD"_s;
    h.catalogueVersion = QString();
    return h;
}

B::Document OrderDocument::orderDocument() const
{
    B::Document doc;
    doc.header = OrderEntryHeader(m_entry);
    B::Item item;
    if (!text(u"Bemerkung"_s).isEmpty())
        item.remark = text(u"Bemerkung"_s);
    item.referenceNo = text(u"Auftnr"_s);
    item.referenceText = text(u"Kommnr"_s);
    item.manufacturer = Init::ActiveSupplier;
    item.patientId = u"1"_s;
    item.patientName = text(u"kommtext"_s);
    if (!text(u"RGlasC"_s).isEmpty())
        item.right = lens(Side::R);
    if (!text(u"LGlasC"_s).isEmpty())
        item.left = lens(Side::L);
    item.frame = frame();
    // Depends on the same shape text as frame(), which without it returns nothing but a material.
    // The tracer's failure text is not empty, so edging is written in that case too.
    if (!m_entry.state().CurrentOmaRecord.isEmpty())
        item.edging = edging();
    doc.items.append(item);
    return doc;
}

// Called only for a side whose lens code is filled in. Most controls are named through
// ControlName, but FRPD and FRH take the side as a suffix.
B::Lens OrderDocument::lens(Side side) const
{
    const auto n = [side](const QString &stem) { return ControlName(side, stem); };
    const QString letter = QString(sideLetter(side));
    const QString suffix = side == Side::R ? u"_R"_s : u"_L"_s;
    B::Lens l;
    l.side = side == Side::R ? u"RIGHT"_s : u"LEFT"_s;
    l.balancingLens = m_c.checked(n(u"Ausgleich"_s));
    l.commercialCode = text(n(u"GlasC"_s));
    l.sphere = fixed(n(u"Sphaere"_s));
    if (notZero(n(u"Zylinder"_s)))
        l.cylinder = B::Cylinder { fixed(n(u"Zylinder"_s)), text(n(u"Achse"_s)) };
    if (notZero(n(u"Addition"_s)))
        l.addition = fixed(n(u"Addition"_s));
    // The P1 fields have two readings, chosen by this index: 0 makes them a prism, 1 a
    // decentration further down. With another index neither is written, and P2 counts only with 0.
    const int mode = m_c.index(n(u"P1_Code"_s));
    if (mode == 0) {
        for (const QString &prism : { u"P1"_s, u"P2"_s }) {
            if (notZero(n(prism + u"_Wert"_s)))
                l.prisms.append({ fixed(n(prism + u"_Wert"_s)),
                    m_entry.prescription().GetPrismAxis(text(n(prism + u"_Achse"_s)), letter) });
        }
    }
    const QString colour = text(n(u"Farbcode"_s));
    // The code stands between the first brackets: "Brown [B25]" has them at 6 and 10, so mid(7, 3)
    // gives B25. With no brackets, nothing between them or the closing one first, the code is
    // empty and no colour is added.
    const qsizetype open = colour.indexOf(u'['), close = colour.indexOf(u']');
    const QString colourCode = open >= 0 && close > open ? colour.mid(open + 1, close - open - 1) : QString();
    if (!colourCode.isEmpty())
        l.coatings.append({ u"COLOR"_s, colourCode, QString() });
    l.coatings += OptionCoatings(m_c, side);
    l.centrationDistance = fixed(u"FRPD"_s + suffix);
    l.height = fixed(u"FRH"_s + suffix);
    // Two diameters share one field by position: "7075" gives 70 as physical and 75 as optical,
    // "65" gives only the physical one.
    const QString diameter = text(n(u"Durchm"_s));
    l.physicalDiameter = diameter.left(2);
    if (!diameter.mid(2, 2).trimmed().isEmpty())
        l.opticalDiameter = diameter.mid(2, 2);
    if (mode == 1 && notZero(n(u"P1_Wert"_s)))
        l.decentration = B::Decentration { fixed(n(u"P1_Wert"_s)), text(n(u"P1_Achse"_s)) };
    // With this setting at 1 there is one value field, and the chosen caption tells edge from
    // centre; a caption that is neither leaves the thickness out. Otherwise each kind has its own
    // field, and the edge value wins if both are filled.
    if (Init::NewThickness == 1) {
        const QString kind = text(n(u"ThickType"_s));
        if (notZero(n(u"ThickValue"_s))) {
            if (kind == m_entry.tr(u"INPUT_LBL009"_s))
                l.thickness = B::Thickness { fixed(n(u"ThickValue"_s)), u"EDGE"_s };
            else if (kind == m_entry.tr(u"INPUT_LBL010"_s))
                l.thickness = B::Thickness { fixed(n(u"ThickValue"_s)), u"CENTER"_s };
        }
    } else if (notZero(n(u"Randdicke"_s))) {
        l.thickness = B::Thickness { fixed(n(u"Randdicke"_s)), u"EDGE"_s };
    } else if (notZero(n(u"Mittendick"_s))) {
        l.thickness = B::Thickness { fixed(n(u"Mittendick"_s)), u"CENTER"_s };
    }
    if (notZero(n(u"Kurve"_s)))
        l.baseCurve = fixed(n(u"Kurve"_s));
    return l;
}

B::Frame OrderDocument::frame() const
{
    B::Frame f;
    const QString shape = m_entry.state().CurrentOmaRecord;
    if (shape.isEmpty()) {
        f.material = u"SPECIAL"_s;
        return f;
    }
    static const Caption materials[] = { { u"INPUT_CB0101", u"DRILLED" }, { u"INPUT_CB0102", u"METAL" },
        { u"INPUT_CB0103", u"NYLOR" }, { u"INPUT_CB0104", u"OPTYL" }, { u"INPUT_CB0105", u"PLASTIC" } };
    // Stays in place when the shown material matches no caption of the table.
    f.material = u"SPECIAL"_s;
    for (const Caption &m : materials) {
        if (caption(u"FrameMaterial"_s, QString::fromUtf16(m.key))) {
            f.material = QString::fromUtf16(m.value);
            break;
        }
    }
    B::Shape s;
    s.tracerBrand = u"Unknown"_s;
    s.tracerType = u"Unknown"_s;
    s.tracerVersion = u"?"_s;
    // The failure text must not go out as shape data, so the shape is then written with empty
    // binaries but with its other fields.
    s.binaries = shape == TraceFailed ? QString() : shape;
    s.adjustion = CommaToPoint(text(u"SizeCorr"_s));
    f.shape = s;
    f.boxWidth = CommaToPoint(text(u"Edit1"_s));
    f.boxHeight = CommaToPoint(text(u"Edit2"_s));
    f.distanceBetweenLenses = CommaToPoint(text(u"Edit3"_s));
    // Holes are written only for the drilled material. Each side then gets six entries, whether or
    // not their fields are filled, so an entry's position is its hole number.
    if (caption(u"FrameMaterial"_s, u"INPUT_CB0101"_s)) {
        for (const Side side : { Side::R, Side::L }) {
            const QString s = QString(sideLetter(side));
            B::DrillSide drills { side == Side::R ? u"RIGHT"_s : u"LEFT"_s, {} };
            for (int hole = 1; hole <= 6; ++hole) {
                const QString stem = u"DP"_s + QString::number(hole) + u'_' + s + u'_';
                const auto value = [&](const QString &field) { return CommaToPoint(text(stem + field).trimmed()); };
                B::DrillHole h;
                h.diameter = value(u"DM"_s);
                h.points.append({ value(u"X"_s), value(u"Y"_s) });
                // A second point is added only if X1 is not zero; a value in Y1 alone does not
                // count.
                if (StrToFloatSafe(value(u"X1"_s)) != 0)
                    h.points.append({ value(u"X1"_s), value(u"Y1"_s) });
                drills.holes.append(h);
            }
            f.drillHoles.append(drills);
        }
    }
    return f;
}

B::Edging OrderDocument::edging() const
{
    B::Edging e;
    e.edgingType = u"ONSHAPE"_s;
    if (caption(u"EdgingType"_s, u"INPUT_CB0201"_s))
        e.edgingType = u"NONE"_s;
    else if (caption(u"EdgingType"_s, u"INPUT_CB0202"_s))
        e.edgingType = u"ONSHAPE"_s;
    // Comes last because it overrides whatever edging type was chosen above.
    if (m_entry.state().IsKomplettbrille)
        e.edgingType = u"ORDEREDFRAME"_s;

    e.bevelType = caption(u"BevelType"_s, u"INPUT_CB0402"_s) ? u"FLAT"_s
        : caption(u"BevelType"_s, u"INPUT_CB0403"_s)         ? u"GROOVED"_s
                                                             : u"NORMAL"_s;
    const QString value = text(u"EdgingPosTypeValue"_s).trimmed();
    if (value == u"0"_s || text(u"EdgingPosType"_s).trimmed() == m_entry.tr(u"INPUT_CB0501"_s))
        e.positions.append({ u"0"_s, u"AUTO"_s });
    // The order of this table matters: the loop takes the kind from the index, 0 for FRONT, 1 for
    // BACK and the rest for RELATION. The caption of INPUT_CB0604 is index 3 and gives 0.4 with
    // RELATION.
    static const Caption positions[] = { { u"INPUT_CB0601", u"0" }, { u"INPUT_CB0602", u"0" },
        { u"INPUT_CB0603", u"0.3" }, { u"INPUT_CB0604", u"0.4" }, { u"INPUT_CB0605", u"0.5" },
        { u"INPUT_CB0606", u"0.6" }, { u"INPUT_CB0607", u"0.7" } };
    // There is no break, and the AUTO entry above is not exclusive, so the list can hold several
    // positions, or none if nothing matches.
    for (int i = 0; i < 7; ++i) {
        if (value == m_entry.tr(QString::fromUtf16(positions[i].key)))
            e.positions.append({ QString::fromUtf16(positions[i].value),
                i == 0       ? u"FRONT"_s
                    : i == 1 ? u"BACK"_s
                             : u"RELATION"_s });
    }
    // Groove sizes belong to the NYLOR material only; for others the fields are ignored even when
    // filled.
    if (caption(u"FrameMaterial"_s, u"INPUT_CB0103"_s)) {
        e.grooveDepth = CommaToPoint(text(u"GrooveDepth"_s)).trimmed();
        e.grooveWidth = CommaToPoint(text(u"GrooveWidth"_s)).trimmed();
    }
    e.polish = m_c.checked(u"EdgingPolish"_s);
    static const Caption chamfers[] = { { u"INPUT_CB0301", u"0" }, { u"INPUT_CB0302", u"1" }, { u"INPUT_CB0303", u"2" },
        { u"INPUT_CB0304", u"3" } };
    // Kept when the shown text matches none of the four captions.
    e.chamfer = u"0"_s;
    const QString chamfer = text(u"EdgingChamfer"_s).trimmed();
    for (const Caption &c : chamfers) {
        if (chamfer == m_entry.tr(QString::fromUtf16(c.key))) {
            e.chamfer = QString::fromUtf16(c.value);
            break;
        }
    }
    return e;
}
