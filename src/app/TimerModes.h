#pragma once

#include <QDate>
#include <QString>

class TIniFile;

// The modes of the main window's background timers: how the start-up sets
// them, and the step each timer takes when it fires. The timers' windows
// (import, status import, update check) are opened by the main window.

// The b2bRezod import countdown.
struct ImportCountdown
{
    int modus = 0;   // 0 no import, 1 the files named on the command line, 2 the import folder
    int seconds = 0; // seconds left
    bool timerOn = false;
    bool buttonVisible = false; // BTXMLImport
};

// At start-up, from MAIN/AUTOXMLDIR, MAIN/AUTOXMLSEC, whether the import
// folder held files and whether the program got a first argument.
ImportCountdown StartImportCountdown(const QString &autoXmlDir, const QString &autoXmlSec, bool folderHasFiles,
                                     bool hasFirstArgument);

// One second of the countdown (the timer is off while this runs). Paused
// (the order entry or the update check visible, or the import button
// disabled): nothing changes. Otherwise the seconds go down; true when they
// reach 0 and the import is due.
bool ImportCountdownTick(ImportCountdown &countdown, bool paused);

// After the import ran: the next countdown by MAIN/AUTOXMLDIR and
// MAIN/AUTOXMLSEC. Returns true when the one-shot update-check timer is to
// start (after a command-line import).
bool ImportCountdownAfterRun(ImportCountdown &countdown, const QString &autoXmlDir, const QString &autoXmlSec);

// The order-status import countdown: -1 off.
struct StatusCountdown
{
    int seconds = -1;
    bool timerOn = false;
    bool hourly = false; // MAIN/STATUSUPDATE "HOUR"
};

// At start-up from MAIN/STATUSUPDATE: "APPSTART" 10 s, "HOUR" 3600 s,
// "NONE" off; any non-empty value switches the timer on.
StatusCountdown StartStatusCountdown(const QString &statusUpdate);

// One second: when not paused and counting, the seconds go down; true when
// they were 1, and the import is due now (the countdown then stops, or
// starts again at 3600 s when hourly).
bool StatusCountdownTick(StatusCountdown &countdown, bool paused);

// The one-shot start timer: the daily update check is due unless
// MAIN/NOUPDATECHECK is 1 or MAIN/LastUpdateCheck is today's day number;
// otherwise the TAN list is loaded.
bool UpdateCheckDue(const TIniFile &ini, const QDate &today);
// Whole days since 30 December 1899.
int DayNumber(const QDate &date);
