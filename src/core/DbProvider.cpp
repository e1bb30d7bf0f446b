/*
 * Picks the engine from the provider setting or from a connection's driver, falling back to SQLite
 * either way, and turns bracketed schema names into that engine's spelling.
 */
#include "DbProvider.h"

#include "Init.h"

#include <QSqlDriver>

using namespace Qt::StringLiterals;

DbEngine DbEngineFromProvider(const QString &provider)
{
    const QString upper = provider.toUpper();
    if (upper == u"MYSQL"_s)
        return DbEngine::MySQL;
    if (upper != u"SQLITE"_s) {
        static QString loggedValue;
        static bool logged = false;
        // Only the last reported value is remembered, so repeated calls with it stay quiet. The
        // flag is needed because a fresh QString equals an empty one, and an empty setting would
        // otherwise go unreported.
        if (!logged || loggedValue != provider) {
            logged = true;
            loggedValue = provider;
            WriteLogAlways(u"DbProvider"_s,
                           u"Unknown database provider \"%1\" in MAIN/DBPROVIDER, using SQLITE"_s.arg(provider));
        }
    }
    return DbEngine::SQLite;
}

DbEngine ConfiguredDbEngine()
{
    return DbEngineFromProvider(Init::DbProvider);
}

DbEngine DbEngineOf(const QSqlDriver *driver)
{
    // A null driver, or one for any other database system, counts as SQLite.
    return driver && driver->dbmsType() == QSqlDriver::MySqlServer ? DbEngine::MySQL : DbEngine::SQLite;
}

QString StripBrackets(const QString &text)
{
    QString result = text;
    result.remove(u'[');
    result.remove(u']');
    return result;
}

QString SqlName(DbEngine engine, const QString &bracketedName)
{
    // For example, "[a].[b]" becomes "a.b" for MySQL and stays unchanged for SQLite.
    return engine == DbEngine::MySQL ? StripBrackets(bracketedName) : bracketedName;
}
