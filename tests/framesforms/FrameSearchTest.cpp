/*
 * Checks the frame search dialog against drill-hole XML files generated from small row tables. The
 * first group runs the dialog on a scratch program folder and covers the file lookup, the
 * cascading filters, the answer it leaves and broken files; the last test reaches it through the
 * order entry's button. Init::ProgramDir and Init::ActiveSupplier decide which file is read, and
 * Init::DataFilePath and Init::DataFileFound tell what was found. The answer to the caller is
 * Selected, which is emptied before a show and afterwards holds a frame name, CANCEL or the
 * untouched text.
 */
#include "BuiltTranslations.h"
#include "ControlStore.h"
#include "DbConnection.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "OrderEntry.h"
#include "StartupLists.h"
#include "TEingabemaske.h"
#include "TFassungssuche.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Empty when the variable is not set, and the screenshot then has its plain name.
QString suffix()
{
    return qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
}

// supplier, model, size, additional, name
using Row = std::array<const char *, 5>;

// Builds the file as text. Values go in unescaped, so a row must not contain markup characters.
// For the row named by misspeltFor the additional information goes into frameaditional behind an
// empty frameadditional, which makes the reader fall back to the second spelling. A row with an
// empty name gets no framename element at all.
QByteArray drillDatabase(const QList<Row> &rows, const char *misspeltFor = nullptr)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drillHolesDB>\n";
    for (const Row &r : rows) {
        xml += "<frame><framesupplier>" + QByteArray(r[0]) + "</framesupplier><framemodel>" + r[1]
               + "</framemodel><framesize>" + r[2] + "</framesize>";
        if (misspeltFor && qstrcmp(misspeltFor, r[4]) == 0)
            xml += "<frameadditional></frameadditional><frameaditional>" + QByteArray(r[3]) + "</frameaditional>";
        else
            xml += "<frameadditional>" + QByteArray(r[3]) + "</frameadditional>";
        if (*r[4])
            xml += "<framename>" + QByteArray(r[4]) + "</framename>";
        // Every frame has this one right-hand hole. The decimal comma matters: -20,5 must arrive
        // in the order entry as -20.5.
        xml += "<drillHoles side=\"RIGHT\"><hole><point><x>-20,5</x><y>5</y><z>1,4</z></point></hole></drillHoles>"
               "</frame>\n";
    }
    return xml + "</drillHolesDB>\n";
}

// The rows are chosen for their cases: Alpha A1 50 has a twin that differs in letter case, two
// Alpha frames share a model, the two Beta frames share a size, one Gamma frame has no name, and a
// named one stands after it in the file.
const QList<Row> Frames = {
    {"Alpha", "A1", "50", "Titan", "Alpha A1 50"}, {"Alpha", "A1", "52", "Gold", "Alpha A1 52"},
    {"Alpha", "A2", "52", "Titan", "Alpha A2 52"}, {"Beta", "B1", "48", "Titan", "Beta B1 48"},
    {"Beta", "B2", "48", "", "Beta B2 48"},        {"Gamma", "G1", "50", "", ""},
    {"alpha", "a1", "50", "", "lower alpha"},      {"Gamma", "G2", "51", "", "Gamma G2 51"},
};

// Creates the folder first, since the supplier folder does not exist in a fresh scratch directory.
// Opening for writing alone truncates an existing file, and the data is flushed when the file
// object goes out of scope.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Includes the empty entry that stands for no filter, so a box without choices gives a list of one
// empty text, not an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

QStringList resultsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Borrowed pointers into one dialog; they must be fetched again once the dialog has been replaced.
struct View
{
    QComboBox *supplier, *model, *size, *additional;
    QListWidget *results;
    QPushButton *ok, *cancel;
};

View viewOf(QWidget *d)
{
    auto combo = [d](const char *name) { return d->findChild<QComboBox *>(QString::fromLatin1(name)); };
    return {combo("FassungslieferantCB"),
            combo("FassungsmodellCB"),
            combo("FassungsgroesseCB"),
            combo("FassungszusatzCB"),
            d->findChild<QListWidget *>(u"Ergebnisse"_s),
            d->findChild<QPushButton *>(u"OK"_s),
            d->findChild<QPushButton *>(u"Abbruch"_s)};
}

// as the operator picks an item
void choose(QComboBox *box, const QString &text)
{
    // MatchFixedString alone ignores letter case, and the supplier list holds both Alpha and
    // alpha.
    const int index = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << text.toStdString();
    // Setting the index from code does not emit textActivated, which Qt sends for a user's choice,
    // so the signal is emitted by hand afterwards.
    box->setCurrentIndex(index);
    emit box->textActivated(text);
}

void selectResult(QListWidget *list, const QString &text)
{
    // Exactly one hit is required, so a frame listed twice fails here just as a missing one does.
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setCurrentItem(found.first());
}

// The dialog on a scratch program folder with a supplier folder.
class FrameSearchDialog : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<BuiltTranslations> texts;
    std::unique_ptr<TFassungssuche> dialog;
    QString savedDir, savedSupplier;

    void SetUp() override
    {
        savedDir = Init::ProgramDir;
        savedSupplier = Init::ActiveSupplier;
        // Both settings belong to the whole process; they are set before the dialog is built and
        // put back in TearDown.
        Init::ProgramDir = dir.path();
        Init::ActiveSupplier = u"NORVA"_s;
        texts = std::make_unique<BuiltTranslations>(u"DE"_s);
        dialog = std::make_unique<TFassungssuche>();
    }
    void TearDown() override
    {
        dialog.reset();
        texts.reset();
        Init::ProgramDir = savedDir;
        Init::ActiveSupplier = savedSupplier;
    }
    QString supplierFile() const { return dir.filePath(u"NORVA/drillholes.xml"_s); }
    QString programFile() const { return dir.filePath(u"drillholes.xml"_s); }
    View ui() const { return viewOf(dialog.get()); }
    // shows the dialog as the caller does: Selected emptied first
    void show()
    {
        dialog->Selected.clear();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), waitCeilingMs()));
    }
};

TEST_F(FrameSearchDialog, TheSupplierFolderIsLookedUpFirstThenTheProgramFolder)
{
    // Both files exist and name different suppliers, so the supplier list shows which one was
    // read.
    writeFile(programFile(), drillDatabase({{"Prog", "P1", "50", "", "program frame"}}));
    writeFile(supplierFile(), drillDatabase({{"Supp", "S1", "50", "", "supplier frame"}}));
    show();
    EXPECT_EQ(Init::DataFilePath, supplierFile());
    EXPECT_TRUE(Init::DataFileFound);
    EXPECT_EQ(itemsOf(ui().supplier), (QStringList{u""_s, u"Supp"_s}));

    dialog = std::make_unique<TFassungssuche>(); // a new program run
    QFile::remove(supplierFile());
    show();
    EXPECT_EQ(Init::DataFilePath, programFile());
    EXPECT_EQ(itemsOf(ui().supplier), (QStringList{u""_s, u"Prog"_s}));
}

TEST_F(FrameSearchDialog, FiltersCascadeAndMatchLetterForLetter)
{
    writeFile(programFile(), drillDatabase(Frames, "Alpha A1 52"));
    show();
    const View v = ui();
    // Sorted without regard to letter case: plain character order would put alpha behind Gamma.
    EXPECT_EQ(itemsOf(v.supplier), (QStringList{u""_s, u"Alpha"_s, u"alpha"_s, u"Beta"_s, u"Gamma"_s}));
    EXPECT_EQ(itemsOf(v.additional), (QStringList{u""_s, u"Gold"_s, u"Titan"_s}))
        << "the empty frameadditional gives way to frameaditional";
    EXPECT_TRUE(resultsOf(v.results).isEmpty()) << "nothing is searched before a filter is chosen";
    EXPECT_FALSE(itemsOf(v.model).contains(u"G1"_s)) << "the frame without a name offers nothing";

    choose(v.supplier, u"Alpha"_s);
    EXPECT_EQ(resultsOf(v.results), (QStringList{u"Alpha A1 50"_s, u"Alpha A1 52"_s, u"Alpha A2 52"_s}))
        << "letter case counts: the frame of \"alpha\" is not listed";
    EXPECT_EQ(itemsOf(v.model), (QStringList{u""_s, u"A1"_s, u"A2"_s}));
    EXPECT_EQ(itemsOf(v.supplier).size(), 5) << "a filter that is set keeps its whole list";

    choose(v.additional, u"Gold"_s);
    EXPECT_EQ(resultsOf(v.results), QStringList{u"Alpha A1 52"_s});
    // Model and size narrow nothing further here; they are filled so that the next change of
    // supplier has something to empty.
    choose(v.model, u"A1"_s);
    choose(v.size, u"52"_s);
    EXPECT_EQ(resultsOf(v.results), QStringList{u"Alpha A1 52"_s});

    // a new supplier empties model and size, the additional information stays
    choose(v.supplier, u"Beta"_s);
    EXPECT_EQ(v.model->currentText(), QString());
    EXPECT_EQ(v.size->currentText(), QString());
    EXPECT_EQ(v.additional->currentText(), u"Gold"_s);
    // Gold still applies, and neither Beta frame has it.
    EXPECT_TRUE(resultsOf(v.results).isEmpty());
    choose(v.additional, u""_s);
    EXPECT_EQ(resultsOf(v.results), (QStringList{u"Beta B1 48"_s, u"Beta B2 48"_s}));
    // Both Beta frames have size 48, which is offered once.
    EXPECT_EQ(itemsOf(v.size), (QStringList{u""_s, u"48"_s}));

    // the frames after the one without a name stay searchable
    choose(v.supplier, u"Gamma"_s);
    EXPECT_EQ(resultsOf(v.results), QStringList{u"Gamma G2 51"_s});
}

TEST_F(FrameSearchDialog, OkDoubleClickAndCancelSetSelectedAsTheCallerReadsIt)
{
    writeFile(programFile(), drillDatabase(Frames));
    show();
    View v = ui();
    choose(v.supplier, u"Beta"_s);
    // Two frames are listed at this point, but no row has been selected.
    QTest::mouseClick(v.ok, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Selected, QString()) << "OK without a chosen frame leaves what the caller put";

    show();
    v = ui();
    EXPECT_EQ(v.supplier->currentText(), u"Beta"_s) << "a later show keeps the filters and results";
    ASSERT_EQ(resultsOf(v.results).size(), 2);
    selectResult(v.results, u"Beta B2 48"_s);
    QTest::mouseClick(v.ok, Qt::LeftButton);
    EXPECT_EQ(dialog->Selected, u"Beta B2 48"_s);

    show();
    v = ui();
    const QListWidgetItem *item = v.results->findItems(u"Beta B1 48"_s, Qt::MatchExactly).value(0);
    ASSERT_TRUE(item);
    // visualItemRect gives viewport coordinates, so the clicks must go to the viewport and not to
    // the list widget itself.
    const QRect rect = v.results->visualItemRect(item);
    QTest::mouseClick(v.results->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(v.results->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(dialog->Selected, u"Beta B1 48"_s);
    EXPECT_FALSE(dialog->isVisible());

    show();
    // A selected frame must not win over the cancel button; the caller tells the two outcomes
    // apart by the text in Selected.
    selectResult(ui().results, u"Beta B2 48"_s);
    QTest::mouseClick(ui().cancel, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->Selected, u"CANCEL"_s);
}

TEST_F(FrameSearchDialog, AnUnreadableFileLeavesTheSearchEmptyAndTheNextShowTriesAgain)
{
    // The first is no XML at all. The second is well formed and even holds a named frame, but its
    // root is frames instead of drillHolesDB.
    const QByteArray bad[] = {"this is no XML", "<frames><frame><framename>X</framename></frame></frames>"};
    for (const QByteArray &data : bad) {
        dialog = std::make_unique<TFassungssuche>();
        writeFile(programFile(), data);
        show();
        EXPECT_EQ(itemsOf(ui().supplier), QStringList{QString()}) << data.constData();
        EXPECT_EQ(itemsOf(ui().additional), QStringList{QString()}) << data.constData();
        dialog->hide();
        // The same dialog now meets a good file: four suppliers and the empty entry make five.
        writeFile(programFile(), drillDatabase(Frames));
        show();
        EXPECT_EQ(itemsOf(ui().supplier).size(), 5) << data.constData();
        dialog->hide();
    }
    dialog = std::make_unique<TFassungssuche>();
    // No supplier file was written in this test, so now neither folder has one.
    QFile::remove(programFile());
    show();
    EXPECT_FALSE(Init::DataFileFound);
    EXPECT_EQ(itemsOf(ui().model), QStringList{QString()});
}

// The order entry's frame search button in the program's forms: the frame
// chosen goes into the drill-hole frame list and its drill points are read.
class FrameSearchInProgram : public FormsFixture
{
};

// Two modal dialogs are nested here. The outer callback runs inside StartEdit, and each click on
// the search button blocks in turn until an inner callback, registered before the click, has
// closed the search.
TEST_F(FrameSearchInProgram, TheSearchButtonShowsTheDialogAndTheChosenFrameLoadsItsHoles)
{
    writeFile(dir.filePath(Init::ActiveSupplier + u"/drillholes.xml"_s), drillDatabase(Frames));
    DbConnection &orders = Hauptform->ASQLite3DB1();
    // Takes the lowest-numbered order with status O that is no GOODS order and has no SF6ID.
    // COALESCE turns NULL into an empty text, as a comparison with NULL would drop the row.
    QSqlQuery query = orders.exec(u"SELECT AUFTNR FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
                                  "AND COALESCE(SF6ID, '') = '' AND STATUS = 'O' ORDER BY AUFTNR"_s);
    ASSERT_TRUE(query.next());
    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = query.value(0).toInt();
    // Ends the statement before the order is opened on the same connection.
    query.finish();
    s.QAuftrag.open(orders);
    ControlStore &c = Eingabemaske->entry().controls();
    QString shownCaption, listed, holeX;
    QStringList cancelledFrom;
    whenModal(Eingabemaske, [&] {
        auto *button = qobject_cast<QAbstractButton *>(Eingabemaske->control(u"SucheFassung"_s));
        ASSERT_TRUE(button);
        // a drilled frame
        c.setText(u"FrameMaterial"_s, GetTranslation(u"INPUT_CB0101"_s));
        c.run(u"FrameMaterialChange"_s);
        EXPECT_TRUE(button->isEnabled());
        whenModal(Fassungssuche, [&] {
            const View v = viewOf(Fassungssuche);
            shownCaption = Fassungssuche->windowTitle();
            choose(v.supplier, u"Alpha"_s);
            choose(v.model, u"A2"_s);
            selectResult(v.results, u"Alpha A2 52"_s);
            EXPECT_TRUE(waitShownOnScreen(Fassungssuche));
            EXPECT_TRUE(saveScreenshot(Fassungssuche, artifactPath(u"frame-search"_s + suffix() + u".png"_s)));
            QTest::mouseClick(v.ok, Qt::LeftButton);
        });
        button->click();
        // Read straight after the click: by then the chosen name is in the list field and its hole
        // has been loaded.
        listed = c.text(u"Fassungsliste"_s);
        holeX = c.text(u"DP1_R_X"_s);
        // cancelling leaves the list as it is
        whenModal(Fassungssuche, [&] { QTest::mouseClick(viewOf(Fassungssuche).cancel, Qt::LeftButton); });
        button->click();
        cancelledFrom.append(c.text(u"Fassungsliste"_s));
        // Closes the order entry, which lets StartEdit return.
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();
    EXPECT_EQ(shownCaption, u"Fassungssuche"_s);
    EXPECT_EQ(listed, u"Alpha A2 52"_s);
    EXPECT_DOUBLE_EQ(holeX.trimmed().toDouble(), -20.5);
    EXPECT_EQ(cancelledFrom, QStringList{u"Alpha A2 52"_s});
}

} // namespace
