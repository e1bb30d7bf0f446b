#pragma once

#include <QString>
#include <stdexcept>

// A file could not be opened, read or written. Raised where a routine's
// caller has to learn of the failure; the message names the file.
class IoError : public std::runtime_error
{
public:
    explicit IoError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
