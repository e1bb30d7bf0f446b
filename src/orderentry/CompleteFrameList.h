#pragma once

#include "CompleteFrameCatalogue.h"
#include "CompleteFrameNodes.h"
#include "CompleteFrameStock.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <optional>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The frame catalogue of the complete-frame page: the supplier's catalogue
// structure cached as CFCache/CFStructure.XML (fetched from the calculation
// service as a Base64-coded ZIP when missing or old), the frame tree
// TreeView1 and the quick-select list CBQuickSelect built from it, the
// refresh button BitBtn1 and the quick select.
//
// A fetched archive is unpacked into a folder of its own under CFCache and
// its structure file read there; only a readable structure replaces the
// cached one (and, for the refresh, only then are the cached frame data and
// the complete-frame catalogue tables cleared).
//
// It also gives the order saving the stock check of the chosen frame.
class CompleteFrameList
{
public:
    explicit CompleteFrameList(OrderEntry &entry);

    // What becomes of a cached structure of a given age.
    using Age = CompleteFrameCatalogue::Age;
    // Up to 7 days after 00:00 of its day a structure is used; up to 14
    // the operator is asked (unless ask is false: then it is used); older
    // ones are fetched again.
    static Age StructureAge(const QDate &structureDay, const QDateTime &now, bool ask);
    // The day of a structure: the first eight characters of the TimeStamp
    // of its GetCFStructure element (yyyyMMdd), 30 September 2015 without
    // the attribute; none without the element or with an unreadable date.
    static std::optional<QDate> StructureDate(const QDomDocument &structure);
    // The frame tree of a structure: the root (rootText, open), below it
    // the headings of the two levels and the frames ("framename color",
    // their element), or for the error codes "3" and "4" one message node.
    // codes gets the frame codes in document order.
    static CatalogueNodes FrameNodes(const QDomDocument &structure, const QString &rootText,
                                     const QString &error3Text, const QString &error4Text, QStringList *codes);

    // Checks the cached structure's age (asking the operator where the
    // rule says), fetches it when missing and rebuilds both trees and the
    // quick-select list.
    void LoadCFList();
    // The same for the order import: nobody is asked, a structure that
    // would be asked about is used.
    void LoadCFListUnattended();
    // Selects the node of the tree whose element is the item and runs the
    // tree's change (nothing when no node has it).
    void SelectTreeNode(const QString &tree, const QDomElement &item);
    // The refresh: fetches the structure anew; a good one replaces the
    // cached frame data and empties the complete-frame catalogue, an error
    // answer is stored as the structure; then the list is loaded again.
    void BitBtn1Click();
    // Selects the frame whose code is the quick-select text (the last of
    // equal codes); nothing for an empty text or an unknown code.
    void CBQuickSelectExit();

private:
    struct Answer
    {
        QString text;          // the whole answer
        QString structureFile; // the unpacked, readable structure; empty for an error answer
    };

    void load(bool ask);
    void checkAge(const QString &file, bool ask);
    // Asks the service; throws on every failure. A structure answer is
    // unpacked into the folder and read there.
    Answer fetch(const QString &folder);
    void replaceStructure(const QString &from);
    void buildTree(const QString &file);
    void failed(const QString &what);
    void changed(const QString &tree);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
    CompleteFrameStock m_stock;
};
