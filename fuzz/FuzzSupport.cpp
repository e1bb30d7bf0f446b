/*
 * Keeps one application object and one scratch folder for the process and turns raw input into
 * files there. init must run before scratchFolder or writeInput, since both rely on the folder
 * pointer it fills. A second init returns at once and keeps the first folder.
 */
#include "FuzzSupport.h"

#include "Init.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QCoreApplication *application = nullptr;
QTemporaryDir *scratch = nullptr;

} // namespace

namespace Fuzz {

void init(int *argc, char ***argv)
{
    if (application)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Berlin");
    application = new QCoreApplication(*argc, *argv);
    scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zk-fuzz-XXXXXX"));
    // the readers' log lines go to the scratch folder, not beside the program
    Init::ProgramDir = scratch->path();
    // Exit handlers run in reverse order of registration, so one that a target registers after
    // init still finds the folder.
    std::atexit([] {
        delete scratch;
        scratch = nullptr;
    });
}

QString scratchFolder()
{
    return scratch->path();
}

QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("the fuzz input cannot be written to %s", qPrintable(path));
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    return path;
}

} // namespace Fuzz
