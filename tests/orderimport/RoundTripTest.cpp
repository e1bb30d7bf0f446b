/*
 * Sends order rows through the writer and back through the import, then compares the stored
 * columns with the ones that went out. For each case the row is added to the catalogue, read as
 * terms, written as XML, checked against the schema and imported again as a new order. Columns
 * that cannot come back are named in kNotCarried or in the case itself, so a newly lost column
 * fails the test. The tracer shape is compared by radius instead of by text.
 */
#include "EnginesParam.h"
#include "ImportFixture.h"
#include "OmaBuilders.h"
#include "OrderDocumentHeader.h"
#include "OrderItemWriter.h"
#include "OrderRowTerms.h"
#include "SchemaCheck.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// A shape whose left side is the mirror of its right (r depends on cos 2a),
// as the tracer-block reader rebuilds the left side.
double ShapeRadius(double angle)
{
    // The radius runs from 27 at 0 and 180 degrees to 21 at 90 and 270. Mirroring left to right
    // turns a into 180 - a, and cos(360 - 2a) equals cos 2a, so the mirrored contour is the same.
    return 24.0 + 3.0 * std::cos(2 * angle * std::numbers::pi / 180.0);
}

QString StoredShape()
{
    ShapeTable right = MakeShapeTable(360), left = MakeShapeTable(360);
    // One point per degree, with index and angle equal. Both sides can share the values only
    // because ShapeRadius is symmetric; another formula would need a mirrored left table.
    for (int i = 0; i < 360; ++i)
        right[i] = left[i] = { ShapeRadius(i), double(i) };
    return QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
}

// The radius of a stored shape's side at an angle, interpolated between its
// points.
double RadiusAt(const DecodedSide &side, double angle)
{
    // Walks the segments between neighbouring points and interpolates in the one that holds the
    // angle. It relies on angles that rise within 0 to 360.
    const int n = side.points;
    for (int k = 0; k < n; ++k) {
        const TShapeRecord &a = side.table[k];
        const TShapeRecord &b = side.table[(k + 1) % n];
        // The last segment closes the contour: its end point is the first one again, but counted
        // as 360 degrees. With points at 359 and 0, the angle 359.5 lies halfway between those two
        // radii.
        const double end = k + 1 < n ? b.Angle : 360.0;
        if (a.Angle <= angle && angle <= end)
            return end == a.Angle ? a.Radius : a.Radius + (b.Radius - a.Radius) * (angle - a.Angle) / (end - a.Angle);
    }
    // No segment holds the angle, for instance when it lies before the first point. Against radii
    // of 21 to 27 the -1 gives a difference of at least 22, so the gap fails the comparison.
    return -1;
}

// The largest difference of the two stored shapes' radii, over both sides.
double ShapeDifference(const QByteArray &original, const QByteArray &imported)
{
    double worst = 0;
    for (const char side : { 'R', 'L' }) {
        const DecodedSide a = DecodeTracerSide(original, side);
        const DecodedSide b = DecodeTracerSide(imported, side);
        // A side without points must not count as equal, since the loop below would then find no
        // difference at all. The huge value fails the limit instead.
        if (a.points == 0 || b.points == 0)
            return 1e9;
        // Measured at the original's angles, so the imported side may have a different number of
        // points.
        for (int k = 0; k < a.points; ++k)
            worst = std::max(worst, std::abs(a.table[k].Radius - RadiusAt(b, a.table[k].Angle)));
    }
    return worst;
}

// A typed null: the variant knows it is a double but isNull is true. The right-only case uses it
// to blank the left columns, which is different from storing 0.
const QVariant kNone(QMetaType::fromType<double>());

// A lens order of both eyes as the order entry stores it, in the forms the
// catalogue gives (names, option codes with their material digit).
QVariantMap PairRow(int auftnr)
{
    QVariantMap row = {
        { u"AUFTNR"_s, auftnr },
        { u"STATUS"_s, u"O"_s },
        { u"ISDELETED"_s, 0 },
        { u"LIEFERANT"_s, u"NORVA"_s },
        { u"DATUM"_s, u"27.12.2026"_s },
        { u"KOMMNR"_s, u"K-%1"_s.arg(auftnr) },
        { u"KOMMTEXT"_s, u"Müller"_s },
        { u"KOMMTEXT2"_s, u"Eva Meier"_s },
        { u"BEMERKUNG"_s, u"eilig"_s },
        { u"INITIALEN"_s, u"EM"_s },
    };
    // The side columns share their names apart from the leading letter, so GLASCODE becomes
    // RGLASCODE and LGLASCODE. Many values differ by side, such as sphere -1.25 right and 2.5
    // left, so that an exchange of the eyes is noticed. The thicknesses differ in kind too: the
    // right side sets only MITTENDIC, the left only RANDDICKE.
    for (const QString &s : { u"R"_s, u"L"_s }) {
        const bool r = s == u"R"_s;
        const QVariantMap side = {
            { u"GLASCODE"_s, u"100002"_s },
            { u"GLASBEZ"_s, u"Einstärken 1.6 Mineral"_s },
            { u"DURCHM"_s, u"65"_s },
            { u"SPHAERE"_s, r ? -1.25 : 2.5 },
            { u"ZYLINDER"_s, r ? -0.5 : -0.75 },
            { u"ACHSE"_s, r ? 90 : 175 },
            { u"ADDITION"_s, r ? 0.0 : 0.0 },
            { u"P1_CODE"_s, u"P"_s },
            { u"P1_WERT"_s, r ? 1.5 : 0.75 },
            { u"P1_ACHSE"_s, r ? 270 : 90 },
            { u"KURVE"_s, 4.5 },
            { u"FARBCODE"_s, u"G15"_s },
            { u"ZU6BEZ"_s, u"Grau 15 [G15]"_s },
            { u"ZU1"_s, u"1T01"_s },
            { u"ZU1BEZ"_s, u"Entspiegelung mineralisch"_s },
            { u"ZU2"_s, u"1C01"_s },
            { u"ZU2BEZ"_s, u"Hart mineralisch"_s },
            { u"RANDDICKE"_s, r ? 0.0 : 1.2 },
            { u"MITTENDIC"_s, r ? 2.0 : 0.0 },
            { u"INDPD"_s, r ? 32.5 : 31.5 },
            { u"INAEHE"_s, 40.0 },
            { u"IMITTE"_s, 2.5 },
            { u"HSA"_s, 13.5 },
            { u"PROGLEN"_s, 18.0 },
            { u"INKLINATION"_s, 8.0 },
            { u"WRAP"_s, 5.0 },
        };
        for (auto it = side.cbegin(); it != side.cend(); ++it)
            row.insert(s + it.key(), it.value());
    }
    // The same distances as RINDPD and LINDPD above, so the two sets of columns agree when the
    // import fills them.
    row.insert(u"PD_R"_s, 32.5);
    row.insert(u"PD_L"_s, 31.5);
    row.insert(u"H_R"_s, 20.0);
    row.insert(u"H_L"_s, 21.0);
    return row;
}

QVariantMap With(QVariantMap row, const QVariantMap &changes)
{
    // Inserting under an existing key replaces its value, so the changes win over the base row.
    // The row is a copy, and the caller's map stays as it was.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

QVariantMap ShapeRow(int auftnr)
{
    // The box fits the contour of ShapeRadius: 2 * 27 = 54 wide and 2 * 21 = 42 high. Changing the
    // formula means changing BOX_A and BOX_B as well. The first hole leaves X1 and Y1 at 0 while
    // the second fills them, so both forms make the trip, and the left hole mirrors the right one
    // in x.
    return With(PairRow(auftnr),
        { { u"TRACERBIN"_s, StoredShape() }, { u"FASSUNGSNAME"_s, u"Brille 7"_s }, { u"BOX_A"_s, 54.0 },
            { u"BOX_B"_s, 42.0 }, { u"BOX_STEG"_s, 18.0 }, { u"SIZECORR"_s, 0.5 },
            { u"FRAMEMATERIAL"_s, u"Bohrbrille"_s }, { u"BEVELTYPE"_s, u"Flach"_s },
            { u"EDGINGTYPE"_s, u"Nach Form"_s }, { u"EDGINGPOLISH"_s, u"1"_s },
            { u"EDGINGPOSTYPE"_s, u"Automatisch"_s }, { u"EDGINGPOSTYPEVALUE"_s, u"0"_s },
            { u"EDGINGCHAMFER"_s, u"Keine Fase"_s }, { u"DP1_R_X"_s, 21.5 }, { u"DP1_R_Y"_s, 3.5 },
            { u"DP1_R_X1"_s, 0.0 }, { u"DP1_R_Y1"_s, 0.0 }, { u"DP1_R_DM"_s, 1.4 }, { u"DP2_R_X"_s, -20.0 },
            { u"DP2_R_Y"_s, -2.0 }, { u"DP2_R_X1"_s, -22.5 }, { u"DP2_R_Y1"_s, -2.5 }, { u"DP2_R_DM"_s, 1.2 },
            { u"DP1_L_X"_s, -21.5 }, { u"DP1_L_Y"_s, 3.5 }, { u"DP1_L_X1"_s, 0.0 }, { u"DP1_L_Y1"_s, 0.0 },
            { u"DP1_L_DM"_s, 1.4 } });
}

// Columns of the fixtures that do not come back, and the rule that drops them.
const QHash<QString, const char *> kNotCarried = {
    { u"AUFTNR"_s, "the import draws the next order number" },
    { u"SENDEDATEI"_s, "the import marks its rows IMPORTED" },
    { u"IMPORTEDFROM"_s, "the import stores the sending software of the document's header" },
    { u"FASSUNGSNAME"_s, "the frame's model is written but not read by the import" },
    { u"SIZECORR"_s, "the shape's adjustion is written but not read by the import" },
    { u"RMITTENDIC"_s, "only one thickness is written: the edge thickness when it is set, the centre one otherwise" },
    { u"LMITTENDIC"_s, "only one thickness is written: the edge thickness when it is set, the centre one otherwise" },
};

struct RoundTripCase
{
    const char *what;
    QVariantMap row;
    QString supplier;
    // A plain name drops that column for this case. A name with a leading minus does the reverse
    // and has a column compared although kNotCarried lists it.
    QStringList notCarried; // besides kNotCarried: the case's own, with the reason in the comment
};

QList<RoundTripCase> Cases()
{
    // apart, so that each import's next number stays below the next original
    int n = 0;
    // The elements of a braced list are evaluated from left to right, so the cases get the numbers
    // 100, 200 and so on up to 600 in the order they stand here.
    return {
        { "pair with shape and drilled holes, x negated", ShapeRow(n += 100), u"NORVA"_s, {} },
        { "pair with shape and drilled holes, x as read", ShapeRow(n += 100), u"LUMA"_s, {} },
        { "pair without shape", PairRow(n += 100), u"NORVA"_s, {} },
        { "right-only pair",
            With(PairRow(n += 100),
                { { u"LGLASCODE"_s, kNone }, { u"LGLASBEZ"_s, kNone }, { u"LDURCHM"_s, kNone },
                    { u"LSPHAERE"_s, kNone }, { u"LZYLINDER"_s, kNone }, { u"LACHSE"_s, kNone },
                    { u"LADDITION"_s, kNone }, { u"LP1_CODE"_s, kNone }, { u"LP1_WERT"_s, kNone },
                    { u"LP1_ACHSE"_s, kNone }, { u"LKURVE"_s, kNone }, { u"LFARBCODE"_s, kNone },
                    { u"LZU6BEZ"_s, kNone }, { u"LZU1"_s, kNone }, { u"LZU1BEZ"_s, kNone }, { u"LZU2"_s, kNone },
                    { u"LZU2BEZ"_s, kNone }, { u"LRANDDICKE"_s, kNone }, { u"LMITTENDIC"_s, kNone },
                    { u"LINDPD"_s, kNone }, { u"LINAEHE"_s, kNone }, { u"LIMITTE"_s, kNone }, { u"LHSA"_s, kNone },
                    { u"LPROGLEN"_s, kNone }, { u"LINKLINATION"_s, kNone }, { u"LWRAP"_s, kNone }, { u"PD_L"_s, kNone },
                    { u"H_L"_s, kNone } }),
            u"NORVA"_s,
            // the individual PD goes out only with both sides: the right PD comes back from the centration distance
            {} },
        { "stock line",
            { { u"AUFTNR"_s, n += 100 }, { u"STATUS"_s, u"O"_s }, { u"ISDELETED"_s, 0 }, { u"LIEFERANT"_s, u"NORVA"_s },
                { u"DATUM"_s, u"27.12.2026"_s }, { u"KOMMNR"_s, u"L-1"_s }, { u"KOMMTEXT"_s, u"Lager"_s },
                { u"RGLASCODE"_s, u"100001"_s }, { u"RGLASBEZ"_s, u"Einstärken 1.5"_s }, { u"RDURCHM"_s, u"65"_s },
                { u"RSPHAERE"_s, -2.0 }, { u"RZYLINDER"_s, -0.25 }, { u"RACHSE"_s, 10 }, { u"RRANDDICKE"_s, 99.99 },
                { u"RMITTENDIC"_s, 3.0 } },
            u"NORVA"_s,
            // a stock line keeps its piece count in RMITTENDIC: it comes back
            { u"-RMITTENDIC"_s } },
        { "delivery customer", With(PairRow(n += 100), { { u"LIEFERKUNDE"_s, u"777"_s } }), u"LUMA"_s, {} },
    };
}

class RoundTrip : public ::testing::TestWithParam<DbEngine>
{
};

TEST_P(RoundTrip, WrittenOrdersComeBackInEveryCarriedColumn)
{
    ImportCatalogue fixture(GetParam());
    OrderEntryCatalogue &catalogue = fixture.catalogue;
    // Added once before the loop, because the cases share one catalogue and the writer's option
    // lookup is built on it.
    catalogue.addOrderOptions(u"100002"_s, OrderEntryCatalogue::sevenOrderOptions());
    for (const RoundTripCase &tc : Cases()) {
        SCOPED_TRACE(tc.what);
        catalogue.addOrder(tc.row);
        const std::optional<OrderRowTerms> terms
            = OrderRowTerms::Read(*catalogue.orders, tc.row.value(u"AUFTNR"_s).toInt());
        ASSERT_TRUE(terms);
        OrderItemContext context;
        context.supplier = tc.supplier;
        context.tracerType = u"TRC-7"_s;
        context.hasOption = CatalogueOrderOptions(*catalogue.lens, *catalogue.frame);
        context.tr = fixture.settings.tr;
        B2bRezod::Document document;
        document.header.customerNumber = u"4711"_s;
        document.header.created = QDateTime(QDate(2026, 12, 27), QTime(9, 5, 7));
        document.header.softwareName = u"ZK4Connect"_s;
        document.header.softwareVersion = u"27.12.2026"_s;
        document.header.catalogueName = u"sf6"_s;
        document.header.catalogueRelease = u"20261201"_s;
        document.environment = B2bRezod::Environment { u"KASSE1"_s, QString(), u"optik"_s };
        int counter = 0;
        QString sent;
        WriteOrderItem(*terms, context, document, counter, sent);
        const QString xml = WriteB2bRezod(document, SendingRunProfile());
        const SchemaVerdict verdict = CheckAgainstSchema(xml.toUtf8());
        EXPECT_TRUE(verdict.valid) << verdict.errors.toStdString();

        // The import runs for the same supplier as the writing. The two shape cases differ in how
        // x is treated for their supplier, so a mismatch would bring the holes back with the wrong
        // sign.
        fixture.settings.activeSupplier = tc.supplier;
        const ImportCatalogue::Imported imported = fixture.importDocument(xml);
        // The next line takes the first number, so the test has to stop here if nothing was
        // imported. An ASSERT also ends the remaining cases, while the EXPECT checks let them go
        // on.
        ASSERT_EQ(imported.numbers.size(), 1u);
        const QVariantMap back = fixture.stored(imported.numbers[0]);
        // a pair row names the sending software, a stock line does not
        const bool stockLine = tc.row.value(u"RRANDDICKE"_s).toDouble() == 99.99;
        EXPECT_EQ(back.value(u"IMPORTEDFROM"_s).toString().toStdString(), stockLine ? "" : "ZK4Connect");

        QVariantMap expected;
        QStringList skipped;
        for (auto it = tc.row.cbegin(); it != tc.row.cend(); ++it) {
            const bool caseOwn = tc.notCarried.contains(it.key());
            // For the stock line the entry -RMITTENDIC is found here, so its piece count 3.0 is
            // compared. In the pair cases the same column is skipped.
            const bool carriedHere = tc.notCarried.contains(u'-' + it.key());
            if (caseOwn || (kNotCarried.contains(it.key()) && !carriedHere)) {
                skipped.append(it.key());
                continue;
            }
            // Left out of the column comparison because writing and reading the points need not
            // give the same text; the radii are compared below.
            if (it.key() == u"TRACERBIN"_s)
                continue;
            expected.insert(it.key(), it.value());
        }
        EXPECT_EQ(ColumnDifferences(back, expected).join(u'\n').toStdString(), "");
        // Only the shape cases have this column. Without the test, rows lacking a shape would
        // decode to no points and fail.
        if (tc.row.contains(u"TRACERBIN"_s)) {
            EXPECT_LT(
                ShapeDifference(tc.row.value(u"TRACERBIN"_s).toByteArray(), back.value(u"TRACERBIN"_s).toByteArray()),
                0.01);
        }
    }
}

ZK_ON_BOTH_ENGINES(RoundTrip);

} // namespace
