#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "TranslationMerge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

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
    int sourceRows = 0;

    void SetUp() override
    {
        Init::ProgramDir = dir.path();
        ASSERT_TRUE(QFile::copy(builtLanguageFile(), dir.filePath(u"LANGUAGE.SQB"_s)));
        DbSettings settings;
        settings.fileName = dir.filePath(u"LANGUAGE.SQB"_s);
        DbConnection source(settings);
        source.open();
        sourceRows = count(source, u"select count(*) from translations"_s);
        ASSERT_GT(sourceRows, 100);

        target = server.open(u"LANGUAGE"_s);
        target->exec(u"create table languages (languageid VARCHAR(10), languagename VARCHAR(50))"_s);
        target->exec(u"create table translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT)"_s);
        target->exec(u"insert into languages values ('AT', 'Österreich, vom Server')"_s);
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
    progress.translationRow = [&](int row, int total) {
        EXPECT_EQ(row, lastRow + 1);
        lastRow = row;
        reportedCount = total;
    };
    progress.keepAlive = [&] { ++keepAlive; };
    ASSERT_TRUE(RunTranslationMerge(dir.path(), *target, progress));

    EXPECT_EQ(reportedCount, sourceRows);
    EXPECT_EQ(lastRow, sourceRows);
    EXPECT_GE(keepAlive, sourceRows);
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows);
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

    EXPECT_TRUE(FilesEqual(path(u"LANGUAGE.SQB"_s), path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_FALSE(TranslationMergeNeeded(dir.path())) << "the next start skips the merge";

    // a second merge (a changed file) adds nothing twice
    ASSERT_TRUE(RunTranslationMerge(dir.path(), *target));
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), sourceRows);
}

TEST_F(TranslationMergeTest, ARowThatFailsIsSkippedAndTheRestGoesOn)
{
    target->exec(u"drop table languages"_s);
    DbSettings settings;
    settings.fileName = path(u"LANGUAGE.SQB"_s);
    DbConnection source(settings);
    source.open();
    const TranslationMergeResult result = MergeTranslations(source, *target);
    EXPECT_EQ(result.failedRows, 3) << "the three languages";
    EXPECT_EQ(result.languagesAdded, 0);
    EXPECT_EQ(result.translationsAdded, sourceRows - 1);
}

TEST_F(TranslationMergeTest, WithoutALocalTranslationFileNothingIsMergedOrCopied)
{
    QFile::remove(path(u"LANGUAGE.SQB"_s));
    EXPECT_TRUE(TranslationMergeNeeded(dir.path()));
    EXPECT_FALSE(RunTranslationMerge(dir.path(), *target));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQBMY"_s)));
    EXPECT_FALSE(QFile::exists(path(u"LANGUAGE.SQB"_s))) << "the merge creates no empty database";
    EXPECT_EQ(count(*target, u"select count(*) from translations"_s), 1);
}
