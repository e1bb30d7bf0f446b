#include "TracerSim.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

using namespace Qt::StringLiterals;

SimScript &SimScript::add(const char *key, const QJsonValue &value, double timeout)
{
    QJsonObject step;
    step.insert(QLatin1StringView(key), value);
    if (timeout > 0)
        step.insert("timeout"_L1, timeout);
    m_steps.append(step);
    return *this;
}

SimScript &SimScript::expect(const QByteArray &bytes, double timeout)
{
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

SimScript &SimScript::waitClosed(double seconds)
{
    return add("wait_closed", seconds);
}

QByteArray SimScript::json() const
{
    return QJsonDocument(m_steps).toJson(QJsonDocument::Compact);
}

TracerSim::TracerSim() = default;

TracerSim::~TracerSim()
{
    for (QProcess *p : {&m_sim, &m_socat}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

bool TracerSim::startSim(const SimScript &script, const QStringList &lineArgs)
{
    writeFileBytes(m_folder.filePath(u"scenario.json"_s), script.json());
    const QString tool = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tools/tracer-sim/tracer_sim.py"_s;
    m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sim.start(u"/usr/bin/python3"_s,
        QStringList{tool, u"--scenario"_s, m_folder.filePath(u"scenario.json"_s), u"--record"_s,
            m_folder.filePath(u"record.jsonl"_s)}
            + lineArgs);
    if (!m_sim.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_sim.canReadLine()) {
            const QByteArray line = m_sim.readLine().trimmed();
            if (!line.startsWith("ready"))
                return false;
            if (line.size() > 6)
                m_port = quint16(line.mid(6).toUInt());
            return true;
        }
        if (!m_sim.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            break;
    }
    return false;
}

bool TracerSim::startPty(const SimScript &script)
{
    const QString tracerEnd = m_folder.filePath(u"tracer"_s);
    m_hostDevice = m_folder.filePath(u"host"_s);
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    m_socat.start(u"/usr/bin/socat"_s,
        {u"pty,raw,echo=0,ignoreeof,link="_s + tracerEnd, u"pty,raw,echo=0,link="_s + m_hostDevice});
    if (!m_socat.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(5000);
    while (!(QFileInfo::exists(tracerEnd) && QFileInfo::exists(m_hostDevice))) {
        if (deadline.hasExpired() || m_socat.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(10);
    }
    return startSim(script, {u"--pty"_s, tracerEnd});
}

bool TracerSim::startListening(const SimScript &script)
{
    return startSim(script, {u"--listen"_s, u"0"_s});
}

bool TracerSim::startConnecting(const SimScript &script, quint16 port, double connectTimeout)
{
    m_port = port;
    const bool ok = startSim(script,
        {u"--connect"_s, u"127.0.0.1:%1"_s.arg(port), u"--connect-timeout"_s, QString::number(connectTimeout)});
    m_port = port;
    return ok;
}

bool TracerSim::finish(int timeoutMs)
{
    if (m_sim.state() != QProcess::NotRunning && !m_sim.waitForFinished(timeoutMs)) {
        m_sim.kill();
        m_sim.waitForFinished(5000);
        m_exitCode = -1;
        return false;
    }
    m_exitCode = m_sim.exitStatus() == QProcess::NormalExit ? m_sim.exitCode() : -1;
    return m_exitCode == 0;
}

void TracerSim::dropLine()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.kill();
        m_socat.waitForFinished(5000);
    }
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
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString compareWithGolden(const QByteArray &text, const QString &relative)
{
    const QString path = testDataPath(relative);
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
