/*
 * Presses the button of the cache-clearing dialog against real databases and a real cache folder,
 * then checks what is left. The fixture opens the databases on the engine given as test parameter
 * and hands the complete-frame connection to the dialog. A test puts one row into each catalogue
 * table, ticks boxes by object name and clicks; afterwards it counts rows, lists files and reads
 * the recorded message boxes. The catalogue tests and the file tests are separate suites because
 * they run on different sets of engines.
 */
#include "FormsTestSupport.h"

#include "CFCacheClearing.h"
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"
#include "Init.h"
#include "MainDatabases.h"
#include "Schema.h"
#include "TClearCFCache.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ClearCFCacheTest : public ProgramFolderTest, public ::testing::WithParamInterface<DbEngine>
{
protected:
    // Stays null with SQLite; only the MySQL run needs databases created for it.
    std::unique_ptr<ScratchDatabases> scratch;
    std::unique_ptr<MainDatabases> databases;
    std::unique_ptr<TClearCFCache> dialog;

    void SetUp() override
    {
        // The base sets the provider to SQLITE and creates the ini file, so the MySQL settings
        // below have to come after it and before the databases are opened.
        ProgramFolderTest::SetUp();
        if (GetParam() == DbEngine::MySQL) {
            scratch = std::make_unique<ScratchDatabases>(DbEngine::MySQL);
            for (const QString &name : {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s})
                scratch->createDatabase(name);
            Init::DbProvider = u"MYSQL"_s;
            setIni(u"MAIN"_s, u"MY_HOST"_s, u"localhost"_s);
            setIni(u"MAIN"_s, u"MY_USER"_s, u"root"_s);
            setIni(u"MAIN"_s, u"MY_PREFIX"_s, scratch->prefix());
        }
        databases = std::make_unique<MainDatabases>();
        databases->openAndCheck();
        dialog = std::make_unique<TClearCFCache>(databases->completeFrame);
        dialog->ensureWidgets(); // the tests set its boxes before any showing
    }

    // Goes backwards through SetUp: the dialog was built on a connection that the databases own,
    // and the scratch databases are let go only after those connections. The base comes last
    // because it takes away the ini file and the language connection.
    void TearDown() override
    {
        dialog.reset();
        databases.reset();
        scratch.reset();
        ProgramFolderTest::TearDown();
    }

    DbConnection &frames() { return databases->completeFrame; }

    // One row per table, with only SF6ID filled. Names pass through sqlName because the same
    // statement runs on both engines.
    void fillEveryTable()
    {
        for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame))
            frames().exec(u"INSERT INTO "_s + frames().sqlName(u'[' + table + u']') + u" ("_s
                              + frames().sqlName(u"[SF6ID]"_s) + u") VALUES (?)"_s,
                          {u"DS-4711"_s});
    }

    // Gives -1 when the query yields no row, which matches neither the 0 nor the 1 that the tests
    // expect.
    int rows(const QString &table)
    {
        QSqlQuery query = frames().exec(u"SELECT COUNT(*) FROM "_s + frames().sqlName(u'[' + table + u']'));
        return query.next() ? query.value(0).toInt() : -1;
    }

    void clear(const QStringList &checked)
    {
        dialog->show();
        // Boxes not named are switched off as well, so a test can call this several times on one
        // dialog without an earlier choice carrying over.
        for (auto *box : dialog->findChildren<QCheckBox *>())
            box->setChecked(checked.contains(box->objectName()));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"BTDoClear"_s), Qt::LeftButton);
    }
};

} // namespace

TEST_P(ClearCFCacheTest, TheCompleteFrameCatalogueIsEmptiedButItsOrderOptionRangesStay)
{
    fillEveryTable();
    clear({u"CBClearLensdata"_s});
    for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame)) {
        // These two tables keep their single row; every other table of the schema has to go from 1
        // to 0.
        const bool kept = table == u"ORDEROPTIONSRANGE"_s || table == u"ORDEROPTIONSNAMES"_s;
        EXPECT_EQ(rows(table), kept ? 1 : 0) << table.toStdString();
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"CLEARCACHE_MSG01"_s));
    EXPECT_EQ(boxes.shown()[0].caption, QString());
    EXPECT_FALSE(frames().inTransaction());
}

// The title bar shows the whole caption: the window is at least as wide.
TEST_P(ClearCFCacheTest, TheWindowIsWideEnoughForItsTitle)
{
    dialog->show();
    const QString title = GetTranslation(u"CLEARCACHE_CAPTION"_s);
    EXPECT_EQ(dialog->windowTitle(), title);
    EXPECT_GE(dialog->width(), dialog->TitleWidth(title));
    // The title needs more room than its bare text, so TitleWidth has to exceed the plain advance
    // of the string.
    EXPECT_GT(dialog->TitleWidth(title), dialog->fontMetrics().horizontalAdvance(title));
}

TEST_P(ClearCFCacheTest, AFailingTableLeavesTheWholeCatalogueAsItWas)
{
    fillEveryTable();
    // With its table gone, the last delete fails after the others have run. Rows still counted as
    // 1 below therefore show that those deletes were rolled back.
    frames().exec(u"DROP TABLE "_s + frames().sqlName(u"[PRODUCTGROUP]"_s)); // the last one emptied
    clear({u"CBClearLensdata"_s});
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Critical);
    for (const QString &table : ClearedCompleteFrameTables()) {
        // Counting rows in the dropped table would itself fail, so it is left out.
        if (table != u"PRODUCTGROUP"_s) {
            EXPECT_EQ(rows(table), 1) << table.toStdString();
        }
    }
    EXPECT_FALSE(frames().inTransaction());
}

ZK_ON_BOTH_ENGINES(ClearCFCacheTest);

// Parameters are bound to a suite name, so this empty subclass lets the file tests run with SQLite
// alone. The tests of the base suite are not repeated under it.
class ClearCFCacheFilesTest : public ClearCFCacheTest
{
};

TEST_P(ClearCFCacheFilesTest, TheCacheFilesGoAndTheArchivesStay)
{
    struct Case
    {
        const char *what;
        QStringList checked;
        QStringList remaining;
    };
    // Written in the order QDir::Name sorts them, since the lists are compared as a whole. Endings
    // in both cases show that F200.PNG is treated like F100.png.
    const QStringList all = {u"4711.ZIP"_s, u"CFStructure.XML"_s, u"F100.png"_s, u"F100.xml"_s,
                             u"F200.PNG"_s, u"F200.XML"_s, u"notes.txt"_s};
    // The frame list is CFStructure.XML alone. Clearing the glazing removes every XML and PNG
    // file, that one included, so ticking both boxes leaves the same two files as glazing only.
    const QList<Case> cases = {
        {"nothing", {}, all},
        {"frame list", {u"CBClearFrames"_s}, {u"4711.ZIP"_s, u"F100.png"_s, u"F100.xml"_s, u"F200.PNG"_s,
                                              u"F200.XML"_s, u"notes.txt"_s}},
        {"glazing only", {u"CBClearGlasing"_s}, {u"4711.ZIP"_s, u"notes.txt"_s}},
        {"both", {u"CBClearFrames"_s, u"CBClearGlasing"_s}, {u"4711.ZIP"_s, u"notes.txt"_s}},
    };
    fillEveryTable();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // Each case starts from a full folder. The tables are filled just once, because no case
        // ticks CBClearLensdata and the row has to survive all four.
        QDir(CFCacheFolder()).removeRecursively();
        QDir().mkpath(CFCacheFolder());
        for (const QString &name : all)
            writeFileBytes(CFCacheFolder() + u'/' + name, "x");
        clear(c.checked);
        EXPECT_EQ(QDir(CFCacheFolder()).entryList(QDir::Files, QDir::Name), c.remaining);
        EXPECT_EQ(rows(u"LENSTYPE"_s), 1) << "the catalogue only when checked";
        // One message appears even when nothing was ticked.
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    saveScreenshot(dialog.get(), u"ClearCFCache"_s);
    for (const QString &text : visibleTexts(dialog.get()))
        EXPECT_NE(text, NoTranslation);
}

INSTANTIATE_TEST_SUITE_P(Files, ClearCFCacheFilesTest, ::testing::Values(DbEngine::SQLite));
