#include "CatalogueUpdate.h"
#include "Cp1252.h"
#include "FakeMessageBox.h"
#include "Init.h"
#include "ServiceAccess.h"
#include "SoapTransport.h"
#include "StartupLists.h"
#include "SupplierSim.h"
#include "TIniFile.h"
#include "TestPeers.h"
#include "Translations.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// The letter B and 12 of the 32 hexadecimal digits of a new UUID, in capitals. The brand also
// names the directory on the shared FTP server, so tests do not find each other's files there.
QString uniqueBrand()
{
    return u"B"_s + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

// Expected texts are fetched from the translations rather than spelt out, so a changed wording
// does not break the tests.
QString text(const char *key)
{
    return GetTranslation(QString::fromLatin1(key));
}

struct FtpCase
{
    DbEngine engine;
    bool passive;
};

// An update over FTP from the update-server tree on the FTP test server
// (passive), or on a server of the test's own (active).
class FtpUpdateTest : public ::testing::TestWithParam<FtpCase>
{
protected:
    // The order of these members matters, since they are initialised from top to bottom: tree
    // needs both the brand of fixture and the root folder of own.
    UpdateFixture fixture { GetParam().engine, uniqueBrand() };
    // Null in passive mode, and that is what tree and SetUp go by when they choose between the
    // test's own server and the shared one.
    std::unique_ptr<OwnFtpServer> own = GetParam().passive ? nullptr : std::make_unique<OwnFtpServer>();
    FtpBrandTree tree { own ? own->root() : TestPeers::ftpRoot(), fixture.brand };
    FakeMessageBox boxes;
    RecordingView view;

    void SetUp() override
    {
        fixture.useFtpServer(own ? own->hostPort() : u"127.0.0.1:%1"_s.arg(TestPeers::ftpPort()), TestPeers::ftpUser(),
            TestPeers::ftpPassword());
        // SetUp writes the entry for passive mode alone, so the active case runs without this
        // setting from the test.
        if (GetParam().passive)
            fixture.setIni(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    }
};

} // namespace

TEST_P(FtpUpdateTest, ReplacesTheCatalogueAndItsFiles)
{
    fillUpdateServer(tree);
    const auto update = fixture.makeUpdate(view);
    // Fatal, because nothing below means anything after a failed run; the log lines of the view
    // tell where it stopped.
    ASSERT_EQ(update->ImportIt(CatalogueUpdate::StandardOnline), CatalogueUpdate::Success)
        << view.lines.join(u'\n').toStdString();

    // the new catalogue, without the lens that cannot be ordered online
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
    EXPECT_EQ(fixture.rows(*fixture.lens, u"LENSRANGE"_s), 1);
    EXPECT_EQ(fixture.rows(*fixture.lens, u"CODESUBSTITUTION"_s), 1);
    EXPECT_EQ(fixture.head(u"Valid-from"_s), u"20260301"_s);
    // the archive is gone, nothing of the run is left in the brand folder
    EXPECT_TRUE(fixture.leftovers().isEmpty()) << fixture.leftovers().join(u' ').toStdString();
    // the additional files are the new ones
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"DFRSPERRE.TXT"_s)), kNewEdgingLocks);
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"drillholes.xml"_s)), kDrillHoles);
    EXPECT_TRUE(QFile::exists(fixture.brandFile(u"DRILLHOLES.ZI2"_s)));
    // This file is not to be had from the server. The run still ends with Success: a missing
    // additional file is logged and does not undo the catalogue.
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
    // Fatal, because the boxes are read by index below: 0 is the question, 1 the favourites, 2 the
    // result.
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].caption, text("IMPORT_MSG14"));
    // The new catalogue's date comes out as 01.03.2026, while the current one shows the fixture's
    // Valid-from, 20250101, as 01.01.2025.
    EXPECT_EQ(boxes.shown()[0].text,
        text("IMPORT_MSG15") + u" \nVEJK / "_s + fixture.brand + u'\n' + text("IMPORT_MSG17") + u" 01.03.2026\n\n"_s
            + text("IMPORT_MSG18") + u" \nVEJK / Norva Optik 2025\n"_s + text("IMPORT_MSG17") + u" 01.01.2025\n\n"_s
            + text("IMPORT_MSG19"));
    EXPECT_EQ(boxes.shown()[1].caption, text("IMPORT_ERR11"));
    // The fixture starts with two favourites: 000123 under an old name, which is renamed, and
    // 000999, which the new catalogue lacks and which is removed. That makes one changed and one
    // deleted, and one line left in FAVLIST.TXT.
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
    // Checked before the first element is read, as an index beyond the end would abort the test
    // program.
    ASSERT_EQ(Init::FavList.size(), 1);
    EXPECT_EQ(Init::FavList[0].Glascode, u"000123"_s);
    ASSERT_EQ(Init::DfrSperreList.size(), 2);
    EXPECT_EQ(Init::DfrSperreList[1].Glascode, u"000457"_s);
    EXPECT_EQ(Init::StockLensCodes, QStringList { u"000123"_s });
    EXPECT_EQ(fixture.decentrationReloads, 1);

    // the progress: bytes of the download, then the tables up to the end
    const auto download
        = std::find_if(view.progress.begin(), view.progress.end(), [](const auto &p) { return p.second > 33; });
    // A total above 33 tells the byte counts of the download from the table steps, which end at 33
    // of 33. The archive must therefore be larger than 33 bytes.
    ASSERT_NE(download, view.progress.end());
    EXPECT_EQ(download->second, QFileInfo(tree.path(kNewArchive)).size());
    EXPECT_EQ(view.progress.last(), (std::pair<qint64, qint64> { 33, 33 }));
    EXPECT_GT(view.tableProgressCalls, 10);
    // Exactly one start and one end, so the window is not left in its running state.
    EXPECT_EQ(view.running, (QList<bool> { true, false }));
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpUpdateTest,
    ::testing::Values(
        FtpCase { DbEngine::SQLite, false }, FtpCase { DbEngine::SQLite, true }, FtpCase { DbEngine::MySQL, true }),
    [](const auto &info) {
        // Gives test names such as SQLiteActive or MariaDBPassive. gtest wants them unique and
        // without blanks or punctuation, so a further case needs a different combination of engine
        // and mode.
        return std::string(info.param.engine == DbEngine::MySQL ? "MariaDB" : "SQLite")
            + (info.param.passive ? "Passive" : "Active");
    });

namespace {

// The other runs: a brand directory of their own on the FTP test server,
// passive transfers, SQLite, the operator at the window (Modus 0).
class CatalogueUpdateTest : public ::testing::Test
{
protected:
    UpdateFixture fixture { DbEngine::SQLite, uniqueBrand() };
    FtpBrandTree tree { TestPeers::ftpRoot(), fixture.brand };
    FakeMessageBox boxes;
    RecordingView view;

    void SetUp() override
    {
        fixture.useFtpServer(
            u"127.0.0.1:%1"_s.arg(TestPeers::ftpPort()), TestPeers::ftpUser(), TestPeers::ftpPassword());
        fixture.setIni(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    }

    // Every call makes a new update object, while fixture, boxes and view live as long as the
    // test. A test with several runs therefore clears the boxes when it wants to see those of the
    // later run alone.
    int run(int modus = 0, CatalogueUpdate::Kind kind = CatalogueUpdate::StandardOnline)
    {
        const auto update = fixture.makeUpdate(view);
        update->Modus = modus;
        return update->ImportIt(kind);
    }

    QString memo() const { return view.lines.join(u'\n'); }

    // The catalogue, its files and the cache as the fixture made them.
    void expectOldCatalogue()
    {
        // The expected values are the ones the fixture writes, so both have to change together.
        // Cache and additional files are included because a run that stops must not have cleared
        // or replaced them beforehand either.
        EXPECT_EQ(fixture.lensCodes(), QStringList { u"000001"_s });
        EXPECT_EQ(fixture.head(u"Valid-from"_s), u"20250101"_s);
        EXPECT_EQ(fixture.completeFrameRows(), 2);
        EXPECT_TRUE(QFile::exists(fixture.programFile(u"CFCache/CFStructure.XML"_s)));
        EXPECT_EQ(readFileBytes(fixture.brandFile(u"DFRSPERRE.TXT"_s)), "000001111\r\n");
        EXPECT_EQ(readFileBytes(fixture.brandFile(u"drillholes.xml"_s)), "<drillholes version=\"2025\"/>");
        EXPECT_EQ(
            readFileBytes(fixture.brandFile(u"FAVLIST.TXT"_s)), "000123Alter Name\r\n000999Gibt es nicht mehr\r\n");
    }

    // The last box is the result of the run.
    void expectResult(int status)
    {
        // A fatal failure leaves just this helper, not the calling test; it protects the calls of
        // last below from an empty list.
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().last().caption, text("IMPORT_MSG14"));
        EXPECT_EQ(boxes.shown().last().text, CatalogueUpdate::StatusText(status));
        EXPECT_EQ(view.lines.last(), CatalogueUpdate::StatusText(status));
        // Without a translation, box and expectation could both hold the same placeholder and the
        // comparisons above would pass.
        EXPECT_NE(CatalogueUpdate::StatusText(status), NoTranslation);
    }
};

} // namespace

TEST_F(CatalogueUpdateTest, OpenOrdersStopTheOperatorsRunButNotTheUpdateCheck)
{
    // Of the three orders below only the third blocks the run: the first has another status and
    // the second is marked as deleted. The next test leaves out the third and expects the run to
    // go through.
    fillUpdateServer(tree);
    fixture.addOrder(1, u"S"_s, 0);
    fixture.addOrder(2, u"O"_s, 1); // deleted
    fixture.addOrder(3, u"O"_s, 0);

    EXPECT_EQ(run(0), CatalogueUpdate::Success) << "nothing happened: no result code";
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, text("IMPORT_MSG32"));
    EXPECT_EQ(boxes.shown()[0].caption, text("IMPORT_MSG14"));
    expectOldCatalogue();
    EXPECT_TRUE(fixture.leftovers().isEmpty());
    EXPECT_EQ(fixture.decentrationReloads, 1) << "the lists are reloaded all the same";

    // the update check runs it without a question
    boxes.clear();
    // The same orders are still there; only Modus differs, so the replaced catalogue shows that
    // value 1 skips the barrier.
    EXPECT_EQ(run(1), CatalogueUpdate::Success) << memo().toStdString();
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
    // A question is recognised by its Yes and No buttons. Boxes that merely inform may still
    // appear in this mode.
    for (const FakeMessageBox::Shown &box : boxes.shown())
        EXPECT_NE(box.buttons, MessageBox::Yes | MessageBox::No) << box.text.toStdString();
    expectResult(CatalogueUpdate::Success);
}

TEST_F(CatalogueUpdateTest, OrdersThatAreNotOpenDoNotStopIt)
{
    fillUpdateServer(tree);
    // The same first two orders as in the test before, now without the open one.
    fixture.addOrder(1, u"S"_s, 0);
    fixture.addOrder(2, u"O"_s, 1);
    EXPECT_EQ(run(0), CatalogueUpdate::Success) << memo().toStdString();
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
}

TEST_F(CatalogueUpdateTest, DeclinedQuestionReplacesNothing)
{
    fillUpdateServer(tree);
    // Has to be queued before the run, which asks while ImportIt is still working. Tests that
    // queue nothing expect the run to go on as if the operator had agreed.
    boxes.queueAnswer(MessageBox::No);
    EXPECT_EQ(run(), CatalogueUpdate::Declined);
    expectOldCatalogue();
    EXPECT_TRUE(fixture.leftovers().isEmpty());
    expectResult(CatalogueUpdate::Declined);
}

TEST_F(CatalogueUpdateTest, TheQuestionShowsAnOddCurrentCatalogueAsUnknown)
{
    fillUpdateServer(tree);
    // a catalogue with its date in another form, without code and name
    fixture.lens->exec(fixture.lens->sqlName(u"UPDATE [HEAD] SET [FELDWERT] = ? WHERE [FELDNAME] = 'Valid-from'"_s),
        { u"01.01.2024"_s });
    // With both rows gone and the date not in its eight-digit form, the word for unknown must
    // appear three times: for code, name and date.
    fixture.lens->exec(
        fixture.lens->sqlName(u"DELETE FROM [HEAD] WHERE [FELDNAME] IN ('manufacturer-code', 'manufacturer-name')"_s));
    boxes.queueAnswer(MessageBox::No);
    EXPECT_EQ(run(), CatalogueUpdate::Declined);
    ASSERT_FALSE(boxes.shown().isEmpty());
    const QString unknown = text("IMPORT_LBL009");
    EXPECT_EQ(boxes.shown()[0].text,
        text("IMPORT_MSG15") + u" \nVEJK / "_s + fixture.brand + u'\n' + text("IMPORT_MSG17") + u" 01.03.2026\n\n"_s
            + text("IMPORT_MSG18") + u" \n"_s + unknown + u" / "_s + unknown + u'\n' + text("IMPORT_MSG17") + u' '
            + unknown + u"\n\n"_s + text("IMPORT_MSG19"));
    // The odd date is only shown as unknown; the stored value is left alone by a declined run.
    EXPECT_EQ(fixture.head(u"Valid-from"_s), u"01.01.2024"_s) << "nothing written";
}

TEST_F(CatalogueUpdateTest, DialledLineIsHungUpWhateverTheOutcome)
{
    FakeDialHelper helper(fixture.programDir());
    fillUpdateServer(tree);
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialin"_s, u"Büro DSL"_s);
    EXPECT_EQ(run(), CatalogueUpdate::Success) << memo().toStdString();
    // The helper notes d for dialling and h for hanging up, each with the name of the connection.
    // Exactly one pair in this order is expected, with the umlaut unharmed.
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Büro DSL"_s, u"h|Büro DSL"_s }));

    // a value other than DIAL dials too, and a run that ends early hangs up as well
    QFile::remove(QDir(fixture.programDir()).filePath(u"rasdial.log"_s));
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"MODEM"_s);
    // The operator's refusal is the early end here; the log of the first run was removed above, so
    // the two calls belong to this run alone.
    boxes.queueAnswer(MessageBox::No);
    EXPECT_EQ(run(), CatalogueUpdate::Declined);
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Büro DSL"_s, u"h|Büro DSL"_s }));
}

TEST_F(CatalogueUpdateTest, FailedDialStopsBeforeTheServer)
{
    FakeDialHelper helper(fixture.programDir());
    fillUpdateServer(tree);
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    // The helper lets a connection of this name fail, and its message has to reach the operator's
    // log.
    fixture.setIni(u"MAIN"_s, u"WebDialin"_s, u"Fails"_s);
    EXPECT_EQ(run(), CatalogueUpdate::DialFailed);
    expectOldCatalogue();
    // An empty list proves that the run stopped before it asked the server for anything.
    EXPECT_TRUE(view.shown.isEmpty()) << "no archive name was looked for";
    EXPECT_TRUE(memo().contains(u"no carrier"_s)) << memo().toStdString();
    expectResult(CatalogueUpdate::DialFailed);
}

TEST_F(CatalogueUpdateTest, CustomerGroupDirectoryOrTheBrandsOwn)
{
    fillUpdateServer(tree);
    // Differs in its third part and date from the archive in the brand's own directory, so the log
    // shows which of the two was taken.
    tree.put(u"12345678/VEJK-SF6-GRP-DE-20260302.ZIP"_s, newCatalogueArchive());
    fixture.setIni(fixture.brand, u"Kundengruppencode"_s, u"12345678"_s);
    EXPECT_EQ(run(), CatalogueUpdate::Success) << memo().toStdString();
    EXPECT_TRUE(memo().contains(u"VEJK-SF6-GRP-DE-20260302.ZIP"_s)) << memo().toStdString();
    EXPECT_TRUE(QFile::exists(tree.path(kNewArchive))) << "the server is only read";

    // a group without its directory: the operator may go on with the brand's catalogue
    fixture.setIni(fixture.brand, u"Kundengruppencode"_s, u"87654321"_s);
    boxes.clear();
    EXPECT_EQ(run(), CatalogueUpdate::Success) << memo().toStdString();
    // The question about the missing group comes first. No answer is queued, so the run goes on
    // with the brand's directory.
    EXPECT_EQ(boxes.shown().first().text, text("IMPORT_MSG34"));
    EXPECT_TRUE(memo().contains(kNewArchive)) << memo().toStdString();
    // The default x tells an entry that is there but empty from one that is missing: the group
    // code must have been emptied, not just ignored.
    EXPECT_EQ(Init::IniFile->ReadString(fixture.brand, u"Kundengruppencode"_s, u"x"_s), QString());

    // or stop there
    fixture.setIni(fixture.brand, u"Kundengruppencode"_s, u"87654321"_s);
    // The run before emptied the group code, so it had to be set again for the question to come up
    // a second time.
    boxes.clear();
    boxes.queueAnswer(MessageBox::No);
    EXPECT_EQ(run(), CatalogueUpdate::NoArchiveName);
    // Stopping keeps the code, in contrast to going on.
    EXPECT_EQ(Init::IniFile->ReadString(fixture.brand, u"Kundengruppencode"_s, QString()), u"87654321"_s);
}

TEST_F(CatalogueUpdateTest, FromAFileOutsideOrInsideTheBrandFolder)
{
    QTemporaryDir outside;
    const QString chosen = QDir(outside.path()).filePath(kNewArchive);
    writeFileBytes(chosen, newCatalogueArchive());
    // Takes the place of the file dialog; an empty string means that the operator cancelled.
    view.chosenFile = chosen;
    EXPECT_EQ(run(0, CatalogueUpdate::FromFile), CatalogueUpdate::Success) << memo().toStdString();
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
    EXPECT_TRUE(QFile::exists(chosen)) << "the operator's file stays";
    EXPECT_TRUE(fixture.leftovers().isEmpty()) << "its copy is gone";
    // A run from a file brings the catalogue alone and leaves the brand's additional files as they
    // were.
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"DFRSPERRE.TXT"_s)), "000001111\r\n") << "no additional files";
    expectResult(CatalogueUpdate::Success);

    // chosen from the brand folder itself: imported and deleted
    view.chosenFile = fixture.brandFile(kNewArchive);
    writeFileBytes(view.chosenFile, newCatalogueArchive());
    EXPECT_EQ(run(0, CatalogueUpdate::FromFile), CatalogueUpdate::Success) << memo().toStdString();
    // Here the chosen file is itself the one in the brand folder, so it goes the way of the copy
    // in the run above.
    EXPECT_FALSE(QFile::exists(view.chosenFile));

    // a name without ".ZIP", and a cancelled choice
    view.chosenFile = QDir(outside.path()).filePath(u"catalogue.zip"_s);
    // The content is a good archive, so the refusal rests on the name alone: the ending is in
    // small letters.
    writeFileBytes(view.chosenFile, newCatalogueArchive());
    EXPECT_EQ(run(0, CatalogueUpdate::FromFile), CatalogueUpdate::NotZipName);
    expectResult(CatalogueUpdate::NotZipName);
    view.chosenFile.clear();
    // Emptied so that the last entry below stems from the cancelled run and not from an earlier
    // import that ended at 33 of 33.
    view.progress.clear();
    EXPECT_EQ(run(0, CatalogueUpdate::FromFile), CatalogueUpdate::NoFileChosen);
    expectResult(CatalogueUpdate::NoFileChosen);
    ASSERT_FALSE(view.progress.isEmpty());
    EXPECT_EQ(view.progress.last().first, 0) << "a cancelled choice leaves the bar empty, not full";
}

TEST_F(CatalogueUpdateTest, ListingWithAPathIsRefused)
{
    fillUpdateServer(tree);
    // a name the server may hold, which on Windows would leave the folder
    const QString evil = u"..\\..\\VEJK-SF6-STD-DE-20260401.ZIP"_s;
    tree.put(evil, newCatalogueArchive());
    // The good archive is in the same directory, yet the run does not fall back on it: one such
    // name refuses the whole listing.
    EXPECT_EQ(run(), CatalogueUpdate::NoArchiveName);
    EXPECT_TRUE(memo().contains(evil)) << memo().toStdString();
    expectOldCatalogue();
    EXPECT_TRUE(fixture.leftovers().isEmpty());
    QDir parent(fixture.programDir());
    // The folder above the program folder is searched as well, since the two steps up in the name
    // could lead out of the brand folder to either place.
    parent.cdUp();
    EXPECT_TRUE(parent.entryList({ u"*VEJK*"_s }).isEmpty());
    EXPECT_TRUE(QDir(fixture.programDir()).entryList({ u"*VEJK*"_s }).isEmpty());
    expectResult(CatalogueUpdate::NoArchiveName);
}

TEST_F(CatalogueUpdateTest, ArchivesThatCannotBeImportedKeepTheOldCatalogue)
{
    struct Case
    {
        const char *what;
        QByteArray archive;
        int status;
    };
    // Each archive breaks at another point: while unpacking, at a table file that is absent, at a
    // line that cannot be read, and at an entry pointing out of its folder. A missing table file
    // has a status of its own; the others share ImportFailed.
    const Case cases[] = {
        { "not a ZIP", "PK but not really a ZIP archive", CatalogueUpdate::ImportFailed },
        { "a table missing", zipBytes(withFile(newCatalogueEntries(), "CODESUBSTITUTION.DAT", {})),
            CatalogueUpdate::TableFileMissing },
        { "a bad line", zipBytes(withFile(newCatalogueEntries(), "LENSRANGE.DAT", "000123  65  -0abc\r\n")),
            CatalogueUpdate::ImportFailed },
        { "an entry with a path", zipBytes(withFile(newCatalogueEntries(), "../HEAD.DAT", "x")),
            CatalogueUpdate::ImportFailed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // The cases share one fixture. That works because each of them must leave the old
        // catalogue in place, which is checked before the next begins.
        fillUpdateServer(tree, c.archive);
        EXPECT_EQ(run(), c.status) << memo().toStdString();
        expectOldCatalogue();
        // The place where the entry ../HEAD.DAT could end up if its path were followed.
        EXPECT_FALSE(QFile::exists(fixture.programFile(u"HEAD.DAT"_s)));
        EXPECT_EQ(fixture.leftovers(), QStringList { kNewArchive }) << "only the downloaded archive stays";
        expectResult(c.status);
        // A failed import keeps the downloaded archive, so it is removed here or the next case
        // would start with it in the folder.
        QFile::remove(fixture.brandFile(kNewArchive));
    }
}

TEST_F(CatalogueUpdateTest, ServerThatNeverAnswersEndsInBoundedTime)
{
    // accepts connections and says nothing
    QTcpServer silent;
    // The operating system completes the connection for a listening socket by itself, so the
    // client gets through and then waits for a greeting that does not come.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    fixture.useFtpServer(u"127.0.0.1:%1"_s.arg(silent.serverPort()), TestPeers::ftpUser(), TestPeers::ftpPassword());
    const auto update = fixture.makeUpdate(view);
    // Set on the update object before ImportIt, which is why this test does not use run.
    update->timeouts.ftpConnectMs = 300;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(update->ImportIt(CatalogueUpdate::StandardOnline), CatalogueUpdate::NoConnection);
    // Far above the 300 ms on purpose: the test shows that the wait ends, without depending on the
    // speed of the machine.
    EXPECT_LT(timer.elapsed(), 20000);
    expectOldCatalogue();
    expectResult(CatalogueUpdate::NoConnection);
}

TEST_F(CatalogueUpdateTest, ServerThatGoesAwayDuringTheDownloadKeepsTheOldCatalogue)
{
    OwnFtpServer server(64 * 1024);
    ASSERT_TRUE(server.isRunning());
    // A tree on the test's own server, because that one is killed halfway; the shared server has
    // to go on serving other tests.
    FtpBrandTree own(server.root(), fixture.brand);
    fillUpdateServer(own, newCatalogueArchive(256 * 1024));
    fixture.useFtpServer(server.hostPort(), TestPeers::ftpUser(), TestPeers::ftpPassword());
    FakeDialHelper helper(fixture.programDir());
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialin"_s, u"Büro DSL"_s);

    // Stays at -1 until the server has been killed, and later shows how many bytes had arrived by
    // then.
    qint64 killedAt = -1;
    view.onProgress = [&](qint64 done, qint64 total) {
        // Kills once only, and in the middle of the transfer: a total above 33 means bytes rather
        // than tables, and done must lie strictly between nothing and everything.
        if (killedAt < 0 && total > 33 && done > 0 && done < total) {
            killedAt = done;
            server.kill();
        }
    };
    EXPECT_EQ(run(), CatalogueUpdate::DownloadFailed) << memo().toStdString();
    // Proves that the failure came from the kill during the download; if the callback had never
    // met its condition, this would still be -1.
    EXPECT_GT(killedAt, 0);
    expectOldCatalogue();
    // Unlike an archive that fails to import, a partly downloaded one is removed.
    EXPECT_TRUE(fixture.leftovers().isEmpty()) << fixture.leftovers().join(u' ').toStdString();
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Büro DSL"_s, u"h|Büro DSL"_s }));
    expectResult(CatalogueUpdate::DownloadFailed);
}

namespace {

// An update through the calculation service (the supplier stand-in) for the
// brand NORVA.
class ServiceUpdateTest : public ::testing::Test
{
protected:
    SupplierSim sim;
    UpdateFixture fixture { DbEngine::SQLite, u"NORVA"_s };
    FakeMessageBox boxes;
    RecordingView view;
    const QByteArray archive = newCatalogueArchive();

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        writeFileBytes(fixture.programFile(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        FillCalcServiceUrls();
        // Selects the service instead of FTP for the runs of this fixture.
        fixture.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
        sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SF6"_s, kNewArchive);
        // Eight zeros are what the requests carry in place of a group code when none is set.
        answerDownloads(u"00000000"_s);
    }

    void answerDownloads(const QString &prefix)
    {
        // The service is asked for a file by prefix, comma and name, for example
        // 00000000,DFRSPERRE.TXT, and returns its bytes as Base64 text. No answer is set up for
        // FRAMEDB_SUP.ZI2, so that request finds no file.
        const auto answer = [&](const QString &name, const QByteArray &bytes) {
            sim.setAnswerFor(
                u"GetConnectUpdates"_s, u"funcparms"_s, prefix + u',' + name, QString::fromLatin1(bytes.toBase64()));
        };
        answer(kNewArchive, archive);
        answer(u"DFRSPERRE.TXT"_s, kNewEdgingLocks);
        answer(u"DRILLHOLES.ZI2"_s, zipBytes({ { "drillholes.xml", kDrillHoles } }));
    }

    int run()
    {
        const auto update = fixture.makeUpdate(view);
        return update->ImportIt(CatalogueUpdate::StandardOnline);
    }

    // One string per request in the order received, such as INFO_SF6 00000000, so a single list
    // comparison covers number, order and parameters.
    QStringList serviceCalls() const
    {
        QStringList calls;
        for (const SimRequest &request : sim.soapRequests(u"GetConnectUpdates"_s))
            calls.append(request.param(u"funckey"_s) + u' ' + request.param(u"funcparms"_s));
        return calls;
    }
};

} // namespace

TEST_F(ServiceUpdateTest, ReplacesTheCatalogueThroughTheService)
{
    ASSERT_EQ(run(), CatalogueUpdate::Success) << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
    EXPECT_EQ(fixture.head(u"manufacturer-name"_s), u"Norva Optik 2026"_s);
    EXPECT_TRUE(fixture.leftovers().isEmpty()) << fixture.leftovers().join(u' ').toStdString();
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"DFRSPERRE.TXT"_s)), kNewEdgingLocks);
    EXPECT_EQ(readFileBytes(fixture.brandFile(u"drillholes.xml"_s)), kDrillHoles);
    EXPECT_EQ(fixture.completeFrameRows(), 0);
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"CFCache/4711.PNG"_s)));
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, text("IMPORT_ERR00"));
    EXPECT_EQ(view.lines.last(), text("IMPORT_ERR00"));

    const QString prefix = u"00000000,"_s;
    // First the name is asked for, then the archive, then the additional files. The last one gets
    // no file in return, and the run still succeeds.
    EXPECT_EQ(serviceCalls(),
        (QStringList { u"INFO_SF6 00000000"_s, u"DOWN_SF6 "_s + prefix + kNewArchive,
            u"DOWN_SF6 "_s + prefix + u"DFRSPERRE.TXT"_s, u"DOWN_SF6 "_s + prefix + u"DRILLHOLES.ZI2"_s,
            u"DOWN_SF6 "_s + prefix + u"FRAMEDB_SUP.ZI2"_s }));
    const SimRequest first = sim.soapRequests(u"GetConnectUpdates"_s).first();
    EXPECT_EQ(first.param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(first.param(u"customerid"_s), u"1234567"_s);
    EXPECT_EQ(first.param(u"password"_s), u"geheim"_s);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
}

TEST_F(ServiceUpdateTest, UnknownCustomerGroupFallsBackOnRequest)
{
    fixture.setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"12345678"_s);
    // the group is unknown; asked without it, the service names the general catalogue
    sim.setAnswer(u"GetConnectUpdates"_s, kNewArchive);
    sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SF6"_s, QString());
    // SetUp tied an answer to INFO_SF6 whatever the group. Its file is removed so that the replies
    // depend on the parameters: an error for the group 12345678 and the general answer for the
    // empty one.
    QFile::remove(sim.folder() + u"/answers/ITQCalcService.GetConnectUpdates.funckey=INFO_SF6.txt"_s);
    sim.setAnswerFor(u"GetConnectUpdates"_s, u"funcparms"_s, u"12345678"_s, u"ERROR_CD"_s);
    // With the group code emptied, the download parameters begin with the comma, so the answers
    // are registered under an empty prefix.
    answerDownloads(QString());

    ASSERT_EQ(run(), CatalogueUpdate::Success) << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown().first().text, text("IMPORT_MSG34"));
    // The first request names the group, the second leaves it empty after the operator goes on,
    // and the download follows with the empty group as well.
    EXPECT_EQ(serviceCalls().mid(0, 3),
        (QStringList { u"INFO_SF6 12345678"_s, u"INFO_SF6 "_s, u"DOWN_SF6 ,"_s + kNewArchive }));
    EXPECT_EQ(Init::IniFile->ReadString(u"NORVA"_s, u"Kundengruppencode"_s, u"x"_s), QString());
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
}

TEST_F(ServiceUpdateTest, BadAnswersKeepTheOldCatalogue)
{
    struct Case
    {
        const char *what;
        QString name; // the answer of INFO_SF6
        QString download; // the answer for the archive, when not the archive
        QString behaviour; // of the service
        int status;
    };
    // The status tells how far a run came: a bad answer to the first request gives NoArchiveName,
    // a bad file answer DownloadFailed, and bytes that decode but are no archive ImportFailed. The
    // text abc is no complete Base64, which comes in groups of four characters.
    const Case cases[] = {
        { "no catalogue", u"ERROR no catalogue"_s, {}, {}, CatalogueUpdate::NoArchiveName },
        { "a name with a path", u"../VEJK-SF6-STD-DE-20260301.ZIP"_s, {}, {}, CatalogueUpdate::NoArchiveName },
        { "an absolute name", u"/tmp/VEJK-SF6-STD-DE-20260301.ZIP"_s, {}, {}, CatalogueUpdate::NoArchiveName },
        { "an empty name", u" "_s, {}, {}, CatalogueUpdate::NoArchiveName },
        { "a service that never answers", kNewArchive, {}, u"stall"_s, CatalogueUpdate::NoArchiveName },
        { "a fault", kNewArchive, {}, u"fault the service is down"_s, CatalogueUpdate::NoArchiveName },
        { "no archive", kNewArchive, u"ERROR not found"_s, {}, CatalogueUpdate::DownloadFailed },
        { "no Base64", kNewArchive, u"abc"_s, {}, CatalogueUpdate::DownloadFailed },
        { "not a ZIP", kNewArchive, QString::fromLatin1(QByteArray("no zip at all").toBase64()), {},
            CatalogueUpdate::ImportFailed },
    };
    // a stalled answer ends after 500 ms
    const SoapTransportFactory previous = SetSoapTransportFactory([] {
        auto transport = std::make_unique<HttpSoapTransport>();
        transport->setReceiveTimeoutMs(500);
        return transport;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // Everything is set again for each case, since answers and behaviour outlast a run.
        // answerDownloads restores the good archive before a case may replace it, and an empty
        // behaviour cancels the stall or fault of the case before.
        sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SF6"_s, c.name);
        answerDownloads(u"00000000"_s);
        if (!c.download.isEmpty())
            sim.setAnswerFor(u"GetConnectUpdates"_s, u"funcparms"_s, u"00000000,"_s + kNewArchive, c.download);
        sim.setBehaviour(u"ITQCalcService.GetConnectUpdates"_s, c.behaviour);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(run(), c.status) << view.lines.join(u'\n').toStdString();
        EXPECT_LT(timer.elapsed(), 20000);
        // Only names with a path have to appear in the log; the other cases have nothing of this
        // kind to show.
        if (c.name.contains(u'/')) {
            EXPECT_TRUE(view.lines.join(u'\n').contains(c.name)) << "the refused name is named";
        }
        // This fixture has no expectOldCatalogue, so the main points are compared here directly.
        EXPECT_EQ(fixture.lensCodes(), QStringList { u"000001"_s });
        EXPECT_EQ(fixture.completeFrameRows(), 2);
        EXPECT_EQ(readFileBytes(fixture.brandFile(u"DFRSPERRE.TXT"_s)), "000001111\r\n");
        EXPECT_TRUE(QDir(fixture.programDir()).entryList({ u"*VEJK*"_s }).isEmpty());
        EXPECT_FALSE(QFile::exists(u"/tmp/VEJK-SF6-STD-DE-20260301.ZIP"_s));
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().last().text, CatalogueUpdate::StatusText(c.status));
        // A run that fails at the import may leave the archive in the brand folder, and the next
        // case must not find it there.
        QFile::remove(fixture.brandFile(kNewArchive));
    }
    sim.setBehaviour(u"ITQCalcService.GetConnectUpdates"_s, QString());
    // The factory is shared by the whole program, so the one with the short timeout must not
    // remain for later tests.
    SetSoapTransportFactory(previous);
}

namespace {

class ExportMasterTest : public ::testing::TestWithParam<DbEngine>
{
};

} // namespace

// An export-master installation gets the catalogue without prices, and the
// partner's own products as copies, on either engine.
TEST_P(ExportMasterTest, CatalogueOfAnExportMaster)
{
    UpdateFixture fixture(GetParam(), u"BRAVIK"_s);
    FakeMessageBox boxes;
    RecordingView view;
    // Set before the update object is made, so the whole run takes place as an export master.
    Init::ExportMaster = u"4600"_s;
    QTemporaryDir outside;
    view.chosenFile = QDir(outside.path()).filePath(kNewArchive);
    // Each pair is a column, counted from 1, and its text: the six-character code fills columns 1
    // to 6 and the name starts at 7. The byte E4 is the letter ä in Windows-1252.
    const QByteArray lensTypes = fixedLine({ { 1, "000930" }, { 7, "Partnerglas 1.6" }, { 63, "1" } }) + "\r\n"
        + fixedLine({ { 1, "000123" }, { 7, "Einst\xE4rken" }, { 63, "1" } }) + "\r\n";
    writeZip(view.chosenFile, withFile(newCatalogueEntries(), "LENSTYPE.DAT", lensTypes));

    const auto update = fixture.makeUpdate(view);
    ASSERT_EQ(update->ImportIt(CatalogueUpdate::FromFile), CatalogueUpdate::Success)
        << view.lines.join(u'\n').toStdString();
    // Two lens lines go in and four lenses come out: 900040 and 900050 are added beside the two
    // codes of the file.
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000930"_s, u"900040"_s, u"900050"_s }));
    QSqlQuery prices = fixture.lens->exec(fixture.lens->sqlName(u"SELECT [PREIS1], [PREIS5] FROM [LENSPRICE]"_s));
    ASSERT_TRUE(prices.next());
    // Compared as text, so both engines can be held to the same value whatever type their driver
    // returns.
    EXPECT_EQ(prices.value(0).toString(), u"0"_s);
    EXPECT_EQ(prices.value(1).toString(), u"0"_s);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportMasterTest, ::testing::Values(DbEngine::SQLite, DbEngine::MySQL),
    [](const auto &info) { return info.param == DbEngine::MySQL ? "MariaDB" : "SQLite"; });

// The update keeps a HEAD value as the line holds it, trailing blanks too.
TEST_F(CatalogueUpdateTest, HeadValuesAreStoredAsTheyStand)
{
    QTemporaryDir outside;
    view.chosenFile = QDir(outside.path()).filePath(kNewArchive);
    // The value starts at column 31. The two blanks are added behind the finished line, directly
    // before the line end, so they belong to the value and must be stored with it.
    const QByteArray head = fixedLine({ { 1, "Valid-from" }, { 31, "20260301" } }) + "\r\n"
        + fixedLine({ { 1, "manufacturer-name" }, { 31, "Norva Optik" } }) + "  \r\n";
    writeFileBytes(view.chosenFile, zipBytes(withFile(newCatalogueEntries(), "HEAD.DAT", head)));
    EXPECT_EQ(run(0, CatalogueUpdate::FromFile), CatalogueUpdate::Success) << memo().toStdString();
    EXPECT_EQ(fixture.head(u"manufacturer-name"_s), u"Norva Optik  "_s);
    // The other line ends right after its eight digits, and no blanks may be added to it.
    EXPECT_EQ(fixture.head(u"Valid-from"_s), u"20260301"_s);
}
