#include "CatalogueUpdate.h"
#include "Cp1252.h"
#include "FakeMessageBox.h"
#include "Init.h"
#include "StartupLists.h"
#include "TestPeers.h"
#include "Translations.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QString uniqueBrand()
{
    return u"B"_s + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

QString text(const char *key)
{
    return GetTranslation(QString::fromLatin1(key));
}

struct FtpCase
{
    DbEngine engine;
    bool passive;
};

// An update over FTP from the update-server tree on the FTP test server.
class FtpUpdateTest : public ::testing::TestWithParam<FtpCase>
{
protected:
    UpdateFixture fixture {GetParam().engine, uniqueBrand()};
    FtpBrandTree tree {TestPeers::ftpRoot(), fixture.brand};
    FakeMessageBox boxes;
    RecordingView view;

    void SetUp() override
    {
        fixture.useFtpServer(u"127.0.0.1:%1"_s.arg(TestPeers::ftpPort()), TestPeers::ftpUser(),
                             TestPeers::ftpPassword());
        fixture.setIni(u"MAIN"_s, u"FTPMode"_s, GetParam().passive ? u"Passive"_s : u"Active"_s);
    }
};

} // namespace

TEST_P(FtpUpdateTest, ReplacesTheCatalogueAndItsFiles)
{
    fillUpdateServer(tree);
    const auto update = fixture.makeUpdate(view);
    ASSERT_EQ(update->ImportIt(CatalogueUpdate::StandardOnline), CatalogueUpdate::Success) << view.lines.join(u'\n').toStdString();

    // the new catalogue, without the lens that cannot be ordered online
    EXPECT_EQ(fixture.lensCodes(), (QStringList {u"000123"_s, u"000457"_s}));
    EXPECT_EQ(fixture.rows(*fixture.lens, u"LENSRANGE"_s), 1);
    EXPECT_EQ(fixture.rows(*fixture.lens, u"CODESUBSTITUTION"_s), 1);
    EXPECT_EQ(fixture.head(u"Valid-from"_s), u"20260301"_s);
    // the archive is gone, nothing of the run is left in the brand folder
    EXPECT_TRUE(fixture.leftovers().isEmpty()) << fixture.leftovers().join(u' ').toStdString();
    // the additional files are the new ones
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"DFRSPERRE.TXT"_s)), kNewEdgingLocks);
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"drillholes.xml"_s)), kDrillHoles);
    EXPECT_TRUE(QFile::exists(fixture.brandFile(u"DRILLHOLES.ZI2"_s)));
    EXPECT_TRUE(view.lines.contains(u"Error while downloading the file FRAMEDB_SUP.ZI2"_s));

    // the complete-frame cache is cleared, its downloaded data sets stay
    EXPECT_EQ(fixture.completeFrameRows(), 0);
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"CFCache/CFStructure.XML"_s)));
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"CFCache/4711.PNG"_s)));
    EXPECT_TRUE(QFile::exists(fixture.programFile(u"CFCache/CF1.ZIP"_s)));

    // shown: the new catalogue, the question with both, the favourites, the result
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].validFrom, u"01.03.2026"_s);
    EXPECT_EQ(view.shown[0].country, u"DE"_s);
    EXPECT_EQ(view.shown[0].code, u"VEJK"_s);
    EXPECT_EQ(view.shown[0].version, u"6.10.3"_s);
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].caption, text("IMPORT_MSG14"));
    EXPECT_EQ(boxes.shown()[0].text,
              text("IMPORT_MSG15") + u" \nVEJK / "_s + fixture.brand + u'\n' + text("IMPORT_MSG17")
                  + u" 01.03.2026\n\n"_s + text("IMPORT_MSG18") + u" \nVEJK / Norva Optik 2025\n"_s
                  + text("IMPORT_MSG17") + u" 01.01.2025\n\n"_s + text("IMPORT_MSG19"));
    EXPECT_EQ(boxes.shown()[1].caption, text("IMPORT_ERR11"));
    EXPECT_TRUE(boxes.shown()[1].text.contains(u"1 Einträge geändert, 1 Einträge gelöscht"_s))
        << boxes.shown()[1].text.toStdString();
    EXPECT_EQ(boxes.shown()[2].caption, text("IMPORT_MSG14"));
    EXPECT_EQ(boxes.shown()[2].text, text("IMPORT_ERR00"));
    EXPECT_EQ(view.lines.last(), text("IMPORT_ERR00"));
    EXPECT_TRUE(view.lines.contains(text("IMPORT_MSG07") + u' ' + kNewArchive));
    EXPECT_TRUE(view.lines.contains(text("IMPORT_MSG22") + u" LENSTYPE.."_s));
    EXPECT_TRUE(view.lines.contains(text("IMPORT_MSG23") + u" ORDEROPTIONSNAMES."_s));

    // the favourites follow the catalogue, and the lists are loaded again
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"FAVLIST.TXT"_s)),
              Cp1252::encode(u"000123Einstärken Kunststoff € Aktion\r\n"_s));
    ASSERT_EQ(Init::FavList.size(), 1);
    EXPECT_EQ(Init::FavList[0].Glascode, u"000123"_s);
    ASSERT_EQ(Init::DfrSperreList.size(), 2);
    EXPECT_EQ(Init::DfrSperreList[1].Glascode, u"000457"_s);
    EXPECT_EQ(Init::StockLensCodes, QStringList {u"000123"_s});
    EXPECT_EQ(fixture.decentrationReloads, 1);

    // the progress: bytes of the download, then the tables up to the end
    const auto download = std::find_if(view.progress.begin(), view.progress.end(),
                                       [](const auto &p) { return p.second > 33; });
    ASSERT_NE(download, view.progress.end());
    EXPECT_EQ(download->second, QFileInfo(tree.path(kNewArchive)).size());
    EXPECT_EQ(view.progress.last(), (std::pair<qint64, qint64> {33, 33}));
    EXPECT_GT(view.tableProgressCalls, 10);
    EXPECT_EQ(view.running, (QList<bool> {true, false}));
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpUpdateTest,
                         ::testing::Values(FtpCase {DbEngine::SQLite, false}, FtpCase {DbEngine::SQLite, true},
                                           FtpCase {DbEngine::MySQL, true}),
                         [](const auto &info) {
                             return std::string(info.param.engine == DbEngine::MySQL ? "MariaDB" : "SQLite")
                                    + (info.param.passive ? "Passive" : "Active");
                         });
