/*
 * Searches the frame store by text filters and writes each hit as a line that also identifies its
 * item. FrameSearch walks the chosen files, tests items with FrameMatches and formats them with
 * FrameListLine; ParseFrameListLine later recovers file and position from the line. The position
 * is an index into the store's list, so a line is valid as long as that list keeps its order.
 */
#include "FrameDBSearch.h"

#include "Helpers.h"

using namespace Qt::StringLiterals;

namespace {

// Only the letters a to z count as letters here, as in the files' other
// readers: other characters keep their case.
QString upperAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return out;
}

// Both sides are raised to capitals, so the case of a to z does not matter, and the filter may
// occur anywhere in the value.
bool containsUpper(const QString &value, const QString &filter)
{
    return filter.isEmpty() || upperAscii(value).contains(upperAscii(filter));
}

bool nameMatches(const QString &framename, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    const QString name = upperAscii(framename);
    // No more than the first 100 parts are tried.
    const QStringList parts = filter.split(u'|').mid(0, 100);
    for (const QString &part : parts) {
        const QString p = part.trimmed();
        // Blank parts are skipped, since an empty text is contained in every name. A filter made
        // up of bars and spaces therefore matches nothing.
        if (!p.isEmpty() && name.contains(upperAscii(p)))
            return true;
    }
    return false;
}

} // namespace

QString FrameListLine(const FrameItem &item, int position, bool customer)
{
    QString line = item.framename;
    line.append(u" - "_s).append(item.framemodel).append(u" - "_s).append(item.size);
    line.append(u" - "_s).append(item.comment).append(u" | "_s);
    // Position 12 of the customer file ends the line with "| 00012 | K".
    line.append(IntToStrZero(position, 5)).append(u" | "_s).append(customer ? u"K"_s : u"L"_s);
    return line;
}

std::optional<FrameListRef> ParseFrameListLine(const QString &line)
{
    const QStringList parts = line.split(u'|');
    if (parts.size() < 3)
        return std::nullopt;
    const QString letter = parts.last().trimmed();
    bool ok = false;
    // Counted from the end, so a bar in the frame name does not shift the fields. The number is
    // read in base 10, and its leading zeros do no harm.
    const int position = parts[parts.size() - 2].trimmed().toInt(&ok);
    if (!ok || position < 0 || (letter != u"K" && letter != u"L"))
        return std::nullopt;
    return FrameListRef{position, letter == u"K"};
}

QString FrameMaterialWordOf(const QString &caption, const QStringList &captions)
{
    const qsizetype index = captions.indexOf(caption);
    // The index is tested against the word list too, because the captions come from the caller and
    // may be more numerous.
    return index >= 0 && index < FrameMaterialWords().size() ? FrameMaterialWords()[index] : QString();
}

bool FrameMatches(const FrameItem &item, const FrameFilters &filters, const QStringList &captions)
{
    if (!nameMatches(item.framename, filters.name) || !containsUpper(item.framemodel, filters.model)
        || !containsUpper(item.size, filters.size) || !containsUpper(item.comment, filters.comment))
        return false;
    // The material is compared whole and with case. A text that is no known caption yields an
    // empty word and so matches items without a material.
    return filters.material.isEmpty() || item.framematerial == FrameMaterialWordOf(filters.material, captions);
}

QStringList FrameSearch(const FrameStore &store, const FrameFilters &filters, const QStringList &captions,
                        bool customerFile, bool supplierFile)
{
    QStringList lines;
    if (customerFile) {
        const QList<FrameItem> items = store.customerItems();
        for (int i = 0; i < items.size(); ++i) {
            const FrameItem &item = items[i];
            if (FrameMatches(item, filters, captions))
                lines.append(FrameListLine(item, i, true));
        }
    }
    if (supplierFile) {
        const QList<FrameItem> items = store.supplierItems();
        for (int i = 0; i < items.size(); ++i) {
            const FrameItem &item = items[i];
            // Skipped frames still advance the index, so the positions of the others stay true.
            if (item.framematerial != u"CALC" && FrameMatches(item, filters, captions))
                lines.append(FrameListLine(item, i, false));
        }
    }
    return lines;
}

// A value of 2.5 becomes "-2.50"; mirroring that again gives 2.50.
QString MirroredDrillX(const QString &x)
{
    // 0 - x, not -x: an empty hole stays " 0.00" instead of "-0.00"
    return FloatToStrFixed(0.0 - StrToFloatSafe(x), 5, 2);
}
