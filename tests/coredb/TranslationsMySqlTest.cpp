/*
 * Tests translations read from a MySQL server: how stored text is decoded, how look-ups are
 * cached, and how program start behaves when the server answers or refuses. The first fixture
 * passes its own connections to the translation functions, while the second goes through an INI
 * file and the full initialization. The translation cache is shared by the whole process, so both
 * fixtures clear it before each case.
 */
#include "DbError.h"
#include "DbTestSupport.h"
#include "FakeMessageBox.h"
#include "FixedClock.h"
#include "Init.h"
#include "Initialization.h"
#include "TestPeers.h"
#include "TestSupport.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// "Löschen" as older installations stored it: its UTF-8 bytes as 8-bit text.
const QString kUtf8BytesOfLoeschen = QString::fromLatin1(QByteArray("L\xC3\xB6schen"));

class MySqlTranslations : public ::testing::Test
{
protected:
    ScratchDatabases scratch{DbEngine::MySQL};

    void SetUp() override
    {
        auto db = scratch.open(u"LANGUAGE"_s);
        db->exec(u"create table translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT)"_s);
        db->exec(u"create table languages (languageid VARCHAR(10), languagename VARCHAR(50))"_s);
        // MSG_DEL for AT is stored with two characters in place of the ö, MSG_PLAIN as ordinary
        // text, so the cases cover both kinds of stored text.
        db->exec(u"insert into translations values (?, ?, ?), (?, ?, ?), (?, ?, ?), (?, ?, ?)"_s,
                 {u"MSG_DEL"_s, u"AT"_s, kUtf8BytesOfLoeschen, u"MSG_DEL"_s, u"EN"_s, u"Delete"_s, u"MSG_PLAIN"_s,
                  u"AT"_s, u"Grüße"_s, u"LABEL_TIP"_s, u"AT"_s, u"Hinweis"_s});
        db->exec(u"insert into languages values ('AT', 'Deutsch'), ('EN', 'English')"_s);
        ClearTranslationCache();
    }
    void TearDown() override { ClearTranslationCache(); }
};

} // namespace

TEST_F(MySqlTranslations, TheTagDecidesHowTextIsRead)
{
    struct Case
    {
        int tag;
        QString item;
        QString language;
        QString text;
    };
    const Case cases[] = {
        {0, u"MSG_DEL"_s, u"AT"_s, u"Löschen"_s},      {1, u"MSG_DEL"_s, u"AT"_s, kUtf8BytesOfLoeschen},
        {0, u"MSG_PLAIN"_s, u"AT"_s, u"Grüße"_s},      {1, u"MSG_PLAIN"_s, u"AT"_s, u"Grüße"_s},
        {0, u"MSG_DEL"_s, u"EN"_s, u"Delete"_s},       {0, u"NO_SUCH_KEY"_s, u"AT"_s, u"no translation"_s},
    };
    for (const Case &c : cases) {
        // With tag 0, text whose characters form UTF-8 bytes is expected decoded, and other text
        // such as Grüße unchanged. With tag 1 everything is expected as stored, so MSG_DEL keeps
        // its 8 characters instead of the 7 of Löschen.
        DbSettings settings = scratch.settings(u"LANGUAGE"_s);
        settings.textTag = c.tag;
        DbConnection db(settings);
        // The same item and language are asked for under both tags, so an entry cached under one
        // would answer for the other.
        ClearTranslationCache();
        EXPECT_EQ(GetTranslation(db, c.item, c.language), c.text) << c.tag << " " << c.item.toStdString();
        EXPECT_TRUE(db.isOpen()) << "opened on its first use";
    }
}

TEST_F(MySqlTranslations, OneQueryPerItemAndLanguage)
{
    DbConnection db(scratch.settings(u"LANGUAGE"_s));
    // The counter keeps running across cases, so only the difference to this value counts.
    const int before = TranslationQueryCount();
    EXPECT_EQ(GetTranslation(db, u"MSG_PLAIN"_s, u"AT"_s), u"Grüße"_s);
    EXPECT_EQ(GetTranslation(db, u"MSG_PLAIN"_s, u"AT"_s), u"Grüße"_s);
    EXPECT_EQ(TranslationQueryCount() - before, 1);
    EXPECT_EQ(GetTranslation(db, u"MSG_DEL"_s, u"EN"_s), u"Delete"_s);
    EXPECT_EQ(GetTranslation(db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
    // Two more queries: the same item in another language is an entry of its own.
    EXPECT_EQ(TranslationQueryCount() - before, 3);

    EXPECT_EQ(GetLanguageList(db), u"Deutsch;English;"_s);
    EXPECT_EQ(LanguageNameToId(db, u"English"_s), u"EN"_s);
    EXPECT_EQ(LanguageIdToName(db, u"FR"_s), u"AT"_s);
}

TEST_F(MySqlTranslations, AServerThatIsDownOrRefusesGivesAClearErrorAndCachesNothing)
{
    DbSettings down = scratch.settings(u"LANGUAGE"_s);
    down.hostName = u"127.0.0.1"_s; // the test server listens on its socket only
    down.password = u"Geheim-1234"_s;
    DbConnection downConnection(down);
    try {
        // The connection is opened only here, so the failure is expected from this call and not
        // from the constructor.
        GetTranslation(downConnection, u"MSG_PLAIN"_s, u"AT"_s);
        FAIL();
    } catch (const DbError &error) {
        // The message has to name the database and host so that the fault can be found, but must
        // not show the password.
        EXPECT_TRUE(error.message().contains(scratch.prefix() + u"LANGUAGE on 127.0.0.1"_s)) << error.what();
        EXPECT_FALSE(error.message().contains(u"Geheim-1234"_s)) << error.what();
    }
    EXPECT_EQ(TranslationCacheCount(), 0);
}

// Starts the program from an INI file in a folder of its own, against the scratch server. The
// clock stands three days after the build date, whatever day that is, so the update reminder is
// not yet due unless a case moves it on.
class MySqlStartup : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScratchDatabases scratch{DbEngine::MySQL};
    FixedClock clock{QDateTime(QDate::fromString(ProgramBuildDate(), u"dd.MM.yyyy"_s).addDays(3), QTime(8, 0))};
    FakeMessageBox box;

    void SetUp() override
    {
        auto db = scratch.open(u"LANGUAGE"_s);
        db->exec(u"create table translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT)"_s);
        db->exec(u"insert into translations values ('LABEL_TIP', 'AT', 'Hinweis'), ('MSG_UPDATESW', 'AT', ?)"_s,
                 {u"Bitte die Software aktualisieren."_s});
        // Both variables must be set before InitInitialization() is called.
        qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(dir.path()));
        qputenv("COMPUTERNAME", "KASSE2");
        ClearTranslationCache();
    }
    void TearDown() override
    {
        // Ends the start while its folder and environment are still in place; the variables are
        // removed afterwards so that they do not reach other tests.
        InitFinalization();
        qunsetenv("ZK4_PROGRAM_DIR");
        qunsetenv("COMPUTERNAME");
    }

    // Writes the settings the next InitInitialization() reads. MY_PREFIX leads it to the scratch
    // databases. All four values go into a single arg() call, so a percent sign in a password is
    // not taken for a placeholder.
    void writeIni(const QString &password, const QString &host = u"localhost"_s)
    {
        writeFileBytes(dir.filePath(u"ZK4.INI"_s),
                       (u"[MAIN]\r\nDBPROVIDER=MYSQL\r\nMY_HOST=%1\r\nMY_USER=%2\r\nMY_PASS=%3\r\nMY_PREFIX=%4\r\n"_s)
                           .arg(host, TestPeers::mysqlUser(), password, scratch.prefix())
                           .toLatin1());
    }
};

TEST_F(MySqlStartup, TheTranslationDatabaseConnectsOnFirstUse)
{
    writeIni(TestPeers::mysqlPassword());
    InitInitialization();
    ASSERT_TRUE(Init::LanguageConnection);
    EXPECT_EQ(Init::LanguageConnection->engine(), DbEngine::MySQL);
    // The start only sets the connection up; the first GetTranslation() opens it.
    EXPECT_FALSE(Init::LanguageConnection->isOpen());
    EXPECT_FALSE(QFile::exists(dir.filePath(u"LANGUAGE.SQB"_s))) << "no local file is needed";
    EXPECT_EQ(GetTranslation(u"LABEL_TIP"_s), u"Hinweis"_s);
    EXPECT_TRUE(Init::LanguageConnection->isOpen());
}

TEST_F(MySqlStartup, TheReminderComesFromTheServerOrTheStartEndsWithoutThePassword)
{
    // Moves the clock to 303 days after the build date, which makes the reminder due. Its caption
    // and text come from the database, so this start has to connect, unlike the one in the case
    // before.
    clock.set(clock.currentDateTime().addDays(300));
    writeIni(TestPeers::mysqlPassword());
    InitInitialization();
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown()[0].caption, u"Hinweis"_s);
    EXPECT_EQ(box.shown()[0].text, u"Bitte die Software aktualisieren."_s);

    // One pair is refused for its password, the other finds no server listening. The clock is
    // still ahead, so both starts need the reminder's text and have to fail.
    for (const auto &[password, host] : {std::pair{u"Falsch-9876"_s, u"localhost"_s},
                                         std::pair{u"Falsch-9876"_s, u"127.0.0.1"_s}}) {
        // Each new start needs the one before it ended first.
        InitFinalization();
        writeIni(password, host);
        try {
            InitInitialization();
            FAIL() << host.toStdString();
        } catch (const StartupError &error) {
            EXPECT_TRUE(error.message().contains(scratch.prefix() + u"LANGUAGE"_s)) << error.what();
            EXPECT_FALSE(error.message().contains(password)) << error.what();
        }
    }
    // Still the one message of the successful start: the failed ones showed none.
    EXPECT_EQ(box.shown().size(), 1);
}
