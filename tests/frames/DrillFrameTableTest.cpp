/*
 * Builds small frame databases as XML text in memory, loads them into a DrillFrameTable and
 * compares the entries, search results and filter values with expected lists. A Frame becomes one
 * element through entryXml(), database() wraps a list of them in a root element, and names()
 * reduces a loaded table to its Fullname values in table order. Each test has tables of its own,
 * so the tests share nothing but the constant Shop list. Filters are given by position: supplier,
 * model, size, additional.
 */
#include "DrillFrameTable.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One frame entry of the database; an empty value leaves its element out.
struct Frame
{
    QString supplier, model, size, additional, name;
    // Defaults to null, so a Frame written with five values has no frameaditional element.
    QString misspeltAdditional = {};
};

QByteArray entryXml(const Frame &f, const QString &element = u"frame"_s)
{
    QString xml = u"<"_s + element + u">"_s;
    // Only a null string leaves its element out; u""_s is not null and writes an empty element.
    // The second Shop entry needs this: it has an empty frameadditional followed by a
    // frameaditional of "Gold". Values go in unescaped, so they must hold no markup characters.
    const auto add = [&xml](const char *tag, const QString &value) {
        if (!value.isNull())
            xml += u"<%1>%2</%1>"_s.arg(QString::fromLatin1(tag), value);
    };
    add("framesupplier", f.supplier);
    add("framemodel", f.model);
    add("framesize", f.size);
    add("frameadditional", f.additional);
    add("frameaditional", f.misspeltAdditional);
    add("framename", f.name);
    // A nested block in each entry, so that the reader has to get past deeper elements before the
    // next entry.
    xml += u"<drillHoles side=\"RIGHT\"><hole><point><x>1</x><y>2</y><z>1.4</z></point></hole></drillHoles>"_s;
    xml += u"</"_s + element + u">"_s;
    return xml.toUtf8();
}

QByteArray database(const QList<Frame> &frames, const QByteArray &root = "drillHolesDB")
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">";
    for (const Frame &f : frames)
        xml += entryXml(f);
    return xml + "</" + root + ">";
}

QStringList names(const DrillFrameTable &table)
{
    QStringList list;
    for (const TFassungsliste &e : table.entries())
        list.append(e.Fullname);
    return list;
}

// The expected lists of several tests depend on these values and their order. "Alpha" and "alpha"
// differ only in case, size 52 occurs at positions 1 and 2, and "Titan" at 0 and 2, so a filter on
// one field picks entries that are not all neighbours.
const QList<Frame> Shop = {
    {u"Alpha"_s, u"A1"_s, u"50"_s, u"Titan"_s, u"Alpha A1 50"_s},
    {u"Alpha"_s, u"A1"_s, u"52"_s, u""_s, u"Alpha A1 52"_s, u"Gold"_s},
    {u"Alpha"_s, u"A2"_s, u"52"_s, u"Titan"_s, u"Alpha A2 52"_s},
    {u"Beta"_s, u"B1"_s, u"48"_s, u""_s, u"Beta B1 48"_s},
    {u"alpha"_s, u"a1"_s, u"50"_s, u""_s, u"lower alpha"_s},
};

TEST(DrillFrameTable, ReadsTheEntriesWithTheirValuesAndTheMisspeltAdditionalElement)
{
    DrillFrameTable table;
    ASSERT_TRUE(table.load(database(Shop)));
    ASSERT_EQ(table.entries().size(), 5u);
    const TFassungsliste &second = table.entries()[1];
    EXPECT_EQ(second.Lieferant, u"Alpha"_s);
    EXPECT_EQ(second.Modell, u"A1"_s);
    EXPECT_EQ(second.Groesse, u"52"_s);
    EXPECT_EQ(second.Zusatz, u"Gold"_s) << "the empty frameadditional gives way to frameaditional";
    EXPECT_EQ(table.entries()[0].Zusatz, u"Titan"_s);
    // An empty filter sets no condition, just as a null one does, so only the fourth value selects
    // here.
    EXPECT_EQ(table.search({u""_s, u""_s, u""_s, u"Gold"_s}).names, QStringList{u"Alpha A1 52"_s});
}

TEST(DrillFrameTable, AnyElementNameIsAnEntryAndMissingElementsReadEmpty)
{
    QByteArray xml = "<drillHolesDB>" + entryXml({u"S"_s, {}, {}, {}, u"first"_s}, u"fassung"_s)
                     + "<x><framename>second</framename></x>" + "</drillHolesDB>";
    DrillFrameTable table;
    ASSERT_TRUE(table.load(xml));
    EXPECT_EQ(names(table), (QStringList{u"first"_s, u"second"_s}));
    // QString's comparison treats null and empty as equal, so this holds for either.
    EXPECT_EQ(table.entries()[1].Lieferant, QString());
    EXPECT_EQ(table.search({u"S"_s, {}, {}, {}}).names, QStringList{u"first"_s});
}

TEST(DrillFrameTable, AnEntryWithoutNameIsSkippedAndTheLaterOnesStaySearchable)
{
    QList<Frame> frames = Shop;
    // Two kinds of nameless frame: this one has no framename element, the next has an empty one.
    // They sit between the first and second Shop entries, so an index that still counted them
    // would shift all later matches.
    frames.insert(1, Frame{u"Alpha"_s, u"A9"_s, u"60"_s, {}, {}});
    frames.insert(2, Frame{u"Alpha"_s, u"A9"_s, u"61"_s, {}, u""_s});
    DrillFrameTable table;
    ASSERT_TRUE(table.load(database(frames)));
    EXPECT_EQ(names(table), (QStringList{u"Alpha A1 50"_s, u"Alpha A1 52"_s, u"Alpha A2 52"_s, u"Beta B1 48"_s,
                                         u"lower alpha"_s}));
    EXPECT_FALSE(table.allValues()[1].contains(u"A9"_s)) << "the nameless frames offer no filter value";
}

TEST(DrillFrameTable, SearchMatchesEveryFilterSetLetterForLetter)
{
    DrillFrameTable table;
    ASSERT_TRUE(table.load(database(Shop)));
    const auto f = [](const QString &supplier, const QString &model, const QString &size, const QString &additional) {
        return DrillFrameFilters{supplier, model, size, additional};
    };
    struct Case
    {
        DrillFrameFilters filters;
        QStringList names;
        QStringList models; // the model values the matches offer
    };
    // A filter must equal the whole value: size "5" finds neither "50" nor "52", and "ALPHA" finds
    // neither "Alpha" nor "alpha". Several filters must hold together. The model values are
    // distinct, and for this data first occurrence and code unit order give the same sequence.
    const Case cases[] = {
        {f({}, {}, {}, {}), {u"Alpha A1 50"_s, u"Alpha A1 52"_s, u"Alpha A2 52"_s, u"Beta B1 48"_s, u"lower alpha"_s},
         {u"A1"_s, u"A2"_s, u"B1"_s, u"a1"_s}},
        {f(u"Alpha"_s, {}, {}, {}), {u"Alpha A1 50"_s, u"Alpha A1 52"_s, u"Alpha A2 52"_s}, {u"A1"_s, u"A2"_s}},
        {f(u"alpha"_s, {}, {}, {}), {u"lower alpha"_s}, {u"a1"_s}},
        {f(u"ALPHA"_s, {}, {}, {}), {}, {}},
        {f(u"Alpha"_s, u"A1"_s, {}, {}), {u"Alpha A1 50"_s, u"Alpha A1 52"_s}, {u"A1"_s}},
        {f({}, {}, u"52"_s, {}), {u"Alpha A1 52"_s, u"Alpha A2 52"_s}, {u"A1"_s, u"A2"_s}},
        {f({}, {}, {}, u"Titan"_s), {u"Alpha A1 50"_s, u"Alpha A2 52"_s}, {u"A1"_s, u"A2"_s}},
        {f(u"Alpha"_s, {}, u"5"_s, {}), {}, {}},
    };
    for (const Case &c : cases) {
        const DrillFrameSearchResult found = table.search(c.filters);
        EXPECT_EQ(found.names, c.names) << c.filters[0].toStdString() << "/" << c.filters[1].toStdString() << "/"
                                        << c.filters[2].toStdString() << "/" << c.filters[3].toStdString();
        EXPECT_EQ(found.values[1], c.models) << c.filters[0].toStdString();
    }
}

TEST(DrillFrameTable, OnlyTheFirst20000EntriesAreRead)
{
    QByteArray xml = "<drillHolesDB>";
    // Counting from 1 puts F20000 at index 19999, the last one kept, and makes F20001 the first
    // one dropped.
    for (int i = 1; i <= 30000; ++i)
        xml += "<f><framesupplier>S</framesupplier><framename>F" + QByteArray::number(i) + "</framename></f>";
    xml += "</drillHolesDB>";
    DrillFrameTable table;
    ASSERT_TRUE(table.load(xml));
    ASSERT_EQ(table.entries().size(), std::size_t(DrillFrameTable::Capacity));
    EXPECT_EQ(table.entries().back().Fullname, u"F20000"_s);
    const QStringList found = table.search({u"S"_s, {}, {}, {}}).names;
    EXPECT_EQ(found.size(), 20000);
    EXPECT_FALSE(found.contains(u"F20001"_s));
}

TEST(DrillFrameTable, BadFilesGiveAnEmptyTable)
{
    struct Case
    {
        const char *what;
        QByteArray xml;
    };
    // The cut at 200 bytes falls just after the first letter of the first framename, so no entry
    // is complete. The document type case is otherwise a good database and its entity is not used;
    // the declaration alone has to make load() fail.
    const Case cases[] = {
        {"not XML", "this is no XML <drillHolesDB>"},
        {"empty", ""},
        {"another root", database(Shop, "frames")},
        {"cut off", database(Shop).left(200)},
        {"a document type", "<!DOCTYPE drillHolesDB [<!ENTITY x \"y\">]><drillHolesDB>" + entryXml(Shop[0])
                                + "</drillHolesDB>"},
    };
    for (const Case &c : cases) {
        DrillFrameTable table;
        // A good load comes first, so that the checks below show a failed load emptying the table
        // instead of leaving the five earlier entries.
        ASSERT_TRUE(table.load(database(Shop)));
        EXPECT_FALSE(table.load(c.xml)) << c.what;
        EXPECT_TRUE(table.entries().empty()) << c.what;
        EXPECT_TRUE(table.search({}).names.isEmpty()) << c.what;
    }
    // Nothing was written into the new folder, so this is the case of a missing file.
    DrillFrameTable table;
    QTemporaryDir dir;
    EXPECT_FALSE(table.loadFile(dir.filePath(u"drillholes.xml"_s)));
}

} // namespace
