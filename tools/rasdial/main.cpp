/*
 * Sets up the Qt application and the environment for one RasDial::run call and returns its result
 * as the exit code of the process.
 */
#include "RasDial.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // Only the choice needs a window; dialling works without a display.
    const bool choosing = argc == 2 && QByteArray(argv[1]).trimmed().toLower() == "s";
    std::unique_ptr<QCoreApplication> app;
    if (choosing)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    QTextStream messages(stderr);
    RasDial::Environment environment;
    environment.folder = QDir::currentPath();
    // Empty when nmcli is not found in PATH; run reports that itself.
    environment.nmcli = QStandardPaths::findExecutable(u"nmcli"_s);
    environment.messages = &messages;
    environment.choose = [](const QStringList &entries) {
        bool ok = false;
        // The list is editable, so a name that is not in it can be typed. Cancelling gives the
        // empty text, which run turns into NoChoice.
        const QString chosen = QInputDialog::getItem(
            nullptr, u"Einwahlverbindung"_s, u"Einwahlverbindung wählen:"_s, entries, 0, true, &ok);
        return ok ? chosen : QString();
    };
    return RasDial::run(app->arguments().mid(1), environment);
}
