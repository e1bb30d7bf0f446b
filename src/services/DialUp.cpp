/*
 * Runs the dial-up helper as a child process and judges it by the files it leaves behind. Dial,
 * HangUp and ChooseEntry pass their command letter to runHelper, which starts the process, waits
 * within a limit and logs what it wrote to standard error. Dial and ChooseEntry clear the old file
 * first, so that a file found afterwards comes from this run.
 */
#include "DialUp.h"

#include "Helpers.h"
#include "Init.h"
#include "IoError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace DialUp {

namespace {

const QString kLogModule = u"DialUp"_s;

QString programFile(const QString &name)
{
    return QDir(Init::ProgramDir).filePath(name);
}

// Runs the helper in the program folder; false (with the reason) when it
// cannot be started or does not end in time.
bool runHelper(const QStringList &arguments, int timeoutMs, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(Init::ProgramDir);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(HelperPath(), arguments);
    if (!process.waitForStarted(10000)) {
        *error = u"The dial-up helper %1 cannot be started: %2"_s.arg(HelperPath(), process.errorString());
        WriteLogAlways(kLogModule, *error);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    bool inTime = true;
    // Waiting in slices of 50 ms lets the loop check the limit and serve events in between. The
    // state test ends the loop when the process is already gone, where waitForFinished also
    // returns false.
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished(5000);
            inTime = false;
            break;
        }
        // User input stays queued, so a click cannot start another action in the middle of this
        // wait.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!said.isEmpty())
        WriteLogAlways(kLogModule, said);
    if (!inTime) {
        *error = u"The dial-up helper did not end within %1 s and was stopped."_s.arg(timeoutMs / 1000.0);
        WriteLogAlways(kLogModule, *error);
        return false;
    }
    // A bad exit code only fills in the reason; the result stays true and the caller looks for its
    // file. With code 3, no error output and no marker, Dial reports "ended with code 3"; with the
    // marker present it still succeeds.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        *error = said.isEmpty() ? u"The dial-up helper ended with code %1."_s.arg(process.exitCode()) : said;
    return true;
}

} // namespace

QString HelperPath()
{
    return programFile(HelperName);
}

bool Dial(const QString &entry, QString *error, int timeoutMs)
{
    QString why;
    const QString marker = programFile(DialledFile);
    if (QFile::exists(marker) && !QFile::remove(marker)) {
        why = u"The old marker %1 cannot be deleted."_s.arg(marker);
    } else if (runHelper({ u"d"_s, entry }, timeoutMs, &why) && QFile::exists(marker)) {
        return true;
    } else if (why.isEmpty()) {
        why = u"The dial-up connection \"%1\" did not come up."_s.arg(entry);
    }
    if (error)
        *error = why;
    return false;
}

void HangUp(const QString &entry, int timeoutMs)
{
    QString why;
    // The reason is discarded, but runHelper writes through the pointer without a test, so one
    // must be passed.
    runHelper({ u"h"_s, entry }, timeoutMs, &why);
}

bool ChooseEntry(QString *entry, QString *error, int timeoutMs)
{
    QString why;
    const QString selection = programFile(SelectionFile);
    QFile::remove(selection);
    if (runHelper({ u"s"_s }, timeoutMs, &why) && QFile::exists(selection)) {
        try {
            const QString chosen = ReadFirstLine(selection).trimmed();
            if (!chosen.isEmpty()) {
                *entry = chosen;
                return true;
            }
        } catch (const IoError &e) {
            why = e.message();
        }
    }
    if (error)
        *error = why.isEmpty() ? u"No dial-up entry was chosen."_s : why;
    return false;
}

} // namespace DialUp
