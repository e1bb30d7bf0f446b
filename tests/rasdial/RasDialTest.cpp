/*
 * Tests the dialling helper without a real NetworkManager. A shell script in a temporary folder
 * takes the place of nmcli and logs its argument lines, so a test can compare the command issued,
 * the exit code, the messages and the files left behind. The fixture hands RasDial::run an
 * Environment that points at this folder, the script, a message buffer and a choice function. The
 * last test starts the built program itself and gives it a PATH without nmcli.
 */
#include "RasDial.h"
#include "Cp1252.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A stand-in for nmcli that records every call in nmcli.log beside it,
// offers two connections (one with an escaped colon in its name), and
// fails to bring up the connection "Broken".
const QByteArray kFakeNmcli = R"(#!/bin/sh
printf '%s\n' "$*" >> "$(dirname "$0")/nmcli.log"
case "$*" in
  *"connection show"*) printf 'B\303\274ro\\:DSL\nMobil\n' ;;
  *"up id Broken"*) echo "Error: Connection activation failed" >&2; exit 4 ;;
esac
exit 0
)";

class RasDialTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString log;
    QString messages;
    // Writes into messages, which therefore has to be declared before it.
    QTextStream messageStream { &messages };
    QStringList offered;
    // What the choice function returns; an empty string counts as a cancelled choice.
    QString answer = u"Büro:DSL"_s;
    RasDial::Environment environment;

    void SetUp() override
    {
        const QString nmcli = dir.filePath(u"nmcli"_s);
        writeFileBytes(nmcli, kFakeNmcli);
        // Without the execute bit the script could not be started as a program.
        QFile::setPermissions(nmcli, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        log = dir.filePath(u"nmcli.log"_s);
        environment.folder = dir.path();
        environment.nmcli = nmcli;
        environment.messages = &messageStream;
        // Reads answer at the time of the call, so a test may change it between two runs.
        environment.choose = [this](const QStringList &entries) {
            offered = entries;
            return answer;
        };
    }

    QString file(const QString &name) const { return dir.filePath(name); }
    // One entry per start of the script. The script joins its arguments with blanks, so the log
    // does not show where one argument ends: the name Mobil Funk appears unquoted. No log file
    // means that nmcli was never started.
    QStringList calls() const
    {
        return QFile::exists(log) ? QString::fromUtf8(readFileBytes(log)).split(u'\n', Qt::SkipEmptyParts)
                                  : QStringList();
    }
};

} // namespace

TEST_F(RasDialTest, DialsAndHangsUpByName)
{
    // marker tells whether DialledFile must exist afterwards; call is the expected log line, and
    // an empty one means that nmcli must not be started at all.
    struct Case
    {
        QStringList arguments;
        int exitCode;
        bool marker;
        QString call;
    };
    const Case cases[] = {
        { { u"d"_s, u"Büro:DSL"_s }, RasDial::Done, true, u"--wait 90 connection up id Büro:DSL"_s },
        // the parameter text of older callers: one argument, the name quoted or not
        { { u"d \"Mobil Funk\""_s }, RasDial::Done, true, u"--wait 90 connection up id Mobil Funk"_s },
        { { u"d Mobil"_s }, RasDial::Done, true, u"--wait 90 connection up id Mobil"_s },
        { { u"d"_s, u"Broken"_s }, RasDial::Failed, false, u"--wait 90 connection up id Broken"_s },
        { { u"h"_s, u"Mobil"_s }, RasDial::Done, false, u"connection down id Mobil"_s },
        { { u"d"_s }, RasDial::Usage, false, QString() },
        { { u"x"_s, u"Mobil"_s }, RasDial::Usage, false, QString() },
        { {}, RasDial::Usage, false, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u'|').toStdString());
        // The script appends to its log, so the calls of the previous case have to go first.
        QFile::remove(log);
        writeFileBytes(file(RasDial::DialledFile), "stale"); // never taken as this call's success
        EXPECT_EQ(RasDial::run(c.arguments, environment), c.exitCode);
        // For usage errors the fate of the old marker is left open.
        if (!c.call.isEmpty()) {
            EXPECT_EQ(QFile::exists(file(RasDial::DialledFile)), c.marker);
        }
        EXPECT_EQ(calls(), c.call.isEmpty() ? QStringList() : QStringList { c.call });
    }
    // messages is not cleared between the cases, so one look after the loop covers them all. The
    // second text is what the script wrote to its error output.
    EXPECT_TRUE(messages.contains(u"cannot dial \"Broken\""_s)) << messages.toStdString();
    EXPECT_TRUE(messages.contains(u"Connection activation failed"_s)) << messages.toStdString();
    EXPECT_TRUE(messages.contains(u"usage: rasdial"_s));
}

TEST_F(RasDialTest, ChoiceWritesTheNameIntoTheSelectionFile)
{
    ASSERT_EQ(RasDial::run({ u"s"_s }, environment), RasDial::Done);
    // The script prints Büro\:DSL with the colon escaped; the name offered must have lost the
    // backslash, and the colon must not split it.
    EXPECT_EQ(offered, (QStringList { u"Büro:DSL"_s, u"Mobil"_s }));
    // Cp1252 stores ü as one byte, so the file holds 8 bytes for the name and 2 for the line end;
    // UTF-8 would need 11 in all.
    EXPECT_EQ(readFileBytes(file(RasDial::SelectionFile)), Cp1252::encode(u"Büro:DSL"_s) + "\r\n");

    // a cancelled choice leaves no file, not even the one of the last choice
    answer.clear();
    EXPECT_EQ(RasDial::run({ u"s"_s }, environment), RasDial::NoChoice);
    EXPECT_FALSE(QFile::exists(file(RasDial::SelectionFile)));
}

TEST_F(RasDialTest, WithoutNetworkManagerNothingIsDialled)
{
    // An empty path means that no nmcli was found.
    environment.nmcli.clear();
    // The marker of an earlier call has to go even though this one ends before dialling.
    writeFileBytes(file(RasDial::DialledFile), "stale");
    EXPECT_EQ(RasDial::run({ u"d"_s, u"Mobil"_s }, environment), RasDial::NoNetworkManager);
    EXPECT_FALSE(QFile::exists(file(RasDial::DialledFile)));
    EXPECT_TRUE(messages.contains(u"nmcli"_s) && messages.contains(u"not installed"_s)) << messages.toStdString();

    // the operator can still type an entry name
    EXPECT_EQ(RasDial::run({ u"s"_s }, environment), RasDial::Done);
    // There is nothing to list, yet the choice function is still asked: the file below holds its
    // answer.
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(readFileBytes(file(RasDial::SelectionFile)), Cp1252::encode(answer) + "\r\n");
}

TEST(RasDialProgram, SaysSoWhenItCannotDial)
{
    QTemporaryDir folder;
    // Serves as the child's whole PATH, so the result is the same on a machine that has nmcli
    // installed.
    QTemporaryDir emptyPath;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, emptyPath.path()); // no nmcli to be found
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path());
    process.start(qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/bin/rasdial"_s, { u"d"_s, u"Mobil"_s });
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), RasDial::NoNetworkManager);
    EXPECT_TRUE(process.readAllStandardError().contains("not installed"));
    // The program works in this folder, so an empty one proves that neither a marker nor a
    // selection file was written.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}
