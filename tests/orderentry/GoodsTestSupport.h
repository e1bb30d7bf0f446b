#pragma once

#include "GoodsCatalogue.h"

#include <QStringList>

// A translation as "<KEY>", so that a test sees which text the code chose.
inline QString keyText(const QString &key)
{
    return QStringLiteral("<") + key + QStringLiteral(">");
}

// The labels of a catalogue tree from top to bottom, a category's with "-"
// before it, a group's with "--".
inline QStringList treeLabels(const GoodsTree &tree)
{
    QStringList list;
    for (const GoodsNode &node : tree.nodes)
        list.append((node.parent < 0           ? QString()
                            : node.parent == 0 ? QStringLiteral("-")
                                               : QStringLiteral("--"))
            + node.label);
    return list;
}

// Hooks of the catalogue cache that record the wait window and the cursor
// in the order the code sets them.
struct RecordingHooks
{
    QStringList events;
    Qt::CursorShape cursor = Qt::IBeamCursor;

    GoodsCatalogueCache::Hooks hooks()
    {
        return { keyText,
            [this](const QString &a, const QString &b) {
                events.append(QStringLiteral("wait ") + a + QStringLiteral(" / ") + b);
            },
            [this] { events.append(QStringLiteral("hide")); }, [this] { return cursor; },
            [this](Qt::CursorShape shape) {
                cursor = shape;
                events.append(QStringLiteral("cursor %1").arg(int(shape)));
            } };
    }
};
