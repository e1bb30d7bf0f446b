/*
 * Shows the TAN window and compares its two trees as indented text. The first tree goes from code
 * to article, the second from article and diameter to code. Showing the window builds them from
 * the global lists Init::TanList and Init::TanActions, with article names taken from the LENSTYPE
 * table; the reload button replaces the contents with the simulated service's answer. SetUp fills
 * the lists and the table, and TearDown empties the lists so that no test sees another's codes.
 */
#include "SchemaStatements.h"
#include "StatusImportSupport.h"
#include "TTANInfos.h"
#include "TanTables.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Writes the item and then its children, depth first, two spaces per level and one line each:
// SOMMER at depth 1 becomes "  SOMMER" and a line end. An item without children ends the
// recursion.
QString outline(const QTreeWidgetItem *item, int depth)
{
    QString text = QString(2 * depth, u' ') + item->text(0) + u'\n';
    for (int i = 0; i < item->childCount(); ++i)
        text += outline(item->child(i), depth + 1);
    return text;
}

QString outline(const QTreeWidget *tree)
{
    QString text;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        text += outline(tree->topLevelItem(i), 0);
    return text;
}

class TTANInfosTest : public ::testing::Test
{
protected:
    SupplierSim sim;
    ProgramFolder folder {sim};
    BuiltTranslations texts;
    ScratchDatabases scratch {DbEngine::SQLite};
    // The window works on this connection by reference, so the connection is declared first and
    // outlives it. Both exist before SetUp creates the table and fills the lists, which is early
    // enough because the data is read when the window is shown.
    std::unique_ptr<DbConnection> catalogue = scratch.open(u"LENSDATA6"_s);
    TTANInfos window {*catalogue};
    // the trees of the shown window
    QTreeWidget *tree(const QString &name) const
    {
        auto *found = window.findChild<QTreeWidget *>(name);
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in functions that return
        // void.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QTreeWidget *tanTree() const { return tree(u"TANTree"_s); }
    QTreeWidget *actionTree() const { return tree(u"AktionTree"_s); }

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        Init::IniFile->WriteString(u"MAIN"_s, u"CONFIG"_s, u"NORVA"_s);
        Init::IniFile->WriteString(u"NORVA"_s, u"Kundennr"_s, u"4711"_s);
        Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u"kennung"_s);
        FillCalcServiceUrls();
        catalogue->exec(CreateTableStatement(
            DbEngine::SQLite, u"LENSTYPE"_s, Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSTYPE"_s)));
        // Only 000123 gets a name. 000999 is left out on purpose and appears in the trees with
        // empty brackets.
        catalogue->exec(u"insert into [LENSTYPE] ([CODEGRUNDGLAS], [BEZEICHNUNG]) values ('000123', 'Einstärken 1.6')"_s);
        // Both codes point to action 5, and action 5 has three entries: 000123 in 65 and in 70,
        // and 000999 in 60. So each code leads to every article, and each article to both codes.
        Init::TanList = {{u"SOMMER"_s, 5}, {u"HERBST"_s, 5}};
        Init::TanActions = {{5, u"000123"_s, u"65"_s}, {5, u"000123"_s, u"70"_s}, {5, u"000999"_s, u"60"_s}};
    }
    void TearDown() override
    {
        ClearTanTables();
        Init::ActiveSupplier.clear();
    }
};

} // namespace

TEST_F(TTANInfosTest, ShowingBuildsBothTreesWithArticleNames)
{
    window.show();

    EXPECT_EQ(window.windowTitle(), u"TAN Informationen"_s);
    const auto *pages = window.findChild<QTabWidget *>(u"PageControl1"_s);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), u"TANs"_s);
    EXPECT_EQ(pages->tabText(1), u"Aktionen"_s);
    EXPECT_EQ(window.findChild<QPushButton *>(u"ReloadTAN"_s)->text(), u"TAN Informationen online aktualisieren"_s);

    // The two diameters of 000123 fall together here, one line per article; the action tree below
    // keeps them apart and so has three nodes.
    EXPECT_EQ(outline(tanTree()),
        u"Alle TANs\n  SOMMER\n    000123 (Einstärken 1.6)\n    000999 ()\n"
        u"  HERBST\n    000123 (Einstärken 1.6)\n    000999 ()\n"_s);
    EXPECT_EQ(outline(actionTree()),
        u"Alle Aktionen\n  000123 (Einstärken 1.6) / 65\n    SOMMER\n    HERBST\n"
        u"  000123 (Einstärken 1.6) / 70\n    SOMMER\n    HERBST\n  000999 () / 60\n    SOMMER\n    HERBST\n"_s);

    // shown again: the trees are built anew, not added to
    window.hide();
    // Drops HERBST, so a tree that was only added to would still show it, along with a second
    // root.
    Init::TanList.removeLast();
    window.show();
    EXPECT_EQ(outline(tanTree()), u"Alle TANs\n  SOMMER\n    000123 (Einstärken 1.6)\n    000999 ()\n"_s);
}

TEST_F(TTANInfosTest, ReloadAsksTheServiceAndShowsCodesWithDiameters)
{
    sim.setAnswer(u"GetTANlist"_s,
        u"<GetTANlist><tans><tan><tancode>WINTER</tancode><aktionsnr>2</aktionsnr></tan></tans>"
        u"<tanaktionen><aktion><aktionsnr>2</aktionsnr><produkte><produkt><glascode>000123</glascode>"
        u"<durchmesserliste><dm>65</dm><dm>70</dm></durchmesserliste></produkt></produkte></aktion></tanaktionen>"
        u"</GetTANlist>"_s);
    window.show();

    QTest::mouseClick(window.findChild<QPushButton *>(u"ReloadTAN"_s), Qt::LeftButton);

    const QList<SimRequest> calls = sim.soapRequests(u"GetTANlist"_s);
    // The simulator has counted since the start of the test, so a single call also means that
    // showing the window asked for nothing.
    ASSERT_EQ(calls.size(), 1);
    // The customer id sent is the Kundennr entry of the ini section, not KundenID.
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    // SOMMER and HERBST are gone, as the answer replaces the lists. After a reload each diameter
    // has its own line and the article name is left out, unlike in the trees built on showing.
    EXPECT_EQ(outline(tanTree()), u"Alle TANs\n  WINTER\n    000123 / 65\n    000123 / 70\n"_s);
    EXPECT_EQ(outline(actionTree()), u"Alle Aktionen\n  000123 / 65\n    WINTER\n  000123 / 70\n    WINTER\n"_s);
}
