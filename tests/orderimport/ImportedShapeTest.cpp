/*
 * Checks how a frame's shape, box, edging and drill holes become a tracer record and order
 * columns. The first tests call ExplicitPointsToRadii and Oma302Text directly and compare with
 * plain geometry or bytes. The ImportedShape tests build a frame from XML helpers, import it
 * through ImportCatalogue on each engine and read the row back; importOne also keeps the item's
 * notes, and record() turns the stored TRACERBIN into readable text.
 */
#include "ImportedShape.h"
#include "DataHelpers.h"
#include "EnginesParam.h"
#include "ImportFixture.h"
#include "OmaBuilders.h"
#include "OmaExports.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// The points are evenly spaced from 0 and stop short of 360, so the first is not repeated: four
// points lie at 0, 90, 180 and 270 degrees. TShapeRecord takes the radius first, then the angle.
std::vector<TShapeRecord> Circle(int count, double radius)
{
    std::vector<TShapeRecord> points;
    for (int k = 0; k < count; ++k)
        points.push_back({ radius, 360.0 * k / count });
    return points;
}

// Each of the 360 results falls on a given point, so the circle must come back unchanged apart
// from rounding.
TEST(ExplicitPointsToRadii, CircleAtWholeDegreesKeepsItsRadius)
{
    RadiusTable radii;
    const auto points = Circle(360, 25.0);
    ExplicitPointsToRadii(points, radii);
    for (int i = 0; i < 360; ++i) {
        EXPECT_NEAR(radii[i].Radius, 25.0, 0.01) << i;
        EXPECT_EQ(radii[i].Angle, double(i));
    }
}

// Between two of 36 points the radius is where the ray meets the chord.
TEST(ExplicitPointsToRadii, RadiiBetweenPointsLieOnTheChords)
{
    RadiusTable radii;
    const auto points = Circle(36, 25.0);
    ExplicitPointsToRadii(points, radii);
    for (int i = 0; i < 360; ++i) {
        // Points lie every 10 degrees, so this is the ray's angle from the middle of its chord. At
        // i = 0 it is -5 degrees and the radius is the full 25; at i = 5 it is 0 and the radius
        // drops to 25 * cos(5°), about 24.90.
        const double fromMiddle = (i % 10 - 5) * kRad;
        const double onChord = 25.0 * std::cos(5 * kRad) / std::cos(fromMiddle);
        EXPECT_NEAR(radii[i].Radius, onChord, 0.01) << i;
    }
}

// The four chords form a square. Its sides are nearest to the centre at their middles, 25 /
// sqrt(2) or about 17.68, which is the ray at 45 degrees. The ray at 90 degrees hits a given point
// and keeps 25.
TEST(ExplicitPointsToRadii, FourPointsStayBetweenTheChordsMiddleAndTheRadius)
{
    RadiusTable radii;
    const auto points = Circle(4, 25.0);
    ExplicitPointsToRadii(points, radii);
    for (int i = 0; i < 360; ++i) {
        EXPECT_GE(radii[i].Radius, 25.0 / std::sqrt(2.0) - 0.01) << i;
        EXPECT_LE(radii[i].Radius, 25.0 + 1e-9) << i;
    }
    EXPECT_NEAR(radii[45].Radius, 17.68, 0.01);
    EXPECT_NEAR(radii[90].Radius, 25.0, 1e-9);
}

// Degenerate contours give finite radii: nothing is divided by zero.
TEST(ExplicitPointsToRadii, DegenerateContoursGiveFiniteRadii)
{
    // In the case with 30 and 60 degrees the second radius is about 34.64, which puts both points
    // at x = 17.32, so their chord is vertical.
    const std::vector<std::vector<TShapeRecord>> cases = {
        {}, // no points: 0
        { { 20, 0 } }, // one point
        { { 20, 10 }, { 20, 10 }, { 20, 10 } }, // duplicate angles
        { { 10, 0 }, { 20, 0 }, { 30, 0 } }, // three points on one line through the centre
        { { 20, 30 }, { 20 * std::cos(30 * kRad) / std::cos(60 * kRad), 60 }, { 25, 200 } }, // on one line
        { { 20, -30 }, { 22, 400 }, { 25, 720 } }, // angles outside 0 to 360
        { { 20, 90 }, { 20, 270 } }, // vertical rays on a vertical chord
    };
    for (const auto &points : cases) {
        RadiusTable radii;
        ExplicitPointsToRadii(points, radii);
        for (int i = 0; i < 360; ++i) {
            ASSERT_TRUE(std::isfinite(radii[i].Radius)) << points.size() << " points, angle " << i;
        }
        // Being finite is not enough for an empty contour; its radii must be 0.
        if (points.empty()) {
            EXPECT_EQ(radii[100].Radius, 0.0);
        }
    }
}

// Line ends are changed on whole byte pairs, and only a bare LF.
TEST(Oma302Text, OnlyBareLineFeedsOnWholeBytePairsBecomeCrLf)
{
    EXPECT_EQ(Oma302Text(u"410A42"_s), QByteArray("A\r\nB"));
    EXPECT_EQ(Oma302Text(u"410D0A42"_s), QByteArray("A\r\nB"));
    // The digits 0A do occur in this text, but across two bytes, 10 and A0. A plain text
    // replacement would break them.
    EXPECT_EQ(Oma302Text(u"10A0"_s), QByteArray("\x10\xA0"));
    EXPECT_EQ(Oma302Text(u"0A"_s), QByteArray("\r\n"));
}

// The parts of a pair with a frame.
QString FramePair(const QString &frame, const QString &more = QString())
{
    // The second argument goes after the frame but still inside the pair, which is where the tests
    // put the edging element.
    return u"<referenceNo>F-1</referenceNo><pair>"
           u"<lens side=\"RIGHT\"><commercialCode>100002</commercialCode></lens>"
           u"<lens side=\"LEFT\"><commercialCode>100002</commercialCode></lens><frame>"_s
        + frame + u"</frame>"_s + more + u"</pair>"_s;
}

QString ExplicitSide(const QString &side, const std::vector<TShapeRecord> &points)
{
    QString xml = u"<explicit side=\""_s + side + u"\"><points>"_s;
    // The XML wants the angle before the radius, the reverse of the members' order in
    // TShapeRecord.
    for (const TShapeRecord &p : points)
        xml += u"<point><angle>%1</angle><radius>%2</radius></point>"_s.arg(p.Angle).arg(p.Radius);
    return xml + u"</points></explicit>"_s;
}

// The upload text of a circle of both sides, as the sending run writes it.
QByteArray CircleUpload(double radius, const QByteArray &extraLines = {})
{
    ShapeTable right = MakeShapeTable(360), left = MakeShapeTable(360);
    for (int i = 0; i < 360; ++i)
        right[i] = left[i] = { radius, double(i) };
    // Extra lines are appended after the finished upload as they are, so they must bring their own
    // line ends.
    QByteArray upload = BuildOmaUpload(BuildOmaRecord(right, left).record, 18.0);
    return upload + extraLines;
}

QString Binaries(const QString &format, const QByteArray &bytes)
{
    // Latin-1 maps each byte to the character of the same value, so binary traces reach the hex
    // conversion unchanged, as text uploads do.
    return u"<shape><tracerData><binaries format=\""_s + format + u"\">"_s + TextToHex(QString::fromLatin1(bytes))
        + u"</binaries></tracerData></shape>"_s;
}

class ImportedShape : public ::testing::TestWithParam<DbEngine>
{
protected:
    ImportedShape()
        : fixture(GetParam())
    {
    }
    // Imports a document of one item and returns the chosen stored row. The notes are replaced on
    // each call, so checks on them concern the latest import. The at() calls throw if the import
    // gave no item or too few orders.
    QVariantMap importOne(const QString &item, int row = 0)
    {
        const auto imported = fixture.importDocument(ImportDocument(SoftwareHeader(u"Shop7"_s), { item }));
        notes = imported.items.at(0).notes;
        return fixture.stored(imported.numbers.at(row));
    }
    // TRACERBIN holds the record as scrambled hex, so it has to be unscrambled before the tests
    // can search it for text lines.
    static QByteArray record(const QVariantMap &row) { return UnscrambleHex(row.value(u"TRACERBIN"_s).toByteArray()); }

    ImportCatalogue fixture;
    std::vector<ImportedItemNote> notes;
};

// Only the right side is given, so the record must have no format line for the left. The written
// boxWidth of 40 loses to the contour: four points at radius 25 span -25 to 25, a box of 50.
TEST_P(ImportedShape, FourExplicitPointsGiveARecordOfTheRightSideOnly)
{
    const QVariantMap row
        = importOne(FramePair(u"<boxWidth>40</boxWidth><distanceBetweenLenses>18,5</distanceBetweenLenses>"
                              u"<material>metal</material><shape>"_s
            + ExplicitSide(u"RIGHT"_s, Circle(4, 25.0)) + u"</shape>"_s));
    const QByteArray r = record(row);
    EXPECT_TRUE(r.contains("TRCFMT=3;360;E;R;F")) << r.left(200).toStdString();
    EXPECT_FALSE(r.contains("TRCFMT=3;360;E;L"));
    // the contour's own box, the bridge as written
    EXPECT_NEAR(row.value(u"BOX_A"_s).toDouble(), 50.0, 0.01);
    EXPECT_NEAR(row.value(u"BOX_B"_s).toDouble(), 50.0, 0.01);
    EXPECT_NEAR(row.value(u"BOX_STEG"_s).toDouble(), 18.5, 0.001);
    EXPECT_EQ(row.value(u"FRAMEMATERIAL"_s).toString(), u"Metall"_s);
    // no edging element: no edging, the plain bevel
    EXPECT_EQ(row.value(u"BEVELTYPE"_s).toString(), u"Spitzfacette"_s);
    EXPECT_EQ(row.value(u"EDGINGTYPE"_s).toString(), u"Kein Randen"_s);
    EXPECT_EQ(row.value(u"EDGINGCHAMFER"_s).toString(), u"Keine Fase"_s);
    EXPECT_EQ(row.value(u"EDGINGPOSTYPE"_s).toString(), u"Automatisch"_s);
}

// The first item has both sides and comes first on purpose: a left side carried over from it would
// show up in the second record.
TEST_P(ImportedShape, TheSecondItemsRecordHoldsOnlyItsOwnSides)
{
    const auto imported = fixture.importDocument(ImportDocument(SoftwareHeader(u"Shop7"_s),
        { FramePair(u"<shape>"_s + ExplicitSide(u"RIGHT"_s, Circle(36, 25)) + ExplicitSide(u"LEFT"_s, Circle(36, 24))
              + u"</shape>"_s),
            FramePair(u"<shape>"_s + ExplicitSide(u"RIGHT"_s, Circle(36, 22)) + u"</shape>"_s) }));
    ASSERT_EQ(imported.numbers.size(), 2u);
    const QByteArray first = record(fixture.stored(imported.numbers[0]));
    const QByteArray second = record(fixture.stored(imported.numbers[1]));
    EXPECT_TRUE(first.contains("TRCFMT=3;360;E;R") && first.contains("TRCFMT=3;360;E;L"));
    EXPECT_TRUE(second.contains("TRCFMT=3;360;E;R"));
    EXPECT_FALSE(second.contains("TRCFMT=3;360;E;L"));
}

TEST_P(ImportedShape, MoreThanAThousandPointsUseTheFirstThousand)
{
    // a circle of 1000 points, then 9000 points far outside it
    std::vector<TShapeRecord> many = Circle(1000, 25.0);
    // If these points counted, the box would grow from 50 to about 80. The note must name exactly
    // the 9000 left out.
    for (const TShapeRecord &p : Circle(9000, 40.0))
        many.push_back(p);
    const QVariantMap row = importOne(FramePair(u"<shape>"_s + ExplicitSide(u"RIGHT"_s, many) + u"</shape>"_s));
    EXPECT_FALSE(row.value(u"TRACERBIN"_s).toString().isEmpty());
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes[0].message.contains(u"9000 points beyond the first 1000"_s)) << notes[0].message.toStdString();
    EXPECT_NEAR(row.value(u"BOX_A"_s).toDouble(), 50.0, 0.05);
    EXPECT_NEAR(row.value(u"BOX_B"_s).toDouble(), 50.0, 0.05);
}

// The stored record must match the expected file byte for byte after scrambling. The box width is
// expected as the document writes it, 50.5, with and without a usable trace.
TEST_P(ImportedShape, NidekTraceGivesTheRecordOfTheFixture)
{
    const QByteArray trace = readFileBytes(testDataPath(u"formats/nidek.bin"_s));
    const QByteArray expected = readFileBytes(testDataPath(u"formats/nidek.oma"_s));
    const QVariantMap row = importOne(
        FramePair(u"<boxWidth>50.5</boxWidth><boxHeight>38,25</boxHeight>"_s + Binaries(u"NIDEK"_s, trace)));
    EXPECT_EQ(row.value(u"TRACERBIN"_s).toByteArray(), ScrambleToHex(expected));
    EXPECT_NEAR(row.value(u"BOX_A"_s).toDouble(), 50.5, 0.001);
    // a cut trace gives no shape, only the box
    const QVariantMap cut
        = importOne(FramePair(u"<boxWidth>50.5</boxWidth>"_s + Binaries(u"NIDEK"_s, trace.left(900))));
    // Either form counts as no shape, because an empty text may be stored as NULL.
    EXPECT_TRUE(cut.value(u"TRACERBIN"_s).isNull() || cut.value(u"TRACERBIN"_s).toString().isEmpty());
    EXPECT_TRUE(cut.value(u"FRAMEMATERIAL"_s).isNull());
    EXPECT_NEAR(cut.value(u"BOX_A"_s).toDouble(), 50.5, 0.001);
}

// Drill records of the OMA text fill the holes (x negated) when the
// document has no drillHoles element; LF line ends are read alike.
TEST_P(ImportedShape, OmaDrillRecordGivesTheRightHole)
{
    for (const bool bareLineFeeds : { false, true }) {
        SCOPED_TRACE(bareLineFeeds ? "LF line ends" : "CR LF line ends");
        // The fields after the side are x, y, diameter, second x and second y, as the columns
        // below show. The right hole's 12.5 is stored as -12.5, and its mirrored left partner as
        // 12.5.
        QByteArray upload = CircleUpload(25.0, "DRILL=R;12.5;3.5;1.4;14.0;3.8\r\n");
        if (bareLineFeeds)
            upload.replace("\r\n", "\n");
        const QVariantMap row = importOne(FramePair(u"<material>DRILLED</material>"_s + Binaries(u"OMA3.02"_s, upload),
            u"<edging edgingType=\"ONSHAPE\"><polish>true</polish></edging>"_s));
        EXPECT_EQ(ColumnDifferences(row,
                      { { u"DP1_R_X"_s, -12.5 }, { u"DP1_R_Y"_s, 3.5 }, { u"DP1_R_DM"_s, 1.4 },
                          { u"DP1_R_X1"_s, -14.0 }, { u"DP1_R_Y1"_s, 3.8 },
                          // the record's one side is mirrored to the other
                          { u"DP1_L_X"_s, 12.5 }, { u"DP1_L_DM"_s, 1.4 },
                          { u"DP2_R_DM"_s, QVariant(QMetaType::fromType<double>()) },
                          { u"FRAMEMATERIAL"_s, u"Bohrbrille"_s }, { u"BEVELTYPE"_s, u"Flach"_s },
                          { u"EDGINGTYPE"_s, u"Nach Form"_s }, { u"EDGINGPOLISH"_s, u"1"_s } })
                      .join(u'\n')
                      .toStdString(),
            "");
        // The uploaded trace is expected with 1000 in its format line, where explicit contours
        // give 360.
        const QByteArray r = record(row);
        EXPECT_TRUE(r.contains("TRCFMT=3;1000")) << r.left(120).toStdString();
    }
}

TEST_P(ImportedShape, DrillHolesOfTheDocument)
{
    // The first hole has dm 0, so its diameter comes from diameterHole, 2.2; the second has a dm
    // of 1.1 that counts. Only the second has two points, so DP2_R_X1 is filled while DP1_R_X1 is
    // 0.
    QString holes
        = u"<drillHoles side=\"RIGHT\">"
          u"<cDrillHole><point><x>21.5</x><y>3</y></point><dm>0</dm><diameterHole>2.2</diameterHole></cDrillHole>"
          u"<cDrillHole><point><x>10</x><y>1</y></point><point><x>12</x><y>1.5</y></point><dm>1.1</dm></cDrillHole>"_s;
    // These five make seven holes on the right. The hole with x = 6 is the sixth and last stored,
    // and the one with x = 7 is reported as beyond the sixth.
    for (int k = 3; k <= 7; ++k)
        holes += u"<cDrillHole><point><x>%1</x><y>0</y></point><diameterHole>1</diameterHole></cDrillHole>"_s.arg(k);
    holes += u"</drillHoles><drillHoles side=\"LEFT\"><cDrillHole><point><x>21.5</x><y>3</y></point>"
             u"<diameterHole>2</diameterHole></cDrillHole></drillHoles>"_s;
    const QString frame = u"<material>DRILLED</material>"_s + Binaries(u"OMA3.02"_s, CircleUpload(25.0)) + holes;
    for (const QString &supplier : { u"NORVA"_s, u"LUMA"_s }) {
        SCOPED_TRACE(supplier.toStdString());
        fixture.settings.activeSupplier = supplier;
        // The sign of x follows the active supplier: NORVA negates it, LUMA keeps it. It applies
        // alike to both sides, since each side here has its own holes and none is mirrored.
        const double sign = supplier == u"NORVA"_s ? -1 : 1;
        const QVariantMap row = importOne(FramePair(frame));
        EXPECT_EQ(ColumnDifferences(row,
                      { { u"DP1_R_X"_s, sign * 21.5 }, { u"DP1_R_DM"_s, 2.2 }, { u"DP1_R_X1"_s, 0.0 },
                          { u"DP2_R_X1"_s, sign * 12.0 }, { u"DP2_R_Y1"_s, 1.5 }, { u"DP2_R_DM"_s, 1.1 },
                          { u"DP6_R_X"_s, sign * 6.0 }, { u"DP1_L_X"_s, sign * 21.5 }, { u"DP1_L_DM"_s, 2.0 },
                          { u"DP2_L_X"_s, QVariant(QMetaType::fromType<double>()) } })
                      .join(u'\n')
                      .toStdString(),
            "");
        ASSERT_FALSE(notes.empty());
        EXPECT_TRUE(notes.back().message.contains(u"1 holes beyond the sixth"_s)) << notes.back().message.toStdString();
    }
}

// The hex text of an unknown format is stored as written, neither converted nor scrambled, so the
// row is compared with ABCDEF directly and not through record().
TEST_P(ImportedShape, OtherTracerFormatsAreKeptAsTheyCame)
{
    const QVariantMap row
        = importOne(FramePair(u"<material>NYLOR</material><shape><tracerData><binaries format=\"XYZ\">"
                              u"ABCDEF</binaries></tracerData></shape>"_s,
            u"<edging><polish>no</polish></edging>"_s));
    EXPECT_EQ(ColumnDifferences(row,
                  { { u"TRACERBIN"_s, u"ABCDEF"_s }, { u"FRAMEMATERIAL"_s, u"Nylor"_s }, { u"BEVELTYPE"_s, u"Nut"_s },
                      { u"EDGINGTYPE"_s, u"Kein Randen"_s }, { u"EDGINGPOLISH"_s, u"0"_s },
                      { u"EDGINGPOSTYPEVALUE"_s, u"0"_s } })
                  .join(u'\n')
                  .toStdString(),
        "");
}

ZK_ON_BOTH_ENGINES(ImportedShape);

} // namespace
