// The row panels of the order list share the layouts of the texts they have
// in common; each cell must still hold the layout of its own text in its
// own font.
#include "MainWindowFixture.h"
#include "TOrderGrid.h"
#include "TestSupport.h"

#include <QStaticText>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Orders whose values repeat from row to row, and between the two lenses;
// each has its own number and commission, one a name too long for its column.
QList<QVariantMap> alikeOrders()
{
    QList<QVariantMap> orders;
    for (int i = 1; i <= 14; ++i) {
        orders.append({{u"KOMMNR"_s, u"K-%1"_s.arg(i)},
                       {u"KOMMTEXT"_s, i == 13 ? u"Graf von Hohenzollern-Sigmaringen, Maximilian Alexander"_s
                                              : u"Berger, Eva"_s},
                       {u"STATUS"_s, u"O"_s},
                       {u"DATUM"_s, QDate::currentDate().toString(u"dd.MM.yyyy"_s)},
                       {u"RGLASCODE"_s, u"GL1600"_s},
                       {u"RGLASBEZ"_s, u"Gleitsicht Komfort 1.6"_s},
                       {u"LGLASCODE"_s, u"GL1600"_s},
                       {u"LGLASBEZ"_s, u"Gleitsicht Komfort 1.6"_s},
                       {u"RSPHAERE"_s, 1.25},
                       {u"LSPHAERE"_s, 1.25},
                       {u"RZU1BEZ"_s, u"Superentspiegelung"_s},
                       {u"LZU1BEZ"_s, u"Superentspiegelung"_s}});
    }
    return orders;
}

} // namespace

class OrderGridTexts : public MainWindowFixture
{
protected:
    // Every value shown from panel `from` on: its width as drawn is that of
    // its text laid out anew in its cell's font.
    void expectOwnLayouts(const char *when, int from = 0)
    {
        TOrderGrid *grid = window->grid();
        int values = 0;
        for (int i = from; i < grid->rowCount(); ++i) {
            for (int k = 0; k < TOrderRowPanel::TextCount; ++k) {
                const TOrderRowCell &cell = grid->panel(i)->textDisplay(k);
                if (cell.text().isEmpty())
                    continue;
                QStaticText fresh(cell.text());
                fresh.setTextFormat(Qt::PlainText);
                fresh.prepare(QTransform(), cell.font());
                EXPECT_DOUBLE_EQ(cell.drawnWidth(), fresh.size().width())
                    << when << ": " << cell.objectName().toStdString() << " of panel " << i << " \""
                    << cell.text().toStdString() << '"';
                ++values;
            }
        }
        EXPECT_GT(values, 3 * 10) << when;
    }
    void resizeAndSettle(int height)
    {
        window->resize(1100, height);
        auto *resizeTimer = window->findChild<QTimer *>(u"ResizeTimer"_s);
        ASSERT_TRUE(resizeTimer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !resizeTimer->isActive(); }, waitCeilingMs()));
    }
};

// The first screen, a step that moves every row to the next panel, and
// panels added after the grid's font changed: the layouts made for the
// panels of the earlier font must not be taken for the same texts in the
// new one.
TEST_F(OrderGridTexts, EachCellDrawsItsOwnTextInItsOwnFont)
{
    createOrders(alikeOrders());
    THauptform &w = start();
    resizeAndSettle(330);
    TOrderGrid *grid = w.grid();
    ASSERT_GE(grid->rowCount(), 3);
    ASSERT_LT(grid->rowCount(), 6) << "the list is longer than the screen";
    ASSERT_EQ(w.QOrderlist().currentRow()->orderNumber, 14) << "the newest order at the end, in view";
    expectOwnLayouts("first screen");
    const auto cutValues = [grid] {
        int cut = 0;
        for (int i = 0; i < grid->rowCount(); ++i)
            cut += !grid->panel(i)->display(u"DBKommText"_s)->toolTip().isEmpty();
        return cut;
    };
    EXPECT_EQ(cutValues(), 1) << "the long name is on the first screen, cut";

    QTest::keyClick(grid, Qt::Key_Home);
    const QString topBefore = grid->panel(0)->display(u"DBKommNr"_s)->text();
    for (int i = 0; i < grid->rowCount(); ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_NE(grid->panel(0)->display(u"DBKommNr"_s)->text(), topBefore) << "the rows moved up";
    expectOwnLayouts("after a step");

    // wider letters: the panels made from now on draw in a font of their
    // own, while the panels made before still hold the texts in the
    // earlier one (checked as they are made, before anything is painted)
    QFont spaced = grid->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    grid->setFont(spaced);
    const int panelsBefore = grid->rowCount();
    grid->setRowCount(panelsBefore + 3);
    ASSERT_EQ(grid->rowCount(), panelsBefore + 3);
    ASSERT_NE(grid->panel(panelsBefore)->textDisplay(0).font(), grid->panel(0)->textDisplay(0).font());
    expectOwnLayouts("panels in another font", panelsBefore);
}
