/*
 * Decides whether an error is a transient network failure, first by the kind of a NetworkException
 * and then by known phrases in its text. The overload for exception pointers unwraps the error and
 * passes it to the other one.
 */
#include "account/NetworkError.h"

#include <QStringList>

bool isNetworkErrorText(const QString &text)
{
    // Compared with lower-cased text, so a marker added here must be lower case: "Connection
    // refused" matches only through its lowered form.
    static const QStringList markers{
        QStringLiteral("authretryablefetchexception"),
        QStringLiteral("handshakeexception"),
        QStringLiteral("socketexception"),
        QStringLiteral("failed host lookup"),
        QStringLiteral("connection terminated during handshake"),
        QStringLiteral("no address associated with hostname"),
        QStringLiteral("connection closed before full header was received"),
        QStringLiteral("connection refused"),
        QStringLiteral("connection reset by peer"),
        QStringLiteral("socket closed before request was sent"),
        QStringLiteral("network is unreachable"),
    };
    const QString lower = text.toLower();
    for (const QString &marker : markers) {
        if (lower.contains(marker))
            return true;
    }
    return false;
}

bool isNetworkError(const std::exception &error)
{
    if (const auto *network = dynamic_cast<const NetworkException *>(&error)) {
        // The kinds tlsCertificate and other do not decide the answer; they fall through to the
        // text rule below.
        if (network->kind() == NetworkException::Kind::socket || network->kind() == NetworkException::Kind::tls)
            return true;
    }
    return isNetworkErrorText(QString::fromUtf8(error.what()));
}

bool isNetworkError(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isNetworkError(e);
    } catch (...) {
        // Something thrown that is not a std::exception has neither kind nor text to judge.
        return false;
    }
}
