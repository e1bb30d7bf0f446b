#pragma once

#include "FrameStore.h"

#include <QString>
#include <QStringList>

#include <optional>

// The search of the frame database dialog and the texts of its result list.
// A line ends with " | " + the item's position as five digits + " | " + "K"
// (customer file) or "L" (supplier file); the text in front may itself hold
// "|", so a line is read back from its end.

struct FrameListRef
{
    int position = -1;
    bool customer = false;
};

QString FrameListLine(const FrameItem &item, int position, bool customer);
// None when the line does not end with a position and a letter K or L.
std::optional<FrameListRef> ParseFrameListLine(const QString &line);

// The stored German material word of a caption of the material list (the
// five captions in the order of FrameMaterialWords()); empty for any other
// text.
QString FrameMaterialWordOf(const QString &caption, const QStringList &captions);

struct FrameFilters
{
    QString name; // parts joined by "|"; an item matches one of them
    QString model;
    QString size;
    QString comment;
    QString material; // the material field's text: a caption or empty
};

// Whether an item passes every filter that is set. captions: those of the
// material list.
bool FrameMatches(const FrameItem &item, const FrameFilters &filters, const QStringList &captions);

// The result lines: customer items first, then the supplier's frames (pure
// shapes left out), each file only when searched.
QStringList FrameSearch(const FrameStore &store, const FrameFilters &filters, const QStringList &captions,
                        bool customerFile, bool supplierFile);

// A drill-grid x value copied to the other side: the value negated, two
// decimals right-aligned in five characters.
QString MirroredDrillX(const QString &x);
