#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <vector>

// Reading a b2bRezod order file that another program wrote.

// Files above this size are refused unread: real order documents stay far
// below a megabyte.
inline constexpr qint64 MaxOrderDocumentBytes = 16 * 1024 * 1024;

// The characters of an XML text from its bytes. A byte-order mark (UTF-8,
// UTF-16 either way) decides when there is one, and a declared encoding
// must agree with it; otherwise the declaration decides (UTF-8, UTF-16,
// ISO-8859-1, windows-1252, US-ASCII and the other encodings the system
// knows). Without either, text that is valid UTF-8 is read as UTF-8 and
// anything else as Windows-1252. False, with the reason, for a mark that
// contradicts the declaration, bytes that are invalid in the encoding, or
// an encoding the system does not know.
bool DecodeXmlText(const QByteArray &bytes, QString *text, QString *error);

// Reads the file into the document through the limited parse (no document
// type, so no entity; bounded depth), namespaces not processed, so that
// element names are matched as they are written. False with the reason
// when the file cannot be read, is too big, or is no well-formed XML.
bool ReadOrderDocument(const QString &path, QDomDocument &document, QString *error);

// A b2bRezod document read an item at a time. One reading of the whole text
// checks it as the limited parse does (no document type, bounded depth,
// well-formed: the same reasons) and notes where the header and each node
// of the items stand: the fast reading of plain XML (PlainXml.h) when the
// text is of that form, else the stream reader. The tree of one item is
// built from its own text when it is asked for and goes with it, so the
// whole document is never held as one tree. A document whose root has no
// "header" or no "items" child is read into one tree instead: the searches
// for them then look deeper.
class OrderDocumentItems
{
public:
    // False with the reason when the text is no well-formed XML within the
    // limits; nothing of it is then kept.
    bool read(QString text, QString *error);

    // The header as FindNodeByName finds it below a root named
    // "b2bRezod"; null for another root or when there is none.
    QDomElement header() const { return m_headerElement; }
    // Whether the root named "b2bRezod" has "items" (as FindNodeByName finds them).
    bool hasItems() const { return m_hasItems; }

    // The child nodes of the items, in document order, as the tree of the
    // whole document holds them (text only of spacing is none of them).
    int itemCount() const;
    struct Item
    {
        QDomDocument tree; // holds the item's nodes
        QDomNode node;     // the element, or a null node for text, a comment or an instruction
    };
    // index 0 .. itemCount()-1; an element whose own text fails to parse
    // (the check of the whole text let it pass) gives a null node.
    Item item(int index) const;

private:
    class Layout;
    struct Span
    {
        qsizetype start = -1; // -1: no element
        qsizetype end = -1;
    };
    QDomElement elementOf(Span span, QDomDocument &tree) const;

    QString m_text;
    bool m_plain = false; // read by the plain reading
    // set when the document is read into one tree
    QDomDocument m_whole;
    QDomNodeList m_wholeItems;
    QDomDocument m_headerTree;
    QDomElement m_headerElement;
    bool m_hasItems = false;
    std::vector<Span> m_items;
};

// Reads the file as ReadOrderDocument does, an item at a time.
bool ReadOrderDocument(const QString &path, OrderDocumentItems &document, QString *error);
