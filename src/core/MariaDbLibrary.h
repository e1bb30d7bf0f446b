#pragma once

#include <QString>

#include <mysql.h>

// The MariaDB client library's statement functions, loaded when a MySQL
// connection first needs them rather than with the program: a shop on
// SQLite never maps the library nor its TLS libraries. On MySQL the Qt
// driver has loaded the same library already for its connection, so the
// handles it gives out belong to these functions.
struct MariaDbLibrary
{
    decltype(&::mysql_options) options = nullptr;
    decltype(&::mysql_get_socket) getSocket = nullptr;
    decltype(&::mysql_get_timeout_value_ms) getTimeoutValueMs = nullptr;
    decltype(&::mysql_stmt_init) stmtInit = nullptr;
    decltype(&::mysql_stmt_prepare) stmtPrepare = nullptr;
    decltype(&::mysql_stmt_close) stmtClose = nullptr;
    decltype(&::mysql_stmt_execute) stmtExecute = nullptr;
    decltype(&::mysql_stmt_execute_start) stmtExecuteStart = nullptr;
    decltype(&::mysql_stmt_execute_cont) stmtExecuteCont = nullptr;
    decltype(&::mysql_stmt_error) stmtError = nullptr;
    decltype(&::mysql_stmt_param_count) stmtParamCount = nullptr;
    decltype(&::mysql_stmt_bind_param) stmtBindParam = nullptr;
    // why it could not be loaded; empty once it is
    QString error;

    bool isLoaded() const { return error.isEmpty(); }

    // The library of that file name (or path) with every function above,
    // or one whose error names the file and what was missing. The library
    // stays loaded to the process's end.
    static MariaDbLibrary load(const char *file);
};

// The system's client library (libmariadb.so.3), loaded once for the whole
// process on the first call (thread-safe).
const MariaDbLibrary &mariaDb();
