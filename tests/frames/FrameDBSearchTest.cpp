/*
 * Searches frames held in two XML files, the customer's own and the supplier's, and checks the
 * list lines that come back. The fixture appends four customer items through FrameStore, writes
 * the supplier file by hand and then loads both, so every fixture test starts from the same
 * positions. FrameSearch returns text lines, and ParseFrameListLine turns a line back into a
 * position and a side, which leads to the item in the store. The remaining tests cover the line
 * format, the mirrored x value and a delete after the file has changed.
 */
#include "FrameDBSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both caption lists keep the same order, because the place in the list links a caption to the
// stored German word: "Metal" at index 1 of the English list finds items stored as "Metall".
const QStringList German{u"Bohrbrille"_s, u"Metall"_s, u"Nylor"_s, u"Optyl"_s, u"Kunststoff"_s};
const QStringList English{u"Rimless (drilled)"_s, u"Metal"_s, u"Nylor"_s, u"Optyl"_s, u"Plastic"_s};

FrameItem frame(const QString &name, const QString &model, const QString &size, const QString &comment,
                const QString &material)
{
    FrameItem item;
    item.framename = name;
    item.framemodel = model;
    item.size = size;
    item.comment = comment;
    item.framematerial = material;
    return item;
}

// The customer file as the dialog writes it, the supplier file as delivered.
FrameFilters filters(const QString &name = {}, const QString &model = {}, const QString &size = {},
                     const QString &comment = {}, const QString &material = {})
{
    // Arguments left out stay null and set no condition.
    return FrameFilters{name, model, size, comment, material};
}

class FrameDBSearchTest : public ::testing::Test
{
protected:
    // Must stay declared before store, whose initializer takes its paths from it; members are
    // built in the order of declaration.
    QTemporaryDir dir;
    FrameStore store{dir.filePath(u"FrameDB_KD.xml"_s), dir.filePath(u"NORVA/FrameDB_SUP.xml"_s)};

    void SetUp() override
    {
        // The order sets the customer positions: Disem 0, Kerludo 1, Alpha|Beta 2, Gamma 3. The
        // delete test relies on them.
        const FrameItem own[] = {
            frame(u"Disem"_s, u"RL 1"_s, u"52"_s, u"Kunde Maier"_s, u"Metall"_s),
            frame(u"Kerludo"_s, u"K2"_s, u"50"_s, u""_s, u"Bohrbrille"_s),
            frame(u"Alpha|Beta"_s, u"AB"_s, u"48"_s, u"mit Strich"_s, u"Kunststoff"_s),
            frame(u"Gamma"_s, u"G"_s, u"54"_s, u"übergroß"_s, u"Metal"_s), // written under English captions
        };
        for (const FrameItem &item : own)
            ASSERT_TRUE(store.append(item)) << store.lastError().toStdString();
        // QFile::open() does not create folders, so this one has to exist before the supplier file
        // is opened.
        QDir(dir.path()).mkpath(u"NORVA"_s);
        QFile sup(dir.filePath(u"NORVA/FrameDB_SUP.xml"_s));
        ASSERT_TRUE(sup.open(QIODevice::WriteOnly));
        // Supplier positions are DISEM 0, Disem Form 1 and Nova 2. Disem Form is marked CALC, a
        // pure shape, and must stay out of every result even where its name fits the filter.
        sup.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FrameDB>"
                  "<item><framename>DISEM</framename><framemodel>RL</framemodel><size>52</size>"
                  "<framematerial>Bohrbrille</framematerial></item>"
                  "<item><framename>Disem Form</framename><framematerial>CALC</framematerial></item>"
                  "<item><framename>Nova</framename><framemodel>n1</framemodel><size>49</size>"
                  "<comment>Titan</comment><framematerial>Metall</framematerial></item>"
                  "</FrameDB>\n");
        // Closing flushes the buffered text to disk; load() would otherwise not be sure to see it.
        sup.close();
        store.load();
    }

    // Gives each hit as its name plus /K for a customer item or /L for a supplier item, so that
    // Disem and DISEM can be told apart by source as well. The position read from a line counts
    // within its own file.
    QStringList names(const FrameFilters &filters, const QStringList &captions, bool own = true,
                      bool supplier = true) const
    {
        QStringList found;
        for (const QString &line : FrameSearch(store, filters, captions, own, supplier)) {
            const auto ref = ParseFrameListLine(line);
            const FrameItem item = ref->customer ? store.customerItem(ref->position) : store.supplierItem(ref->position);
            found.append(item.framename + (ref->customer ? u"/K"_s : u"/L"_s));
        }
        return found;
    }
};

TEST_F(FrameDBSearchTest, FiltersSelectTheLinesListed)
{
    struct Case
    {
        const char *what;
        FrameFilters filters;
        QStringList captions;
        QStringList expected;
    };
    // The name filter is split at bars, its parts are trimmed and empty ones dropped, so " nova |
    // |" means just "nova". A bar alone leaves no part and finds nothing, unlike an unset filter,
    // which lets every frame through. Name, model, size and comment match on contained text, while
    // a material must equal the stored word: "Metall" does not find Gamma, stored as "Metal".
    const Case cases[] = {
        {"no filter lists every frame, own ones first, no pure shape",
         filters(),
         German,
         {u"Disem/K"_s, u"Kerludo/K"_s, u"Alpha|Beta/K"_s, u"Gamma/K"_s, u"DISEM/L"_s, u"Nova/L"_s}},
        {"two names joined by a bar, letter case not counting",
         filters(u"disem|KERL"_s),
         German,
         {u"Disem/K"_s, u"Kerludo/K"_s, u"DISEM/L"_s}},
        {"blanks around the parts and empty parts", filters(u" nova | |"_s), German, {u"Nova/L"_s}},
        {"a bar alone matches nothing", filters(u"|"_s), German, {}},
        {"model, size and comment contain the text",
         filters({}, u"rl"_s, u"52"_s),
         German,
         {u"Disem/K"_s, u"DISEM/L"_s}},
        {"comment", filters({}, {}, {}, u"TIT"_s), German, {u"Nova/L"_s}},
        {"only a-z change case: ü is not Ü", filters({}, {}, {}, u"ÜBER"_s), German, {}},
        {"German caption gives its stored word", filters({}, {}, {}, {}, u"Metall"_s), German, {u"Disem/K"_s, u"Nova/L"_s}},
        {"drilled under German captions",
         filters({}, {}, {}, {}, u"Bohrbrille"_s),
         German,
         {u"Kerludo/K"_s, u"DISEM/L"_s}},
        {"English caption gives the German word; an item stored as \"Metal\" does not match",
         filters({}, {}, {}, {}, u"Metal"_s),
         English,
         {u"Disem/K"_s, u"Nova/L"_s}},
        {"a text that is no caption matches nothing", filters({}, {}, {}, {}, u"Metal"_s), German, {}},
        {"name and material together", filters(u"disem"_s, {}, {}, {}, u"Bohrbrille"_s), German, {u"DISEM/L"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(c.filters, c.captions), c.expected) << c.what;
    // The last two arguments switch the customer and the supplier file on separately.
    EXPECT_EQ(names(filters(), German, false, true), (QStringList{u"DISEM/L"_s, u"Nova/L"_s})) << "supplier only";
    EXPECT_EQ(names(filters(u"alpha"_s), German, true, false), QStringList{u"Alpha|Beta/K"_s}) << "own only";
}

TEST(FrameListLine, IsReadBackFromItsEnd)
{
    // Name and comment contain bars themselves, so splitting from the front would take the wrong
    // parts. Only the last two fields, the five-digit position and the letter, are needed to find
    // the item again.
    const QString line = FrameListLine(frame(u"A | B"_s, u"m"_s, u"50"_s, u"x|y"_s, {}), 7, true);
    EXPECT_EQ(line, u"A | B - m - 50 - x|y | 00007 | K"_s);
    const auto ref = ParseFrameListLine(line);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->position, 7);
    EXPECT_TRUE(ref->customer);
    // Empty fields and a position that fills all five digits must survive the round trip too.
    const auto supplier = ParseFrameListLine(FrameListLine(frame(u"S"_s, {}, {}, {}, {}), 12345, false));
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->position, 12345);
    EXPECT_FALSE(supplier->customer);
    // In turn: empty text, no bars at all, an unknown side letter, a negative position and a
    // position that is no number.
    for (const QString &bad : {u""_s, u"name"_s, u"a | 00001 | X"_s, u"a | -1 | K"_s, u"a | x | K"_s})
        EXPECT_FALSE(ParseFrameListLine(bad)) << bad.toStdString();
}

TEST(MirroredDrillX, NegatesWithTwoDecimalsInFiveCharacters)
{
    // Five is the least width, not a limit: 12.5 gives the six characters "-12.50", while -1.5
    // gives "1.50" with one blank in front.
    EXPECT_EQ(MirroredDrillX(u"12.5"_s), u"-12.50"_s);
    EXPECT_EQ(MirroredDrillX(u"-1.5"_s), u" 1.50"_s);
    EXPECT_EQ(MirroredDrillX(u"0.0"_s), u" 0.00"_s) << "no negative zero for an empty hole";
    // A decimal comma is read like a point, and the result is written with a point.
    EXPECT_EQ(MirroredDrillX(u"-3,25"_s), u" 3.25"_s);
}

TEST_F(FrameDBSearchTest, ADeleteChecksTheItemIsStillTheOneShown)
{
    const FrameItem shown = store.customerItem(2);
    ASSERT_EQ(shown.framename, u"Alpha|Beta"_s);
    // another workstation removes the first item: position 2 now holds Gamma
    FrameStore other(store.customerPath(), store.supplierPath());
    // The file now holds Kerludo, Alpha|Beta and Gamma, while store still has its four items from
    // before.
    ASSERT_TRUE(other.remove(0));
    // The second argument is what the user saw. Position 2 is valid in the changed file but holds
    // Gamma, so the delete has to be refused by content and not by range.
    EXPECT_FALSE(store.remove(2, shown));
    EXPECT_FALSE(store.lastError().isEmpty());
    other.load();
    EXPECT_EQ(other.customerCount(), 3) << "nothing else removed";

    // After reloading, the same frame is found at position 1, and the delete goes through because
    // item and position agree again.
    store.load();
    const FrameItem now = store.customerItem(1);
    ASSERT_EQ(now.framename, u"Alpha|Beta"_s);
    EXPECT_TRUE(store.remove(1, now)) << store.lastError().toStdString();
    store.load();
    QStringList left;
    for (const FrameItem &item : store.customerItems())
        left.append(item.framename);
    EXPECT_EQ(left, (QStringList{u"Kerludo"_s, u"Gamma"_s}));
}

} // namespace
