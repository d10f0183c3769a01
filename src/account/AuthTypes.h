#pragma once
// Values of the backend's auth service: sessions, responses, auth-state events
// and the auth exceptions with their text form.
#include "core/analytics/AuthStateSource.h" // AuthUser, AuthChangeEvent

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch
    AuthUser user;
    bool operator==(const AuthSession &) const = default;
};

struct AuthResponse {
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
};

struct AuthStateEvent {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<AuthSession> session;
    bool operator==(const AuthStateEvent &) const = default;
};

// The auth service's failures. what() is the text form
// "AuthException(message: ..., statusCode: ..., code: ...)", missing values as null;
// subtypes print their own name in place of the first word.
class AuthException : public std::exception
{
public:
    explicit AuthException(const QString &message, std::optional<QString> statusCode = std::nullopt,
                           std::optional<QString> code = std::nullopt);
    const char *what() const noexcept override { return m_text.constData(); }
    QString message() const { return m_message; }
    std::optional<QString> statusCode() const { return m_statusCode; }
    std::optional<QString> code() const { return m_code; }
    QString toString() const { return QString::fromUtf8(m_text); }

protected:
    AuthException(const char *typeName, const QString &message, std::optional<QString> statusCode,
                  std::optional<QString> code);

private:
    QString m_message;
    std::optional<QString> m_statusCode;
    std::optional<QString> m_code;
    QByteArray m_text;
};

// The service answered with an error status.
class AuthApiException : public AuthException
{
public:
    AuthApiException(const QString &message, const QString &statusCode, std::optional<QString> code = std::nullopt)
        : AuthException("AuthApiException", message, statusCode, std::move(code))
    {
    }
};

// The request did not reach the service or its answer did not come back.
class AuthRetryableFetchException : public AuthException
{
public:
    explicit AuthRetryableFetchException(const QString &message)
        : AuthException("AuthRetryableFetchException", message, std::nullopt, std::nullopt)
    {
    }
};

// An operation needs a session and there is none.
class AuthSessionMissingException : public AuthException
{
public:
    AuthSessionMissingException()
        : AuthException("AuthSessionMissingException", QStringLiteral("Auth session missing!"), QStringLiteral("400"),
                        std::nullopt)
    {
    }
};

// A sign-in or sign-up answered with a success status but without what it must hold
// (a session; for a sign-up at least the user).
class AuthUnexpectedAnswerException : public AuthException
{
public:
    AuthUnexpectedAnswerException()
        : AuthException("AuthUnexpectedAnswerException", QStringLiteral("The answer holds no session"), std::nullopt,
                        std::nullopt)
    {
    }
};
bool isUnexpectedAuthAnswer(const std::exception_ptr &error);

// The error's message when it is an auth exception.
std::optional<QString> authExceptionMessage(const std::exception_ptr &error);
bool isAuthException(const std::exception_ptr &error);

// Reading the service's JSON answers.
AuthUser authUserFromJson(const QVariantMap &json);
QVariantMap authUserToJson(const AuthUser &user);
// A session answer {access_token, refresh_token, expires_in or expires_at, user};
// none when a token is missing. nowSeconds dates expires_in.
std::optional<AuthSession> authSessionFromJson(const QVariantMap &json, qint64 nowSeconds);
// nowSeconds + expiresIn, held at the ends of the 64-bit range instead of overflowing (the
// server's or a link's "expires_in" can be any number).
qint64 expiryFromNow(qint64 nowSeconds, qint64 expiresIn);
QVariantMap authSessionToJson(const AuthSession &session);
// The message of an error answer: "msg", "message", "error_description" or
// "error", the first that is a non-empty text.
std::optional<QString> authErrorMessageOfBody(const QVariantMap &json);
