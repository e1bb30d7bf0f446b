/*
 * Finds the targets of the tool bar's help and returns buttons and opens them through the shell.
 * The lookup functions return an empty string when a target is not available, and the opening
 * functions use that to choose between a warning, a substitute page and doing nothing.
 */
#include "ToolBarLinks.h"

#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "Translations.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ToolBarLinks {

QString ReturnsPortalPage()
{
    QString address = InstallSettings::value(u"ReturnsPortalAddress"_s).trimmed();
    if (address.isEmpty())
        return {};
    // Removes every slash at the end, so "host//" and "host" both give "host/landingPage".
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + u"/landingPage"_s;
}

QString RemoteSupportProgram()
{
    const QString name = InstallSettings::value(u"RemoteSupportProgram"_s).trimmed();
    // only a program of the program folder itself, never one named by a path
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u".."_s || name == u"."_s)
        return {};
    const QFileInfo program(Init::ProgramDir + u'/' + name);
    if (!program.isFile() || !program.isExecutable())
        return {};
    return program.absoluteFilePath();
}

QString WebLink(int index)
{
    return Init::WebLinks.value(index);
}

void OpenReturnsPortal()
{
    const QString page = ReturnsPortalPage();
    if (page.isEmpty())
        MessageBox::warning(GetTranslation(u"MAIN_MSGCAP"_s), GetTranslation(u"MAIN_MSGNOPORTAL"_s));
    else
        ShellOpenFile(page);
}

void OpenWebLink(int index)
{
    const QString link = WebLink(index);
    if (!link.isEmpty())
        ShellOpenFile(link);
}

void StartRemoteSupport()
{
    const QString program = RemoteSupportProgram();
    // An empty result covers an unset name, a name with a path and a file that is absent or not
    // executable; each leads to the web page.
    if (program.isEmpty())
        OpenWebLink(3);
    else
        ShellOpenFile(program);
}

} // namespace ToolBarLinks
