/*
 * Runs the dialog for ordering goods against an SQLite database, an ini file in a temporary
 * directory and a goods service that answers with a fixed catalogue. GoodsFormWorld ties these to
 * the dialog and counts the calls of its recalculation callback. Both tests settle which order is
 * meant first, then call prepare() and show(), and work on the widgets. One follows a new order
 * from the tree to its row in the database, the other opens a stored order that can only be looked
 * at.
 */
#include "BuiltTranslations.h"
#include "FakeMessageBox.h"
#include "FixedClock.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "OrderEntryCatalogue.h"
#include "TEingabemaskeHW.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The catalogue covers the shapes the form has to handle: articles inside a group, articles
// directly in a category, and documents that carry an address instead of being orderable. The
// stock is 8 for whatever article is asked.
class FixtureGoods final : public GoodsService
{
public:
    QString catalogue() override
    {
        return uR"(<GetGoodsStructure TimeStamp="20261227">
  <category name="Pflege">
    <group name="Tücher"><items>
      <item><commercialcode>T100</commercialcode><description>Putztuch blau</description></item>
      <item><commercialcode>T200</commercialcode><description>Putztuch rot</description></item>
    </items></group>
    <items>
      <item><commercialcode>S300</commercialcode><description>Brillenspray 50 ml</description></item>
      <item><commercialcode>DOC1</commercialcode><description>Datenblatt &lt;Spray&gt;</description><b2bdownloadurl>https://example.test/d.pdf</b2bdownloadurl></item>
      <item><commercialcode>DOC2</commercialcode><description>Böse</description><b2bdownloadurl>javascript:alert(1)</b2bdownloadurl></item>
    </items>
  </category>
  <category name="Etuis"><group name="Hart"><items>
    <item><commercialcode>E1</commercialcode><description>Hartschalenetui</description></item>
  </items></group></category>
</GetGoodsStructure>)"_s;
    }
    QString stockValue(const QString &) override { return u"8"_s; }
};

// Searches all levels, since groups lie below their categories. With equal labels the first match
// wins, and an unknown label gives null.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &label)
{
    const auto found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Member order matters here: the ini file's path needs the directory, and the form comes last so
// that it is destroyed before the database, ini file and service its context points to.
struct GoodsFormWorld
{
    BuiltTranslations texts;
    OrderEntryCatalogue db{DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4};
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 27), QTime(10, 0))};
    FakeMessageBox boxes;
    FixtureGoods service;
    TIniFile ini{dir.path() + u"/ZK4.INI"_s};
    int reCalcs = 0;
    std::unique_ptr<TEingabemaskeHW> form;

    GoodsFormWorld()
    {
        GoodsOrder::Context c;
        c.orders = db.orders.get();
        c.ini = &ini;
        c.programDir = dir.path();
        c.service = &service;
        c.hooks.translate = [](const QString &key) { return GetTranslation(key); };
        // Only counts, so that a test can tell a stored order (1) from one merely looked at (0).
        c.reCalc = [this](bool) { ++reCalcs; };
        form = std::make_unique<TEingabemaskeHW>(c);
    }
};

} // namespace

TEST(GoodsOrderForm, ANewOrderIsPickedFromTheTreeAndStored)
{
    GoodsFormWorld w;
    TEingabemaskeHW &f = *w.form;
    // The mode has to be in place before prepare(), which sets the form up for the order; 0 is a
    // new one.
    f.order().Modus = 0;
    f.prepare();
    f.show();
    ASSERT_TRUE(waitShownOnScreen(&f));
    EXPECT_FALSE(f.AdvStringGrid2->isVisible());
    EXPECT_FALSE(f.CopyOrder->isVisible());
    // All six codes of the catalogue, across both categories and with the documents included.
    EXPECT_EQ(f.CBQuickSelect->count(), 6);

    // the category: two articles and two documents, one of them a link
    f.TreeView1->setCurrentItem(node(f.TreeView1, u"Pflege"_s));
    // Only the items directly in the category: the spray in row 0 and the documents in rows 1 and
    // 2. The two cloths belong to the group and stay out.
    ASSERT_EQ(f.AdvStringGrid1->rowCount(), 3);
    auto *link = qobject_cast<QLabel *>(f.AdvStringGrid1->cellWidget(1, 1));
    ASSERT_NE(link, nullptr);
    // The label shows rich text, so the angle brackets of the description must stay escaped or
    // they would be taken for a tag.
    EXPECT_EQ(link->text(), uR"(<a href="https://example.test/d.pdf">Datenblatt &lt;Spray&gt;</a>)"_s);
    EXPECT_FALSE(f.AdvStringGrid1->item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    // An address with the javascript scheme must not become clickable; the label is there, but
    // without a link.
    auto *unsafe = qobject_cast<QLabel *>(f.AdvStringGrid1->cellWidget(2, 1));
    ASSERT_NE(unsafe, nullptr);
    EXPECT_FALSE(unsafe->text().contains(u"href"_s));

    // Ticking an article makes it a line of the order with the count 0, and the order's grid,
    // hidden until now, appears.
    f.AdvStringGrid1->item(0, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.AdvStringGrid2->isVisible(); }, waitCeilingMs()));
    ASSERT_EQ(f.AdvStringGrid2->rowCount(), 1);
    EXPECT_EQ(f.AdvStringGrid2->item(0, 1)->text(), u"0"_s);
    EXPECT_EQ(f.AdvStringGrid2->item(0, 2)->text(), u"Brillenspray 50 ml"_s);

    // the quick selection by code and Enter
    f.CBQuickSelect->setFocus();
    // T200 is the second article of its group, so the tree moves to that group, row 1 gets the
    // tick and the order grows to two lines. The spray's line survives the change of node.
    f.CBQuickSelect->setCurrentText(u"T200"_s);
    QTest::keyClick(f.CBQuickSelect->lineEdit(), Qt::Key_Return);
    ASSERT_NE(f.TreeView1->currentItem(), nullptr);
    EXPECT_EQ(f.TreeView1->currentItem()->text(0), u"Tücher"_s);
    ASSERT_EQ(f.AdvStringGrid2->rowCount(), 2);
    EXPECT_TRUE(f.AdvStringGrid1->item(1, 0)->checkState() == Qt::Checked);
    ASSERT_TRUE(saveScreenshot(&f, artifactPath(u"goods-order-form.png"_s)));

    // OK refuses the count 0, then stores the order
    QTest::mouseClick(f.OK, Qt::LeftButton);
    // The one message is about the counts still at 0; the dialog stays open so that they can be
    // filled in.
    EXPECT_EQ(w.boxes.shown().size(), 1);
    EXPECT_TRUE(f.isVisible());
    f.AdvStringGrid2->item(0, 1)->setText(u"2"_s);
    f.AdvStringGrid2->item(1, 1)->setText(u"5"_s);
    f.Kommnr->setText(u"Theke"_s);
    QTest::mouseClick(f.OK, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Auftnr->text(), u"1"_s);
    EXPECT_EQ(w.reCalcs, 1);
    // Read from the table itself and not from the form, to prove what was written. The lines keep
    // the order of picking, so index 1 is T200 with 5 pieces.
    QSqlQuery q = w.db.orders->exec(u"SELECT AUFTNR, ORDERTYP, KOMMNR, GOODSPARTS FROM AUFTRAEGE"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), u"GOODS"_s);
    EXPECT_EQ(q.value(2).toString(), u"Theke"_s);
    const auto lines = ParseGoodsParts(q.value(3).toString());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2);
    EXPECT_EQ((*lines)[1].code, u"T200"_s);
    EXPECT_EQ((*lines)[1].pieces, u"5"_s);
}

TEST(GoodsOrderForm, AStoredOrderOfAnotherStatusIsShownOnly)
{
    GoodsFormWorld w;
    // The order is written straight into the table with status S, which locks it: the grid shows
    // its 3 pieces but is disabled, and copying is offered instead.
    w.db.addOrder({{u"AUFTNR"_s, 7}, {u"STATUS"_s, u"S"_s}, {u"ORDERTYP"_s, u"GOODS"_s}, {u"KOMMNR"_s, u"K7"_s},
                   {u"GOODSPARTS"_s, GoodsPartsXml({{u"E1"_s, u"Hartschalenetui"_s, u"3"_s}})}});
    TEingabemaskeHW &f = *w.form;
    ASSERT_TRUE(f.order().openStored(u"AUFTRAEGE"_s, 7));
    f.prepare();
    f.show();
    ASSERT_TRUE(waitShownOnScreen(&f));
    EXPECT_EQ(f.Kommnr->text(), u"K7"_s);
    EXPECT_EQ(f.Auftnr->text(), u"7"_s);
    EXPECT_FALSE(f.AdvStringGrid2->isEnabled());
    EXPECT_TRUE(f.CopyOrder->isVisible());
    EXPECT_EQ(f.AdvStringGrid2->item(0, 1)->text(), u"3"_s);
    // OK on a locked order just closes the dialog as accepted, with no recalculation.
    QTest::mouseClick(f.OK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(w.reCalcs, 0);
}
