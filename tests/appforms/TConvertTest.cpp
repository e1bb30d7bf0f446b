/*
 * Runs the conversion dialog on small DBF files written by each test and checks what the operator
 * is left with. One test starts the run through the timer inside a modal exec() and follows it to
 * the automatic close; the other clicks the button on a shown dialog and stops at a bad record.
 * Controls are looked up by object name, so a renamed control fails here. Both tests save a
 * picture of the dialog's final state.
 */
#include "TConvert.h"
#include "ConversionFixture.h"
#include "FakeMessageBox.h"
#include "TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// All values are text, so a test can put a sphere that is no number into an otherwise valid
// record.
QVariantMap order(int number, const QString &sphere = u"-1.00"_s)
{
    return { { u"AUFTNR"_s, QString::number(number) }, { u"RSPHAERE"_s, sphere }, { u"STATUS"_s, u"O"_s } };
}

template <typename T> T *control(const QWidget &form, const QString &name)
{
    // findChild matches name and class together, so a control of another class under the same name
    // counts as missing.
    T *found = form.findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QStringList memoLines(const QWidget &form)
{
    return control<QPlainTextEdit>(form, u"Memo1"_s)->toPlainText().split(u'\n');
}

} // namespace

TEST_F(ConversionTest, TheDialogRunsOnItsTimerAndClosesAtTheEnd)
{
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2), order(3) }));
    writeDbfFixture(brandFile(u"GLHEAD.DBF"_s), { { { u"VERSION"_s, 'C', 2 } }, { { u"04"_s } } });

    TConvert dialog;
    EXPECT_EQ(dialog.objectName(), u"TConvert"_s);
    EXPECT_EQ(dialog.Timer1->objectName(), u"Timer1"_s);
    EXPECT_EQ(dialog.Timer1->interval(), 1000);
    EXPECT_FALSE(dialog.Timer1->isActive()) << "the caller enables it";
    EXPECT_EQ(control<QProgressBar>(dialog, u"ProgressBar2"_s)->maximum(), 38);
    EXPECT_TRUE(control<QLabel>(dialog, u"Label001"_s)->font().bold());

    // Shown as the main window does: timer on, modal. A shorter interval
    // spares the test the second of waiting.
    dialog.Timer1->setInterval(1);
    dialog.Timer1->start();
    // exec() blocks until the dialog closes, so the checks on the open dialog are queued first and
    // run from its event loop.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(control<QPushButton>(dialog, u"Button1"_s)->isVisible());
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);

    EXPECT_FALSE(dialog.isVisible()) << "closed at the end of the run";
    EXPECT_FALSE(dialog.Timer1->isActive());
    EXPECT_EQ(dialog.windowTitle(), u"Datenkonvertierung"_s);
    EXPECT_EQ(control<QLabel>(dialog, u"Label001"_s)->text(), text(u"CONVERT_LBL001"_s));
    EXPECT_EQ(control<QProgressBar>(dialog, u"ProgressBar2"_s)->value(), 38);
    EXPECT_EQ(control<QProgressBar>(dialog, u"ProgressBar1"_s)->value(), 1) << "the last file had one row";

    const QStringList lines = memoLines(dialog);
    static const QRegularExpression stamped(u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "_s);
    for (const QString &line : lines)
        EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines.first().endsWith(u" "_s + text(u"CONVERT_MSG01"_s)));
    EXPECT_TRUE(lines.last().endsWith(u" "_s + text(u"CONVERT_MSG08"_s)));
    // One such line for each file read, here AUFTRAG.DBF and GLHEAD.DBF.
    EXPECT_EQ(lines.filter(text(u"CONVERT_MSG07"_s)).size(), 2);
    EXPECT_EQ(orderNumbers(u"AUFTRAEGE"_s), (QList<qint64> { 1, 2, 3 }));

    const QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(artifactPath(u"convert-dialog-end.png"_s)));
}

TEST_F(ConversionTest, AStoppedRunKeepsTheDialogOpenWithItsLog)
{
    writeDbfFixture(programFile(u"AUFTRAG.DBF"_s), orderTable({ order(1), order(2), order(3, u"ab"_s) }));
    // Set up before the click, because the run and its message are over by the time click()
    // returns.
    FakeMessageBox box;

    TConvert dialog;
    dialog.show();
    control<QPushButton>(dialog, u"Button1"_s)->click();

    EXPECT_TRUE(dialog.isVisible()) << "open until the operator closes it";
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_TRUE(box.shown().at(0).text.contains(u"record 3, field RSPHAERE is not a number"_s));
    EXPECT_EQ(control<QProgressBar>(dialog, u"ProgressBar2"_s)->value(), 28);
    // Two records went through before the third stopped the run, so this bar stands at 2 of 3 and
    // the overall bar short of its 38.
    EXPECT_EQ(control<QProgressBar>(dialog, u"ProgressBar1"_s)->maximum(), 3);
    EXPECT_EQ(control<QProgressBar>(dialog, u"ProgressBar1"_s)->value(), 2);
    EXPECT_TRUE(memoLines(dialog).last().endsWith(text(u"CONVERT_MSG07"_s) + u" AUFTRAG.DBF..."_s));

    const QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(artifactPath(u"convert-dialog-stopped.png"_s)));

    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}
