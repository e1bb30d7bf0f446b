// The windows as a shop's user sees them, at 1280 x 800: under Xvfb the
// screenshots are what the X server shows, offscreen what the widgets draw.
#include "DemoOrders.h"
#include "GuiTestSupport.h"
#include "Forms.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "MessageBox.h"
#include "SupplierSim.h"
#include "TKonfigurationNORVA.h"
#include "TOrderGrid.h"
#include "TUpdateCheck.h"
#include "TestSupport.h"
#include "Translations.h"
#include "WidgetMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Used twice: as the main window's size and as the limit the ribbon's minimum width is measured
// against.
const QSize kScreen(1280, 800);

// An order whose texts are longer than their columns may be.
QVariantMap longOrder(const QDate &today)
{
    // The name, the remark and the five RZU texts are the ones meant to be cut. The grid shows the
    // RZU texts as one value, each followed by a comma, and the test compares that value's tool
    // tip with the joined string.
    return {{u"KOMMNR"_s, u"K-2001"_s},
            {u"KOMMTEXT"_s, u"Graf von Hohenzollern-Sigmaringen, Maximilian Alexander"_s},
            {u"STATUS"_s, u"O"_s},
            {u"DATUM"_s, today.toString(u"dd.MM.yyyy"_s)},
            {u"BEMERKUNG"_s, u"Bitte vor der Abholung anrufen, Kunde ist nur vormittags erreichbar"_s},
            {u"RGLASCODE"_s, u"GL1600"_s},
            {u"RGLASBEZ"_s, u"Gleitsicht Komfort 1.6"_s},
            {u"RSPHAERE"_s, 93.0},
            {u"RZU1BEZ"_s, u"Superentspiegelung Premium"_s},
            {u"RZU2BEZ"_s, u"Hartschicht Extra"_s},
            {u"RZU3BEZ"_s, u"Blaulichtfilter"_s},
            {u"RZU4BEZ"_s, u"Clean-Coat"_s},
            {u"RZU5BEZ"_s, u"Entspiegelung Rückfläche"_s}};
}

// Saves what the window shows as a test artefact.
void screenshot(QWidget *window, const QString &name)
{
    // The suffix from the environment keeps the pictures of different runs apart; without it the
    // name is used as it is.
    const QString file = artifactPath(name + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    // Pending layout and paint events are handled first, so the picture shows the window's present
    // state.
    QCoreApplication::processEvents();
    // An ASSERT in a void helper leaves the helper only: the size check is skipped, the calling
    // test goes on and is still marked as failed.
    ASSERT_TRUE(saveScreenshot(window, file));
    EXPECT_GT(QFileInfo(file).size(), 3000) << file.toStdString();
}

// A value's text as far as it is drawn.
int drawnRight(const TOrderRowCell *value)
{
    // Takes the width of the text, not of the cell: a text 40 pixels wide in a cell at x 100 ends
    // at 140, even if the cell is 90 wide.
    return value->x() + QFontMetrics(value->font()).horizontalAdvance(value->text());
}

} // namespace

class Screens : public MainWindowFixture
{
protected:
    // Creates the program's forms and brings the main window to the test size. Orders and settings
    // a test needs are written before this call, so that the forms find them when they start.
    void startForms()
    {
        // the daily check would open its modal window a second after the start
        setIni(u"NOUPDATECHECK"_s, u"1"_s);
        InitInitialization();
        MainWindowOptions options;
        options.splashMilliseconds = 0;
        CreateForms(options);
        ASSERT_TRUE(Hauptform);
        Hauptform->move(0, 0);
        Hauptform->resize(kScreen);
        // the list is shown again once the resize has settled
        auto *resizeTimer = Hauptform->findChild<QTimer *>(u"ResizeTimer"_s);
        ASSERT_TRUE(resizeTimer);
        // The resize starts a timer whose work would otherwise fall in the middle of the test.
        // Only when it has run out is the list calculated anew, so panels read afterwards belong
        // to the final size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !resizeTimer->isActive(); }, waitCeilingMs()));
        Hauptform->ReCalc(false);
    }
    void TearDown() override
    {
        // The forms go before the base fixture is taken down, the reverse of the order in which
        // they came up. This also runs after a failed ASSERT, so the next test starts without
        // them.
        FreeForms();
        MainWindowFixture::TearDown();
    }
};

// Checks the filled rows cell by cell for cut or touching texts, then certain values by commission
// number, and last the scroll bars at a wide and a narrow window size. The narrow size comes last
// because it changes the layout the earlier checks measure.
TEST_F(Screens, TheOrderListCutsNothingAndLetsNoValuesTouch)
{
    // Read once, so the stored orders and the later call of longOrder work with the same day even
    // if the test runs past midnight.
    const QDate today = QDate::currentDate();
    QList<QVariantMap> orders = DemoOrders(today);
    orders.append(longOrder(today));
    createOrders(orders);
    // the demo's customer: the ribbon shows its data import too
    setIni(u"Kundennr"_s, u"90004"_s, u"NORVA"_s);
    startForms();
    ASSERT_TRUE(Hauptform->toolBarGroup(u"AdvToolBar12"_s)->isVisibleTo(Hauptform));
    THauptform &w = *Hauptform;
    TOrderGrid *grid = w.grid();
    // The grid must have room for the eight orders expected below; further panels may stay empty.
    ASSERT_GE(grid->rowCount(), 8);

    int rows = 0;
    for (int i = 0; i < grid->rowCount(); ++i) {
        TOrderRowPanel *panel = grid->panel(i);
        // A panel without an order number shows no order and is not counted.
        if (panel->display(u"DBAuftragNr"_s)->text().isEmpty())
            continue;
        ++rows;
        // Groups the text cells by their top edge, so each entry holds the values standing on one
        // line. Pictures are left out because they may lie over a value. The pointers refer to the
        // panel's own cells.
        QMap<int, QList<const TOrderRowCell *>> lines;
        for (const TOrderRowCell &value : panel->cells()) {
            if (!value.isPicture())
                lines[value.y()].append(&value);
        }
        for (QList<const TOrderRowCell *> &line : lines) {
            // Sorted by x, so that line[k + 1] is the right-hand neighbour of line[k].
            std::sort(line.begin(), line.end(),
                      [](const TOrderRowCell *a, const TOrderRowCell *b) { return a->x() < b->x(); });
            for (int k = 0; k < line.size(); ++k) {
                const TOrderRowCell *label = line[k];
                const std::string where = label->objectName().toStdString() + " of row " + std::to_string(i);
                const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
                // a text fits its column whole, or ends in "…" with the whole text as tool tip
                if (label->toolTip().isEmpty()) {
                    EXPECT_LE(needed, label->width()) << where;
                } else {
                    EXPECT_TRUE(label->text().endsWith(u'…')) << where;
                    // The last character is the "…", so without it the shown text must be the
                    // beginning of the whole one: "Blaulichtf…" fits the tool tip
                    // "Blaulichtfilter".
                    EXPECT_TRUE(label->toolTip().startsWith(label->text().chopped(1))) << where;
                    EXPECT_LE(needed, label->width()) << where;
                }
                // At least 6 pixels must lie between the end of a text and the next cell: a text
                // ending at 154 needs its neighbour at 160 or further right. Empty texts and the
                // last cell of a line have nothing to touch.
                if (k + 1 < line.size() && !label->text().isEmpty()) {
                    EXPECT_GE(line[k + 1]->x() - drawnRight(label), 6) << where << " touches the next value";
                }
            }
        }
    }
    // Guards the loop above: if the panels were empty, its checks would be skipped and the test
    // would pass without measuring anything.
    EXPECT_EQ(rows, 8);

    // the demo's values whole, the long order's cut ones whole in their tool tips
    auto panelOf = [grid](const QString &kommnr) -> TOrderRowPanel * {
        // Searches by commission number, so the checks do not depend on how the list is sorted.
        // Gives nullptr if no panel shows the number.
        for (int i = 0; i < grid->rowCount(); ++i) {
            if (grid->panel(i)->display(u"DBKommNr"_s)->text() == kommnr)
                return grid->panel(i);
        }
        return nullptr;
    };
    ASSERT_TRUE(panelOf(u"K-1001"_s));
    EXPECT_EQ(panelOf(u"K-1001"_s)->display(u"DBRZusaetze"_s)->text(), u"Superentspiegelung,Hartschicht,"_s);
    EXPECT_EQ(panelOf(u"K-1004"_s)->display(u"DBLSphaere"_s)->text(), u"Ausgleichsglas"_s);
    TOrderRowPanel *long1 = panelOf(u"K-2001"_s);
    ASSERT_TRUE(long1);
    const QString options = u"Superentspiegelung Premium,Hartschicht Extra,Blaulichtfilter,Clean-Coat,"
                            u"Entspiegelung Rückfläche,"_s;
    EXPECT_EQ(long1->display(u"DBRZusaetze"_s)->toolTip(), options);
    EXPECT_TRUE(long1->display(u"DBRZusaetze"_s)->text().endsWith(u'…'));
    EXPECT_EQ(long1->display(u"DBBemerkung"_s)->toolTip(), longOrder(today).value(u"BEMERKUNG"_s).toString());

    // at 1280 pixels the "Aufträge" ribbon fits, and so does the list
    auto *pager = w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s);
    auto *page = qobject_cast<QScrollArea *>(pager->widget(0));
    ASSERT_TRUE(page);
    // The ribbon's minimum width may be at most 1280 - 20 = 1260 pixels.
    EXPECT_EQ(pager->tabText(0), u"Aufträge"_s);
    // a window frame takes a little of the screen's width
    EXPECT_LE(page->widget()->minimumSizeHint().width(), kScreen.width() - 20);
    // The message gives the measured widths, since the needed space depends on the fonts of the
    // machine.
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible())
        << "needs " << page->widget()->minimumSizeHint().width() << " (" << page->widget()->sizeHint().width()
        << ") of " << page->viewport()->width() << " max " << page->horizontalScrollBar()->maximum() << " w "
        << page->widget()->width() << " min " << page->widget()->minimumWidth();
    EXPECT_FALSE(grid->sideBar()->isVisible()) << "needs " << grid->contentWidth();
    screenshot(&w, u"main-window-1280x800"_s);

    // the first-start size: the list scrolls sideways to its last column
    w.resize(772, 461);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->sideBar()->isVisible());
    grid->sideBar()->setValue(grid->sideBar()->maximum());
    QCoreApplication::processEvents();
    // the panel's right end, past its last column, is in view
    TOrderRowPanel *first = grid->panel(0);
    // The panel's right edge in the grid's coordinates: a panel 1100 wide, scrolled 400 to the
    // left, ends at 700, which must not exceed the grid's width.
    const int right = first->mapTo(grid, QPoint(first->width(), 0)).x();
    EXPECT_LE(right, grid->width()) << "the last value can be seen";
    // Without this a panel narrower than its columns could pass the check above while its last
    // value was cut off.
    EXPECT_GE(first->width(), grid->contentWidth());
    screenshot(&w, u"main-window-772x461-scrolled"_s);
}

// The tool bar's other pages, their buttons put in when the page is first
// shown: each page shows its groups and buttons whole, at the height of the
// first page, and its buttons' handlers were set before it was shown.
TEST_F(Screens, EveryToolBarPageShowsItsButtonsAtTheFirstPagesHeight)
{
    createOrders(DemoOrders(QDate::currentDate()));
    startForms();
    THauptform &w = *Hauptform;
    auto *pager = w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s);
    ASSERT_TRUE(pager);
    // Taken before any page is switched, as the measure for the others.
    const int height = pager->height();
    EXPECT_TRUE(w.button(u"AdvGlowButton131"_s)->isEnabled()) << "a handler set before its page was shown";
    // Page 0 stands last, so it is checked again after the other pages have been filled and shown.
    const std::pair<int, QStringList> pages[] = {
        {1, {u"AdvGlowButton061"_s, u"AdvGlowButton062"_s, u"AdvGlowButton071"_s, u"AdvGlowButton131"_s}},
        {2, {u"AdvGlowButton141"_s, u"AdvGlowButton082"_s, u"AdvGlowButton081"_s, u"AdvGlowButton091"_s}},
        {3, {u"AdvGlowButton101"_s, u"AdvGlowButton104"_s, u"AdvGlowButton102"_s, u"AdvGlowButton103"_s,
             u"AdvGlowButton105"_s, u"AdvGlowButton106"_s}},
        {0, {u"AdvGlowButton014"_s, u"AdvGlowButton051"_s}},
    };
    for (const auto &[index, names] : pages) {
        // Switching is what makes a page put in its buttons, so geometry is read only after the
        // switch and the events that follow it.
        pager->setCurrentIndex(index);
        QCoreApplication::processEvents();
        auto *page = qobject_cast<QScrollArea *>(pager->widget(index));
        ASSERT_TRUE(page && page->widget()) << index;
        EXPECT_EQ(pager->height(), height) << "page " << index;
        for (const QString &name : names) {
            QToolButton *button = w.button(name);
            ASSERT_TRUE(button) << name.toStdString();
            EXPECT_TRUE(button->isVisible()) << name.toStdString();
            // A layout short of space can squeeze a button below its size hint, which would cut
            // its caption.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name.toStdString() << " cut";
            // the button lies inside the page's visible part, below its group's title
            const QRect inPage(button->mapTo(page->viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(page->viewport()->rect().contains(inPage)) << name.toStdString();
        }
        // File names count from 1: index 3 is saved as main-window-page4.
        screenshot(&w, u"main-window-page%1"_s.arg(index + 1));
    }
}

// The dialog's cache button depends on the main window's complete-spectacles button, so the dialog
// is opened twice: once with that button available and once after it was hidden.
TEST_F(Screens, ConfigurationDialogShowsTheCacheButtonAndTheUnitsBesideTheirFields)
{
    createOrders(DemoOrders(QDate::currentDate()));
    startForms();
    TKonfigurationNORVA &dialog = *KonfigurationNORVA;
    dialog.move(60, 40);
    dialog.show();
    QCoreApplication::processEvents();
    auto *tabs = dialog.findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    auto *cache = dialog.findChild<QPushButton *>(u"BTClearCFCache"_s);
    ASSERT_TRUE(cache);
    // the main window's complete-spectacles button is shown by its settings,
    // while its ribbon page is out of sight behind the dialog
    EXPECT_FALSE(Hauptform->button(u"AdvGlowButton012"_s)->isHidden());
    tabs->setCurrentWidget(dialog.findChild<QWidget *>(u"Voreinstellungen"_s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cache->isVisible());
    EXPECT_EQ(cache->text(), GetTranslation(u"CONFIG_BT05"_s));
    screenshot(&dialog, u"configuration-voreinstellungen"_s);

    // each unit stands right beside its field
    for (const auto &[field, unit] : {std::pair{u"OSOAPTimeout"_s, u"Label019"_s}, std::pair{u"OAutoXMLSec"_s, u"Label021"_s},
                                      std::pair{u"Diagonale"_s, u"Label025"_s}, std::pair{u"PixelX"_s, u"Label3"_s},
                                      std::pair{u"PixelY"_s, u"Label027"_s}}) {
        auto *f = dialog.findChild<QWidget *>(field);
        auto *u = dialog.findChild<QLabel *>(unit);
        ASSERT_TRUE(f && u) << field.toStdString();
        // setCurrentWidget needs the tab page itself. A field's parent is either that page or a
        // container without a name inside it, and in the second case the page is one step further
        // up.
        tabs->setCurrentWidget(f->parentWidget()->objectName().isEmpty() ? f->parentWidget()->parentWidget()
                                                                          : f->parentWidget());
        QCoreApplication::processEvents();
        // Both edges are mapped to the dialog, since field and unit may have different parents.
        // With the field ending at 300, the unit must start between 300 and 320.
        const int fieldRight = f->mapTo(&dialog, QPoint(f->width(), 0)).x();
        const int unitLeft = u->mapTo(&dialog, QPoint(0, 0)).x();
        EXPECT_GE(unitLeft, fieldRight) << unit.toStdString();
        EXPECT_LE(unitLeft - fieldRight, 20) << unit.toStdString() << " stands apart from " << field.toStdString();
    }
    tabs->setCurrentWidget(dialog.findChild<QWidget *>(u"Darstellung"_s));
    screenshot(&dialog, u"configuration-darstellung"_s);
    dialog.reject();

    // a complete-spectacles button hidden by its settings hides the cache button
    Hauptform->button(u"AdvGlowButton012"_s)->hide();
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cache->isVisibleTo(&dialog));
    dialog.reject();
}

// Checks Qt's own texts in a file dialog first, then the program's message box, whose answer has
// to be given from a timer because the question blocks until it is closed.
TEST_F(Screens, FileDialogAndQuestionSpeakTheProgramsLanguage)
{
    createOrders(DemoOrders(QDate::currentDate()));
    startForms();

    QFileDialog files(Hauptform, u"Gläserliste wählen"_s, dir.path(), u"ZIP (*.ZIP)"_s);
    // Qt's own dialog is needed: a native one has no child widgets in which buttons and labels
    // could be found.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.resize(700, 440);
    files.show();
    QCoreApplication::processEvents();
    auto *buttons = files.findChild<QDialogButtonBox *>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), u"&Öffnen"_s);
    // The mnemonic sign is removed, so the check holds with or without it.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Abbrechen"_s);
    QStringList labels;
    for (QLabel *label : files.findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(u"Suchen in:"_s)) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(u"Datei&name:"_s)) << labels.join(u'|').toStdString();
    screenshot(&files, u"file-dialog"_s);
    files.reject();

    // the program's own message box: its answer comes from the German buttons
    WidgetMessageBox widgets;
    // Replaces the fixture's recording box by real widgets for this one question.
    MessageBox::install(&widgets);
    QStringList seen;
    // answers the box once it shows (a box never found is closed by the
    // deadline, so the test cannot hang)
    QTimer answer;
    // Measures how long the question is awaited, for the deadline in the timer's handler.
    QElapsedTimer waited;
    waited.start();
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The message box is created inside the blocking call, so no pointer to it exists here; it
        // is looked for among the top-level windows every 50 ms.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (!box || !box->isVisible())
                continue;
            // Stopped before anything else: taking the screenshot handles events, and a further
            // timeout would enter this handler a second time.
            answer.stop();
            box->move(200, 200);
            // The texts are collected before the click, which ends the box.
            for (QAbstractButton *button : box->buttons())
                seen.append(button->text());
            screenshot(box, u"question"_s);
            box->button(QMessageBox::No)->click();
            return;
        }
        // After 20 seconds the failure is recorded and the modal window closed, which lets the
        // blocking question return.
        if (waited.elapsed() > 20000) {
            answer.stop();
            ADD_FAILURE() << "the question did not show";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    answer.start();
    // Blocks until the timer's handler has clicked No, hence the expected false.
    EXPECT_FALSE(MessageBox::question(GetTranslation(u"IMPORT_MSG14"_s), GetTranslation(u"IMPORT_MSG19"_s)));
    // The fixture's box is put back before widgets, a local of this test, goes out of scope.
    MessageBox::install(&box);
    // The order of the buttons depends on the platform's style, so the texts are compared sorted.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{u"&Ja"_s, u"&Nein"_s}));
}

// Both kinds of server refuse the connection. The check must then end by itself, name each host in
// its log and give a verdict that is neither good nor bad.
TEST_F(Screens, UpdateCheckWithNothingReachableSaysSo)
{
    createOrders(DemoOrders(QDate::currentDate()));
    const QString service = SupplierSim::refusingUrl(QString()).mid(7);
    const QString ftp = SupplierSim::refusingUrl(QString()).mid(7);
    writeFileBytes(path(u"install.ini"_s), (u"[Install]\r\nCalcServiceHost1="_s + service + u"\r\nCalcServiceHost2="_s
                                            + service + u"\r\nUpdateFtpHost="_s + ftp + u"\r\n"_s)
                                               .toUtf8());
    // A recognisable customer ID, so that the test can look for it in the log below, where it must
    // not appear.
    setIni(u"KundenID"_s, u"geheim"_s, u"NORVA"_s);
    startForms();
    TUpdateCheck &check = *UpdateCheckWindow;
    // Set before the window is shown, because showing it starts the check.
    check.check().timeouts = {2000, 2000, 2000, 0, 0};
    check.move(80, 60);
    check.show();
    auto *ok = check.findChild<QPushButton *>(u"Btn01"_s);
    ASSERT_TRUE(ok);
    auto *verdict = check.findChild<QLabel *>(u"LBMessageSF6"_s);
    ASSERT_TRUE(verdict);
    // Waits for both signs of the end, the enabled button and a verdict; with one alone the texts
    // could be read too early.
    ASSERT_TRUE(QTest::qWaitFor([ok, verdict] { return ok->isEnabled() && !verdict->text().isEmpty(); }, waitCeilingMs()));

    EXPECT_EQ(verdict->text(), GetTranslation(u"UPDCHK_MSG20"_s));
    // Neither picture may show: a check that reached nothing has found out neither that the
    // program is current nor that it is outdated.
    EXPECT_FALSE(check.findChild<QLabel *>(u"ImgSF6OK"_s)->isVisible());
    EXPECT_FALSE(check.findChild<QLabel *>(u"ImgSF6NOK"_s)->isVisible());
    const QString memo = check.findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText();
    // The expected lines are built from the translations with their [HOST] mark filled in, so the
    // test follows a changed wording and still checks that the right host is named.
    EXPECT_TRUE(memo.contains(GetTranslation(u"UPDCHK_MSG21"_s).replace(u"[HOST]"_s, ftp))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(GetTranslation(u"UPDCHK_MSG22"_s).replace(u"[HOST]"_s, service))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(u"geheim"_s));
    screenshot(&check, u"update-check-unreachable"_s);
    ok->click();
    EXPECT_EQ(ini(u"LastUpdateCheck"_s), u"<none>"_s) << "the next start checks again";
}
