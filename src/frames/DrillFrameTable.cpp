/*
 * Holds the frames of the drill-hole database in memory and filters them by four values. loadFile
 * passes the file's bytes to load, which replaces the table; search and allValues then read it
 * without changing it. The four values travel as arrays whose order is set by valuesOf, so
 * filters, results and entries must agree on that order.
 */
#include "DrillFrameTable.h"

#include "Helpers.h"
#include "SafeXml.h"

#include <QDomDocument>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The linear lookup keeps the order of first appearance, which a set would lose.
void addDistinct(QStringList &list, const QString &value)
{
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

QString childText(const QDomElement &entry, const QString &name)
{
    return GetNodeText(FindNodeByName(entry, name));
}

} // namespace

std::array<QString, 4> DrillFrameTable::valuesOf(const TFassungsliste &entry)
{
    return {entry.Lieferant, entry.Modell, entry.Groesse, entry.Zusatz};
}

bool DrillFrameTable::load(const QByteArray &xml)
{
    // Emptied before parsing, so a failed load does not leave the former frames behind.
    m_entries.clear();
    QDomDocument document;
    if (!ParseXmlSafely(xml, document, nullptr))
        return false;
    const QDomElement root = document.documentElement();
    // Qt leaves localName empty for elements parsed without namespace handling, so the tag name is
    // compared as well.
    if (root.localName() != u"drillHolesDB" && root.tagName() != u"drillHolesDB")
        return false;
    // The limit counts stored frames; entries skipped for want of a name do not use it up.
    for (QDomElement entry = root.firstChildElement(); !entry.isNull() && int(m_entries.size()) < Capacity;
         entry = entry.nextSiblingElement()) {
        TFassungsliste frame;
        frame.Fullname = childText(entry, u"framename"_s);
        // a frame without a name cannot be chosen; the frames after it can
        if (frame.Fullname.isEmpty())
            continue;
        frame.Lieferant = childText(entry, u"framesupplier"_s);
        frame.Modell = childText(entry, u"framemodel"_s);
        frame.Groesse = childText(entry, u"framesize"_s);
        frame.Zusatz = childText(entry, u"frameadditional"_s);
        if (frame.Zusatz.isEmpty())
            frame.Zusatz = childText(entry, u"frameaditional"_s); // as older files spell it
        m_entries.push_back(std::move(frame));
    }
    return true;
}

bool DrillFrameTable::loadFile(const QString &path)
{
    // Needed here too, because a file that cannot be opened returns before load is reached.
    m_entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return false;
    // The read has its own bound, which holds even if the file grows after its size was tested.
    return load(file.read(MaxFileBytes + 1));
}

std::array<QStringList, 4> DrillFrameTable::allValues() const
{
    std::array<QStringList, 4> values;
    for (const TFassungsliste &entry : m_entries) {
        const auto v = valuesOf(entry);
        for (std::size_t f = 0; f < v.size(); ++f)
            addDistinct(values[f], v[f]);
    }
    return values;
}

DrillFrameSearchResult DrillFrameTable::search(const DrillFrameFilters &filters) const
{
    DrillFrameSearchResult result;
    for (const TFassungsliste &entry : m_entries) {
        const auto v = valuesOf(entry);
        bool match = true;
        // An empty filter accepts any value, and the first mismatch ends the loop. With four empty
        // filters all frames match.
        for (std::size_t f = 0; f < v.size() && match; ++f)
            match = filters[f].isEmpty() || filters[f] == v[f];
        if (!match)
            continue;
        // Names are not made distinct: two matching frames of the same name give two entries,
        // unlike the value lists below.
        result.names.append(entry.Fullname);
        for (std::size_t f = 0; f < v.size(); ++f)
            addDistinct(result.values[f], v[f]);
    }
    return result;
}
