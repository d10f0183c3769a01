#pragma once
// Failures of the embedded database: what the start-up gate shows and what
// repository callers receive. The text is complete and shown as it stands.
#include <QString>
#include <stdexcept>

class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {
    }

    QString message() const { return m_message; }
    // The SQLite result code (extended) when the failure came from SQLite, 0 otherwise.
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// A state error: the database is used before it was opened.
class DatabaseStateError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};
