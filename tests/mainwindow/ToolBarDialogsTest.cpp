// The tool bar's print, delete, favourites and lens information dialogs and
// its web and remote-support buttons, on the program's forms as CreateForms
// makes them.
#include "Cp1252.h"
#include "DbConnection.h"
#include "FavouritesFile.h"
#include "FieldReaders.h"
#include "FormInventory.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "IoError.h"
#include "MainWindowFixture.h"
#include "OrderNumbers.h"
#include "StartupLists.h"
#include "TAuftragsliste.h"
#include "TDruckvorbereitung.h"
#include "TEingabemaske.h"
#include "TFavList.h"
#include "TGlasinformation.h"
#include "TLoeschen.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Reads a PDF back as text through pdftotext. The layout option keeps the words of a printed row
// on one line, which the patterns for the lens rows rely on; the final dash sends the text to
// standard output. A failed run gives a marker text, so it can be recognised in the message of a
// failing check.
QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!text.waitForFinished(waitCeilingMs(60000)) || text.exitCode() != 0)
        return u"<pdftotext failed>"_s;
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Takes the page count from pdfinfo's line that starts with "Pages:", whose label is six
// characters long. The result is -1 when there is no such line, for example because the program
// could not be started or the PDF does not exist.
int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished(waitCeilingMs(60000));
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Pending events are handled first so that the window is painted in its latest state. The lower
// limit on the file size catches a picture that was written but holds next to nothing. A failed
// save ends this helper, not the calling test.
void screenshot(QWidget *window, const QString &name)
{
    const QString file = artifactPath(name + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    QCoreApplication::processEvents();
    ASSERT_TRUE(saveScreenshot(window, file));
    EXPECT_GT(QFileInfo(file).size(), 2000) << file.toStdString();
}

// Runs the step once the print preview is the active modal window (it is
// made inside the print dialog's handler, so there is no pointer before).
void whenPreview(std::function<void(QPrintPreviewDialog *)> step)
{
    // The function returns at once and the timer does the work later, from within whatever modal
    // loop is running then. It therefore has to be called before the click that opens the preview.
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    // Shared, because the handler goes on using the clock after this function has returned.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, waited, step = std::move(step)] {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            // Stopped before the step runs: a step may process events, and the next tick would
            // find the same preview and run the step a second time.
            poll->stop();
            poll->deleteLater();
            // A local copy keeps the step alive while it runs, even if the timer and the handler
            // that holds the step are destroyed meanwhile.
            const auto run = step;
            run(preview);
            // Closes the preview after the step, so that the print dialog's handler can go on.
            // Steps do not close it themselves.
            preview->accept();
        } else if (waited->elapsed() > waitCeilingMs()) {
            // After the waiting time the poll gives up with a failure instead of ticking on into a
            // later test step.
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no print preview";
        }
    });
    poll->start();
}

// Prints what the preview shows to a PDF file, as its print button does.
void printPreviewTo(QPrintPreviewDialog *preview, const QString &pdf)
{
    // The format is set explicitly and not left to the ending of the file name. The preview widget
    // then prints through this same printer object.
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(pdf);
    preview->findChild<QPrintPreviewWidget *>()->print();
}

// Every "n/total" footer of the text.
int footers(const QString &text, int total)
{
    // Counts the page numbers that occur, at most once each. With a total of 3 it looks for 1/3,
    // 2/3 and 3/3, so a result equal to the total means that no page lacks its footer.
    int n = 0;
    for (int page = 1; page <= total; ++page)
        n += text.contains(QString::number(page) + u'/' + QString::number(total));
    return n;
}

} // namespace

// Each test arms its steps, then clicks a tool bar button, which blocks until the dialog has
// closed. Message boxes are answered from a queue in the order in which they appear, so answers
// must be queued in that order and only for boxes that really come.
class ToolBarDialogs : public FormsFixture
{
protected:
    // without a default printer the preview says so first
    const bool noPrinter = QPrinterInfo::defaultPrinter().isNull();

    DbConnection &orders() { return Hauptform->ASQLite3DB1(); }
    // The recorded boxes add up over a whole test. To learn whether one action asked, compare the
    // count before it with the count after it.
    qsizetype questions() const
    {
        qsizetype n = 0;
        for (const FakeMessageBox::Shown &shown : box.shown())
            n += shown.text == GetTranslation(u"PRINT_MSGPRINTOK"_s);
        return n;
    }
    // A snapshot with one entry per row, such as 900|S|1 for number, status and deleted mark. The
    // fixed order by number lets two snapshots be compared as a whole to show that nothing was
    // changed.
    QStringList statuses(const QString &table = u"AUFTRAEGE"_s)
    {
        QStringList rows;
        QSqlQuery query = orders().exec(u"SELECT AUFTNR, STATUS, ISDELETED FROM "_s + table + u" ORDER BY AUFTNR"_s);
        while (query.next())
            rows.append(u"%1|%2|%3"_s.arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString()));
        return rows;
    }
    int count(const QString &where)
    {
        QSqlQuery query = orders().exec(u"SELECT COUNT(*) FROM AUFTRAEGE WHERE "_s + where);
        query.next();
        return query.value(0).toInt();
    }
    // Stands for "queue no answer" and is not an answer itself.
    static constexpr int NotAsked = -1;
    // Prints the chosen list from the print dialog (opened by its button)
    // into a PDF through the preview; answers the question with `answer`.
    QString printFromDialog(int choice, int answer, bool *asked)
    {
        const QString pdf = artifactPath(u"order-list-choice-%1.pdf"_s.arg(choice));
        // The same choice is printed several times under one name. Removing the old file keeps a
        // failed print from being judged by the text of an earlier one.
        QFile::remove(pdf);
        const qsizetype before = questions();
        // The notice about the missing printer comes before the preview, the question about
        // marking after it, so the Ok has to be queued ahead of the answer.
        if (noPrinter)
            box.queueAnswer(MessageBox::Ok);
        // an answer only where the question is expected: an unused one would
        // answer the next box
        if (answer != NotAsked)
            box.queueAnswer(answer);
        // Two waits are nested here. The outer step works the print dialog, and the preview's step
        // is armed before OK because that click runs the preview. When the click returns, the
        // print and a possible question are over, and the dialog is closed.
        whenModal(Druckvorbereitung, [&] {
            Druckvorbereitung->ComboBox1->setCurrentIndex(choice);
            whenPreview([&](QPrintPreviewDialog *preview) { printPreviewTo(preview, pdf); });
            Druckvorbereitung->OK->click();
            Druckvorbereitung->reject();
        });
        Hauptform->button(u"AdvGlowButton032"_s)->click();
        *asked = questions() > before;
        return pdfText(pdf);
    }
};

TEST_F(ToolBarDialogs, PrintingTheSentListAsksToMarkOnlyThePrintedOrders)
{
    ASSERT_TRUE(Hauptform->button(u"AdvGlowButton032"_s)->isEnabled());
    const int sent = count(u"STATUS='S' AND ISDELETED=0"_s);
    // Without a sent order, marking would have nothing to act on and the counts below would prove
    // little.
    ASSERT_GT(sent, 0);
    const int printedBefore = count(u"STATUS='X'"_s);

    // the dialog's items, and the empty choice at every showing
    QStringList items;
    int shownIndex = -1;
    whenModal(Druckvorbereitung, [&] {
        for (int i = 0; i < Druckvorbereitung->ComboBox1->count(); ++i)
            items.append(Druckvorbereitung->ComboBox1->itemText(i));
        shownIndex = Druckvorbereitung->ComboBox1->currentIndex();
        Druckvorbereitung->Abbruch->click();
    });
    Hauptform->button(u"AdvGlowButton032"_s)->click();
    EXPECT_EQ(items, QStringList({u"alle"_s, u"offene"_s, u"gesendete"_s, u""_s}));
    // Index 3 is the last of the four items, the empty one.
    EXPECT_EQ(shownIndex, 3);

    bool asked = false;
    // the open list never asks
    QString text = printFromDialog(1, NotAsked, &asked);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(text.contains(u"Auftragsliste"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"K-1001"_s));
    EXPECT_FALSE(text.contains(u"K-1004"_s)) << "a sent order";

    // No changes nothing
    const QStringList before = statuses();
    // Choice 2 is the list of sent orders. The snapshots before and after must be equal, although
    // the print itself took place.
    text = printFromDialog(2, MessageBox::No, &asked);
    EXPECT_TRUE(asked);
    EXPECT_EQ(box.shown().last().caption, GetTranslation(u"MAIN_MSGCAP"_s));
    EXPECT_EQ(box.shown().last().text, GetTranslation(u"PRINT_MSGPRINTOK"_s));
    EXPECT_TRUE(text.contains(u"K-1004"_s)) << text.toStdString();
    EXPECT_EQ(statuses(), before);

    // Yes marks the printed ones; an order stored meanwhile stays sent
    int late = 0;
    // Done by hand and not through printFromDialog, because an order has to be stored between the
    // print and the question.
    if (noPrinter)
        box.queueAnswer(MessageBox::Ok);
    box.queueAnswer(MessageBox::Yes);
    const QString pdf = artifactPath(u"order-list-sent-yes.pdf"_s);
    whenModal(Druckvorbereitung, [&] {
        Druckvorbereitung->ComboBox1->setCurrentIndex(2);
        whenPreview([&](QPrintPreviewDialog *preview) {
            printPreviewTo(preview, pdf);
            // At this moment the list is already printed but the question has not been answered.
            // The new order has the status S when Yes is given, so marking by status alone would
            // wrongly include it.
            late = InsertOrderWithNextNumber(orders(), {{u"KOMMNR"_s, u"SPÄT"_s}, {u"STATUS"_s, u"S"_s}});
        });
        Druckvorbereitung->OK->click();
        Druckvorbereitung->reject();
    });
    Hauptform->button(u"AdvGlowButton032"_s)->click();
    // Every order that was sent at the start has gone from S to X, on top of those that were X
    // before. The one S that remains is the order stored during the preview.
    EXPECT_EQ(count(u"STATUS='X'"_s), printedBefore + sent);
    EXPECT_EQ(count(u"STATUS='S' AND ISDELETED=0"_s), 1);
    EXPECT_EQ(count(u"STATUS='S' AND AUFTNR=%1"_s.arg(late)), 1);

    // the second print of the sent list shows the late order only
    text = printFromDialog(2, MessageBox::No, &asked);
    EXPECT_FALSE(text.contains(u"K-1004"_s));
    EXPECT_TRUE(text.contains(u"SPÄT"_s)) << text.toStdString();

    // in the archive view nothing is asked
    Hauptform->button(u"AdvGlowButton051"_s)->click();
    // The same button switches to the archive and back, so this check makes sure that the first
    // click really led into the archive view.
    ASSERT_TRUE(Init::ArchiveMode);
    const QStringList orderStatuses = statuses();
    text = printFromDialog(2, NotAsked, &asked);
    EXPECT_FALSE(asked);
    EXPECT_EQ(statuses(), orderStatuses);
    Hauptform->button(u"AdvGlowButton051"_s)->click();

    // without a default printer the operator is told that the preview prints to a PDF file
    if (noPrinter) {
        int told = 0;
        for (const FakeMessageBox::Shown &shown : box.shown())
            told += shown.text == GetTranslation(u"PRINT_MSGNOPRINTER"_s);
        // One for the open list, three for the sent list (No, Yes and the repeat) and one for the
        // archive. The first showing of the dialog was cancelled and had no preview.
        EXPECT_EQ(told, 5) << "once per list shown";
    }
}

TEST_F(ToolBarDialogs, APrintOutputThatCannotBeWrittenIsReported)
{
    // The parent folder does not exist, so the printer cannot create the file.
    const QString unwritable = path(u"no-such-folder/list.pdf"_s);
    if (noPrinter)
        box.queueAnswer(MessageBox::Ok);
    // Answers the error message that follows the failed print. If there is no default printer, the
    // Ok queued above is used up first by that notice.
    box.queueAnswer(MessageBox::Ok);
    whenModal(Druckvorbereitung, [&] {
        Druckvorbereitung->ComboBox1->setCurrentIndex(0);
        whenPreview([&](QPrintPreviewDialog *preview) { printPreviewTo(preview, unwritable); });
        Druckvorbereitung->OK->click();
        Druckvorbereitung->reject();
    });
    Hauptform->button(u"AdvGlowButton032"_s)->click();
    ASSERT_FALSE(box.shown().isEmpty());
    const FakeMessageBox::Shown &last = box.shown().last();
    EXPECT_EQ(last.icon, MessageBox::Icon::Critical);
    EXPECT_TRUE(last.text.startsWith(GetTranslation(u"PRINT_MSGFAILED"_s))) << last.text.toStdString();
    // The message names the output path, so the operator can see which file was meant.
    EXPECT_TRUE(last.text.contains(unwritable)) << last.text.toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_EQ(questions(), 0);
}

TEST_F(ToolBarDialogs, TheListsPdfOfEachChoiceOverSeveralPages)
{
    // Holds the default locale as it is now. The German one set next gives the decimal commas the
    // patterns below look for, and the old one is put back at the end because the default applies
    // to the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The demo orders are removed so that the row counts depend only on the orders made here.
    orders().exec(u"DELETE FROM AUFTRAEGE"_s);
    for (int i = 1; i <= 60; ++i) {
        // Every third order is sent: of 60 that makes 20 sent and 40 open. The left lens gets no
        // cylinder, axis or addition, which tests how missing values are printed.
        InsertOrderWithNextNumber(orders(), {{u"KOMMNR"_s, u"K-%1"_s.arg(2000 + i)},
                                             {u"KOMMTEXT"_s, u"Kunde %1"_s.arg(i)},
                                             {u"STATUS"_s, i % 3 == 0 ? u"S"_s : u"O"_s},
                                             {u"DATUM"_s, u"01.03.2026"_s},
                                             {u"RGLASBEZ"_s, u"Gleitsicht Komfort 1.6"_s},
                                             {u"RSPHAERE"_s, -2.25},
                                             {u"RZYLINDER"_s, -0.75},
                                             {u"RACHSE"_s, 175},
                                             {u"RADDITION"_s, 2.5},
                                             {u"LGLASBEZ"_s, u"Einstärken 1.5"_s},
                                             {u"LSPHAERE"_s, 1.0},
                                             {u"RZU1BEZ"_s, u"Superentspiegelung"_s},
                                             {u"LZU5BEZ"_s, u"Clean-Coat"_s}});
    }
    // An open order that is marked as deleted. It may appear in the list without a choice, but not
    // among the open ones or under All.
    InsertOrderWithNextNumber(orders(), {{u"KOMMNR"_s, u"GELÖSCHT"_s}, {u"STATUS"_s, u"O"_s}, {u"ISDELETED"_s, 1}});
    // None is the widest choice, not an empty one: it takes the 60 orders and the deleted one, 61
    // in total.
    const struct
    {
        OrderListReport::Choice choice;
        int rows;
        bool deleted;
    } cases[] = {{OrderListReport::Choice::All, 60, false},
                 {OrderListReport::Choice::Open, 40, false},
                 {OrderListReport::Choice::Sent, 20, false},
                 {OrderListReport::Choice::None, 61, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        const auto rows = OrderListReport::ReadRows(orders(), u"AUFTRAEGE"_s, c.choice);
        ASSERT_EQ(rows.size(), c.rows);
        const QString pdf = artifactPath(u"order-list-%1.pdf"_s.arg(int(c.choice)));
        QString error;
        ASSERT_TRUE(TAuftragsliste::WritePdf(pdf, rows, &error)) << error.toStdString();
        const QString text = pdfText(pdf);
        const int pages = pdfPages(pdf);
        // The expected page count is worked out with a printer that has the same page setup, so
        // the check follows the row count and the paper instead of a fixed number.
        QPrinter printer(QPrinter::HighResolution);
        TAuftragsliste::SetUpPage(printer);
        EXPECT_EQ(pages, TAuftragsliste::PageCount(printer, c.rows));
        EXPECT_EQ(text.count(u"Auftragsliste"_s), pages) << "the title on every page";
        EXPECT_EQ(footers(text, pages), pages) << text.toStdString();
        EXPECT_EQ(text.contains(u"GELÖSCHT"_s), c.deleted);
        // The deleted order has no lens name. In the list of 61 rows the name is therefore
        // expected 60 times.
        EXPECT_EQ(text.count(u"Gleitsicht Komfort 1.6"_s), c.rows - (c.deleted ? 1 : 0));
        // the lens lines: sphere, cylinder and addition with the decimal comma
        EXPECT_TRUE(text.contains(QRegularExpression(u"R +Gleitsicht Komfort 1.6 +-2,25 +-0,75 +175 +2,50"_s)))
            << text.left(2000).toStdString();
        // The missing cylinder and addition are printed as 0,00, but the missing axis leaves its
        // column blank: only two zero values follow the sphere.
        EXPECT_TRUE(text.contains(QRegularExpression(u"L +Einstärken 1.5 +1,00 +0,00 +0,00"_s)));
        EXPECT_TRUE(text.contains(u"Superentspiegelung"_s));
        EXPECT_TRUE(text.contains(u"Clean-Coat"_s));
    }
    EXPECT_GE(pdfPages(artifactPath(u"order-list-0.pdf"_s)), 3);

    // an empty list: a page without bands
    QString error;
    // Without rows the report still has its title and counts one page, so the footer reads 1/1.
    ASSERT_TRUE(TAuftragsliste::WritePdf(artifactPath(u"order-list-empty.pdf"_s), {}, &error));
    const QString empty = pdfText(artifactPath(u"order-list-empty.pdf"_s));
    EXPECT_TRUE(empty.contains(u"Auftragsliste"_s));
    EXPECT_TRUE(empty.contains(u"1/1"_s));

    // an output that cannot be written: false with its reason, no file
    const QString unwritable = path(u"missing-folder/list.pdf"_s);
    EXPECT_FALSE(TAuftragsliste::WritePdf(unwritable, {}, &error));
    EXPECT_TRUE(error.contains(unwritable)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));
    QLocale::setDefault(before);
}

TEST_F(ToolBarDialogs, DeletingBySetAfterTheOperatorsYes)
{
    ASSERT_TRUE(Hauptform->button(u"AdvGlowButton031"_s)->isEnabled());
    // The number of rows in the list on screen, not in the table. The two differ after a change
    // that did not refresh the list, and the checks below use that.
    const int listed = Hauptform->QOrderlist().count();
    ASSERT_GT(listed, 0);
    // Handles one showing of the delete dialog. An empty text queues no answer, because no
    // question is expected and a leftover answer would go to the next box. The closing reject also
    // covers the case in which OK leaves the dialog open.
    const auto inDialog = [&](const QString &text, int answer, bool click = true) {
        if (!text.isEmpty())
            box.queueAnswer(answer);
        whenModal(Loeschen, [&] {
            EXPECT_TRUE(Loeschen->ComboBox1->currentText().isEmpty()) << "emptied at every showing";
            Loeschen->ComboBox1->setEditText(text);
            if (click)
                Loeschen->OK->click();
            Loeschen->reject();
        });
        Hauptform->button(u"AdvGlowButton031"_s)->click();
    };

    // nothing chosen: nothing asked
    const qsizetype shown = box.shown().size();
    inDialog(QString(), MessageBox::Yes);
    EXPECT_EQ(box.shown().size(), shown);

    // No changes nothing and refreshes nothing: an order stored behind the
    // list's back stays out of it
    InsertOrderWithNextNumber(orders(), {{u"KOMMNR"_s, u"NEU"_s}, {u"STATUS"_s, u"S"_s}});
    const QStringList before = statuses();
    inDialog(GetTranslation(u"DELETE_CB01"_s), MessageBox::No);
    EXPECT_EQ(box.shown().last().text, GetTranslation(u"DELETE_CONFIRM"_s));
    EXPECT_TRUE(box.shown().last().caption.isEmpty());
    EXPECT_EQ(statuses(), before);
    // The table has one row more than before, but the list still has its old count, which shows
    // that it was not read again.
    EXPECT_EQ(Hauptform->QOrderlist().count(), listed);

    // a typed text that names no set: nothing changes, the list is refreshed
    inDialog(u"alle roten"_s, MessageBox::Yes);
    EXPECT_EQ(statuses(), before);
    // The refresh brings in the order stored above, hence one more, while the snapshot shows that
    // no row was changed.
    EXPECT_EQ(Hauptform->QOrderlist().count(), listed + 1);

    // the open ones: sent, printed, parked and drafts stay listed
    const int open = count(u"STATUS='O' AND ISDELETED=0"_s);
    // The number of open orders is taken before this call. The list then shrinks by just that
    // many, from listed + 1 to listed + 1 - open.
    inDialog(GetTranslation(u"DELETE_CB01"_s), MessageBox::Yes);
    EXPECT_EQ(count(u"STATUS='O' AND ISDELETED=0"_s), 0);
    EXPECT_EQ(Hauptform->QOrderlist().count(), listed + 1 - open);
    EXPECT_GT(count(u"STATUS IN ('P','D','S','X') AND ISDELETED=0"_s), 0);

    // in the archive view the archive's rows are marked
    orders().exec(u"INSERT INTO ARCHIV (AUFTNR, KOMMNR, STATUS, ISDELETED) VALUES (900, 'A', 'S', 0)"_s);
    Hauptform->button(u"AdvGlowButton051"_s)->click();
    const QStringList ordersBefore = statuses();
    inDialog(GetTranslation(u"DELETE_CB04"_s), MessageBox::Yes);
    // The deleted mark has gone from 0 to 1 and the row is still there: deleting sets a mark and
    // removes no row. The snapshot of the orders is unchanged, so the action kept to the archive.
    EXPECT_EQ(statuses(u"ARCHIV"_s), QStringList({u"900|S|1"_s}));
    EXPECT_EQ(statuses(), ordersBefore);
    Hauptform->button(u"AdvGlowButton051"_s)->click();

    // all: the list is empty, drafts and parked orders too
    inDialog(GetTranslation(u"DELETE_CB04"_s), MessageBox::Yes);
    EXPECT_EQ(count(u"ISDELETED=0"_s), 0);
    EXPECT_EQ(Hauptform->QOrderlist().count(), 0);
}

TEST_F(ToolBarDialogs, FavouritesAreSavedReloadedAndOfferedFirst)
{
    // Both lenses are added before the dialog is shown. With the four of the demo catalogue the
    // left list then has six entries. This name contains parentheses of its own, so the code must
    // be taken from the last pair.
    Hauptform->ASQLite3DB3().exec(u"INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL, EINMEHRSTAERKEN) "
                                  u"VALUES ('KN1600', 'Komfort (neu) 1.6', 2, 0)"_s);
    // a code and a name with quotes
    Hauptform->ASQLite3DB3().exec(u"INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL, EINMEHRSTAERKEN) "
                                  u"VALUES (?, ?, 2, 0)"_s,
                                  {u"Q\"'001"_s, u"Zitat \"A\" 1.5"_s});
    // The supplier is part of the path of the favourites file, so it is set before the path is
    // asked for.
    Init::ActiveSupplier = Init::ConfigName;
    const QString file = FavouritesFile::SupplierFilePath();
    ASSERT_TRUE(file.startsWith(path(u"NORVA/"_s))) << file.toStdString();
    QStringList left;
    whenModal(FavList, [&] {
        for (int i = 0; i < FavList->ListBox1->count(); ++i)
            left.append(FavList->ListBox1->item(i)->text());
        EXPECT_EQ(FavList->ListBox2->count(), 0);
        const auto add = [](const QString &item) {
            // Matches the whole text, so parentheses and quotes have no special meaning. Exactly
            // one hit is required before the item is selected and added.
            auto found = FavList->ListBox1->findItems(item, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << item.toStdString();
            FavList->ListBox1->setCurrentItem(found[0]);
            FavList->FavAdd->click();
        };
        // nothing chosen; the list's focus alone makes its first item current
        FavList->ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        FavList->FavAdd->click();
        EXPECT_EQ(FavList->ListBox2->count(), 0);
        add(u"Einstärken 1.6 (EV1600)"_s);
        add(u"Komfort (neu) 1.6 (KN1600)"_s);
        add(u"Gleitsicht Komfort 1.6 (GL1600)"_s);
        add(u"Einstärken 1.5 (EV1500)"_s);
        add(u"Zitat \"A\" 1.5 (Q\"'001)"_s);
        // the first up and the last down change nothing
        const auto choose = [](int row) { FavList->ListBox2->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); };
        choose(0);
        FavList->FavUp->click();
        choose(4);
        FavList->FavDown->click();
        // the third one up: it stays chosen
        choose(2);
        FavList->FavUp->click();
        EXPECT_EQ(FavList->ListBox2->currentRow(), 1);
        EXPECT_TRUE(FavList->ListBox2->currentItem()->isSelected());
        // the fourth one removed
        choose(3);
        FavList->FavRenove->click();
        FavList->FavSave->click();
    });
    Hauptform->button(u"AdvGlowButton141"_s)->click();
    EXPECT_EQ(left.size(), 6);
    EXPECT_EQ(left.first(), u"Einstärken 1.5 (EV1500)"_s) << "by name";
    EXPECT_FALSE(FavList->isVisible());
    // A line is the six-character code directly followed by the name, in Cp1252 and ended by CR
    // LF. There is no separator, so the code's fixed length is what splits the line again on
    // reading.
    EXPECT_EQ(readFileBytes(file), Cp1252::encode(u"EV1600Einstärken 1.6\r\nGL1600Gleitsicht Komfort 1.6\r\n"
                                                  u"KN1600Komfort (neu) 1.6\r\nQ\"'001Zitat \"A\" 1.5\r\n"_s));
    // Saving also replaces the list in memory. The third entry proves that a name with parentheses
    // survives being written and read.
    ASSERT_EQ(Init::FavList.size(), 4);
    EXPECT_EQ(Init::FavList[2].Glascode, u"KN1600"_s);
    EXPECT_EQ(Init::FavList[2].Bezeichnung, u"Komfort (neu) 1.6"_s);

    // the next new lens order offers them first
    QStringList lenses;
    whenModal(Eingabemaske, [&] {
        lenses = Eingabemaske->entry().controls().items(u"RGlascode"_s);
        Eingabemaske->entry().state().Modus = 2;
        Eingabemaske->findChild<QPushButton *>(u"Abbruch"_s)->click();
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();
    ASSERT_GE(lenses.size(), 5);
    // The four favourites come in their saved order and not by name, followed by the "--" line
    // that sets them apart from the rest.
    EXPECT_EQ(lenses.mid(0, 5), QStringList({u"Einstärken 1.6"_s, u"Gleitsicht Komfort 1.6"_s, u"Komfort (neu) 1.6"_s,
                                             u"Zitat \"A\" 1.5"_s, u"--"_s}));

    // cancel keeps the file; an empty list deletes it and the program
    // folder's list comes back
    writeFileBytes(path(u"FAVLIST.TXT"_s), "GL1670Gleitsicht Individ. 1.67\r\n");
    whenModal(FavList, [&] {
        // The dialog starts from the saved favourites. Removing them touches just the dialog's
        // list until Save is clicked, so Cancel leaves both the file and the memory as they were.
        EXPECT_EQ(FavList->ListBox2->count(), 4);
        FavList->ListBox2->selectAll();
        FavList->FavRenove->click();
        FavList->FavCancel->click();
    });
    Hauptform->button(u"AdvGlowButton141"_s)->click();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(Init::FavList.size(), 4);
    whenModal(FavList, [&] {
        FavList->ListBox2->selectAll();
        FavList->FavRenove->click();
        FavList->FavSave->click();
    });
    Hauptform->button(u"AdvGlowButton141"_s)->click();
    EXPECT_FALSE(QFile::exists(file));
    // With the supplier's file gone, the single entry of the FAVLIST.TXT written above is what
    // gets loaded.
    ASSERT_EQ(Init::FavList.size(), 1);
    EXPECT_EQ(Init::FavList[0].Glascode, u"GL1670"_s);
}

TEST_F(ToolBarDialogs, FavouritesThatCannotBeWrittenAndFilesTooLong)
{
    Init::ActiveSupplier = Init::ConfigName;
    const QString file = FavouritesFile::SupplierFilePath();
    // more than 500 are saved whole, 500 come back
    QStringList many;
    // The codes are padded to five digits after the P, which gives the six characters the file
    // format needs: 499 becomes P00499.
    for (int i = 0; i < 501; ++i)
        many.append(u"Produkt %1 (P%2)"_s.arg(i).arg(i, 5, 10, QChar(u'0')));
    FavouritesFile::Save(file, many);
    EXPECT_EQ(readFileBytes(file).count("\r\n"), 501);
    LoadStartupLists();
    EXPECT_EQ(Init::FavList.size(), Init::MaxFavourites);
    // Entries count from 0, so P00499 is the five-hundredth. The limit cuts off the end of the
    // file and not its beginning.
    EXPECT_EQ(Init::FavList.last().Glascode, u"P00499"_s);

    // a supplier folder that cannot take the file: the message, the dialog
    // stays open with its list, the favourites in memory stay
    const QByteArray old = readFileBytes(file);
    // A plain file now stands where the supplier's folder has to be. Unlike a folder without write
    // permission, this stops every user, including one with full rights.
    QDir(path(u"NORVA"_s)).removeRecursively();
    writeFileBytes(path(u"NORVA"_s), "not a folder");
    bool open = false;
    int kept = 0;
    // One of the 500 entries is removed before the failed save. The dialog must keep its 499,
    // while the list in memory still has 500; Cancel then closes the dialog without another
    // attempt.
    whenModal(FavList, [&] {
        FavList->ListBox2->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        FavList->FavRenove->click();
        FavList->FavSave->click();
        open = FavList->isVisible();
        kept = FavList->ListBox2->count();
        FavList->FavCancel->click();
    });
    Hauptform->button(u"AdvGlowButton141"_s)->click();
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, 499);
    ASSERT_FALSE(box.shown().isEmpty());
    EXPECT_TRUE(box.shown().last().text.startsWith(GetTranslation(u"FAVLIST_MSGWRITE"_s)));
    EXPECT_EQ(Init::FavList.size(), Init::MaxFavourites);

    // a failed replacement keeps the old file and leaves no temporary file
    QFile::remove(path(u"NORVA"_s));
    // The target name is now a folder with something in it, which a file cannot replace. Writing
    // the new content may succeed, but putting it in place cannot.
    QDir().mkpath(path(u"NORVA/FAVLIST.TXT/inside"_s));
    EXPECT_THROW(FavouritesFile::Save(file, {u"A (AAAAAA)"_s}), IoError);
    // The supplier's folder contains no file at all afterwards, so the content written for the
    // replacement has been removed again.
    EXPECT_EQ(QDir(path(u"NORVA"_s)).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QDir(path(u"NORVA/FAVLIST.TXT"_s)).removeRecursively();

    // 100,000 lines and binary bytes: the first 500 lines, no crash
    QByteArray lines;
    for (int i = 0; i < 100000; ++i)
        lines += "X" + QByteArray::number(i).rightJustified(5, '0') + "Name\r\n";
    writeFileBytes(file, lines);
    LoadStartupLists();
    EXPECT_EQ(Init::FavList.size(), Init::MaxFavourites);
    // As 37 is odd, the products run through all 256 byte values before they repeat, including
    // zero bytes and line ends. How many usable lines result is left open, so only the upper limit
    // is checked.
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37) % 256);
    writeFileBytes(file, binary);
    LoadStartupLists();
    EXPECT_LE(Init::FavList.size(), Init::MaxFavourites);
    int listed = -1;
    whenModal(FavList, [&] {
        listed = FavList->ListBox2->count();
        FavList->FavCancel->click();
    });
    Hauptform->button(u"AdvGlowButton141"_s)->click();
    // The dialog shows as many entries as were loaded, whatever the bytes were read as.
    EXPECT_EQ(listed, Init::FavList.size());
    EXPECT_EQ(readFileBytes(file), binary) << "cancel writes nothing";
    (void)old;
}

TEST_F(ToolBarDialogs, LensInformationOfACatalogueProduct)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList products, ranges, prices, coatings;
    QString version, code, index, material;
    whenModal(Glasinformation, [&] {
        TGlasinformation *g = Glasinformation;
        for (int i = 0; i < g->ComboBox2->count(); ++i)
            products.append(g->ComboBox2->itemText(i));
        version = g->Label003->text();
        // The product is chosen first, because the button fills the code, index, material and
        // ranges for the chosen product. The second button then fills prices and coatings.
        g->ComboBox2->setCurrentText(u"Gleitsicht Komfort 1.6"_s);
        g->BitBtn1->click();
        code = g->Code1->text();
        index = g->Index->text();
        material = g->Material->text();
        ranges = g->Memo1->toPlainText().split(u'\n');
        g->ComboBox3->setCurrentIndex(0);
        g->BitBtn2->click();
        // Empty lines are dropped, because the check further down expects a currency at the end of
        // every line that remains.
        prices = g->Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        coatings = g->Memo3->toPlainText().split(u'\n');
        g->reject();
    });
    Hauptform->button(u"AdvGlowButton062"_s)->click();
    // Put back as soon as the dialog is closed and before the first fatal check, so that a failure
    // cannot carry the German locale into other tests.
    QLocale::setDefault(before);
    EXPECT_EQ(products, QStringList({u"Einstärken 1.5"_s, u"Einstärken 1.6"_s, u"Gleitsicht Individ. 1.67"_s,
                                     u"Gleitsicht Komfort 1.6"_s}));
    EXPECT_EQ(version, u"1.0 / 20240101"_s);
    EXPECT_EQ(code, u"GL1600"_s);
    // Three decimals with the decimal comma of the German locale set above.
    EXPECT_EQ(index, u"1,600"_s);
    EXPECT_EQ(material, GetTranslation(u"LENSINFO_MAT02"_s));
    ASSERT_FALSE(ranges.isEmpty());
    EXPECT_TRUE(ranges[0].startsWith(u"ø "_s)) << ranges[0].toStdString();
    EXPECT_TRUE(ranges[0].contains(u','));
    EXPECT_FALSE(prices.isEmpty());
    for (const QString &line : prices)
        EXPECT_TRUE(line.endsWith(u" EUR"_s)) << line.toStdString();
    ASSERT_GE(coatings.size(), 3);
    EXPECT_EQ(coatings[0], GetTranslation(u"LENSINFO_MSG06"_s));
}

TEST_F(ToolBarDialogs, ScreenshotsOfTheDialogsAndThePreviewOpenedByTheirButtons)
{
    Hauptform->resize(1280, 800);
    // Arms a step for the next showing of the dialog and returns; the click on the matching button
    // follows each call. The captures are copies, because the step runs after this call has ended.
    // The optional fill runs first, so the picture shows the dialog with content.
    const auto shoot = [](QDialog *dialog, const QString &name, const std::function<void()> &fill = {}) {
        whenModal(dialog, [=] {
            if (fill)
                fill();
            EXPECT_TRUE(waitShownOnScreen(dialog));
            screenshot(dialog, name);
            // no caption cut: every label shows its whole text
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                // Labels with word wrap are left out: they may be narrower than their preferred
                // width and still show their whole text on several lines.
                if (label->isVisible() && !label->text().isEmpty() && !label->wordWrap()) {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << name.toStdString() << " "
                                                                         << label->objectName().toStdString();
                }
            }
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->isVisible()) {
                    EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
                }
            }
            dialog->reject();
        });
    };
    shoot(Loeschen, u"delete-by-status"_s);
    Hauptform->button(u"AdvGlowButton031"_s)->click();
    Init::ActiveSupplier = Init::ConfigName;
    // The file is written and loaded before the dialog opens, so that the right list has an entry
    // in the picture.
    writeFileBytes(FavouritesFile::SupplierFilePath(), Cp1252::encode(u"EV1600Einstärken 1.6\r\n"_s));
    LoadStartupLists();
    shoot(FavList, u"favourites"_s, [] { FavList->ListBox1->setCurrentRow(1); });
    Hauptform->button(u"AdvGlowButton141"_s)->click();
    shoot(Glasinformation, u"lens-information"_s, [] {
        Glasinformation->ComboBox2->setCurrentText(u"Gleitsicht Komfort 1.6"_s);
        Glasinformation->BitBtn1->click();
        Glasinformation->BitBtn2->click();
    });
    Hauptform->button(u"AdvGlowButton062"_s)->click();
    shoot(Druckvorbereitung, u"print-preparation"_s, [] {
        Druckvorbereitung->ComboBox1->setCurrentIndex(0);
        // The preview runs within the click on OK below. Its picture is taken first, and the
        // picture of the print dialog follows when the preview has closed.
        whenPreview([](QPrintPreviewDialog *preview) {
            EXPECT_TRUE(waitShownOnScreen(preview));
            screenshot(preview, u"print-preview"_s);
            EXPECT_EQ(preview->windowTitle(), GetTranslation(u"PRINT_CAPTION2"_s));
        });
        Druckvorbereitung->OK->click();
    });
    Hauptform->button(u"AdvGlowButton032"_s)->click();
}

// Puts a script named xdg-open at the front of the path, so that pressing a link button writes a
// line to a file instead of opening a browser. The tests read that file to see what was opened and
// in which order.
class ToolBarLinksFixture : public FormsFixture
{
protected:
    QTemporaryDir fakeBin;
    // Read while the fixture is being constructed, before SetUp changes the variable.
    QByteArray oldPath = qgetenv("PATH");

    // The constructor runs before SetUp, so the addresses are already in install.ini when the base
    // class sets up the program's forms.
    ToolBarLinksFixture()
    {
        writeFileBytes(dir.filePath(u"install.ini"_s),
                       "[Install]\r\nWebLink0=https://www.norva.example/\r\nWebLink2=https://www.norva.example/manual\r\n"
                       "WebLink3=https://www.norva.example/support\r\n"
                       "ReturnsPortalAddress=https://returns.norva.example/portal/\r\n");
    }
    void SetUp() override
    {
        FormsFixture::SetUp();
        // a fake xdg-open first on the path, which records what it was asked to open
        const QString script = fakeBin.filePath(u"xdg-open"_s);
        // Each call appends one line with its arguments, so the file grows over the whole test and
        // keeps the order of the calls.
        writeFileBytes(script, "#!/bin/sh\necho \"xdg-open $*\" >> \"" + QFile::encodeName(record()) + "\"\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        // The old path stays behind the new folder, so that other programs are still found.
        qputenv("PATH", QFile::encodeName(fakeBin.path()) + ":" + oldPath);
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        FormsFixture::TearDown();
    }
    QString record() const { return fakeBin.filePath(u"calls.txt"_s); }
    QStringList calls() const
    {
        return QString::fromUtf8(readFileBytes(record())).split(u'\n', Qt::SkipEmptyParts);
    }
    // Presses a button and waits for the record, since the started program writes its line in its
    // own time. The expected number counts from the start of the test, not from this press.
    // Waiting each time also keeps the order of the lines equal to the order of the presses.
    QStringList press(const QString &button, int expectedCalls)
    {
        Hauptform->button(button)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record()) && calls().size() >= expectedCalls; },
                                    waitCeilingMs()))
            << button.toStdString();
        return calls();
    }
    // Replaces the whole file, so a key that is not passed is gone. The buttons take up the new
    // content at their next press without the forms being made again.
    void setInstall(const QByteArray &lines)
    {
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + lines);
    }
};

TEST_F(ToolBarLinksFixture, WebPagesReturnsPortalAndRemoteSupport)
{
    for (const QString &name : {u"AdvGlowButton151"_s, u"AdvGlowButton102"_s, u"AdvGlowButton103"_s,
                                u"AdvGlowButton104"_s})
        EXPECT_TRUE(Hauptform->button(name)->isEnabled()) << name.toStdString();
    press(u"AdvGlowButton151"_s, 1);
    press(u"AdvGlowButton102"_s, 2);
    press(u"AdvGlowButton103"_s, 3);
    // no remote-support program configured: the support page, no message
    const QStringList opened = press(u"AdvGlowButton104"_s, 4);
    // The portal's address gets landingPage appended, while the web links are opened just as they
    // are configured.
    EXPECT_EQ(opened, QStringList({u"xdg-open https://returns.norva.example/portal/landingPage"_s,
                                   u"xdg-open https://www.norva.example/"_s,
                                   u"xdg-open https://www.norva.example/manual"_s,
                                   u"xdg-open https://www.norva.example/support"_s}));
    EXPECT_TRUE(box.shown().isEmpty());

    // a configured program that is not there: the support page too
    setInstall("WebLink3=https://www.norva.example/support\r\nRemoteSupportProgram=support.sh\r\n");
    press(u"AdvGlowButton104"_s, 5);
    // one named with a path is refused
    setInstall("WebLink3=https://www.norva.example/support\r\nRemoteSupportProgram=sub/support.sh\r\n");
    QDir(dir.path()).mkpath(u"sub"_s);
    // This script exists and can be run, so it could be started if the name were accepted. It
    // would then leave the line "sub", and the last line would not be the support page.
    writeFileBytes(path(u"sub/support.sh"_s), "#!/bin/sh\necho sub >> \"" + QFile::encodeName(record()) + "\"\n");
    QFile::setPermissions(path(u"sub/support.sh"_s), QFile::permissions(path(u"sub/support.sh"_s)) | QFile::ExeOwner);
    EXPECT_EQ(press(u"AdvGlowButton104"_s, 6).last(), u"xdg-open https://www.norva.example/support"_s);

    // the program of the program folder is started by its path, nothing opened
    const QString program = path(u"support.sh"_s);
    // The script records its number of arguments and its working folder. The expected line says 0
    // arguments and the program folder; pwd -P and canonicalPath both resolve symbolic links, so
    // the two paths can be compared.
    writeFileBytes(program, "#!/bin/sh\necho \"support $# $(pwd -P)\" >> \"" + QFile::encodeName(record()) + "\"\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    setInstall("WebLink3=https://www.norva.example/support\r\nRemoteSupportProgram=support.sh\r\n");
    EXPECT_EQ(press(u"AdvGlowButton104"_s, 7).last(), u"support 0 "_s + QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(box.shown().isEmpty());

    // without a portal address the operator is told, nothing is opened
    setInstall("");
    // Clicked directly and not through press, because no new line is expected. The count of 7 at
    // the end confirms that none was added.
    Hauptform->button(u"AdvGlowButton151"_s)->click();
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown()[0].text, GetTranslation(u"MAIN_MSGNOPORTAL"_s));
    EXPECT_EQ(calls().size(), 7);
}
