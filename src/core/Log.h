#pragma once

#include <QDateTime>
#include <QString>

// The log-line time stamp: dd.mm.yyyy hh:nn:ss.zzz in local time.
QString LogTimestamp(const QDateTime &when);

// Appends "<time stamp> <text>" and CR LF in Windows-1252. The file is
// opened and closed for every line; while it is open other processes may
// only read it. A line is dropped when the file cannot be opened or is being
// written by another process; a failed write throws IoError.
void AppendTimestampedLine(const QString &path, const QString &text);

// When enabled: one line "(<computer name>) [<module tag>] <message>", the
// computer name read from COMPUTERNAME at this call. When not enabled,
// neither the environment nor the file is touched.
void WriteLogLine(const QString &path, const QString &message, bool enabled, const QString &moduleTag);

// The text of a progress line for a dialog's memo: time stamp, blank, text.
QString TimestampedMemoText(const QString &text);
