// A b2bRezod order file from another shop program, read an item at a time:
// it must accept and refuse exactly what the tree of the whole document
// accepts and refuses, and give the same header and items.
#include "FuzzSupport.h"
#include "Helpers.h"
#include "OrderDocumentFile.h"
#include "XmlLimits.h"

#include <QDomDocument>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Writes a node and its subtree as one string, so that two trees can be compared as text. An
// element a with attribute x of 1 that holds the text t gives 1:a[x=1]{3:#text="t"}.
QString dump(const QDomNode &node)
{
    if (node.isNull())
        return u"(none)"_s;
    QString out = QString::number(int(node.nodeType())) + u':' + node.nodeName();
    if (node.isElement()) {
        const QDomNamedNodeMap attributes = node.attributes();
        QStringList pairs;
        for (int i = 0; i < attributes.count(); ++i)
            pairs.append(attributes.item(i).nodeName() + u'=' + attributes.item(i).nodeValue());
        // The attribute map promises no order, so without sorting, equal elements could give
        // different strings.
        pairs.sort();
        out += u'[' + pairs.join(u'|') + u']';
    } else {
        out += u"=\""_s + node.nodeValue() + u'"';
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        out += u'{' + dump(child) + u'}';
    return out;
}

// Gives the expected text: header first, then whether there are items, then a line for each child
// of items.
QString wholeTree(const QString &text)
{
    QDomDocument doc;
    QString error;
    // The error text becomes part of the result, so both readers must refuse with the same
    // message, not merely both refuse.
    if (!ParseXmlLimited(text, doc, XmlNamespaces::Ignored, &error))
        return u"refused: "_s + error;
    const QDomElement root = doc.documentElement();
    // A root of another name is treated as having no header, and the result is then just (none).
    const QDomElement header = root.nodeName() == u"b2bRezod"_s ? FindNodeByName(root, u"header"_s) : QDomElement();
    QString out = dump(header);
    if (header.isNull())
        return out;
    const QDomElement items = FindNodeByName(root, u"items"_s);
    out += items.isNull() ? u"\nno items"_s : u"\nitems"_s;
    // A child that is no element keeps its place as (none), so the item reader has to count it
    // too. With no items node the loop does not run.
    for (QDomNode child = items.firstChild(); !child.isNull(); child = child.nextSibling())
        out += u'\n' + (child.isElement() ? dump(child) : u"(none)"_s);
    return out;
}

// Builds its text in the same layout as wholeTree. The fixed words and their order must be changed
// in both together, or equal documents would abort the run.
QString itemAtATime(const QString &text)
{
    OrderDocumentItems document;
    QString error;
    if (!document.read(text, &error))
        return u"refused: "_s + error;
    QString out = dump(document.header());
    if (document.header().isNull())
        return out;
    out += document.hasItems() ? u"\nitems"_s : u"\nno items"_s;
    for (int i = 0; i < document.itemCount(); ++i)
        out += u'\n' + dump(document.item(i).node);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString expected = wholeTree(text);
    const QString read = itemAtATime(text);
    if (read != expected) {
        std::fprintf(stderr, "item-at-a-time reading differs from the whole tree\nwhole tree:\n%s\nitem at a time:\n%s\n",
                     qPrintable(expected), qPrintable(read));
        std::abort();
    }
    return 0;
}
