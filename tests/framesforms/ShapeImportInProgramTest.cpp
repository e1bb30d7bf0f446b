// The shape-file import of the program's order entry, as CreateForms makes
// it: the frame page's import button, the file dialog and the job list.

#include "ControlStore.h"
#include "FakeMessageBox.h"
#include "FormInventory.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TImportShapeFile.h"
#include "TShapeDB.h"
#include "FrameStore.h"
#include "Init.h"
#include "ShapeFileImport.h"
#include "ShapeFileWriter.h"
#include "TestSupport.h"
#include "Helpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QGuiApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Polar form of an ellipse with half axes 25 and 20, measured from its centre. At 0 degrees it
// gives 500 / 20 = 25, at 90 degrees 500 / 25 = 20, which is where the boxing sizes 50 and 40
// expected by the tests come from.
double ellipseRadius(double degrees)
{
    const double t = degrees * std::numbers::pi / 180.0;
    return 25.0 * 20.0 / std::hypot(20.0 * std::cos(t), 25.0 * std::sin(t));
}

// One side of a 50 by 40 ellipse in ASCII radii, a hole on each side, frame
// type 3 and edge type 2.
QByteArray omaFile()
{
    // TRCFMT announces 360 radii, so the loop has to deliver exactly that many: 36 lines of ten,
    // one radius per degree.
    QByteArray text = "REQ=FIL\r\nJOB=1\r\nDBL=17.00\r\nFTYP=3\r\nETYP=2\r\nTRCFMT=1;360;E;R;F\r\n";
    for (int i = 0; i < 360; i += 10) {
        QByteArray line = "R=";
        // Radii are whole hundredths, so 25 is written as 2500. The semicolon goes in front of
        // every value but the first of a line, which leaves no empty value at the line's end.
        for (int k = i; k < i + 10; ++k)
            line += (k > i ? ";" : "") + QByteArray::number(std::lround(ellipseRadius(k) * 100));
        text += line + "\r\n";
    }
    // The x of the right hole, 12.50, is the value the order entry has to show in DP1_R_X after
    // the import.
    return text + "DRILLE=R;C;12.50;3.00;2.20;14.00;4.50\r\nDRILLE=L;C;-12.50;3.00;2.20\r\n";
}

// Two jobs in one text. J-1 carries the whole ellipse as a hex string, J-2 a pattern of three
// digits that does not divide into whole bytes and so has to be refused.
QString jobFile()
{
    int previous = int(std::lround(ellipseRadius(0) * 100));
    // The first radius is absolute and takes four digits: 2500 becomes 09C4. What follows are
    // differences to the radius before.
    QString hex = u"%1"_s.arg(previous, 4, 16, QChar(u'0')).toUpper();
    for (int i = 1; i < 1000; ++i) {
        // 1000 points at 0.36 degrees make one full turn; the point at 360 degrees is left out
        // because it would repeat the first.
        const int r = int(std::lround(ellipseRadius(0.36 * i) * 100));
        // Two digits hold the low byte of the difference, so a fall by 1 is written as FF. This
        // works only while neighbouring radii differ by less than 128 hundredths, which a curve
        // this smooth keeps to easily.
        hex += u"%1"_s.arg((r - previous) & 0xFF, 2, 16, QChar(u'0')).toUpper();
        previous = r;
    }
    return u"ORDCPYID=1;ORDNUMBER=J-1;PATTERN=%1;DBL=19;OFLD:1=Miller\r\n"
           "ORDCPYID=2;ORDNUMBER=J-2;PATTERN=0A0;DBL=19\r\n"_s.arg(hex);
}

// Runs an import through the program's own forms and keeps what the order entry held afterwards.
// The values are copied while the order entry is still open, so the tests can check them once it
// has closed.
class ShapeImportInProgram : public FormsFixture
{
protected:
    // Returns the full path in the test's folder. EXPECT is used because ASSERT cannot leave a
    // function that returns a value; the file is closed before the caller gets the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // Presses the order entry's import button while the order entry is open;
    // step runs in the import dialog.
    void importFromOrderEntry(const std::function<void()> &step, const QString &screenshot = {})
    {
        // The handler has to be set up before NeuEingabemaske is called at the end, because that
        // call returns only after the order entry has been closed from in here.
        whenModal(Eingabemaske, [&] {
            Eingabemaske->entry().controls().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
            auto *import = qobject_cast<QPushButton *>(Eingabemaske->control(u"ImportShape"_s));
            // The cast gives null both for a missing control and for one of another type. The
            // order entry is closed before leaving, otherwise the test would wait in it without
            // end.
            if (!import) {
                ADD_FAILURE() << "no import button";
                Eingabemaske->done(QDialog::Rejected);
                return;
            }
            // Set up before the click for the same reason: click() comes back only when step has
            // got the import dialog closed, so the lines after it see the finished import.
            whenModal(ImportShapeFile, step);
            import->click();
            EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
            if (!screenshot.isEmpty()) {
                EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"%1%2.png"_s.arg(
                                                             screenshot, qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
            }
            taken = Eingabemaske->entry().state().CurrentOmaRecord;
            mark = Eingabemaske->entry().state().Fassungsname;
            boxA = Eingabemaske->entry().state().Boxing_A;
            boxB = Eingabemaske->entry().state().Boxing_B;
            bridge = Eingabemaske->entry().state().Boxing_Steg;
            material = Eingabemaske->entry().controls().text(u"FrameMaterial"_s);
            holeX = Eingabemaske->entry().controls().text(u"DP1_R_X"_s);
            // Rejected ends the order entry without accepting the order; the results are already
            // in the members.
            Eingabemaske->done(QDialog::Rejected);
        });
        Eingabemaske->NeuEingabemaske(false, false);
    }

    // Filled by importFromOrderEntry; they stay empty or zero if its handler gave up early.
    QString taken, mark, material, holeX;
    double boxA = 0, boxB = 0, bridge = 0;
};

// Takes the longest way: three dialogs are nested, the order entry, the import dialog and the file
// dialog, and each handler is set up before the click that opens the next.
TEST_F(ShapeImportInProgram, AnOmaFileChosenInTheFileDialogGivesTheOrderItsShapeHolesAndMaterial)
{
    ASSERT_TRUE(ImportShapeFile);
    // the non-native file dialog answers its accept only in a real window
    // system; the xvfb run of this suite covers it
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "the file dialog needs a window system";
    const QString oma = writeFile(u"frame.oma"_s, omaFile());
    importFromOrderEntry([&] {
        QFileDialog *files = ImportShapeFile->FileOpenDialog1();
        whenModal(files, [&] {
            files->selectFile(oma);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(files, "accept");
        });
        QTest::mouseClick(ImportShapeFile->findChild<QPushButton *>(u"BtImportShape"_s), Qt::LeftButton);
    }, u"orderentry-imported-oma-shape"_s);
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_EQ(mark, u"FromImported"_s);
    // Twice the radius of 25 at 0 and 180 degrees.
    EXPECT_NEAR(boxA, 50.0, 0.05);
    EXPECT_EQ(material, Eingabemaske->entry().tr(u"INPUT_CB0101"_s)) << "holes make it a drilled frame";
    EXPECT_EQ(holeX.trimmed(), u"12.50"_s);
    EXPECT_TRUE(box.shown().isEmpty());
}

// Tries the bad job first and the good one afterwards in the same dialog, so it also shows that a
// refusal leaves the dialog usable.
TEST_F(ShapeImportInProgram, AJobOfAJobFileIsTakenByDoubleClickAndABadOneIsRefused)
{
    const QString dat = writeFile(u"jobs.DAT"_s, jobFile().toLatin1());
    QStringList lines;
    importFromOrderEntry([&] {
        auto *list = ImportShapeFile->findChild<QListWidget *>(u"ShapeListBox"_s);
        ImportShapeFile->ImportFile(dat);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        EXPECT_TRUE(waitShownOnScreen(ImportShapeFile));
        EXPECT_TRUE(saveScreenshot(ImportShapeFile, artifactPath(u"import-shape-file-jobs%1.png"_s.arg(
                                                        qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        // the job whose radius string is odd: a message, the dialog stays
        list->setCurrentRow(1);
        // The signal is emitted directly, so no mouse position has to be worked out. The refusal
        // must leave both the dialog open and its Result empty.
        emit list->itemDoubleClicked(list->item(1));
        EXPECT_TRUE(ImportShapeFile->isVisible());
        EXPECT_TRUE(ImportShapeFile->Result.ShapeDataOMA.isEmpty());
        list->setCurrentRow(0);
        // The good job ends the dialog, which lets the click in importFromOrderEntry return.
        emit list->itemDoubleClicked(list->item(0));
    }, u"orderentry-imported-job-shape"_s);
    // The lines were collected before the double clicks: a bad job is listed like a good one and
    // refused only when taken. The commas stand even where a job has no OFLD entry.
    EXPECT_EQ(lines, QStringList({ u"J-1 | Miller,,,,,,,"_s, u"J-2 | ,,,,,,,"_s }));
    // Exactly one message, so the good job must not have caused another.
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_TRUE(box.shown().first().text.contains(u"J-2"_s));
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_NEAR(boxA, 50.0, 0.1);
}

// A lab program's order tables, written as dBASE files by another writer:
// choosing either table lists one line per order that has a shape and a
// header, and the order taken gives the order entry its shape.
TEST_F(ShapeImportInProgram, AnOrderOfTheLabProgramsDbfTablesIsTakenByDoubleClick)
{
    // Each record tests one rule of the list; only A100 passes them all. Deleted records are given
    // by index from 0, so 3 means A300.
    QJsonObject shapes{{"name"_L1, u"order_shape.dbf"_s},
        {"fields"_L1, QJsonArray{QJsonArray{u"ORDNUMB"_s, u"C"_s, 20, 0}, QJsonArray{u"FORM"_s, u"C"_s, 254, 0},
                          QJsonArray{u"DBL"_s, u"N"_s, 6, 2}}},
        {"records"_L1,
            QJsonArray{QJsonArray{u"A100"_s, u"ellipse:24:19:110"_s, 17},
                QJsonArray{u"A200"_s, u"40XXXXXXXXXX09C4"_s, 18}, // no shape: FORM does not begin with 50
                QJsonArray{u"A100"_s, u"ellipse:26:17:115"_s, 19.5}, // the same order later: this one counts
                QJsonArray{u"A300"_s, u"ellipse:25:20:100"_s, 18}, // marked deleted
                QJsonArray{u"A400"_s, u"ellipse:25:20:100"_s, 16}}}, // no header
        {"deleted"_L1, QJsonArray{3}}};
    // The key is written a100 here and A100 in the shape table, so the two must be matched without
    // regard to case. A200 and A300 have headers and must still be missing from the list.
    QJsonObject headers{{"name"_L1, u"order_header.dbf"_s},
        {"fields"_L1, QJsonArray{QJsonArray{u"ORDNUMB"_s, u"C"_s, 20, 0}, QJsonArray{u"REFERENCE"_s, u"C"_s, 40, 0},
                          QJsonArray{u"ENTRYDATE"_s, u"D"_s, 8, 0}}},
        {"records"_L1,
            QJsonArray{QJsonArray{u"a100"_s, u"Müller"_s, u"20240131"_s}, QJsonArray{u"A200"_s, u"Jones"_s, u"20240201"_s},
                QJsonArray{u"A300"_s, u"Deleted"_s, u"20240202"_s}}}};
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"lab"_s));
    ASSERT_TRUE(WriteDbfTables(path(u"lab"_s), {{"tables"_L1, QJsonArray{shapes, headers}}}));
    QStringList lines;
    importFromOrderEntry([&] {
        auto *list = ImportShapeFile->findChild<QListWidget *>(u"ShapeListBox"_s);
        // Only the header table is named; the shape table has to be found beside it in the same
        // folder.
        ImportShapeFile->ImportFile(path(u"lab/order_header.dbf"_s));
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        EXPECT_TRUE(waitShownOnScreen(ImportShapeFile));
        EXPECT_TRUE(saveScreenshot(ImportShapeFile, artifactPath(u"import-shape-file-dbf%1.png"_s.arg(
                                                        qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        // With an empty list there is no item to take. Rejecting ends the dialog, and the checks
        // below report the failure.
        if (list->count() < 1) {
            ImportShapeFile->reject();
            return;
        }
        list->setCurrentRow(0);
        emit list->itemDoubleClicked(list->item(0));
    }, u"orderentry-imported-dbf-shape"_s);
    // The order number is shown as the header spells it, and 20240131 turns into 31.01.2024.
    EXPECT_EQ(lines, QStringList{u"a100 | Müller (31.01.2024)"_s});
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_EQ(mark, u"FromImported"_s);
    // Half axes 26 and 17 give 52 and 34. Had the earlier A100 record been taken, the sizes would
    // be 48 and 38 and the bridge 17.
    EXPECT_NEAR(boxA, 52.0, 0.1);
    EXPECT_NEAR(boxB, 34.0, 0.1);
    EXPECT_DOUBLE_EQ(bridge, 19.5);
}

// ImportFile reports the file by name and leaves the dialog open, so the handler has to reject it
// itself.
TEST_F(ShapeImportInProgram, AFileOfUnknownKindIsReportedAndNothingIsTaken)
{
    const QString other = writeFile(u"frame.xml"_s, "<FrameDB/>");
    importFromOrderEntry([&] {
        ImportShapeFile->ImportFile(other);
        EXPECT_TRUE(ImportShapeFile->isVisible());
        ImportShapeFile->reject();
    });
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_TRUE(box.shown().first().text.contains(u"frame.xml"_s));
    EXPECT_NE(mark, u"FromImported"_s);
}

// Does not use importFromOrderEntry, because another button and another dialog are involved; the
// nesting of the handlers is the same.
TEST_F(ShapeImportInProgram, AStandardShapeIsChosenDrawnAndTakenOverIntoTheOrder)
{
    ASSERT_TRUE(ShapeDB);
    // The job reader serves here to turn the ellipse into the form in which a frame's shape is
    // stored.
    ShapeJobList jobs = ReadShapeJobText(jobFile());
    const QString storage = ShapeFromJob(jobs, u"J-1"_s).ShapeDataOMA;
    {
        // The block ends the writer's life before the order entry opens and the stored frames are
        // read.
        FrameStore writer(Init::ProgramDir + u'/' + Init::ConfigName + u"/FrameDB_SUP.xml"_s, path(u"none.xml"_s));
        // Two entries that differ only in their material, yet the list is expected to show a
        // single line.
        for (const char *material : { "Metall", "CALC" }) {
            FrameItem item;
            item.framename = u"Oval"_s;
            item.framemodel = u"M"_s;
            item.framematerial = QString::fromLatin1(material);
            item.binaries = storage;
            item.boxingA = u"50.00"_s;
            item.boxingB = u"40.00"_s;
            item.steg = u"18.00"_s;
            ASSERT_TRUE(writer.append(item));
        }
    }
    QStringList lines;
    int drawn = 0;
    // These locals hide the fixture's boxA, so the handler and the check at the end both use the
    // local one.
    double boxA = 0, steg = 0;
    whenModal(Eingabemaske, [&] {
        Eingabemaske->entry().controls().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        auto *standard = qobject_cast<QPushButton *>(Eingabemaske->control(u"LadenStandard"_s));
        if (!standard) {
            ADD_FAILURE() << "no standard-shape button";
            Eingabemaske->done(QDialog::Rejected);
            return;
        }
        whenModal(ShapeDB, [&] {
            auto *list = ShapeDB->findChild<QListWidget *>(u"ListBox1"_s);
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            if (list->count() > 0) {
                list->setCurrentRow(0);
                // setCurrentRow does not emit itemClicked, so the click is signalled separately,
                // before the drawing is read.
                emit list->itemClicked(list->item(0));
            }
            const QImage &image = ShapeDB->drawing();
            // Counts dark pixels: each comparison adds 1 or 0. An empty drawing would stay below
            // the limit checked at the end.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qGray(image.pixel(x, y)) < 128;
            EXPECT_TRUE(waitShownOnScreen(ShapeDB));
            EXPECT_TRUE(saveScreenshot(ShapeDB, artifactPath(u"standard-shapes%1.png"_s.arg(
                                                    qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
            QTest::mouseClick(ShapeDB->findChild<QPushButton *>(u"Uebernehmen"_s), Qt::LeftButton);
        });
        standard->click();
        boxA = Eingabemaske->entry().state().Boxing_A;
        steg = StrToFloatSafe(Eingabemaske->entry().controls().text(u"Edit3"_s));
        mark = Eingabemaske->entry().state().Fassungsname;
        Eingabemaske->done(QDialog::Rejected);
    });
    Eingabemaske->NeuEingabemaske(false, false);
    EXPECT_EQ(lines, QStringList({ u"Oval | M |  | 00001"_s }));
    EXPECT_GT(drawn, 400) << "both sides drawn";
    EXPECT_EQ(mark, u"FromStandardShape"_s);
    EXPECT_NEAR(boxA, 50.0, 0.2);
}

} // namespace
