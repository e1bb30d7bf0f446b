/*
 * Looks up texts by item and language, first in a process-wide cache and then in the database.
 * GetTranslation empties the cache on a change of language, searches it, and on a miss calls
 * readTranslation, whose result it keeps while there is room. TranslationBatch can hold a read
 * transaction around many such lookups. The language lists and names are read straight from the
 * database each time.
 */
#include "Translations.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbStructure.h"
#include "FieldReaders.h"
#include "Init.h"

#include <QList>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The entries belong to languageId but not to a connection: a lookup through another connection in
// the same language gets the text already kept. A text changed in the database shows only after
// the cache is emptied.
struct TranslationCache
{
    QList<TTransRecord> entries;
    QString languageId;
    int queries = 0;
};

TranslationCache &cache()
{
    static TranslationCache instance;
    return instance;
}

// A text column: binary values hold UTF-8 bytes, text values arrive
// decoded.
QString utf8Text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// The text, or nothing when a MySQL server has no table translations yet
// (a new shop's first start, before the merge has made and filled it).
std::optional<QString> readTranslation(DbConnection &connection, const QString &itemId, const QString &languageId)
{
    if (!connection.isOpen())
        connection.open();
    const bool mysql = connection.engine() == DbEngine::MySQL;
    const QString sql = mysql
        ? u"select translation from translations where itemid = ? and languageid = ?"_s
        : u"select translationUTF8, translation from translations where itemid = ? and languageid = ?"_s;
    // Counted before the statement runs, so a failing query counts too, while a cache hit does
    // not.
    ++cache().queries;
    try {
        if (!mysql) {
            // one statement for every text, run by SQLite itself: the window
            // looks up a hundred at its start
            const std::optional<FieldRow> row = connection.readKeptRow(sql, {itemId, languageId});
            // A missing row gives the fallback as an ordinary text, which the caller caches; this
            // spares a query each time an unknown item is asked for again.
            if (!row)
                return NoTranslation;
            const QString text = utf8Text(row->value(0));
            return text.isEmpty() ? row->value(1).toString() : text;
        }
        return connection.execKept(sql, {itemId, languageId}, [&](QSqlQuery &query) -> QString {
            if (!query.next())
                return NoTranslation;
            const QVariant stored = query.value(0);
            const QString text = DecodeMySqlText(stored, connection.textTag());
            return text.isEmpty() ? stored.toString() : text;
        });
    } catch (const DbError &) {
        // The table is looked for only after a failure, so a normal lookup pays nothing for the
        // check. With the table present, or the connection lost, the error has another cause and
        // is passed on.
        if (mysql && connection.isOpen() && !TableExists(connection, u"translations"_s))
            return std::nullopt;
        throw;
    }
}

QString firstValue(DbConnection &connection, const QString &sql, const QString &argument, const QString &fallback)
{
    if (!connection.isOpen())
        connection.open();
    QSqlQuery query = connection.exec(sql, {argument});
    // Without an "order by", the first row is whichever the database delivers first.
    return query.next() ? query.value(0).toString() : fallback;
}

} // namespace

QString GetTranslation(DbConnection &connection, const QString &itemId, const QString &languageId)
{
    TranslationCache &c = cache();
    // This has to come before the search: entries carry no language, so a text of the former
    // language would otherwise be returned.
    if (languageId != c.languageId) {
        c.entries.clear();
        c.languageId = languageId;
    }
    for (const TTransRecord &entry : std::as_const(c.entries)) {
        if (entry.ItemId == itemId)
            return entry.Translation;
    }
    const std::optional<QString> text = readTranslation(connection, itemId, languageId);
    // Not cached, so that the real text is found once the table exists.
    if (!text)
        return NoTranslation;
    if (c.entries.size() < TranslationCacheCapacity)
        c.entries.append({itemId, *text});
    return *text;
}

QString GetTranslation(const QString &itemId)
{
    if (!Init::LanguageConnection)
        return NoTranslation;
    return GetTranslation(*Init::LanguageConnection, itemId, Init::LanguageId);
}

TranslationBatch::TranslationBatch()
{
    DbConnection *connection = Init::LanguageConnection.get();
    // An outer transaction already covers the reads, and a second one is not begun inside it.
    if (!connection || !connection->isOpen() || connection->inTransaction())
        return;
    try {
        // Deferred, so that beginning it takes no lock in SQLite; the first read does. If this
        // throws, m_reading stays empty and the lookups go on without it.
        m_reading.emplace(*connection, DbConnection::Transaction::Deferred);
    } catch (const DbError &) {
    }
}

int TranslationCacheCount()
{
    return int(cache().entries.size());
}

int TranslationQueryCount()
{
    return cache().queries;
}

void ClearTranslationCache()
{
    // The query count is left as it is, since it covers the whole process.
    cache().entries.clear();
    cache().languageId.clear();
}

QString GetLanguageList(DbConnection &connection)
{
    if (!connection.isOpen())
        connection.open();
    QSqlQuery query = connection.exec(u"select languagename from languages"_s);
    QString list;
    while (query.next())
        list += query.value(0).toString() + u';';
    return list;
}

QString LanguageNameToId(DbConnection &connection, const QString &languageName)
{
    return firstValue(connection, u"select languageid from languages where languagename = ?"_s, languageName,
                      u"AT"_s);
}

QString LanguageIdToName(DbConnection &connection, const QString &languageId)
{
    return firstValue(connection, u"select languagename from languages where languageid = ?"_s, languageId,
                      u"AT"_s);
}
