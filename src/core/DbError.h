#pragma once

#include <QString>
#include <stdexcept>

// A database could not be opened or a statement failed. The message names
// the database (file, or database and host) and carries the engine's text;
// it never holds a password.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &nativeCode = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode)
    {
    }

    QString message() const { return m_message; }
    // The engine's own error number as text ("1049", "1142"), empty when
    // the error did not come from the engine.
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_nativeCode;
};
