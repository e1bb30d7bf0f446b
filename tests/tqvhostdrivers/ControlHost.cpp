/*
 * Runs the tracer control in tqvhost processes and turns what they print into values that tests
 * can compare. A ControlHost owns a scratch folder with the ini, registry and script files, and
 * registerControl() has to succeed there before a script can create the control. Each driver row
 * joins a tracer type, a kind of line, a simulator script and the expected results. startSim()
 * starts the simulator for a row and hands back the property lines, which startLines() builds into
 * a session script and settingsLine() into the matching settings text.
 */
#include "ControlHost.h"

#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Works in one pass from the left, so an escaped backslash is used up as a pair and a letter n
// after it stays a letter. Text without quotes at both ends, such as a number, comes back
// unchanged.
QString unquote(const QString &text)
{
    // The length is checked because a single quote character would count as both the opening and
    // the closing one.
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return text;
    QString out;
    const QString inner = text.mid(1, text.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        if (c == u'\\' && i + 1 < inner.size()) {
            const QChar n = inner[++i];
            c = n == u'n' ? u'\n' : n == u'r' ? u'\r' : n;
        }
        out += c;
    }
    return out;
}

// Text that is not valid JSON gives an empty object, not an error.
QJsonObject options(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject ellipse(int a, int b)
{
    return { { "ellipse"_L1, QJsonArray { a, b } } };
}

QJsonObject circle(int r)
{
    return { { "circle"_L1, r } };
}

} // namespace

HostEvents HostRun::events() const
{
    // The text part matches greedily up to the last quote before the closing bracket, so quotes
    // and brackets inside the text are kept. Lines of another form are skipped.
    static const QRegularExpression line(uR"(^event TraceEvent #1\((-?\d+), (".*")\)$)"_s);
    HostEvents events;
    for (const QString &l : out) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            events.append({ m.captured(1).toInt(), unquote(m.captured(2)) });
    }
    return events;
}

// Gives the first result at or after the line index from, so a caller can look past results it has
// already seen. A missing result and an empty quoted one both come back as an empty string;
// values() tells them apart by the size of its list.
QString HostRun::value(const QString &name, qsizetype from) const
{
    const QString start = name + u" = "_s;
    for (qsizetype i = from; i < out.size(); ++i) {
        if (out[i].startsWith(start))
            return unquote(out[i].mid(start.size()));
    }
    return QString();
}

QStringList HostRun::values(const QString &name) const
{
    const QString start = name + u" = "_s;
    QStringList found;
    for (const QString &l : out) {
        if (l.startsWith(start))
            found << unquote(l.mid(start.size()));
    }
    return found;
}

std::string HostRun::dump() const
{
    return (out.join(u'\n') + u"\n--- stderr:\n"_s + err).toStdString();
}

// Lets a Python tool compute the scenario: the tool reads the configuration from a file and writes
// one line with a JSON array, whose objects become the steps in order. A tool that does not start
// gives an empty script without a test failure here, while a line without steps is reported as
// one.
SimScript deviceScenario(const QString &module, const QJsonObject &config)
{
    SimScript script;
    // Has to live until the tool has read its configuration, since the folder is deleted together
    // with this object.
    QTemporaryDir dir;
    const QString configFile = dir.filePath(u"config.json"_s);
    writeFileBytes(configFile, QJsonDocument(config).toJson(QJsonDocument::Compact));
    TracerSim::Child child;
    const QString tool = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tools/tracer-sim/"_s + module;
    if (!child.start({ u"/usr/bin/python3"_s, tool, configFile }))
        return script;
    const QByteArray line = child.readLine(20000);
    child.wait(5000);
    // Ends a tool that is still running after the wait.
    child.kill();
    const QJsonArray steps = QJsonDocument::fromJson(line).array();
    EXPECT_FALSE(steps.isEmpty()) << module.toStdString() << " wrote no scenario";
    for (const QJsonValue &step : steps)
        script.step(step.toObject());
    return script;
}

SimScript nidekSerialScript()
{
    return SimScript().device("nidek_sim", options(R"({"protocol": "serial", "tilt": 42, "fcrv": 45})"));
}

SimScript nidekLanScript()
{
    // the delay lets the host open its line first (opening flushes it)
    return SimScript().device("nidek_sim", options(R"({"protocol": "lan", "delay": 0.3})"));
}

SimScript wecoScript()
{
    return SimScript().device("weco_sim", options(R"({"silence": 0.3, "linger": 0.5})"));
}

// Plays the tracer's side in order: it waits for the request, sends the record, expects the ACK
// byte 0x06 and then the closing message.
SimScript x92Script()
{
    auto side = [](double a, double b) {
        return QJsonObject { { "a"_L1, a }, { "b"_L1, b }, { "start"_L1, 0.002 },
            { "z"_L1, QJsonObject { { "sphere"_L1, 10000 } } } };
    };
    // The boxes fit the half axes of the two sides: 2 * 22.65 = 45.30 and 2 * 15.10 = 30.20 on the
    // right, 45.10 and 30.00 on the left. Change them together, or the record contradicts itself.
    const QJsonObject record { { "mode"_L1, u"3"_s }, { "hbox"_L1, QJsonArray { 45.30, 45.10 } },
        { "vbox"_L1, QJsonArray { 30.20, 30.00 } }, { "circ"_L1, QJsonArray { 152.3, 151.9 } }, { "dbl"_L1, 18.5 },
        { "right"_L1, side(2265, 1510) }, { "left"_L1, side(2255, 1500) } };
    return SimScript()
        .step({ { "x92_expect"_L1, u"request"_s } })
        .step({ { "x92_answer"_L1, record } })
        .expect("\x06")
        .step({ { "x92_expect"_L1, u"closing"_s } });
}

// The right side is an ellipse and the left a circle, with different distances, curves and tilts,
// so sides that were swapped would show in the result.
SimScript gt1000Script()
{
    auto block = [](const char *side, const QJsonObject &shape, int distance, int fcrv, int tilt) {
        return QJsonObject { { "count"_L1, 2 }, { "side"_L1, QLatin1StringView(side) }, { "shape"_L1, shape },
            { "distance"_L1, distance }, { "fcrv"_L1, fcrv }, { "tilt"_L1, tilt } };
    };
    return deviceScenario(u"gt1000_device.py"_s,
        { { "blocks"_L1,
              QJsonArray {
                  block("R", ellipse(2600, 1800), 2000, 450, 300), block("L", circle(2400), 2100, 500, 250) } },
            { "info"_L1, QJsonObject { { "values"_L1, QJsonArray { 10000, 20000 } } } } });
}

SimScript fd80Script()
{
    // The heights start at the same value on both sides but change in opposite directions, which
    // keeps the sides distinguishable beyond their shapes.
    auto side = [](const QJsonObject &shape, int delta) {
        return QJsonObject { { "shape"_L1, shape },
            { "heights"_L1, QJsonObject { { "start"_L1, 1500 }, { "delta"_L1, delta } } } };
    };
    return deviceScenario(u"fd80_device.py"_s,
        { { "right"_L1, side(ellipse(2600, 1800), 300) }, { "left"_L1, side(circle(2400), -200) } });
}

SimScript huvitzScript()
{
    auto side = [](const QJsonObject &shape) {
        return QJsonObject { { "shape"_L1, shape }, { "offset"_L1, QJsonArray { 0, 0 } } };
    };
    return deviceScenario(u"huvitz_device.py"_s,
        { { "record"_L1,
            QJsonObject { { "right"_L1, side(ellipse(2600, 1800)) }, { "left"_L1, side(circle(2400)) } } } });
}

// Takes the module name without ".py" and passes the options on the command line, unlike
// deviceScenario(). A null kind leaves that argument out. The result is the tool's first output
// line without its line end, or an empty array if the tool did not start.
QByteArray simRecordHex(const char *module, const char *kind, const QJsonObject &options)
{
    const QString tool
        = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tools/tracer-sim/"_s + QLatin1StringView(module) + u".py"_s;
    QStringList args { u"/usr/bin/python3"_s, tool };
    if (kind)
        args << QLatin1StringView(kind);
    args << QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
    TracerSim::Child child;
    if (!child.start(args))
        return {};
    const QByteArray line = child.readLine(20000);
    child.wait(5000);
    child.kill();
    return line.trimmed();
}

// Undoes a mask that XORs each byte with its position counted from 1, modulo 256. The first byte
// 1D becomes 1C, and the 256th is left as it is. An empty text is valid and gives no bytes, so ok,
// which must not be null, is what tells a failure from an empty result.
QByteArray unmaskHex(const QString &text, bool *ok)
{
    *ok = false;
    if (text.size() % 2 != 0)
        return {};
    // Lower case digits are refused too. The check has to come before fromHex(), which skips
    // characters that are no hex digits and would so shift the positions the mask depends on.
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return {};
    }
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>((i + 1) & 0xFF));
    *ok = true;
    return bytes;
}

const std::vector<DriverRow> &driverRows()
{
    // Built on the first call and kept to the end of the program, so references to rows stay
    // valid. Rows that differ only in tracer type or line share a script and a golden file, so a
    // change to one of those scripts affects each row that names it.
    static const std::vector<DriverRow> rows = {
        { "NidekSerial10", 10, Line::Pty, nidekSerialScript, "tracer/nidek-serial.golden",
            "Data successfully received.", 0, 0, 2500, 1800 },
        { "NidekSerial52", 52, Line::Pty, nidekSerialScript, "tracer/nidek-serial.golden",
            "Data successfully received.", 0, 0, 2500, 1800 },
        { "NidekSerial20ClearsFlowCtrl", 20, Line::Pty, nidekSerialScript, "tracer/nidek-serial.golden",
            "Data successfully received.", 2, 0, 2500, 1800 },
        { "NidekLan14Pty", 14, Line::Pty, nidekLanScript, "tracer/nidek-lan.golden", "Data successfully received.", 0,
            0, 2500, 1800 },
        { "NidekLan14TcpClient", 14, Line::TcpClient, nidekLanScript, "tracer/nidek-lan.golden",
            "Data successfully received.", 0, 0, 2500, 1800 },
        { "NidekLan14TcpServer", 14, Line::TcpServer, nidekLanScript, "tracer/nidek-lan.golden",
            "Data successfully received.", 0, 0, 2500, 1800 },
        { "Weco50", 50, Line::Pty, wecoScript, "tracer/weco.golden", "Data successfully received.", 0, 0, 2500, 1800 },
        { "X92_32", 32, Line::Pty, x92Script, "tracer/x92-two-sided.golden", "Data successfully received.", 0, 0, 2265,
            1510 },
        { "X92_34", 34, Line::Pty, x92Script, "tracer/x92-two-sided.golden", "Data successfully received.", 0, 0, 2265,
            1510 },
        { "Gt1000_41", 41, Line::Pty, gt1000Script, "tracer/gt1000-two-sides.golden", "Job successfully done.", 0, 0,
            2600, 1800, 1500 },
        { "Gt1000_42", 42, Line::Pty, gt1000Script, "tracer/gt1000-two-sides.golden", "Job successfully done.", 0, 0,
            2600, 1800, 1500 },
        { "Fd80_90", 90, Line::Pty, fd80Script, "tracer/fd80-record.golden", "Data successfully received.", 0, 0, 2600,
            1800 },
        { "Huvitz95Pty", 95, Line::Pty, huvitzScript, "tracer/huvitz-request-and-record.golden",
            "Data successfully received.", 0, 0, 2600, 1800 },
        { "Huvitz97Pty", 97, Line::Pty, huvitzScript, "tracer/huvitz-request-and-record.golden",
            "Data successfully received.", 0, 0, 2600, 1800 },
        { "Huvitz97TcpClient", 97, Line::TcpClient, huvitzScript, "tracer/huvitz-request-and-record.golden",
            "Data successfully received.", 0, 0, 2600, 1800 },
        { "Huvitz97TcpServer", 97, Line::TcpServer, huvitzScript, "tracer/huvitz-request-and-record.golden",
            "Data successfully received.", 0, 0, 2600, 1800 },
    };
    return rows;
}

// Until startSim() or setSerialLine() names another device, COM5 leads to a path that does not
// exist, so a session started too early cannot reach a real line.
ControlHost::ControlHost()
{
    EXPECT_TRUE(m_dir.isValid());
    setSerialLine(m_dir.filePath(u"no-such-line"_s));
}

// An empty script is what makes run() register the library instead of running the control.
bool ControlHost::registerControl()
{
    const HostRun r = run({}, waitCeilingMs());
    return r.exitCode == 0;
}

// Replaces the whole ini file, so it must be called before the run that is to use the device.
void ControlHost::setSerialLine(const QString &device)
{
    writeFileBytes(m_dir.filePath(u"TqvQintra.ini"_s), "[TqvQintra]\r\nCOM5=" + device.toLocal8Bit() + "\r\n");
}

// Each call starts a new process, so the control's properties and driver do not last from one
// script to the next; only the files in the folder do.
HostRun ControlHost::run(const QStringList &script, int timeoutMs)
{
    QStringList args { u"--registry"_s, m_dir.filePath(u"com-registry.ini"_s) };
    if (script.isEmpty()) {
        args << u"register"_s << QString::fromLocal8Bit(ZK_QINTRA_LIBRARY);
    } else {
        const QString scriptFile = m_dir.filePath(u"script.txt"_s);
        writeFileBytes(scriptFile, script.join(u'\n').toUtf8() + '\n');
        args << u"run"_s << u"TqvQintra.QintraCtrl.1"_s << u"--script"_s << scriptFile;
    }
    // Zero or a negative time selects the default ceiling.
    if (timeoutMs <= 0)
        timeoutMs = waitCeilingMs(120000);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ZK4_PROGRAM_DIR"_s, m_dir.path());
    // Lets Qt run without a display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir.path());
    p.start(QString::fromLocal8Bit(ZK_TQVHOST), args);
    HostRun r;
    // On a timeout the exit code keeps its initial value and err begins with the reason. The
    // second wait lets the killed process end, so that what it had printed can still be collected
    // below.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = u"tqvhost did not end within %1 ms"_s.arg(timeoutMs);
    } else {
        r.exitCode = p.exitCode();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Fills setup only when the simulator has started; on false it is left as it was. The script to
// run must begin with these lines, because they point the control at the line the simulator is on.
bool ControlHost::startSim(TracerSim &sim, const DriverRow &row, const SimScript &script, QStringList *setup)
{
    switch (row.line) {
    case Line::Pty:
        if (!sim.startPty(script))
            return false;
        // The device name exists only once the simulator runs, so the ini entry is written after
        // the start.
        setSerialLine(sim.hostDevice());
        *setup = { u"set Port=5"_s, u"set Rate=9600"_s };
        return true;
    // The simulator listens and the control connects to it. The address is given as one number:
    // 2130706433 is 0x7F000001, which is 127.0.0.1.
    case Line::TcpClient:
        if (!sim.startListening(script))
            return false;
        *setup = { u"set Port=99"_s, u"set IPAddress=2130706433"_s, u"set IPPort=%1"_s.arg(sim.port()) };
        return true;
    case Line::TcpServer: {
        // Here the control listens, so the port is picked first and given to both ends. The
        // simulator starts before the control does and is therefore given a long time to connect,
        // in seconds rather than milliseconds.
        const quint16 port = TracerSim::freePort();
        if (!sim.startConnecting(script, port, waitCeilingMs(60000) / 1000.0))
            return false;
        *setup = { u"set Port=98"_s, u"set IPPort=%1"_s.arg(port) };
        return true;
    }
    }
    return false;
}

// The properties come before Start, which uses them. The script then waits for event 9, because
// the session goes on after Start has returned.
QStringList startLines(int tracerTyp, const QStringList &setup)
{
    QStringList lines { u"set TracerTyp=%1"_s.arg(tracerTyp) };
    lines << setup;
    lines << u"call Start"_s << u"waitfor 9 %1"_s.arg(waitCeilingMs(60000));
    return lines;
}

QString settingsLine(const DriverRow &row, const QStringList &setup)
{
    QString tcpPort;
    for (const QString &l : setup) {
        if (l.startsWith(u"set IPPort="_s))
            tcpPort = l.mid(11);
    }
    switch (row.line) {
    case Line::Pty:
        return u"%1 COM5,9600,8,0,0,%2 ver:4.42 TQV debug=0"_s.arg(row.tracerTyp).arg(row.flowCtrl);
    case Line::TcpClient:
        return u"%1 TCPIP,127.0.0.1,%2 ver:4.42 debug=0"_s.arg(row.tracerTyp).arg(tcpPort);
    case Line::TcpServer:
        return u"%1 TCPIP PAS,%2 ver:4.42 debug=0"_s.arg(row.tracerTyp).arg(tcpPort);
    }
    return QString();
}
