/*
 * Starts the external helper in the program folder, waits for it and returns the first line of its
 * selection file, which is read only after the process has ended.
 */
#include "DialUpEntry.h"

#include "Helpers.h"
#include "Init.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString DialUpHelperPath()
{
    return Init::ProgramDir + u"/rasdial"_s;
}

QString DialUpSelectionFile()
{
    return Init::ProgramDir + u"/RASDIAL.SEL"_s;
}

std::optional<QString> ChooseDialUpEntry()
{
    QFile::remove(DialUpSelectionFile());
    if (!RunProcessAndWait(DialUpHelperPath(), { u"s"_s }, Init::ProgramDir)) {
        WriteLog(u"Konfiguration"_s, u"The dial-up helper could not be started: "_s + DialUpHelperPath());
        return std::nullopt;
    }
    return ReadFirstLine(DialUpSelectionFile());
}
