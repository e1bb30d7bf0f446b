#include "Init.h"
#include "Initialization.h"
#include "MessageBox.h"
#include "WidgetMessageBox.h"

#include <QApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    WidgetMessageBox messageBox;
    MessageBox::install(&messageBox);
    try {
        InitInitialization();
    } catch (const StartupError &error) {
        MessageBox::error(u"ZK4Connect"_s, error.message());
        InitFinalization();
        MessageBox::install(nullptr);
        return 1;
    }
    QTextStream(stdout) << "ZK4Connect program folder: " << Init::ProgramDir << Qt::endl;
    InitFinalization();
    MessageBox::install(nullptr);
    return 0;
}
