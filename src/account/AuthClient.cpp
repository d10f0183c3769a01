/*
 * Signs users in and out against an HTTP auth service, holds the current session and tells
 * listeners about changes. Requests go through call(); answers that carry a session end in
 * setSession, which stores it, plans the next refresh and emits an event. setSession, clearSession
 * and a successful restore raise m_generation, so a coroutine that was waiting can tell that its
 * result is out of date. The client must be owned by a shared_ptr, because its coroutines keep it
 * alive through shared_from_this. signUp stores the verifier that exchangeCodeForSession later
 * needs.
 */
#include "account/AuthClient.h"

#include "account/HttpFutures.h"
#include "account/NetworkError.h"
#include "account/Pkce.h"
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/LinkService.h"
#include "core/Log.h"
#include "core/Timers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <climits>

namespace {
const QByteArray methodPost("POST");
const QByteArray methodGet("GET");
const QByteArray methodPut("PUT");

// A failed refresh that was not refused is tried again after this long.
constexpr int refreshRetryMs = 30000;
// Sessions shorter than the refresh margin are refreshed no more often than this.
constexpr int minimumRefreshIntervalMs = 10000;

// QJsonDocument may take only an object or array at the top level, so the body is wrapped in an
// array and its first element taken: 5 is parsed as [5] and gives 5. An empty or malformed body
// gives an invalid QVariant, which callers see as an empty map.
QVariant decodeJson(const QByteArray &body)
{
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + trimmed + "]", &error);
    if (error.error != QJsonParseError::NoError)
        return QVariant();
    return document.toVariant().toList().value(0);
}
// The service's machine-readable error code, when the answer has one.
std::optional<QString> errorCodeOf(const QVariantMap &json)
{
    // error_code is preferred; a value that is not a string is passed over and the next key tried.
    for (const char *key : {"error_code", "error"}) {
        const QVariant value = json.value(QString::fromLatin1(key));
        if (value.typeId() == QMetaType::QString)
            return value.toString();
    }
    return std::nullopt;
}
} // namespace

// A missing store, scheduler or clock is replaced by a default. The clock is passed as a plain
// pointer and must outlive the client.
AuthClient::AuthClient(QUrl baseUrl, QString anonKey, std::shared_ptr<HttpClient> httpClient,
                       std::shared_ptr<SecretStore> store, std::shared_ptr<TimerScheduler> timers, Clock *clock)
    : m_baseUrl(std::move(baseUrl)), m_anonKey(std::move(anonKey)), m_http(std::move(httpClient)),
      m_store(store ? std::move(store) : std::make_shared<InMemorySecretStore>()),
      m_timers(timers ? std::move(timers) : std::make_shared<QtTimerScheduler>()), m_clock(clock ? clock : &appClock())
{
}

AuthClient::~AuthClient() = default;

qint64 AuthClient::nowSeconds() const
{
    return m_clock->now().toSecsSinceEpoch();
}

// The margin itself counts as expiring: with a margin of 60 s, a session with 60 s left is due and
// one with 61 s is not. A session past its expiry gives a negative number and is due as well.
bool AuthClient::isExpiring(const AuthSession &session) const
{
    return session.expiresAt - nowSeconds() <= authRefreshMarginSeconds;
}

void AuthClient::initialize()
{
    // exchange sets the flag and returns its old value, so the second and later calls stop here.
    if (std::exchange(m_initializeStarted, true))
        return;
    ignoringErrors(restore());
}

QFuture<void> AuthClient::restore()
{
    // this alone does not keep the object alive while the coroutine is suspended; this copy lives
    // in the coroutine's frame until it ends. The other coroutines here do the same.
    auto self = shared_from_this();
    // Taken before the read, so that a sign-in or sign-out that happens while the store is being
    // read wins over the stored session.
    const int generation = m_generation;
    std::optional<QString> stored;
    try {
        const auto pending = m_store->read(QString::fromLatin1(authSessionStorageKey));
        stored = co_await pending;
    } catch (...) {
        logWarning(QStringLiteral("The stored session could not be read: ") + errorText(std::current_exception()),
                   QStringLiteral("Auth"));
    }
    if (generation == m_generation && stored) {
        if (const auto session =
                authSessionFromJson(QJsonDocument::fromJson(stored->toUtf8()).object().toVariantMap(), nowSeconds())) {
            // Set directly and not through setSession: the session came from the store, so it need
            // not be written back, and the event below is the only one to send.
            m_session = session;
            ++m_generation;
            scheduleRefresh(0);
        }
    }
    // Sent even when nothing was stored or the read failed, so listeners learn that the start is
    // over. If someone signed in meanwhile, the event carries that session.
    m_initialized = true;
    emitEvent({AuthChangeEvent::initialSession, m_session});
}

// The returned id is the one just registered; ids count up and are not handed out again. Nothing
// is replayed to a new listener here.
int AuthClient::onAuthStateChange(EventListener onEvent, ErrorListener onError)
{
    m_listeners.emplace(m_nextListenerId, Listener{std::move(onEvent), std::move(onError)});
    return m_nextListenerId++;
}

void AuthClient::removeAuthStateListener(int id)
{
    m_listeners.erase(id);
}

void AuthClient::emitEvent(const AuthStateEvent &event)
{
    m_lastEvent = event;
    // Callbacks may add or remove listeners, which would disturb a loop over the live map, so a
    // copy is walked. The count check skips a listener that an earlier callback removed; one added
    // during the round first hears the next event.
    const auto listeners = m_listeners;
    for (const auto &[id, listener] : listeners) {
        if (m_listeners.count(id) && listener.onEvent)
            listener.onEvent(event);
    }
}

// Unlike an event, an error is not remembered in m_lastEvent.
void AuthClient::emitError(std::exception_ptr error)
{
    const auto listeners = m_listeners;
    for (const auto &[id, listener] : listeners) {
        if (m_listeners.count(id) && listener.onError)
            listener.onError(error);
    }
}

// The session, its generation and the timer are in place before the event goes out, so a listener
// already sees the new state. The write is not awaited: if storing fails, the session still works
// for as long as the client lives.
void AuthClient::setSession(const AuthSession &session, AuthChangeEvent event)
{
    m_session = session;
    ++m_generation;
    ignoringErrors(m_store->write(
        QString::fromLatin1(authSessionStorageKey),
        QString::fromUtf8(QJsonDocument::fromVariant(authSessionToJson(session)).toJson(QJsonDocument::Compact))));
    // After a refresh the next one waits at least 10 s. Otherwise a session that lives for less
    // than the margin would be due again at once and refresh in an endless loop.
    scheduleRefresh(0, event == AuthChangeEvent::tokenRefreshed ? minimumRefreshIntervalMs : 0);
    emitEvent({event, session});
}

void AuthClient::clearSession()
{
    m_session.reset();
    // A refresh still in flight compares this number when its answer arrives and discards the
    // answer, so it cannot bring the session back.
    ++m_generation;
    m_refreshTimer.reset();
    ignoringErrors(m_store->remove(QString::fromLatin1(authSessionStorageKey)));
    emitEvent({AuthChangeEvent::signedOut, std::nullopt});
}

// A positive delay is used as it is, for the retry after a failure; zero or less means that the
// delay follows from the expiry. A session that is already due gets minimumMs.
void AuthClient::scheduleRefresh(int delayMs, int minimumMs)
{
    if (!m_session) {
        m_refreshTimer.reset();
        return;
    }
    if (delayMs <= 0) {
        // With a margin of 60 s, an expiry 3600 s away gives 3540 s, that is 3540000 ms. The timer
        // takes an int, so the delay is capped at INT_MAX, about 24 days; a longer session is just
        // refreshed early.
        const qint64 due = (m_session->expiresAt - authRefreshMarginSeconds - nowSeconds()) * 1000;
        delayMs = int(std::clamp<qint64>(due, minimumMs, INT_MAX));
    }
    // The weak pointer keeps a waiting timer from holding the client alive. Assigning the new
    // timer replaces the earlier one, so one refresh is planned at a time.
    std::weak_ptr<AuthClient> weak = weak_from_this();
    m_refreshTimer = m_timers->singleShot(delayMs, [weak] {
        if (const auto self = weak.lock())
            ignoringErrors(self->refreshSession());
    });
}

QFuture<AuthSession> AuthClient::refreshSession()
{
    // Callers that arrive during a refresh share its future, so the same refresh token is not sent
    // twice at once. A finished future, failed or not, is replaced by a new attempt.
    if (m_refreshInFlight && !m_refreshInFlight->isFinished())
        return *m_refreshInFlight;
    m_refreshInFlight = doRefresh();
    return *m_refreshInFlight;
}

QFuture<AuthSession> AuthClient::doRefresh()
{
    auto self = shared_from_this();
    if (!m_session)
        throw AuthSessionMissingException();
    const int generation = m_generation;
    QVariant answer;
    // Kept aside so that the generation is checked before the failure is judged: a late refusal of
    // the old token must not sign out a session that began meanwhile.
    std::exception_ptr failure;
    try {
        const QFuture<QVariant> pending1 =
            call(methodPost, QStringLiteral("/token"),
                 QUrlQuery{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}},
                 QVariantMap{{QStringLiteral("refresh_token"), m_session->refreshToken}}, std::nullopt);
        answer = co_await pending1;
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != m_generation)
        throw AuthSessionMissingException(); // signed out or in again meanwhile
    if (failure) {
        // AuthApiException, which call() throws for a status of 400 or above, counts as a refusal
        // and ends the session. After other failures, such as a lost connection, the session is
        // kept and tried again in 30 s. Whoever awaits the refresh gets the exception in both
        // cases.
        bool refused = false;
        try {
            std::rethrow_exception(failure);
        } catch (const AuthApiException &) {
            refused = true;
        } catch (...) {
        }
        if (refused) {
            debugLogSink(QStringLiteral("[Auth] The session could not be refreshed; signing out"));
            clearSession();
        } else {
            scheduleRefresh(refreshRetryMs);
            emitError(failure);
        }
        std::rethrow_exception(failure);
    }
    const auto session = authSessionFromJson(answer.toMap(), nowSeconds());
    if (!session)
        throw AuthException(QStringLiteral("The refreshed session is incomplete"));
    setSession(*session, AuthChangeEvent::tokenRefreshed);
    co_return *session;
}

// Falls back instead of failing. A session that is not expiring gives its token at once; an
// expiring one is refreshed first.
QFuture<QString> AuthClient::bearerToken()
{
    auto self = shared_from_this();
    if (!m_session)
        co_return m_anonKey;
    if (isExpiring(*m_session)) {
        try {
            const auto pending = refreshSession();
            const AuthSession session = co_await pending;
            co_return session.accessToken;
        } catch (...) {
        }
    }
    // m_session is read again after the wait. If the refresh failed but the session was kept, its
    // old token may still be good for the rest of the margin; if the refusal signed the user out,
    // the anonymous key is used.
    co_return m_session ? m_session->accessToken : m_anonKey;
}

// Parameters are taken by value because the coroutine goes on after the caller's expression has
// ended, when references could dangle.
QFuture<QVariant> AuthClient::call(QByteArray method, QString path, QUrlQuery query, std::optional<QVariantMap> body,
                                   std::optional<QString> bearer)
{
    auto self = shared_from_this();
    HttpRequest request;
    request.method = method;
    request.url = m_baseUrl;
    QString basePath = m_baseUrl.path();
    // Avoids a double slash: a base path of "/api/" with the path "/user" becomes
    // "/api/auth/v1/user".
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    request.url.setPath(basePath + QStringLiteral("/auth/v1") + path);
    if (!query.isEmpty())
        request.url.setQuery(query);
    // apikey is the anonymous key in every request; Authorization carries the given bearer, or the
    // same key when there is none.
    request.headers = {{"apikey", m_anonKey.toUtf8()},
                       {"Authorization", "Bearer " + bearer.value_or(m_anonKey).toUtf8()},
                       {"Accept", "application/json"}};
    if (body) {
        request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        request.body = QJsonDocument::fromVariant(*body).toJson(QJsonDocument::Compact);
    }
    HttpResponse response;
    std::exception_ptr transport;
    try {
        const auto pending = sendHttp(*m_http, request);
        response = co_await pending;
    } catch (...) {
        transport = std::current_exception();
    }
    if (transport) {
        // Network failures get a type of their own, so callers can tell them from other transport
        // errors.
        if (isNetworkError(transport))
            throw AuthRetryableFetchException(errorText(transport));
        throw AuthException(errorText(transport));
    }
    // Decoded before the status is checked, because an error answer's body can hold the message
    // and the code.
    const QVariant decoded = decodeJson(response.body);
    if (response.statusCode >= 400) {
        const QVariantMap json = decoded.toMap();
        // The message comes from the body, else from the reason phrase, else from the number: a
        // 502 with neither reads "HTTP 502".
        QString message = authErrorMessageOfBody(json).value_or(response.reasonPhrase);
        if (message.isEmpty())
            message = QStringLiteral("HTTP %1").arg(response.statusCode);
        throw AuthApiException(message, QString::number(response.statusCode), errorCodeOf(json));
    }
    co_return decoded;
}

// When the answer holds a session, setSession runs in here, so listeners have heard the event
// before the caller gets the response.
AuthResponse AuthClient::acceptSessionAnswer(const QVariant &answer, AuthChangeEvent event, bool sessionRequired)
{
    const QVariantMap json = answer.toMap();
    if (const auto session = authSessionFromJson(json, nowSeconds())) {
        setSession(*session, event);
        return {session, session->user};
    }
    // A sign-in that yields no session failed, whatever the status said.
    if (sessionRequired)
        throw AuthUnexpectedAnswerException();
    // Without a session the answer is the user (an address still to be confirmed).
    const QVariantMap user = json.contains(QStringLiteral("user")) ? json.value(QStringLiteral("user")).toMap() : json;
    // Neither a session nor a user, as with an empty object.
    if (user.value(QStringLiteral("id")).toString().isEmpty())
        throw AuthUnexpectedAnswerException();
    return {std::nullopt, authUserFromJson(user)};
}

QFuture<AuthResponse> AuthClient::signUp(QString email, QString password, QString emailRedirectTo)
{
    auto self = shared_from_this();
    const QString verifier = generateCodeVerifier();
    // The verifier must be stored before the request goes out, since the link in the e-mail may be
    // opened after a restart. If the write fails, nothing is sent. The request carries only the
    // verifier's S256 challenge. A second sign-up overwrites the verifier, so a code from the
    // earlier one no longer matches it.
    const QFuture<void> stored = m_store->write(QString::fromLatin1(authCodeVerifierStorageKey), verifier);
    co_await stored;
    const QFuture<QVariant> pending2 =
        call("POST", QStringLiteral("/signup"), QUrlQuery{{QStringLiteral("redirect_to"), emailRedirectTo}},
             QVariantMap{{QStringLiteral("email"), email},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("code_challenge"), codeChallengeS256(verifier)},
                         {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}},
             std::nullopt);
    const QVariant answer = co_await pending2;
    co_return acceptSessionAnswer(answer, AuthChangeEvent::signedIn, false);
}

QFuture<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    auto self = shared_from_this();
    const QFuture<QVariant> pending3 = call(
        methodPost, QStringLiteral("/token"), QUrlQuery{{QStringLiteral("grant_type"), QStringLiteral("password")}},
        QVariantMap{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, std::nullopt);
    const QVariant answer = co_await pending3;
    // Unlike signUp, this must yield a session; an answer without one is thrown as an error.
    co_return acceptSessionAnswer(answer, AuthChangeEvent::signedIn, true);
}

QFuture<AuthResponse> AuthClient::signInWithIdToken(QString provider, QString idToken, std::optional<QString> nonce)
{
    auto self = shared_from_this();
    QVariantMap body{{QStringLiteral("provider"), provider}, {QStringLiteral("id_token"), idToken}};
    // Without a nonce the key is left out, not sent as null.
    if (nonce)
        body.insert(QStringLiteral("nonce"), *nonce);
    const QFuture<QVariant> pending4 =
        call(methodPost, QStringLiteral("/token"),
             QUrlQuery{{QStringLiteral("grant_type"), QStringLiteral("id_token")}}, body, std::nullopt);
    const QVariant answer = co_await pending4;
    co_return acceptSessionAnswer(answer, AuthChangeEvent::signedIn, true);
}

// Makes no new verifier, so the one stored by signUp stays in place. The answer's content is
// ignored; only a failure matters, and it reaches the caller through the future.
QFuture<void> AuthClient::resendSignup(QString email, QString emailRedirectTo)
{
    auto self = shared_from_this();
    const QFuture<QVariant> pending5 =
        call(methodPost, QStringLiteral("/resend"), QUrlQuery{{QStringLiteral("redirect_to"), emailRedirectTo}},
             QVariantMap{{QStringLiteral("type"), QStringLiteral("signup")}, {QStringLiteral("email"), email}},
             std::nullopt);
    co_await pending5;
}

QFuture<void> AuthClient::signOut()
{
    auto self = shared_from_this();
    // Copied because clearSession empties m_session and the logout request still needs the access
    // token.
    const std::optional<AuthSession> previous = m_session;
    if (previous)
        clearSession();
    else
        emitEvent({AuthChangeEvent::signedOut, std::nullopt});
    if (!previous)
        co_return;
    std::exception_ptr failure;
    try {
        const QFuture<QVariant> pending6 =
            call(methodPost, QStringLiteral("/logout"), QUrlQuery(), std::nullopt, previous->accessToken);
        co_await pending6;
    } catch (const AuthApiException &e) {
        const QString status = e.statusCode().value_or(QString());
        // With 401 or 404 the service no longer knows the token or session, which is what a logout
        // wants, so they do not count as failures.
        if (status != QLatin1String("401") && status != QLatin1String("404"))
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The token is a parameter because handleLink asks for the user before any session has been set.
QFuture<AuthUser> AuthClient::fetchUser(QString accessToken)
{
    auto self = shared_from_this();
    const QFuture<QVariant> pending7 = call(methodGet, QStringLiteral("/user"), QUrlQuery(), std::nullopt, accessToken);
    const QVariant answer = co_await pending7;
    co_return authUserFromJson(answer.toMap());
}

QFuture<AuthUser> AuthClient::updatePassword(QString password)
{
    auto self = shared_from_this();
    // Without this check bearerToken would return the anonymous key, which stands for no user.
    if (!m_session)
        throw AuthSessionMissingException();
    const auto pending = bearerToken();
    const QString token = co_await pending;
    // Checked again because a refused refresh inside bearerToken signs the user out while this
    // waits.
    if (!m_session)
        throw AuthSessionMissingException();
    const QFuture<QVariant> pending8 = call(methodPut, QStringLiteral("/user"), QUrlQuery(),
                                            QVariantMap{{QStringLiteral("password"), password}}, token);
    const QVariant answer = co_await pending8;
    const AuthUser user = authUserFromJson(answer.toMap());
    // The session may have been refreshed or replaced during the request; it is updated only if it
    // still has the token that was used. The tokens stay the same and only the user changes, but
    // setSession writes it all to the store again.
    if (m_session && m_session->accessToken == token) {
        AuthSession session = *m_session;
        session.user = user;
        setSession(session, AuthChangeEvent::userUpdated);
    }
    co_return user;
}

QFuture<AuthResponse> AuthClient::exchangeCodeForSession(QString authCode)
{
    auto self = shared_from_this();
    const QString key = QString::fromLatin1(authCodeVerifierStorageKey);
    const auto pending = m_store->read(key);
    const std::optional<QString> verifier = co_await pending;
    if (!verifier)
        throw AuthException(QStringLiteral("Code verifier could not be found in local storage."));
    const QFuture<QVariant> pending9 =
        call("POST", QStringLiteral("/token"), QUrlQuery{{QStringLiteral("grant_type"), QStringLiteral("pkce")}},
             QVariantMap{{QStringLiteral("auth_code"), authCode}, {QStringLiteral("code_verifier"), *verifier}},
             std::nullopt);
    const QVariant answer = co_await pending9;
    // Reached only when the exchange succeeded. A failed one throws above and leaves the verifier
    // stored, so the link can be tried again.
    const auto pending2 = m_store->remove(key);
    co_await pending2;
    co_return acceptSessionAnswer(answer, AuthChangeEvent::signedIn, true);
}

// Only scheme and host are compared; path, query and fragment play no part.
bool AuthClient::isAuthLink(const QUrl &link)
{
    const QUrl redirect(QString::fromLatin1(authRedirectUrl));
    return link.scheme() == redirect.scheme() && link.host() == redirect.host();
}

// Reads two kinds of link: one with a code in the query, to be exchanged with the stored verifier,
// and a recovery link with its tokens in the fragment. The code is looked for first.
std::optional<AuthClient::LinkContent> AuthClient::readLink(const QUrl &link, qint64 nowSeconds)
{
    if (!isAuthLink(link))
        return std::nullopt;
    const QUrlQuery query(link);
    if (query.hasQueryItem(QStringLiteral("code")))
        return LinkContent{query.queryItemValue(QStringLiteral("code")), {}, {}, 0};
    // The fragment is written like a query string, so the same parser splits it. Both tokens and
    // the type "recovery" are needed; otherwise the link counts as having no sign-in data.
    const QUrlQuery fragment(link.fragment());
    LinkContent content;
    content.accessToken = fragment.queryItemValue(QStringLiteral("access_token"));
    content.refreshToken = fragment.queryItemValue(QStringLiteral("refresh_token"));
    if (content.accessToken.isEmpty() || content.refreshToken.isEmpty() ||
        fragment.queryItemValue(QStringLiteral("type")) != QLatin1String("recovery"))
        return std::nullopt;
    const QString expiresAt = fragment.queryItemValue(QStringLiteral("expires_at"));
    // An absolute expires_at takes precedence over the relative expires_in.
    content.expiresAt =
        expiresAt.isEmpty()
            ? expiryFromNow(nowSeconds, fragment.queryItemValue(QStringLiteral("expires_in")).toLongLong())
            : expiresAt.toLongLong();
    // Text that is no number converts to 0, so an expires_at of "abc" ends up here and the session
    // is taken to last an hour from now.
    if (content.expiresAt <= 0)
        content.expiresAt = expiryFromNow(nowSeconds, 3600);
    return content;
}

QFuture<void> AuthClient::handleLink(QUrl link)
{
    auto self = shared_from_this();
    if (!isAuthLink(link)) {
        // Sign-in links carry codes or tokens, so only the redacted form goes to the log.
        debugLogSink(QStringLiteral("[Auth] Ignoring link ") + redactedLink(link));
        co_return;
    }
    const std::optional<LinkContent> content = readLink(link, nowSeconds());
    if (!content) {
        debugLogSink(QStringLiteral("[Auth] Link without sign-in data: ") + redactedLink(link));
        co_return;
    }
    std::exception_ptr failure;
    try {
        if (content->code) {
            const QFuture<AuthResponse> exchange = exchangeCodeForSession(*content->code);
            // The exchange sets the session and emits its event itself, so nothing is left to do.
            co_await exchange;
            co_return;
        }
        // A recovery link names no user. Fetching the user first also shows that the service
        // accepts the token; if it does not, the current session stays as it was.
        const QFuture<AuthUser> fetching = fetchUser(content->accessToken);
        const AuthUser user = co_await fetching;
        setSession({content->accessToken, content->refreshToken, content->expiresAt, user},
                   AuthChangeEvent::passwordRecovery);
    } catch (...) {
        // Failures of the sign-in end here and go to the link listener as text; they do not reach
        // whoever awaits handleLink.
        failure = std::current_exception();
    }
    if (failure) {
        const QString message = authExceptionMessage(failure).value_or(QStringLiteral("unexpected error"));
        debugLogSink(QStringLiteral("[Auth] Sign-in link failed (") + redactedLink(link) + QStringLiteral("): ") +
                     message);
        if (m_linkFailureListener)
            m_linkFailureListener(message);
        else
            m_untoldLinkFailure = message;
    }
}

void AuthClient::setLinkFailureListener(std::function<void(const QString &message)> listener)
{
    m_linkFailureListener = std::move(listener);
    // A kept message is delivered once, as soon as a listener is set; exchange empties the slot
    // before the listener runs. Setting an empty listener leaves the message waiting.
    if (m_linkFailureListener && m_untoldLinkFailure)
        m_linkFailureListener(*std::exchange(m_untoldLinkFailure, std::nullopt));
}

// Wraps a listener so that network errors are dropped and the rest passed on. An empty onError is
// allowed and makes a wrapper that ignores everything.
AuthClient::ErrorListener filterNetworkErrors(AuthClient::ErrorListener onError)
{
    return [onError = std::move(onError)](std::exception_ptr error) {
        if (isNetworkError(error) || !onError)
            return;
        onError(error);
    };
}
