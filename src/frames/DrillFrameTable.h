#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// One frame of the drill-hole frame database: its four search values and
// the frame name the order entry looks its drill points up by.
struct TFassungsliste
{
    QString Lieferant; // frame supplier
    QString Modell;
    QString Groesse;   // size
    QString Zusatz;    // additional information
    QString Fullname;  // frame name
};

// The four filters in their order: supplier, model, size, additional
// information.
using DrillFrameFilters = std::array<QString, 4>;

struct DrillFrameSearchResult
{
    QStringList names;                   // the matching frames' names in file order
    std::array<QStringList, 4> values;   // per filter the distinct non-empty values of the matches, in file order
};

// The frames of drillholes.xml (root "drillHolesDB", one child per frame of
// any element name) held for the search. Entries without a frame name are
// left out; at most Capacity entries are read.
class DrillFrameTable
{
public:
    static constexpr int Capacity = 20000;
    // a larger file is not read
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    // Replaces the table by the entries of the document; false (and an empty
    // table) when it is no XML or has another root.
    bool load(const QByteArray &xml);
    // The same from a file; false when it cannot be read.
    bool loadFile(const QString &path);
    void clear() { m_entries.clear(); }

    const std::vector<TFassungsliste> &entries() const { return m_entries; }
    // Per filter the distinct non-empty values of every entry, in file order.
    std::array<QStringList, 4> allValues() const;

    // The entries whose value equals each filter that is not empty (letter
    // case counts).
    DrillFrameSearchResult search(const DrillFrameFilters &filters) const;

    static std::array<QString, 4> valuesOf(const TFassungsliste &entry);

private:
    std::vector<TFassungsliste> m_entries;
};
