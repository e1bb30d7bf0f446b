/*
 * Checks how the texts of a local SQLite translation file are merged into the tables of a MySQL
 * server. SetUp puts a copy of the built file into a temporary folder and gives the server one
 * language and one translation of its own, which the merge has to leave alone. A completed merge
 * leaves LANGUAGE.SQBMY beside the file, and TranslationMergeNeeded then tells the next start to
 * skip it. The failure tests check that this copy stays away until every row has arrived. Most row
 * counts are compared with sourceRows, counted from the file at the start.
 */
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "TestSupport.h"
#include "TranslationMerge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The path comes from an environment variable, so the tests need ZK_TEST_BINARY_DIR set to the
// build folder.
QString builtLanguageFile()
{
    return qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s;
}

int count(DbConnection &db, const QString &sql)
{
    return scalar(db, sql).toInt();
}

} // namespace

class TranslationMergeTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScratchDatabases server{DbEngine::MySQL};
    std::unique_ptr<DbConnection> target;
    // Rows in the file's translations table. The server's own row is also one of the file's, so a
    // full merge ends at exactly this count and adds one row less.
    int sourceRows = 0;

    void SetUp() override
    {
        Init::ProgramDir = dir.path();
        // Works on a copy, because the merge writes its log and LANGUAGE.SQBMY into the same
        // folder and one test removes the file.
        ASSERT_TRUE(QFile::copy(builtLanguageFile(), dir.filePath(u"LANGUAGE.SQB"_s)));
        DbSettings settings;
        settings.fileName = dir.filePath(u"LANGUAGE.SQB"_s);
        DbConnection source(settings);
        source.open();
        sourceRows = count(source, u"select count(*) from translations"_s);
        // Guards against an empty or nearly empty file, with which the comparisons of counts would
        // prove little.
        ASSERT_GT(sourceRows, 100);

        target = server.open(u"LANGUAGE"_s);
        target->exec(u"create table languages (languageid VARCHAR(10), languagename VARCHAR(50))"_s);
        // An older layout: no translationUTF8 column and no key. Without a key the server would
        // accept a second row for the same text, so the merge itself has to find out what is
        // already there.
        target->exec(u"create table translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT)"_s);
        target->exec(u"insert into languages values ('AT', 'Österreich, vom Server')"_s);
        // Differs from the file's text for the same item and language, which shows whether the
        // merge overwrites it.
        target->exec(u"insert into translations values ('LABEL_TIP', 'AT', 'Tipp vom Server')"_s);
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(TranslationMergeTest, AFirstStartAddsWhatTheServerLacksAndLeavesItsRows)
{
    EXPECT_TRUE(TranslationMergeNeeded(dir.path())) << "no copy of the last merge yet";
    int lastRow = 0;
    int reportedCount = 0;
    int keepAlive = 0;
    TranslationMergeProgress progress;
    // Rows are reported one by one from 1 without a gap, including the row the server already has;
    // the total is the same as the file's count.
    progress.translationRow = [&](int row, int total) {
        EXPECT_EQ(row, lastRow + 1);
        lastRow = row;
        reportedCount = total;
    };
    progress.keepAlive = [&] { ++keepAlive; };
    ASSERT_TRUE(RunTranslationMerge(dir.path(), *target, progress));

    EXPECT_EQ(reportedCount, sourceRows);
    EXPECT_EQ(lastRow, sourceRows);
    // Called at least once per row; the exact number is left open.
    EXPECT_GE(keepAlive, sourceRows);
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows);
    // The server's AT and the two languages it lacked.
    EXPECT_EQ(count(*target, u"select count(*) from languages"_s), 3);
    EXPECT_EQ(scalar(*target, u"select translation from translations where itemid='LABEL_TIP' and languageid='AT'"_s)
                  .toString(),
              u"Tipp vom Server"_s);
    EXPECT_EQ(scalar(*target, u"select languagename from languages where languageid='AT'"_s).toString(),
              u"Österreich, vom Server"_s);
    EXPECT_EQ(scalar(*target, u"select translation from translations where itemid='MAIN_STATO' and languageid='EN'"_s)
                  .toString(),
              u"Open"_s);
    EXPECT_EQ(scalar(*target, u"select translation from translations where itemid='MAIN_PIECES' and languageid='DE'"_s)
                  .toString(),
              u"Stück"_s);

    // The copy is compared byte for byte, as it stands for the state of the file that was merged
    // last.
    EXPECT_TRUE(FilesEqual(path(u"LANGUAGE.SQB"_s), path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_FALSE(TranslationMergeNeeded(dir.path())) << "the next start skips the merge";
    // the server's older layout lacks a column of the file: named, the rest copied
    EXPECT_TRUE(QString::fromLatin1(readFileBytes(dir.filePath(u"ZK4.LOG"_s)))
                    .contains(u": table translations has no column translationUTF8; the other columns are imported"_s));

    // a second merge (a changed file) adds nothing twice
    ASSERT_TRUE(RunTranslationMerge(dir.path(), *target));
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows);
}

TEST_F(TranslationMergeTest, ARowThatFailsIsSkippedAndTheNextStartMergesAgain)
{
    // a server table too narrow for one language's name
    target->exec(u"drop table languages"_s);
    // Seven characters hold "English" but not "Deutsch (Österreich)". The new table has no AT row,
    // so all three languages have to be added and one of them fails.
    target->exec(u"create table languages (languageid VARCHAR(10), languagename VARCHAR(7))"_s);
    {
        DbSettings settings;
        settings.fileName = path(u"LANGUAGE.SQB"_s);
        DbConnection source(settings);
        source.open();
        // Called directly for its counts, since RunTranslationMerge only tells whether the merge
        // was complete. Two of three languages go in, and the translations lack only the one the
        // server had.
        const TranslationMergeResult result = MergeTranslations(source, *target);
        EXPECT_EQ(result.failedRows, 1) << "\"Deutsch (Österreich)\" does not fit";
        EXPECT_EQ(result.languagesAdded, 2);
        EXPECT_EQ(result.translationsAdded, sourceRows - 1);
    }
    // The same row fails again, so the result stays false although everything else is already on
    // the server.
    EXPECT_FALSE(RunTranslationMerge(dir.path(), *target));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQBMY"_s))) << "the merge is not done yet";
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows) << "nothing stored twice";

    // With room for the name the missing language goes in, and only then is the merge recorded as
    // done.
    target->exec(u"alter table languages modify languagename VARCHAR(50)"_s);
    EXPECT_TRUE(RunTranslationMerge(dir.path(), *target));
    EXPECT_EQ(count(*target, u"select count(*) from languages"_s), 3);
    EXPECT_FALSE(TranslationMergeNeeded(dir.path()));
}

// An older layout that lacks the language names the configuration dialog
// reads: nothing goes into that table until the column is there, then the
// next start fills it whole.
TEST_F(TranslationMergeTest, AnOlderTableWithoutAColumnTheProgramReadsWaitsForTheColumn)
{
    // The AT row stays in a table without names. Rows added now would lack their name and later
    // count as present, so the merge must hold them back.
    target->exec(u"drop table languages"_s);
    target->exec(u"create table languages (languageid VARCHAR(10))"_s);
    target->exec(u"insert into languages values ('AT')"_s);
    EXPECT_FALSE(RunTranslationMerge(dir.path(), *target));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_EQ(count(*target, u"select count(*) from languages"_s), 1);
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows) << "the other table is merged";
    EXPECT_TRUE(QString::fromLatin1(readFileBytes(dir.filePath(u"ZK4.LOG"_s)))
                    .contains(u": table languages has no column languagename, which the program reads"_s));

    // AT gets a null name from the new column. The check below therefore looks at EN, a row that
    // only the merge can have added.
    target->exec(u"alter table languages add languagename VARCHAR(50)"_s);
    EXPECT_TRUE(RunTranslationMerge(dir.path(), *target));
    EXPECT_EQ(scalar(*target, u"select languagename from languages where languageid='EN'"_s).toString(), u"English"_s);
    EXPECT_TRUE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
}

TEST_F(TranslationMergeTest, ANewServerGetsBothTablesWithAKeyOnLanguageAndItem)
{
    // With both tables gone the merge has to create them. They take the file's columns,
    // translationUTF8 included, unlike the older layout from SetUp.
    target->exec(u"drop table languages"_s);
    target->exec(u"drop table translations"_s);
    EXPECT_TRUE(TranslationTablesMissing(*target));
    ASSERT_TRUE(RunTranslationMerge(dir.path(), *target));

    EXPECT_FALSE(TranslationTablesMissing(*target));
    EXPECT_EQ(columnNames(*target, u"languages"_s), (QStringList{u"languageid"_s, u"languagename"_s}));
    EXPECT_EQ(columnNames(*target, u"translations"_s),
              (QStringList{u"itemid"_s, u"languageid"_s, u"translation"_s, u"translationUTF8"_s}));
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows);
    EXPECT_EQ(count(*target, u"select count(*) from languages"_s), 3);
    EXPECT_EQ(scalar(*target, u"select translation from translations where itemid='MAIN_PIECES' and languageid='DE'"_s)
                  .toString(),
              u"Stück"_s);
    // MAIN_PIECES in DE is there from the merge, so this insert can fail on the key alone: all its
    // columns exist and the values fit.
    EXPECT_THROW(target->exec(u"insert into translations (itemid, languageid, translation) values "
                              u"('MAIN_PIECES', 'DE', 'doppelt')"_s),
                 DbError)
        << "a text is stored once per language and item";
    EXPECT_TRUE(FilesEqual(path(u"LANGUAGE.SQB"_s), path(u"LANGUAGE.SQBMY"_s)));
}

TEST_F(TranslationMergeTest, AServerLostHalfWayKeepsNothingAndTheNextStartCompletes)
{
    // Asked for on the target's own connection, because the id names the session that is to be
    // ended.
    const QString id = scalar(*target, u"select connection_id()"_s).toString();
    // A separate connection ends the target's session from outside, as when the server is lost in
    // the middle of the work.
    DbConnection admin(mysqlServerSettings());
    admin.open();
    TranslationMergeProgress progress;
    // Strikes while the merge is running, after many rows have been sent. The file must have at
    // least 200 translations for this to happen.
    progress.translationRow = [&](int row, int) {
        if (row == 200)
            admin.exec(u"KILL CONNECTION "_s + id);
    };
    EXPECT_FALSE(RunTranslationMerge(dir.path(), *target, progress));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_TRUE(QString::fromLatin1(readFileBytes(dir.filePath(u"ZK4.LOG"_s)))
                    .contains(u"Translations not imported into MYSQL Server : "_s));

    // The old session is gone, so the target needs a new one before it can be asked again.
    target->close();
    target->open();
    // Only the row from SetUp is left, and the same holds for the languages: the rows sent before
    // the loss were not committed, so the next merge starts from a known state.
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), 1) << "the rows before the loss are undone";
    EXPECT_EQ(count(*target, u"select count(*) from languages"_s), 1);
    ASSERT_TRUE(RunTranslationMerge(dir.path(), *target));
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows);
    EXPECT_EQ(scalar(*target, u"select translation from translations where itemid='LABEL_TIP' and languageid='AT'"_s)
                  .toString(),
              u"Tipp vom Server"_s);
}

TEST_F(TranslationMergeTest, WithoutALocalTranslationFileNothingIsMergedOrCopied)
{
    // SQLite creates a missing file when a database is opened for writing. The merge has to notice
    // the absence first, or an empty LANGUAGE.SQB would be left behind and taken for the real one.
    QFile::remove(path(u"LANGUAGE.SQB"_s));
    // Still needed, since no merge has been recorded; the missing file shows only in the result of
    // the run.
    EXPECT_TRUE(TranslationMergeNeeded(dir.path()));
    EXPECT_FALSE(RunTranslationMerge(dir.path(), *target));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQB"_s))) << "the merge creates no empty database";
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), 1);
}
