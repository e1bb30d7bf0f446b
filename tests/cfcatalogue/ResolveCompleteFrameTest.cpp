#include "B2bRezod.h"
#include "CatalogueFixtures.h"
#include "CatalogueTestBase.h"
#include "DataHelpers.h"
#include "EnginesParam.h"
#include "FrameTestShapes.h"
#include "Helpers.h"
#include "ImportedCompleteFrame.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "OrderDocumentHeader.h"
#include "OrderItemWriter.h"
#include "OrderRowTerms.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString zipped(const QString &xml)
{
    QTemporaryDir dir;
    writeZip(dir.filePath(u"a.zip"_s), {{"S.XML", xml.toUtf8()}});
    return u"<a><B64Content>"_s + QString::fromLatin1(readFileBytes(dir.filePath(u"a.zip"_s)).toBase64()) +
           u"</B64Content><Filename>S.XML</Filename></a>"_s;
}

ZipEntries dataSet(const QByteArray &code, const QByteArray &name)
{
    return withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, code}, {7, name}}) + "\r\n");
}

// The import's complete-frame step on the catalogue of the order-entry
// tests, with the supplier stand-in (structure, configuration) and the
// test server as the proxy that serves the data sets and records every
// request. The frame F-100 (code KB-100, EAN13 4000000001003) offers three
// glazings: O-1 on the data set CF1 and O-7 on CF7 both hold lens 100002,
// O-9 on CF9 does not.
class ResolveTest : public CatalogueTestBase, public ::testing::WithParamInterface<DbEngine>
{
protected:
    ResolveTest()
        : CatalogueTestBase(GetParam(), QDateTime(QDate(2026, 12, 27), QTime(10, 0)))
    {
    }

    QString shape = OvalRecordStorage();
    std::unique_ptr<CompleteFrameCatalogue> cat;

    void SetUp() override
    {
        CatalogueTestBase::SetUp();
        setFrame(u"<shapedata>"_s + shape + u"</shapedata>"_s, u"NYLOR"_s);
        const QString url = u"http://sets.example/files/"_s;
        sim.setAnswerFor(u"GetCFConfiguration"_s, u"framecode"_s, u"KB-100"_s,
                         uR"(<GetCFConfiguration TimeStamp="20261220"><g name="Einstärken">)"
                         R"(<o itemid="O-1"><productname>Eins</productname><SF6id>CF1</SF6id><SF6URL>%1</SF6URL><id>O-1</id></o>)"
                         R"(<o itemid="O-7"><productname>Sieben</productname><SF6id>CF7</SF6id><SF6URL>%1</SF6URL><id>O-7</id></o>)"
                         R"(<o itemid="O-9"><productname>Neun</productname><SF6id>CF9</SF6id><SF6URL>%1</SF6URL><id>O-9</id></o>)"
                         R"(</g></GetCFConfiguration>)"_s.arg(url));
        writeZip(files.filePath(u"CF7.ZIP"_s), dataSet("100002", "Neu aus CF7"));
        writeZip(files.filePath(u"CF9.ZIP"_s), dataSet("999999", "Anderes"));
        downloadThroughTheServer();
        cat = std::make_unique<CompleteFrameCatalogue>(context());
    }
    void setFrame(const QString &shapeData, const QString &material)
    {
        sim.setAnswer(u"GetCFStructureZIPPED"_s,
                      zipped(uR"(<GetCFStructure TimeStamp="20261220"><b name="B"><l name="L">)"
                             R"(<item frameid="F-100" framecode="KB-100" EAN13="4000000001003"><framecode>KB-100</framecode>)"
                             R"(<framename>Alpha</framename><boxwidth>51,5</boxwidth><boxheight>36</boxheight><dbl>19</dbl>)"
                             R"(<framematerial>)"_s + material + u"</framematerial>"_s + shapeData +
                             uR"(<DrillHoles><h><x>20</x><y>3</y><dm>1.4</dm><tox>22</tox><toy>4</toy></h></DrillHoles>)"
                             R"(</item></l></b></GetCFStructure>)"_s));
        QDir(cache()).removeRecursively();
    }
    static QDomElement item(QDomDocument &doc, const QString &frame, const QString &edging)
    {
        doc.setContent(u"<item><pair><lens side=\"RIGHT\"><commercialCode>100002</commercialCode></lens>"
                       "<lens side=\"LEFT\"><commercialCode>100002</commercialCode></lens><frame>"_s + frame +
                       u"</frame>"_s + edging + u"</pair></item>"_s);
        return doc.documentElement();
    }
    static QString ordered() { return u"<edging edgingType=\"ORDEREDFRAME\"/>"_s; }
};

} // namespace

// Frames found by id, code or EAN13 (the frame id becomes the item's
// frameid), the later of two offers holding the right lens, its data set
// downloaded once; the complete-frame columns in the dialog's captions;
// an edging other than ORDEREDFRAME, an unknown frame or a stock item is
// no complete-frame order (the data sets are still ensured).
TEST_P(ResolveTest, TheOrderedFrameAndItsOfferAreFound)
{
    const struct
    {
        const char *name;
        QString frame, edging;
        bool completeFrame;
    } cases[] = {
        {"by frame id", u"<commercialCode>F-100</commercialCode>"_s, ordered(), true},
        {"by frame code", u"<commercialCode>KB-100</commercialCode>"_s, ordered(), true},
        {"by EAN13", u"<model>x</model><commercialCode>4000000001003</commercialCode>"_s, ordered(), true},
        {"edging on the shape", u"<commercialCode>F-100</commercialCode>"_s, u"<edging edgingType=\"ONSHAPE\"/>"_s,
         false},
        {"unknown frame", u"<brand>O-1</brand><commercialCode>F-999</commercialCode>"_s, ordered(), false},
        {"no commercial code", u"<brand>O-1</brand><model>F-100</model>"_s, ordered(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        int shown = 0;
        const ImportedCompleteFrame cf =
            ResolveCompleteFrame(item(doc, c.frame, c.edging), *cat, [&](const QDomElement &, const QDomElement &) {
                ++shown;
            });
        EXPECT_EQ(cf.result.isCompleteFrame, c.completeFrame);
        EXPECT_EQ(shown, c.completeFrame ? 1 : 0);
        if (!c.completeFrame) {
            EXPECT_TRUE(cf.result.sf6Id.isEmpty());
            EXPECT_TRUE(cf.result.shapeText.isEmpty());
            EXPECT_TRUE(cf.result.columns.isEmpty());
            continue;
        }
        EXPECT_EQ(cf.frameId, u"F-100"_s);
        EXPECT_EQ(cf.offerId, u"O-7"_s);
        EXPECT_EQ(cf.result.sf6Id, u"CF7"_s);
        EXPECT_EQ(cf.result.shapeText, shape);
        const QVariantMap &col = cf.result.columns;
        EXPECT_EQ(col.value(u"KBNUMMER"_s), u"O-7"_s);
        EXPECT_EQ(col.value(u"KBFASSUNG"_s), u"F-100"_s);
        EXPECT_EQ(col.value(u"SF6ID"_s), u"CF7"_s);
        EXPECT_EQ(col.value(u"EDGINGTYPE"_s), h.tr(u"INPUT_CB0201"_s));
        EXPECT_EQ(col.value(u"EDGINGPOSTYPE"_s), h.tr(u"INPUT_CB0501"_s));
        EXPECT_EQ(col.value(u"EDGINGCHAMFER"_s), h.tr(u"INPUT_CB0301"_s));
        EXPECT_EQ(col.value(u"FRAMEMATERIAL"_s), h.tr(u"INPUT_CB0103"_s));
        EXPECT_DOUBLE_EQ(col.value(u"BOX_A"_s).toDouble(), 51.5);
        EXPECT_DOUBLE_EQ(col.value(u"DP1_L_X1"_s).toDouble(), -22);
        EXPECT_DOUBLE_EQ(col.value(u"DP1_L_Y"_s).toDouble(), 3);
        EXPECT_FALSE(col.contains(u"DP2_R_X"_s));
    }
    // every data set was fetched once, CF1 was there already
    EXPECT_EQ(downloads(), 2);
    EXPECT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s).size(), 1);
    EXPECT_EQ(sim.soapRequests(u"GetCFConfiguration"_s).size(), 1);
    // a stock-lens item has no pair
    QDomDocument stock;
    stock.setContent(u"<item><stockLens/></item>"_s);
    EXPECT_FALSE(ResolveCompleteFrame(stock.documentElement(), *cat).result.isCompleteFrame);
}

// The shape of the frame item: with HEXShape "true" the normalised record,
// with another value the raw text of the offer search, and a frame
// material outside the four exact texts writes neither material nor bevel.
TEST_P(ResolveTest, ShapeAndMaterialFollowTheFrameItem)
{
    const QByteArray record = UnscrambleHex(shape.toLatin1());
    const QString hex = QString::fromLatin1(record.toHex().toUpper());
    setFrame(u"<shapedata HEXShape=\"true\">"_s + hex + u"</shapedata>"_s, u"Metal"_s);
    QDomDocument doc;
    const ImportedCompleteFrame cf =
        ResolveCompleteFrame(item(doc, u"<commercialCode>F-100</commercialCode>"_s, ordered()), *cat);
    ASSERT_TRUE(cf.result.isCompleteFrame);
    EXPECT_EQ(cf.result.shapeText, QString::fromLatin1(NormalizeTracerRecord(record)));
    EXPECT_NE(cf.result.shapeText, hex);
    EXPECT_FALSE(cf.result.columns.contains(u"FRAMEMATERIAL"_s));
    EXPECT_FALSE(cf.result.columns.contains(u"BEVELTYPE"_s));

    setFrame(u"<shapedata HEXShape=\"no\">RAW</shapedata>"_s, u"METAL"_s);
    const ImportedCompleteFrame raw =
        ResolveCompleteFrame(item(doc, u"<commercialCode>F-100</commercialCode>"_s, ordered()), *cat);
    EXPECT_EQ(raw.result.shapeText, u"RAW"_s);
    EXPECT_EQ(raw.result.columns.value(u"BEVELTYPE"_s), h.tr(u"INPUT_CB0401"_s));
}

// A converted order written by the sending run's writer and imported back:
// the document names the frame by its id and the ordered-frame edging, the
// import finds the offer again, and the rows' look-ups run on the
// complete-frame catalogue with that data set; a second import fetches
// nothing.
TEST_P(ResolveTest, AWrittenCompleteFrameOrderComesBack)
{
    QVariantMap stored = {{u"AUFTNR"_s, 501}, {u"STATUS"_s, u"O"_s}, {u"ISDELETED"_s, 0}, {u"LIEFERANT"_s, u"NORVA"_s},
                          {u"DATUM"_s, u"27.12.2026"_s}, {u"KOMMNR"_s, u"K-501"_s}, {u"KBNUMMER"_s, u"O-7"_s},
                          {u"KBFASSUNG"_s, u"F-100"_s}, {u"SF6ID"_s, u"CF7"_s}, {u"TRACERBIN"_s, shape},
                          {u"BOX_A"_s, 51.5}, {u"BOX_B"_s, 36.0}, {u"BOX_STEG"_s, 19.0},
                          {u"FRAMEMATERIAL"_s, h.tr(u"INPUT_CB0103"_s)}, {u"EDGINGTYPE"_s, h.tr(u"INPUT_CB0201"_s)}};
    for (const QString &s : {u"R"_s, u"L"_s}) {
        stored.insert(s + u"GLASCODE"_s, u"100002"_s);
        stored.insert(s + u"DURCHM"_s, u"65"_s);
        stored.insert(s + u"SPHAERE"_s, -1.25);
    }
    h.catalogue.addOrder(stored);
    const std::optional<OrderRowTerms> terms = OrderRowTerms::Read(*h.catalogue.orders, 501);
    ASSERT_TRUE(terms);
    OrderItemContext context;
    context.supplier = u"NORVA"_s;
    context.tracerType = u"TRC-7"_s;
    context.hasOption = CatalogueOrderOptions(*h.catalogue.lens, *h.catalogue.frame);
    context.tr = [this](const QString &key) { return h.tr(key); };
    B2bRezod::Document document;
    document.header.customerNumber = u"4711"_s;
    document.header.created = QDateTime(QDate(2026, 12, 27), QTime(9, 5, 7));
    document.header.softwareName = u"ZK4Connect"_s;
    int counter = 0;
    QString sent;
    WriteOrderItem(*terms, context, document, counter, sent);
    const QString xml = WriteB2bRezod(document, SendingRunProfile());

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(xml));
        const QDomElement item = FindNodeByName(doc, u"item"_s);
        const QDomElement frame = FindNodeByName(FindNodeByName(item, u"pair"_s), u"frame"_s);
        EXPECT_EQ(GetNodeText(FindNodeByName(frame, u"commercialCode"_s)), u"F-100"_s);
        EXPECT_TRUE(FindNodeByName(frame, u"brand"_s).isNull());
        const ImportedCompleteFrame cf = ResolveCompleteFrame(item, *cat);
        ASSERT_TRUE(cf.result.isCompleteFrame);
        ImportedItemSettings settings;
        settings.configName = u"NORVA"_s;
        settings.activeSupplier = u"NORVA"_s;
        settings.nameOrder = u"0"_s;
        settings.today = u"27.12.2026"_s;
        settings.tr = [this](const QString &key) { return h.tr(key); };
        const ImportedItemRows rows =
            ImportOrderItemRows(item, 1, ReadImportedDocumentHeader(FindNodeByName(doc, u"header"_s)),
                                *h.catalogue.frame, cf.result, settings);
        ASSERT_EQ(rows.rows.size(), 1u);
        const QVariantMap &row = rows.rows[0];
        EXPECT_EQ(row.value(u"KBNUMMER"_s), u"O-7"_s);
        EXPECT_EQ(row.value(u"KBFASSUNG"_s), u"F-100"_s);
        EXPECT_EQ(row.value(u"SF6ID"_s), u"CF7"_s);
        EXPECT_EQ(row.value(u"RGLASBEZ"_s).toString().trimmed(), u"Neu aus CF7"_s);
        EXPECT_EQ(row.value(u"TRACERBIN"_s), shape);
    }
    // the second import fetched nothing
    EXPECT_EQ(downloads(), 2);
    EXPECT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s).size(), 1);
    EXPECT_EQ(sim.soapRequests(u"GetCFConfiguration"_s).size(), 1);
}

ZK_ON_BOTH_ENGINES(ResolveTest);
