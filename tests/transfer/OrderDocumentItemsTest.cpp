/*
 * Checks that reading an order document one item at a time gives the same result as parsing it
 * into a single tree. wholeTree makes the reference with ParseXmlLimited, itemAtATime goes through
 * OrderDocumentItems, and both fill a Reading in which dump has turned the nodes into text, so
 * that strings are compared instead of trees. The comparison runs over a table of chosen documents
 * and then over single-character changes of a small one. The last test sets the element tree of
 * PlainXml against the one QDomDocument builds.
 */
#include "Helpers.h"
#include "OrderDocumentFile.h"
#include "PlainXml.h"
#include "XmlLimits.h"

#include <QDomDocument>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The node and everything below it as text: kind, name, attributes in
// name order, values.
QString dump(const QDomNode &node)
{
    // An absent node needs a text of its own: a missing header gives (none), while an empty one
    // gives 1:header[].
    if (node.isNull())
        return u"(none)"_s;
    // The kind is part of the text so that nodes with equal content stay apart: x as text starts
    // with 3:#text, the same x as a CDATA section with 4:#cdata-section.
    QString out = u"%1:%2"_s.arg(int(node.nodeType())).arg(node.nodeName());
    if (node.isElement()) {
        const QDomNamedNodeMap attributes = node.attributes();
        QStringList pairs;
        for (int i = 0; i < attributes.count(); ++i)
            pairs.append(attributes.item(i).nodeName() + u'=' + attributes.item(i).nodeValue());
        // QDomNamedNodeMap promises no order, so two equal elements could otherwise give different
        // texts.
        std::sort(pairs.begin(), pairs.end());
        out += u'[' + pairs.join(u'|') + u']';
    } else {
        out += u"=\""_s + node.nodeValue() + u'"';
    }
    const QDomNodeList children = node.childNodes();
    if (!children.isEmpty()) {
        out += u'{';
        // Each child is dumped in the same way and closed with a semicolon, so <a><b/></a> becomes
        // 1:a[]{1:b[];}.
        for (int i = 0; i < children.count(); ++i)
            out += dump(children.at(i)) + u';';
        out += u'}';
    }
    return out;
}

// What the import read from a document when it held it as one tree: the
// refusal, or the header and the items' child nodes (elements in full,
// other nodes as "(none)", which the run takes as an item without order).
struct Reading
{
    bool ok = false;
    QString error;
    QString header;
    // Kept beside the list because a document without an items element and one with an empty items
    // element both give an empty list.
    bool hasItems = false;
    QStringList items;
};

Reading wholeTree(const QString &text)
{
    Reading r;
    QDomDocument doc;
    r.ok = ParseXmlLimited(text, doc, XmlNamespaces::Ignored, &r.error);
    if (!r.ok)
        return r;
    const QDomElement root = doc.documentElement();
    // Another root is no refusal: ok stays true and the header is null. The name is compared with
    // its prefix, so x:b2bRezod is another root as well.
    const QDomElement header = root.nodeName() == u"b2bRezod"_s ? FindNodeByName(root, u"header"_s) : QDomElement();
    r.header = dump(header);
    // Without a header the items are not looked at and hasItems stays false; itemAtATime stops at
    // the same point, or the two readings could not be compared.
    if (header.isNull())
        return r;
    const QDomElement items = FindNodeByName(root, u"items"_s);
    r.hasItems = !items.isNull();
    const QDomNodeList children = items.childNodes();
    // A comment or loose text among the items keeps its place in the list, so a shifted position
    // shows up as a difference.
    for (int i = 0; i < children.count(); ++i)
        r.items.append(children.at(i).isElement() ? dump(children.at(i)) : u"(none)"_s);
    return r;
}

Reading itemAtATime(const QString &text)
{
    Reading r;
    OrderDocumentItems document;
    r.ok = document.read(text, &r.error);
    if (!r.ok)
        return r;
    r.header = dump(document.header());
    if (document.header().isNull())
        return r;
    r.hasItems = document.hasItems();
    // A position that holds no element has to come back as a null node, which dump writes as
    // (none), the text wholeTree uses for it.
    for (int i = 0; i < document.itemCount(); ++i)
        r.items.append(dump(document.item(i).node));
    return r;
}

// Reads the text both ways and compares field by field. The checks do not stop at the first
// difference, so a failing case shows all fields that differ, each with the name of the case.
void expectSameReading(const QString &text, const char *what)
{
    const Reading expected = wholeTree(text);
    const Reading read = itemAtATime(text);
    EXPECT_EQ(read.ok, expected.ok) << what;
    EXPECT_EQ(read.error.toStdString(), expected.error.toStdString()) << what;
    EXPECT_EQ(read.header.toStdString(), expected.header.toStdString()) << what;
    EXPECT_EQ(read.hasItems, expected.hasItems) << what;
    EXPECT_EQ(read.items.join(u'\n').toStdString(), expected.items.join(u'\n').toStdString()) << what;
}

// Wraps inner in depth elements: nested(2, x) gives <n><n>x</n></n>.
QString nested(int depth, const QString &inner = {})
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += u"<n>"_s;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += u"</n>"_s;
    return text;
}

const QString kHeader = u"<header><software typeOf=\"ORIGINATOR\"><name>Shop &amp; Co</name></software>"
                        u"<orderParties role='SHIPTO'><id>555</id></orderParties></header>"_s;

// The line break after the opening items tag, like the one at the end of kItem, puts text made
// only of spacing between the items, which neither reading may count as a position.
QString order(const QString &items, const QString &header = kHeader)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<b2bRezod>"_s + header + u"<items>\n"_s + items
        + u"</items></b2bRezod>\n"_s;
}

const QString kItem = u"<item><referenceNo>K-1</referenceNo><pair><lens side=\"RIGHT\" quantity=\"1\">"
                      u"<sphere>-1.25</sphere><note>a &lt; b &gt; c &quot;d&quot; &apos;e&apos;</note></lens>"
                      u"<frame><binaries format=\"OMA3.02\">4A4F423D31</binaries></frame></pair></item>\n"_s;

struct DocumentCase
{
    const char *what;
    QString text;
};

// Every document gives, item by item, what the tree of the whole document
// gave: the same refusal with the same reason, or the same header, items and
// positions.
TEST(OrderDocumentItems, ReadsAsTheWholeTree)
{
    // The first part holds documents that differ in structure, prefixes, spacing and characters,
    // the second those to be refused. Where a document has two faults, their order matters: the
    // reason must be that of the fault the limited parse meets first, as in the pair with deep
    // nesting before and after a wrong end tag. The depths are worked out from MaxXmlDepth, so
    // they follow a change of the limit.
    const DocumentCase cases[] = {
        {"plain items", order(kItem + kItem + u"<item><stockLens><code>1</code></stockLens></item>"_s)},
        {"no declaration, spacing around the root", u"\n  <b2bRezod>"_s + kHeader + u"<items>"_s + kItem
                                                      + u"</items></b2bRezod>\n\n"_s},
        {"header after the items",
         u"<b2bRezod><items>"_s + kItem + u"</items>"_s + kHeader + u"</b2bRezod>"_s},
        {"a second header and second items are not read",
         u"<b2bRezod>"_s + kHeader + u"<header><name>2</name></header><items>"_s + kItem
             + u"</items><items><item><pair/></item></items></b2bRezod>"_s},
        {"prefixes without declaration",
         u"<b2bRezod><p:header><p:software typeOf=\"SENDER\"><p:name>X</p:name></p:software></p:header>"
         u"<q:items><q:item><q:pair/></q:item></q:items></b2bRezod>"_s},
        {"prefixes declared on the root",
         u"<b2bRezod xmlns:p=\"urn:b2b\" xmlns=\"urn:d\"><p:header/><p:items><p:item p:a=\"1\"><p:pair/></p:item>"
         u"</p:items></b2bRezod>"_s},
        {"a prefixed root is another root", u"<x:b2bRezod><x:header/><x:items/></x:b2bRezod>"_s},
        {"another root", u"<order><header/><items><item/></items></order>"_s},
        {"header deeper in the tree", u"<b2bRezod><meta><header><name>deep</name></header></meta><items>"_s + kItem
                                          + u"</items></b2bRezod>"_s},
        {"items deeper in the tree", u"<b2bRezod>"_s + kHeader + u"<body><items>"_s + kItem
                                         + u"</items></body></b2bRezod>"_s},
        {"no items", u"<b2bRezod>"_s + kHeader + u"</b2bRezod>"_s},
        {"empty items, empty header", u"<b2bRezod><header/><items/></b2bRezod>"_s},
        {"nodes that are no elements among the items",
         order(kItem + u"<!-- a note -->loose &amp; text<?note x?><![CDATA[ ]]><![CDATA[]]>"_s + kItem)},
        {"text only of spacing among the items", order(u"  &#32;\t \u00A0\u2003\n"_s + kItem + u"\n\n"_s)},
        {"other spacing characters in text and values",
         order(u"\u0085"_s + kItem + u"<item a=\"\u0085\u2028\"><pair>\u2028</pair><p>x\u0085</p></item>"_s)},
        {"CDATA, character references and comments in values",
         order(u"<item><pair><a><![CDATA[x < y & z]]></a><b>&#65;&#x42;</b><c>1<!-- c -->2</c></pair></item>"_s)},
        {"entities and spacing in attribute values",
         order(u"<item k=\"a&amp;b\" t=\"x\ty\"><pair q='&quot;'/></item>"_s)},
        {"carriage returns", order(u"<item>\r\n<pair>a\r\nb\rc</pair>\r\n</item>\r\n"_s)},
        {"empty elements and spacing in tags",
         order(u"<item/><item ><pair /></item ><item\n a = 'x>y' b=\"'\"><pair></pair></item\n>"_s)},
        {"names with dots, dashes and digits", order(u"<item><pair><a.b-c_1 x-y.z=\"1\"/></pair></item>"_s)},
        {"non-ASCII names and text", order(u"<item><pair><größe>Müller €</größe></pair></item>"_s)},
        {"characters beyond the basic plane", order(u"<item><pair><n>\U0001F600</n></pair></item>"_s)},
        {"a declaration with standalone",
         u"<?xml version=\"1.0\" standalone=\"yes\"?><b2bRezod><header/><items/></b2bRezod>"_s},
        {"a byte-order mark", u"\uFEFF<b2bRezod><header/><items/></b2bRezod>"_s},
        {"nesting at the limit", order(u"<item><pair>"_s + nested(MaxXmlDepth - 5) + u"</pair></item>"_s)},
        // refusals: the reason is the one the limited parse gives
        {"a mismatched tag in the third item", order(kItem + kItem + u"<item><pair></item></pair>"_s + kItem)},
        {"an undeclared entity in the second item", order(kItem + u"<item><pair>&nbsp;</pair></item>"_s + kItem)},
        {"an attribute given twice", order(kItem + u"<item a=\"1\" a=\"2\"/>"_s)},
        {"no space between attributes", order(u"<item a=\"1\"b=\"2\"/>"_s)},
        {"]]> in text", order(u"<item>a]]>b</item>"_s)},
        {"a control character", order(u"<item>a\u0001b</item>"_s)},
        {"a lone surrogate", order(u"<item>a"_s + QChar(0xD800) + u"b</item>"_s)},
        {"'<' in an attribute value", order(u"<item a=\"<\"/>"_s)},
        {"the document cut inside an item", order(kItem + kItem).left(order(kItem + kItem).indexOf(u"4A4F"_s, 300))},
        {"content after the root", order(kItem) + u"<more/>"_s},
        {"text after the root", order(kItem) + u"x"_s},
        {"an empty text", QString()},
        {"a document type", u"<?xml version=\"1.0\"?><!DOCTYPE b2bRezod><b2bRezod><header/><items/></b2bRezod>"_s},
        {"nested too deep inside the second item",
         order(kItem + u"<item><pair>"_s + nested(MaxXmlDepth) + u"</pair></item>"_s + kItem)},
        {"too deep before a later fault",
         order(u"<item><pair>"_s + nested(MaxXmlDepth) + u"</pair></item><item></pair>"_s)},
        {"a fault before deep nesting",
         order(u"<item></pair><item><pair>"_s + nested(MaxXmlDepth) + u"</pair></item>"_s)},
        {"a declaration not at the start", u" <?xml version=\"1.0\"?><b2bRezod/>"_s},
        {"a declaration of another version", u"<?xml version=\"2.0\"?><b2bRezod><header/><items/></b2bRezod>"_s},
        {"a name with two colons", order(u"<a:b:c/>"_s)},
        {"too deep behind a prefix that nothing declares",
         order(u"<x:item><pair>"_s + nested(MaxXmlDepth) + u"</pair></x:item>"_s)},
    };
    for (const DocumentCase &c : cases)
        expectSameReading(c.text, c.what);
}

// A document the plain reading takes must be one the parser takes, giving
// the same tree: every single change of a plain document (a character left
// out, or one of the characters that matter to XML put in) is read both ways.
TEST(OrderDocumentItems, EverySmallChangeOfAPlainDocumentReadsAsTheWholeTree)
{
    const QString base = u"<?xml version=\"1.0\"?>\n<b2bRezod><header><s t=\"O\">A&amp;B</s></header>"
                         u"<items> <item k='1'><pair><l side=\"R\">-1.25</l><e/></pair></item>\n"
                         u"<item><stockLens>x &lt; y</stockLens></item></items></b2bRezod>\n"_s;
    // Ignores every event, since only the return value of ReadDocument is of interest: whether the
    // plain reading takes the text at all.
    class Count final : public PlainXml::Events
    {
    public:
        void startElement(int, QStringView, qsizetype) override {}
        void attribute(QStringView, QStringView) override {}
        void text(int, QStringView) override {}
        void endElement(int, qsizetype) override {}
    } ignore;
    // The unchanged text has to be plain itself; otherwise the count of changes that stay plain
    // would say nothing.
    ASSERT_TRUE(PlainXml::ReadDocument(base, MaxXmlDepth, ignore));
    const QString inserted = u"<>&;'\"/=! ]?-:x\r\t\n"_s;
    int plainChanges = 0;
    // Runs one past the last character, because a character can also be put in at the very end,
    // where there is none to leave out. With about 200 characters in the base and 18 to insert,
    // some 3800 texts are read.
    for (qsizetype at = 0; at <= base.size(); ++at) {
        QStringList changed;
        if (at < base.size())
            changed.append(QString(base).remove(at, 1));
        for (const QChar c : inserted)
            changed.append(QString(base).insert(at, c));
        for (const QString &text : changed) {
            // A refusal by the plain reading proves nothing, as the text may still be well-formed.
            // Taking it is a claim the parser has to confirm, or a faulty document would be read
            // as a good one.
            if (PlainXml::ReadDocument(text, MaxXmlDepth, ignore)) {
                ++plainChanges;
                QDomDocument doc;
                ASSERT_TRUE(ParseXmlLimited(text, doc, XmlNamespaces::Ignored, nullptr)) << text.toStdString();
            }
            const Reading expected = wholeTree(text);
            const Reading read = itemAtATime(text);
            // Stops at the first difference, unlike expectSameReading, because one mistake could
            // repeat over thousands of texts.
            ASSERT_EQ(read.ok, expected.ok) << text.toStdString();
            ASSERT_EQ(read.error.toStdString(), expected.error.toStdString()) << text.toStdString();
            ASSERT_EQ(read.header.toStdString(), expected.header.toStdString()) << text.toStdString();
            ASSERT_EQ(read.items.join(u'\n').toStdString(), expected.items.join(u'\n').toStdString())
                << text.toStdString();
        }
    }
    // the changes that stay plain (spacing, names, text) were read the plain way
    EXPECT_GT(plainChanges, 100);
}

// The element tree of the plain reading is the parser's: names, attributes,
// text with its entities replaced, text only of spacing left out.
TEST(PlainXml, ElementTreeAsTheParserBuildsIt)
{
    const DocumentCase cases[] = {
        {"attributes and text", u"<a x=\"1\" y='two'>t<b>u &amp; v</b>w</a>"_s},
        {"spacing", u"<a>\n  <b> </b>\n  <c> x </c>\n</a>"_s},
        {"all entities", u"<a>&lt;&gt;&amp;&apos;&quot;</a>"_s},
        {"prefixes", u"<p:a p:x=\"1\"><q:b/></p:a>"_s},
        {"empty", u"<a/>"_s},
    };
    for (const DocumentCase &c : cases) {
        QDomDocument plain, parsed;
        ASSERT_TRUE(PlainXml::ReadElementTree(c.text, plain)) << c.what;
        // Namespace processing is off, so p:a and q:b are kept as plain names although nothing
        // declares their prefixes.
        ASSERT_TRUE(parsed.setContent(c.text, false)) << c.what;
        EXPECT_EQ(dump(plain.documentElement()), dump(parsed.documentElement())) << c.what;
    }
    QDomDocument tree;
    // A comment is well-formed XML but outside what ReadElementTree takes, so it answers false
    // instead of dropping the node.
    EXPECT_FALSE(PlainXml::ReadElementTree(u"<a><!-- c --></a>"_s, tree));
    EXPECT_FALSE(PlainXml::ReadElementTree(u"<a/><b/>"_s, tree));
    // The second root is found only after the first has been read; the refusal must not leave that
    // first element in the tree.
    EXPECT_TRUE(tree.documentElement().isNull());
}

} // namespace
