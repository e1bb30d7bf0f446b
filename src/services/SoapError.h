#pragma once

#include <QString>

#include <stdexcept>

// A failed service call: raised by every operation of a service proxy. The
// message names the interface, the operation and the reason, never a secret
// parameter's value.
class SoapError : public std::runtime_error
{
public:
    enum class Kind {
        Transport, // no connection, an HTTP error status, a cut-off answer
        Timeout, // no answer within the receive time-out
        Fault, // the service answered with a SOAP fault
        BadAnswer, // the answer is not the expected SOAP message
        BadRequest, // the call's arguments cannot be sent
    };

    SoapError(Kind kind, const QString &message, const QString &faultCode = {}, const QString &faultString = {})
        : std::runtime_error(message.toStdString()),
          m_kind(kind),
          m_message(message),
          m_faultCode(faultCode),
          m_faultString(faultString)
    {
    }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString faultCode() const { return m_faultCode; }
    QString faultString() const { return m_faultString; }

private:
    Kind m_kind;
    QString m_message;
    QString m_faultCode;
    QString m_faultString;
};
