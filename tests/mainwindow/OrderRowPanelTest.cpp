#include "TOrderGrid.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>
#include <QStaticText>
#include <QTest>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kOptions = u"Superentspiegelung Premium,Hartschicht Extra,Blaulichtfilter,Clean-Coat,"_s;

OrderRowDisplay sampleRow()
{
    OrderRowDisplay row;
    row.DBAuftragNr = u"17"_s;
    row.DBKommNr = u"K-1001"_s;
    row.DBKommText = u"Müller, Anna"_s;
    row.DBDatum = u"19.12.2026"_s;
    row.DBStatus = u"Offen"_s;
    row.DBRGlasbez = u"Gleitsicht Komfort 1.6"_s;
    row.DBRSphaere = u"+1,25"_s;
    row.DBRZusaetze = kOptions;
    row.Image1 = true;
    row.ImgCF = true;
    return row;
}

int pixelsUnlike(const QImage &image, const QRect &rect, QRgb background)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) != background;
    }
    return count;
}

int pixelsOf(const QImage &image, const QRect &rect, QRgb colour)
{
    return rect.width() * rect.height() - pixelsUnlike(image, rect, colour);
}

class OrderRowPanelTest : public ::testing::Test
{
protected:
    TOrderRowPanel panel;
    OrderRowDisplay row = sampleRow();

    void SetUp() override
    {
        panel.resize(900, 56);
        panel.showRow(row, panel.takeTexts(row), QColor(0, 255, 0), false);
    }
};

} // namespace

// The panel draws each value it holds in its cell, the status in the status
// colour, and of the pictures only those the row has.
TEST_F(OrderRowPanelTest, DrawsItsValuesAndOnlyThePicturesTheRowHas)
{
    const QImage image = panel.grab().toImage();
    const QRgb white = qRgb(255, 255, 255);
    for (const TOrderRowCell &cell : panel.cells()) {
        SCOPED_TRACE(cell.objectName().toStdString());
        const int drawn = pixelsUnlike(image, cell.geometry(), white);
        if (!cell.isPicture()) {
            EXPECT_EQ(drawn > 0, !cell.text().isEmpty());
        } else if (cell.isShown()) {
            EXPECT_GT(drawn, 0);
        } else {
            // the shape pictures share their place with the spectacles' one
            const bool covered =
                std::any_of(panel.cells().begin(), panel.cells().end(), [&](const TOrderRowCell &other) {
                    return other.isPicture() && other.isShown() && other.geometry().intersects(cell.geometry());
                });
            EXPECT_TRUE(covered || drawn == 0);
        }
    }
    EXPECT_GT(pixelsOf(image, panel.display(u"DBStatus"_s)->geometry(), qRgb(0, 255, 0)), 0);
    EXPECT_EQ(pixelsOf(image, panel.display(u"DBKommText"_s)->geometry(), qRgb(0, 255, 0)), 0);
    // each value was drawn in its own font and colour, also those after the
    // bold order line and after the status: a painter left in the font of
    // another line lays the text out anew in that font, and one left in
    // the status colour draws the lens lines green
    for (int i = 0; i < TOrderRowPanel::TextCount; ++i) {
        const TOrderRowCell &cell = panel.textDisplay(i);
        if (cell.text().isEmpty())
            continue;
        SCOPED_TRACE(cell.objectName().toStdString());
        QStaticText own(cell.text());
        own.setTextFormat(Qt::PlainText);
        own.prepare(QTransform(), cell.font());
        EXPECT_DOUBLE_EQ(cell.drawnWidth(), own.size().width());
        if (cell.objectName() != u"DBStatus"_s) {
            EXPECT_EQ(pixelsOf(image, cell.geometry(), qRgb(0, 255, 0)), 0);
        }
    }

    // a selected row and an emptied one
    panel.showRow(row, panel.takeTexts(row), QColor(0, 255, 0), true);
    const QImage selected = panel.grab().toImage();
    EXPECT_EQ(selected.pixel(panel.width() - 2, panel.height() - 2), qRgb(204, 228, 247));
    panel.showEmpty();
    const QImage empty = panel.grab().toImage();
    EXPECT_EQ(pixelsUnlike(empty, panel.rect(), white), 0);
}

// A value cut to its column ends in "…" and shows whole as the tool tip of
// its cell; a whole value has none.
TEST_F(OrderRowPanelTest, ACutValueShowsWholeAsItsToolTip)
{
    const TOrderRowCell *options = panel.display(u"DBRZusaetze"_s);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->text().endsWith(u'…'));
    EXPECT_LE(QFontMetrics(options->font()).horizontalAdvance(options->text()), options->width());
    EXPECT_EQ(options->toolTip(), kOptions);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, waitCeilingMs()));

    const auto hover = [this](const TOrderRowCell *cell) {
        const QPoint at = cell->geometry().center();
        QHelpEvent help(QEvent::ToolTip, at, panel.mapToGlobal(at));
        QApplication::sendEvent(&panel, &help);
    };
    hover(options);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kOptions);
    // the tip goes, with the little delay Qt gives it
    hover(panel.display(u"DBRSphaere"_s));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, waitCeilingMs()));
}

// A double click chooses the row; it opens the row's menu except on the
// name, commission and remark values and the pictures that lie over it.
TEST_F(OrderRowPanelTest, ADoubleClickOpensTheMenuButNotOnTheValuesThatSayNo)
{
    const struct
    {
        const char16_t *cell;
        bool menu;
    } cases[] = {
        {u"DBDatum", true},     {u"DBRSphaere", true},       {u"DBStatus", true}, {u"DBKommText", false},
        {u"DBKommNr", false},   {u"DBEndKundenname", false}, {u"Image1", false},  {u"DBRGlasbez", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.cell).toStdString());
        QSignalSpy pressed(&panel, &TOrderRowPanel::pressed);
        QSignalSpy menu(&panel, &TOrderRowPanel::doubleClicked);
        const TOrderRowCell *cell = panel.display(QString::fromUtf16(c.cell));
        ASSERT_TRUE(cell);
        QTest::mouseDClick(&panel, Qt::LeftButton, {}, cell->geometry().center());
        EXPECT_GE(pressed.count(), 1);
        EXPECT_EQ(menu.count(), c.menu ? 1 : 0);
    }
    // a picture the row does not have leaves the place to the row
    row.Image1 = false;
    panel.showRow(row, panel.takeTexts(row), QColor(0, 255, 0), false);
    QSignalSpy menu(&panel, &TOrderRowPanel::doubleClicked);
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, panel.display(u"Image1"_s)->geometry().center());
    EXPECT_EQ(menu.count(), 1);
}

// The grid draws the characters of order lists in its panels' fonts out of
// sight: before it has panels it makes none (their number waits for the
// window's size), and a row drawn afterwards looks as before.
TEST_F(OrderRowPanelTest, TheGridsPreparedGlyphsChangeNothingItShows)
{
    const QImage before = panel.grab().toImage();
    TOrderGrid grid;
    grid.prepareGlyphs();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.findChildren<TOrderRowPanel *>().size(), 0);
    EXPECT_EQ(panel.grab().toImage(), before);
}
