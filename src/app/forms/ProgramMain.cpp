#include "ProgramMain.h"

#include "B2bImportRun.h"
#include "Forms.h"
#include "Init.h"
#include "Initialization.h"
#include "MessageBox.h"
#include "QtTranslations.h"
#include "SingleInstance.h"
#include "TIniFile.h"
#include "THauptform.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

int failedStart(const QString &caption, const StartupError &error)
{
    // the log keeps the reason for whoever sets the installation right
    WriteLogAlways(u"ZK4Connect"_s, u"Start-up ended: "_s + error.message());
    MessageBox::error(caption, error.message());
    InitFinalization();
    return 1;
}

} // namespace

int RunProgram()
{
    try {
        InitInitialization();
    } catch (const StartupError &error) {
        return failedStart(u"ZK4Connect"_s, error);
    }

    // Qt's own dialogs and buttons in the program's language from the start
    InstallQtTranslations(Init::LanguageId);

    // the calling program of the integration mode reads only this run's result
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool integration = IsIntegrationStart(*Init::IniFile, arguments);
    if (integration)
        RemoveIntegrationResult();

    // one instance per session: a second start ends at once, silently,
    // except that the integration's caller is told nothing was imported
    SingleInstanceLock instance;
    if (!instance.acquire()) {
        int code = 0;
        if (integration) {
            WriteLogAlways(u"b2bimport"_s, u"ZK4 Connect is already running: the files named on the command line "
                                           u"were not imported (404)"_s);
            WriteIntegrationResult(404);
            code = 404;
        }
        InitFinalization();
        return code;
    }

    QApplication::setApplicationDisplayName(QString());
    MainWindowOptions options;
    options.arguments = arguments;
    try {
        CreateForms(options);
    } catch (const StartupError &error) {
        return failedStart(THauptform::applicationTitle(), error);
    }
    const int code = QApplication::exec();
    FreeForms();
    InitFinalization();
    return code;
}
