#pragma once

#include "ComTypes.h"

#include <QString>

#include <stdexcept>

// Error information of the current thread: the text of the last failed
// member call. It is kept on the thread's QThread object, so the program
// and every loaded control library (each with its own copy of this layer)
// see the same information.
namespace com {

void setErrorInfo(const QString &source, const QString &description);
void clearErrorInfo();
// The description of the last failure on this thread, cleared by reading.
QString takeErrorInfo(QString *source = nullptr);

// A failure with its result code: thrown by member code (the boundary turns
// it into the result and the error information) and by the host side
// (ControlSite) for a failed call.
class ComError : public std::runtime_error
{
public:
    ComError(HRESULT result, const QString &message);
    HRESULT result() const { return m_result; }
    const QString &message() const { return m_message; }
    // "0x80020005: <message>"
    QString toString() const;

private:
    HRESULT m_result;
    QString m_message;
};

QString hresultText(HRESULT h); // "0x80020005"

// Sets the error information and returns h, for "return fail(...)".
HRESULT fail(HRESULT h, const QString &source, const QString &description);

} // namespace com
