#pragma once

#include <QString>

// The dial-up helper "rasdial" in the program folder: it lets the operator
// choose a dial-up entry, dials one and hangs it up. It is started by its
// absolute path with an argument list ("s", "d NAME", "h NAME"), never
// through a shell, in the program folder, where it leaves RASDIAL.SEL (the
// chosen entry) and RASDial.OK (the line is up). Every wait for it is
// bounded: a helper that has not ended by then is stopped and counts as
// failed. Events are served while it runs, so the window stays painted.
namespace DialUp {

inline const QString HelperName = QStringLiteral("rasdial");
inline const QString SelectionFile = QStringLiteral("RASDIAL.SEL");
inline const QString DialledFile = QStringLiteral("RASDial.OK");

constexpr int DialTimeoutMs = 120000;
constexpr int HangUpTimeoutMs = 60000;
constexpr int ChooseTimeoutMs = 600000;

// ProgramDir/rasdial
QString HelperPath();

// Dials the entry. True exactly when the helper could be started, ended in
// time and left RASDial.OK; a marker left from an earlier run is deleted
// first. error (when given) says why not.
bool Dial(const QString &entry, QString *error = nullptr, int timeoutMs = DialTimeoutMs);
// Hangs the entry up; the result is not checked.
void HangUp(const QString &entry, int timeoutMs = HangUpTimeoutMs);
// Lets the operator choose an entry: true with its name (the first line of
// RASDIAL.SEL) when one was chosen.
bool ChooseEntry(QString *entry, QString *error = nullptr, int timeoutMs = ChooseTimeoutMs);

} // namespace DialUp
