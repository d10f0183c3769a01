#pragma once
// The backend's auth API: sign-up, sign-in (password, identity token, e-mail
// link), sign-out, the user, and the session with its auth-state events.
//
// The session lives in the secret store: restored in the background by
// initialize() (then initialSession, with or without one), stored on every
// change, refreshed before a call that finds it expiring within 60 s and by a
// timer. A refused refresh ends the session (signedOut); a network failure
// keeps it and puts the error on the event stream.
#include "account/AuthTypes.h"
#include "account/HttpClient.h"
#include "account/SecretStore.h"

#include <QFuture>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;
class Timer;
class TimerScheduler;

inline constexpr const char *authRedirectUrl = "io.supabase.oratelle://login-callback";
inline constexpr const char *authSessionStorageKey = "oratelle-auth-session";
inline constexpr const char *authCodeVerifierStorageKey = "oratelle-auth-code-verifier";
inline constexpr int authRefreshMarginSeconds = 60;

class AuthClient : public std::enable_shared_from_this<AuthClient>
{
public:
    using EventListener = std::function<void(const AuthStateEvent &event)>;
    using ErrorListener = std::function<void(std::exception_ptr error)>;

    // timers and clock default to the app's (Qt timers, appClock()).
    AuthClient(QUrl baseUrl, QString anonKey, std::shared_ptr<HttpClient> httpClient,
               std::shared_ptr<SecretStore> store, std::shared_ptr<TimerScheduler> timers = nullptr,
               Clock *clock = nullptr);
    ~AuthClient();

    // Starts restoring the stored session; later calls do nothing.
    void initialize();
    bool isInitialized() const { return m_initialized; }

    std::optional<AuthSession> currentSession() const { return m_session; }
    std::optional<AuthStateEvent> lastEvent() const { return m_lastEvent; }
    // Events and errors of the stream, in order, until removed.
    int onAuthStateChange(EventListener onEvent, ErrorListener onError = {});
    void removeAuthStateListener(int id);

    QFuture<AuthResponse> signUp(QString email, QString password, QString emailRedirectTo);
    QFuture<AuthResponse> signInWithPassword(QString email, QString password);
    QFuture<AuthResponse> signInWithIdToken(QString provider, QString idToken,
                                            std::optional<QString> nonce = std::nullopt);
    QFuture<void> resendSignup(QString email, QString emailRedirectTo);
    // Ends the local session first (signedOut), then tells the server; its
    // 401 and 404 answers are ignored, other failures reach the caller.
    QFuture<void> signOut();
    // Throws AuthSessionMissingException without a session; nothing is sent then.
    QFuture<AuthUser> updatePassword(QString password);
    QFuture<AuthUser> fetchUser(QString accessToken);
    QFuture<AuthSession> refreshSession();
    QFuture<AuthResponse> exchangeCodeForSession(QString authCode);
    // A link of the e-mails: "?code=" signs in, a recovery fragment opens a
    // passwordRecovery session. Other links are logged redacted and ignored.
    QFuture<void> handleLink(QUrl link);
    static bool isAuthLink(const QUrl &link);
    // What such a link carries: a sign-in code, or a recovery session (tokens and expiry; an
    // expiry that is not after the epoch becomes an hour from now). None for anything else.
    struct LinkContent {
        std::optional<QString> code;
        QString accessToken;
        QString refreshToken;
        qint64 expiresAt = 0;
    };
    static std::optional<LinkContent> readLink(const QUrl &link, qint64 nowSeconds);
    // Told why a link of the account e-mails could not be used (an expired reset link, no
    // connection); an empty function stops it. A failure before any listener (the link a start
    // was given fails before the home shows) is told to the next listener.
    void setLinkFailureListener(std::function<void(const QString &message)> listener);

    // The access token for a backend call (refreshed first when it expires
    // within 60 s), or the anonymous key when signed out.
    QFuture<QString> bearerToken();
    const QString &anonKey() const { return m_anonKey; }

private:
    QFuture<void> restore();
    QFuture<AuthSession> doRefresh();
    QFuture<QVariant> call(QByteArray method, QString path, QUrlQuery query, std::optional<QVariantMap> body,
                           std::optional<QString> bearer);
    // The session of a success answer; for a sign-up (session not required) the user to be
    // confirmed. Throws AuthUnexpectedAnswerException when the answer holds neither.
    AuthResponse acceptSessionAnswer(const QVariant &answer, AuthChangeEvent event, bool sessionRequired);
    void setSession(const AuthSession &session, AuthChangeEvent event);
    void clearSession();
    // delayMs 0: when the session comes within the refresh margin, but not before minimumMs.
    void scheduleRefresh(int delayMs, int minimumMs = 0);
    void emitEvent(const AuthStateEvent &event);
    void emitError(std::exception_ptr error);
    qint64 nowSeconds() const;
    bool isExpiring(const AuthSession &session) const;

    QUrl m_baseUrl;
    QString m_anonKey;
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<SecretStore> m_store;
    std::shared_ptr<TimerScheduler> m_timers;
    Clock *m_clock;

    std::optional<AuthSession> m_session;
    std::optional<AuthStateEvent> m_lastEvent;
    int m_generation = 0; // counts session changes, so a late restore does not undo one
    bool m_initializeStarted = false;
    bool m_initialized = false;
    std::optional<QFuture<AuthSession>> m_refreshInFlight;
    std::unique_ptr<Timer> m_refreshTimer;
    struct Listener {
        EventListener onEvent;
        ErrorListener onError;
    };
    std::map<int, Listener> m_listeners;
    std::function<void(const QString &message)> m_linkFailureListener;
    std::optional<QString> m_untoldLinkFailure;
    int m_nextListenerId = 1;
};

// Passes every error on except network errors (isNetworkError), which are dropped.
AuthClient::ErrorListener filterNetworkErrors(AuthClient::ErrorListener onError);
