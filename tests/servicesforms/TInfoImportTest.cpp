/*
 * Drives the status import window against a simulated service, with orders 301 and 302 in an
 * SQLite database. A test sets the simulator's answer first, then starts a run by a mouse click on
 * the button or by runUnattended. Both return with the work done, so the checks follow without
 * waiting. The outcome is read from the log and progress bar, the ordersChanged spy, the stored
 * orders and the confirmations that reached the simulator.
 */
#include "StatusImportSupport.h"
#include "TInfoImport.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kStatusCall = u"GetOrderStatusIncrementalWithConfirmation"_s;

class TInfoImportTest : public ::testing::Test, public StatusImportFixture
{
protected:
    TInfoImportTest()
        : StatusImportFixture(DbEngine::SQLite)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        addOrder(301, u"S"_s, u"K-301"_s);
        addOrder(302, u"S"_s, u"K-302"_s);
        ASSERT_NE(memo, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(progress, nullptr);
    }

    QStringList memoLines() const { return memo->toPlainText().split(u'\n'); }

    // Members are initialised in the order they are declared, and each line here needs the ones
    // above it: findChild can find the memo, the button and the bar only once ensureWidgets has
    // made them. SetUp ends the test if one of them stayed null.
    TInfoImport window {*orders};
    QSignalSpy changed {&window, &TInfoImport::ordersChanged};
    const bool made = window.ensureWidgets(); // the tests hold its widgets from the start
    QPlainTextEdit *memo = window.findChild<QPlainTextEdit *>(u"Memo1"_s);
    QPushButton *button = window.findChild<QPushButton *>(u"GetData"_s);
    QProgressBar *progress = window.findChild<QProgressBar *>(u"ProgressBar1"_s);
};

} // namespace

TEST_F(TInfoImportTest, TheButtonStoresTheBatchAndClosesTheWindow)
{
    sim.setAnswer(kStatusCall,
        statusAnswer(u"B-GUI"_s,
            {{u"K-301"_s, u"COMPLETED"_s, u"A-9"_s, u"05.06.2024"_s, {}}, {u"K-999"_s, u"OPEN"_s, {}, {}, {}}}));
    memo->setPlainText(u"left from the last run"_s);
    window.show();
    EXPECT_EQ(window.windowTitle(), u"Auftragsinfos"_s);
    EXPECT_EQ(button->text(), u"Daten abrufen"_s);
    EXPECT_TRUE(memo->toPlainText().isEmpty()) << "showing empties the log";

    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(window.lastResult(), OrderStatusImport::Result::Confirmed);
    EXPECT_FALSE(window.isVisible()) << "the window closes after a stored batch";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delivery(301), u"05.06.2024|Fertiggestellt (A-9)"_s);
    // K-302 is not in the answer, so its order still has an empty date and an empty text on either
    // side of the bar.
    EXPECT_EQ(delivery(302), u"|"_s);
    EXPECT_EQ(confirmations().value(0).param(u"ConfirmId"_s), u"B-GUI"_s);
    // Both entries of the answer count as progress, even K-999, which belongs to no order and so
    // adds no line of its own to the log.
    EXPECT_EQ(progress->maximum(), 2);
    EXPECT_EQ(progress->value(), 2);
    const QStringList lines = memoLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].endsWith(u" Online-Statusabfrage gestartet..."_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[3].endsWith(u" Anzahl Statusmeldungen: 2"_s)) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith(u" Auftrag gefunden: 301"_s)) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].endsWith(u" Verarbeitung abgeschlossen."_s)) << lines[5].toStdString();
    EXPECT_NE(lines[5], u"Verarbeitung abgeschlossen."_s) << "progress lines carry a time stamp";
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(TInfoImportTest, NothingNewKeepsTheWindowOpenWithItsNote)
{
    // The answer has a confirmation id but no status entry: nothing is announced, and B-0 is not
    // confirmed either.
    sim.setAnswer(kStatusCall, u"<OrderStatus><ConfirmationId>B-0</ConfirmationId></OrderStatus>"_s);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(memo->toPlainText(), u"Keine neuen Auftragsinfos vorhanden."_s);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(confirmations().isEmpty());
}

TEST_F(TInfoImportTest, TheTimerRunShowsTheWindowOnlyWhileItWorks)
{
    sim.setAnswer(kStatusCall, statusAnswer(u"B-T"_s, {{u"K-302"_s, u"OPEN"_s, {}, u"07.06.2024"_s, {}}}));
    bool shownWhileWorking = false;
    // The lambda runs inside the emit, so it sees the window in the middle of the run; once
    // runUnattended has returned, the window is hidden again.
    QObject::connect(&window, &TInfoImport::ordersChanged, [&] { shownWhileWorking = window.isVisible(); });

    window.runUnattended();

    EXPECT_TRUE(shownWhileWorking);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(delivery(302), u"07.06.2024|Offen"_s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(confirmations().size(), 1);
}
