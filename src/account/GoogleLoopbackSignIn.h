#pragma once
// Google sign-in for an installed desktop app: the system browser opens Google's
// consent page (authorization code with PKCE S256 and a random state, scopes
// "openid email profile"), Google redirects to a one-shot server on 127.0.0.1
// at a free port, and the code is exchanged for the account's identity token.
// A wrong path or state is answered 400 and the wait goes on; the user's
// refusal, five minutes of silence or cancel() end it with
// "Google sign-in canceled".
#include "account/HttpClient.h"
#include "account/SignInClients.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>

class TimerScheduler;

class GoogleSignInException : public std::runtime_error
{
public:
    explicit GoogleSignInException(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class GoogleLoopbackSignIn final : public GoogleSignInClient
{
public:
    struct Config {
        QString clientSecret; // optional for installed apps
        QUrl authorizationEndpoint;
        QUrl tokenEndpoint;
        int timeoutMs = 5 * 60 * 1000;
        static Config fromBuild();
    };
    using UrlOpener = std::function<bool(const QUrl &url)>;

    // Defaults: QDesktopServices::openUrl, the backend's HTTP client, Qt timers.
    explicit GoogleLoopbackSignIn(Config config, UrlOpener opener = nullptr,
                                  std::function<std::shared_ptr<HttpClient>()> makeHttpClient = nullptr,
                                  std::shared_ptr<TimerScheduler> timers = nullptr);
    ~GoogleLoopbackSignIn() override;

    void initialize(const QString &serverClientId) override;
    QFuture<GoogleAccount> authenticate() override;
    QFuture<void> signOut() override;
    // Ends a running sign-in as canceled (the login screen closed).
    void cancel() override;
    bool isWaiting() const;

    static inline const QString canceledMessage = QStringLiteral("Google sign-in canceled");
    static inline const QString callbackPath = QStringLiteral("/oauth2/callback");

    struct Flow;

private:
    Config m_config;
    QString m_clientId;
    UrlOpener m_opener;
    std::function<std::shared_ptr<HttpClient>()> m_makeHttpClient;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<Flow> m_flow;
};
