#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

// One node of a tree control of the complete-frame catalogue. The order
// entry and the convert dialog have two each: TreeView1 holds the frame
// catalogue (headings, and frames whose element is the frame's element of
// the catalogue structure), TreeView2 the glazing groups of the chosen
// frame and their offers (whose element is the offer's element of the
// frame's configuration). A node without element is a heading. The element
// keeps its document alive, so a tree's nodes stay readable whatever
// becomes of the document they were read from.
struct CatalogueNode
{
    QString text;
    int parent = -1;       // position of the parent node in the list, -1 for a root
    QDomElement element;   // the catalogue element; null for a heading
    bool expanded = false; // shown with its children open
};

// The nodes of one tree in the order the tree shows them: every node
// stands after its parent. A tree's index is the position of its selected
// node in this list (-1 for none).
using CatalogueNodes = QList<CatalogueNode>;
