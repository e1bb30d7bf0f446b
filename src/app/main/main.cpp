#include "Paths.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream(stdout) << "ZK4Connect program folder: " << DetermineProgramDir() << Qt::endl;
    return 0;
}
