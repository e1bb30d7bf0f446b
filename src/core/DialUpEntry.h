#pragma once

#include <QString>

#include <optional>

// The dial-up helper program in the program folder: it chooses, dials and
// hangs up dial-up connections and leaves its results in files in the
// folder it runs in (the program folder).
QString DialUpHelperPath();
// The file in which the helper leaves the chosen entry's name.
QString DialUpSelectionFile();

// Lets the operator choose a dial-up entry: starts the helper with "s" and
// waits for its end, then reads the entry's name from the first line of
// RASDIAL.SEL. A file left by an earlier choice is removed first, so that
// only this choice counts. None when the helper cannot be started; IoError
// when it ran but left no readable file.
std::optional<QString> ChooseDialUpEntry();
