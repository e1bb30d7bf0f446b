#pragma once

#include "SoapContract.h"
#include "SoapTransport.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// The remote-interface proxy of a contract: calls its operations over a
// transport at an endpoint address. In the WSDL form the endpoint is read
// from the service description at wsdlLocation (the port portName of the
// service serviceName) when the first operation is called; in the direct
// form it is url.
class SoapProxy
{
public:
    // Without a transport the proxy makes its own (CreateSoapTransport) and
    // frees it with itself; a given transport stays the caller's.
    SoapProxy(const SoapContract &contract, SoapTransport *transport);

    const SoapContract &contract() const { return m_contract; }
    SoapTransport &transport() { return *m_transport; }

    void setWsdlLocation(const QString &location);
    QString wsdlLocation() const { return m_wsdlLocation; }
    void setService(const QString &name) { m_service = name; }
    QString service() const { return m_service; }
    void setPort(const QString &name) { m_port = name; }
    QString port() const { return m_port; }
    void setUrl(const QString &url);
    QString url() const { return m_url; } // the endpoint, once known

    // Raises SoapError; its message names the interface, the operation and
    // the address, and shows no value of a secret parameter.
    QVariant invoke(const QString &operation, const QVariantList &arguments);

private:
    QString endpoint();
    QVariant call(const SoapOperation &operation, const QVariantList &arguments);

    const SoapContract &m_contract;
    std::unique_ptr<SoapTransport> m_ownTransport;
    SoapTransport *m_transport;
    QString m_wsdlLocation;
    QString m_service;
    QString m_port;
    QString m_url;
};

// The steps of a contract's proxy factory: an empty address becomes the
// default address on defaultHost (the WSDL or the SOAP path of the
// contract); the WSDL form sets the description's location, service and
// port and adds a positive extra receive time-out to the transport's; the
// direct form sets the endpoint and leaves the time-out alone. Makes no
// network call.
std::unique_ptr<SoapProxy> MakeSoapProxy(const SoapContract &contract, bool useWsdl, const QString &address,
    SoapTransport *transport, int extraReceiveTimeoutMs, const QString &defaultHost);
