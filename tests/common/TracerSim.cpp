/*
 * Builds a scenario of JSON steps, plays it in a Python tracer simulator and reads back what that
 * recorded. Each SimScript method appends one step and returns the script, so calls chain in
 * playing order. The start methods all end in startSim(), which writes the scenario, launches the
 * child and waits for its "ready" line; only then may a driver connect. For a serial line, socat
 * runs as a second child and must be up first. Afterwards finish() collects the exit code, and
 * chunks(), errors() and transcript() read the files in the scratch folder.
 */
#include "TracerSim.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

SimScript &SimScript::add(const char *key, const QJsonValue &value, double timeout)
{
    QJsonObject step;
    step.insert(QLatin1StringView(key), value);
    // Without a positive timeout the key is left out of the step altogether.
    if (timeout > 0)
        step.insert("timeout"_L1, timeout);
    m_steps.append(step);
    return *this;
}

SimScript &SimScript::expect(const QByteArray &bytes, double timeout)
{
    // Bytes travel as upper-case hex, since JSON strings cannot carry raw binary: the bytes 02 41
    // give {"expect":"0241"}.
    return add("expect", QString::fromLatin1(bytes.toHex().toUpper()), timeout);
}

SimScript &SimScript::read(int count, double timeout)
{
    return add("read", count, timeout);
}

SimScript &SimScript::readUntil(const QByteArray &bytes, double timeout)
{
    return add("read_until", QString::fromLatin1(bytes.toHex().toUpper()), timeout);
}

SimScript &SimScript::send(const QByteArray &bytes)
{
    return add("send", QString::fromLatin1(bytes.toHex().toUpper()));
}

SimScript &SimScript::flood(int count, char byte)
{
    QJsonObject step;
    step.insert("flood"_L1, count);
    step.insert("byte"_L1, QString::fromLatin1(QByteArray(1, byte).toHex()));
    m_steps.append(step);
    return *this;
}

SimScript &SimScript::sleep(double seconds)
{
    return add("sleep", seconds);
}

SimScript &SimScript::drain(double seconds)
{
    return add("drain", seconds);
}

SimScript &SimScript::pace(int baud)
{
    return add("pace", baud);
}

SimScript &SimScript::close()
{
    return add("close", true);
}

SimScript &SimScript::reset()
{
    return add("reset", true);
}

SimScript &SimScript::waitFile(const QString &path, double timeout)
{
    return add("wait_file", path, timeout);
}

SimScript &SimScript::waitClosed(double seconds)
{
    return add("wait_closed", seconds);
}

SimScript &SimScript::step(const QJsonObject &step)
{
    m_steps.append(step);
    return *this;
}

SimScript &SimScript::device(const char *module, QJsonObject options)
{
    // options is a copy, so the caller's object stays unchanged; a "device" key already in it is
    // overwritten.
    options.insert("device"_L1, QLatin1StringView(module));
    m_steps.append(options);
    return *this;
}

SimScript &SimScript::xorWire(bool on)
{
    return add("xor", on);
}

SimScript &SimScript::sendFrame(const QByteArray &text, const char *crc)
{
    QJsonObject step;
    step.insert("send_frame"_L1, QString());
    step.insert("hex"_L1, QString::fromLatin1(text.toHex().toUpper()));
    step.insert("crc"_L1, QLatin1StringView(crc));
    m_steps.append(step);
    return *this;
}

SimScript &SimScript::expectAck(double timeout)
{
    return add("expect_ack", true, timeout);
}

SimScript &SimScript::expectFrame(const QByteArray &text, const char *reply, const char *crc, double timeout)
{
    QJsonObject step;
    // A null array becomes JSON null, while an empty but non-null one stays a string, so
    // QByteArray() and QByteArray("") make different steps. The text goes as Latin-1 here, not as
    // hex.
    step.insert("expect_frame"_L1, text.isNull() ? QJsonValue() : QJsonValue(QString::fromLatin1(text)));
    step.insert("reply"_L1, QLatin1StringView(reply));
    step.insert("crc"_L1, QLatin1StringView(crc));
    if (timeout > 0)
        step.insert("timeout"_L1, timeout);
    m_steps.append(step);
    return *this;
}

QByteArray SimScript::json() const
{
    return QJsonDocument(m_steps).toJson(QJsonDocument::Compact);
}

bool TracerSim::Child::start(const QStringList &program)
{
    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends when the child executes its program; the copy that dup2 puts
    // on descriptor 1 does not inherit the flag and stays open as its output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    // The argument list is built before the fork because allocating in the child could hang on a
    // heap lock held by another thread. args owns the bytes that argv points to.
    std::vector<QByteArray> args;
    for (const QString &a : program)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = ::fork();
    // The child makes system calls only, and leaves by _exit so that the parent's buffers and
    // destructors are not run twice. A program that cannot be executed shows up as exit code 127,
    // not as a failed start().
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed, the child's exit can reach readLine() as end of file.
    if (pid < 0) {
        ::close(pipeFds[0]);
        return false;
    }
    out = pipeFds[0];
    return true;
}

bool TracerSim::Child::running()
{
    if (pid <= 0)
        return false;
    int st = 0;
    const pid_t r = ::waitpid(pid, &st, WNOHANG);
    // waitpid hands out the exit status once, so it is kept here. pid becomes -1 because the
    // system may give the number to another process, which a later kill() would otherwise hit.
    if (r == pid) {
        status = st;
        pid = -1;
        return false;
    }
    // 0 means the child is still alive; an error from waitpid counts as not running.
    return r == 0;
}

bool TracerSim::Child::wait(int ms)
{
    const QDeadlineTimer deadline(ms);
    // The state is checked before the deadline, so even wait(0) notices a child that has already
    // ended.
    while (running()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

void TracerSim::Child::kill()
{
    // running() collects a child that has ended, so the signal goes only to one not yet reaped;
    // wait() then reaps it.
    if (running()) {
        ::kill(pid, SIGKILL);
        wait(5000);
    }
    if (out >= 0) {
        ::close(out);
        out = -1;
    }
}

// Reads byte by byte so that nothing behind the newline is taken from the pipe. A timeout and end
// of file both give an empty result, and a line begun by then is dropped.
QByteArray TracerSim::Child::readLine(int ms)
{
    QByteArray line;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && out >= 0) {
        pollfd p{out, POLLIN, 0};
        // Waits at least 1 ms, as poll with 0 would return at once. A timeout or an interrupted
        // call goes back to the loop condition, which decides whether time is left.
        if (::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 1))) <= 0)
            continue;
        char c;
        if (::read(out, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line.append(c);
    }
    return {};
}

TracerSim::TracerSim() = default;

TracerSim::~TracerSim()
{
    m_sim.kill();
    m_socat.kill();
}

bool TracerSim::startSim(const SimScript &script, const QStringList &lineArgs)
{
    writeFileBytes(m_folder.filePath(u"scenario.json"_s), script.json());
    const QString tool = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tools/tracer-sim/tracer_sim.py"_s;
    if (!m_sim.start(QStringList{u"/usr/bin/python3"_s, tool, u"--scenario"_s, m_folder.filePath(u"scenario.json"_s),
                         u"--record"_s, m_folder.filePath(u"record.jsonl"_s)}
            + lineArgs))
        return false;
    const QByteArray line = m_sim.readLine(10000).trimmed();
    if (!line.startsWith("ready"))
        return false;
    // "ready 40123" yields port 40123 from position 6 on; a bare "ready" has 5 characters and
    // leaves m_port alone.
    if (line.size() > 6)
        m_port = quint16(line.mid(6).toUInt());
    return true;
}

bool TracerSim::startPty(const SimScript &script)
{
    const QString tracerEnd = m_folder.filePath(u"tracer"_s);
    m_hostDevice = m_folder.filePath(u"host"_s);
    // socat joins two pseudo terminals and links them under the names tracer and host: the
    // simulator opens the first, the driver under test the second.
    if (!m_socat.start({u"/usr/bin/socat"_s, u"pty,raw,echo=0,ignoreeof,link="_s + tracerEnd,
            u"pty,raw,echo=0,link="_s + m_hostDevice}))
        return false;
    const QDeadlineTimer deadline(5000);
    // The links appear some time after socat has started, and the simulator needs its end to
    // exist. If socat exits early, the wait stops before the 5 s are over.
    while (!(QFileInfo::exists(tracerEnd) && QFileInfo::exists(m_hostDevice))) {
        if (deadline.hasExpired() || !m_socat.running())
            return false;
        QThread::msleep(10);
    }
    return startSim(script, {u"--pty"_s, tracerEnd});
}

bool TracerSim::startListening(const SimScript &script)
{
    // Port 0 leaves the choice to the system; startSim() takes the number from the ready line.
    return startSim(script, {u"--listen"_s, u"0"_s});
}

bool TracerSim::startConnecting(const SimScript &script, quint16 port, double connectTimeout)
{
    m_port = port;
    const bool ok = startSim(script,
        {u"--connect"_s, u"127.0.0.1:%1"_s.arg(port), u"--connect-timeout"_s, QString::number(connectTimeout)});
    // Set again because startSim() overwrites m_port when the ready line carries a number.
    m_port = port;
    return ok;
}

bool TracerSim::finish(int timeoutMs)
{
    // Once the child has been reaped pid is -1, so a second call skips the wait and works from the
    // saved status.
    if (m_sim.pid > 0 && !m_sim.wait(timeoutMs)) {
        m_sim.kill();
        m_exitCode = -1;
        return false;
    }
    // An exit with code 3 gives m_exitCode 3 and false; an end by a signal gives -1.
    m_exitCode = WIFEXITED(m_sim.status) ? WEXITSTATUS(m_sim.status) : -1;
    return m_exitCode == 0;
}

void TracerSim::dropLine()
{
    // Without socat both pseudo terminals lose their other side, which the driver sees as a line
    // that hangs up.
    m_socat.kill();
}

QList<SimChunk> TracerSim::chunks() const
{
    QList<SimChunk> result;
    QFile file(m_folder.filePath(u"record.jsonl"_s));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        if (o.isEmpty())
            continue;
        SimChunk c;
        c.dir = o.value("dir"_L1).toString();
        // Error entries carry readable text in "text", the others hex in "hex"; errors() relies on
        // this when it decodes the bytes as UTF-8.
        c.bytes = c.dir == u"error"_s ? o.value("text"_L1).toString().toUtf8()
                                      : QByteArray::fromHex(o.value("hex"_L1).toString().toLatin1());
        c.t = qint64(o.value("t"_L1).toDouble());
        result.append(c);
    }
    return result;
}

QByteArray TracerSim::transcript() const
{
    QFile file(m_folder.filePath(u"record.jsonl.transcript"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TracerSim::errors() const
{
    QStringList texts;
    for (const SimChunk &c : chunks())
        if (c.dir == u"error"_s)
            texts.append(QString::fromUtf8(c.bytes));
    return texts.join(u"; "_s);
}

quint16 TracerSim::freePort()
{
    // The port is free at the moment of closing but not reserved, so use it soon.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString compareWithGolden(const QByteArray &text, const QString &relative)
{
    const QString path = testDataPath(relative);
    // With ZK_UPDATE_GOLDEN=1 the text replaces the golden file and counts as a match. Otherwise
    // an empty result means equal, and any other is the message to show.
    if (qEnvironmentVariable("ZK_UPDATE_GOLDEN") == u"1"_s) {
        writeFileBytes(path, text);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"no golden file "_s + path;
    const QByteArray golden = file.readAll();
    if (golden == text)
        return {};
    return u"differs from "_s + path + u":\n--- golden\n"_s + QString::fromLatin1(golden) + u"--- got\n"_s
        + QString::fromLatin1(text);
}

void TracerSim::makeGoFile(const QString &path)
{
    // Opening for writing is enough to create the file; its existence is the signal, so nothing is
    // written.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot make " + path.toStdString());
}
