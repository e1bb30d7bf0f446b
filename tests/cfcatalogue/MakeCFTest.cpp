#include "CatalogueFixtures.h"
#include "CatalogueTestBase.h"
#include "DbConnection.h"
#include "EnginesParam.h"
#include "Helpers.h"
#include "MakeCF.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString zippedAnswer(const QByteArray &xml)
{
    QTemporaryDir dir;
    writeZip(dir.filePath(u"a.zip"_s), {{"S.XML", xml}});
    return u"<a><B64Content>"_s + QString::fromLatin1(readFileBytes(dir.filePath(u"a.zip"_s)).toBase64()) +
           u"</B64Content><Filename>S.XML</Filename></a>"_s;
}

QString holes(int count)
{
    QString xml = u"<DrillHoles>"_s;
    for (int k = 1; k <= count; ++k)
        xml += u"<h><x>%1.5</x><y>-%1</y><dm>1.2</dm><tox>%1.9</tox><toy>2</toy></h>"_s.arg(k);
    return xml + u"</DrillHoles>"_s;
}

QString frame(const QString &code, const QString &material, const QString &more, const QString &pictureBase)
{
    return u"<item frameid=\"ID-"_s + code + u"\" framecode=\""_s + code + u"\"><framename>Alpha</framename>"
           "<color>havanna</color><framecode>"_s + code + u"</framecode><pictureurl>"_s + pictureBase + code +
           u".png</pictureurl><framematerial>"_s + material + u"</framematerial><gender>1</gender>"
           "<boxwidth>52,5</boxwidth><boxheight>38</boxheight><dbl>18</dbl><depth>140</depth>"
           "<shapedata>SHAPE-"_s + code + u"</shapedata>"_s + more + u"</item>"_s;
}

// The dialog's steps with the supplier stand-in (structure, one
// configuration per frame code, stock), the test server for pictures and
// data sets and a fixed clock on 20 March 2026. The order's lens is
// 777777, which only the data set CF7 (downloaded) holds.
class MakeCFTest : public CatalogueTestBase
{
protected:
    explicit MakeCFTest(DbEngine engine = DbEngine::SQLite)
        : CatalogueTestBase(engine, QDateTime(QDate(2026, 3, 20), QTime(10, 0)))
    {
    }

    QStringList told;
    std::unique_ptr<MakeCF> cf;

    void SetUp() override
    {
        CatalogueTestBase::SetUp();
        const QString pictures = server.url(u"/files/"_s);
        const QString structure = uR"(<GetCFStructure TimeStamp="20260319"><b name="Marke"><l name="Linie">)"_s +
                                  frame(u"KB-1"_s, u"NYLOR"_s, holes(6), pictures) +
                                  frame(u"KB-2"_s, u"Metal"_s, QString(), pictures) + u"</l></b></GetCFStructure>"_s;
        sim.setAnswer(u"GetCFStructureZIPPED"_s, zippedAnswer(structure.toUtf8()));
        const QString config = uR"(<GetCFConfiguration TimeStamp="20260319"><g name="Einstärken">)"
                               R"(<o itemid="O-1"><productname>Alt</productname><SF6id>CF1</SF6id><SF6URL>%1</SF6URL>)"
                               R"(<frameid>ID-%2</frameid><id>O-1</id></o>)"
                               R"(<o itemid="O-7"><productname>Neu</productname><SF6id>CF7</SF6id><SF6URL>%1</SF6URL>)"
                               R"(<frameid>ID-%2</frameid><id>O-7</id></o>)"
                               R"(<o itemid="O-0"><productname>Ohne</productname><SF6id></SF6id></o>)"
                               R"(</g></GetCFConfiguration>)"_s;
        for (const QString &code : {u"KB-1"_s, u"KB-2"_s})
            sim.setAnswerFor(u"GetCFConfiguration"_s, u"framecode"_s, code, config.arg(pictures, code));
        sim.setAnswer(u"GetFrameStockValue"_s, u"<s><value>4</value></s>"_s);
        writeZip(files.filePath(u"CF7.ZIP"_s),
                 withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, "777777"}, {7, "Neu"}}) + "\r\n"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        image.save(files.filePath(u"KB-1.png"_s));
        MakeCF::Hooks hooks;
        hooks.tell = [this](const QString &text) { told.append(text); };
        hooks.ask = [](const QString &) { return false; };
        cf = std::make_unique<MakeCF>(CompleteFrameCatalogue(context()), hooks);
        cf->LensCode = u"777777"_s;
    }
    int frameAt(const QString &code) const
    {
        for (qsizetype at = 0; at < cf->frameNodes.size(); ++at)
            if (GetNodeText(FindNodeByName(cf->frameNodes[at].element, u"framecode"_s)) == code)
                return int(at);
        return -1;
    }
    QStringList texts(const CatalogueNodes &nodes) const
    {
        QStringList out;
        for (const CatalogueNode &node : nodes)
            out.append(node.text);
        return out;
    }
};

} // namespace

// The shown dialog: the frame tree from the fetched structure, the quick
// select sorted; a frame shows its labels and picture, and only the
// offers whose data set holds the order's lens code (the missing data set
// fetched and imported on the way); the low-stock warning by CFLOWLIMIT.
TEST_F(MakeCFTest, AFrameShowsItsDataAndTheOffersOfTheLensCode)
{
    cf->FormShow();
    EXPECT_EQ(texts(cf->frameNodes), (QStringList{h.tr(u"INPUT_CFTREENODENAME"_s), u"Marke"_s, u"Linie"_s,
                                                  u"Alpha havanna"_s, u"Alpha havanna"_s}));
    EXPECT_EQ(cf->quickSelect, (QStringList{u"KB-1"_s, u"KB-2"_s}));
    EXPECT_TRUE(cf->CFSF6id.isEmpty());

    cf->TreeView1Change(frameAt(u"KB-1"_s));
    EXPECT_EQ(cf->labels.value(u"LBKB_Material"_s), u"Nylor"_s);
    EXPECT_EQ(cf->labels.value(u"LBKB_Gender"_s), u"Herren"_s);
    EXPECT_EQ(cf->labels.value(u"LBKB_Width"_s), u"52,5 mm"_s);
    EXPECT_EQ(cf->labels.value(u"LBFrameCode"_s), u"KB-1"_s);
    EXPECT_EQ(cf->picture, cache(u"KB-1.png"_s));
    EXPECT_EQ(texts(cf->offerNodes), (QStringList{u"Verglasungsauswahl"_s, u"Einstärken"_s, u"Neu"_s}));
    EXPECT_FALSE(cf->continueEnabled);
    EXPECT_TRUE(told.isEmpty()); // CFLOWLIMIT 0: no stock request
    EXPECT_TRUE(sim.soapRequests(u"GetFrameStockValue"_s).isEmpty());

    // a frame whose picture is missing shows none; limit 5, stock 4 warns, 5 does not
    h.setIni(u"MAIN"_s, u"CFLOWLIMIT"_s, u"5"_s);
    cf->TreeView1Change(frameAt(u"KB-2"_s));
    EXPECT_EQ(cf->picture, u"about:blank"_s);
    EXPECT_EQ(cf->labels.value(u"LBKB_Material"_s), QString());
    EXPECT_EQ(told, QStringList{u"Bestand der gewählten Fassung kritisch."_s});
    sim.setAnswer(u"GetFrameStockValue"_s, u"<s><value>5</value></s>"_s);
    told.clear();
    cf->TreeView1Change(frameAt(u"KB-2"_s));
    EXPECT_TRUE(told.isEmpty());
    cf->BTFrameAvailClick();
    EXPECT_EQ(told, QStringList{u"Verfügbar : 5 Stück"_s});
    sim.setBehaviour(u"ITQCalcService.GetFrameStockValue"_s, u"fault kaputt"_s);
    cf->BTFrameAvailClick();
    EXPECT_EQ(told.value(1), u"Bestand der gewählten Fassung nicht abrufbar."_s);

    // a second choice of a frame fetches neither configuration nor data set again
    const int configs = int(sim.soapRequests(u"GetCFConfiguration"_s).size());
    cf->TreeView1Change(frameAt(u"KB-1"_s));
    EXPECT_EQ(int(sim.soapRequests(u"GetCFConfiguration"_s).size()), configs);
    // after 30 days the configuration and the picture are fetched again
    clock.set(QDateTime(QDate(2026, 4, 19), QTime(10, 0)));
    QFile::remove(files.filePath(u"KB-1.png"_s));
    cf->TreeView1Change(frameAt(u"KB-1"_s));
    EXPECT_EQ(int(sim.soapRequests(u"GetCFConfiguration"_s).size()), configs + 1);
    EXPECT_EQ(cf->picture, u"about:blank"_s);
}

// The quick select chooses the frame of the code (case-sensitive); an
// empty or unknown code leaves the choice.
TEST_F(MakeCFTest, TheQuickSelectChoosesTheFrameOfTheCode)
{
    cf->FormShow();
    EXPECT_EQ(cf->CBQuickSelectExit(u"KB-2"_s), frameAt(u"KB-2"_s));
    EXPECT_EQ(GetNodeText(FindNodeByName(cf->CFFrameNode, u"framecode"_s)), u"KB-2"_s);
    for (const QString &code : {QString(), u"kb-1"_s, u"KB-9"_s}) {
        EXPECT_EQ(cf->CBQuickSelectExit(code), -1) << code.toStdString();
        EXPECT_EQ(GetNodeText(FindNodeByName(cf->CFFrameNode, u"framecode"_s)), u"KB-2"_s);
    }
}

// The error codes of a structure: one line under the root for 3 and 4,
// the root alone for another.
TEST_F(MakeCFTest, ErrorCodesShowOneLine)
{
    for (const auto &[code, line] : {std::pair{u"3"_s, h.tr(u"INPUT_KBMSG07"_s)}, std::pair{u"4"_s, h.tr(u"INPUT_KBMSG08"_s)},
                                     std::pair{u"9"_s, QString()}}) {
        SCOPED_TRACE(code.toStdString());
        sim.setAnswer(u"GetCFStructureZIPPED"_s, u"<a><GetCFStructure><errorcode>"_s + code + u"</errorcode></GetCFStructure></a>"_s);
        QDir(cache()).removeRecursively();
        // the automatic fetch keeps no answer without archive; the refresh stores it
        cf->FormShow();
        EXPECT_TRUE(cf->frameNodes.isEmpty());
        EXPECT_EQ(told.size(), 1);
        told.clear();
        cf->BitBtn1Click();
        QStringList expected{h.tr(u"INPUT_CFTREENODENAME"_s)};
        if (!line.isEmpty())
            expected.append(line);
        EXPECT_EQ(texts(cf->frameNodes), expected);
        EXPECT_TRUE(told.isEmpty());
    }
}

// The take-over: codes of the offer, the frame's shape, boxing, five drill
// points of six mirrored to the left, the NYLOR presets with the groove of
// the INI; a material outside the table leaves material and bevel empty.
TEST_F(MakeCFTest, TheOfferTakenFillsTheResults)
{
    cf->FormShow();
    cf->TreeView1Change(frameAt(u"KB-1"_s));
    cf->BTContinueCFClick(); // no offer: nothing
    EXPECT_TRUE(cf->CFSF6id.isEmpty());
    cf->TreeView2Change(2);
    EXPECT_TRUE(cf->continueEnabled);
    h.setIni(u"MAIN"_s, u"GrooveWidth"_s, u"0,8"_s);
    cf->BTContinueCFClick();
    EXPECT_EQ(cf->CFSF6id, u"CF7"_s);
    EXPECT_EQ(cf->CFFrameCode, u"ID-KB-1"_s);
    EXPECT_EQ(cf->CFGlasingCode, u"O-7"_s);
    EXPECT_EQ(cf->ShapeDataOMA, u"SHAPE-KB-1"_s);
    EXPECT_DOUBLE_EQ(cf->BoxingA, 52.5);
    EXPECT_DOUBLE_EQ(cf->Stegbreite, 18);
    EXPECT_DOUBLE_EQ(cf->DP_R[4].X, 5.5);
    EXPECT_DOUBLE_EQ(cf->DP_L[4].X, -5.5);
    EXPECT_DOUBLE_EQ(cf->DP_L[4].X1, -5.9);
    EXPECT_DOUBLE_EQ(cf->DP_L[4].Y, -5);
    EXPECT_EQ(cf->FrameMaterial, h.tr(u"INPUT_CB0103"_s));
    EXPECT_EQ(cf->Beveltype, h.tr(u"INPUT_CB0403"_s));
    EXPECT_DOUBLE_EQ(cf->GrooveWidth, 0.8);
    EXPECT_DOUBLE_EQ(cf->GrooveDepth, 0.4);
    EXPECT_EQ(cf->EdgingType, h.tr(u"INPUT_CB0201"_s));
    EXPECT_EQ(cf->EdgingChamfer, h.tr(u"INPUT_CB0301"_s));
    EXPECT_EQ(cf->orderColumns().size(), 16 + 50);

    cf->TreeView1Change(frameAt(u"KB-2"_s));
    cf->TreeView2Change(2);
    cf->BTContinueCFClick();
    EXPECT_TRUE(cf->FrameMaterial.isEmpty());
    EXPECT_TRUE(cf->Beveltype.isEmpty());
    EXPECT_DOUBLE_EQ(cf->GrooveWidth, 0);
    EXPECT_DOUBLE_EQ(cf->DP_R[0].X, 0);
}

// The refresh button fetches the structure under its own title, with the
// step texts of waiting, connecting, fetching and unpacking.
TEST_F(MakeCFTest, TheRefreshButtonShowsItsOwnWaitTitle)
{
    QList<QStringList> waits;
    CompleteFrameCatalogue::Context c = context();
    c.showWait = [&](const QString &title, const QString &step) { waits.append({title, step}); };
    c.hideWait = [] {};
    MakeCF::Hooks hooks;
    hooks.tell = [this](const QString &text) { told.append(text); };
    hooks.ask = [](const QString &) { return false; };
    MakeCF refreshing(CompleteFrameCatalogue(std::move(c)), hooks);
    refreshing.FormShow();
    ASSERT_FALSE(waits.isEmpty());
    EXPECT_EQ(waits.first().first(), h.tr(u"INPUT_KBMSG01"_s) + u" (FrameList)"_s);
    waits.clear();
    refreshing.BitBtn1Click();
    const QString title = h.tr(u"INPUT_KBMSG03"_s);
    EXPECT_EQ(waits, (QList<QStringList>{{title, h.tr(u"INPUT_KBMSG02"_s)},
                                         {title, h.tr(u"INPUT_KBMSG04"_s)},
                                         {title, h.tr(u"INPUT_KBMSG05"_s) + u" (FrameList)"_s},
                                         {title, h.tr(u"INPUT_KBMSG06"_s)}}));
    EXPECT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s).size(), 2);
    EXPECT_EQ(refreshing.quickSelect, (QStringList{u"KB-1"_s, u"KB-2"_s}));
    EXPECT_TRUE(told.isEmpty());
}

// A data-set download that stalls ends with the download's receive
// time-out (a minute): its offer is not listed,
// no part of its archive stays in the cache and the data sets already
// there are kept.
TEST_F(MakeCFTest, AStalledDataSetDownloadLeavesItsOfferUnlisted)
{
    const QString files = server.url(u"/files/"_s), stall = server.url(u"/stall/"_s);
    sim.setAnswerFor(u"GetCFConfiguration"_s, u"framecode"_s, u"KB-1"_s,
                     uR"(<GetCFConfiguration TimeStamp="20260319"><g name="Einstärken">)"
                     R"(<o itemid="O-5"><productname>Hängt</productname><SF6id>CF5</SF6id><SF6URL>%2</SF6URL>)"
                     R"(<id>O-5</id></o>)"
                     R"(<o itemid="O-7"><productname>Neu</productname><SF6id>CF7</SF6id><SF6URL>%1</SF6URL>)"
                     R"(<id>O-7</id></o>)"
                     R"(</g></GetCFConfiguration>)"_s.arg(files, stall));
    DbConnection &catalogue = *h.catalogue.frame;
    const auto rows = [&](const QString &table, const QString &id) {
        QSqlQuery q = catalogue.exec(u"SELECT COUNT(*) FROM "_s + table + u" WHERE SF6ID = ?"_s, {id});
        return q.next() ? q.value(0).toInt() : -1;
    };
    const int oldSet = rows(u"LENSTYPE"_s, u"CF1"_s);
    ASSERT_GT(oldSet, 0);
    cf->FormShow();
    QElapsedTimer took;
    took.start();
    cf->TreeView1Change(frameAt(u"KB-1"_s));
    EXPECT_LT(took.elapsed(), waitCeilingMs(90000));
    EXPECT_EQ(texts(cf->offerNodes), (QStringList{u"Verglasungsauswahl"_s, u"Einstärken"_s, u"Neu"_s}));
    EXPECT_FALSE(QFile::exists(cache(u"CF5.ZIP"_s)));
    EXPECT_EQ(rows(u"HEAD"_s, u"CF5"_s), 0);
    EXPECT_EQ(rows(u"LENSTYPE"_s, u"CF1"_s), oldSet);
    EXPECT_GT(rows(u"LENSTYPE"_s, u"CF7"_s), 0);
}

namespace {

class MakeCFOnEngines : public MakeCFTest, public ::testing::WithParamInterface<DbEngine>
{
protected:
    MakeCFOnEngines()
        : MakeCFTest(GetParam())
    {
    }
};

} // namespace

// The convert action's statement on both engines: the row read back holds
// the take-over; a row gone meanwhile is not written.
TEST_P(MakeCFOnEngines, TheConvertedRowReadsBackTheTakeOver)
{
    h.catalogue.addOrder({{u"AUFTNR"_s, 41}, {u"ISDELETED"_s, 0}, {u"RGLASCODE"_s, u"777777"_s}});
    cf->FormShow();
    cf->TreeView1Change(frameAt(u"KB-1"_s));
    cf->TreeView2Change(2);
    cf->BTContinueCFClick();
    DbConnection &orders = *h.catalogue.orders;
    ASSERT_TRUE(WriteCompleteFrameColumns(orders, 41, cf->orderColumns()));
    EXPECT_FALSE(WriteCompleteFrameColumns(orders, 42, cf->orderColumns()));
    QSqlQuery row = orders.exec(u"SELECT * FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {41});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(u"SF6ID"_s).toString(), u"CF7"_s);
    EXPECT_EQ(row.value(u"KBFASSUNG"_s).toString(), u"ID-KB-1"_s);
    EXPECT_EQ(row.value(u"KBNUMMER"_s).toString(), u"O-7"_s);
    EXPECT_EQ(row.value(u"TRACERBIN"_s).toString(), u"SHAPE-KB-1"_s);
    EXPECT_EQ(row.value(u"FRAMEMATERIAL"_s).toString(), h.tr(u"INPUT_CB0103"_s));
    EXPECT_EQ(row.value(u"EDGINGPOSTYPE"_s).toString(), u"Auto"_s);
    EXPECT_NEAR(row.value(u"BOX_A"_s).toDouble(), 52.5, 1e-4);
    EXPECT_NEAR(row.value(u"GROOVEWIDTH"_s).toDouble(), 0.6, 1e-4);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(row.value(u"DP%1_R_X"_s.arg(k)).toDouble(), k + 0.5, 1e-4);
        EXPECT_NEAR(row.value(u"DP%1_L_X"_s.arg(k)).toDouble(), -(k + 0.5), 1e-4);
        EXPECT_NEAR(row.value(u"DP%1_L_X1"_s.arg(k)).toDouble(), -(k + 0.9), 1e-4);
        EXPECT_NEAR(row.value(u"DP%1_R_Y"_s.arg(k)).toDouble(), -k, 1e-4);
        EXPECT_NEAR(row.value(u"DP%1_L_DM"_s.arg(k)).toDouble(), 1.2, 1e-4);
        EXPECT_NEAR(row.value(u"DP%1_R_Y1"_s.arg(k)).toDouble(), 2, 1e-4);
    }
}

ZK_ON_BOTH_ENGINES(MakeCFOnEngines);
