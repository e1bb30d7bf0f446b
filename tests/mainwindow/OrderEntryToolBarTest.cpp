/*
 * Clicks the main window's order buttons and checks how the order form stands once it is open:
 * supplier, lens list, mode and page. The values are copied out of the form inside the modal
 * callback and compared after the click has returned. The last test opens no form; it switches the
 * list between orders and archive and watches the table name in the form's order row.
 */
#include "DbConnection.h"
#include "DemoOrders.h"
#include "FieldReaders.h"
#include "FormInventory.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class OrderEntryFromToolBar : public FormsFixture
{
protected:
    // Reads the expected names straight from the catalogue database, sorted by name, so the
    // comparison also covers the order in which the form offers them.
    QStringList catalogueNames()
    {
        QStringList names;
        QSqlQuery query = Hauptform->ASQLite3DB3().exec(u"SELECT BEZEICHNUNG FROM LENSTYPE ORDER BY BEZEICHNUNG"_s);
        while (query.next())
            names.append(FieldAsText(query, u"BEZEICHNUNG"_s));
        return names;
    }
};

// The lens-order button opens the form modally for a new order of the
// configured supplier, with the lens lists the set-up builds; the main
// window's countdowns pause meanwhile; Cancel asks, No keeps the entries,
// Yes closes.
TEST_F(OrderEntryFromToolBar, ANewLensOrderOpensAndCancelAsksBeforeClosing)
{
    ASSERT_TRUE(Eingabemaske);
    // Deliberately not the configured supplier: finding NORVA afterwards proves that opening the
    // form has set it.
    Init::ActiveSupplier = u"ANDERER"_s;
    bool paused = false, openAfterNo = false;
    QString supplier, kommtextAfterNo, page;
    QStringList lenses;
    // Starts at a value that is no expected mode, so a callback that never ran cannot pass the
    // check for 0.
    int mode = -1;
    whenModal(Eingabemaske, [&] {
        ControlStore &c = Eingabemaske->entry().controls();
        paused = Hauptform->modules.orderEntryVisible();
        supplier = c.text(u"Lieferant"_s);
        lenses = c.items(u"RGlascode"_s);
        mode = Eingabemaske->entry().state().Modus;
        page = c.activePage(FormInventory::Pager);
        auto *kommtext = Eingabemaske->findChild<QLineEdit *>(u"kommtext"_s);
        kommtext->setText(u"Kunde Maier"_s);
        // QLineEdit does not emit textEdited for setText, so the signal is raised by hand and the
        // form takes the text as typed.
        emit kommtext->textEdited(kommtext->text());
        auto *cancel = Eingabemaske->findChild<QPushButton *>(u"Abbruch"_s);
        // Each answer is queued before its click, since the question comes up during the click.
        box.queueAnswer(MessageBox::No);
        cancel->click();
        openAfterNo = Eingabemaske->isVisible();
        kommtextAfterNo = c.text(u"kommtext"_s);
        box.queueAnswer(MessageBox::Yes);
        cancel->click();
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();

    EXPECT_TRUE(paused);
    EXPECT_EQ(supplier, u"NORVA"_s);
    EXPECT_EQ(Init::ActiveSupplier, u"NORVA"_s);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(page, u"PGLens"_s);
    // Checked apart from the comparison below, which two empty lists would also pass.
    EXPECT_FALSE(lenses.isEmpty());
    EXPECT_EQ(lenses, catalogueNames());
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(kommtextAfterNo, u"Kunde Maier"_s);
    EXPECT_FALSE(Eingabemaske->isVisible());
    EXPECT_FALSE(Hauptform->modules.orderEntryVisible());
    EXPECT_EQ(box.shown().size(), 2);
}

TEST_F(OrderEntryFromToolBar, CompleteSpectaclesAndGridOrdersGetTheirPageSetUp)
{
    const std::pair<QString, QString> buttons[] = {{u"AdvGlowButton012"_s, u"PGKBFrame"_s},
                                                    {u"AdvGlowButton013"_s, u"PGStock"_s}};
    for (const auto &[button, expectedPage] : buttons) {
        SCOPED_TRACE(button.toStdString());
        // A click on a disabled button does nothing, so both buttons are enabled and shown first,
        // whatever the set-up made of them.
        Hauptform->setRuleEnabled(button, true);
        Hauptform->button(button)->setVisible(true);
        QString page;
        whenModal(Eingabemaske, [&] {
            page = Eingabemaske->entry().controls().activePage(FormInventory::Pager);
            Eingabemaske->entry().state().Modus = 2; // closes without a question
            Eingabemaske->findChild<QPushButton *>(u"Abbruch"_s)->click();
        });
        Hauptform->button(button)->click();
        EXPECT_EQ(page, expectedPage);
    }
}

TEST_F(OrderEntryFromToolBar, TheArchiveViewPointsTheFormsOrderRowAtTheArchive)
{
    // Held by reference, so each check reads the current table name. The first click leads to
    // ARCHIV, the second back to AUFTRAEGE.
    OrderRowSource &row = Eingabemaske->entry().state().QAuftrag;
    EXPECT_EQ(row.statement(), u"select * from AUFTRAEGE limit 1"_s);
    Hauptform->button(u"AdvGlowButton051"_s)->click();
    EXPECT_EQ(row.table, u"ARCHIV"_s);
    Hauptform->button(u"AdvGlowButton051"_s)->click();
    EXPECT_EQ(row.table, u"AUFTRAEGE"_s);
}

} // namespace
