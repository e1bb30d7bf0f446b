/*
 * Turns one row of the order table into one item of the order document. WriteOrderItem builds the
 * item with a short-lived ItemBuilder, which reads the row's columns and asks the context for the
 * supplier, the tracer type, catalogue options and translated choice texts. A stock line yields a
 * single stock lens; other rows yield patient, lenses, frame and edging. The document, the lens
 * counter and the list of sent orders change only after the build has succeeded, so a row that
 * throws leaves all three untouched. The two remaining functions supply values of the kind the
 * context holds.
 */
#include "OrderItemWriter.h"

#include "CatalogueLookups.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "OmaExports.h"
#include "ShapeStorage.h"
#include "TIniFile.h"
#include "TracerModels.h"

#include <cctype>

using namespace Qt::StringLiterals;
using namespace B2bRezod;

namespace {

const QString kLogModule = u"Export"_s;

// The answer has a second use in edging(), where it selects whole numbers for the bevel relation,
// so a supplier added here changes both outputs.
bool NegatesDrillX(const QString &supplier)
{
    return supplier == u"BRAVIK"_s || supplier == u"NORVA"_s;
}

// Holds references to the row and the context, so both must outlive it.
class ItemBuilder
{
public:
    ItemBuilder(const OrderRowTerms &row, const OrderItemContext &context)
        : r(row)
        , c(context)
        , sf6Id(row.trimmed(u"SF6ID"_s))
    {
    }

    // Adds the number of lenses to the caller's count: one for a stock line whatever its quantity,
    // otherwise one for each side that has an article code. It may throw from the frame shape
    // after counting, which is why the caller passes a local counter.
    Item build(int &lenses)
    {
        Item item;
        remarkAndReference(item);
        if (r.isStockLine()) {
            item.stockLens = stockLens();
            ++lenses;
            return item;
        }
        patient(item);
        // A side without an article code is left out altogether, so an order for one eye gives one
        // lens.
        for (const QString &side : {u"R"_s, u"L"_s}) {
            if (r.trimmed(side + u"GLASCODE"_s).isEmpty())
                continue;
            Lens l = lens(side);
            (side == u"R"_s ? item.right : item.left) = l;
            ++lenses;
        }
        nearObjectDistance(item);
        frame(item);
        const QString goods = r.padded(u"GOODSPARTS"_s);
        // blanks alone are no goods parts
        if (!goods.trimmed().isEmpty())
            item.multiplePairReference = goods;
        return item;
    }

private:
    // Tells whether the article on this side offers the option with that number. No article code
    // or no lookup function counts as no, and the values that depend on the option are then left
    // out.
    bool option(const QString &side, int number) const
    {
        const QString code = r.trimmed(side + u"GLASCODE"_s);
        return !code.isEmpty() && c.hasOption && c.hasOption(code, sf6Id, number);
    }
    QString tr(const char16_t *key) const { return c.tr ? c.tr(QString::fromUtf16(key)) : QString(); }

    void remarkAndReference(Item &item) const
    {
        // A TANCODE of 123 and a BEMERKUNG of "urgent" give "TAN=123;urgent"; with both empty no
        // remark is set.
        QString remark;
        if (!r.trimmed(u"TANCODE"_s).isEmpty())
            remark = u"TAN="_s + r.trimmed(u"TANCODE"_s) + u';';
        remark += r.trimmed(u"BEMERKUNG"_s);
        if (!remark.isEmpty())
            item.remark = remark;
        const QString shipTo = r.trimmed(u"LIEFERKUNDE"_s);
        if (!shipTo.isEmpty())
            item.shipTo = Party{u"SHIPTO"_s, shipTo};
        const QString kommnr = r.trimmed(u"KOMMNR"_s);
        const QString kommtext = r.trimmed(u"KOMMTEXT"_s);
        // The reference number falls back from KOMMNR to KOMMTEXT and then to AUFTNR, so the item
        // has one whenever any of them is filled. When KOMMTEXT moves up to be the number, AUFTNR
        // takes its place as the text.
        if (!kommnr.isEmpty()) {
            item.referenceNo = kommnr;
            item.referenceText = kommtext;
        } else if (!kommtext.isEmpty()) {
            item.referenceNo = kommtext;
            item.referenceText = r.trimmed(u"AUFTNR"_s);
        } else {
            item.referenceNo = r.trimmed(u"AUFTNR"_s);
            item.referenceText = kommtext;
        }
        if (c.supplier == u"NORVA"_s)
            item.manufacturer = u"ZD"_s;
        else if (c.supplier == u"BRAVIK"_s)
            item.manufacturer = u"TQVZG"_s;
    }

    // Values from 50 up are markers and not powers, so they are written as "0"; 93, for one, marks
    // a balancing lens in lens().
    QString sphere(const QString &side) const
    {
        return r.value(side + u"SPHAERE"_s) >= 50 ? u"0"_s : r.number(side + u"SPHAERE"_s);
    }
    // A marker in the sphere column suppresses the cylinder too. A real cylinder with a blank axis
    // gets the axis "0".
    std::optional<Cylinder> cylinder(const QString &side) const
    {
        if (r.value(side + u"ZYLINDER"_s) == 0 || r.value(side + u"SPHAERE"_s) >= 50)
            return std::nullopt;
        QString axis = r.padded(side + u"ACHSE"_s);
        if (axis.trimmed().isEmpty())
            axis = u"0"_s;
        return Cylinder{r.number(side + u"ZYLINDER"_s), axis};
    }

    StockLens stockLens() const
    {
        StockLens s;
        // the quantity of a stock line is kept in the centre thickness
        s.quantity = r.number(u"RMITTENDIC"_s);
        s.commercialCode = r.padded(u"RGLASCODE"_s);
        s.sphere = sphere(u"R"_s);
        s.cylinder = cylinder(u"R"_s);
        // The column can hold two diameters of two digits each; the first is the physical one, as
        // in diameter().
        s.physicalDiameter = r.padded(u"RDURCHM"_s).left(2);
        return s;
    }

    void patient(Item &item) const
    {
        QString name = r.trimmed(u"KOMMTEXT2"_s);
        if (name.isEmpty())
            name = r.trimmed(u"KOMMTEXT"_s);
        // The reference number is cut out of the name, so "4711 Sample" with KOMMNR 4711 becomes
        // "Sample".
        item.patientName = ReplaceAll(name, r.trimmed(u"KOMMNR"_s), QString()).trimmed();
        // The two distances are written as a pair or not at all, and the right article alone is
        // asked for the option.
        if (r.value(u"RINDPD"_s) > 0 && r.value(u"LINDPD"_s) > 0 && option(u"R"_s, 22)) {
            item.pdRight = r.number(u"RINDPD"_s);
            item.pdLeft = r.number(u"LINDPD"_s);
        }
    }

    // Builds one side from the columns that begin with its letter. Optional parts stay unset when
    // their column is zero or blank, and some also need the article to offer the option.
    Lens lens(const QString &s) const
    {
        Lens l;
        l.side = s == u"R"_s ? u"RIGHT"_s : u"LEFT"_s;
        l.balancingLens = r.value(s + u"SPHAERE"_s) == 93;
        l.commercialCode = r.padded(s + u"GLASCODE"_s);
        l.sphere = sphere(s);
        l.cylinder = cylinder(s);
        if (r.value(s + u"ADDITION"_s) != 0)
            l.addition = r.number(s + u"ADDITION"_s);
        // Each of the two slots holds either a prism (code P) or something else; a D in the first
        // slot is written further down as a decentration.
        for (const QString &prism : {u"P1_"_s, u"P2_"_s}) {
            if (r.value(s + prism + u"WERT"_s) != 0 && r.trimmed(s + prism + u"CODE"_s) == u"P"_s)
                l.prisms.append({r.number(s + prism + u"WERT"_s), r.padded(s + prism + u"ACHSE"_s)});
        }
        if (!r.trimmed(s + u"FARBCODE"_s).isEmpty()) {
            l.coatings.append({u"COLOR"_s, r.padded(s + u"FARBCODE"_s).left(3), std::nullopt});
            // The colour's additional text serves twice: as the colour name here, only when there
            // is a colour code, and as the production remark in the notes, with or without one.
            const QString name = r.trimmed(s + u"FARBZUSAT"_s);
            if (!name.isEmpty())
                l.colorName = name;
        }
        for (int n = 1; n <= 6; ++n) {
            const QString column = s + u"ZU%1"_s.arg(n);
            if (!r.trimmed(column).isEmpty())
                l.coatings.append({u"OTHER"_s, r.padded(column), std::nullopt});
        }
        // Centration distance and height are written even when the row has none, as "0", unlike
        // the optional values around them.
        const QString pd = r.number(u"PD_"_s + s);
        l.centrationDistance = pd.isEmpty() ? u"0"_s : pd;
        const QString height = r.number(u"H_"_s + s);
        l.height = height.isEmpty() ? u"0"_s : height;
        if (r.value(s + u"HSA"_s) > 0 && option(s, 10))
            l.backVertexDistances.append(OrderRowTerms::fixed(r.value(s + u"HSA"_s), 4, 1));
        diameter(s, l);
        if (r.value(s + u"P1_WERT"_s) != 0 && r.trimmed(s + u"P1_CODE"_s) == u"D"_s)
            l.decentration = Decentration{r.number(s + u"P1_WERT"_s), r.padded(s + u"P1_ACHSE"_s)};
        // The edge thickness wins when both are filled, since the lens carries one thickness with
        // its reference point.
        if (r.value(s + u"RANDDICKE"_s) != 0)
            l.thickness = Thickness{r.number(s + u"RANDDICKE"_s), u"EDGE"_s};
        else if (r.value(s + u"MITTENDIC"_s) != 0)
            l.thickness = Thickness{r.number(s + u"MITTENDIC"_s), u"CENTER"_s};
        if (r.value(s + u"KURVE"_s) != 0)
            l.baseCurve = r.number(s + u"KURVE"_s);
        // Blank and -1 both mean no inset, while a stored 0 is a real value and is passed on. The
        // progression length below treats 0 as missing as well.
        if (!r.trimmed(s + u"IMITTE"_s).isEmpty() && r.value(s + u"IMITTE"_s) != -1 && option(s, 65))
            l.insets.append(r.number(s + u"IMITTE"_s));
        const double progression = r.value(s + u"PROGLEN"_s);
        if (progression != 0 && progression != -1 && option(s, 110))
            l.progressionLengths.append(r.number(s + u"PROGLEN"_s));
        const QString engraving = r.trimmed(u"INITIALEN"_s);
        if (!engraving.isEmpty())
            l.engraving = engraving;
        LensNotes notes;
        // An empty column gives no note rather than an empty one.
        auto noted = [this](const QString &column) -> std::optional<QString> {
            const QString t = r.trimmed(column);
            return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        };
        notes.remarkProduction = noted(s + u"FARBZUSAT"_s);
        notes.importedFromSoftware = noted(u"IMPORTEDFROM"_s);
        notes.shapeDataSource = noted(u"FASSUNGSNAME"_s);
        notes.orderNumber = r.trimmed(u"AUFTNR"_s);
        l.notes = notes;
        return l;
    }

    // Sorts two diameter columns into physical, optical and encoded diameters. A four-digit text
    // holds two values: "7075" alone in the first column gives physical 70 and optical 75, and
    // "70" gives physical 70 only.
    void diameter(const QString &s, Lens &l) const
    {
        const QString first = r.padded(s + u"DURCHM"_s);
        const QString second = r.padded(s + u"DURCHM2"_s);
        auto physicalAndOptical = [&l](const QString &text) {
            l.physicalDiameter = text.left(2);
            const QString optical = text.mid(2, 2);
            if (!optical.trimmed().isEmpty())
                l.opticalDiameter = optical;
        };
        // The word "opt" in the first column is no size; the figures are then in the second, so
        // "opt" with "6570" gives physical 65 and optical 70.
        if (first.trimmed() == u"opt"_s) {
            physicalAndOptical(second);
        } else if (StrToIntSafe(second) != 0) {
            // With a number in both columns the second is the physical diameter and the first the
            // encoded one: "65" and "70" give physical 70, encoded 65.
            l.physicalDiameter = second.left(2);
            l.encodedDiameter = first.left(2);
        } else {
            physicalAndOptical(first);
        }
    }

    void nearObjectDistance(Item &item) const
    {
        // One distance is written for the whole item, taken from the right side unless the order
        // has no right lens.
        const QString side = r.trimmed(u"RGLASCODE"_s).isEmpty() ? u"L"_s : u"R"_s;
        if (r.value(side + u"INAEHE"_s) > 0 && option(side, 212))
            item.nearObjectDistances.append(r.number(side + u"INAEHE"_s));
    }

    // Three cases: no shape and no angles means no frame; angles without a shape give a bare frame
    // of material SPECIAL; a stored shape gives the full frame with boxing sizes, holes and
    // edging.
    void frame(Item &item) const
    {
        const QByteArray stored = r.bytes(u"TRACERBIN"_s).trimmed();
        const double inclination = r.value(u"RINKLINATION"_s);
        const double wrap = r.value(u"RWRAP"_s);
        // Negative angles mean not given, so an angle of 0 is enough to make a frame.
        if (stored.isEmpty() && inclination < 0 && wrap < 0) {
            item.withFrame = false;
            return;
        }
        Frame &f = item.frame;
        if (stored.isEmpty()) {
            // the values come from the right columns: the right lens decides,
            // the left one when the order has none
            const QString side = r.trimmed(u"RGLASCODE"_s).isEmpty() ? u"L"_s : u"R"_s;
            f.material = u"SPECIAL"_s;
            if (inclination >= 0 && option(side, 31))
                f.pantoscopicAngles.append(OrderRowTerms::fixed(inclination, 4, 1));
            if (wrap >= 0 && option(side, 40))
                f.frameBowAngles.append(OrderRowTerms::fixed(wrap, 4, 1));
            return;
        }
        const QString material = r.trimmed(u"FRAMEMATERIAL"_s);
        // The column is compared with the translated choice texts, so it must hold the wording
        // that the context's translation gives; any other wording ends as SPECIAL.
        const bool drilled = material == tr(u"INPUT_CB0101");
        if (drilled)
            f.material = u"DRILLED"_s;
        else if (material == tr(u"INPUT_CB0102"))
            f.material = u"METAL"_s;
        else if (material == tr(u"INPUT_CB0103"))
            f.material = u"NYLOR"_s;
        else if (material == tr(u"INPUT_CB0104"))
            f.material = u"OPTYL"_s;
        else if (material == tr(u"INPUT_CB0105"))
            f.material = u"PLASTIC"_s;
        else
            f.material = u"SPECIAL"_s;
        // A frame ordered along with the lenses is named by its article code and also fixes the
        // edging type. Otherwise the frame name goes out as the model, except for the two
        // suppliers excluded below.
        const bool orderedFrame = !r.trimmed(u"KBNUMMER"_s).isEmpty();
        if (orderedFrame)
            f.commercialCode = r.trimmed(u"KBFASSUNG"_s);
        else if (c.supplier != u"BRAVIK"_s && c.supplier != u"NORVA"_s)
            f.model = r.trimmed(u"FASSUNGSNAME"_s);
        f.shape = shape(stored);
        f.boxWidth = r.number(u"BOX_A"_s);
        f.boxHeight = r.number(u"BOX_B"_s);
        f.distanceBetweenLenses = r.number(u"BOX_STEG"_s);
        if (drilled)
            drillHoles(f);
        // With a shape present the angles are written without asking for the options that the case
        // above requires.
        if (inclination >= 0)
            f.pantoscopicAngles.append(OrderRowTerms::fixed(inclination, 4, 1));
        if (wrap >= 0)
            f.frameBowAngles.append(OrderRowTerms::fixed(wrap, 4, 1));
        item.edging = edging(orderedFrame, material);
    }

    // Converts the stored record into the OMA text carried in the document, as hexadecimal.
    // Unusable data throws OrderItemError with the order number, so the order is not sent with a
    // missing shape.
    Shape shape(const QByteArray &stored) const
    {
        const QString order = r.trimmed(u"AUFTNR"_s);
        // Checked before unscrambling, so that stray characters are reported as damage. Line
        // breaks are allowed within the digits.
        for (const char ch : stored) {
            if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != '\r' && ch != '\n')
                throw OrderItemError(u"Order %1: the stored frame shape is damaged (not hexadecimal)."_s.arg(order));
        }
        const QByteArray record = UnscrambleHex(stored);
        const QString frameName = r.trimmed(u"FASSUNGSNAME"_s);
        const double bridge = r.value(u"BOX_STEG"_s);
        // An empty record skips the builders and ends in the same error as a builder that returns
        // nothing.
        const QByteArray upload = record.isEmpty() ? QByteArray()
            : frameName.isEmpty()                  ? BuildOmaUpload(record, bridge)
                                                   : BuildOmaUploadNamed(record, frameName, bridge);
        if (upload.isEmpty())
            throw OrderItemError(u"Order %1: the stored frame shape gives no tracer record."_s.arg(order));
        Shape s;
        s.tracerType = c.tracerType.isEmpty() ? u"Unknown"_s : c.tracerType;
        s.tracerVersion = u"?"_s;
        s.binariesFormat = u"OMA3.02"_s;
        s.binaries = TextToHex(QString::fromLatin1(upload));
        s.adjustion = OrderRowTerms::fixed(r.value(u"SIZECORR"_s), 5, 2);
        return s;
    }

    // Collects up to six holes for each side and adds a side only when it has at least one.
    void drillHoles(Frame &f) const
    {
        const bool negate = NegatesDrillX(c.supplier);
        for (const QString &side : {u"R"_s, u"L"_s}) {
            DrillSide holes;
            holes.side = side == u"R"_s ? u"RIGHT"_s : u"LEFT"_s;
            for (int n = 1; n <= 6; ++n) {
                const QString stem = u"DP%1_%2_"_s.arg(n).arg(side);
                const double x = r.value(stem + u"X"_s);
                // An X of 0 marks an unused slot, whatever its Y holds. Later slots are still
                // read, so gaps between holes are allowed.
                if (x == 0)
                    continue;
                DrillHole hole;
                // The sign change applies to both X values of a hole and never to Y: for a
                // negating supplier 12.5 is written as -12.5.
                auto xText = [negate](double v) { return OrderRowTerms::fixed(negate ? -v : v, 6, 2); };
                hole.points.append({xText(x), r.number(stem + u"Y"_s)});
                const double x1 = r.value(stem + u"X1"_s);
                // A second point is added only when its own X is not 0; a hole with one point is a
                // round one, with two it has a start and an end.
                if (x1 != 0)
                    hole.points.append({xText(x1), r.number(stem + u"Y1"_s)});
                hole.diameter = r.number(stem + u"DM"_s);
                holes.holes.append(hole);
            }
            if (!holes.holes.isEmpty())
                f.drillHoles.append(holes);
        }
    }

    // Translates the edging choices by comparing them with their translated texts, so the stored
    // wording has to match. A choice that matches nothing falls to the default of its group.
    Edging edging(bool orderedFrame, const QString &material) const
    {
        Edging e;
        const QString edgingType = r.trimmed(u"EDGINGTYPE"_s);
        if (orderedFrame)
            e.edgingType = u"ORDEREDFRAME"_s;
        else if (edgingType == tr(u"INPUT_CB0201"))
            e.edgingType = u"NONE"_s;
        else if (edgingType == tr(u"INPUT_CB0202"))
            e.edgingType = u"ONSHAPE"_s;
        const QString bevel = r.trimmed(u"BEVELTYPE"_s);
        // Any text other than the flat and grooved choices, a blank one included, gives BEVEL.
        e.bevelType = bevel == tr(u"INPUT_CB0402") ? u"FLAT"_s : bevel == tr(u"INPUT_CB0403") ? u"GROOVED"_s : u"BEVEL"_s;
        const QString value = r.trimmed(u"EDGINGPOSTYPEVALUE"_s);
        // This test and those below are independent, so several positions can be added: an
        // automatic type with the value for the back gives AUTO followed by BACK.
        if (value == u"0"_s || r.trimmed(u"EDGINGPOSTYPE"_s) == tr(u"INPUT_CB0501"))
            e.positions.append({u"0"_s, u"AUTO"_s});
        if (value == tr(u"INPUT_CB0601")) {
            const double angle = r.value(u"RGRAVANG"_s);
            e.positions.append({angle != 0 ? OrderRowTerms::fixed(angle, 4, 2) : u"0"_s, u"FRONT"_s});
        }
        if (value == tr(u"INPUT_CB0602"))
            e.positions.append({u"0"_s, u"BACK"_s});
        const bool wholeNumbers = NegatesDrillX(c.supplier);
        const char16_t *relations[] = {u"INPUT_CB0603", u"INPUT_CB0604", u"INPUT_CB0605", u"INPUT_CB0606",
                                       u"INPUT_CB0607"};
        // The five choices run in steps of ten percent: the first is "30" or "0.3" and the last
        // "70" or "0.7", depending on the supplier. Their order in the array therefore matters.
        for (int i = 0; i < 5; ++i) {
            if (value == tr(relations[i]))
                e.positions.append({wholeNumbers ? QString::number(30 + 10 * i) : u"0.%1"_s.arg(3 + i), u"RELATION"_s});
        }
        // Groove sizes belong only to the material that frame() writes as NYLOR.
        if (material == tr(u"INPUT_CB0103")) {
            const QString depth = r.number(u"GROOVEDEPTH"_s);
            const QString width = r.number(u"GROOVEWIDTH"_s);
            if (!depth.isEmpty())
                e.grooveDepth = depth;
            if (!width.isEmpty())
                e.grooveWidth = width;
        }
        // Only a stored "0" turns polishing off; a blank column leaves it on.
        e.polish = r.trimmed(u"EDGINGPOLISH"_s) != u"0"_s;
        const QString chamfer = r.trimmed(u"EDGINGCHAMFER"_s);
        if (chamfer == tr(u"INPUT_CB0301")) {
            e.withChamfer = false;
        } else if (chamfer == tr(u"INPUT_CB0302")) {
            e.chamfer = u"MEDIUM"_s;
            e.chamferPosition = u"FRONT"_s;
        } else if (chamfer == tr(u"INPUT_CB0303")) {
            e.chamfer = u"MEDIUM"_s;
            e.chamferPosition = u"BACK"_s;
        } else if (chamfer == tr(u"INPUT_CB0304")) {
            e.chamfer = u"MEDIUM"_s;
            e.chamferPosition = u"BOTH"_s;
        } else {
            // An unknown or blank choice still asks for a chamfer, a thin one without a position.
            e.chamfer = u"THIN"_s;
        }
        return e;
    }

    const OrderRowTerms &r;
    const OrderItemContext &c;
    QString sf6Id;
};

} // namespace

std::function<bool(const QString &, const QString &, int)> CatalogueOrderOptions(DbConnection &lensCatalogue,
                                                                                 DbConnection &completeFrame)
{
    // The returned function keeps references to both connections, so they must stay alive as long
    // as it is used. An option counts as offered when the lookup returns any text.
    return [&lensCatalogue, &completeFrame](const QString &code, const QString &sf6Id, int option) {
        return !GetOrderOptionInfo(lensCatalogue, completeFrame, code, option, sf6Id).isEmpty();
    };
}

QString WorkstationTracerType(const TIniFile &ini, const QString &computerName)
{
    const int number = ini.ReadInteger(computerName, u"TracerModell"_s, 0);
    QString name = u"Unknown"_s;
    // The search does not stop at a match, so the last entry with the number decides; without a
    // match the name stays "Unknown".
    for (const TracerRecord &tracer : Init::TracerTable) {
        if (tracer.TracerNr == number)
            name = tracer.TracerNameXML;
    }
    return name;
}

void WriteOrderItem(const OrderRowTerms &row, const OrderItemContext &context, Document &document, int &counter,
                    QString &sentList)
{
    WriteLog(kLogModule, u"Writing one order item "_s + row.trimmed(u"AUFTNR"_s) + u" / "_s + row.trimmed(u"KOMMNR"_s)
                             + u" / "_s + row.trimmed(u"KOMMTEXT2"_s));
    int lenses = 0;
    const Item item = ItemBuilder(row, context).build(lenses);
    // only a whole item changes the document and the run's tallies
    document.items.append(item);
    counter += lenses;
    // A comma goes before each number, so the list starts with one: two orders give ",1001,1002".
    sentList += u',' + row.padded(u"AUFTNR"_s);
}
