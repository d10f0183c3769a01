#pragma once
// The identity providers' sign-in clients as the account service sees them.
#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

struct GoogleAccount {
    QString email;
    std::optional<QString> idToken;
};

// Google sign-in: initialised with the server client id before each sign-in.
class GoogleSignInClient
{
public:
    virtual ~GoogleSignInClient() = default;
    virtual void initialize(const QString &serverClientId) = 0;
    // The signed-in account; fails when the user cancels.
    virtual QFuture<GoogleAccount> authenticate() = 0;
    virtual QFuture<void> signOut() = 0;
    // Ends a sign-in still waiting for the user, as canceled.
    virtual void cancel() {}
};

struct AppleIdCredential {
    std::optional<QString> identityToken;
};

// A failure of Apple's authorisation; code "canceled" when the user closed the sheet.
class AppleAuthorizationException : public std::runtime_error
{
public:
    AppleAuthorizationException(const QString &code, const QString &message)
        : std::runtime_error(("AppleAuthorizationException(" + code + ", " + message + ")").toStdString()), m_code(code)
    {
    }
    QString code() const { return m_code; }

private:
    QString m_code;
};

class AppleSignInClient
{
public:
    virtual ~AppleSignInClient() = default;
    // Scopes "email" and "fullName"; the nonce is the SHA-256 hex of the raw nonce.
    virtual QFuture<AppleIdCredential> requestCredential(const QStringList &scopes, const QString &hashedNonce) = 0;
};

// This platform offers no Sign in with Apple: every request fails.
class UnavailableAppleSignInClient final : public AppleSignInClient
{
public:
    QFuture<AppleIdCredential> requestCredential(const QStringList &scopes, const QString &hashedNonce) override;
};

// 16 secure random bytes as base64url with padding (24 characters).
QString generateRawNonce();
