// The tool bar's goods button in the program's forms, on the catalogue of
// the supplier stand-in: the order picked in the form, stored by OK and
// listed by the main window.
#include "DbConnection.h"
#include "Forms.h"
#include "GoodsOrder.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "SupplierSim.h"
#include "TEingabemaskeHW.h"
#include "TOrderGrid.h"
#include "TWaitSplash.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class GoodsFromToolBar : public FormsFixture
{
protected:
    // As a member it exists before SetUp runs and is destroyed only after TearDown has freed the
    // forms.
    SupplierSim sim;

    void SetUp() override
    {
        // A failure here returns before the forms are made, and GoogleTest then skips the test
        // body.
        ASSERT_TRUE(sim.isRunning());
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        // The login goes into the NORVA section, the configuration createOrders falls back to when
        // the ini names none. The base SetUp later adds its own keys to the same file.
        setIni(u"Kundennr"_s, u"4711"_s, u"NORVA"_s);
        setIni(u"KundenID"_s, u"geheim"_s, u"NORVA"_s);
        FormsFixture::SetUp();
    }

    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &label)
    {
        // Without MatchRecursive only top-level items would be searched, while the groups sit
        // below the root. The result is null when no label matches exactly.
        const auto found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString listedText(int row, const QString &name)
    {
        // The row counts the grid's panels from the top, not the orders in the list.
        return Hauptform->grid()->panel(row)->display(name)->text();
    }
    int highestOrderNumber()
    {
        // On an empty table MAX still yields one row, holding NULL, which toInt turns into 0.
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(u"SELECT MAX(AUFTNR) FROM AUFTRAEGE"_s);
        return q.next() ? q.value(0).toInt() : 0;
    }
};

TEST_F(GoodsFromToolBar, TheButtonOpensTheFormOnTheSuppliersCatalogueAndOKStoresTheOrder)
{
    // the form CreateForms made, a child of the main window
    auto *form = Hauptform->findChild<QDialog *>(u"TEingabemaskeHW"_s);
    // The form is found by object name as a plain QDialog, so it has to be checked before the cast
    // below is dereferenced.
    ASSERT_TRUE(form);
    TEingabemaskeHW &f = *static_cast<TEingabemaskeHW *>(form);
    // Starts from a different supplier, so that finding NORVA afterwards shows that opening the
    // form by the button changed it.
    Init::ActiveSupplier = u"ANDERER"_s;
    // Read before the order exists: with 7 as the highest number, the new order is expected as 8.
    const int next = highestOrderNumber() + 1;
    QStringList categories, careRows;
    // Starts as true because false is expected; a callback that never ran would fail the check.
    bool linkRow = false, orderShownAtStart = true;
    int quickCodes = 0;
    whenModal(&f, [&] {
        // the fetch is over: its wait window and cursor are gone
        EXPECT_FALSE(WaitSplash->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_TRUE(waitShownOnScreen(&f));
        QTreeWidgetItem *root = f.TreeView1->topLevelItem(0);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->text(0), GetTranslation(u"INPUTHW_TREEROOTNAME"_s));
        // Only the root's direct children are collected. Reinigungstücher lies deeper, so it is
        // missing from the expected list although node finds it.
        for (int i = 0; i < root->childCount(); ++i)
            categories.append(root->child(i)->text(0));
        quickCodes = f.CBQuickSelect->count();
        orderShownAtStart = f.AdvStringGrid2->isVisible();

        // the category's own articles: one to order, one document to read
        f.TreeView1->setCurrentItem(node(f.TreeView1, u"Brillenpflege"_s));
        // Column 1 holds either a label with rich text, for a document link, or an ordinary item,
        // so the widget is tried first.
        for (int r = 0; r < f.AdvStringGrid1->rowCount(); ++r) {
            auto *link = qobject_cast<QLabel *>(f.AdvStringGrid1->cellWidget(r, 1));
            careRows.append(link ? link->text() : f.AdvStringGrid1->item(r, 1)->text());
        }
        // Row 1 is the document; without the checkable flag in column 0 it cannot be put into the
        // order.
        linkRow = !(f.AdvStringGrid1->item(1, 0)->flags() & Qt::ItemIsUserCheckable);

        // a cloth checked in its group, a spray by its code and Enter
        f.TreeView1->setCurrentItem(node(f.TreeView1, u"Reinigungstücher"_s));
        // Checking the box is what adds the article; the order grid, hidden until now, appears
        // with it.
        f.AdvStringGrid1->item(0, 0)->setCheckState(Qt::Checked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.AdvStringGrid2->isVisible(); }, waitCeilingMs()));
        f.CBQuickSelect->setFocus();
        f.CBQuickSelect->setCurrentText(u"SP-30"_s);
        // The key goes to the combo box's inner line edit, where a typed code would be confirmed.
        QTest::keyClick(f.CBQuickSelect->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.AdvStringGrid2->rowCount() == 2; }, waitCeilingMs()));
        // Column 1 of the order grid is the number of pieces. Row 0 is the cloth and row 1 the
        // spray, in the order they were picked.
        f.AdvStringGrid2->item(0, 1)->setText(u"2"_s);
        f.AdvStringGrid2->item(1, 1)->setText(u"5"_s);
        f.Kommnr->setText(u"Theke Filiale Nord"_s);
        f.Bemerkung->setText(u"mit der Glaslieferung"_s);
        // Leaves the group of the checked cloth before OK, so the stored lines also show that
        // changing the category keeps the order.
        f.TreeView1->setCurrentItem(node(f.TreeView1, u"Brillenpflege"_s));
        QCoreApplication::processEvents();
        EXPECT_TRUE(saveScreenshot(&f,
            artifactPath(u"goods-order-from-supplier"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s)));
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    // The click runs the whole dialog, callback included, and returns only once it is closed.
    Hauptform->button(u"AdvGlowButton014"_s)->click();

    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Init::ActiveSupplier, u"NORVA"_s);
    EXPECT_FALSE(orderShownAtStart);
    EXPECT_EQ(categories, (QStringList { u"Brillenpflege"_s, u"Etuis"_s, u"Werkstattbedarf"_s }));
    EXPECT_EQ(quickCodes, 11);
    EXPECT_EQ(careRows,
        (QStringList { u"Pflegeset \"Reise\" mit Spray & Tuch"_s,
            uR"(<a href="https://b2b.example.com/downloads/pflegehinweise.pdf">Pflegehinweise für Kunststoffgläser (PDF)</a>)"_s }));
    EXPECT_TRUE(linkRow);
    EXPECT_TRUE(box.shown().isEmpty());

    // the catalogue was asked for with the configured supplier's login
    const QList<SimRequest> calls = sim.soapRequests(u"GetGoodsStructureWithDL"_s);
    // Exactly one request: choosing categories and entering a code fetched nothing again. The
    // assertion also guards the index 0 used below.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_TRUE(QFile::exists(path(u"HWCache/HWTree.XML"_s)));

    QSqlQuery q = Hauptform->ASQLite3DB1().exec(
        u"SELECT ORDERTYP, STATUS, KOMMNR, BEMERKUNG, GOODSPARTS FROM AUFTRAEGE WHERE AUFTNR = %1"_s.arg(next));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"GOODS"_s);
    EXPECT_EQ(q.value(1).toString(), u"O"_s);
    EXPECT_EQ(q.value(2).toString(), u"Theke Filiale Nord"_s);
    EXPECT_EQ(q.value(3).toString(), u"mit der Glaslieferung"_s);
    // The stored text is parsed back into lines, and the result is tested before it is
    // dereferenced. Expected are PT-100 with 2 pieces, then SP-30 with 5.
    const auto lines = ParseGoodsParts(q.value(4).toString());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2);
    EXPECT_EQ((*lines)[0].code, u"PT-100"_s);
    EXPECT_EQ((*lines)[0].pieces, u"2"_s);
    EXPECT_EQ((*lines)[1].code, u"SP-30"_s);
    EXPECT_EQ((*lines)[1].description, u"Brillenspray 30 ml"_s);
    EXPECT_EQ((*lines)[1].pieces, u"5"_s);

    // the main window lists it
    bool listed = false;
    // Searches the panels for the new number; listed becomes true only if that same row also
    // carries the goods order label.
    for (int i = 0; i < Hauptform->grid()->rowCount(); ++i)
        if (listedText(i, u"DBAuftragNr"_s) == QString::number(next))
            listed = listedText(i, u"DBRGlasbez"_s) == u"Handelswarenauftrag"_s;
    EXPECT_TRUE(listed) << next;
}

} // namespace
