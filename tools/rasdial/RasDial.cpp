/*
 * Reads one command from the argument list and carries it out by running nmcli as a child process.
 * run parses the arguments and hands them to a Runner, whose methods return exit codes and explain
 * failures through say. The files in the environment's folder carry the result to the caller, so
 * choosing, dialling and hanging up each delete their old file before doing anything that can
 * fail.
 */
#include "RasDial.h"

#include "Cp1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace RasDial {

namespace {

struct Command
{
    QString command;
    QString entry;
};

QString unquoted(QString text)
{
    text = text.trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

// s | d NAME | h NAME, as a list or as one text.
Command parse(const QStringList &arguments)
{
    Command command;
    if (arguments.isEmpty())
        return command;
    if (arguments.size() == 1) {
        const QString text = arguments.first().trimmed();
        // Only the first blank separates, so the single text d "Office 2" gives the command d and
        // the entry Office 2.
        const qsizetype blank = text.indexOf(u' ');
        command.command = blank < 0 ? text : text.left(blank);
        if (blank >= 0)
            command.entry = unquoted(text.mid(blank + 1));
    } else {
        command.command = arguments.first().trimmed();
        command.entry = unquoted(arguments.mid(1).join(u' '));
    }
    command.command = command.command.toLower();
    return command;
}

class Runner
{
public:
    explicit Runner(const Environment &environment)
        : m_env(environment)
    {
    }

    int choose()
    {
        const QString selection = path(SelectionFile);
        QFile::remove(selection);
        QStringList entries;
        if (m_env.nmcli.isEmpty()) {
            say(u"NetworkManager (nmcli) is not installed: no dial-up entries to offer"_s);
        } else {
            QByteArray output;
            if (nmcli({ u"-t"_s, u"-f"_s, u"NAME"_s, u"connection"_s, u"show"_s }, 30, &output) == Done)
                entries = terseNames(output);
        }
        // Asked even with an empty list, because the operator may type a name. An unset choose
        // function counts as a cancelled choice.
        const QString chosen = m_env.choose ? m_env.choose(entries).trimmed() : QString();
        if (chosen.isEmpty()) {
            say(u"no dial-up entry chosen"_s);
            return NoChoice;
        }
        // QSaveFile puts the file in place only on commit, so the caller finds either the whole
        // name or no file.
        QSaveFile file(selection);
        if (!file.open(QIODevice::WriteOnly) || file.write(Cp1252::encode(chosen) + "\r\n") < 0 || !file.commit()) {
            say(u"cannot write %1: %2"_s.arg(selection, file.errorString()));
            return Failed;
        }
        return Done;
    }

    int dial(const QString &entry)
    {
        const QString marker = path(DialledFile);
        QFile::remove(marker);
        if (m_env.nmcli.isEmpty()) {
            say(u"cannot dial \"%1\": NetworkManager (nmcli) is not installed"_s.arg(entry));
            return NoNetworkManager;
        }
        // nmcli is told to give up after waitSeconds, and the process gets 15 seconds more (90 and
        // 105 by default), so that nmcli's own error can arrive before the process is killed.
        const int code
            = nmcli({ u"--wait"_s, QString::number(m_env.waitSeconds), u"connection"_s, u"up"_s, u"id"_s, entry },
                m_env.waitSeconds + 15, nullptr);
        if (code != Done) {
            say(u"cannot dial \"%1\""_s.arg(entry));
            return code;
        }
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly) || file.write("OK\r\n") < 0) {
            say(u"cannot write %1: %2"_s.arg(marker, file.errorString()));
            return Failed;
        }
        return Done;
    }

    int hangUp(const QString &entry)
    {
        // Goes first, so the marker does not outlast a hang-up that nmcli refuses or cannot be
        // asked for.
        QFile::remove(path(DialledFile));
        if (m_env.nmcli.isEmpty()) {
            say(u"cannot hang up \"%1\": NetworkManager (nmcli) is not installed"_s.arg(entry));
            return NoNetworkManager;
        }
        return nmcli({ u"connection"_s, u"down"_s, u"id"_s, entry }, 30, nullptr);
    }

    void say(const QString &text) const
    {
        if (m_env.messages) {
            *m_env.messages << u"rasdial: "_s << text << Qt::endl;
        }
    }

private:
    QString path(const QString &name) const { return QDir(m_env.folder).filePath(name); }

    // Done means that nmcli started, ended normally and returned 0. The output is filled before
    // the exit code is checked, so it counts only together with Done.
    int nmcli(const QStringList &arguments, int seconds, QByteArray *output) const
    {
        QProcess process;
        process.start(m_env.nmcli, arguments);
        if (!process.waitForStarted(10000)) {
            say(u"cannot start %1: %2"_s.arg(m_env.nmcli, process.errorString()));
            return NoNetworkManager;
        }
        if (!process.waitForFinished(seconds * 1000)) {
            process.kill();
            process.waitForFinished(5000);
            say(u"nmcli did not answer within %1 s"_s.arg(seconds));
            return Failed;
        }
        if (output)
            *output = process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            say(u"nmcli %1 failed (exit code %2)%3"_s.arg(arguments.join(u' '))
                    .arg(process.exitCode())
                    .arg(why.isEmpty() ? QString() : u": "_s + why));
            return Failed;
        }
        return Done;
    }

    // Only a reference: the environment must outlive the Runner, as it does in run.
    const Environment &m_env;
};

} // namespace

QStringList terseNames(const QByteArray &output)
{
    QStringList names;
    for (const QByteArray &line : output.split('\n')) {
        QString name;
        const QString text = QString::fromUtf8(line).trimmed();
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The character after a backslash is taken as it is: Home\:5 becomes Home:5. A
            // backslash at the very end stays.
            if (text[i] == u'\\' && i + 1 < text.size())
                ++i;
            name += text[i];
        }
        // Drops the empty piece after the last newline and lists a name shared by several
        // connections once.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

int run(const QStringList &arguments, const Environment &environment)
{
    Runner runner(environment);
    const Command command = parse(arguments);
    // An s with a name, and a d or h without one, fall through to the usage text.
    if (command.command == u"s"_s && command.entry.isEmpty())
        return runner.choose();
    if (command.command == u"d"_s && !command.entry.isEmpty())
        return runner.dial(command.entry);
    if (command.command == u"h"_s && !command.entry.isEmpty())
        return runner.hangUp(command.entry);
    runner.say(u"usage: rasdial s | d NAME | h NAME"_s);
    return Usage;
}

} // namespace RasDial
