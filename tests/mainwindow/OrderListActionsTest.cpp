/*
 * Drives the order list as an operator does: a row is chosen by double click, an entry of the
 * popup menu is triggered, and the window that opens is inspected from a modal callback. Edit,
 * archive, copy, delete, parking, multi copy and shape export are checked in the windows, the
 * list, the database and the log. The callback has to be handed over before the action that opens
 * the window, and rows changed by SQL need a refresh of the list when the change concerns what it
 * holds. A derived fixture adds a registered trace control for the quick view.
 */
#include "ComLoader.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "OmaBuilders.h"
#include "OrderEntry.h"
#include "StoredOrderLoader.h"
#include "TEingabemaske.h"
#include "TEingabemaskeHW.h"
#include "TOrderGrid.h"
#include "TOrderInfo.h"
#include "CalcAndTraceSites.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Sets the main window to a known size and state, and offers the two steps the menu tests are
// built from: openMenuOn to choose the order, then choose to trigger the entry.
class OrderListActions : public FormsFixture
{
protected:
    void prepareFolder() override
    {
        // Both settings are made in the folder preparation and not in a test, because the menu
        // entries tested below, multi copy and shape export, are tied to them.
        setIni(u"MULTICOPY"_s, u"JA"_s);
        setIni(u"WECOOUT"_s, dir.filePath(u"weco"_s));
    }
    void SetUp() override
    {
        FormsFixture::SetUp();
        Hauptform->resize(1100, 700);
        // The resize is followed up by a timer. Tests compute panel positions from the grid, so
        // the set-up waits until the timer has stopped and pending events are handled.
        auto *resizeTimer = Hauptform->findChild<QTimer *>(u"ResizeTimer"_s);
        ASSERT_TRUE(resizeTimer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !resizeTimer->isActive(); }, waitCeilingMs()));
        QCoreApplication::processEvents();
        Hauptform->ReCalc(false);
    }

    // Expected messages are looked up by key, so the tests do not depend on the wording of the
    // active language.
    static QString tr(const QString &key) { return GetTranslation(key); }
    QAction *action(const QString &name) const { return Hauptform->popupMenu()->findChild<QAction *>(name); }

    // Chooses the list's row of the order by a double click, as the
    // operator does, and waits for the popup menu.
    void openMenuOn(int auftnr)
    {
        ASSERT_TRUE(Hauptform->selectOrder(auftnr)) << auftnr;
        // Panels are counted from the top of the screen, orders from the start of the list: order
        // row 12 with row 9 on top is panel 3.
        const int index = Hauptform->QOrderlist().current() - Hauptform->grid()->topRow();
        TOrderRowPanel *panel = Hauptform->grid()->panel(index);
        ASSERT_TRUE(panel);
        // The date cell is the target because the info picture has a click of its own, which opens
        // the quick view.
        QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->display(u"DBDatum"_s)->geometry().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hauptform->popupMenu()->isVisible(); }, waitCeilingMs()));
        ASSERT_EQ(Hauptform->QOrderlist().currentRow()->orderNumber, auftnr);
    }
    // Needs the menu to have been opened on the order before. The enabled check comes first, since
    // triggering a disabled entry would have no effect and the failure would show up only later.
    // The menu is closed by hand because trigger, unlike a mouse click, does not close it.
    void choose(const QString &name)
    {
        QAction *a = action(name);
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        Hauptform->popupMenu()->close();
        a->trigger();
    }
    // Gives an empty text when there is no row; toInt turns that into 0, which the callers' checks
    // for a number above 0 catch.
    QString scalarText(const QString &sql)
    {
        QSqlQuery query = Hauptform->ASQLite3DB1().exec(sql);
        return query.next() ? query.value(0).toString() : QString();
    }
    // Sorted, so that tests can compare the orders listed without regard to their place in the
    // list.
    QList<int> listed() const
    {
        QList<int> numbers;
        for (int i = 0; i < Hauptform->QOrderlist().count(); ++i)
            numbers.append(Hauptform->QOrderlist().orderNumber(i));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
};

// Walks through every undeleted order that is not a goods order and opens it with the menu's edit
// entry, then repeats this for one order in the archive view.
TEST_F(OrderListActions, EditOpensEveryLensOrderLoadedInTheModeOfItsStatus)
{
    // a frame name, a box and sides that differ in the near-distance switch
    Hauptform->ASQLite3DB1().exec(u"update AUFTRAEGE set FASSUNGSNAME = 'Aurora', BOX_A = 52, RINAEHE = 40, "
                                  "LINAEHE = -1 where AUFTNR = 1"_s);
    QList<std::tuple<int, QString, QString>> rows;
    QSqlQuery query = Hauptform->ASQLite3DB1().exec(
        u"select AUFTNR, STATUS, KOMMTEXT from AUFTRAEGE where coalesce(ORDERTYP, '') <> 'GOODS' "
        "and ISDELETED = 0 order by AUFTNR"_s);
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString().trimmed()});
    // Ends the read on the orders table before the loop works on the same database; the rows have
    // been copied out by then.
    query.finish();
    int seen = 0;
    for (const auto &[auftnr, status, kommtext] : rows) {
        SCOPED_TRACE(auftnr);
        openMenuOn(auftnr);
        OrderEntryState &s = Eingabemaske->entry().state();
        bool shown = false;
        // The init captures turn the structured bindings into plain variables, because C++17 does
        // not let a lambda capture the bindings themselves.
        whenModal(Eingabemaske, [&, auftnr = auftnr, status = status, kommtext = kommtext] {
            shown = true;
            EXPECT_EQ(s.QAuftrag.auftnr, auftnr);
            EXPECT_EQ(s.QAuftrag.table, u"AUFTRAEGE"_s);
            // The expected mode comes from the loader's own function, so this checks that the
            // stored status reaches the form, not which number belongs to which status.
            EXPECT_EQ(s.Modus, StoredOrderLoader::ModeOfStatus(status));
            EXPECT_EQ(Eingabemaske->entry().controls().text(u"kommtext"_s), kommtext);
            // Only order 1 was prepared above: 52 shows as the box width, and of the near values
            // the 40 on the right sets its switch while the -1 on the left leaves it off.
            if (auftnr == 1) {
                EXPECT_EQ(s.Fassungsname, u"Aurora"_s) << "kept through the form's showing";
                EXPECT_EQ(Eingabemaske->entry().controls().text(u"Edit1"_s), u"52"_s);
                EXPECT_TRUE(Eingabemaske->entry().controls().checked(u"CBObj11_R"_s));
                EXPECT_FALSE(Eingabemaske->entry().controls().checked(u"CBObj11_L"_s));
                EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"order-edit-from-list"_s
                                                                       + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")
                                                                       + u".png"_s)));
            }
            Eingabemaske->done(QDialog::Rejected);
        });
        choose(u"PopupEdit"_s);
        EXPECT_TRUE(shown);
        ++seen;
    }
    // Guards against a loop that passes because it found few or no orders.
    EXPECT_GE(seen, 6);

    // in the archive view the order is read from the archive table
    const int sent = std::get<0>(*std::find_if(rows.begin(), rows.end(),
                                               [](const auto &row) { return std::get<1>(row) == u"S"_s; }));
    openMenuOn(sent);
    choose(u"PopupArchive"_s);
    // Switches the list to the archive view. The same order number is chosen there, so only the
    // table name tells that the form reads the archived row.
    Hauptform->button(u"AdvGlowButton051"_s)->click();
    openMenuOn(sent);
    bool archived = false;
    whenModal(Eingabemaske, [&] {
        archived = true;
        EXPECT_EQ(Eingabemaske->entry().state().QAuftrag.table, u"ARCHIV"_s);
        EXPECT_EQ(Eingabemaske->entry().state().QAuftrag.auftnr, sent);
        EXPECT_EQ(Eingabemaske->entry().state().Modus, 2);
        Eingabemaske->done(QDialog::Rejected);
    });
    choose(u"PopupEdit"_s);
    EXPECT_TRUE(archived);
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
}

// Opens the stored goods order in its own form, then damages its goods list and tries again.
TEST_F(OrderListActions, EditOpensAGoodsOrderInTheGoodsForm)
{
    const int goods = scalarText(u"select AUFTNR from AUFTRAEGE where ORDERTYP = 'GOODS'"_s).toInt();
    ASSERT_GT(goods, 0);
    // the goods form has no meta-object of its own: found by its name
    auto *form = static_cast<TEingabemaskeHW *>(Hauptform->findChild<QDialog *>(u"TEingabemaskeHW"_s));
    ASSERT_TRUE(form);
    openMenuOn(goods);
    bool shown = false;
    whenModal(form, [&] {
        shown = true;
        EXPECT_EQ(form->order().Modus, 1);
        EXPECT_EQ(form->Auftnr->text(), QString::number(goods));
        // The stored order has a single goods line of 10 pieces. The row count is asserted first
        // because the next line takes an item from row 0.
        ASSERT_EQ(form->AdvStringGrid2->rowCount(), 1);
        EXPECT_EQ(form->AdvStringGrid2->item(0, 1)->text(), u"10"_s);
        form->done(QDialog::Rejected);
    });
    choose(u"PopupEdit"_s);
    EXPECT_TRUE(shown);
    box.clear(); // the goods catalogue's service is not reached here

    // a goods list that is no XML: the form stays closed, the message names the order
    Hauptform->ASQLite3DB1().exec(u"update AUFTRAEGE set GOODSPARTS = '<GoodsList><item>' where AUFTNR = ?"_s, {goods});
    openMenuOn(goods);
    choose(u"PopupEdit"_s);
    EXPECT_FALSE(form->isVisible());
    // The boxes were cleared after the first opening, so exactly one means this message alone.
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown()[0].text, tr(u"ORDERACT_MSG_GOODSXML"_s).arg(goods));
}

// The stored goods orders in the goods form as the menu opens them: mode by
// status, one checked row per goods line, the piece count the only
// editable text, the remark.
TEST_F(OrderListActions, StoredGoodsOrdersOpenInTheirModeWithTheirLines)
{
    auto *form = static_cast<TEingabemaskeHW *>(Hauptform->findChild<QDialog *>(u"TEingabemaskeHW"_s));
    ASSERT_TRUE(form);
    const QString three = u"<GoodsList><item><commercialcode>A1</commercialcode><description>Tuch</description>"
                          "<pieces>2</pieces></item><item><commercialcode>A2</commercialcode><description>Etui"
                          "</description><pieces>1</pieces></item><item><description>Spray</description>"
                          "<pieces>4</pieces></item></GoodsList>"_s;
    // Modes expected by status: P and O give 1, which can be edited, while S and D give 2, which
    // is shown only. The last two cases have no goods lines, so no checked row may appear.
    const struct
    {
        const char *what;
        QString status;
        QString parts;
        int mode;
        QStringList pieces; // of the checked rows
    } cases[] = {
        {"parked: editable", u"P"_s, three, 1, {u"2"_s, u"1"_s, u"4"_s}},
        {"sent: shown only", u"S"_s, three, 2, {u"2"_s, u"1"_s, u"4"_s}},
        {"a draft is shown only", u"D"_s, three, 2, {u"2"_s, u"1"_s, u"4"_s}},
        {"an empty list", u"O"_s, u"<GoodsList/>"_s, 1, {}},
        {"no goods list", u"O"_s, u"<Other/>"_s, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The new order takes the highest number plus one, which is how its number can be read
        // back with max below.
        Hauptform->ASQLite3DB1().exec(
            u"insert into AUFTRAEGE (AUFTNR, STATUS, ORDERTYP, KOMMNR, BEMERKUNG, GOODSPARTS, ISDELETED) "
            "values ((select max(AUFTNR) + 1 from AUFTRAEGE), ?, 'GOODS', 'K-9', 'Theke', ?, 0)"_s,
            {c.status, c.parts});
        // The row was inserted behind the program's back; without this call the list would not
        // know the order that openMenuOn is to choose.
        Hauptform->ordersChanged();
        const int auftnr = scalarText(u"select max(AUFTNR) from AUFTRAEGE"_s).toInt();
        openMenuOn(auftnr);
        bool shown = false;
        whenModal(form, [&] {
            shown = true;
            EXPECT_EQ(form->order().Modus, c.mode);
            EXPECT_EQ(form->AdvStringGrid2->isEnabled(), c.mode == 1);
            EXPECT_EQ(form->Bemerkung->text(), u"Theke"_s);
            EXPECT_EQ(form->Kommnr->text(), u"K-9"_s);
            QStringList pieces;
            for (int r = 0; r < form->AdvStringGrid2->rowCount(); ++r) {
                // Columns are the check box, the pieces, the description and the code. Rows whose
                // first cell cannot be checked are skipped, so only goods lines are counted.
                // Inside this loop the name box hides the fixture's message boxes.
                const QTableWidgetItem *box = form->AdvStringGrid2->item(r, 0);
                if (!(box->flags() & Qt::ItemIsUserCheckable))
                    continue;
                EXPECT_EQ(box->checkState(), Qt::Checked);
                pieces.append(form->AdvStringGrid2->item(r, 1)->text());
                EXPECT_TRUE(form->AdvStringGrid2->item(r, 1)->flags() & Qt::ItemIsEditable);
                EXPECT_FALSE(form->AdvStringGrid2->item(r, 2)->flags() & Qt::ItemIsEditable);
                EXPECT_FALSE(form->AdvStringGrid2->item(r, 3)->flags() & Qt::ItemIsEditable);
            }
            EXPECT_EQ(pieces, c.pieces);
            // Only the three-line list gets here. Its second item is Etui, and its third has no
            // code element, which must give an empty cell and not the code of the line before.
            if (c.pieces.size() == 3) {
                EXPECT_EQ(form->AdvStringGrid2->item(1, 2)->text(), u"Etui"_s);
                EXPECT_EQ(form->AdvStringGrid2->item(2, 3)->text(), QString()) << "a missing code is empty";
            }
            form->done(QDialog::Rejected);
        });
        choose(u"PopupEdit"_s);
        EXPECT_TRUE(shown);
    }
}

// Follows one sent order through archive and copy: it leaves the orders, appears in the archive,
// and its copy comes back as a new open order.
TEST_F(OrderListActions, ArchiveThenCopyFromTheArchiveOpensTheCopyInTheOrdersView)
{
    const int sent = scalarText(u"select min(AUFTNR) from AUFTRAEGE where STATUS = 'S' and ISDELETED = 0"_s).toInt();
    ASSERT_GT(sent, 0);
    openMenuOn(sent);
    choose(u"PopupArchive"_s);
    EXPECT_FALSE(listed().contains(sent));
    // Compared as text, because scalarText returns the count as a string.
    EXPECT_EQ(scalarText(u"select count(*) from ARCHIV where AUFTNR = %1"_s.arg(sent)), u"1"_s);

    Hauptform->button(u"AdvGlowButton051"_s)->click();
    ASSERT_TRUE(Init::ArchiveMode);
    // The archive was empty before, so the order just archived must be the only one listed.
    EXPECT_EQ(listed(), QList<int>{sent});
    // Read before the copy is made, when the highest number plus one is still free; the copy is
    // expected to take it.
    const int next = scalarText(u"select max(AUFTNR) from AUFTRAEGE"_s).toInt() + 1;
    openMenuOn(sent);
    bool shown = false;
    whenModal(Eingabemaske, [&] {
        shown = true;
        // Checked while the form is open: the view has to change back before the copy is shown,
        // not after the form is closed.
        EXPECT_FALSE(Init::ArchiveMode) << "the copy is shown in the orders view";
        EXPECT_EQ(Eingabemaske->entry().state().QAuftrag.auftnr, next);
        EXPECT_EQ(Eingabemaske->entry().state().QAuftrag.table, u"AUFTRAEGE"_s);
        EXPECT_EQ(Eingabemaske->entry().state().Modus, 1) << "an open order";
        Eingabemaske->done(QDialog::Rejected);
    });
    choose(u"PopupCopy"_s);
    EXPECT_TRUE(shown);
    // After the form is closed, the list must stand on the copy and not on the order it was made
    // from.
    EXPECT_EQ(Hauptform->QOrderlist().currentRow()->orderNumber, next);
    const QStringList log = logLines();
    // Archiving marks the row in the orders table as deleted and does not remove it, and the log
    // has to say so along with the origin of the copy.
    EXPECT_TRUE(log.contains(u"Deleting order from order table because it has been archived : %1 (Set isdeleted=1)"_s
                                 .arg(sent)));
    EXPECT_TRUE(log.contains(u"New Order, number from database :%1 for Copy of Order %2"_s.arg(next).arg(sent)));
}

// One test for several entries, run in sequence on the same list: the orders counted at the start
// are the base for the comparison after the multi copy.
TEST_F(OrderListActions, DeleteParkAndMultiCopyThroughTheMenu)
{
    const QList<int> before = listed();
    const int open = 1;
    openMenuOn(open);
    // The delete entry asks first. No must leave the order listed, and the second round with Yes
    // must remove it.
    box.queueAnswer(MessageBox::No);
    choose(u"PopupDelete"_s);
    EXPECT_TRUE(listed().contains(open));
    openMenuOn(open);
    box.queueAnswer(MessageBox::Yes);
    choose(u"PopupDelete"_s);
    EXPECT_FALSE(listed().contains(open));
    // One question per attempt, so two boxes in all; the second is the one that was answered with
    // Yes.
    ASSERT_EQ(box.shown().size(), 2);
    EXPECT_EQ(box.shown()[1].text, tr(u"DELETE_CONFIRM"_s));
    EXPECT_EQ(box.shown()[1].buttons, MessageBox::Yes | MessageBox::No);
    EXPECT_TRUE(logLines().contains(u"Deleting order from order table : 1 (Set isdeleted=1)"_s));

    // The parking entry turns a parked order into an open one, from P to O. The order stays
    // listed, so the list from the start still holds for it.
    const int parked = scalarText(u"select min(AUFTNR) from AUFTRAEGE where STATUS = 'P'"_s).toInt();
    openMenuOn(parked);
    choose(u"PopupParking"_s);
    EXPECT_EQ(scalarText(u"select STATUS from AUFTRAEGE where AUFTNR = %1"_s.arg(parked)), u"O"_s);

    const int next = scalarText(u"select max(AUFTNR) from AUFTRAEGE"_s).toInt() + 1;
    // Two rounds with the same order: 2 is accepted, 5 is typed but the box is cancelled. A count
    // taken over despite the cancel would show up as five more orders.
    for (const auto &[answer, accept] : {std::pair{u"2"_s, true}, std::pair{u"5"_s, false}}) {
        openMenuOn(parked);
        QInputDialog *count = Hauptform->findChild<QInputDialog *>(u"MultiCopyBox"_s);
        ASSERT_TRUE(count);
        whenModal(count, [&, answer = answer, accept = accept] {
            EXPECT_EQ(count->windowTitle(), u"Multi Copy"_s);
            // The box must offer 1 again in the second round, although 2 was entered in the first.
            EXPECT_EQ(count->textValue(), u"1"_s);
            count->setTextValue(answer);
            if (accept)
                count->accept();
            else
                count->reject();
        });
        choose(u"PopupMultiCopy"_s);
    }
    // The deleted order is taken out and the two new numbers are appended. They are higher than
    // all others, so the expected list stays sorted as listed returns it.
    QList<int> expected = before;
    expected.removeOne(open);
    expected << next << next + 1;
    EXPECT_EQ(listed(), expected) << "two copies; the cancelled box makes none";

    // the shape export, shown with its folder set
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"weco"_s)));
    const int shaped = scalarText(u"select min(AUFTNR) from AUFTRAEGE where TRACERBIN <> '' and ISDELETED = 0"_s).toInt();
    // Replaces the stored shape with the parsed storage form of a test record, kept as Latin-1
    // text, so that the export works on known data.
    Hauptform->ASQLite3DB1().exec(
        u"update AUFTRAEGE set TRACERBIN = ? where AUFTNR = ?"_s,
        {QString::fromLatin1(ParseTracerRecord(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s))).storage),
         shaped});
    openMenuOn(shaped);
    EXPECT_TRUE(action(u"PopupOMAExport"_s)->isVisible());
    // Drops the two delete questions from above, so that the check at the end sees only boxes of
    // the export.
    box.clear();
    choose(u"PopupOMAExport"_s);
    EXPECT_TRUE(readFileBytes(dir.filePath(u"weco/WecoFormTracer.txt"_s)).startsWith("REQ=FIL\r\nJOB=000000\r\n"));
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
}

// Without a registered control the window still has to open, show its notice in place of the shape
// and give the order's text.
TEST_F(OrderListActions, WithoutTheControlTheBandSaysSoAndTheTextStillShows)
{
    ASSERT_FALSE(OrderInfo->hasControl()) << "no control registered for this test";
    ASSERT_TRUE(Hauptform->selectOrder(7));
    bool shown = false;
    whenModal(OrderInfo, [&] {
        shown = true;
        EXPECT_TRUE(OrderInfo->NoControl->isVisible());
        EXPECT_TRUE(OrderInfo->NoControl->text().startsWith(tr(u"ORDERINFO_NOCONTROL"_s)));
        // Order 7 is a goods order: a headline with number, commission number and text, then one
        // line per article with its pieces, here 10.
        EXPECT_EQ(OrderInfo->Memo1->toPlainText(),
                  tr(u"INPUT_LBL121"_s) + u" : 7 K-1007 Reinigungstücher / \n\n10 x Reinigungstücher (RT-100)"_s);
        OrderInfo->done(QDialog::Rejected);
    });
    Hauptform->Image1Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(box.shown().isEmpty());
}

// The built trace-display control registered in a registry file of the
// test's own before the forms are made.
class OrderQuickView : public OrderListActions
{
protected:
    // The registry file lies in a temporary folder that goes with the test object, so nothing
    // registered here outlasts the test.
    QTemporaryDir registry;

    void SetUp() override
    {
        // The variable has to be set before the library registers itself and before the base
        // set-up, otherwise the entry would land elsewhere or the forms would be made without it.
        qputenv("ZK4_COM_REGISTRY", registry.filePath(u"com-registry.ini"_s).toLocal8Bit());
        com::ComLoader::Library library;
        ASSERT_EQ(com::ComLoader::loadLibrary(QString::fromLocal8Bit(ZK_CALCANDTRACE_LIBRARY), &library), com::S_OK);
        ASSERT_EQ(library.registerServer(), com::S_OK);
        OrderListActions::SetUp();
    }
    void TearDown() override
    {
        // The base class clears up first, while the variable still leads to the registry its forms
        // were made with.
        OrderListActions::TearDown();
        qunsetenv("ZK4_COM_REGISTRY");
    }
};

// Goes the whole way from a mouse click on the picture cell to the values in the trace control.
TEST_F(OrderQuickView, AClickOnTheInfoPictureShowsTheOrderWithItsShape)
{
    ASSERT_TRUE(OrderInfo->hasControl());
    Hauptform->ASQLite3DB1().exec(
        u"update AUFTRAEGE set BOX_STEG = 18.5, PD_R = 32, PD_L = 31.5, DP1_R_X = 18, DP1_R_Y = 3, DP1_R_DM = 1.4, "
        "DP1_L_X = 18, DP1_L_Y = 3, DP1_L_DM = 1.4, DP2_R_X = -20, DP2_R_Y = 2, DP2_R_DM = 1.2, DP2_R_X1 = -22, "
        "DP2_R_Y1 = 2, FRAMEMATERIAL = 'Metall', TRACERBIN = ? where AUFTNR = 1"_s,
        {QString::fromLatin1(ParseTracerRecord(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s))).storage)});
    // The changes were made by SQL, so the list is told before the order is chosen and its panel
    // looked up.
    Hauptform->ordersChanged();
    ASSERT_TRUE(Hauptform->selectOrder(1));
    const int index = Hauptform->QOrderlist().current() - Hauptform->grid()->topRow();
    TOrderRowPanel *panel = Hauptform->grid()->panel(index);
    const TOrderRowCell *info = panel->display(u"Image1"_s);
    ASSERT_TRUE(info && info->isShown());
    // The cell's centre is given in panel coordinates and has to be mapped to the grid. This makes
    // sure that the click below hits the picture and not a neighbouring cell.
    EXPECT_EQ(Hauptform->grid()->cellAt(panel->mapTo(Hauptform->grid(), info->geometry().center())), info);

    // Moves the choice away from order 1. Since the text must then show K-1001, the quick view has
    // to follow the row clicked and not the row chosen before.
    Hauptform->selectOrder(2); // the click chooses the row under it
    bool shown = false;
    whenModal(OrderInfo, [&] {
        shown = true;
        const QString text = OrderInfo->Memo1->toPlainText();
        EXPECT_TRUE(text.contains(u"K-1001"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Metall"_s));
        calcandtrace::TQVTraceSite &trace = *OrderInfo->TQVTrace1;
        // These are the stored BOX_STEG, PD_R and PD_L, so the values pass from the order row to
        // the control unchanged.
        EXPECT_DOUBLE_EQ(trace.BoxingDBL(), 18.5);
        EXPECT_DOUBLE_EQ(trace.R_PD(), 32.0);
        EXPECT_DOUBLE_EQ(trace.L_PD(), 31.5);
        // The zoom is the slider position divided by 12: the starting position 46 gives about
        // 3.83, and 108 gives 9.
        EXPECT_DOUBLE_EQ(trace.Zoom(), 46 / 12.0);
        EXPECT_EQ(trace.R_Show(), 1);
        EXPECT_FALSE(trace.TracerBinary().isEmpty());
        OrderInfo->TrackBar1->setValue(108);
        EXPECT_DOUBLE_EQ(trace.Zoom(), 9.0);
        // Back to the starting position, so that the screenshot shows the shape at its usual size.
        OrderInfo->TrackBar1->setValue(46);
        EXPECT_TRUE(waitShownOnScreen(OrderInfo));
        EXPECT_TRUE(saveScreenshot(OrderInfo, artifactPath(u"order-quick-view"_s
                                                           + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s)));
        OrderInfo->done(QDialog::Rejected);
    });
    QTest::mouseClick(panel, Qt::LeftButton, {}, info->geometry().center());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
}

// The quick view's control is made when first needed, not with the form:
// a drawing before the first showing makes it and reaches it, the showing
// then shows that drawing and the slider drives it as before.
TEST_F(OrderQuickView, TheControlIsMadeAtTheFirstDrawingAndServesTheShowing)
{
    // Checked before anything is drawn; after the first drawing the same question must be answered
    // with yes.
    EXPECT_FALSE(OrderInfo->TQVTrace1->hasControl()) << "made with the form";
    Hauptform->ASQLite3DB1().exec(
        u"update AUFTRAEGE set BOX_STEG = 18.5, PD_R = 32, TRACERBIN = ? where AUFTNR = 1"_s,
        {QString::fromLatin1(ParseTracerRecord(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s))).storage)});
    Hauptform->ordersChanged();
    ASSERT_TRUE(Hauptform->selectOrder(1));
    // Taken before the control exists, to show afterwards that its making left the window's width
    // alone.
    const QSize sizeBefore = OrderInfo->size();
    bool shown = false;
    whenModal(OrderInfo, [&] {
        shown = true;
        calcandtrace::TQVTraceSite &trace = *OrderInfo->TQVTrace1;
        ASSERT_TRUE(trace.hasControl());
        EXPECT_TRUE(trace.isVisible());
        EXPECT_FALSE(OrderInfo->NoControl->isVisible());
        EXPECT_DOUBLE_EQ(trace.BoxingDBL(), 18.5);
        EXPECT_DOUBLE_EQ(trace.R_PD(), 32.0);
        // The window's height is made up of 240 above, the control's own height and 35 below, so
        // it must follow the control and not a fixed size.
        EXPECT_EQ(OrderInfo->height(), 240 + trace.height() + 35) << "the band's height from the control";
        OrderInfo->TrackBar1->setValue(108);
        EXPECT_DOUBLE_EQ(trace.Zoom(), 9.0);
        OrderInfo->TrackBar1->setValue(46);
        OrderInfo->done(QDialog::Rejected);
    });
    // Calls the click handler directly, as the way from the mouse to the handler is covered by the
    // test before.
    Hauptform->Image1Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(OrderInfo->width(), sizeBefore.width());
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
}

} // namespace
