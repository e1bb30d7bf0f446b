/*
 * Holds the rules of the background countdowns as plain functions on small state structs, apart
 * from the timers themselves. A Start function sets the state, a Tick function takes one second
 * off and tells when the import is due, and for the XML import ImportCountdownAfterRun then
 * prepares the next round. The daily update check compares day numbers instead.
 */
#include "TimerModes.h"

#include "Helpers.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

ImportCountdown StartImportCountdown(const QString &autoXmlDir, const QString &autoXmlSec, bool folderHasFiles,
                                     bool hasFirstArgument)
{
    ImportCountdown c;
    if (!autoXmlDir.isEmpty()) {
        c.buttonVisible = true;
        const int seconds = StrToIntSafe(autoXmlSec);
        // With an interval of 300 and files waiting, the first import comes after 2 seconds and
        // later ones after 300. With an interval of 0 only waiting files start a countdown, and it
        // runs once.
        if (seconds != 0) {
            c.seconds = folderHasFiles ? 2 : seconds;
            c.modus = 2;
            c.timerOn = true;
        } else if (folderHasFiles) {
            c.seconds = 2;
            c.modus = 2;
            c.timerOn = true;
        }
    } else if (hasFirstArgument) {
        c.buttonVisible = true;
        c.seconds = 2;
        c.modus = 1;
        c.timerOn = true;
    }
    return c;
}

bool ImportCountdownTick(ImportCountdown &countdown, bool paused)
{
    if (paused)
        return false;
    --countdown.seconds;
    // Due only on the step from 1 to 0. A countdown already at 0 goes to -1 and does not become
    // due.
    return countdown.seconds == 0;
}

bool ImportCountdownAfterRun(ImportCountdown &countdown, const QString &autoXmlDir, const QString &autoXmlSec)
{
    const int autoSeconds = StrToIntSafe(autoXmlSec);
    countdown.seconds = autoSeconds;
    switch (countdown.modus) {
    // The command-line import happens once and then hands over to the folder import, if that has
    // an interval.
    case 1:
        if (!autoXmlDir.isEmpty()) {
            countdown.buttonVisible = true;
            if (autoSeconds != 0) {
                countdown.modus = 2;
                countdown.timerOn = true;
            } else {
                countdown.seconds = 0;
                countdown.modus = 0;
                countdown.timerOn = false;
            }
        } else {
            countdown.buttonVisible = false;
            countdown.modus = 0;
            countdown.timerOn = false;
        }
        return true;
    case 2:
        countdown.timerOn = countdown.seconds != 0;
        return false;
    default:
        countdown.timerOn = false;
        return false;
    }
}

StatusCountdown StartStatusCountdown(const QString &statusUpdate)
{
    StatusCountdown c;
    if (statusUpdate.isEmpty())
        return c;
    if (statusUpdate == u"APPSTART"_s)
        c.seconds = 10;
    else if (statusUpdate == u"HOUR"_s)
        c.seconds = 3600;
    else if (statusUpdate == u"NONE"_s)
        c.seconds = -1;
    // An unknown text keeps the seconds at -1: the timer runs, but its ticks do nothing.
    c.hourly = statusUpdate == u"HOUR"_s;
    c.timerOn = true;
    return c;
}

bool StatusCountdownTick(StatusCountdown &countdown, bool paused)
{
    if (paused || countdown.seconds < 0)
        return false;
    // The value before the decrement decides: at 1 the import is due, and the count is reset at
    // once.
    const int before = countdown.seconds--;
    if (before != 1)
        return false;
    countdown.seconds = countdown.hourly ? 3600 : -1;
    return true;
}

int DayNumber(const QDate &date)
{
    // 1 January 1900 gives 2. An invalid date gives 0.
    return int(QDate(1899, 12, 30).daysTo(date));
}

bool UpdateCheckDue(const TIniFile &ini, const QDate &today)
{
    return ini.ReadInteger(u"MAIN"_s, u"NOUPDATECHECK"_s, 0) != 1
        && ini.ReadInteger(u"MAIN"_s, u"LastUpdateCheck"_s, 0) != DayNumber(today);
}
