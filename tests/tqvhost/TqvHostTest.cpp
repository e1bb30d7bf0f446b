/*
 * Runs the tqvhost command line program as a separate process and checks its exit code and printed
 * lines. Two test control libraries are registered, listed, described, scripted and unregistered
 * through it. Processes share no memory, so what one call registers reaches the next only through
 * the registry file in the test's temporary folder, and a test has to register a library before it
 * can run its control. Exit code 0 means success, 1 a failed action and 2 an unknown command.
 */
#include "ComTypes.h"
#include "ErrorInfo.h"
#include "RegistryFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct HostRun
{
    // Stays -1 until a run has filled it in, which none of the expected codes equals.
    int exitCode = -1;
    QStringList out;
    QString err;
};

class TqvHost : public ::testing::Test
{
protected:
    // Starts the program, waits up to a minute and collects its output. The working directory is
    // the temporary folder, so relative names in scripts, such as nofile.txt, are looked up there
    // and not in the source tree.
    HostRun tqvhost(QStringList args)
    {
        // Each prepend goes to the very front, so the path is added before its option and the
        // result reads --registry, path, command.
        args.prepend(m_dir.filePath(u"com-registry.ini"_s));
        args.prepend(u"--registry"_s);
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QString::fromLocal8Bit(ZK_TQVHOST), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        HostRun r;
        r.exitCode = p.exitCode();
        // Skipping empty parts drops the piece behind the final line end, so out.last() is the
        // last line printed.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString dual() const { return QString::fromLocal8Bit(ZK_TEST_DUAL_LIBRARY); }
    QString disp() const { return QString::fromLocal8Bit(ZK_TEST_DISP_LIBRARY); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Every test gets a new folder and so starts with an empty registry.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(TqvHost, RegistersListsDrivesAndUnregistersBothControls)
{
    ASSERT_EQ(tqvhost({u"register"_s, dual()}).exitCode, 0);
    ASSERT_EQ(tqvhost({u"register"_s, disp()}).exitCode, 0);
    const HostRun listed = tqvhost({u"list"_s});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The two libraries hold three classes together; two remain once the dual one is unregistered
    // at the end of this test.
    EXPECT_EQ(listed.out.last(), u"classes: 3"_s);
    EXPECT_TRUE(listed.out.join(u'\n').contains(u"TestDual.DualControl \"DualControl Element\""_s));

    // Each argument after the class name is one command, carried out in order on the same control.
    // "#1" addresses a member by its dispatch id, here the one the output calls Counter.
    const HostRun dualRun = tqvhost({u"run"_s, u"TestDual.DualControl"_s, u"set Caption=\"Guten Tag\""_s, u"get Caption"_s,
                                 u"set #1=41"_s, u"get #1"_s, u"call Add 40 2"_s, u"call Swap \"x\" \"y\""_s,
                                 u"mouse down 20 20"_s, u"mouse up 20 20"_s, u"events"_s,
                                 u"render "_s + artifactPath(u"tqvhost-dual.png"_s) + u" 320x120"_s});
    ASSERT_EQ(dualRun.exitCode, 0) << dualRun.err.toStdString();
    // Events are collected and printed only at the events command. OnChanged was raised by setting
    // the caption at the start, yet it is listed after the mouse lines and before OnClick, in the
    // order of raising. Swap returns nothing and shows its two changed arguments instead.
    const QStringList expected = {
        u"created TestDual.DualControl"_s,
        u"set Caption"_s,
        u"Caption = \"Guten Tag\""_s,
        u"set Counter"_s,
        u"Counter = 41"_s,
        u"Add = 42"_s,
        u"Swap = empty"_s,
        u"  argument 1 = \"y\""_s,
        u"  argument 2 = \"x\""_s,
        u"mouse down 20 20"_s,
        u"mouse up 20 20"_s,
        u"event OnChanged #300(\"Guten Tag\")"_s,
        u"event OnClick #202()"_s,
        u"events: 2"_s,
        u"rendered "_s + artifactPath(u"tqvhost-dual.png"_s) + u" 320x120"_s,
    };
    EXPECT_EQ(dualRun.out, expected);
    const QImage image(artifactPath(u"tqvhost-dual.png"_s));
    EXPECT_EQ(image.size(), QSize(320, 120));

    // persisted properties through a file, by name and by dispatch id
    const QString saved = file(u"saved.json"_s);
    // Three properties are set but only two are saved: Mode and the one with id 4, which is Rate.
    // Address is not persisted, so the fresh control in the next process reads it as 0 and not as
    // 7.
    const HostRun save = tqvhost({u"run"_s, u"TestDisp.DispControl.1"_s, u"set Mode=3"_s, u"set #4=9600"_s, u"set Address=7"_s,
                              u"save "_s + saved});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    EXPECT_EQ(save.out.last(), u"saved "_s + saved + u" (2 properties)"_s);
    const HostRun load = tqvhost({u"run"_s, u"TestDisp.DispControl.1"_s, u"load "_s + saved, u"get Mode"_s, u"get Rate"_s,
                              u"get Address"_s, u"reset"_s, u"get Mode"_s, u"call Start 2"_s, u"wait 300"_s, u"events"_s});
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    // mid(1) leaves out the "created" line. Reset takes Mode from the loaded 3 back to its default
    // of 10. The two Progress events arrive during the wait of 300, so the events command has to
    // come after it.
    EXPECT_EQ(load.out.mid(1), (QStringList{u"loaded "_s + saved, u"Mode = 3"_s, u"Rate = 9600"_s, u"Address = 0"_s,
                                            u"reset"_s, u"Mode = 10"_s, u"Start = 0"_s, u"waited 300"_s,
                                            u"event Progress #1(1, \"step 1 of 2\")"_s,
                                            u"event Progress #1(2, \"step 2 of 2\")"_s, u"events: 2"_s}));

    ASSERT_EQ(tqvhost({u"unregister"_s, dual()}).exitCode, 0);
    const HostRun gone = tqvhost({u"run"_s, u"TestDual.DualControl"_s, u"get Caption"_s});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.contains(com::hresultText(com::REGDB_E_CLASSNOTREG).prepend(u"error "_s))) << gone.err.toStdString();
    EXPECT_EQ(tqvhost({u"list"_s}).out.last(), u"classes: 2"_s);
}

TEST_F(TqvHost, DescribeListsMembersInSlotOrder)
{
    ASSERT_EQ(tqvhost({u"register"_s, dual()}).exitCode, 0);
    const HostRun d = tqvhost({u"describe"_s, u"TestDual.DualControl"_s});
    ASSERT_EQ(d.exitCode, 0) << d.err.toStdString();
    // contains() on a string list compares whole lines, so slot number, dispatch id, name and
    // types all have to match. A few members stand for the rest, and the total at the end catches
    // one too many or too few.
    EXPECT_TRUE(d.out.contains(u"member 1 #-518 get Caption(): BSTR"_s));
    EXPECT_TRUE(d.out.contains(u"member 14 #-514 get Enabled(): VARIANT_BOOL hidden"_s));
    EXPECT_TRUE(d.out.contains(u"member 19 #10 method Add(I4, I4): I4"_s));
    EXPECT_TRUE(d.out.contains(u"type 4 enum TxTestMode -"_s));
    EXPECT_EQ(d.out.last(), u"members: 25"_s);
}

TEST_F(TqvHost, BadScriptsAndCallsFailWithTheirLineAndResult)
{
    ASSERT_EQ(tqvhost({u"register"_s, dual()}).exitCode, 0);
    struct Case
    {
        const char *name;
        QString script;
        QString error; // the start of the error line
    };
    const Case cases[] = {
        {"unknown command", u"get Caption\nfly away\n"_s, u"line 2: error 0x80070057: unknown command fly"_s},
        {"unterminated quote", u"set Caption=\"open\n"_s, u"line 1: error 0x80070057: unterminated quoted text"_s},
        {"unknown name", u"get Nothing\n"_s, u"line 1: error 0x80020006: unknown name Nothing"_s},
        {"unknown dispatch id", u"get #4711\n"_s, u"line 1: error 0x80020003: no member with dispatch id 4711"_s},
        {"value that does not convert", u"# comment\nset Level=70000\n"_s, u"line 2: error 0x8002000A: Level"_s},
        {"wrong argument count", u"call Add 1\n"_s, u"line 1: error 0x8002000E: Add takes 2 argument(s), 1 given"_s},
        {"set without value", u"set Caption\n"_s, u"line 1: error 0x80070057: usage: set NAME=VALUE"_s},
        {"missing @file", u"set Caption=@nofile.txt\n"_s, u"line 1: error 0x80070057: cannot read nofile.txt"_s},
        {"no persistence", u"save x.json\n"_s, u"line 1: error 0x80004002"_s},
    };
    for (const Case &c : cases) {
        // Adds the case name to each failure message in this round of the loop.
        SCOPED_TRACE(c.name);
        const QString script = file(u"script.txt"_s);
        writeFileBytes(script, c.script.toUtf8());
        const HostRun r = tqvhost({u"run"_s, u"TestDual.DualControl"_s, u"--script"_s, script});
        EXPECT_EQ(r.exitCode, 1);
        // The script's path comes before the line number, and only the start of the error is
        // compared, so the text may go on after it.
        EXPECT_TRUE(r.err.contains(script + u' ' + c.error)) << r.err.toStdString();
    }
    const HostRun missing = tqvhost({u"register"_s, u"nothing.so"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u"0x800401F8"_s)) << missing.err.toStdString();
    EXPECT_EQ(tqvhost({u"frobnicate"_s}).exitCode, 2);
}

TEST_F(TqvHost, AMessageBoxIsPrintedAndAnswered)
{
    ASSERT_EQ(tqvhost({u"register"_s, dual()}).exitCode, 0);
    const struct
    {
        QStringList options;
        int answer;
    } cases[] = {{{}, 0x400 /* Ok: not offered, the default button */}, {{u"--answer"_s, u"yes"_s}, 0x4000},
                 {{u"--answer"_s, u"no"_s}, 0x10000}};
    for (const auto &c : cases) {
        // The --answer option belongs to the program and stands before the run command. The reply
        // is printed in decimal: 0x4000 for yes appears as "Ask = 16384".
        const HostRun r = tqvhost(c.options + QStringList{u"run"_s, u"TestDual.DualControl"_s, u"call Ask \"Weiter?\""_s});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.mid(1), (QStringList{u"message box: Weiter?"_s, u"Ask = "_s + QString::number(c.answer)}));
    }
}

TEST_F(TqvHost, ARegistryFileThatIsAFolderFailsTheRegistration)
{
    // the registry file is a folder: registering fails and prints why
    ASSERT_TRUE(QDir().mkpath(file(u"com-registry.ini"_s)));
    const HostRun r = tqvhost({u"register"_s, dual()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"error 0x80040200: the registry file"_s)) << r.err.toStdString();
    // Checked apart from the start of the message, so the test does not depend on the text between
    // the two parts.
    EXPECT_TRUE(r.err.contains(u"it is a folder"_s));
}
