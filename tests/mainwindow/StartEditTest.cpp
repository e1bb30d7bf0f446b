/*
 * Checks that the main window's edit action shows the order that is open in the order entry's row
 * source. The expected values are read straight from the database first. The row source is then
 * opened, the whenModal step is armed, and StartEdit runs the modal form until the step has copied
 * what it shows and closed it.
 */
#include "DbConnection.h"
#include "DemoOrders.h"
#include "FieldReaders.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "StoredOrderLoader.h"
#include "TEingabemaske.h"

#include <QSqlQuery>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using StartEditFromMainWindow = FormsFixture;

// The main window's edit entry loads the order opened in the order entry's
// row source and shows the form modally in the mode of the order's status.
TEST_F(StartEditFromMainWindow, TheOpenedOrderIsLoadedAndShown)
{
    QSqlQuery query = Hauptform->ASQLite3DB1().exec(
        u"SELECT AUFTNR, STATUS, KOMMTEXT FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
        "AND COALESCE(SF6ID, '') = '' ORDER BY AUFTNR"_s);
    ASSERT_TRUE(query.next());
    const int auftnr = query.value(0).toInt();
    const QString status = FieldAsText(query, u"STATUS"_s);
    const QString kommtext = FieldAsText(query, u"KOMMTEXT"_s).trimmed();

    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = auftnr;
    s.QAuftrag.open(Hauptform->ASQLite3DB1());
    bool shown = false;
    // No mode has been read yet; the step overwrites this while the form is open.
    int mode = -1;
    QString shownKommtext;
    whenModal(Eingabemaske, [&] {
        shown = Eingabemaske->isVisible();
        // Copied while the form is still open and compared after StartEdit has returned.
        mode = s.Modus;
        shownKommtext = Eingabemaske->entry().controls().text(u"kommtext"_s);
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();
    EXPECT_TRUE(shown);
    EXPECT_EQ(mode, StoredOrderLoader::ModeOfStatus(status));
    EXPECT_EQ(shownKommtext, kommtext);
    EXPECT_EQ(Init::ActiveSupplier, Init::ConfigName);
    EXPECT_TRUE(box.shown().isEmpty());
}

} // namespace
