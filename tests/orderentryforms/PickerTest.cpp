/*
 * Exercises the small dialogs around the order entry: the axis and dioptre pickers, a question
 * with three answers, the price window and the window that starts a lens viewer. The grid contents
 * are checked directly as data; the dialogs themselves are really shown. exec() blocks until its
 * dialog closes, so a test first queues a zero-length timer on the dialog, and the dialog's own
 * event loop then runs the checks and the closing click. Outcomes are read after exec() has
 * returned.
 */
#include "AppOrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "PickerValues.h"
#include "TEingabemaske.h"
#include "TValuePicker.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

TEST(PickerValues, AxisGridHoldsEveryFiveDegreesTo180)
{
    const QList<QStringList> rows = PickerValues::AxisRows();
    // 0 to 175 in steps of five are 36 values, six full rows of six; 180 is left alone in a
    // seventh row padded with empty strings.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], (QStringList{u"0"_s, u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s}));
    EXPECT_EQ(rows[6], (QStringList{u"180"_s, {}, {}, {}, {}, {}}));
}

TEST(PickerValues, DioptreRowsInQuarterStepsWithinTheRange)
{
    // The upper bound comes first. A row covers one whole dioptre in four quarter steps, highest
    // row first, so 3.75 to 0 gives the rows 3, 2, 1 and 0.
    const auto addition = PickerValues::DioptreRows(3.75, 0);
    ASSERT_EQ(addition.size(), 4) << "no second zero row without negative values";
    EXPECT_EQ(addition[0][3].text, u"+3,75"_s);
    EXPECT_EQ(addition[3][0].text, u"+0,00"_s);
    EXPECT_FALSE(addition[3][0].negative);

    const auto sphere = PickerValues::DioptreRows(8.0, -8.0);
    // Nine rows from 8 down to 0, a second zero row for -0,25 to -0,75, and eight rows from -1 to
    // -8 make 18. That puts the second zero row at index 9.
    ASSERT_EQ(sphere.size(), 18);
    EXPECT_EQ(sphere[0][0].text, u"+8,00"_s);
    EXPECT_EQ(sphere[0][1].text, QString()) << "above the range";
    const auto &secondZero = sphere[9];
    EXPECT_EQ(secondZero[0].text, u"+0,00"_s);
    EXPECT_TRUE(secondZero[0].negative) << "the whole second zero row is light red";
    EXPECT_EQ(secondZero[3].text, u"-0,75"_s);
    EXPECT_EQ(sphere[17][0].text, u"-8,00"_s);
    EXPECT_EQ(sphere[17][1].text, QString()) << "below the range";
    EXPECT_TRUE(sphere[10][0].negative);
}

TEST(ValuePickers, ClickChoosesEscapeAndCloseBoxChooseNothing)
{
    TValuePicker picker(TValuePicker::Kind::Dioptre);
    picker.FromValue = 4.0;
    picker.ToValue = -4.0;
    QTimer::singleShot(0, &picker, [&] {
        // Five rows from 4 to 0, the second zero row and four rows from -1 to -4 make ten; row 9
        // starts at -4,00 and so has the negative background.
        EXPECT_EQ(picker.AdvStringGrid1->rowCount(), 10);
        EXPECT_EQ(picker.AdvStringGrid1->item(9, 0)->background().color(), QColor(255, 168, 168));
        picker.grab().toImage().save(artifactPath(u"orderentry-dptentry.png"_s));
        // Row 2 is the row of +2 and column 1 adds one quarter, hence +2,25 below.
        emit picker.AdvStringGrid1->cellClicked(2, 1);
    });
    picker.exec();
    EXPECT_EQ(picker.SelectedValue, u"+2,25"_s);
    // The same picker is run again, so this also shows that the earlier +2,25 does not survive a
    // cancelled run.
    QTimer::singleShot(0, &picker, [&] { QTest::keyClick(&picker, Qt::Key_Escape); });
    picker.exec();
    EXPECT_EQ(picker.SelectedValue, QString());
}

// The order entry's double click opens the picker at the right edge of the
// field; the choice goes into the field.
TEST(ValuePickers, APickersChoiceReachesTheField)
{
    OrderEntryHarness h;
    TValuePicker axis(TValuePicker::Kind::Axis);
    AppOrderEntryDialogs dialogs;
    // The test hands in its own picker, so that it can queue the click on it. Picker and dialogs
    // are declared before the form and therefore outlive it.
    dialogs.axisPicker = [&] { return &axis; };
    OrderEntryContext context = h.makeContext();
    context.dialogs = &dialogs;
    TEingabemaske form(context);
    form.show();
    // A widget is reported as the focus widget only in an active window, so the form is activated
    // and its events are processed before the check.
    QApplication::setActiveWindow(&form);
    QWidget *field = form.control(u"RAchse"_s);
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QPoint placed;
    // Queued before the double click, because that call returns only after the picker has closed.
    // Row 1, column 0 is the seventh axis value, 30; the position is noted while the picker is
    // still open.
    QTimer::singleShot(0, &axis, [&] {
        placed = axis.pos();
        emit axis.AdvStringGrid1->cellClicked(1, 0);
    });
    // Global coordinates, because a top-level window's pos() is given in screen coordinates.
    const QPoint rightEdge = field->mapToGlobal(QPoint(field->width(), 0));
    form.entry().controls().operatorEvent(ControlStore::Event::DblClick, u"RAchse"_s);
    EXPECT_EQ(form.entry().controls().text(u"RAchse"_s), u"30"_s);
    EXPECT_EQ(qobject_cast<QLineEdit *>(field)->text(), u"30"_s);
    EXPECT_EQ(placed, rightEdge);
    form.hide();
}

} // namespace

#include "BuiltTranslations.h"
#include "TCopyKBMB.h"

#include <QLabel>
#include <QPushButton>

namespace {

TEST(CopyKBMB, EachButtonClosesWithItsAnswer)
{
    BuiltTranslations texts(u"DE"_s);
    TCopyKBMB dialog;
    const std::pair<QPushButton *, int> buttons[] = {{dialog.AdvGlowButton1, TCopyKBMB::Yes},
                                                     {dialog.AdvGlowButton2, TCopyKBMB::No},
                                                     {dialog.AdvGlowButton3, TCopyKBMB::Cancel}};
    for (const auto &[button, result] : buttons) {
        // The init capture copies the pointer, since a structured binding cannot be captured
        // directly before C++20.
        QTimer::singleShot(0, &dialog, [&, b = button] {
            EXPECT_EQ(dialog.windowTitle(), u"Komplettbrille kopieren"_s);
            EXPECT_FALSE(dialog.Label1->text().isEmpty());
            b->click();
        });
        // One dialog serves all three rounds, so each run has to replace the result of the run
        // before.
        EXPECT_EQ(dialog.exec(), result);
    }
}

} // namespace

#include "TPreisinformation.h"

namespace {

TEST(Preisinformation, SetsItsTextsAndKeepsTheCallersValues)
{
    BuiltTranslations texts(u"DE"_s);
    TPreisinformation prices;
    for (const QString &name : {u"RGlas"_s, u"LZu6"_s, u"RFarb"_s, u"LGes"_s, u"LKomplettbrille"_s,
                                u"LCompleteprice"_s, u"Label27"_s, u"Label26"_s, u"Label30"_s, u"Label1"_s,
                                u"Label4"_s}) {
        ASSERT_TRUE(prices.label(name)) << name.toStdString();
        // Counts the widgets too, because a lookup by name would not reveal a second label with
        // the same name.
        EXPECT_EQ(prices.findChildren<QLabel *>(name).size(), 1) << name.toStdString();
    }
    EXPECT_FALSE(prices.label(u"Label27"_s)->parent() == nullptr);
    EXPECT_EQ(prices.findChild<QLabel *>(u"Label28"_s), nullptr);
    // Set before exec(), so that the check inside the timer proves that showing the window fills
    // in the fixed texts without overwriting this value.
    prices.label(u"RGlas"_s)->setText(u"59,00"_s);
    QTimer::singleShot(0, &prices, [&] {
        EXPECT_EQ(prices.windowTitle(), u"Preisauskunft"_s);
        EXPECT_EQ(prices.label(u"Label010"_s)->text(), u"Farbe"_s);
        EXPECT_EQ(prices.label(u"RGlas"_s)->text(), u"59,00"_s);
        prices.grab().toImage().save(artifactPath(u"orderentry-prices.png"_s));
        prices.OK->click();
    });
    EXPECT_EQ(prices.exec(), QDialog::Accepted);
}

} // namespace

#include "TGlas3D.h"
#include "Translations.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Glas3D, OpensTheSceneWithTheViewerOrSaysThereIsNone)
{
    BuiltTranslations texts(u"DE"_s);
    QTemporaryDir dir;
    const QString scene = dir.filePath(u"lens.wrl"_s);
    writeFileBytes(scene, "#VRML V2.0 utf8\n");
    // a viewer that writes down its arguments, one per line
    const QString viewer = dir.filePath(u"viewer"_s);
    const QString seen = dir.filePath(u"seen"_s);
    writeFileBytes(viewer, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + seen.toUtf8() + "'; done\n");
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TGlas3D view(nullptr, viewer);
    view.ViewFile = scene;
    view.show();
    EXPECT_TRUE(view.viewerStarted());
    // the viewer writes its one line and ends
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(seen) && readFileBytes(seen).endsWith('\n'); },
                                waitCeilingMs()));
    EXPECT_EQ(readFileBytes(seen), scene.toUtf8() + "\n") << "the scene as the one argument";
    view.close();
    EXPECT_FALSE(view.isVisible());

    // A viewer path that does not exist: the window still opens, but shows a translated text in
    // place of the scene.
    TGlas3D none(nullptr, dir.filePath(u"missing"_s));
    none.ViewFile = scene;
    none.show();
    EXPECT_FALSE(none.viewerStarted());
    EXPECT_EQ(none.WebBrowser1->text(), GetTranslation(u"GLAS3D_NOVIEWER"_s));
    none.hide();
}

} // namespace
