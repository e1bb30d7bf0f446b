// The order entry's bottom bar in the program: a lens order entered from the
// tool bar and saved with "OK && Ende", copied from the list and saved as a
// second row, "OK && Weiter" leaving an empty new order, and a sent order
// archived from the order entry.
#include "DbConnection.h"
#include "FixedClock.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "OrderList.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QToolButton>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Reads results from two sides, the list as displayed and the AUFTRAEGE table by SQL, so that the
// test can tell an order that was stored from one that is also listed.
class OrderButtonsInTheProgram : public FormsFixture
{
protected:
    static QString shot(const QString &name)
    {
        return artifactPath(name + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    }
    static QList<int> listed()
    {
        QList<int> numbers;
        for (int i = 0; i < Hauptform->QOrderlist().count(); ++i)
            numbers.append(Hauptform->QOrderlist().orderNumber(i));
        return numbers;
    }
    // Finds a new order by comparing the list before and after a save: with 3 and 5 before and 3,
    // 5 and 8 after, it gives 8. 0 means no new number, which is why the caller asserts a value
    // above 0.
    static int added(const QList<int> &before, const QList<int> &after)
    {
        for (int n : after) {
            if (!before.contains(n))
                return n;
        }
        return 0;
    }
    // A query without a result gives -1, so it cannot pass for a real count of 0. The condition
    // goes into the statement as it stands; callers pass literal text.
    static int rows(const QString &where)
    {
        QSqlQuery query = Hauptform->ASQLite3DB1().exec(u"SELECT COUNT(*) FROM AUFTRAEGE WHERE "_s + where);
        return query.next() ? query.value(0).toInt() : -1;
    }
    static QPushButton *button(const QString &name)
    {
        return Eingabemaske->findChild<QPushButton *>(name);
    }
    // A lens order typed on the shown form.
    static void typeOrder(const QString &commission)
    {
        ControlStore &c = Eingabemaske->entry().controls();
        c.setText(u"kommtext"_s, commission);
        // Setting the text is followed by a raised Exit event, as if the operator had left the
        // field. The lens codes come before the diameters, whose lists are read from the form only
        // afterwards.
        for (const QString &code : {u"RGlasC"_s, u"LGlasC"_s}) {
            c.setText(code, u"EV1500"_s);
            c.operatorEvent(ControlStore::Event::Exit, code);
        }
        // the first diameter the catalogue offers
        for (const QString &diameter : {u"RDurchm"_s, u"LDurchm"_s}) {
            c.setText(diameter, c.items(diameter).value(0));
            c.operatorEvent(ControlStore::Event::Change, diameter);
        }
        for (const auto &[name, text] : {std::pair{u"RSphaere"_s, u"-1.25"_s}, {u"LSphaere"_s, u"-1.00"_s},
                                         {u"FRPD_R"_s, u"32"_s}, {u"FRPD_L"_s, u"32"_s}, {u"FRH_R"_s, u"20"_s},
                                         {u"FRH_L"_s, u"20"_s}})
            c.setText(name, text);
    }
    // Joins the captions and texts of the boxes shown, one per line, for the failure messages: a
    // refused save then explains itself in the test output.
    std::string boxes() const
    {
        QStringList shown;
        for (const FakeMessageBox::Shown &b : box.shown())
            shown << b.caption + u" | "_s + b.text;
        return shown.join(u"\n"_s).toStdString();
    }
};

TEST_F(OrderButtonsInTheProgram, SavedCopiedContinuedAndArchived)
{
    // A named object, so that it lasts until the end of the test; a temporary would be gone at the
    // end of this line.
    FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    const QList<int> before = listed();

    // a new order from the tool bar, "OK && Ende"
    bool clicked = false;
    // The callback is handed over before the click that opens the form. An ASSERT inside it leaves
    // only the lambda, so clicked carries the outcome to the test body, where the check after the
    // click can stop the test.
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        typeOrder(u"Ende Huber"_s);
        ASSERT_TRUE(button(u"OK"_s) && button(u"OK"_s)->isVisible());
        button(u"OK"_s)->click();
        clicked = true;
        if (Eingabemaske->isVisible()) // refused: the boxes say why
            Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();
    ASSERT_TRUE(clicked);
    ASSERT_EQ(rows(u"KOMMTEXT = 'Ende Huber' AND ISDELETED = 0"_s), 1) << boxes();
    const QList<int> afterSave = listed();
    const int number = added(before, afterSave);
    ASSERT_GT(number, 0);

    // opened from the list, copied and saved: a second row
    OrderEntryState &s = Eingabemaske->entry().state();
    // StartEdit below opens the order held in the form's state, so the number is set and the row
    // opened before it is called.
    s.QAuftrag.auftnr = number;
    s.QAuftrag.open(Hauptform->ASQLite3DB1());
    clicked = false;
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        ASSERT_TRUE(button(u"CopyOrder"_s) && button(u"CopyOrder"_s)->isVisible());
        button(u"CopyOrder"_s)->click();
        // Copying switches the open form into a copy mode: the copy button goes, OK stays, and the
        // save that follows adds a row where it would otherwise belong to the first order.
        EXPECT_FALSE(button(u"CopyOrder"_s)->isVisible());
        EXPECT_TRUE(button(u"OK"_s)->isVisible());
        saveScreenshot(Eingabemaske, shot(u"order-entry-copy-mode"_s));
        button(u"OK"_s)->click();
        clicked = true;
        if (Eingabemaske->isVisible())
            Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();
    ASSERT_TRUE(clicked);
    // The copy keeps the commission text, so the same condition now counts two rows, and the list
    // must have grown by exactly one.
    EXPECT_EQ(rows(u"KOMMTEXT = 'Ende Huber' AND ISDELETED = 0"_s), 2) << boxes();
    const QList<int> afterCopy = listed();
    EXPECT_EQ(afterCopy.size(), afterSave.size() + 1);

    // "OK && Weiter": saved, and the form is an empty new order
    clicked = false;
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        typeOrder(u"Weiter Meier"_s);
        ASSERT_TRUE(button(u"OKWeiter"_s) && button(u"OKWeiter"_s)->isVisible());
        button(u"OKWeiter"_s)->click();
        // Unlike OK, this button leaves the form open, so the callback closes it itself and the
        // click outside can return. The empty commission and mode 0 show that the form stands at a
        // new order.
        EXPECT_TRUE(Eingabemaske->isVisible());
        EXPECT_EQ(Eingabemaske->entry().controls().text(u"kommtext"_s), QString());
        EXPECT_EQ(Eingabemaske->entry().state().Modus, 0);
        saveScreenshot(Eingabemaske, shot(u"order-entry-after-ok-weiter"_s));
        clicked = true;
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(rows(u"KOMMTEXT = 'Weiter Meier' AND ISDELETED = 0"_s), 1) << boxes();

    // a sent order archived from the order entry leaves the list
    Hauptform->ASQLite3DB1().exec(u"UPDATE AUFTRAEGE SET STATUS = 'S' WHERE AUFTNR = ?"_s, {number});
    Hauptform->ReCalc(true);
    // Without this check the order's absence after archiving would prove nothing.
    ASSERT_TRUE(listed().contains(number));
    s.QAuftrag.auftnr = number;
    s.QAuftrag.open(Hauptform->ASQLite3DB1());
    clicked = false;
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        ASSERT_TRUE(button(u"Archivieren"_s) && button(u"Archivieren"_s)->isVisible());
        button(u"Archivieren"_s)->click();
        clicked = true;
        if (Eingabemaske->isVisible())
            Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(listed().contains(number)) << boxes();
    // Leaving the list is only half of archiving: the order must also stand in ARCHIV exactly
    // once, otherwise it would be lost or doubled.
    QSqlQuery archived =
        Hauptform->ASQLite3DB1().exec(u"SELECT COUNT(*) FROM ARCHIV WHERE AUFTNR = ?"_s, {number});
    ASSERT_TRUE(archived.next());
    EXPECT_EQ(archived.value(0).toInt(), 1);
}

} // namespace
