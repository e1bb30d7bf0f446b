#pragma once

#include "DbConnection.h"

#include <QString>

#include <optional>

// The texts of the program's windows and messages, looked up by item id
// (such as "MAIN_MSGSEND") and language id (MAIN/Language, "AT" by
// default) in table translations of the translation database.

// One entry of the translation cache.
struct TTransRecord
{
    QString ItemId;
    QString Translation;
};

// The text of the item in the language. Each text found (and the fallback
// "no translation" for an item the database lacks) is kept in a cache of
// 2000 entries found by item id, so an item is read from the database at
// most once; the cache is emptied whenever the lookup is asked for another
// language than the one its entries came in, so a change of language shows
// at once. Once the cache is full, further texts are returned without being
// kept.
//
// SQLite reads column translationUTF8, MySQL column translation (decoded by
// the connection's text tag); an empty text there gives column translation
// as stored. A connection that is not open is opened. A database error
// throws DbError and caches nothing. A MySQL server without the table
// translations (a new shop, before the main window's merge has made it)
// gives the fallback, not kept in the cache.
QString GetTranslation(DbConnection &connection, const QString &itemId, const QString &languageId);
// The same with the program's translation connection and language; without
// a translation connection the fallback text.
QString GetTranslation(const QString &itemId);

inline const QString NoTranslation = QStringLiteral("no translation");
constexpr int TranslationCacheCapacity = 2000;

// The texts a window looks up together, read in one read transaction of
// the program's translation connection for the object's lifetime: SQLite
// would otherwise take its lock and check its file anew for every text.
// Does nothing without an open translation connection, or inside a
// transaction of that connection; a transaction that cannot be begun is
// left out (each text is then read on its own, as without it).
class TranslationBatch
{
public:
    TranslationBatch();
    TranslationBatch(const TranslationBatch &) = delete;
    TranslationBatch &operator=(const TranslationBatch &) = delete;

private:
    std::optional<DbTransaction> m_reading;
};

// How many entries the cache holds, and how many queries the lookup has run
// in this process.
int TranslationCacheCount();
int TranslationQueryCount();
void ClearTranslationCache();

// The name of every row of table languages, in the database's order, each
// followed by ";".
QString GetLanguageList(DbConnection &connection);
// The id of the first language with that name, "AT" when there is none.
QString LanguageNameToId(DbConnection &connection, const QString &languageName);
// The name of the first language with that id, "AT" when there is none.
QString LanguageIdToName(DbConnection &connection, const QString &languageId);
