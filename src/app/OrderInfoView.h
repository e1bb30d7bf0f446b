#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;
class StoredOrderRow;
class TraceDisplay;

// What the order quick view shows of an order row: its text lines and its
// shape on the trace display. Numbers are shown as the shortest text of the
// stored value, with the locale's decimal separator.
namespace OrderInfoView {

struct Lookups
{
    // The text of a translation key.
    std::function<QString(const QString &key)> translate;
    // The name of a lens colour code in the lens catalogue; empty when the
    // catalogue has none.
    std::function<QString(const QString &code)> colourName;
    // The name of a complete-spectacles frame id; empty when unknown.
    std::function<QString(const QString &frameId)> frameName;
};

// The text lines, appended to `lines` one by one: a column the row lacks
// throws OrderRowError with the lines written so far kept.
void AppendLines(const StoredOrderRow &row, const Lookups &lookups, QStringList &lines);

// The shape of a lens order on the display (a goods order or an order
// without shape: an empty display), drawn at the zoom; flipSides is
// MAIN/FLIPSIDES.
void DrawShape(const StoredOrderRow &row, TraceDisplay &display, double zoom, int flipSides);

// The zoom of a slider position (12 to 108): position / 12.
inline double ZoomOfSlider(int position) { return position / 12.0; }

// The frame name of a frame id in the complete-frame structure file (the
// framename of the item whose frameid matches); empty when the file is
// missing or unreadable or holds no such frame.
QString CompleteFrameName(const QString &structureFile, const QString &frameId);

// BEZEICHNUNG of the colour code in OPTIONSCOLOR of the lens catalogue;
// empty when no row matches.
QString ColourName(DbConnection &lensCatalogue, const QString &code);

} // namespace OrderInfoView
