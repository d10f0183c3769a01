/*
 * Reads a caught exception for the sign-in screens by searching its text form for known phrases.
 * classifyAuthError picks a code, authErrorMessage turns that code into a translated sentence, and
 * logAuthFailure writes the raw type and text instead. Nothing is stored between calls, and the
 * code hangs mostly on wording, so rephrasing an exception can change it.
 */
#include "account/AuthErrors.h"

#include "account/AuthTypes.h"
#include "core/Log.h"
#include "core/StateError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {
// The match is case-sensitive, so callers pass lower-cased text and lower-case needles; an empty
// list matches nothing.
bool containsAny(const QString &text, const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}
} // namespace

QString authErrorCodeName(AuthErrorCode code)
{
    // There is no default label, so the compiler can warn when a new enumerator lacks a name; the
    // return after the switch catches values outside the enum.
    switch (code) {
    case AuthErrorCode::cancelled:
        return QStringLiteral("cancelled");
    case AuthErrorCode::emailNotConfirmed:
        return QStringLiteral("email_not_confirmed");
    case AuthErrorCode::userAlreadyRegistered:
        return QStringLiteral("user_already_registered");
    case AuthErrorCode::invalidCredentials:
        return QStringLiteral("invalid_credentials");
    case AuthErrorCode::networkError:
        return QStringLiteral("network_error");
    case AuthErrorCode::rateLimited:
        return QStringLiteral("rate_limited");
    case AuthErrorCode::serviceUnavailable:
        return QStringLiteral("service_unavailable");
    case AuthErrorCode::authException:
        return QStringLiteral("auth_exception");
    case AuthErrorCode::unknownError:
        return QStringLiteral("unknown_error");
    }
    return QStringLiteral("unknown_error");
}

// The order of the tests settles texts that fit several rows: "network request aborted" holds both
// "aborted" and "network" and comes out as cancelled, because cancellation is tested first.
AuthErrorCode classifyAuthError(const std::exception_ptr &error)
{
    const QString text = errorText(error).toLower();
    // "cancel" already matches the longer spellings, so the same three needles decide here as in
    // isUserCancellation; change both together or their answers drift apart.
    if (containsAny(text, {"cancel", "canceled", "cancelled", "aborted", "user closed", "sign_in_canceled"}))
        return AuthErrorCode::cancelled;
    if (text.contains(QLatin1String("email not confirmed")))
        return AuthErrorCode::emailNotConfirmed;
    if (text.contains(QLatin1String("already registered")))
        return AuthErrorCode::userAlreadyRegistered;
    if (containsAny(text, {"invalid login credentials", "invalid credentials", "invalid_grant"}))
        return AuthErrorCode::invalidCredentials;
    if (containsAny(text, {"network", "socket", "failed host lookup", "timed out"}))
        return AuthErrorCode::networkError;
    if (containsAny(text, {"rate limit", "too many"}))
        return AuthErrorCode::rateLimited;
    if (containsAny(text, {"service unavailable", "temporarily unavailable"}))
        return AuthErrorCode::serviceUnavailable;
    // The exception's type counts only when no phrase matched.
    return isAuthException(error) ? AuthErrorCode::authException : AuthErrorCode::unknownError;
}

bool isUserCancellation(const std::exception_ptr &error)
{
    const QString text = errorText(error).toLower();
    return containsAny(text, {"cancel", "aborted", "user closed"});
}

QString genericAuthErrorMessage()
{
    return QCoreApplication::translate("AuthErrors", "Something went wrong. Please try again.");
}

QString authErrorMessage(const std::exception_ptr &error, const std::optional<QString> &fallback)
{
    switch (classifyAuthError(error)) {
    case AuthErrorCode::emailNotConfirmed:
        return QCoreApplication::translate("AuthErrors", "Email not verified. Please check your inbox.");
    case AuthErrorCode::userAlreadyRegistered:
        return QCoreApplication::translate("AuthErrors", "Account already exists, please sign in");
    case AuthErrorCode::invalidCredentials:
        return QCoreApplication::translate("AuthErrors", "Incorrect email or password");
    case AuthErrorCode::networkError:
        return QCoreApplication::translate("AuthErrors", "Network connection failed. Please try again.");
    case AuthErrorCode::rateLimited:
        return QCoreApplication::translate("AuthErrors", "Too many attempts. Please wait a moment and try again.");
    case AuthErrorCode::serviceUnavailable:
        return QCoreApplication::translate(
            "AuthErrors", "Authentication service is temporarily unavailable. Please try again later.");
    // Reached by cancelled, authException and unknownError. A fallback holding an empty string is
    // still used; only a missing one gives the generic message.
    default:
        return fallback.value_or(genericAuthErrorMessage());
    }
}

QString errorTypeName(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered first.
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        int status = 0;
        // typeid on the reference gives the thrown object's own type, not std::exception. The
        // demangled buffer is malloc'd and owned by the caller, so the name is copied into the
        // QString before the free; after a failure the pointer is null, which free accepts.
        char *demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(e).name());
        std::free(demangled);
        return name;
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

void logAuthFailure(const QString &provider, const QString &action, const std::exception_ptr &error)
{
    debugLogSink(QStringLiteral("[LoginScreen][") + provider + QStringLiteral("][") + action +
                 QStringLiteral("] failed: ") + errorTypeName(error) + QStringLiteral(": ") + errorText(error));
}
