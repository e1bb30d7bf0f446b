/*
 * Writes one sample document under two profiles, parses both texts back and compares the element
 * trees, so that each profile setting is seen to change its own part of the output. Tag lists are
 * compared in order, which makes the sequence of the children part of the expectation. A separate
 * test covers the text filter that drops characters XML cannot carry.
 */
#include "B2bRezod.h"

#include <QDomDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One item with a lens with a cylinder and a drilled frame with a slot.
B2bRezod::Document sample()
{
    // Fills in the parts whose output depends on the profile: a cylinder with an axis, and a hole
    // with two points and a diameter. Dropping one of them would leave the matching comparison
    // below without its elements.
    B2bRezod::Document doc;
    doc.header.customerNumber = u"4711"_s;
    doc.header.created = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    B2bRezod::Item item;
    B2bRezod::Lens lens;
    lens.side = u"RIGHT"_s;
    lens.sphere = u"-1.00"_s;
    lens.cylinder = B2bRezod::Cylinder { u"-0.50"_s, u"90"_s };
    item.right = lens;
    item.frame.material = u"DRILLED"_s;
    item.frame.shape = B2bRezod::Shape {};
    B2bRezod::DrillHole hole;
    hole.points = { { u"1"_s, u"2"_s }, { u"3"_s, u"4"_s } };
    hole.diameter = u"2.2"_s;
    item.frame.drillHoles = { { u"RIGHT"_s, { hole } } };
    doc.items = { item };
    return doc;
}

// Collects the tags of the direct child elements in document order; text and comments are skipped,
// and a null parent gives an empty list.
QStringList childNames(const QDomElement &parent)
{
    QStringList names;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names.append(e.tagName());
    return names;
}

} // namespace

// Where the producers' trees differ, the profile decides.
TEST(B2bRezodWriter, TheProfileShapesWhatDiffersBetweenProducers)
{
    // Left at its defaults, this profile stands for one producer's tree; the other one changes
    // five settings.
    B2bRezodProfile order;
    B2bRezodProfile sending;
    sending.declaration = false;
    sending.cylinderAxis = u"axis"_s;
    sending.diameterInPoint = false;
    sending.deliveryMethod = false;
    sending.matchingAsAttributes = false;

    const QString first = WriteB2bRezod(sample(), order);
    const QString second = WriteB2bRezod(sample(), sending);
    EXPECT_TRUE(first.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<b2bRezod>"_s));
    EXPECT_TRUE(second.startsWith(u"<b2bRezod>"_s));

    QDomDocument a, b;
    ASSERT_TRUE(a.setContent(first));
    ASSERT_TRUE(b.setContent(second));
    const QDomElement itemA = a.documentElement().firstChildElement(u"items"_s).firstChildElement();
    const QDomElement itemB = b.documentElement().firstChildElement(u"items"_s).firstChildElement();
    EXPECT_TRUE(childNames(itemA).contains(u"deliveryMethod"_s));
    EXPECT_FALSE(childNames(itemB).contains(u"deliveryMethod"_s));
    const QDomElement pairA = itemA.firstChildElement(u"pair"_s), pairB = itemB.firstChildElement(u"pair"_s);
    EXPECT_EQ(pairA.attribute(u"thicknessMatching"_s), u"0"_s);
    EXPECT_EQ(childNames(pairA), (QStringList { u"patient"_s, u"lens"_s, u"frame"_s }));
    EXPECT_FALSE(pairB.hasAttribute(u"thicknessMatching"_s));
    EXPECT_EQ(childNames(pairB),
        (QStringList { u"patient"_s, u"lens"_s, u"frame"_s, u"thicknessMatching"_s, u"weightMatching"_s,
            u"prismMatching"_s, u"baseMatching"_s }));
    // A missing step in this chain yields a null element rather than a crash, so an absent
    // cylinder shows up as an empty list in the comparison.
    const auto cylinder = [](const QDomElement &pair) {
        return childNames(
            pair.firstChildElement(u"lens"_s).firstChildElement(u"rxData"_s).firstChildElement(u"cylinder"_s));
    };
    EXPECT_EQ(cylinder(pairA), (QStringList { u"power"_s, u"base"_s }));
    EXPECT_EQ(cylinder(pairB), (QStringList { u"power"_s, u"axis"_s }));
    const auto hole = [](const QDomElement &pair) {
        return pair.firstChildElement(u"frame"_s).firstChildElement(u"drillHoles"_s).firstChildElement(u"cDrillHole"_s);
    };
    // By default the hole holds just its points, each with a z after x and y. With diameterInPoint
    // off, the points end at y and a diameterHole element follows them.
    EXPECT_EQ(childNames(hole(pairA)), (QStringList { u"point"_s, u"point"_s }));
    EXPECT_EQ(childNames(hole(pairA).firstChildElement(u"point"_s)), (QStringList { u"x"_s, u"y"_s, u"z"_s }));
    EXPECT_EQ(childNames(hole(pairB)), (QStringList { u"point"_s, u"point"_s, u"diameterHole"_s }));
    EXPECT_EQ(childNames(hole(pairB).firstChildElement(u"point"_s)), (QStringList { u"x"_s, u"y"_s }));
}

// Only what XML 1.0 forbids is left out: C0 controls but tab, CR and LF,
// lone surrogates, U+FFFE and U+FFFF; pairs outside the BMP stay.
TEST(B2bRezodWriter, TextsLoseOnlyWhatXmlForbids)
{
    // The literal is split after \x7f because the following e would otherwise be read as another
    // hex digit of the escape.
    const QString kept = u"a\tb\nc\rd\x7f"
                         "e\u00e4\u20ac\U0001F600\uFFFD"_s;
    EXPECT_EQ(XmlAllowedText(kept), kept);
    QString bad = u"x\x01"
                  "\x08"
                  "\x0b"
                  "\x1fy"_s;
    bad += QChar(0xDC00);
    bad += u"\uFFFE\uFFFFz"_s;
    bad += QChar(0xD83D); // a high surrogate at the end
    EXPECT_EQ(XmlAllowedText(bad), u"xyz"_s);
}
