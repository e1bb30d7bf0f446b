/*
 * Checks that the generated demo data is usable by the parts of the program that read it. The
 * catalogue tests create the lens tables in a scratch SQLite database, import the demo folder and
 * then run option and price queries against it. The frame test needs no database: it writes the
 * frame file to a temporary folder, parses it and decodes each shape for both sides.
 */
#include "DbTestSupport.h"
#include "DemoCatalogue.h"
#include "DemoFrameDatabase.h"
#include "Helpers.h"
#include "OmaSides.h"
#include "SafeXml.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The demo folder's catalogue, imported as the demo program does.
class DemoFolder : public ::testing::Test
{
protected:
    // Declared before the connection opened from it, so the connection is destroyed first.
    ScratchDatabases scratch{DbEngine::SQLite};
    std::unique_ptr<DbConnection> lens = scratch.open(u"LENSDATA6"_s);

    void SetUp() override
    {
        // The tables have to exist before the import below can fill them.
        for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue))
            lens->exec(CreateTableStatement(DbEngine::SQLite, table,
                                            Schema::Columns(SchemaDatabase::LensCatalogue, table)));
        QString error;
        ASSERT_TRUE(ImportDemoCatalogue(*lens, scratch.folder(), &error)) << error.toStdString();
    }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        // Collects the first column of each row as text, so numbers are compared as strings such
        // as "2".
        QStringList result;
        QSqlQuery q = lens->exec(sql, values);
        while (q.next())
            result.append(q.value(0).toString());
        return result;
    }
};

// The option lists of an organic lens as the lens choice reads them: the
// first slot without pure tints, the other slots also without
// anti-reflection; the tint offers its colours.
TEST_F(DemoFolder, TheOptionListsOfferChoices)
{
    // Describes an option that has a colour and none of the other four properties. The phototropic
    // grey therefore survives the NOT and stays on offer.
    const QString pureTint = u"(ET = 0 AND FARBE <> 0 AND PHOTOTROP = 0 AND HARTSCHICHT = 0 AND CLEANSCHICHT = 0)"_s;
    const QStringList first =
        column(u"SELECT BEZEICHNUNG FROM OPTIONS WHERE KUNSTSTOFF = 1 AND NOT "_s + pureTint + u" ORDER BY 1"_s);
    EXPECT_EQ(first, (QStringList{u"Clean-Beschichtung"_s, u"Dickenoptimierung"_s, u"Hartschicht"_s,
                                  u"Phototrop grau"_s, u"Superentspiegelung"_s}));
    // The added ET = 0 takes one entry away from the five of the first slot, which leaves four.
    const QStringList others = column(u"SELECT BEZEICHNUNG FROM OPTIONS WHERE KUNSTSTOFF = 1 AND ET = 0 AND NOT "_s
                                      + pureTint + u" ORDER BY 1"_s);
    EXPECT_EQ(others.size(), 4);
    EXPECT_EQ(column(u"SELECT DICKENAENDERUNG FROM OPTIONS WHERE CODESCHICHT = 'MDM001'"_s), QStringList{u"2"_s});
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM OPTIONSCOLOR WHERE CODESCHICHT = 'FA0001'"_s), QStringList{u"3"_s});
}

// The advisor finds a price for both eyes of an everyday prescription and
// for the range's ends, and a stronger cylinder costs more.
TEST_F(DemoFolder, EveryPrescriptionOfTheRangeHasAPriceOnBothEyes)
{
    // The groups act as upper limits: the query keeps those at or above the prescription, and the
    // ordering puts the smallest fitting sphere group first, then the smallest cylinder group. The
    // first row is thus the price that applies.
    const QString sql = u"SELECT PREIS2 FROM LENSPRICE WHERE CODEGRUNDGLAS = ? AND DURCHMESSER = ? "
                        u"AND SPH_GRUPPE >= ? AND ZYL_GRUPPE >= ? ORDER BY SPH_GRUPPE, ZYL_GRUPPE"_s;
    for (const QString &code : column(u"SELECT CODEGRUNDGLAS FROM LENSTYPE"_s)) {
        for (const auto &[sphere, cylinder] : {std::pair{1.25, 0.75}, std::pair{0.5, 0.75}, std::pair{8.0, 4.0},
                                               std::pair{0.0, 0.0}}) {
            const QStringList prices = column(sql, {code, u"65"_s, sphere, cylinder});
            // This must stop the test, because first() on an empty list is not allowed.
            ASSERT_FALSE(prices.isEmpty()) << code.toStdString() << " " << sphere << "/" << cylinder;
            EXPECT_GT(prices.first().toInt(), 0);
        }
        // Sphere and diameter are equal on both sides, so only the cylinder, 1.0 against 3.0, can
        // account for the difference in price.
        EXPECT_LT(column(sql, {code, u"65"_s, 1.0, 1.0}).first().toInt(),
                  column(sql, {code, u"65"_s, 1.0, 3.0}).first().toInt());
    }
}

// Each standard shape of the frame database reads back as a tracer record
// of both sides with its box.
TEST(DemoFrameDatabase, HoldsStandardShapesTheMeasurementCanName)
{
    // The folder is deleted with this object, so it has to outlive the reading of the file.
    QTemporaryDir dir;
    const QString path = WriteDemoFrameDatabase(dir.filePath(u"NORVA"_s));
    QDomDocument document;
    QString error;
    ASSERT_TRUE(ParseXmlSafely(readFileBytes(path), document, &error)) << error.toStdString();
    const QDomElement frames = FindNodeByName(document, u"FrameDB"_s);
    int count = 0;
    for (QDomElement item = frames.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        ++count;
        const QString name = GetNodeText(FindNodeByName(item, u"framename"_s));
        SCOPED_TRACE(name.toStdString());
        // The shape is stored as scrambled hex text and has to be turned back into a tracer record
        // before either side can be read.
        const QByteArray record = UnscrambleHex(GetNodeText(FindNodeByName(item, u"binaries"_s)).toLatin1());
        for (char side : {'R', 'L'}) {
            const ShapeTable points = TracerSideToShapeRecords(record, 360, side);
            // Guards the indexed reads below. Positions 0 and 90 lie a quarter of the 360
            // requested points apart, so the radius is tested in two directions.
            ASSERT_GE(points.size(), 360u);
            EXPECT_GT(points[0].Radius, 10.0);
            EXPECT_GT(points[90].Radius, 10.0);
        }
        EXPECT_GT(GetNodeText(FindNodeByName(item, u"Boxing_A"_s)).toDouble(), 40.0);
        EXPECT_GT(GetNodeText(FindNodeByName(item, u"Boxing_B"_s)).toDouble(), 25.0);
        EXPECT_GT(GetNodeText(FindNodeByName(item, u"Steg"_s)).toDouble(), 10.0);
    }
    // Without the count, a file with no frames would pass, since the loop would check nothing.
    EXPECT_EQ(count, 3);
}

} // namespace
