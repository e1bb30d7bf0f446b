#pragma once

#include "NetTransfer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// What a service proxy needs of HTTP: fetch a service description and post
// a SOAP request, each within the transport's receive time-out. The proxy
// calls only this interface, so another transport can stand in for HTTP.
class SoapTransport
{
public:
    static constexpr int DefaultReceiveTimeoutMs = 30000;

    virtual ~SoapTransport() = default;

    virtual TransferResult get(const QString &url) = 0;
    virtual TransferResult post(const QString &url, const QByteArray &envelope, const QString &soapAction) = 0;

    // A transfer fails when no byte arrives for this long (0: no limit).
    int receiveTimeoutMs() const { return m_receiveTimeoutMs; }
    void setReceiveTimeoutMs(int milliseconds) { m_receiveTimeoutMs = milliseconds; }

private:
    int m_receiveTimeoutMs = DefaultReceiveTimeoutMs;
};

// SOAP over HTTP with libcurl: no proxy server, the libcurl defaults of
// NetTransfer for the connection, an answer of at most maxAnswerBytes.
class HttpSoapTransport final : public SoapTransport
{
public:
    TransferResult get(const QString &url) override;
    TransferResult post(const QString &url, const QByteArray &envelope, const QString &soapAction) override;

    int connectTimeoutMs = 30000;
    qint64 maxAnswerBytes = 256LL * 1024 * 1024;

private:
    TransferOptions options() const;
};

// The transport of a proxy that was made without one: HttpSoapTransport
// unless a factory was set. SetSoapTransportFactory returns the factory it
// replaces; an empty factory sets HTTP again.
using SoapTransportFactory = std::function<std::unique_ptr<SoapTransport>()>;
std::unique_ptr<SoapTransport> CreateSoapTransport();
SoapTransportFactory SetSoapTransportFactory(SoapTransportFactory factory);
