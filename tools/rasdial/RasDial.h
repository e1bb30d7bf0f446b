#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// The dial-up helper: chooses a dial-up entry, dials it and hangs it up,
// with NetworkManager's nmcli doing the work. Its callers start it with one
// of these argument lists and read the two files it leaves in its current
// folder:
//
//   s        the operator chooses an entry; its name is the first line of
//            RASDIAL.SEL (no file when nothing was chosen)
//   d NAME   brings the connection NAME up; RASDial.OK exists afterwards
//            exactly when it is up
//   h NAME   takes the connection NAME down
//
// "d NAME" and "h NAME" are also taken as one argument, with or without
// double quotes around the name.
namespace RasDial {

enum ExitCode {
    Done = 0,
    Usage = 1,
    NoNetworkManager = 2, // nmcli is not installed: nothing can be dialled
    Failed = 3, // nmcli refused or did not answer in time
    NoChoice = 4, // the operator chose nothing
};

inline const QString SelectionFile = QStringLiteral("RASDIAL.SEL");
inline const QString DialledFile = QStringLiteral("RASDial.OK");

struct Environment
{
    QString folder; // where the two files are written
    QString nmcli; // the nmcli program; empty when there is none
    int waitSeconds = 90; // how long nmcli may take to bring a connection up
    // Lets the operator pick one of the entries (or type a name); the empty
    // text when the choice was cancelled.
    std::function<QString(const QStringList &entries)> choose;
    QTextStream *messages = nullptr; // why something failed, for the caller's log
};

int run(const QStringList &arguments, const Environment &environment);

// The names of "nmcli -t -f NAME connection show", one a line, with the
// terse form's backslash escapes removed.
QStringList terseNames(const QByteArray &output);

} // namespace RasDial
