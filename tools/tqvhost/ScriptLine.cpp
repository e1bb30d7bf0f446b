/*
 * Cuts a script line into words and turns single words into typed QVariants. The splitter resolves
 * backslash escapes but leaves the double quotes on a word, and the parser relies on them: a
 * quoted "12" becomes text, a bare 12 an int. Neither function keeps state between calls, and both
 * write *error only when they return false.
 */
#include "ScriptLine.h"

#include <QFile>
#include <QLocale>

using namespace Qt::StringLiterals;

bool splitScriptLine(const QString &line, QStringList *words, QString *error)
{
    words->clear();
    QString current;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size()) {
                const QChar n = line[++i];
                // Only \n has a meaning of its own, a line break; any other escaped character
                // stands for itself, so \" adds a quote without ending the text.
                current += n == u'n' ? QChar(u'\n') : n;
            } else if (c == u'"') {
                quoted = false;
                current += c; // the closing quote marks the word as text
            } else {
                current += c;
            }
            continue;
        }
        if (c.isSpace()) {
            if (inWord)
                words->append(current);
            current.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'"')
            quoted = true;
        current += c;
    }
    if (quoted) {
        *error = u"unterminated quoted text"_s;
        return false;
    }
    if (inWord)
        words->append(current);
    return true;
}

bool parseScriptValue(const QString &word, QVariant *value, QString *error)
{
    if (word.size() >= 2 && word.startsWith(u'"') && word.endsWith(u'"')) {
        *value = word.mid(1, word.size() - 2);
        return true;
    }
    if (word.startsWith(u'"') || word.endsWith(u'"')) {
        *error = u"malformed quoted text %1"_s.arg(word);
        return false;
    }
    if (word.startsWith(u'@')) {
        QFile file(word.mid(1));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = u"cannot read %1"_s.arg(word.mid(1));
            return false;
        }
        *value = QString::fromUtf8(file.readAll());
        return true;
    }
    if (word == u"true"_s || word == u"false"_s) {
        *value = word == u"true"_s;
        return true;
    }
    bool ok = false;
    const qlonglong n = word.toLongLong(&ok);
    // 2147483647 is stored as an int, 2147483648 as a qlonglong.
    if (ok) {
        *value = n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n);
        return true;
    }
    // The C locale keeps '.' as the decimal point whatever the user's settings. Whole numbers too
    // large for 64 bits also end up here, as doubles.
    const double d = QLocale::c().toDouble(word, &ok);
    if (ok) {
        *value = d;
        return true;
    }
    *value = word;
    return true;
}
