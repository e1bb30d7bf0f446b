#include "DialUp.h"
#include "Init.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class DialUpTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    FakeDialHelper helper { dir.path() };

    void SetUp() override { Init::ProgramDir = dir.path(); }
    void TearDown() override { Init::ProgramDir.clear(); }
};

} // namespace

TEST_F(DialUpTest, DialsHangsUpAndChoosesThroughTheHelperOfTheProgramFolder)
{
    QString error;
    EXPECT_TRUE(DialUp::Dial(u"Büro DSL"_s, &error)) << error.toStdString();
    // the helper runs in the program folder
    EXPECT_TRUE(QFile::exists(dir.filePath(u"RASDial.OK"_s)));
    DialUp::HangUp(u"Büro DSL"_s);
    QString entry;
    EXPECT_TRUE(DialUp::ChooseEntry(&entry, &error)) << error.toStdString();
    EXPECT_EQ(entry, u"Mobil Funk"_s);
    // one argument each: the name with its blank is never split by a shell
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Büro DSL"_s, u"h|Büro DSL"_s, u"s"_s }));
}

TEST_F(DialUpTest, DialFailsWithoutTheMarkerFile)
{
    // a marker of an earlier run does not count
    writeFileBytes(dir.filePath(u"RASDial.OK"_s), "OK\r\n");
    QString error;
    EXPECT_FALSE(DialUp::Dial(u"Fails"_s, &error));
    EXPECT_TRUE(error.contains(u"no carrier"_s)) << error.toStdString();

    // a helper that ends without error but leaves no marker
    EXPECT_FALSE(DialUp::Dial(u"Silent"_s, &error));
    EXPECT_TRUE(error.contains(u"Silent"_s)) << error.toStdString();

    QFile::remove(helper.path());
    EXPECT_FALSE(DialUp::Dial(u"Büro DSL"_s, &error));
    EXPECT_TRUE(error.contains(u"cannot be started"_s)) << error.toStdString();
}

TEST_F(DialUpTest, WaitForTheHelperIsBounded)
{
    QString error;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(DialUp::Dial(u"Slow"_s, &error, 300));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(error.contains(u"did not end"_s)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"RASDial.OK"_s)));
}
