/*
 * Sets up the application, message box, settings and language, takes the instance lock, creates
 * the forms and runs the event loop. The ways out after the message box is installed go through
 * endWith.
 */
#include "Forms.h"
#include "Init.h"
#include "Initialization.h"
#include "MessageBox.h"
#include "QtTranslations.h"
#include "SingleInstance.h"
#include "THauptform.h"
#include "WidgetMessageBox.h"
#include "ZkApplication.h"

using namespace Qt::StringLiterals;

namespace {

// The message box is a local of main, so its pointer is withdrawn before main returns and destroys
// it.
int endWith(int code)
{
    InitFinalization();
    MessageBox::install(nullptr);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    ZkApplication app(argc, argv);
    WidgetMessageBox messageBox;
    MessageBox::install(&messageBox);
    try {
        InitInitialization();
    } catch (const StartupError &error) {
        MessageBox::error(u"ZK4Connect"_s, error.message());
        return endWith(1);
    }

    // Qt's own dialogs and buttons in the program's language from the start
    InstallQtTranslations(Init::LanguageId);

    // one instance per session: a second start ends at once, silently
    SingleInstanceLock instance;
    if (!instance.acquire())
        return endWith(0);

    QApplication::setApplicationDisplayName(QString());
    MainWindowOptions options;
    // Drops the program name, leaving the arguments proper.
    options.arguments = QCoreApplication::arguments().mid(1);
    try {
        CreateForms(options);
    } catch (const StartupError &error) {
        MessageBox::error(THauptform::applicationTitle(), error.message());
        return endWith(1);
    }
    const int code = QApplication::exec();
    // The forms go before InitFinalization runs in endWith.
    FreeForms();
    return endWith(code);
}
