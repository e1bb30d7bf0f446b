/*
 * Pins the DigiShape XML that is made from stored tracer records and from plain point tables.
 * TracerSideToDigiShape picks one side out of the stored form, while ShapeRecordsToDigiShape is
 * handed the points directly. The circle is compared with a whole expected text, and the egg shows
 * the mirroring that a circle would hide.
 */
#include "DigiShape.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "ShapeFixtures.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QByteArray storedCircle()
{
    // a stored record of 1000 points per side, made as the tracer's are
    return NormalizeTracerRecord(BuildOmaRecord(CircleTable(25, 360), {}).record);
}

} // namespace

TEST(DigiShape, CircleAsWritten)
{
    const QString expected = QString::fromLatin1(readFileBytes(testDataPath(u"formats/circle25.digishape"_s)));
    // Normalising has added the left side too, and a mirrored circle is the same circle, so one
    // text serves these three calls.
    EXPECT_EQ(TracerSideToDigiShape(storedCircle(), 'R', 360, false), expected);
    EXPECT_EQ(TracerSideToDigiShape(storedCircle(), 'L', 360, false), expected);
    EXPECT_EQ(TracerSideToDigiShape(storedCircle(), 'R', 360, true), expected);
    // Without normalising the record has a right side only, so asking for L gives a document
    // without items, as do empty storage and a point count of 0.
    EXPECT_EQ(TracerSideToDigiShape(ScrambleToHex(BuildOmaRecord(CircleTable(25, 360), {}).record), 'L', 360, false),
        u"<DigiShape><items/></DigiShape>\r\n"_s);
    EXPECT_EQ(TracerSideToDigiShape({}, 'R', 360, false), u"<DigiShape><items/></DigiShape>\r\n"_s);
    EXPECT_EQ(TracerSideToDigiShape(storedCircle(), 'R', 0, false), u"<DigiShape><items/></DigiShape>\r\n"_s);
}

TEST(DigiShape, MirroredSide)
{
    const QByteArray stored = NormalizeTracerRecord(BuildOmaRecord(EggTable(360), {}).record);
    QDomDocument plain;
    QDomDocument mirrored;
    ASSERT_TRUE(plain.setContent(TracerSideToDigiShape(stored, 'R', 360, false)));
    ASSERT_TRUE(mirrored.setContent(TracerSideToDigiShape(stored, 'R', 360, true)));
    const QDomNodeList a = plain.documentElement().firstChildElement(u"items"_s).childNodes();
    const QDomNodeList b = mirrored.documentElement().firstChildElement(u"items"_s).childNodes();
    ASSERT_EQ(a.size(), 360);
    ASSERT_EQ(b.size(), 360);
    // Starting at -1 lets the first angle, 0, pass the strict comparison. Items must come in
    // rising angle order even when mirrored.
    double previous = -1;
    // 540 - k stays positive for k up to 359, so the remainder is a valid index: k = 0 reads point
    // 180, k = 200 reads point 340.
    for (int k = 0; k < 360; ++k) {
        const double angle = b.at(k).firstChildElement(u"angle"_s).text().trimmed().toDouble();
        EXPECT_GT(angle, previous);
        previous = angle;
        // mirrored point at angle k is the plain point at 180 - k
        const QDomNode source = a.at((540 - k) % 360);
        EXPECT_EQ(b.at(k).firstChildElement(u"radius"_s).text(), source.firstChildElement(u"radius"_s).text()) << k;
    }
}

TEST(DigiShape, FromPointTables)
{
    // The point with radius -1 and angle -1 gives no item, while radius 0 is kept. 1234.5 is wider
    // than the six-character field and is written in full, not cut.
    ShapeTable table { { 25.4, 0 }, { 0, 10 }, { 100.25, 20 }, { -1, -1 }, { 1234.5, 359 } };
    const QString xml = ShapeRecordsToDigiShape(table, table.size());
    EXPECT_EQ(xml,
        u"<DigiShape><items>"
        "<item><radius> 25.40</radius><angle>  0.00</angle></item>"
        "<item><radius>  0.00</radius><angle> 10.00</angle></item>"
        "<item><radius>100.25</radius><angle> 20.00</angle></item>"
        "<item><radius>1234.50</radius><angle>359.00</angle></item>"
        "</items></DigiShape>\r\n"_s);
    EXPECT_EQ(ShapeRecordsToDigiShape(table, 0), u"<DigiShape><items/></DigiShape>\r\n"_s);
    // The count may not exceed the table, which has five points here.
    EXPECT_THROW(ShapeRecordsToDigiShape(table, 6), std::out_of_range);
    // nothing that is not a number reaches the document
    table[0].Radius = std::numeric_limits<double>::quiet_NaN();
    table[2].Angle = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ShapeRecordsToDigiShape(table, table.size()).contains(u"N"_s));
    EXPECT_FALSE(ShapeRecordsToDigiShape(table, table.size()).contains(u"INF"_s));
}
