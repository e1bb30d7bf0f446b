/*
 * Runs the text order import and the b2b XML import inside the whole program and checks what each
 * leaves behind: memo lines, database rows, renamed input files and the end code. Every test puts
 * its input into a temporary inbox, then clicks a main window button or calls exec(), which blocks
 * until the dialog closes. Whatever has to happen while the dialog is open is therefore handed to
 * whenModal beforehand. An input file's new suffix, .done or .error, shows how its import ended.
 */
#include "Cp1252.h"
#include "DbConnection.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "MainWindowFixture.h"
#include "TImportOrder.h"
#include "Tb2bimport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The condition is appended as it stands, so it must begin with a blank. A failed query gives -1,
// which keeps it apart from an empty table.
int orderCount(const QString &where = QString())
{
    QSqlQuery query = Hauptform->ASQLite3DB1().exec(u"SELECT COUNT(*) FROM AUFTRAEGE"_s + where);
    return query.next() ? query.value(0).toInt() : -1;
}

QStringList memoLines(QWidget *dialog)
{
    QStringList lines;
    // Splitting an empty memo still yields one empty string, so first() and last() have an element
    // to return. A line shorter than 24 characters becomes empty.
    for (const QString &line : dialog->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText().split(u'\n'))
        lines.append(line.mid(24)); // after the time stamp and its blank
    return lines;
}

QString screenshotName(const QString &base)
{
    // With the variable unset the suffix is empty and the name is just base plus .png.
    return artifactPath(base + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
}

class ImportDialogsInTheProgram : public FormsFixture
{
protected:
    QTemporaryDir inbox;

    void prepareFolder() override
    {
        // the data import's button is shown for this customer
        setIni(u"KundenNr"_s, u"4600"_s, u"NORVA"_s);
        setIni(u"AUTOXMLDIR"_s, inbox.filePath(u"*.xml"_s));
        setIni(u"AUTOXMLSEC"_s, u"0"_s);
    }
};

// "Datenimport": a text file chosen in the file dialog, its lines in the
// memo, the rows in the list.
TEST_F(ImportDialogsInTheProgram, TextImportFromTheDataImportButton)
{
    const QString path = inbox.filePath(u"Aufträge 1.txt"_s);
    // A record has fixed columns: every replace below puts in exactly as many characters as it
    // takes out, so the later fields keep their positions. The name, for instance, must stay at
    // 130 to 135.
    QString good = QString(156, u' ');
    good.replace(0, 6, u"T1    "_s).replace(6, 12, u"EV1500000000"_s).replace(18, 2, u"65"_s);
    good.replace(130, 6, u"Jürgen"_s);
    QString bad = good;
    // Only the first half of the twelve-character code changes, giving XX9999000000. The two
    // records thus differ just in number and code, and the code alone accounts for the BAD line.
    bad.replace(0, 6, u"T2    "_s).replace(6, 6, u"XX9999"_s);
    // Cp1252 stores the ü as one byte. In UTF-8 it would take two and push the rest of the record
    // one column on.
    writeFileBytes(path, Cp1252::encode(good + u"\r\n"_s + bad + u"\r\n"_s));
    const int before = orderCount();
    ImportOrder->chooseFile = [&](QWidget *) { return path; };
    QToolButton *button = Hauptform->button(u"AdvGlowButton121"_s);
    ASSERT_TRUE(button && button->isEnabled());
    bool ran = false;
    // Without the ran flag, a dialog that never opened would skip all the expectations in here
    // unnoticed.
    whenModal(ImportOrder, [&] {
        ImportOrder->findChild<QPushButton *>(u"BTOpenFile"_s)->click();
        EXPECT_EQ(ImportOrder->findChild<QLineEdit *>(u"EdFilename"_s)->text(), path);
        EXPECT_EQ(memoLines(ImportOrder),
                  (QStringList{u"Importing Order T1 Jürgen : OK"_s, u"Importing Order T2 Jürgen : BAD"_s}));
        EXPECT_TRUE(waitShownOnScreen(ImportOrder));
        EXPECT_TRUE(saveScreenshot(ImportOrder, screenshotName(u"TImportOrder-after-run"_s)));
        ran = true;
        ImportOrder->accept();
    });
    button->click();
    EXPECT_TRUE(ran);
    EXPECT_EQ(orderCount(), before + 1);
    // The row holds T1 without the padding of its six-character field, and the first six of the
    // twelve code characters.
    EXPECT_EQ(orderCount(u" WHERE KOMMNR = 'T1' AND RGLASCODE = 'EV1500'"_s), 1);
    EXPECT_TRUE(QFile::exists(path + u".done"_s));
}

// The import button in mode 0: the run starts after the dialog is shown
// and the dialog waits for "Schliessen".
TEST_F(ImportDialogsInTheProgram, XmlImportFromTheImportButtonWaitsForClose)
{
    // Header and items are both there but empty: the memo reports no orders, yet the file is
    // expected to end as .done. The documents lacking one of the two in the later tests end as
    // .error.
    writeFileBytes(inbox.filePath(u"Kunde Müller.xml"_s),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b2bRezod><header/><items/></b2bRezod>");
    // Cut off inside the header, so the XML is not well-formed and the file ends as .error.
    writeFileBytes(inbox.filePath(u"kaputt.xml"_s), "<b2bRezod><header>");
    auto *importButton = Hauptform->findChild<QPushButton *>(u"BTXMLImport"_s);
    ASSERT_TRUE(importButton);
    bool ran = false;
    whenModal(b2bimport, [&] {
        auto *close = b2bimport->findChild<QPushButton *>(u"BitBtn2"_s);
        // The close button is enabled once the run is over. Reading the memo earlier could miss
        // its last lines.
        EXPECT_TRUE(QTest::qWaitFor([&] { return close->isEnabled(); }, waitCeilingMs()));
        const QStringList memo = memoLines(b2bimport);
        EXPECT_EQ(memo.first(), u"Starting import (Manuell / Klick Button)."_s);
        EXPECT_TRUE(memo.contains(u"Error : no orders"_s));
        EXPECT_EQ(memo.last(), u"Import done."_s);
        EXPECT_TRUE(waitShownOnScreen(b2bimport));
        EXPECT_TRUE(saveScreenshot(b2bimport, screenshotName(u"Tb2bimport-after-run"_s)));
        ran = true;
        close->click();
    });
    importButton->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QFile::exists(inbox.filePath(u"Kunde Müller.xml.done"_s)));
    EXPECT_TRUE(QFile::exists(inbox.filePath(u"kaputt.xml.error"_s)));
    // One broken file is enough to set the mark for the whole run, even though the other file
    // ended as .done.
    EXPECT_TRUE(b2bimport->lastResult().failureMark);
}

// Modes 2 and 1 (outside the integration) close the dialog by themselves
// when no file matched; mode 2 stays open after a file without order.
TEST_F(ImportDialogsInTheProgram, TimerAndCommandLineRunsCloseThemselvesWithoutFiles)
{
    struct Case
    {
        int modus;
        QStringList arguments;
        bool closesItself;
    };
    // This extension keeps the file outside the *.xml mask of AUTOXMLDIR and outside *.none, so
    // the third case alone picks it up.
    writeFileBytes(inbox.filePath(u"leer.b2b"_s), "<b2bRezod><header/></b2bRezod>");
    const Case cases[] = {
        {2, {}, true},
        {1, {inbox.filePath(u"*.none"_s)}, true},
        {1, {inbox.filePath(u"*.b2b"_s)}, false}, // a file: the operator closes
    };
    for (const Case &c : cases) {
        // The same dialog object serves all cases, so both values are set anew each time;
        // otherwise the previous case's arguments would still apply.
        b2bimport->Modus = c.modus;
        b2bimport->arguments = c.arguments;
        bool waited = false;
        // past the ceiling a dialog that should have closed itself is closed, and the case fails
        QTimer ceiling;
        ceiling.setSingleShot(true);
        QObject::connect(&ceiling, &QTimer::timeout, b2bimport, [&] { b2bimport->reject(); });
        if (!c.closesItself) {
            whenModal(b2bimport, [&] {
                auto *close = b2bimport->findChild<QPushButton *>(u"BitBtn2"_s);
                EXPECT_TRUE(QTest::qWaitFor([&] { return close->isEnabled(); }, waitCeilingMs()));
                waited = true;
                close->click();
            });
        } else {
            ceiling.start(waitCeilingMs());
        }
        b2bimport->exec();
        // A single-shot timer that has fired is no longer active. Still active after exec()
        // therefore means that the dialog closed before the ceiling and not through reject().
        EXPECT_TRUE(c.closesItself ? ceiling.isActive() : waited) << c.modus;
        EXPECT_EQ(memoLines(b2bimport).last(), u"Import done."_s) << c.modus;
    }
    EXPECT_TRUE(QFile::exists(inbox.filePath(u"leer.b2b.error"_s)));
}

// The integration mode: the box "Import done.", the result file in the
// working folder, the program's end with the code.
TEST_F(ImportDialogsInTheProgram, IntegrationModeWritesTheResultAndEndsTheProgram)
{
    setIni(u"B2BIMPORTMODE"_s, u"KAVU"_s);
    QTemporaryDir caller;
    const QString before = QDir::currentPath();
    // The result file goes to the current folder, so the test moves into one of its own. It moves
    // back before the assertions, since a failing ASSERT leaves the test at once.
    ASSERT_TRUE(QDir::setCurrent(caller.path()));
    writeFileBytes(inbox.filePath(u"ohne Kopf.b2b"_s), "<b2bRezod><items/></b2bRezod>");
    std::optional<int> exitCode;
    // Recording the code here keeps the test process running. The optional tells a call with 0
    // from no call at all.
    b2bimport->endProgram = [&](int code) { exitCode = code; };
    // The mask is in capitals while the file ends in .b2b, so this also checks that matching
    // ignores case.
    b2bimport->arguments = {inbox.filePath(u"*.B2B"_s)};
    b2bimport->Modus = 1;
    b2bimport->exec();
    QDir::setCurrent(before);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 404);
    ASSERT_FALSE(box.shown().isEmpty());
    EXPECT_EQ(box.shown().last().text, u"Import done."_s);
    EXPECT_TRUE(box.shown().last().caption.isEmpty());
    EXPECT_EQ(readFileBytes(caller.filePath(u"ClientSend.Res"_s)), QByteArray("404\r\n"));
    EXPECT_TRUE(QFile::exists(inbox.filePath(u"ohne Kopf.b2b.error"_s)));
    EXPECT_TRUE(logLines().contains(u"Closing ZK4 Connect (404)"_s));
}

} // namespace
