#pragma once

// Writing a benchmark's catalogue straight into an SQLite file through the
// sqlite3 C API, and the handle of a program connection.

#include "DbConnection.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

inline sqlite3 *handleOf(DbConnection &connection)
{
    const QVariant handle = connection.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.constData());
}

inline void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// One insert statement, its values bound by position, run again and again.
struct Insert
{
    sqlite3_stmt *statement = nullptr;
    Insert(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~Insert() { sqlite3_finalize(statement); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;
    Insert &text(int index, const QByteArray &value)
    {
        sqlite3_bind_text(statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &number(int index, int value)
    {
        sqlite3_bind_int(statement, index, value);
        return *this;
    }
    void run()
    {
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
};
