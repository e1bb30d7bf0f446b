/*
 * Checks the two trees built from the TAN tables, one listing articles under each TAN and one
 * listing TANs under each article and diameter, and the lookup that supplies article names from
 * the lens catalogue. Trees are compared as indented text: outline flattens the built tree and
 * lines writes the expected one in the same form. The name lookup is a function handed to the
 * builders, so the tree test uses a fixed table and only ArticleNamesTest needs a database, once
 * per engine.
 */
#include "DbError.h"
#include "DbTestSupport.h"
#include "EnginesParam.h"
#include "SchemaStatements.h"
#include "StatusImportSupport.h"
#include "TanTrees.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The tree as indented lines, two blanks a level.
QString outline(const TanTreeNode &node, int depth = 0)
{
    // A node comes before its children and ends with its own line break, so the root has no indent
    // and a child of its child has four blanks.
    QString text = QString(2 * depth, u' ') + node.text + u'\n';
    for (const TanTreeNode &child : node.children)
        text += outline(child, depth + 1);
    return text;
}

QString lines(const QStringList &list)
{
    // The closing line break matches outline, which ends every line with one; join alone would
    // leave out the last.
    return list.join(u'\n') + u'\n';
}

// A program folder that only takes the log.
struct LogFolder
{
    // The directory exists before the constructor body uses its path, and ProgramDir is cleared
    // before the directory is deleted.
    QTemporaryDir dir;
    LogFolder() { Init::ProgramDir = dir.path(); }
    ~LogFolder() { Init::ProgramDir.clear(); }
};

const ArticleNames kNames = [](const QString &code) {
    static const QHash<QString, QString> names {{u"X"_s, u"Einstärken"_s}, {u"Y"_s, u"Gleitsicht"_s}};
    // An unknown code gives an empty name, which is why article Z is expected as "Z () / 60".
    return names.value(code);
};

} // namespace

TEST(TanTrees, ShownWithNamesAndRebuiltAfterAReload)
{
    BuiltTranslations texts;
    struct Case
    {
        const char *what;
        QList<TTANList> tans;
        QList<TTANAktionen> actions;
        // The first pair is built with a name lookup, the second without one. The lookup changes
        // more than the labels, so each form has its own expected text.
        QString tansShown;
        QString actionsShown;
        QString tansReloaded;
        QString actionsReloaded;
    };
    const QList<TTANList> twoActions {{u"T1"_s, 7}, {u"T2"_s, 7}, {u"T3"_s, 8}};
    // Action 9 belongs to no TAN: it is absent from the TAN tree and stands without children in
    // the action tree.
    const QList<TTANAktionen> rows {{7, u"X"_s, u"65"_s}, {7, u"X"_s, u"70"_s}, {7, u"X"_s, u"75"_s},
        {7, u"Y"_s, u"60"_s}, {8, u"Y"_s, u"65"_s}, {9, u"Z"_s, u"60"_s}};
    // With names, the TAN tree folds neighbouring rows of one article: X in 65, 70 and 75 becomes
    // the single node "X (Einstärken)". Without names each row stays, as "X / 65", "X / 70" and "X
    // / 75". The action tree has one node per row in both forms. In the last case Y stands between
    // the two X rows, so X appears twice, and T0 has no children because action 4 has no rows.
    const Case cases[] = {
        {"empty tables", {}, {}, u"Alle TANs\n"_s, u"Alle Aktionen\n"_s, u"Alle TANs\n"_s, u"Alle Aktionen\n"_s},
        {"two TANs of one action, an article in three diameters, an action without TAN", twoActions, rows,
            lines({u"Alle TANs"_s, u"  T1"_s, u"    X (Einstärken)"_s, u"    Y (Gleitsicht)"_s, u"  T2"_s,
                u"    X (Einstärken)"_s, u"    Y (Gleitsicht)"_s, u"  T3"_s,
                u"    Y (Gleitsicht)"_s}), // the previous TAN's last article is listed again
            lines({u"Alle Aktionen"_s, u"  X (Einstärken) / 65"_s, u"    T1"_s, u"    T2"_s,
                u"  X (Einstärken) / 70"_s, u"    T1"_s, u"    T2"_s, u"  X (Einstärken) / 75"_s, u"    T1"_s,
                u"    T2"_s, u"  Y (Gleitsicht) / 60"_s, u"    T1"_s, u"    T2"_s, u"  Y (Gleitsicht) / 65"_s,
                u"    T3"_s, u"  Z () / 60"_s}),
            lines({u"Alle TANs"_s, u"  T1"_s, u"    X / 65"_s, u"    X / 70"_s, u"    X / 75"_s, u"    Y / 60"_s,
                u"  T2"_s, u"    X / 65"_s, u"    X / 70"_s, u"    X / 75"_s, u"    Y / 60"_s, u"  T3"_s,
                u"    Y / 65"_s}),
            lines({u"Alle Aktionen"_s, u"  X / 65"_s, u"    T1"_s, u"    T2"_s, u"  X / 70"_s, u"    T1"_s,
                u"    T2"_s, u"  X / 75"_s, u"    T1"_s, u"    T2"_s, u"  Y / 60"_s, u"    T1"_s, u"    T2"_s,
                u"  Y / 65"_s, u"    T3"_s, u"  Z / 60"_s})},
        {"only consecutive rows of an article are one node; a TAN without action rows", {{u"T9"_s, 3}, {u"T0"_s, 4}},
            {{3, u"X"_s, u"65"_s}, {3, u"Y"_s, u"65"_s}, {3, u"X"_s, u"70"_s}},
            lines({u"Alle TANs"_s, u"  T9"_s, u"    X (Einstärken)"_s, u"    Y (Gleitsicht)"_s,
                u"    X (Einstärken)"_s, u"  T0"_s}),
            lines({u"Alle Aktionen"_s, u"  X (Einstärken) / 65"_s, u"    T9"_s, u"  Y (Gleitsicht) / 65"_s,
                u"    T9"_s, u"  X (Einstärken) / 70"_s, u"    T9"_s}),
            lines({u"Alle TANs"_s, u"  T9"_s, u"    X / 65"_s, u"    Y / 65"_s, u"    X / 70"_s, u"  T0"_s}),
            lines({u"Alle Aktionen"_s, u"  X / 65"_s, u"    T9"_s, u"  Y / 65"_s, u"    T9"_s, u"  X / 70"_s,
                u"    T9"_s})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outline(BuildTanTree(c.tans, c.actions, kNames)), c.tansShown);
        EXPECT_EQ(outline(BuildActionTree(c.tans, c.actions, kNames)), c.actionsShown);
        EXPECT_EQ(outline(BuildTanTree(c.tans, c.actions)), c.tansReloaded);
        EXPECT_EQ(outline(BuildActionTree(c.tans, c.actions)), c.actionsReloaded);
    }
}

class ArticleNamesTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    // Must come before catalogue, which is opened from it and has to be closed before the
    // databases are removed.
    ScratchDatabases scratch {GetParam()};
    std::unique_ptr<DbConnection> catalogue = scratch.open(u"LENSDATA6"_s);

    void SetUp() override
    {
        catalogue->exec(CreateTableStatement(
            GetParam(), u"LENSTYPE"_s, Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSTYPE"_s)));
        // 001234 is inserted twice so that the test can tell which row wins. "00%" is there to be
        // asked for only after the table is gone.
        for (const auto &[code, name] :
            {std::pair {u"001234"_s, u"Gläser Komfort 1.6"_s}, {u"001234"_s, u"zweite Zeile"_s}, {u"00%"_s, u"Prozent"_s}})
            catalogue->exec(catalogue->sqlName(u"insert into [LENSTYPE] ([CODEGRUNDGLAS], [BEZEICHNUNG]) values (?, ?)"_s),
                {code, name});
    }
};

TEST_P(ArticleNamesTest, TheFirstCatalogueRowNamesTheArticle)
{
    EXPECT_EQ(LensTypeName(*catalogue, u"001234"_s), u"Gläser Komfort 1.6"_s);
    // "0012" is the start of an existing code and must still find nothing.
    EXPECT_EQ(LensTypeName(*catalogue, u"0012"_s), u""_s) << "the code is compared whole";

    // Needed before the failing lookup below, whose message goes to the log in this folder.
    LogFolder folder;
    const ArticleNames names = CatalogueArticleNames(*catalogue);
    EXPECT_EQ(names(u"001234"_s), u"Gläser Komfort 1.6"_s);
    // With the table gone, a lookup can succeed only from what names has already remembered.
    catalogue->exec(u"DROP TABLE LENSTYPE"_s);
    EXPECT_EQ(names(u"001234"_s), u"Gläser Komfort 1.6"_s) << "each code is asked once";
    // This code was not asked for before, so it has to go to the missing table. The error is
    // caught and logged, and the caller gets an empty name.
    EXPECT_EQ(names(u"00%"_s), u""_s) << "a failing catalogue gives empty names";
    EXPECT_TRUE(Cp1252::decode(readFileBytes(Init::LogPath())).contains(u"Article names cannot be read: "_s));
    // LensTypeName itself lets the database error through; only the function from
    // CatalogueArticleNames turns it into an empty name.
    EXPECT_THROW(LensTypeName(*catalogue, u"001234"_s), DbError);
}

// A TEST_P test runs only once its suite is instantiated; this supplies the engines that GetParam
// returns.
ZK_ON_BOTH_ENGINES(ArticleNamesTest);
