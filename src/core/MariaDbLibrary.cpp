/*
 * Fills a table of function pointers from the MariaDB client library at run time: load() pairs
 * symbols with members, and mariaDb() keeps one such table for the process.
 */
#include "MariaDbLibrary.h"

#include "SharedLibrary.h"

MariaDbLibrary MariaDbLibrary::load(const char *file)
{
    // Symbols are looked up by text, so the compiler cannot notice a name paired with the wrong
    // member; a new member needs its line here too.
    return LoadLibraryFunctions<MariaDbLibrary>(file, [](SharedLibrary &library, MariaDbLibrary &api) {
        library.resolve("mysql_options", api.options);
        library.resolve("mysql_get_socket", api.getSocket);
        library.resolve("mysql_get_timeout_value_ms", api.getTimeoutValueMs);
        library.resolve("mysql_stmt_init", api.stmtInit);
        library.resolve("mysql_stmt_prepare", api.stmtPrepare);
        library.resolve("mysql_stmt_close", api.stmtClose);
        library.resolve("mysql_stmt_execute", api.stmtExecute);
        library.resolve("mysql_stmt_execute_start", api.stmtExecuteStart);
        library.resolve("mysql_stmt_execute_cont", api.stmtExecuteCont);
        library.resolve("mysql_stmt_error", api.stmtError);
        library.resolve("mysql_stmt_param_count", api.stmtParamCount);
        library.resolve("mysql_stmt_bind_param", api.stmtBindParam);
    });
}

// A failed load is kept as well: later calls return the same table with its error set.
const MariaDbLibrary &mariaDb()
{
    // the client library's name (its interface version) in MariaDB Connector/C 3
    static const MariaDbLibrary library = MariaDbLibrary::load("libmariadb.so.3");
    return library;
}
