#pragma once
// The account operations of the login screen, the password-recovery dialog and
// the account settings: sign-in with Apple, Google or e-mail and password,
// sign-up, resending the confirmation, the password-reset e-mail, signing out
// of every provider and deleting the account on the server.
#include "account/AuthTypes.h"
#include "account/AvatarCache.h"
#include "account/HttpClient.h"
#include "account/SignInClients.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BackendClient;

struct AuthServiceConfig {
    bool appleSignInAvailable = false;
    bool googleSignInAvailable = false;
    QString googleServerClientId;
    QString passwordResetUrl;
    QString backendUrl;
    QString anonKey;
    std::optional<QString> fallbackApiHost;
    // The password-reset request's own client (8 s to connect).
    std::function<std::shared_ptr<HttpClient>()> makeHttpClient;

    // The values of this build and its environment.
    static AuthServiceConfig fromBuild();
};

class AuthService : public std::enable_shared_from_this<AuthService>
{
public:
    AuthService(std::shared_ptr<BackendClient> backend, AuthServiceConfig config,
                std::shared_ptr<GoogleSignInClient> google, std::shared_ptr<AppleSignInClient> apple,
                std::shared_ptr<AvatarCache> avatars);

    QFuture<AuthResponse> signInWithApple();
    QFuture<AuthResponse> signInWithGoogle();
    QFuture<AuthResponse> signUpWithEmail(QString email, QString password);
    QFuture<AuthResponse> signInWithEmail(QString email, QString password);
    QFuture<void> resendSignupVerification(const QString &email);
    QFuture<void> sendPasswordResetEmail(QString email);
    QFuture<void> signOutEverywhere();
    QFuture<void> deleteAccountOnServer();
    // The screen that started a Google sign-in closed.
    void cancelGoogleSignIn();

    BackendClient &backend() const { return *m_backend; }
    const AuthServiceConfig &config() const { return m_config; }

private:
    void cacheAvatarOf(const AuthResponse &response);

    std::shared_ptr<BackendClient> m_backend;
    AuthServiceConfig m_config;
    std::shared_ptr<GoogleSignInClient> m_google;
    std::shared_ptr<AppleSignInClient> m_apple;
    std::shared_ptr<AvatarCache> m_avatars;
};

// The message of a password-reset error answer: "msg", else "message", else
// "error_description" (the first that is present and not null), when it is a
// non-empty text; none otherwise, and for a body that is not a JSON map.
std::optional<QString> recoveryErrorMessage(const QString &body);
