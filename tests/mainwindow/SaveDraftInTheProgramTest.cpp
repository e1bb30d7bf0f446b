// A new order saved as a draft from the program's order entry, shown in the
// main window's list, opened from there and saved again unchanged.
#include "DbConnection.h"
#include "FixedClock.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "OrderList.h"
#include "OrderSaving.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The helpers read the main window's database and list afresh at each call, so the test can take a
// snapshot, save, and compare the snapshot with a second reading.
class SaveDraftInTheProgram : public FormsFixture
{
protected:
    static QString shot(const QString &name)
    {
        return artifactPath(name + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    }
    // Maps upper-case column names to text. A NULL becomes the word NULL, so that it differs from
    // an empty string when two snapshots are compared; an order that does not exist gives an empty
    // map.
    static QMap<QString, QString> row(int auftnr)
    {
        QSqlQuery query = Hauptform->ASQLite3DB1().exec(u"SELECT * FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {auftnr});
        QMap<QString, QString> values;
        if (!query.next())
            return values;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant v = query.value(i);
            values.insert(query.record().fieldName(i).toUpper(), v.isNull() ? u"NULL"_s : v.toString());
        }
        return values;
    }
    static QList<int> listed()
    {
        QList<int> numbers;
        for (int i = 0; i < Hauptform->QOrderlist().count(); ++i)
            numbers.append(Hauptform->QOrderlist().orderNumber(i));
        return numbers;
    }
};

TEST_F(SaveDraftInTheProgram, ADraftShowsInTheListAndKeepsItsRowWhenSavedAgain)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    const QList<int> before = listed();
    bool stored = false;
    // The steps are handed over before the click that opens the dialog. An ASSERT in them leaves
    // only the lambda, so stored is set last and checked after the click: it stays false if a step
    // stopped early.
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        ControlStore &c = Eingabemaske->entry().controls();
        c.setText(u"kommtext"_s, u"Entwurf Huber"_s);
        // Setting the text alone is not leaving the field, so the Exit event is sent for each lens
        // code as well.
        for (const QString &code : {u"RGlasC"_s, u"LGlasC"_s}) {
            c.setText(code, u"EV1500"_s);
            c.operatorEvent(ControlStore::Event::Exit, code);
        }
        c.setText(u"RSphaere"_s, u"-1.25"_s);
        c.setText(u"LSphaere"_s, u"-0.75"_s);
        auto *draft = Eingabemaske->findChild<QPushButton *>(u"BTSaveAsDraft"_s);
        ASSERT_TRUE(draft && draft->isVisible());
        saveScreenshot(Eingabemaske, shot(u"order-entry-before-draft"_s));
        draft->click();
        stored = true;
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(Eingabemaske->isVisible());
    EXPECT_TRUE(box.shown().isEmpty()) << (box.shown().isEmpty() ? "" : box.shown()[0].text.toStdString());

    const QList<int> after = listed();
    ASSERT_EQ(after.size(), before.size() + 1);
    // The new order is found as the number missing from the earlier list, whatever its place in
    // the list. With none found the 0 stays and the ASSERT below stops the test.
    int number = 0;
    for (int n : after) {
        if (!before.contains(n))
            number = n;
    }
    ASSERT_GT(number, 0);
    const QMap<QString, QString> saved = row(number);
    EXPECT_EQ(saved.value(u"STATUS"_s), u"D"_s);
    EXPECT_EQ(saved.value(u"KOMMTEXT"_s), u"Entwurf Huber"_s);
    EXPECT_EQ(saved.value(u"DATUM"_s), u"18.12.2026"_s);
    // The counter holds the next free number: a draft saved as 17 leaves 18.
    EXPECT_EQ(ini(u"AUFTRAGSNR"_s), QString::number(number + 1));
    ASSERT_TRUE(Hauptform->selectOrder(number));
    saveScreenshot(Hauptform, shot(u"main-window-with-draft"_s));

    // opened from the list and saved again (as the draft it is): the same row
    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = number;
    s.QAuftrag.open(Hauptform->ASQLite3DB1());
    // Starts as Failed, so steps that stop early or do not run cannot pass as a save.
    OrderSaving::Result result = OrderSaving::Result::Failed;
    whenModal(Eingabemaske, [&] {
        ASSERT_TRUE(waitShownOnScreen(Eingabemaske));
        EXPECT_EQ(Eingabemaske->entry().controls().text(u"kommtext"_s), u"Entwurf Huber"_s);
        result = Eingabemaske->entry().saving().SaveOrder(true);
        Eingabemaske->done(QDialog::Accepted);
    });
    Hauptform->StartEdit();
    EXPECT_EQ(result, OrderSaving::Result::Saved);
    // Compares each column, NULLs included; the unchanged list then shows that saving again added
    // no second order.
    EXPECT_EQ(row(number), saved);
    EXPECT_EQ(listed(), after);
}

} // namespace
