#pragma once

#include <QString>

// Makes an SQLite file from SQL text with the sqlite3 command-line tool,
// the way an operator's tool would write it.
void makeSqliteFile(const QString &path, const QString &sql);

// The translation database the build made from data/translations.
QString builtLanguageDatabase();
