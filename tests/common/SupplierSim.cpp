/*
 * Runs the Python supplier simulator as a child process and exchanges files with it in a scratch
 * folder. The setters write below answers/ and control/, and the readers parse requests.log and
 * ftp-uploads.log anew on each call, so a result is a snapshot that later traffic does not change.
 * The HTTP port comes from the first line of the process's output; until it has been read the port
 * is 0 and the addresses built from it are of no use, so a test checks isRunning() first.
 */
#include "SupplierSim.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace Qt::StringLiterals;

QStringList SimRequest::paramNames() const
{
    QStringList names;
    for (const auto &p : params)
        names.append(p.first);
    return names;
}

// The first match wins when a name occurs twice. A missing parameter and one sent as nil both give
// a null string; paramNames() tells them apart.
QString SimRequest::param(const QString &name) const
{
    for (const auto &p : params)
        if (p.first == name)
            return p.second;
    return {};
}

SupplierSim::SupplierSim(bool withFtpInbox)
{
    const QString script = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tools/supplier-sim/supplier_sim.py"_s;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{script, u"--folder"_s, m_folder.path(), u"--watch-stdin"_s};
    if (withFtpInbox)
        arguments << u"--ftp-user"_s << FtpUser << u"--ftp-password"_s << FtpPassword;
    m_process.start(u"/usr/bin/python3"_s, arguments);
    if (!m_process.waitForStarted(waitCeilingMs()))
        return;
    // canReadLine comes first because the line may already be buffered, and waitForReadyRead would
    // then wait for further output. Half a line keeps the loop going; a timeout or the end of the
    // process leaves it with port 0.
    while (m_process.canReadLine() || m_process.waitForReadyRead(waitCeilingMs())) {
        if (m_process.canReadLine()) {
            m_port = m_process.readLine().trimmed().toInt();
            break;
        }
    }
}

SupplierSim::~SupplierSim()
{
    // The process has to be gone before the members are destroyed: m_folder, declared first, goes
    // last and removes the folder the process works in.
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString SupplierSim::hostPort() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

QString SupplierSim::url(const QString &path) const
{
    return u"http://"_s + hostPort() + path;
}

QString SupplierSim::wsdlUrl(const QString &interfaceName) const
{
    // Every name other than Calc gets the address of the public service.
    return interfaceName == Calc ? url(u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s)
                                 : url(u"/cgi-bin/ZK4PublicSOAP.dll/wsdl/IZK4PublicSOAP"_s);
}

QString SupplierSim::soapUrl(const QString &interfaceName) const
{
    return interfaceName == Calc ? url(u"/cgi-bin/TQCalcServicedll.dll/soap/ITQCalcService"_s)
                                 : url(u"/cgi-bin/ZK4PublicSOAP.dll/soap/IZK4PublicSOAP"_s);
}

QByteArray SupplierSim::installIniEntries() const
{
    // All three entries name the same simulator, which tells the services apart by the path of the
    // request.
    const QByteArray host = hostPort().toUtf8();
    return "CalcServiceHost1=" + host + "\r\nCalcServiceHost2=" + host + "\r\nPublicServiceHost=" + host + "\r\n";
}

void SupplierSim::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(relative);
    // Creates answers/ or control/ on first use. Truncate matters when a test sets a second,
    // shorter answer over a longer one.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void SupplierSim::setAnswer(const QString &operation, const QString &value, const QString &interfaceName)
{
    // For example, the operation Op with the default interface goes to
    // answers/ITQCalcService.Op.txt.
    write(u"answers/%1.%2.txt"_s.arg(interfaceName, operation), value.toUtf8());
}

void SupplierSim::setAnswerFor(const QString &operation, const QString &parameter, const QString &parameterValue,
    const QString &value, const QString &interfaceName)
{
    // One arg() call fills all four places at once, so a "%1" inside a parameter value stays as it
    // is. Op with parameter P and value 7 gives answers/ITQCalcService.Op.P=7.txt.
    write(u"answers/%1.%2.%3=%4.txt"_s.arg(interfaceName, operation, parameter, parameterValue), value.toUtf8());
}

void SupplierSim::setRawAnswer(const QString &operation, const QByteArray &body, const QString &interfaceName)
{
    write(u"answers/%1.%2.xml"_s.arg(interfaceName, operation), body);
}

void SupplierSim::setWsdl(const QByteArray &wsdl, const QString &interfaceName)
{
    write(u"answers/%1.wsdl"_s.arg(interfaceName), wsdl);
}

void SupplierSim::setBehaviour(const QString &target, const QString &mode)
{
    // Normal behaviour is the absence of the control file, not an empty one.
    if (mode.isEmpty())
        QFile::remove(m_folder.filePath(u"control/"_s + target));
    else
        write(u"control/"_s + target, mode.toUtf8());
}

QList<SimRequest> SupplierSim::requests() const
{
    QList<SimRequest> result;
    QFile file(m_folder.filePath(u"requests.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        // A line that is no JSON object, such as one still being written, parses to an empty
        // object and is skipped.
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        if (o.isEmpty())
            continue;
        // A request takes up two lines, joined by their number: {"seq":3,...} on arrival and
        // {"answered":3,"status":200,"delivered":true} later. The second only updates the entry
        // already in the list; without a matching entry it has no effect.
        if (o.contains("answered"_L1)) {
            const int seq = o.value("answered"_L1).toInt();
            for (SimRequest &r : result) {
                if (r.seq == seq) {
                    r.answered = true;
                    r.status = o.value("status"_L1).toInt();
                    r.delivered = o.value("delivered"_L1).toBool();
                }
            }
            continue;
        }
        SimRequest r;
        r.seq = o.value("seq"_L1).toInt();
        r.method = o.value("method"_L1).toString();
        r.path = o.value("path"_L1).toString();
        r.interfaceName = o.value("interface"_L1).toString();
        r.kind = o.value("kind"_L1).toString();
        r.soapAction = o.value("soapaction"_L1).toString();
        r.contentType = o.value("content_type"_L1).toString();
        r.operation = o.value("operation"_L1).toString();
        r.error = o.value("error"_L1).toString();
        r.behaviour = o.value("behaviour"_L1).toString();
        r.body = o.value("body"_L1).toString().toUtf8();
        for (const QJsonValue &p : o.value("params"_L1).toArray()) {
            // The array holds name, type and value. Both lists grow together, so index i in params
            // and in paramTypes means the same parameter.
            const QJsonArray triple = p.toArray();
            const QJsonValue value = triple.at(2);
            r.params.append({triple.at(0).toString(), value.isNull() ? QString() : value.toString()});
            r.paramTypes.append(triple.at(1).toString());
        }
        result.append(r);
    }
    return result;
}

QList<SimRequest> SupplierSim::soapRequests(const QString &operation) const
{
    QList<SimRequest> result;
    // An empty operation lets every SOAP request through; WSDL fetches and other requests are left
    // out either way.
    for (const SimRequest &r : requests())
        if (r.kind == u"soap"_s && (operation.isEmpty() || r.operation == operation))
            result.append(r);
    return result;
}

void SupplierSim::clearRequests()
{
    QFile::remove(m_folder.filePath(u"requests.log"_s));
}

QString SupplierSim::ftpHostPort() const
{
    const QString portFile = m_folder.filePath(u"ftp-port"_s);
    // readFileBytes throws on a missing file, so the check is what turns "no inbox" into an empty
    // string.
    if (!QFile::exists(portFile))
        return {};
    return u"127.0.0.1:"_s + QString::fromLatin1(readFileBytes(portFile)).trimmed();
}

QString SupplierSim::ftpInbox() const
{
    return m_folder.filePath(u"ftp/Volume_1/ftpvurma"_s);
}

QList<SupplierSim::FtpEvent> SupplierSim::ftpEvents() const
{
    QList<FtpEvent> events;
    QFile file(m_folder.filePath(u"ftp-uploads.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        if (o.isEmpty())
            continue;
        FtpEvent event;
        // The key present decides the kind of line: "login", then "renamed", and anything else
        // counts as an upload. Fields of the other kinds keep their defaults.
        if (o.contains("login"_L1)) {
            event.login = o.value("login"_L1).toString();
            event.loginOk = o.value("ok"_L1).toBool();
        } else if (o.contains("renamed"_L1)) {
            event.name = o.value("renamed"_L1).toString();
            event.renamedTo = o.value("to"_L1).toString();
        } else {
            event.name = o.value("name"_L1).toString();
            event.bytes = qint64(o.value("bytes"_L1).toDouble());
            event.complete = o.value("complete"_L1).toBool();
        }
        events.append(event);
    }
    return events;
}

void SupplierSim::setFtpRefuseRename(bool refuse)
{
    // Same control folder as setBehaviour(), with FTP.RNTO as the target.
    if (refuse)
        write(u"control/FTP.RNTO"_s, "refuse");
    else
        QFile::remove(m_folder.filePath(u"control/FTP.RNTO"_s));
}

QString SupplierSim::refusingUrl(const QString &path)
{
    // Port 0 lets the system pick a free port. Once the probe is closed nobody listens there,
    // though the port is not reserved, so use the address soon.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    // The path is filled in last, so that percent escapes in it are not taken for place markers.
    return u"http://127.0.0.1:%1%2"_s.arg(port).arg(path);
}
