/*
 * These tests step the import, status and update-check timers by hand, without an event loop. A
 * Start function turns settings into a small state struct, a Tick function takes one second off it
 * and returns true when the work is due, and for the import an AfterRun function decides what
 * follows. The caller owns the struct and passes the same one through all the steps. The update
 * check keeps its state in the INI file instead, as a day number.
 */
#include "TIniFile.h"
#include "TimerModes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

TEST(TimerModes, ImportCountdownAtStartUp)
{
    // The first four fields are the inputs of StartImportCountdown, the last four the state
    // expected from it.
    struct Case
    {
        QString dir, seconds;
        bool files, argument;
        int modus, countdown;
        bool timerOn, button;
    };
    // Files already waiting in the folder shorten the wait: "30" gives 30 s without files but 2 s
    // with them. With "0" and no files the timer stays off while the button remains visible.
    // "zehn" is no number and gives the same result as "0".
    const Case cases[] = {
        {QString(), u"0"_s, false, false, 0, 0, false, false},
        {QString(), u"30"_s, true, false, 0, 0, false, false},
        {QString(), u"0"_s, false, true, 1, 2, true, true},
        {u"C:\\Import\\*.xml"_s, u"30"_s, false, false, 2, 30, true, true},
        {u"C:\\Import\\*.xml"_s, u"30"_s, true, false, 2, 2, true, true},
        {u"C:\\Import\\*.xml"_s, u"0"_s, true, false, 2, 2, true, true},
        {u"C:\\Import\\*.xml"_s, u"0"_s, false, false, 0, 0, false, true},
        {u"C:\\Import\\*.xml"_s, u"zehn"_s, false, true, 0, 0, false, true}, // the folder takes precedence
    };
    for (const Case &c : cases) {
        const ImportCountdown i = StartImportCountdown(c.dir, c.seconds, c.files, c.argument);
        // Names the failing row, since all the rows share the same four checks.
        const std::string what = c.dir.toStdString() + "/" + c.seconds.toStdString();
        EXPECT_EQ(i.modus, c.modus) << what;
        EXPECT_EQ(i.seconds, c.countdown) << what;
        EXPECT_EQ(i.timerOn, c.timerOn) << what;
        EXPECT_EQ(i.buttonVisible, c.button) << what;
    }
}

TEST(TimerModes, ImportCountdownRunsDownPausesAndStartsAgain)
{
    // Files are waiting, so the countdown starts at 2. The paused tick leaves it there, the next
    // one brings it to 1 and returns false, and the third reaches 0 and returns true.
    ImportCountdown folder = StartImportCountdown(u"/import/*.xml"_s, u"0"_s, true, false);
    EXPECT_FALSE(ImportCountdownTick(folder, true)) << "paused";
    EXPECT_EQ(folder.seconds, 2);
    EXPECT_FALSE(ImportCountdownTick(folder, false));
    EXPECT_TRUE(ImportCountdownTick(folder, false)) << "due 2 s after start";
    EXPECT_FALSE(ImportCountdownAfterRun(folder, u"/import/*.xml"_s, u"0"_s));
    EXPECT_FALSE(folder.timerOn) << "with AUTOXMLSEC 0 the folder is imported once";

    // A positive interval makes the import repeat: after a run the countdown is loaded with 5
    // again and the timer stays on.
    ImportCountdown every = StartImportCountdown(u"/import/*.xml"_s, u"5"_s, false, false);
    EXPECT_EQ(every.seconds, 5);
    EXPECT_FALSE(ImportCountdownAfterRun(every, u"/import/*.xml"_s, u"5"_s));
    EXPECT_TRUE(every.timerOn);
    EXPECT_EQ(every.seconds, 5);

    // command-line files: afterwards the update check, and the button goes
    ImportCountdown files = StartImportCountdown(QString(), u"0"_s, false, true);
    // True tells the caller to go on to the update check. The runs that began from a folder return
    // false above.
    EXPECT_TRUE(ImportCountdownAfterRun(files, QString(), u"0"_s));
    EXPECT_FALSE(files.timerOn);
    EXPECT_FALSE(files.buttonVisible);
    EXPECT_EQ(files.modus, 0);
    // ... or the folder takes over when one is set meanwhile
    ImportCountdown then = StartImportCountdown(QString(), u"0"_s, false, true);
    // The return value is still true, because this run began from command-line files, although the
    // state now belongs to the folder with its 60 s.
    EXPECT_TRUE(ImportCountdownAfterRun(then, u"/import/*.xml"_s, u"60"_s));
    EXPECT_EQ(then.modus, 2);
    EXPECT_EQ(then.seconds, 60);
    EXPECT_TRUE(then.timerOn);
    EXPECT_TRUE(then.buttonVisible);
}

TEST(TimerModes, StatusCountdown)
{
    // -1 means that no countdown is running. An empty setting leaves the timer off, while an
    // unknown one leaves it on without a countdown. The comparison is case-sensitive, so "hour"
    // counts as unknown.
    const std::tuple<QString, int, bool> starts[] = {
        {QString(), -1, false}, {u"APPSTART"_s, 10, true}, {u"HOUR"_s, 3600, true},
        {u"NONE"_s, -1, true},  {u"hour"_s, -1, true},
    };
    for (const auto &[value, seconds, on] : starts) {
        const StatusCountdown s = StartStatusCountdown(value);
        EXPECT_EQ(s.seconds, seconds) << value.toStdString();
        EXPECT_EQ(s.timerOn, on) << value.toStdString();
    }

    StatusCountdown app = StartStatusCountdown(u"APPSTART"_s);
    int runs = 0;
    // Ten unpaused ticks are needed and second 3 is paused, so the tenth falls on second 11. The
    // loop goes on to 30 to show that APPSTART doesn't fire again.
    for (int second = 1; second <= 30; ++second) {
        if (StatusCountdownTick(app, second == 3)) {
            ++runs;
            EXPECT_EQ(second, 11) << "10 s after start, one of them paused";
        }
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(app.seconds, -1);

    StatusCountdown hourly = StartStatusCountdown(u"HOUR"_s);
    // Shortens the first hour to one tick, after which the countdown must be loaded with 3600
    // again.
    hourly.seconds = 1;
    EXPECT_TRUE(StatusCountdownTick(hourly, false));
    EXPECT_EQ(hourly.seconds, 3600);
}

TEST(TimerModes, UpdateCheckOncePerDay)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"ZK4.INI"_s));
    const QDate today(2024, 3, 15);
    // Day 1 is 31 December 1899, so day 0 is the day before it, and 15 March 2024 comes out as
    // 45366.
    EXPECT_EQ(DayNumber(QDate(1899, 12, 31)), 1);
    EXPECT_EQ(DayNumber(today), 45366);
    // Without a LastUpdateCheck entry the check is due.
    EXPECT_TRUE(UpdateCheckDue(ini, today));
    ini.WriteInteger(u"MAIN"_s, u"LastUpdateCheck"_s, 45366);
    EXPECT_FALSE(UpdateCheckDue(ini, today));
    EXPECT_TRUE(UpdateCheckDue(ini, today.addDays(1)));
    // The switch wins even on the following day, when the date alone would make the check due.
    ini.WriteInteger(u"MAIN"_s, u"NOUPDATECHECK"_s, 1);
    EXPECT_FALSE(UpdateCheckDue(ini, today.addDays(1)));
}
