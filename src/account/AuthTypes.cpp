/*
 * Converts the auth service's JSON to values and back, and recognises auth exceptions behind an
 * exception_ptr. A session is read only when both tokens are there; its user is read leniently,
 * with absent fields left empty. The writers use the keys that the readers look for, so a written
 * session can be read again with the same expiry.
 */
#include "account/AuthTypes.h"

#include <limits>

namespace {
QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

// A value of another type counts as absent and is not converted: an email of 5 gives none, not
// "5".
std::optional<QString> optionalText(const QVariantMap &json, const QString &key)
{
    const QVariant value = json.value(key);
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
} // namespace

AuthException::AuthException(const QString &message, std::optional<QString> statusCode, std::optional<QString> code)
    : AuthException("AuthException", message, std::move(statusCode), std::move(code))
{
}

AuthException::AuthException(const char *typeName, const QString &message, std::optional<QString> statusCode,
                             std::optional<QString> code)
    : m_message(message), m_statusCode(std::move(statusCode)), m_code(std::move(code))
{
    // The text is built once and stored, because what() may not throw and returns a pointer that
    // must stay valid as long as the exception. Message "x" with status "400" gives
    // "AuthException(message: x, statusCode: 400, code: null)".
    m_text =
        (QString::fromLatin1(typeName) + QStringLiteral("(message: ") + message + QStringLiteral(", statusCode: ") +
         orNull(m_statusCode) + QStringLiteral(", code: ") + orNull(m_code) + QStringLiteral(")"))
            .toUtf8();
}

std::optional<QString> authExceptionMessage(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        // Catching the base class by reference also matches its subtypes.
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        return e.message();
    } catch (...) {
        return std::nullopt;
    }
}

bool isAuthException(const std::exception_ptr &error)
{
    // An auth exception with an empty message still counts, since the optional then holds an empty
    // text.
    return authExceptionMessage(error).has_value();
}

AuthUser authUserFromJson(const QVariantMap &json)
{
    AuthUser user;
    user.id = json.value(QStringLiteral("id")).toString();
    user.email = optionalText(json, QStringLiteral("email"));
    user.createdAt = optionalText(json, QStringLiteral("created_at"));
    user.lastSignInAt = optionalText(json, QStringLiteral("last_sign_in_at"));
    user.userMetadata = json.value(QStringLiteral("user_metadata")).toMap();
    return user;
}

// Absent values are left out rather than written as null; id and user_metadata are always written.
QVariantMap authUserToJson(const AuthUser &user)
{
    QVariantMap json{{QStringLiteral("id"), user.id}, {QStringLiteral("user_metadata"), user.userMetadata}};
    if (user.email)
        json.insert(QStringLiteral("email"), *user.email);
    if (user.createdAt)
        json.insert(QStringLiteral("created_at"), *user.createdAt);
    if (user.lastSignInAt)
        json.insert(QStringLiteral("last_sign_in_at"), *user.lastSignInAt);
    return json;
}

std::optional<AuthSession> authSessionFromJson(const QVariantMap &json, qint64 nowSeconds)
{
    AuthSession session;
    session.accessToken = json.value(QStringLiteral("access_token")).toString();
    session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    // An absolute expiry wins over a relative one. With neither, an hour is assumed: nowSeconds
    // 1000 gives 4600.
    if (json.contains(QStringLiteral("expires_at")))
        session.expiresAt = json.value(QStringLiteral("expires_at")).toLongLong();
    else
        session.expiresAt = expiryFromNow(nowSeconds, json.value(QStringLiteral("expires_in"), 3600).toLongLong());
    session.user = authUserFromJson(json.value(QStringLiteral("user")).toMap());
    return session;
}

qint64 expiryFromNow(qint64 nowSeconds, qint64 expiresIn)
{
    qint64 expiry = 0;
    // A sum can overflow only when both numbers have the same sign, so the sign of expiresIn tells
    // which end was passed: 1000 plus the largest qint64 stays at the largest.
    if (!__builtin_add_overflow(nowSeconds, expiresIn, &expiry))
        return expiry;
    return expiresIn > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QVariantMap authSessionToJson(const AuthSession &session)
{
    return {{QStringLiteral("access_token"), session.accessToken},
            {QStringLiteral("refresh_token"), session.refreshToken},
            {QStringLiteral("expires_at"), session.expiresAt},
            {QStringLiteral("user"), authUserToJson(session.user)}};
}

std::optional<QString> authErrorMessageOfBody(const QVariantMap &json)
{
    // Unlike recoveryErrorMessage, an unusable value does not end the search: {"msg": "", "error":
    // "x"} gives "x".
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        const QVariant value = json.value(QString::fromLatin1(key));
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString();
    }
    return std::nullopt;
}

bool isUnexpectedAuthAnswer(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so null is answered first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const AuthUnexpectedAnswerException &) {
        return true;
    } catch (...) {
        return false;
    }
}
