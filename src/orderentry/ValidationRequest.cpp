/*
 * Reads the order entry's controls into a B2bRezod document and writes that as text. build() calls
 * document(), which fills the header, adds two catalogue values and makes one item; lens() then
 * adds each side that has a glass code. Rows that are spread over several tabs are collected by
 * tabValues() and frameValues(), which look at the tabs' visibility. Nothing is kept between
 * calls, so each request shows the controls as they are at that moment.
 */
#include "ValidationRequest.h"

#include "ControlStore.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderDocument.h"
#include "OrderEntry.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
namespace B = B2bRezod;

namespace {

// The tabs of the rows of the tab table.
constexpr std::initializer_list<int> NearTabs = { 2, 3, 5, 11, 12, 13, 14, 15, 16, 17 };
constexpr std::initializer_list<int> BackVertexTabs = { 1, 2, 3, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17 };
constexpr std::initializer_list<int> PdTabs = { 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17 };
constexpr std::initializer_list<int> GravingTabs = { 7, 8 };
constexpr std::initializer_list<int> InsetTabs = { 11, 13 };
constexpr std::initializer_list<int> ProgressionTabs = { 1, 3, 5, 11, 12, 13 };
constexpr std::initializer_list<int> PantoscopicTabs = { 1, 2, 3, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17 };
constexpr std::initializer_list<int> BowTabs = { 2, 3, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17 };

// Tab 1's fields carry no number.
QString tabControl(Side side, const QString &stem, int tab)
{
    return ControlName(side, stem, tab == 1 ? 0 : tab);
}

} // namespace

ValidationRequest::ValidationRequest(OrderEntry &entry)
    : m_entry(entry)
    , m_c(entry.controls())
{
}

QString ValidationRequest::build() const
{
    B2bRezodProfile profile;
    profile.declaration = false;
    return WriteB2bRezod(document(), profile);
}

QString ValidationRequest::text(const QString &control) const
{
    return m_c.text(control);
}

bool ValidationRequest::notZero(const QString &control) const
{
    // A field that reads as 0 counts as not entered, and lens() then leaves its element out.
    return StrToFloatSafe(m_c.text(control)) != 0;
}

bool ValidationRequest::shown(Side side, int tab) const
{
    return m_c.visible(SheetName(side, tab));
}

QStringList ValidationRequest::tabValues(
    Side side, const QString &stem, std::initializer_list<int> tabs, bool withPoint) const
{
    // The values follow the order of the tab list and hidden tabs add nothing, so a value's
    // position does not tell its tab: with only tabs 3 and 11 shown, a list of 13 tabs gives two
    // values. A shown tab with an empty field still adds an empty text.
    QStringList values;
    for (const int tab : tabs) {
        if (shown(side, tab)) {
            const QString value = text(tabControl(side, stem, tab));
            values.append(withPoint ? CommaToPoint(value) : value);
        }
    }
    return values;
}

QStringList ValidationRequest::frameValues(const QString &stem, std::initializer_list<int> tabs) const
{
    // A tab adds at most one value, because the frame is shared by both lenses. With tab 5 shown
    // on both sides the right field counts, even when it is empty and the left one is not.
    QStringList values;
    for (const int tab : tabs) {
        if (shown(Side::R, tab))
            values.append(CommaToPoint(text(tabControl(Side::R, stem, tab))));
        else if (shown(Side::L, tab))
            values.append(CommaToPoint(text(tabControl(Side::L, stem, tab))));
    }
    return values;
}

QString ValidationRequest::catalogueValue(const QString &name) const
{
    DbConnection *catalogue = m_entry.catalogue();
    if (!catalogue)
        return {};
    // The result is empty without a catalogue as well as for a name that HEAD does not hold, so
    // the header fields may be empty.
    QSqlQuery head = catalogue->exec(u"SELECT FELDWERT FROM HEAD WHERE FELDNAME=?"_s, { name });
    return head.next() ? FieldAsText(head, u"FELDWERT"_s) : QString();
}

B::Document ValidationRequest::document() const
{
    B::Document doc;
    doc.header = OrderEntryHeader(m_entry);
    B::Header &h = doc.header;
    h.catalogueVersion = catalogueValue(u"version"_s);
    h.catalogueRelease = catalogueValue(u"Valid-from"_s);

    B::Item item;
    // The semicolon is written even without a remark: a TAN of 123 alone gives "TAN=123;".
    item.remark = u"TAN="_s + text(u"TANCode"_s) + u';' + text(u"Bemerkung"_s);
    if (!text(u"AbwLieferung"_s).isEmpty())
        item.shipTo = B::Party { u"SHIPTO"_s, text(u"AbwLieferung"_s) };
    // The order number stands in when no commission number is entered.
    item.referenceNo = text(u"Kommnr"_s).isEmpty() ? text(u"Auftnr"_s) : text(u"Kommnr"_s);
    item.referenceText = text(u"kommtext"_s);
    item.manufacturer = Init::ActiveSupplier;
    item.patientId = u"1"_s;
    item.patientName = text(u"kommtext"_s);
    // A filled glass code decides whether a side is ordered. The near distances are taken from one
    // side only, the right one when it is ordered and otherwise the left.
    const bool right = !text(u"RGlasC"_s).isEmpty();
    item.nearObjectDistances = tabValues(right ? Side::R : Side::L, u"Naehe"_s, NearTabs, false);
    if (right)
        item.right = lens(Side::R);
    if (!text(u"LGlasC"_s).isEmpty())
        item.left = lens(Side::L);
    item.frame.material = u"SPECIAL"_s;
    item.frame.pantoscopicAngles = frameValues(u"Inklination"_s, PantoscopicTabs);
    item.frame.frameBowAngles = frameValues(u"Wrap"_s, BowTabs);
    doc.items.append(item);
    return doc;
}

B::Lens ValidationRequest::lens(Side side) const
{
    const auto n = [side](const QString &stem) { return ControlName(side, stem); };
    const auto point = [&](const QString &stem) { return CommaToPoint(text(n(stem))); };
    // The two frame fields read below carry the side at the end of the name (FRPD_R), unlike the
    // fields named through ControlName.
    const QString suffix = side == Side::R ? u"_R"_s : u"_L"_s;
    B::Lens l;
    l.side = side == Side::R ? u"RIGHT"_s : u"LEFT"_s;
    l.balancingLens = m_c.checked(n(u"Ausgleich"_s));
    l.commercialCode = text(n(u"GlasC"_s));
    l.sphere = point(u"Sphaere"_s);
    if (notZero(n(u"Zylinder"_s)))
        l.cylinder = B::Cylinder { point(u"Zylinder"_s), text(n(u"Achse"_s)) };
    if (notZero(n(u"Addition"_s)))
        l.addition = point(u"Addition"_s);
    // The list position of P1_Code decides what P1_Wert and P1_Achse mean: at 0 they are a prism,
    // at 1 the decentration written further down. At other positions neither is written.
    const int mode = m_c.index(n(u"P1_Code"_s));
    if (mode == 0) {
        for (const QString &prism : { u"P1"_s, u"P2"_s }) {
            if (notZero(n(prism + u"_Wert"_s)))
                l.prisms.append({ point(prism + u"_Wert"_s), text(n(prism + u"_Achse"_s)) });
        }
    }
    const QString colour = text(n(u"Farbcode"_s));
    if (!colour.isEmpty()) {
        // The code is what stands in brackets: "Brown [BR75]" gives "BR75". A text without a
        // bracket is taken whole.
        const qsizetype open = colour.indexOf(u'[');
        QString code = open >= 0 ? colour.mid(open) : colour;
        code.remove(u'[').remove(u']');
        l.coatings.append({ u"COLOR"_s, code.trimmed(), std::nullopt });
    }
    l.coatings += OptionCoatings(m_c, side);
    l.centrationDistance = text(u"FRPD"_s + suffix);
    l.height = text(u"FRH"_s + suffix);
    l.backVertexDistances = tabValues(side, u"HSA"_s, BackVertexTabs, false);
    const QString diameter = text(n(u"Durchm"_s));
    const QString second = text(n(u"Durchm2"_s));
    // With a second diameter, that one is the physical and the first the encoded diameter: "70"
    // and "75" give physical 75, encoded 70. Without it the first field may hold two numbers in a
    // row: "7075" gives physical 70 and optical 75, while "70" alone gives no optical diameter.
    if (!second.isEmpty()) {
        l.physicalDiameter = second.left(2);
        l.encodedDiameter = diameter.left(2);
    } else {
        l.physicalDiameter = diameter.left(2);
        if (!diameter.mid(2, 2).trimmed().isEmpty())
            l.opticalDiameter = diameter.mid(2, 2);
    }
    if (mode == 1 && notZero(n(u"P1_Wert"_s)))
        l.decentration = B::Decentration { point(u"P1_Wert"_s), text(n(u"P1_Achse"_s)) };
    // With NewThickness at 1 there is one value with a type beside it, otherwise a field each for
    // edge and centre.
    if (Init::NewThickness == 1) {
        const QString kind = text(n(u"ThickType"_s));
        const QString value = FloatToStrFixed(StrToFloatSafe(text(n(u"ThickValue"_s))), 6, 2);
        if (notZero(n(u"ThickValue"_s))) {
            // The type is compared with the translated label, so the list must have been filled in
            // the language tr() uses now. A type that matches neither label gives no thickness.
            if (kind == m_entry.tr(u"INPUT_LBL009"_s))
                l.thickness = B::Thickness { value, u"EDGE"_s };
            else if (kind == m_entry.tr(u"INPUT_LBL010"_s))
                l.thickness = B::Thickness { value, u"CENTER"_s };
        }
    } else if (notZero(n(u"Randdicke"_s))) {
        // The edge thickness wins when both fields are filled.
        l.thickness = B::Thickness { point(u"Randdicke"_s), u"EDGE"_s };
    } else if (notZero(n(u"Mittendick"_s))) {
        l.thickness = B::Thickness { point(u"Mittendick"_s), u"CENTER"_s };
    }
    if (notZero(n(u"Kurve"_s)))
        l.baseCurve = point(u"Kurve"_s);
    // These rows have their comma turned into a point; the back vertex distances above go out as
    // entered.
    l.individualPDs = tabValues(side, u"PD"_s, PdTabs, true);
    l.gravingAngles = tabValues(side, u"GravAng"_s, GravingTabs, true);
    l.insets = tabValues(side, u"Mitte"_s, InsetTabs, true);
    l.progressionLengths = tabValues(side, u"H"_s, ProgressionTabs, true);
    return l;
}
