/*
 * Flattens an INI file into a map and compares two such maps, so a test can take a snapshot before
 * and after an action and assert exactly which keys it touched. Neither function keeps state.
 */
#include "FormTestSupport.h"

#include "TestSupport.h"

using namespace Qt::StringLiterals;

QMap<QString, QString> iniEntries(const QString &path)
{
    QMap<QString, QString> entries;
    QString section;
    for (const QString &raw : QString::fromLatin1(readFileBytes(path)).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toUpper();
        } else if (const qsizetype equals = line.indexOf(u'='); equals > 0) {
            // A repeated key keeps its last value; a line without a name before the equals sign is
            // dropped.
            entries.insert(section + u'/' + line.left(equals).trimmed().toUpper(), line.mid(equals + 1).trimmed());
        }
    }
    return entries;
}

QStringList iniChanges(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()) || before.value(it.key()) != it.value())
            changes.append(it.key() + u'=' + it.value());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changes.append(it.key());
    }
    // One order for additions and removals together, so tests can compare with a literal list.
    changes.sort();
    return changes;
}
