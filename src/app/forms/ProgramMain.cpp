#include "ProgramMain.h"

#include "Forms.h"
#include "Init.h"
#include "Initialization.h"
#include "MessageBox.h"
#include "QtTranslations.h"
#include "SingleInstance.h"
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

    // one instance per session: a second start ends at once, silently
    SingleInstanceLock instance;
    if (!instance.acquire()) {
        InitFinalization();
        return 0;
    }

    QApplication::setApplicationDisplayName(QString());
    MainWindowOptions options;
    options.arguments = QCoreApplication::arguments().mid(1);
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
