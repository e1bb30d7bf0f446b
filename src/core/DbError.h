#pragma once

#include <QString>
#include <stdexcept>

// A database could not be opened or a statement failed. The message names
// the database (file, or database and host) and carries the engine's text;
// it never holds a password.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
