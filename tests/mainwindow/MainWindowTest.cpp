/*
 * Exercises the main window from start to close against orders and INI entries written for the
 * test: what it lists, how its tool bar, archive view, popup menu, timers and geometry behave, and
 * how a failed start ends. INI entries and orders are put in place first, because the start reads
 * them. Tests of the window alone then call start(). Tests of the full set of forms call
 * InitInitialization and CreateForms, normally end with FreeForms, and reach the window through
 * the global Hauptform. What timers or posted events do is awaited with waitFor or processEvents
 * before it is checked.
 */
#include "Decentration.h"
#include "DemoOrders.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "TOrderGrid.h"
#include "TSplashNorva.h"
#include "TUpdateCheck.h"
#include "TImport.h"
#include "TInfoImport.h"
#include "TKonfigurationNORVA.h"
#include "TVersionhistory.h"
#include "TWaitSplash.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A negative offset makes addDays step back from today, across month and year ends. Two-digit day
// and month keep the text at ten characters, the form used for the DATUM entries below.
QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(u"dd.MM.yyyy"_s);
}

// The demo orders, an order old enough to be archived at start (number 8)
// and one old enough to be aged (number 9).
QList<QVariantMap> ordersWithOldOnes()
{
    // Orders are numbered by their place in this list: the demo orders take 1 to 7, so the two
    // appended here become 8 and 9. Another demo order or another append order would shift the
    // numbers the tests expect.
    QList<QVariantMap> orders = DemoOrders(QDate::currentDate());
    orders.append({{u"KOMMNR"_s, u"ALT-1"_s}, {u"KOMMTEXT"_s, u"Archivkunde"_s}, {u"STATUS"_s, u"X"_s},
                   {u"DATUM"_s, daysAgo(60)}});
    // Twenty days lie past the ageing limit but short of the archiving one, while the sixty days
    // above lie past the archiving one, so the two orders go different ways at start.
    orders.append({{u"KOMMNR"_s, u"ALT-2"_s}, {u"KOMMTEXT"_s, u"Alter Auftrag"_s}, {u"STATUS"_s, u"X"_s},
                   {u"DATUM"_s, daysAgo(20)}});
    return orders;
}

// Runs the event loop while it polls, so timers and posted events get their turn, and returns as
// soon as the condition holds. False means that the ceiling passed first, which is why callers
// wrap it in ASSERT_TRUE.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, waitCeilingMs());
}

} // namespace

// Reads the window at two levels: panelOf looks at the rows on screen, listed at the whole order
// list behind them. ruleEnabled looks at a button's rule apart from its enabled state.
class MainWindow : public MainWindowFixture
{
protected:
    // The panel that shows the order, or nullptr.
    TOrderRowPanel *panelOf(int orderNumber) const
    {
        // Searches only the rows the grid has room for, so an order that is listed but scrolled
        // out also gives nullptr. The number is compared as displayed text, so an empty row does
        // not match.
        for (int i = 0; i < window->grid()->rowCount(); ++i) {
            if (display(i, u"DBAuftragNr"_s) == QString::number(orderNumber))
                return panel(i);
        }
        return nullptr;
    }
    // Gives the order numbers in list order, however many rows fit on screen, so one comparison
    // checks both the content and the sorting.
    QList<int> listed() const
    {
        QList<int> numbers;
        for (int i = 0; i < window->QOrderlist().count(); ++i)
            numbers.append(window->QOrderlist().row(i).orderNumber);
        return numbers;
    }
    // A button's isEnabled() depends on its handler and the update check's lock as well as on its
    // rule. The rule alone is kept in this property, which reads as false if it was never set.
    bool ruleEnabled(const QString &button) const { return window->button(button)->property("ruleEnabled").toBool(); }
};

TEST_F(MainWindow, StartsOnAFolderWithOrdersInSeveralStatuses)
{
    createOrders(ordersWithOldOnes());
    THauptform &w = start();
    // The panel lookups below find only rows on screen, so the list must have room for seven of
    // them: at 55 pixels a row they need 385.
    w.resize(1100, 560);
    // On an X server the answers to the start's own geometry requests can
    // still be on their way and give the window its earlier, smaller size
    // for a moment: all of them are taken in before the list is shown again.
    QGuiApplication::sync();
    w.ReCalc(false);

    EXPECT_EQ(w.windowTitle(), u"Quarvex 3 : CONNECT"_s);
    EXPECT_EQ(listed(), QList<int>({1, 2, 3, 4, 5, 6, 7})) << "8 archived, 9 aged at start";
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 7) << "ascending: the newest order is selected";

    TOrderRowPanel *open = panelOf(1);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->display(u"DBStatus"_s)->text(), u"Offen"_s);
    EXPECT_EQ(open->display(u"DBStatus"_s)->colour(), QColor(0, 255, 0));
    EXPECT_EQ(open->display(u"DBKommText"_s)->text(), u"Müller, Anna"_s);
    EXPECT_EQ(open->display(u"DBRSphaere"_s)->text(), u"+1,25"_s);
    EXPECT_EQ(open->display(u"DBRZusaetze"_s)->text(), u"Superentspiegelung,Hartschicht,"_s);
    EXPECT_TRUE(open->display(u"ImgShapeWRE"_s)->isShown());
    EXPECT_TRUE(open->display(u"ImgCalc"_s)->isShown());
    EXPECT_FALSE(open->display(u"ImgCF"_s)->isShown());
    TOrderRowPanel *draft = panelOf(3);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->display(u"DBStatus"_s)->text(), u"Entwurf"_s);
    EXPECT_EQ(draft->display(u"DBStatus"_s)->colour(), QColor(255, 0, 0));
    EXPECT_EQ(draft->display(u"DBLSphaere"_s)->text(), u"Planglas"_s);
    EXPECT_TRUE(draft->display(u"ImgDigitizedShape"_s)->isShown());
    EXPECT_EQ(panelOf(4)->display(u"DBLSphaere"_s)->text(), u"Ausgleichsglas"_s);
    EXPECT_TRUE(panelOf(4)->display(u"ImgShapeWORE"_s)->isShown()) << "shape without edging";
    EXPECT_TRUE(panelOf(5)->display(u"ImgCF"_s)->isShown());
    EXPECT_EQ(panelOf(6)->display(u"DBRSpez"_s)->text(), u" Stück 6"_s);
    EXPECT_TRUE(panelOf(6)->display(u"ImageStock"_s)->isShown());
    EXPECT_EQ(panelOf(7)->display(u"DBRGlasbez"_s)->text(), u"Handelswarenauftrag"_s);

    // texts from the translation database
    auto *pager = w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s);
    EXPECT_EQ(pager->tabText(0), u"Aufträge"_s);
    EXPECT_EQ(pager->tabText(3), u"Hilfe"_s);
    EXPECT_EQ(w.button(u"AdvGlowButton051"_s)->text(), u"Archiv anzeigen"_s);
    EXPECT_EQ(w.toolBarGroup(u"AdvToolBar01"_s)->title(), u"Erfassen"_s);
    EXPECT_EQ(w.findChild<QLabel *>(u"SeekBarLB"_s)->text(), u"Suchen:"_s);
    EXPECT_EQ(w.button(u"AdvGlowButton106"_s)->text(), u"Update Check"_s) << "no key: the design caption";
    // buttons: by their rules, and enabled only when their window exists
    EXPECT_TRUE(w.button(u"AdvGlowButton051"_s)->isEnabled());
    EXPECT_FALSE(w.button(u"AdvGlowButton071"_s)->isEnabled()) << "the software update comes later";
    // The rule allows this button, yet it is disabled: start() does not make the order entry
    // window, so no handler is set for it.
    EXPECT_TRUE(ruleEnabled(u"AdvGlowButton011"_s));
    EXPECT_FALSE(w.button(u"AdvGlowButton011"_s)->isEnabled());
    // isVisibleTo asks whether the widget would show if the window did, so the answer depends on
    // what the settings have hidden and not on the window being on screen.
    EXPECT_TRUE(w.button(u"AdvGlowButton014"_s)->isVisibleTo(&w));
    EXPECT_FALSE(w.button(u"AdvGlowButton013"_s)->isVisibleTo(&w)) << "no grid orders by default";
    EXPECT_FALSE(w.toolBarGroup(u"AdvToolBar12"_s)->isVisibleTo(&w)) << "data import needs its customer number";
    EXPECT_TRUE(w.toolBarGroup(u"AdvToolBar15"_s)->isVisibleTo(&w));
    EXPECT_FALSE(w.findChild<QPushButton *>(u"BTXMLImport"_s)->isVisibleTo(&w));

    // Both old orders keep their numbers: 8 is the last one in the archive and 9 the last among
    // the orders, although ageing has taken it off the list.
    EXPECT_TRUE(logLines().contains(u"Application OPEN : The last used order nr : AUFTRAEGE : 9 / ARCHIV : 8"_s));
    // the decentration table from the catalogue's lens geometry
    EXPECT_EQ(Init::DecentrationTable.size(), 4);
    // Starting from 1 exposes an output that is left untouched: FindDecentration must write both
    // values, the 0.0 as well as the -2.0, for the checks to hold.
    double dx = 1;
    double dy = 1;
    FindDecentration(u"GL1600"_s, u"65"_s, dx, dy);
    EXPECT_DOUBLE_EQ(dy, -2.0) << "far type in NORVA: to the fitting cross";
    EXPECT_DOUBLE_EQ(dx, 0.0);

    // Without the environment variable the suffix is empty and the picture is called
    // main-window.png. The size is checked too, because a picture can be saved and still show next
    // to nothing.
    const QString shot = artifactPath(u"main-window"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    ASSERT_TRUE(saveScreenshot(&w, shot));
    EXPECT_GT(QFileInfo(shot).size(), 10000);
}

// In another language the tool bar's captions are the translations, also
// the tabs', whose German texts are the design captions they replace.
TEST_F(MainWindow, TheToolBarSpeaksTheOperatorsLanguage)
{
    setIni(u"Language"_s, u"EN"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    auto *pager = w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s);
    QStringList tabs;
    // The texts of all pages are collected first, so that a missing or additional page fails as
    // well and a failure prints the whole row of tabs.
    for (int page = 0; page < pager->count(); ++page)
        tabs.append(pager->tabText(page));
    EXPECT_EQ(tabs, QStringList({u"Orders"_s, u"Maintenance"_s, u"Settings"_s, u"Help"_s}));
    EXPECT_EQ(w.toolBarGroup(u"AdvToolBar01"_s)->title(), u"New order"_s);
    EXPECT_EQ(w.button(u"AdvGlowButton011"_s)->text(), u"Lenses"_s);
}

// The tool bar's other pages make their groups and buttons when first shown
// or first asked for. What was set on them before (translated captions,
// rules, handlers) is what they show and do, and in the keyboard's tab
// order they stand where they stand on screen, whichever page came first.
TEST_F(MainWindow, ToolBarPagesMadeLateShowWhatWasSetBeforeAndKeepTheTabOrder)
{
    setIni(u"Language"_s, u"EN"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    auto *pager = w.findChild<QTabWidget *>(u"AdvToolBarPager1"_s);
    ASSERT_TRUE(pager);
    // findChild sees only what already exists, while w.button() makes the page that holds the
    // button. Asking with button() here would create the help page and defeat the check.
    EXPECT_FALSE(w.findChild<QToolButton *>(u"AdvGlowButton105"_s)) << "the help page costs nothing at start";

    int clicks = 0;
    // None of the buttons set up here exists yet. The window has to keep the handlers and rules
    // and apply them when it makes the page: a button with a handler but a false rule must come
    // out disabled.
    w.setButtonHandler(u"AdvGlowButton105"_s, [&clicks] { ++clicks; });
    w.setButtonHandler(u"AdvGlowButton106"_s, [] {});
    w.setRuleEnabled(u"AdvGlowButton106"_s, false);
    w.setButtonHandler(u"AdvGlowButton091"_s, [] {});
    w.setRuleEnabled(u"AdvGlowButton091"_s, false);

    // the pages made in this order: help (shown), settings (asked for),
    // maintenance (shown)
    pager->setCurrentIndex(3);
    auto *history = w.findChild<QToolButton *>(u"AdvGlowButton105"_s);
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->text(), u"Version history"_s);
    EXPECT_EQ(w.findChild<QGroupBox *>(u"AdvToolBar10"_s)->title(), u"Information"_s);
    EXPECT_TRUE(history->isEnabled());
    history->click();
    EXPECT_EQ(clicks, 1);
    QToolButton *check = w.button(u"AdvGlowButton106"_s);
    EXPECT_EQ(check->text(), u"Update Check"_s) << "no key: the design caption";
    EXPECT_FALSE(check->isEnabled()) << "its rule, set before it existed";
    w.setRuleEnabled(u"AdvGlowButton106"_s, true);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_FALSE(w.button(u"AdvGlowButton103"_s)->isEnabled()) << "no handler";

    // button() makes the settings page without bringing it to the front, so this button exists
    // from here on but stays invisible.
    QToolButton *tracer = w.button(u"AdvGlowButton091"_s);
    ASSERT_TRUE(tracer);
    EXPECT_FALSE(tracer->isVisible()) << "its page is not shown";
    EXPECT_FALSE(tracer->isEnabled());
    EXPECT_EQ(w.toolBarGroup(u"AdvToolBar09"_s)->title(), u"Devices"_s);
    // Maintenance stands second on screen but is made last, so a tab order that followed the order
    // of creation would differ from the one on screen.
    pager->setCurrentIndex(1);
    ASSERT_TRUE(w.findChild<QToolButton *>(u"AdvGlowButton131"_s));
    EXPECT_EQ(w.button(u"AdvGlowButton131"_s)->text(), u"TAN list"_s);
    EXPECT_EQ(w.toolBarGroup(u"AdvToolBar13"_s)->title(), u"TAN information"_s);

    // the buttons as they stand, page by page, group by group from the left
    QStringList onScreen;
    for (int page = 0; page < pager->count(); ++page) {
        auto *scroll = qobject_cast<QScrollArea *>(pager->widget(page));
        ASSERT_TRUE(scroll) << page;
        // the settings page, made but not shown yet, is not in its scroll area yet
        QWidget *content = scroll->widget();
        // The object names count from 1 and the pages from 0: the settings page has index 2 and
        // its content is AdvPage3.
        if (!content)
            content = scroll->findChild<QWidget *>(u"AdvPage%1"_s.arg(page + 1));
        ASSERT_TRUE(content && content->layout()) << page;
        for (int i = 0; i < content->layout()->count(); ++i) {
            auto *box = qobject_cast<QGroupBox *>(content->layout()->itemAt(i)->widget());
            // A layout item without a widget, such as a spacer, gives a null pointer, which
            // qobject_cast passes on as nullptr. It holds no buttons and is skipped.
            if (!box)
                continue;
            for (int j = 0; j < box->layout()->count(); ++j)
                onScreen.append(box->layout()->itemAt(j)->widget()->objectName());
        }
    }
    // Guards the comparison below, which two empty or equally shortened lists would pass.
    EXPECT_EQ(onScreen.size(), 28);
    QStringList tabOrder;
    // The focus chain is a ring, so the walk ends when it is back at the window. The name filter
    // leaves out other tool buttons, such as the two that sort the list.
    for (QWidget *next = w.nextInFocusChain(); next != &w; next = next->nextInFocusChain()) {
        if (qobject_cast<QToolButton *>(next) && next->objectName().startsWith(u"AdvGlowButton"_s))
            tabOrder.append(next->objectName());
    }
    // Joined into standard strings, both sequences are printed as readable text when they differ.
    EXPECT_EQ(tabOrder.join(u' ').toStdString(), onScreen.join(u' ').toStdString());
}

TEST_F(MainWindow, FilterSortingAndTheArchiveView)
{
    createOrders(ordersWithOldOnes());
    // the old order 8 is archived and shows in the archive view (ageing
    // would mark it deleted first)
    setIni(u"Alter"_s, u"0"_s);
    THauptform &w = start();
    auto *search = w.findChild<QLineEdit *>(u"SeekBarEditKomm"_s);

    // The key event and the insert together give "mü", which must find "Müller" in spite of the
    // capital letter. The list follows the text with a delay, so it is awaited after each change
    // of the search.
    QTest::keyClicks(search, u"m"_s);
    search->insert(u"ü"_s);
    ASSERT_TRUE(waitFor([&] { return listed() == QList<int>({1}); }));
    EXPECT_EQ(display(0, u"DBKommText"_s), u"Müller, Anna"_s);
    // The grid keeps its rows when the list gets shorter; those past the last order must be blank
    // and not go on showing the previous text.
    EXPECT_TRUE(display(1, u"DBKommText"_s).isEmpty());
    // The commission text reads "Müller, Anna" and does not contain "Anna M", so this hit has to
    // come from another field.
    search->setText(u"Anna M"_s);
    ASSERT_TRUE(waitFor([&] { return listed() == QList<int>({1}); })) << "the end customer's name";
    // The single quote must count as part of the search text. Nothing matches, and clearing the
    // field then brings back eight orders: with Alter at 0 order 9 is not aged and stays listed.
    search->setText(u"O'Neil"_s);
    ASSERT_TRUE(waitFor([&] { return listed().isEmpty(); }));
    search->clear();
    ASSERT_TRUE(waitFor([&] { return listed() == QList<int>({1, 2, 3, 4, 5, 6, 7, 9}); }));

    // Descending puts order 9 first, ascending puts order 1 first. Order 9 is the selected one
    // both times, so its index is 0 here and the last one after the second click. The choice is in
    // the INI at once, not only after closing.
    w.findChild<QToolButton *>(u"SortListUp"_s)->click();
    EXPECT_EQ(listed().first(), 9);
    EXPECT_EQ(w.QOrderlist().current(), 0);
    EXPECT_EQ(display(0, u"DBAuftragNr"_s), u"9"_s);
    EXPECT_EQ(ini(u"ListSort"_s), u"DESC"_s);
    w.findChild<QToolButton *>(u"SortListDown"_s)->click();
    EXPECT_EQ(listed().first(), 1);
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 9);
    EXPECT_EQ(ini(u"ListSort"_s), u"ASC"_s);

    // Six of the eight orders match. The filter is left standing so that the switch to the archive
    // has something to clear: if it stayed, it could hide order 8, and the way back would list six
    // orders instead of eight.
    QTest::keyClicks(search, u"K-"_s);
    ASSERT_TRUE(waitFor([&] { return listed().size() == 6; }));
    QToolButton *archive = w.button(u"AdvGlowButton051"_s);
    archive->click();
    EXPECT_TRUE(Init::ArchiveMode);
    EXPECT_EQ(w.windowTitle(), u"Quarvex 3 : CONNECT - ARCHIV"_s);
    EXPECT_EQ(archive->text(), u"Aufträge anzeigen"_s);
    EXPECT_TRUE(search->text().isEmpty());
    ASSERT_TRUE(waitFor([&] { return listed() == QList<int>({8}); }));
    // The rule is what changes with the view. isEnabled() would say nothing here, since button
    // 011, for one, has no handler after start() and is disabled in both views.
    for (const QString &name : {u"AdvGlowButton011"_s, u"AdvGlowButton012"_s, u"AdvGlowButton021"_s})
        EXPECT_FALSE(ruleEnabled(name)) << name.toStdString();

    archive->click();
    EXPECT_FALSE(Init::ArchiveMode);
    EXPECT_EQ(w.windowTitle(), u"Quarvex 3 : CONNECT"_s);
    EXPECT_EQ(archive->text(), u"Archiv anzeigen"_s);
    EXPECT_EQ(listed().size(), 8);
    for (const QString &name : {u"AdvGlowButton011"_s, u"AdvGlowButton012"_s, u"AdvGlowButton021"_s})
        EXPECT_TRUE(ruleEnabled(name)) << name.toStdString();
}

TEST_F(MainWindow, LeavingTheArchiveEnablesTheOrderButtonsByTheFlagsAlone)
{
    setIni(u"Kundengruppencode"_s, u"Kolbrant"_s, u"NORVA"_s);
    setIni(u"LENSORDERS"_s, u"NEIN"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    w.resize(1100, 700);
    QCoreApplication::processEvents();
    w.ReCalc(false);
    // Two settings disagree here: LENSORDERS forbids lens orders, the customer group allows them.
    // At start the group wins, and the start also leaves the two INI entries checked next.
    EXPECT_TRUE(ruleEnabled(u"AdvGlowButton011"_s)) << "the customer group may order lenses";
    EXPECT_EQ(ini(u"KOAUTOSET"_s), u"1"_s);
    EXPECT_EQ(ini(u"BLOCKIMPORTEDLENS"_s), u"YES"_s);
    TOrderRowPanel *own = panelOf(1);
    ASSERT_TRUE(own);
    // The same demo order reads "Offen" when the default settings apply.
    EXPECT_EQ(own->display(u"DBStatus"_s)->text(), u"Sendesperre"_s);
    // Into the archive and out again. Leaving it sets the rules anew from the flags, without
    // asking for the customer group, so the rule of button 011 goes from true to false while that
    // of 012 is true.
    w.button(u"AdvGlowButton051"_s)->click();
    w.button(u"AdvGlowButton051"_s)->click();
    EXPECT_FALSE(ruleEnabled(u"AdvGlowButton011"_s));
    EXPECT_TRUE(ruleEnabled(u"AdvGlowButton012"_s));
}

TEST_F(MainWindow, ADoubleClickShowsTheActionsThatFitTheRow)
{
    setIni(u"WECOOUT"_s, u"C:\\Weco"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    w.resize(1100, 560);
    // the resize shows the list again (on the newest order) once its timer
    // has run out: the clicks below choose rows after that
    auto *resizeTimer = w.findChild<QTimer *>(u"ResizeTimer"_s);
    ASSERT_TRUE(resizeTimer);
    ASSERT_TRUE(waitFor([&] { return !resizeTimer->isActive(); }));
    QCoreApplication::processEvents();
    w.ReCalc(false);
    QMenu *menu = w.popupMenu();
    // The actions are found by object name. As with the buttons, their rule is kept in a property
    // and can be read while no handler is set.
    auto action = [menu](const QString &name) { return menu->findChild<QAction *>(name); };

    // Which panel shows an order depends on how far the list is scrolled, so the panel is looked
    // up for each click and not kept.
    QTest::mouseDClick(panelOf(1), Qt::LeftButton, {}, panelOf(1)->display(u"DBDatum"_s)->geometry().center());
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 1);
    EXPECT_TRUE(action(u"PopupParking"_s)->property("ruleEnabled").toBool());
    EXPECT_TRUE(action(u"PopupOneSpecific"_s)->property("ruleEnabled").toBool());
    EXPECT_FALSE(action(u"PopupArchive"_s)->property("ruleEnabled").toBool());
    EXPECT_EQ(action(u"PopupEdit"_s)->text(), u"Bearbeiten"_s);
    EXPECT_TRUE(action(u"PopupOMAExport"_s)->isVisible());
    EXPECT_FALSE(action(u"PopupMultiCopy"_s)->isVisible());
    // Without handlers no action may be enabled, not even those whose rule is true for this order.
    for (QAction *a : menu->actions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString() << ": its window comes later";
    menu->close();

    // A point 45 pixels down is still inside the row, which is 55 high. Order 4 has the opposite
    // rules from order 1: it may be archived but not parked.
    QTest::mouseDClick(panelOf(4), Qt::LeftButton, {}, QPoint(600, 45));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 4);
    EXPECT_TRUE(action(u"PopupArchive"_s)->property("ruleEnabled").toBool());
    EXPECT_FALSE(action(u"PopupParking"_s)->property("ruleEnabled").toBool());
    menu->close();

    // the name and commission displays open nothing
    // the menu would pop up within the double click's handling
    QTest::mouseDClick(panelOf(2), Qt::LeftButton, {}, panelOf(2)->display(u"DBKommText"_s)->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(w.QOrderlist().currentRow()->orderNumber, 2) << "but the row is chosen";

    // a handler makes an action available where its rule allows it
    int edits = 0;
    // Setting the handler enables the action at once, without the menu being opened again, because
    // the rule for the row chosen last, order 2, allows editing.
    w.setPopupHandler(u"PopupEdit"_s, [&edits] { ++edits; });
    EXPECT_TRUE(action(u"PopupEdit"_s)->isEnabled());
    action(u"PopupEdit"_s)->trigger();
    EXPECT_EQ(edits, 1);
}

TEST_F(MainWindow, TheWheelAndTheKeysMoveTheSelection)
{
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    // QApplication::focusWidget() gives nothing while no window of the program is active, so the
    // window is activated and awaited before the grid takes the focus.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, waitCeilingMs()));
    w.grid()->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w.grid(); }));
    EXPECT_EQ(w.QOrderlist().current(), 6);
    QTest::keyClick(w.grid(), Qt::Key_Home);
    EXPECT_EQ(w.QOrderlist().current(), 0);
    // A wheel step is 120 units, so -240 is two steps and moves the selection from 0 to 2. This
    // event goes to a row's panel, where the mouse would be; the next one goes to the grid itself
    // and its +120 moves back to 1.
    QWheelEvent towardUser(QPointF(10, 10), w.grid()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.grid()->panel(0), &towardUser);
    EXPECT_EQ(w.QOrderlist().current(), 2) << "one row per wheel step";
    QWheelEvent away(QPointF(10, 10), w.grid()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.grid(), &away);
    EXPECT_EQ(w.QOrderlist().current(), 1);
    QTest::keyClick(w.grid(), Qt::Key_End);
    EXPECT_EQ(w.QOrderlist().current(), 6);
    // On the last row the key must leave the selection at 6 and not wrap round to the first order.
    QTest::keyClick(w.grid(), Qt::Key_Down);
    EXPECT_EQ(w.QOrderlist().current(), 6);
}

TEST_F(MainWindow, TheRowCountFollowsTheListsHeight)
{
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    auto *panel0 = w.findChild<QWidget *>(u"Panel0"_s);
    // The expected count is the height of the list's panel divided by the row height of 55,
    // rounded down and held between 1 and 100: 330 pixels give 6 rows, while 54 would give 0 and
    // are raised to 1. The panel is measured because the window's height also covers the tool bar.
    for (int height : {700, 330, 100}) {
        w.resize(900, height);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.grid()->rowCount(), std::clamp(panel0->height() / 55, 1, 100)) << height;
    }
    EXPECT_LT(panel0->height(), 55) << "the window is low enough to test the last row";
    EXPECT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(display(0, u"DBAuftragNr"_s), u"7"_s) << "the selected order stays in view";
}

TEST_F(MainWindow, GeometryComesFromTheIniAndGoesBackOnClose)
{
    setIni(u"Top"_s, u"40"_s);
    setIni(u"Left"_s, u"30"_s);
    setIni(u"Width"_s, u"700"_s);
    setIni(u"Height"_s, u"420"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    // In Qt pos() is the corner of the window frame while size() leaves the frame out, so Top and
    // Left describe the frame, Width and Height the area inside it.
    EXPECT_EQ(w.pos(), QPoint(30, 40));
    EXPECT_EQ(w.size(), QSize(700, 420));
    w.move(50, 60);
    w.resize(720, 440);
    // Closing must write the geometry of that moment and not the values the window started with,
    // hence the move and the resize just before.
    w.close();
    EXPECT_EQ(ini(u"Top"_s), u"60"_s);
    EXPECT_EQ(ini(u"Left"_s), u"50"_s);
    EXPECT_EQ(ini(u"Width"_s), u"720"_s);
    EXPECT_EQ(ini(u"Height"_s), u"440"_s);
    // With nothing archived, the archive's last number is reported as 0.
    EXPECT_TRUE(logLines().contains(u"Application CLOSE : The last used order nr : AUFTRAEGE : 7 / ARCHIV : 0"_s));
}

// The program shows its main window where and as large as the INI keeps
// it from the first, behind the splash, and the start-up does not move it
// afterwards; a kept place off the screen is fitted before it shows.
TEST_F(MainWindow, TheProgramShowsTheWindowAtItsKeptGeometryBeforeTheSplash)
{
    createOrders(DemoOrders(QDate::currentDate()));
    struct Case
    {
        const char *name;
        QString top, left, width, height;
        // False means that the kept place lies off the screen: the window must then be moved onto
        // it, and the log must say so once.
        bool fits;
    };
    const Case cases[] = {
        {"kept", u"40"_s, u"30"_s, u"700"_s, u"420"_s, true},
        {"off the screen", u"-5000"_s, u"-5000"_s, u"700"_s, u"420"_s, false},
    };
    // Both cases go through a complete start and shutdown on the same orders, so what one start
    // leaves behind has to be cleared at the end of the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setIni(u"Top"_s, c.top);
        setIni(u"Left"_s, c.left);
        setIni(u"Width"_s, c.width);
        setIni(u"Height"_s, c.height);
        InitInitialization();
        MainWindowOptions options;
        options.splashMilliseconds = 100;
        QRect behindTheSplash;
        bool splashSeen = false;
        // CreateForms returns only after the splash, which runs an event loop of its own. A zero
        // timer set beforehand therefore fires while the splash is up and can record the main
        // window behind it. The variables it captures by reference are still alive then.
        QTimer::singleShot(0, [&] {
            splashSeen = qobject_cast<TSplashNorva *>(QApplication::activeModalWidget()) != nullptr;
            behindTheSplash = QRect(Hauptform->pos(), Hauptform->size());
        });
        CreateForms(options);
        ASSERT_TRUE(splashSeen);
        // Fitting may change the position only: 700 by 420 has to survive in both cases.
        EXPECT_EQ(behindTheSplash.size(), QSize(700, 420));
        if (c.fits)
            EXPECT_EQ(behindTheSplash.topLeft(), QPoint(30, 40));
        else
            EXPECT_TRUE(Hauptform->screen()->availableGeometry().contains(Hauptform->frameGeometry()));
        EXPECT_EQ(QRect(Hauptform->pos(), Hauptform->size()), behindTheSplash) << "not moved after the splash";
        EXPECT_EQ(logLines().count(u"Window position of ZK4.INI adjusted to the screen"_s), c.fits ? 0 : 1);
        // The forms are freed before InitFinalization, in reverse of how they were made. The log
        // is removed so that the next case counts only the lines of its own start.
        FreeForms();
        InitFinalization();
        QFile::remove(path(u"ZK4.LOG"_s));
    }
}

// Once the forms are made, the main window is laid out as it stays: what
// the start-up and the forms changed on it (order buttons hidden, captions)
// moves nothing when the event loop first runs, so it is painted once.
TEST_F(MainWindow, TheMainWindowIsLaidOutBeforeItsFirstPaintAfterTheStart)
{
    createOrders(DemoOrders(QDate::currentDate()));
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    CreateForms(options);
    // Takes the visible widgets by object name. Unnamed ones are left out, since they could not be
    // matched between the two snapshots.
    const auto geometries = [] {
        QMap<QString, QRect> all;
        for (const QWidget *widget : Hauptform->findChildren<QWidget *>())
            if (widget->isVisible() && !widget->objectName().isEmpty())
                all.insert(widget->objectName(), widget->geometry());
        return all;
    };
    const QMap<QString, QRect> made = geometries();
    // Makes sure that the snapshot holds something, because two empty ones would agree.
    EXPECT_TRUE(made.contains(u"AdvToolBar01"_s));
    // Layout requests still pending would move widgets here. The second pass takes in what the
    // first one sets off.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QMap<QString, QRect> run = geometries();
    // A widget that becomes visible only in the event loop is missing from the first snapshot.
    // value() then gives a null QRect, so such a widget fails the comparison too.
    for (auto it = run.cbegin(); it != run.cend(); ++it)
        EXPECT_EQ(made.value(it.key()), it.value()) << it.key().toStdString();
    FreeForms();
}

TEST_F(MainWindow, NonsenseGeometryStartsAUsableWindow)
{
    // Four kinds of bad entry at once: far off the screen, not a number, negative and far too
    // large. The start has to replace or limit them and still show the orders.
    setIni(u"Top"_s, u"-99999"_s);
    setIni(u"Left"_s, u"links"_s);
    setIni(u"Width"_s, u"-3"_s);
    setIni(u"Height"_s, u"1000000"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.frameGeometry())) << "inside the screen";
    EXPECT_GE(w.width(), 400);
    EXPECT_EQ(listed().size(), 7);
    EXPECT_GE(w.grid()->rowCount(), 1);
}

TEST_F(MainWindow, TimersStartByTheSettings)
{
    // The file must be there before the start, because the start itself looks into the folder and
    // logs the name it finds.
    writeFileBytes(path(u"Import/a.xml"_s), "<b2bRezod/>");
    setIni(u"AUTOXMLDIR"_s, path(u"Import/*.xml"_s));
    setIni(u"STATUSUPDATE"_s, u"APPSTART"_s);
    setIni(u"MYSQLREFRESHTIME"_s, u"5000"_s);
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start();
    // Modus 2 belongs to the import from the folder named in the INI; a command-line argument
    // gives modus 1. The countdown begins at 2.
    EXPECT_EQ(w.importCountdown().modus, 2);
    EXPECT_EQ(w.importCountdown().seconds, 2);
    EXPECT_TRUE(w.findChild<QTimer *>(u"XMLImportTimer"_s)->isActive());
    EXPECT_TRUE(w.findChild<QPushButton *>(u"BTXMLImport"_s)->isVisibleTo(&w));
    EXPECT_EQ(w.statusCountdown().seconds, 10);
    EXPECT_TRUE(w.findChild<QTimer *>(u"StatusUpdateTimer"_s)->isActive());
    EXPECT_TRUE(w.findChild<QTimer *>(u"Timer2"_s)->isActive()) << "no command-line argument";
    EXPECT_TRUE(w.findChild<QTimer *>(u"OrderListRefresh"_s)->isActive());
    // The INI value is passed to the timer unchanged, so it is in milliseconds: 5000 means every
    // five seconds.
    EXPECT_EQ(w.findChild<QTimer *>(u"OrderListRefresh"_s)->interval(), 5000);
    EXPECT_EQ(w.findChild<QTimer *>(u"SeekTimer"_s)->interval(), 1);
    EXPECT_TRUE(logLines().contains(u"Checking Import folder "_s + path(u"Import/*.xml"_s)
                                    + u" for files : File found : a.xml"_s));

    // the status import runs once, 10 s after start
    int runs = 0;
    w.modules.runStatusImport = [&runs] { ++runs; };
    // The timer's slot is called by hand and no event loop runs in between, so the real timer adds
    // no ticks. Twelve calls go past the ten of the countdown to show that the import does not run
    // again; -1 marks the countdown as finished.
    for (int i = 0; i < 12; ++i)
        w.StatusUpdateTimerTimer();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(w.statusCountdown().seconds, -1);

    // the import counts down on its button
    int imports = 0;
    w.modules.runXmlImport = [&imports](int modus) {
        EXPECT_EQ(modus, 2);
        ++imports;
    };
    // The countdown stands at 2: the first call leaves 1 and writes it on the button, the second
    // reaches 0 and starts the import.
    w.XMLImportTimerTimer();
    EXPECT_EQ(w.findChild<QPushButton *>(u"BTXMLImport"_s)->text(), u"Aufträge importieren (1)"_s);
    w.XMLImportTimerTimer();
    EXPECT_EQ(imports, 1);
    EXPECT_FALSE(w.findChild<QTimer *>(u"XMLImportTimer"_s)->isActive()) << "AUTOXMLSEC 0: once";
}

TEST_F(MainWindow, ACommandLineArgumentStartsTheImportInsteadOfTheUpdateCheck)
{
    createOrders(DemoOrders(QDate::currentDate()));
    THauptform &w = start({u"/orders/*.xml"_s});
    // The argument alone sets up the import, without AUTOXMLDIR in the INI, and Timer2, which runs
    // in a start without arguments, stays off.
    EXPECT_EQ(w.importCountdown().modus, 1);
    EXPECT_FALSE(w.findChild<QTimer *>(u"Timer2"_s)->isActive());
    EXPECT_FALSE(w.findChild<QTimer *>(u"StatusUpdateTimer"_s)->isActive());
    EXPECT_TRUE(logLines().contains(u"Opening Import Dialog for file import (Modus 1)"_s));
}

TEST_F(MainWindow, ACorruptOrderDatabaseEndsTheStartWithAMessageAndStaysAsItWas)
{
    createOrders(DemoOrders(QDate::currentDate()));
    // Written over the database that createOrders has just made, so that only this file is at
    // fault. The 300 repeats of 22 characters give 6600 bytes, so the file is not simply empty.
    const QByteArray garbage = QByteArray("not a database at all ").repeated(300);
    writeFileBytes(path(u"ZK4CONNECT.SQB"_s), garbage);
    try {
        start();
        FAIL() << "the start-up went on";
    } catch (const StartupError &error) {
        EXPECT_TRUE(error.message().startsWith(u"Die Datenbanken können nicht geöffnet werden."_s));
        EXPECT_TRUE(error.message().contains(path(u"ZK4CONNECT.SQB"_s))) << error.message().toStdString();
    }
    // The bytes are compared to show that the start has neither repaired the file nor put a new
    // database in its place.
    EXPECT_EQ(readFileBytes(path(u"ZK4CONNECT.SQB"_s)), garbage);
}

TEST_F(MainWindow, AnUnreachableServerEndsTheStartWithAMessageWithoutThePassword)
{
    // No orders are created here: the provider entry points to a server, and the start has to end
    // at the connection.
    setIni(u"DBPROVIDER"_s, u"MYSQL"_s);
    setIni(u"MY_HOST"_s, u"127.0.0.1"_s);
    setIni(u"MY_USER"_s, u"kasse"_s);
    setIni(u"MY_PASS"_s, u"Geheim-4711"_s);
    try {
        start();
        FAIL() << "the start-up went on";
    } catch (const StartupError &error) {
        // The host belongs in the message because it helps to find the cause. The password may
        // appear neither there nor in the log, which is searched line by line below.
        EXPECT_TRUE(error.message().contains(u"127.0.0.1"_s)) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(u"Geheim-4711"_s));
    }
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(u"Geheim-4711"_s));
}

TEST_F(MainWindow, TheFormsAreCreatedOnceInTheirOrderAndJoinTheToolBar)
{
    createOrders(DemoOrders(QDate::currentDate()));
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    CreateForms(options);
    ASSERT_TRUE(Hauptform);
    EXPECT_TRUE(Hauptform->isVisible());
    // CreateForms leaves the forms in global pointers, and a null one among them would mean that a
    // form was left out.
    EXPECT_TRUE(WaitSplash && TANInfos && InfoImport && Versionhistory && SplashNorva && Import && KonfigurationNORVA
                && OUpdate && WebConfig && UpdateCheckWindow);
    EXPECT_FALSE(SplashNorva->isVisible()) << "the about window waits for its button";
    // With the forms made, these buttons have their handlers. After start() alone button 071, for
    // one, is disabled.
    for (const QString &name : {u"AdvGlowButton081"_s, u"AdvGlowButton101"_s, u"AdvGlowButton105"_s,
                                u"AdvGlowButton111"_s, u"AdvGlowButton131"_s, u"AdvGlowButton061"_s,
                                u"AdvGlowButton071"_s, u"AdvGlowButton082"_s, u"AdvGlowButton106"_s})
        EXPECT_TRUE(Hauptform->button(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(Eingabemaske);
    EXPECT_TRUE(Hauptform->button(u"AdvGlowButton011"_s)->isEnabled()) << "new lens orders open the order entry";

    Hauptform->button(u"AdvGlowButton101"_s)->click();
    EXPECT_TRUE(SplashNorva->isVisible());
    EXPECT_TRUE(SplashNorva->Timer1->isActive());
    Hauptform->close();
    EXPECT_FALSE(SplashNorva->isVisible()) << "closing the main window closes the about window";
    // Closing writes the geometry, so the entry must exist now.
    EXPECT_NE(ini(u"Top"_s), u"<none>"_s);
    FreeForms();
    // The pointers must be null again after FreeForms, so that other code can tell a freed form
    // from a live one.
    EXPECT_FALSE(Hauptform);
    EXPECT_FALSE(KonfigurationNORVA);
}

TEST_F(MainWindow, TheUpdateChecksLockKeepsTheOrderButtonsDisabled)
{
    createOrders(DemoOrders(QDate::currentDate()));
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    CreateForms(options);
    const QStringList ordering = {u"AdvGlowButton011"_s, u"AdvGlowButton012"_s, u"AdvGlowButton013"_s,
                                  u"AdvGlowButton014"_s, u"AdvGlowButton051"_s};
    QPushButton *xmlImport = Hauptform->findChild<QPushButton *>(u"BTXMLImport"_s);
    ASSERT_TRUE(xmlImport);
    // a handler for every order button, so that only the lock can disable them
    for (const QString &name : ordering) {
        Hauptform->setButtonHandler(name, [] {});
        Hauptform->setRuleEnabled(name, true);
    }
    // Shows that handler and rule are enough before the lock is set. Otherwise the checks after it
    // could pass for a button that was never enabled.
    EXPECT_TRUE(Hauptform->button(u"AdvGlowButton051"_s)->isEnabled());

    UpdateCheckWindow->check().lockOrderButtons();
    for (const QString &name : ordering)
        EXPECT_FALSE(Hauptform->button(name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(xmlImport->isEnabled());
    // what the tool bar re-enables after the software or catalogue update stays locked
    Hauptform->setXmlImportEnabled(true);
    // Setting the rules to true again must not lift the lock: a button is enabled only with a
    // handler, a true rule and no lock.
    for (const QString &name : ordering)
        Hauptform->setRuleEnabled(name, true);
    EXPECT_FALSE(xmlImport->isEnabled());
    EXPECT_FALSE(Hauptform->button(u"AdvGlowButton011"_s)->isEnabled());
    EXPECT_TRUE(Hauptform->orderButtonsLocked());
    FreeForms();
}

TEST_F(MainWindow, AFailedStartUpFreesTheFormsMadeSoFar)
{
    createOrders({});
    // The order of these steps matters: the damage is written over the database that createOrders
    // has made, so that CreateForms meets it when it opens the orders.
    writeFileBytes(path(u"ZK4CONNECT.SQB"_s), QByteArray(4096, 'x'));
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    // CreateForms has to free what it made before the error leaves it. No FreeForms call follows,
    // so a pointer still set here would point to a form left over for the next test.
    EXPECT_THROW(CreateForms(options), StartupError);
    EXPECT_FALSE(Hauptform);
    EXPECT_FALSE(WaitSplash);
}
