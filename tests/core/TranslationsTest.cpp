/*
 * Checks the lookup of translated texts in an SQLite database, its cache, the batch that groups
 * reads into one transaction, and the finished database of the build. A lookup goes to the cache
 * first and to the database only when the text is not there; the query counter makes that visible.
 * Cache and counter are shared by the whole program, so tests clear the cache and compare
 * differences of the counter. The batch works on the connection and language held in Init, which
 * its test swaps in and puts back. The other lookups are given their connection.
 */
#include "DbConnection.h"
#include "DbError.h"
#include "Init.h"
#include "SqliteFixture.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Each odd row stands for one rule. "L?schen" beside "Löschen" shows which column is preferred;
// MSG_OLD and MSG_NULL have that column empty or NULL, so the plain one must serve. MSG_BYTES
// holds the byte FF, which is not valid in UTF-8, and MSG_TWICE has two rows for one key.
const QString kFixture = uR"(
CREATE TABLE translations (itemid VARCHAR(50), languageid VARCHAR(10), translation TEXT, translationUTF8 TEXT);
CREATE TABLE languages (languageid VARCHAR(10), languagename VARCHAR(50));
INSERT INTO languages VALUES ('AT', 'Deutsch'), ('EN', 'English');
INSERT INTO translations VALUES ('LABEL_TIP', 'AT', 'Hinweis', 'Hinweis');
INSERT INTO translations VALUES ('LABEL_TIP', 'EN', 'Note', 'Note');
INSERT INTO translations VALUES ('MSG_DEL', 'AT', 'L?schen', 'Löschen');
INSERT INTO translations VALUES ('MSG_DEL', 'EN', 'Delete', 'Delete');
INSERT INTO translations VALUES ('MSG_OLD', 'AT', 'Alter Text', '');
INSERT INTO translations VALUES ('MSG_NULL', 'AT', 'Nur ANSI', NULL);
INSERT INTO translations VALUES ('MSG_BYTES', 'AT', 'x', X'4CC3B6FF736368656E');
INSERT INTO translations VALUES ('MSG_TWICE', 'AT', 'Erster', 'Erster');
INSERT INTO translations VALUES ('MSG_TWICE', 'AT', 'Zweiter', 'Zweiter');
)"_s;

// Makes a new database file for each test but leaves the connection closed. The cache is cleared
// before and after, because texts left from another database would answer in its place.
class TranslationLookup : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;

    void SetUp() override
    {
        const QString file = dir.filePath(u"LANGUAGE.SQB"_s);
        makeSqliteFile(file, kFixture);
        DbSettings settings;
        settings.fileName = file;
        settings.createIfMissing = false;
        db = std::make_unique<DbConnection>(settings);
        ClearTranslationCache();
    }
    void TearDown() override { ClearTranslationCache(); }
};

} // namespace

TEST_F(TranslationLookup, FindsTheTextOfItemAndLanguage)
{
    // Item names are matched with regard to case, so "label_tip" finds nothing. A language without
    // a row gives "no translation" and does not fall back to another language. The invalid byte
    // comes back as the replacement character, and of two rows the first one counts.
    const std::tuple<QString, QString, QString> cases[] = {
        {u"LABEL_TIP"_s, u"AT"_s, u"Hinweis"_s},
        {u"MSG_DEL"_s, u"AT"_s, u"Löschen"_s},
        {u"LABEL_TIP"_s, u"EN"_s, u"Note"_s},
        {u"MSG_DEL"_s, u"DE"_s, u"no translation"_s},
        {u"NO_SUCH_KEY"_s, u"AT"_s, u"no translation"_s},
        {u"label_tip"_s, u"AT"_s, u"no translation"_s},
        {u"MSG_OLD"_s, u"AT"_s, u"Alter Text"_s},
        {u"MSG_NULL"_s, u"AT"_s, u"Nur ANSI"_s},
        {u"MSG_BYTES"_s, u"AT"_s, u"Lö\uFFFDschen"_s},
        {u"MSG_TWICE"_s, u"AT"_s, u"Erster"_s},
    };
    for (const auto &[item, language, text] : cases) {
        // Makes every case reach the database instead of a text kept from an earlier one.
        ClearTranslationCache();
        EXPECT_EQ(GetTranslation(*db, item, language), text) << item.toStdString() << " " << language.toStdString();
    }
    EXPECT_TRUE(db->isOpen()) << "the lookup opens its connection";
}

TEST_F(TranslationLookup, EachItemIsReadOnce)
{
    // The counter runs on from test to test, so only its growth is compared.
    const int before = TranslationQueryCount();
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
    EXPECT_EQ(TranslationQueryCount() - before, 1);
    EXPECT_EQ(GetTranslation(*db, u"NO_SUCH_KEY"_s, u"AT"_s), u"no translation"_s);
    EXPECT_EQ(GetTranslation(*db, u"NO_SUCH_KEY"_s, u"AT"_s), u"no translation"_s);
    EXPECT_EQ(TranslationQueryCount() - before, 2) << "a missing key is cached too";
    EXPECT_EQ(TranslationCacheCount(), 2);

    // The row exists now, but the miss was cached, so the old answer stays until the cache is
    // cleared.
    db->exec(u"insert into translations values ('NO_SUCH_KEY', 'AT', 'Jetzt da', 'Jetzt da')"_s);
    EXPECT_EQ(GetTranslation(*db, u"NO_SUCH_KEY"_s, u"AT"_s), u"no translation"_s);
}

TEST_F(TranslationLookup, AChangeOfLanguageShowsAtOnce)
{
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
    const int before = TranslationQueryCount();
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"EN"_s), u"Delete"_s);
    EXPECT_EQ(GetTranslation(*db, u"LABEL_TIP"_s, u"EN"_s), u"Note"_s);
    EXPECT_EQ(TranslationQueryCount() - before, 2);
    // Two entries and not three: the AT text read first was dropped with the change of language,
    // so the cache holds texts of one language at a time.
    EXPECT_EQ(TranslationCacheCount(), 2);
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
}

TEST_F(TranslationLookup, AFullCacheStillAnswers)
{
    // Five keys more than the cache holds; none of them exists, which serves as well because
    // misses are cached too.
    for (int i = 0; i < TranslationCacheCapacity + 5; ++i)
        GetTranslation(*db, u"KEY_%1"_s.arg(i), u"AT"_s);
    EXPECT_EQ(TranslationCacheCount(), TranslationCacheCapacity);
    const int before = TranslationQueryCount();
    // The oldest entry is still there, so a full cache takes nothing new instead of pushing old
    // texts out.
    EXPECT_EQ(GetTranslation(*db, u"KEY_0"_s, u"AT"_s), u"no translation"_s);
    EXPECT_EQ(TranslationQueryCount(), before) << "texts kept before the cache filled up";
    // Read twice on purpose: with no room left, the second call costs a query as well, which gives
    // the difference of 2.
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
    EXPECT_EQ(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), u"Löschen"_s);
    EXPECT_EQ(TranslationQueryCount() - before, 2) << "later texts are read each time";
    EXPECT_EQ(TranslationCacheCount(), TranslationCacheCapacity);
}

TEST_F(TranslationLookup, ADatabaseErrorReachesTheCallerAndCachesNothing)
{
    db->open();
    db->exec(u"drop table translations"_s);
    EXPECT_THROW(GetTranslation(*db, u"MSG_DEL"_s, u"AT"_s), DbError);
    // A failed read must not be kept as "no translation", or the item would stay without its text
    // once the database works again.
    EXPECT_EQ(TranslationCacheCount(), 0);

    DbSettings missing;
    missing.fileName = dir.filePath(u"MISSING.SQB"_s);
    // Without this flag set to false the missing file could be created empty; the check at the end
    // makes sure that none appears.
    missing.createIfMissing = false;
    DbConnection absent(missing);
    try {
        GetTranslation(absent, u"MSG_DEL"_s, u"AT"_s);
        FAIL();
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"MISSING.SQB: the file does not exist"_s)) << error.what();
    }
    EXPECT_FALSE(QFile::exists(missing.fileName));
}

// A window's texts are read in one read transaction of the program's
// translation connection, which ends with the batch and leaves the
// connection free for writing; inside a transaction of the caller, or
// without an open connection, the batch does nothing.
TEST_F(TranslationLookup, ABatchReadsInOneTransactionAndEndsIt)
{
    db->open();
    // Hands the connection of the test over to the program and keeps the previous one for the end.
    // From here on db is null, so the test goes on through the reference taken below.
    std::unique_ptr<DbConnection> kept = std::exchange(Init::LanguageConnection, std::move(db));
    const QString keptLanguage = std::exchange(Init::LanguageId, u"AT"_s);
    DbConnection &connection = *Init::LanguageConnection;
    {
        // The batch lasts as long as this object; its transaction ends at the closing brace, which
        // is why it needs a block of its own.
        const TranslationBatch texts;
        EXPECT_TRUE(connection.inTransaction());
        EXPECT_EQ(GetTranslation(u"MSG_DEL"_s), u"Löschen"_s);
        EXPECT_EQ(GetTranslation(u"NO_SUCH_KEY"_s), u"no translation"_s);
    }
    EXPECT_FALSE(connection.inTransaction());
    {
        DbTransaction write(connection);
        connection.exec(u"insert into translations values ('MSG_NEW', 'AT', 'Neu', 'Neu')"_s);
        {
            // A transaction is already open, so the batch must neither start nor end one; ending
            // it here would take the insert out of the caller's hands before the commit. The
            // uncommitted row is visible because the read uses the same connection.
            const TranslationBatch texts;
            EXPECT_EQ(GetTranslation(u"MSG_NEW"_s), u"Neu"_s);
        }
        EXPECT_TRUE(connection.inTransaction()) << "the caller's transaction goes on";
        write.commit();
    }
    EXPECT_FALSE(connection.inTransaction());
    // an error inside the batch reaches the caller, and the batch still ends
    ClearTranslationCache();
    // MSG_DEL was cached by the first batch. Without the clearing just before, the cache would
    // answer and the dropped table would go unnoticed.
    try {
        const TranslationBatch texts;
        connection.exec(u"drop table translations"_s);
        GetTranslation(u"MSG_DEL"_s);
        ADD_FAILURE() << "no error";
    } catch (const DbError &) {
    }
    // The batch object was destroyed while the exception left the block, and that alone has to end
    // the transaction.
    EXPECT_FALSE(connection.inTransaction());

    // Covers the two states without a usable connection, first closed and then absent; creating
    // and destroying a batch must not throw in either.
    connection.close();
    EXPECT_NO_THROW({ const TranslationBatch texts; });
    Init::LanguageConnection.reset();
    EXPECT_NO_THROW({ const TranslationBatch texts; });
    // Puts the shared connection and language back as they were, so that later tests do not see
    // the ones used here.
    Init::LanguageConnection = std::move(kept);
    Init::LanguageId = keptLanguage;
}

TEST_F(TranslationLookup, LanguageNamesAndIds)
{
    // Every name is followed by a semicolon, the last one included; a table without rows gives an
    // empty text.
    EXPECT_EQ(GetLanguageList(*db), u"Deutsch;English;"_s);
    EXPECT_EQ(LanguageNameToId(*db, u"English"_s), u"EN"_s);
    // An unknown name gives the id AT. An unknown id below gives "AT" too, not the name "Deutsch"
    // that belongs to it.
    EXPECT_EQ(LanguageNameToId(*db, u"Klingonisch"_s), u"AT"_s);
    EXPECT_EQ(LanguageIdToName(*db, u"EN"_s), u"English"_s);
    EXPECT_EQ(LanguageIdToName(*db, u"XX"_s), u"AT"_s);
    db->exec(u"delete from languages"_s);
    EXPECT_EQ(GetLanguageList(*db), QString());
}

// The texts the build makes from data/translations: every item in every
// language, the ones of the start-up among them.
TEST(BuiltTranslations, EveryItemHasATextInEveryLanguage)
{
    DbSettings settings;
    settings.fileName = builtLanguageDatabase();
    settings.createIfMissing = false;
    DbConnection db(settings);
    db.open();
    QStringList languages;
    QSqlQuery names = db.exec(u"select languageid from languages"_s);
    while (names.next())
        languages.append(names.value(0).toString());
    // The exact list matters for the loops below, which demand a text for each item in each of
    // these languages.
    EXPECT_EQ(languages, (QStringList{u"AT"_s, u"DE"_s, u"EN"_s}));

    QSet<QString> items;
    // Collects an item if it has a row in any language, so one that is missing in just some of
    // them is still checked.
    QSqlQuery all = db.exec(u"select distinct itemid from translations"_s);
    while (all.next())
        items.insert(all.value(0).toString());
    EXPECT_TRUE(items.contains(u"LABEL_TIP"_s));
    EXPECT_TRUE(items.contains(u"MSG_UPDATESW"_s));
    // The const view keeps the range loop from detaching, and so copying, the shared Qt container.
    for (const QString &item : std::as_const(items)) {
        for (const QString &language : std::as_const(languages)) {
            QSqlQuery text =
                db.exec(u"select translationUTF8 from translations where itemid = ? and languageid = ?"_s,
                        {item, language});
            // Stops at the first missing row, since there would be no value to read from it on the
            // next line.
            ASSERT_TRUE(text.next()) << item.toStdString() << " " << language.toStdString();
            EXPECT_FALSE(text.value(0).toString().isEmpty()) << item.toStdString();
        }
    }
    // The cache is shared between connections, so it is emptied before reading from this database
    // and again afterwards.
    ClearTranslationCache();
    EXPECT_EQ(GetTranslation(db, u"LABEL_TIP"_s, u"AT"_s), u"Hinweis"_s);
    EXPECT_EQ(GetTranslation(db, u"LABEL_TIP"_s, u"EN"_s), u"Note"_s);
    ClearTranslationCache();
}
