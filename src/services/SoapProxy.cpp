/*
 * Carries out a named operation: it finds the row in the contract, writes the request, learns the
 * endpoint, posts and reads the answer. Control runs from invoke through call to endpoint, the
 * transport and SoapEnvelope, and errors come back through invoke, which rewrites their text for
 * the caller. The endpoint is kept in m_url; in the WSDL form it stays empty until the first call
 * has read the description. Service and port names must therefore be set before that call.
 */
#include "SoapProxy.h"

#include "SafeXml.h"
#include "SoapEnvelope.h"
#include "SoapError.h"

#include <QDomDocument>
#include <QUrl>

#include <curl/curl.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString WsdlNs = u"http://schemas.xmlsoap.org/wsdl/"_s;
const QString WsdlSoapNs = u"http://schemas.xmlsoap.org/wsdl/soap/"_s;

// NetTransfer's texts are sentences; here they follow a colon.
QString reasonText(const QString &sentence)
{
    QString reason = sentence.trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

SoapError transferError(const TransferResult &result, const QString &what)
{
    // A time-out shows up in two ways: as libcurl's own code, or as an abort by the callback with
    // a text that starts with "No answer". The test needs the original text, since reasonText
    // lowers the first letter.
    const bool timeout = result.curlCode == CURLE_OPERATION_TIMEDOUT
                         || (result.curlCode == CURLE_ABORTED_BY_CALLBACK && result.error.startsWith(u"No answer"_s));
    QString reason = reasonText(result.error);
    if (result.curlCode == CURLE_PARTIAL_FILE)
        reason = u"the answer was cut off (%1)"_s.arg(reason);
    return SoapError(timeout ? SoapError::Kind::Timeout : SoapError::Kind::Transport, what + reason);
}

// An empty nameAttribute accepts any name. A null parent has no children and gives a null element,
// so endpoint can chain three lookups and test only the last.
QDomElement childNamed(
    const QDomElement &parent, const QString &ns, const QString &localName, const QString &nameAttribute)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.namespaceURI() == ns && e.localName() == localName
            && (nameAttribute.isEmpty() || e.attribute(u"name"_s) == nameAttribute))
            return e;
    return {};
}

// Removes user name and password from the address before it goes into an error text.
QString shownAddress(const QString &address)
{
    return QUrl(address).toString(QUrl::RemoveUserInfo);
}

} // namespace

// Keeps a reference to the contract, which must outlive the proxy. m_transport is the pointer used
// for all transfers, whoever owns the transport.
SoapProxy::SoapProxy(const SoapContract &contract, SoapTransport *transport)
    : m_contract(contract),
      m_transport(transport)
{
    if (!m_transport) {
        m_ownTransport = CreateSoapTransport();
        m_transport = m_ownTransport.get();
    }
}

void SoapProxy::setWsdlLocation(const QString &location)
{
    m_wsdlLocation = location;
    // Forgets the endpoint read from an earlier description, so the next call fetches the new one.
    m_url.clear();
}

void SoapProxy::setUrl(const QString &url)
{
    m_url = url;
    // The two forms exclude each other: the last setter called decides which one holds.
    m_wsdlLocation.clear();
}

// Returns the known address at once, otherwise reads it from the service description. A failure
// leaves m_url empty, so the next call tries again.
QString SoapProxy::endpoint()
{
    if (!m_url.isEmpty())
        return m_url;
    if (m_wsdlLocation.isEmpty())
        throw SoapError(SoapError::Kind::Transport, u"no address of the service is configured"_s);
    const TransferResult fetched = m_transport->get(m_wsdlLocation);
    if (!fetched.ok)
        throw transferError(fetched, u"the service description could not be read: "_s);
    QDomDocument document;
    QString error;
    if (!ParseXmlSafely(fetched.body, document, &error))
        throw SoapError(
            SoapError::Kind::BadAnswer, u"the service description is not well-formed XML (%1)"_s.arg(error));
    const QDomElement definitions = document.documentElement();
    if (definitions.namespaceURI() != WsdlNs || definitions.localName() != u"definitions"_s)
        throw SoapError(SoapError::Kind::BadAnswer, u"the service description is not a WSDL document"_s);
    const QDomElement service = childNamed(definitions, WsdlNs, u"service"_s, m_service);
    const QDomElement port = childNamed(service, WsdlNs, u"port"_s, m_port);
    const QDomElement address = childNamed(port, WsdlSoapNs, u"address"_s, QString());
    if (address.isNull())
        throw SoapError(SoapError::Kind::BadAnswer,
            u"the service description has no SOAP address for port %1 of service %2"_s.arg(m_port, m_service));
    const QString location = address.attribute(u"location"_s).trimmed();
    const QUrl url(location, QUrl::StrictMode);
    // The address comes from the fetched document, so it must be a strictly valid http or https
    // URL with a host before anything is posted to it.
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) || url.host().isEmpty())
        throw SoapError(SoapError::Kind::BadAnswer, u"the service description names no HTTP address for the service"_s);
    // Stored only after all checks; later calls skip the fetch.
    m_url = location;
    return m_url;
}

QVariant SoapProxy::call(const SoapOperation &operation, const QVariantList &arguments)
{
    // Written before the endpoint is looked up, so wrong arguments fail without any network
    // traffic.
    const QByteArray request = WriteSoapRequest(m_contract, operation, arguments);
    const QString url = endpoint();
    const TransferResult answer = m_transport->post(url, request, m_contract.soapAction(operation));
    if (!answer.ok) {
        // a fault comes with status 500; any other answer to an error status is no answer
        if (answer.status >= 400 && !answer.body.isEmpty()) {
            try {
                // Called only for what it throws. A fault is passed on; an HTML page sent with
                // status 404 raises BadAnswer, which is dropped here, and the transfer error below
                // reports the status failure instead.
                ReadSoapAnswer(answer.body, m_contract, operation);
            } catch (const SoapError &e) {
                if (e.kind() == SoapError::Kind::Fault)
                    throw;
            }
        }
        throw transferError(answer, QString());
    }
    return ReadSoapAnswer(answer.body, m_contract, operation);
}

QVariant SoapProxy::invoke(const QString &name, const QVariantList &arguments)
{
    const SoapOperation *operation = m_contract.operation(name);
    try {
        if (!operation)
            throw SoapError(SoapError::Kind::BadRequest, u"the interface has no such operation"_s);
        return call(*operation, arguments);
    } catch (const SoapError &e) {
        QString reason = e.message();
        QString faultString = e.faultString();
        if (operation) {
            // The service may repeat an argument in its fault text, so secret values are replaced
            // there and in the reason. Both bounds are needed because a wrong argument count also
            // ends up here.
            for (qsizetype i = 0; i < operation->parameters.size() && i < arguments.size(); ++i) {
                const QString secret = arguments[i].toString();
                // An empty search string would match between all characters and fill the text with
                // asterisks, so empty values are skipped.
                if (operation->parameters[i].secret && !secret.isEmpty()) {
                    reason.replace(secret, u"***"_s);
                    faultString.replace(secret, u"***"_s);
                }
            }
        }
        // Before the endpoint is known, the error names the location of the description, which is
        // what the call was trying to reach.
        const QString address = m_url.isEmpty() ? m_wsdlLocation : m_url;
        const QString where = address.isEmpty() ? QString() : u" at "_s + shownAddress(address);
        throw SoapError(e.kind(), u"%1.%2%3: %4"_s.arg(m_contract.interfaceName, name, where, reason), e.faultCode(),
            faultString);
    }
}

std::unique_ptr<SoapProxy> MakeSoapProxy(const SoapContract &contract, bool useWsdl, const QString &address,
    SoapTransport *transport, int extraReceiveTimeoutMs, const QString &defaultHost)
{
    QString location = address;
    // The path comes right after the host, so the contract's paths must start with a slash. With
    // both address and host empty the location stays empty, and the first call raises the error
    // about a missing address.
    if (location.isEmpty() && !defaultHost.isEmpty())
        location = u"http://"_s + defaultHost + (useWsdl ? contract.wsdlPath : contract.soapPath);
    auto proxy = std::make_unique<SoapProxy>(contract, transport);
    if (useWsdl) {
        proxy->setWsdlLocation(location);
        proxy->setService(contract.serviceName);
        proxy->setPort(contract.portName);
        if (extraReceiveTimeoutMs > 0) {
            SoapTransport &t = proxy->transport();
            // Summed in 64 bits and capped at the largest int, since two large int values could
            // overflow: 30000 and 60000 give 90000.
            const qint64 sum = qint64(t.receiveTimeoutMs()) + extraReceiveTimeoutMs;
            t.setReceiveTimeoutMs(int(qMin<qint64>(sum, std::numeric_limits<int>::max())));
        }
    } else {
        proxy->setUrl(location);
    }
    return proxy;
}
