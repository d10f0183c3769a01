#pragma once
// How the sign-in screens read a failure: one of nine codes (also the analytics
// "reason_code") and a message in the UI language.
#include <QString>
#include <exception>
#include <optional>

enum class AuthErrorCode {
    cancelled,
    emailNotConfirmed,
    userAlreadyRegistered,
    invalidCredentials,
    networkError,
    rateLimited,
    serviceUnavailable,
    authException,
    unknownError,
};

// "cancelled", "email_not_confirmed", ...
QString authErrorCodeName(AuthErrorCode code);
// By the error's text form, lower-cased; the first matching row wins.
AuthErrorCode classifyAuthError(const std::exception_ptr &error);
// The text form contains "cancel", "aborted" or "user closed".
bool isUserCancellation(const std::exception_ptr &error);
// The message of the error's code in the current UI language; codes without a
// message of their own give the fallback, else the generic message.
QString authErrorMessage(const std::exception_ptr &error, const std::optional<QString> &fallback = std::nullopt);
QString genericAuthErrorMessage();
// The C++ type name of the error object ("AuthApiException").
QString errorTypeName(const std::exception_ptr &error);
// "[LoginScreen][<provider>][<action>] failed: <type>: <text form>" to the debug log sink.
void logAuthFailure(const QString &provider, const QString &action, const std::exception_ptr &error);
