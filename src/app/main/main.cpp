#include "MessageBox.h"
#include "ProgramMain.h"
#include "WidgetMessageBox.h"
#include "ZkApplication.h"

int main(int argc, char *argv[])
{
    ZkApplication app(argc, argv);
    WidgetMessageBox messageBox;
    MessageBox::install(&messageBox);
    const int code = RunProgram();
    MessageBox::install(nullptr);
    return code;
}
