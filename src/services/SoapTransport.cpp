/*
 * Sends SOAP messages through NetTransfer and decides which transport a proxy gets when none is
 * given. Both transfers build their options afresh, so a changed time-out or size limit applies
 * from the next transfer on.
 */
#include "SoapTransport.h"

using namespace Qt::StringLiterals;

TransferOptions HttpSoapTransport::options() const
{
    TransferOptions options;
    options.connectTimeoutMs = connectTimeoutMs;
    options.receiveTimeoutMs = receiveTimeoutMs();
    options.maxBytes = maxAnswerBytes;
    return options;
}

TransferResult HttpSoapTransport::get(const QString &url)
{
    return NetTransfer::get(url, options());
}

TransferResult HttpSoapTransport::post(const QString &url, const QByteArray &envelope, const QString &soapAction)
{
    TransferOptions o = options();
    o.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")));
    // SOAP 1.1 carries the action as a quoted string
    o.headers.append(qMakePair(QByteArray("SOAPAction"), '"' + soapAction.toUtf8() + '"'));
    return NetTransfer::post(url, envelope, o);
}

namespace {

// Created on first use, so it is ready even when another static object asks for a transport during
// start-up.
SoapTransportFactory &factory()
{
    static SoapTransportFactory current;
    return current;
}

} // namespace

std::unique_ptr<SoapTransport> CreateSoapTransport()
{
    // An empty std::function tests false; calling it would throw.
    if (factory())
        return factory()();
    return std::make_unique<HttpSoapTransport>();
}

SoapTransportFactory SetSoapTransportFactory(SoapTransportFactory replacement)
{
    // The old factory is moved out before the new one goes in, so a caller can put it back later.
    SoapTransportFactory previous = std::move(factory());
    factory() = std::move(replacement);
    return previous;
}
