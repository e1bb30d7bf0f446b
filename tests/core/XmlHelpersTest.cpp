/*
 * Runs the XML lookup and append helpers on small documents written inline. parse builds each
 * document and the helpers start from its root element. The texts are laid out so that a search in
 * another order or to another depth would return a different node or none.
 */
#include "Helpers.h"

#include <gtest/gtest.h>

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

QDomDocument parse(const QString &xml)
{
    QDomDocument doc;
    // An ASSERT needs a function returning void, so a failed parse is only recorded and the test
    // goes on with the document.
    EXPECT_TRUE(doc.setContent(xml));
    return doc;
}

} // namespace

TEST(FindNodeByName, PrefersADirectChildOverAnEarlierDeeperMatch)
{
    const QDomDocument doc = parse(u"<r><B><X id='deep'/></B><X id='direct'/></r>"_s);
    const QDomElement found = FindNodeByName(doc.documentElement(), u"X"_s);
    EXPECT_EQ(found.attribute(u"id"_s), u"direct"_s);
}

TEST(FindNodeByName, ComparesLocalNamesWithRegardToCase)
{
    // setContent runs without namespace processing, so the tag name stays "a:Item" and the lookup
    // has to disregard the prefix itself.
    const QDomDocument doc = parse(u"<r xmlns:a='urn:a'><x/><q><a:Item>7</a:Item></q></r>"_s);
    EXPECT_EQ(GetNodeText(FindNodeByName(doc.documentElement(), u"Item"_s)), u"7"_s);
    EXPECT_TRUE(FindNodeByName(doc.documentElement(), u"item"_s).isNull());
    EXPECT_TRUE(FindNodeByName(doc.documentElement(), u"r"_s).isNull()) << "the node itself never matches";
    EXPECT_TRUE(FindNodeByName(QDomNode(), u"x"_s).isNull());
    EXPECT_EQ(GetNodeText(QDomNode()), u""_s);
}

TEST(FindNodeByAttribute, SearchesChildrenOfAnyNameOnceANamedChildExists)
{
    const QDomDocument doc = parse(
        u"<r><other k='1'>first</other><item k='1'>second</item></r>"_s);
    EXPECT_EQ(GetNodeText(FindNodeByAttribute(doc.documentElement(), u"item"_s, u"k"_s, u"1"_s)), u"first"_s);
    EXPECT_TRUE(FindNodeByAttribute(doc.documentElement(), u"item"_s, u"k"_s, u"2"_s).isNull());
}

TEST(FindNodeByAttribute, GoesDeeperOnlyWhenNoChildHasTheName)
{
    const QDomDocument doc = parse(
        u"<r><a><item k='x'>no</item><item k='y'>yes</item></a><b><item k='y'>later</item></b></r>"_s);
    EXPECT_EQ(GetNodeText(FindNodeByAttribute(doc.documentElement(), u"item"_s, u"k"_s, u"y"_s)), u"yes"_s);
    // the first child holds items, but none matches: the search stops there
    const QDomDocument stop = parse(u"<r><a><item k='x'/></a><b><item k='z'>b</item></b></r>"_s);
    // Nothing in a has k='z', yet the item in b is expected: a branch without a match does not end
    // the search.
    EXPECT_EQ(GetNodeText(FindNodeByAttribute(stop.documentElement(), u"item"_s, u"k"_s, u"z"_s)), u"b"_s);
    const QDomDocument here = parse(u"<r><item k='x'/><c><item k='z'/></c></r>"_s);
    // The direct item keeps the search on this level although its k differs, so the match inside c
    // is not reached.
    EXPECT_TRUE(FindNodeByAttribute(here.documentElement(), u"item"_s, u"k"_s, u"z"_s).isNull());
}

TEST(AddTextNode, AppendsAfterTheLastChild)
{
    QDomDocument doc = parse(u"<r><a/></r>"_s);
    QDomElement added = AddTextNode(doc.documentElement(), u"b"_s, u"<&>"_s);
    EXPECT_EQ(added.tagName(), u"b"_s);
    EXPECT_EQ(doc.documentElement().lastChild().toElement().text(), u"<&>"_s);
    // An indent of -1 writes no line breaks, so the text compares exactly.
    EXPECT_EQ(doc.toString(-1), u"<r><a/><b>&lt;&amp;></b></r>"_s);
}
