// The stock page opened by the tool bar's stock-order button and the price
// dialog of a lens order, in the program's forms on the demo catalogue.
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TPreisinformation.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Both tests drive the order form from inside a whenModal step, because the click on the main
// window's button returns only after the form has closed. Values are copied out in the step and
// compared afterwards.
class StockGridAndPrices : public FormsFixture
{
protected:
    static QString shot(const QString &name)
    {
        return artifactPath(name + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    }
    // the table cell of a sphere and cylinder amount in hundredths
    static QColor colourAt(QTableWidget *grid, int sphere, int cylinder)
    {
        // Rows run downwards from +14.00 in steps of 0.25, columns from 0.00. Sphere 600 gives
        // (1400 - 600) / 25 = row 32, sphere 0 gives row 56, and cylinder -200 gives column 8. The
        // amount of the cylinder is used, so the columns serve both notations.
        QTableWidgetItem *item = grid->item((1400 - sphere) / 25, std::abs(cylinder) / 25);
        // A cell without an item gives an invalid colour, which equals neither of the two colours
        // expected below.
        return item ? item->background().color() : QColor();
    }
    static void closeQuietly()
    {
        Eingabemaske->entry().state().Modus = 2; // closes without a question
        Eingabemaske->findChild<QPushButton *>(u"Abbruch"_s)->click();
    }
};

TEST_F(StockGridAndPrices, TheStockButtonShowsTheGridOfAStockLensInBothNotations)
{
    // The rule and the visibility are both set before the button is clicked, so the test does not
    // depend on what the configuration grants.
    Hauptform->setRuleEnabled(u"AdvGlowButton013"_s, true);
    Hauptform->button(u"AdvGlowButton013"_s)->setVisible(true);
    QStringList plusHeaders, minusHeaders;
    QString firstRow, zeroRow;
    QColor inPlus, outPlus, inMinus, outMinus;
    bool enabled = false;
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        ControlStore &c = Eingabemaske->entry().controls();
        // The lens is entered and left before the diameter is changed. The text alone is not taken
        // as operator input here; the Exit and Change events are raised separately.
        c.setText(u"SGlasC"_s, u"EV1500"_s);
        c.operatorEvent(ControlStore::Event::Exit, u"SGlasC"_s);
        c.setText(u"SDurchm"_s, u"65"_s);
        c.operatorEvent(ControlStore::Event::Change, u"SDurchm"_s);
        auto *grid = Eingabemaske->findChild<QTableWidget *>(u"AdvStringGrid1"_s);
        ASSERT_TRUE(grid);
        enabled = grid->isEnabled();
        for (int column = 0; column < grid->columnCount(); ++column)
            plusHeaders << grid->horizontalHeaderItem(column)->text();
        firstRow = grid->verticalHeaderItem(0)->text();
        zeroRow = grid->verticalHeaderItem(56)->text();
        // the demo lens: spheres -8.00 to +6.00, cylinders to 4.00
        inPlus = colourAt(grid, 600, 0);
        // One step beyond the last sphere of the range: +6.00 is row 32, +6.25 is row 31.
        outPlus = colourAt(grid, 625, 0);
        // A quantity in the cell 0.00 / 0.00, so that the switch of notation below has something
        // to empty.
        grid->item(56, 0)->setText(u"2"_s);
        grid->scrollToItem(grid->item(56, 0), QAbstractItemView::PositionAtCenter);
        // Scroll areas can be nested, so the walk goes up to the top and brings the grid into view
        // in each one it meets.
        for (QWidget *w = grid->parentWidget(); w; w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(w))
                scroll->ensureWidgetVisible(grid);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(saveScreenshot(Eingabemaske, shot(u"stock-grid-plus"_s)));

        const auto buttons = Eingabemaske->findChild<QWidget *>(u"RadioGroup1"_s)->findChildren<QRadioButton *>();
        // Fatal, because the second button is used by its index.
        ASSERT_EQ(buttons.size(), 2);
        buttons[1]->click();
        for (int column = 0; column < grid->columnCount(); ++column)
            minusHeaders << grid->horizontalHeaderItem(column)->text();
        // Changing the notation adds the cylinder to the sphere and turns its sign: -6.00 with
        // -2.00 becomes -8.00 with +2.00, just inside the range. One dioptre lower it becomes
        // -9.00, which is outside.
        inMinus = colourAt(grid, -600, -200);  // -8.00 / +2.00 in plus notation
        outMinus = colourAt(grid, -700, -200); // -9.00 / +2.00
        EXPECT_EQ(grid->item(56, 0)->text(), QString()); // the switch empties the quantities
        QCoreApplication::processEvents();
        EXPECT_TRUE(saveScreenshot(Eingabemaske, shot(u"stock-grid-minus"_s)));
        closeQuietly();
    });
    Hauptform->button(u"AdvGlowButton013"_s)->click();

    EXPECT_TRUE(enabled);
    // From 0.00 to 4.00 in steps of 0.25 makes 17 columns, so column 4 is 1.00 and column 16 is
    // 4.00.
    ASSERT_EQ(plusHeaders.size(), 17);
    EXPECT_EQ(plusHeaders[0], u" 0.00"_s);
    EXPECT_EQ(plusHeaders[4], u"+1.00"_s);
    EXPECT_EQ(plusHeaders[16], u"+4.00"_s);
    ASSERT_EQ(minusHeaders.size(), 17);
    EXPECT_EQ(minusHeaders[4], u"-1.00"_s);
    EXPECT_EQ(firstRow, u"+14.00"_s);
    EXPECT_EQ(zeroRow, u" 0.00"_s);
    EXPECT_EQ(inPlus, QColor(u"lime"_s));
    EXPECT_EQ(outPlus, QColor(u"silver"_s));
    EXPECT_EQ(inMinus, QColor(u"lime"_s));
    EXPECT_EQ(outMinus, QColor(u"silver"_s));
}

TEST_F(StockGridAndPrices, ThePriceButtonShowsTheFilledPriceDialog)
{
    QString lens, total, heading;
    bool dialogShown = false;
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        ControlStore &c = Eingabemaske->entry().controls();
        // The field names differ in their first letter only, R or L, so one loop gives both sides
        // the same lens and powers.
        for (const QString &side : {u"R"_s, u"L"_s}) {
            c.setText(side + u"GlasC"_s, u"EV1500"_s);
            c.setText(side + u"Durchm"_s, u"65"_s);
            c.setText(side + u"Sphaere"_s, u"-2.00"_s);
            c.setText(side + u"Zylinder"_s, u"0"_s);
        }
        // Armed before the price button is clicked: that click runs the dialog modally inside the
        // order form's own loop. The order form is closed once the dialog is gone.
        whenModal(Preisinformation, [&] {
            dialogShown = waitShownOnScreen(Preisinformation);
            lens = Preisinformation->label(u"RGlas"_s)->text();
            total = Preisinformation->label(u"LCompleteprice"_s)->text();
            heading = Preisinformation->label(u"Label27"_s)->text();
            EXPECT_TRUE(saveScreenshot(Preisinformation, shot(u"price-information"_s)));
            Preisinformation->OK->click();
        });
        Eingabemaske->findChild<QPushButton *>(u"Preisauskunft"_s)->click();
        closeQuietly();
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();

    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
    // the smallest group of the demo lens (4 / 2): 29.00 each side
    EXPECT_EQ(lens, QLocale().toString(29.0, 'g', 15));
    // The sum of both sides, 2 x 29.00. The 'g' format drops trailing zeros, so the labels are
    // expected to read 29 and 58.
    EXPECT_EQ(total, QLocale().toString(58.0, 'g', 15));
    EXPECT_FALSE(heading.isEmpty());
}

} // namespace
