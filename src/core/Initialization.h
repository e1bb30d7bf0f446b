#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

// A start-up step failed (a refused write of ZK4.INI, a translation
// database that cannot be opened, a failing catalogue query). The message
// says what failed and never holds a password; the program shows it and
// ends without opening a window.
class StartupError : public std::runtime_error
{
public:
    explicit StartupError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The settings module's start-up, run once per process after the
// application object exists and before any window: it opens ZK4.INI in the
// program folder, sets the settings globals (Init.h), connects the
// translation database, shows the update reminder when the build is older
// than 270 days, fills the tracer-model table, loads the start-up lists and
// copies the tracer settings into the workstation's section. Throws
// StartupError.
void InitInitialization();

// At process end: releases the module's texts, tables and connections.
void InitFinalization();

// The release date of this build, dd.mm.yyyy.
QString ProgramBuildDate();
// The release notes, newest first: a line "dd.mm.yyyy : " per release, then
// one line per change, every line ending with CR LF.
QString ProgramReleaseNotes();

// Whether a build of that date (dd.mm.yyyy) is old enough for the update
// reminder at the given moment: later than 00:00 of the day 270 days after
// it.
bool UpdateReminderDue(const QString &buildDate, const QDateTime &now);
// Shows the reminder (caption LABEL_TIP, text MSG_UPDATESW) when it is due
// for Init::BuildDate by the program's clock.
void ShowUpdateReminderIfDue();
