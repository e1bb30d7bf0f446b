#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The words of one script line: blanks separate them, double quotes keep
// a text together ("a \"b\"" with backslash escapes). False with *error
// for an unterminated quote.
bool splitScriptLine(const QString &line, QStringList *words, QString *error);

// A value as scripts write it: a whole number, a decimal number with '.',
// true or false, a text in double quotes, @file for a file's text; any
// other word is taken as text.
bool parseScriptValue(const QString &word, QVariant *value, QString *error);
