// The goods order against the supplier stand-in on loopback: the program's
// own service client (CalcServiceGoods) asks for the catalogue and the
// stock; the catalogue the stand-in serves by default is its fixture
// catalogue, dated the moment it answers.
#include "FakeMessageBox.h"
#include "FixedClock.h"
#include "GoodsOrder.h"
#include "GoodsTestSupport.h"
#include "Init.h"
#include "SoapTransport.h"
#include "SupplierSim.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class GoodsSupplier : public ::testing::Test, protected RecordingHooks
{
protected:
    SupplierSim sim;
    QTemporaryDir dir;
    FixedClock clock { QDateTime::currentDateTime() };
    FakeMessageBox boxes;
    TIniFile ini { dir.path() + u"/ZK4.INI"_s };
    std::unique_ptr<GoodsService> service = CalcServiceGoods(&ini);

    struct Saved
    {
        QString programDir = Init::ProgramDir, config = Init::ConfigName, supplier = Init::ActiveSupplier;
        QStringList urls = Init::CalcServiceUrls;
        int index = Init::CalcServiceIndex, timeout = Init::ServiceTimeout;
    } saved;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        Init::ProgramDir = dir.path();
        Init::ConfigName = u"NORVA"_s;
        Init::ActiveSupplier = u"NORVA"_s;
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::CalcServiceIndex = 1;
        // the catalogue call waits 30, a stock query 10 times this beyond
        // the transport's own receive time-out
        Init::ServiceTimeout = 100;
        ini.WriteString(u"NORVA"_s, u"Kundennr"_s, u"4711"_s);
        ini.WriteString(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
    }
    void TearDown() override
    {
        Init::ProgramDir = saved.programDir;
        Init::ConfigName = saved.config;
        Init::ActiveSupplier = saved.supplier;
        Init::CalcServiceUrls = saved.urls;
        Init::CalcServiceIndex = saved.index;
        Init::ServiceTimeout = saved.timeout;
    }

    GoodsTree load(bool reload = false)
    {
        GoodsCatalogueCache cache(dir.path(), *service, hooks());
        return cache.load(reload);
    }
    GoodsOrder::Context context()
    {
        GoodsOrder::Context c;
        c.ini = &ini;
        c.programDir = dir.path();
        c.service = service.get();
        c.hooks = hooks();
        return c;
    }
    QString cachePath() const { return dir.path() + u"/HWCache/HWTree.XML"_s; }
    int catalogueCalls() const { return int(sim.soapRequests(u"GetGoodsStructureWithDL"_s).size()); }
    QStringList boxTexts() const
    {
        QStringList list;
        for (const auto &shown : boxes.shown())
            list.append(shown.text);
        return list;
    }
};

const QStringList kFixtureTree = { u"<INPUTHW_TREEROOTNAME>"_s, u"-Brillenpflege"_s, u"--Reinigungstücher"_s,
    u"--Reinigungssprays"_s, u"-Etuis"_s, u"--Hartschalenetuis"_s, u"--Weichetuis"_s, u"-Werkstattbedarf"_s };

TEST_F(GoodsSupplier, TheCatalogueIsFetchedWithTheLoginCachedAsItCameAndKeptAWeek)
{
    const GoodsTree tree = load();
    EXPECT_EQ(treeLabels(tree), kFixtureTree);
    EXPECT_EQ(tree.quickCodes,
        (QStringList { u"ET-H1"_s, u"ET-H2"_s, u"PF-INFO"_s, u"PF-SET"_s, u"PT-100"_s, u"PT-110"_s, u"SP-250"_s,
            u"SP-30"_s, u"WS-DOC"_s, u"WS-PADS"_s, u"WS-SCHR"_s }));
    // the category's own articles, whatever their element is called; the
    // document is a link; texts arrive unescaped
    const GoodsNode &care = tree.nodes[1];
    ASSERT_EQ(care.gridItems.size(), 2);
    EXPECT_EQ(care.gridItems[0].description, u"Pflegeset \"Reise\" mit Spray & Tuch"_s);
    EXPECT_EQ(care.gridItems[1].url, u"https://b2b.example.com/downloads/pflegehinweise.pdf"_s);
    EXPECT_EQ(tree.nodes[5].gridItems[1].description, u"Hartschalenetui für Kinder <bunt>"_s);
    EXPECT_TRUE(tree.nodes[6].gridItems.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(events,
        (QStringList { u"cursor %1"_s.arg(int(Qt::WaitCursor)), u"wait <INPUT_KBMSG01> (GoodsList) / <INPUT_KBMSG02>"_s,
            u"cursor %1"_s.arg(int(Qt::IBeamCursor)), u"hide"_s }));

    const QList<SimRequest> calls = sim.soapRequests(u"GetGoodsStructureWithDL"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].error, QString());
    EXPECT_EQ(calls[0].params,
        (QList<QPair<QString, QString>> {
            { u"manufacturer"_s, u"VEJK"_s }, { u"customerid"_s, u"4711"_s }, { u"password"_s, u"geheim"_s } }));
    EXPECT_EQ(calls[0].paramTypes[1], u"xsd:int"_s);
    // the failover asked first whether the service is up
    EXPECT_EQ(sim.soapRequests(u"CheckStatus"_s).size(), 1);

    // the file holds the answer as the stand-in sent it, with its time stamp
    const QString cached = QString::fromUtf8(readFileBytes(cachePath()));
    EXPECT_TRUE(cached.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GetGoodsStructure TimeStamp=\""_s
        + QDate::currentDate().toString(u"yyyyMMdd"_s)))
        << cached.left(120).toStdString();
    EXPECT_TRUE(cached.endsWith(u"</GetGoodsStructure>\n\r\n"_s));

    // kept for seven days beyond its date, fetched again after that; the
    // reload button always fetches
    clock.set(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
    EXPECT_EQ(treeLabels(load()), kFixtureTree);
    EXPECT_EQ(catalogueCalls(), 1);
    clock.set(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0, 1)));
    EXPECT_EQ(treeLabels(load()), kFixtureTree);
    EXPECT_EQ(catalogueCalls(), 2);
    clock.set(QDateTime::currentDateTime());
    load(true);
    EXPECT_EQ(catalogueCalls(), 3);
}

TEST_F(GoodsSupplier, ErrorAnswersAreCachedAndShownInTheTree)
{
    const struct
    {
        QString code;
        QStringList tree;
    } cases[] = {
        { u"3"_s, { u"<INPUTHW_TREEROOTNAME>"_s, u"-<INPUT_KBMSG07>"_s } },
        { u"4"_s, { u"<INPUTHW_TREEROOTNAME>"_s, u"-<INPUT_KBMSG08>"_s } },
        { u"9"_s, { u"<INPUTHW_TREEROOTNAME>"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QString answer = u"<?xml version=\"1.0\"?><GetGoodsStructure TimeStamp=\"{{NOW}}\"><errorcode>"_s + c.code
            + u"</errorcode></GetGoodsStructure>"_s;
        sim.setAnswer(u"GetGoodsStructureWithDL"_s, answer);
        EXPECT_EQ(treeLabels(load(true)), c.tree);
        EXPECT_TRUE(readFileBytes(cachePath()).contains("<errorcode>" + c.code.toUtf8() + "</errorcode>"));
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// Whatever breaks the call, the operator reads INPUT_KBMSG09, a stale cache
// is gone, the tree stays empty and cursor and wait window are restored. A
// stalled call ends at the transport's receive time-out plus 30 times the
// service time-out.
TEST_F(GoodsSupplier, AFailedFetchSaysSoAndLeavesNoTree)
{
    const QString behaviours[]
        = { u"fault Wartungsarbeiten"_s, u"refuse"_s, u"garbage"_s, u"status 503"_s, u"cut"_s, u"empty"_s, u"stall"_s };
    for (const QString &behaviour : behaviours) {
        SCOPED_TRACE(behaviour.toStdString());
        const QByteArray stale = "<GetGoodsStructure TimeStamp=\""
            + QDate::currentDate().addDays(-9).toString(u"yyyyMMdd"_s).toUtf8()
            + "\"><category name=\"alt\"/></GetGoodsStructure>";
        QDir().mkpath(dir.path() + u"/HWCache"_s);
        writeFileBytes(cachePath(), stale);
        sim.setBehaviour(u"ITQCalcService.GetGoodsStructureWithDL"_s, behaviour);
        boxes.clear();
        events.clear();
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(load().nodes.isEmpty());
        if (behaviour == u"stall"_s) {
            // 3 s beyond the transport's 30 s, where a stock query's would be 1 s
            EXPECT_GE(took.elapsed(), SoapTransport::DefaultReceiveTimeoutMs + 30 * Init::ServiceTimeout - 100);
        }
        EXPECT_EQ(boxTexts(), QStringList { u"<INPUT_KBMSG09>"_s });
        EXPECT_FALSE(QFile::exists(cachePath()));
        EXPECT_EQ(cursor, Qt::IBeamCursor);
        EXPECT_EQ(events.value(events.size() - 1), u"hide"_s);
    }
}

TEST_F(GoodsSupplier, NoServiceOrNoPasswordMeansNoCatalogue)
{
    // no address answers CheckStatus with OK
    sim.setAnswer(u"CheckStatus"_s, u"Wartung"_s);
    EXPECT_TRUE(load().nodes.isEmpty());
    EXPECT_EQ(boxTexts(), QStringList { u"<INPUT_KBMSG09>"_s });
    EXPECT_EQ(catalogueCalls(), 0);

    sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
    // no customer password: nobody is asked
    ini.WriteString(u"NORVA"_s, u"KundenID"_s, QString());
    sim.clearRequests();
    boxes.clear();
    EXPECT_TRUE(load().nodes.isEmpty());
    EXPECT_EQ(boxTexts(), QStringList { u"<INPUT_KBMSG09>"_s });
    EXPECT_TRUE(sim.requests().isEmpty());

    // an answer that is no catalogue (here 10 MB that are not one) shows
    // nothing and is asked for again next time
    ini.WriteString(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
    sim.setBehaviour(u"ITQCalcService.GetGoodsStructureWithDL"_s, u"huge"_s);
    boxes.clear();
    EXPECT_TRUE(load().nodes.isEmpty());
    EXPECT_FALSE(QFile::exists(cachePath()));
    sim.setBehaviour(u"ITQCalcService.GetGoodsStructureWithDL"_s, {});
    EXPECT_EQ(treeLabels(load()), kFixtureTree);
    EXPECT_EQ(catalogueCalls(), 2);
}

// GOODSLOWLIMIT 5: the stand-in keeps 24 of PT-100 and 3 of SP-30.
TEST_F(GoodsSupplier, TheStockIsAskedOnCheckingAndOnADoubleClick)
{
    ini.WriteInteger(u"MAIN"_s, u"GOODSLOWLIMIT"_s, 5);
    GoodsOrder order(context());
    order.show();
    order.selectNode(2); // Reinigungstücher
    order.setCatalogueChecked(0, true);
    EXPECT_TRUE(boxes.shown().isEmpty());
    order.selectNode(3); // Reinigungssprays
    order.setCatalogueChecked(0, true);
    EXPECT_EQ(boxTexts(), QStringList { u"<INPUTHW_MSG01>"_s });
    ASSERT_EQ(order.orderRows().size(), 2); // ordered either way
    const QList<SimRequest> queries = sim.soapRequests(u"GetGoodsStockValue"_s);
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries[1].params,
        (QList<QPair<QString, QString>> { { u"manufacturer"_s, u"VEJK"_s }, { u"customerid"_s, u"4711"_s },
            { u"password"_s, u"geheim"_s }, { u"ordercode"_s, u"SP-30"_s } }));
    EXPECT_EQ(queries[1].error, QString());

    // a failed query counts as no stock
    sim.setBehaviour(u"ITQCalcService.GetGoodsStockValue"_s, u"fault Lager nicht erreichbar"_s);
    boxes.clear();
    order.selectNode(5); // Hartschalenetuis: 7 in stock
    order.setCatalogueChecked(0, true);
    EXPECT_EQ(boxTexts(), QStringList { u"<INPUTHW_MSG01>"_s });
    // and shows nothing on a double click
    boxes.clear();
    order.showStock(u"PT-100"_s);
    EXPECT_TRUE(boxes.shown().isEmpty());

    sim.setBehaviour(u"ITQCalcService.GetGoodsStockValue"_s, {});
    EXPECT_EQ(order.stockMessage(u"PT-100"_s), u"<INPUTHW_MSG03> : 24 <INPUTHW_MSG04>"_s);
    EXPECT_EQ(order.stockMessage(u"ET-H1"_s), u"<INPUTHW_MSG03> : 7 <INPUTHW_MSG04>"_s);
    EXPECT_EQ(order.stockMessage(u"WS-PADS"_s), u"<INPUTHW_MSG03> : 0 <INPUTHW_MSG04>"_s);
    sim.setAnswerFor(u"GetGoodsStockValue"_s, u"ordercode"_s, u"WS-SCHR"_s, u"kein XML"_s);
    EXPECT_FALSE(order.stockMessage(u"WS-SCHR"_s));

    // without a limit checking asks nothing
    ini.WriteInteger(u"MAIN"_s, u"GOODSLOWLIMIT"_s, 0);
    sim.clearRequests();
    order.selectNode(7); // Werkstattbedarf
    order.setCatalogueChecked(1, true);
    EXPECT_EQ(order.orderRows().last().code, u"WS-PADS"_s);
    EXPECT_TRUE(sim.soapRequests(u"GetGoodsStockValue"_s).isEmpty());
}

} // namespace
