#pragma once
// Transport failures of the HTTP layer, and the test that tells a transient
// network failure (worth a retry, not worth a crash report) from any other error.
#include <QString>
#include <exception>
#include <stdexcept>

class NetworkException : public std::runtime_error
{
public:
    enum class Kind {
        socket,         // connect, reset, refused, host lookup, time-out
        tls,            // handshake or general TLS failure
        tlsCertificate, // the peer's certificate did not validate
        other,          // protocol and client errors
    };
    NetworkException(Kind kind, const QString &message) : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// False for no error; never throws.
bool isNetworkError(const std::exception_ptr &error);
bool isNetworkError(const std::exception &error);
// The text rule alone, for errors known only by their text.
bool isNetworkErrorText(const QString &text);
