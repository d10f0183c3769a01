/*
 * Runs the account operations as coroutines: a provider client or a form supplies the credentials,
 * the backend's auth client exchanges them for a response, and the sign-in and sign-up paths end
 * by starting an avatar download. The password reset goes another way, with an HTTP client of its
 * own that can try a second host after a network error. Account deletion calls a server function
 * and judges the map it returns. The coroutines hold a reference to the service while they wait,
 * so the service must be owned by a shared_ptr.
 */
#include "account/AuthService.h"

#include "account/BackendClient.h"
#include "account/BackendConfig.h"
#include "account/HttpFutures.h"
#include "account/NetworkError.h"
#include "account/Pkce.h"
#include "core/AsyncSupport.h"
#include "core/BuildConfig.h"
#include "core/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {
const QString googleProvider = QStringLiteral("google");
const QString appleProvider = QStringLiteral("apple");
const QStringList appleScopes{QStringLiteral("email"), QStringLiteral("fullName")};

// An exception_ptr shows its type only when rethrown. The error must not be null; the caller tests
// that first. Another exception type, or another code, gives false.
bool isCanceledAppleAuthorization(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppleAuthorizationException &e) {
        return e.code() == QLatin1String("canceled");
    } catch (...) {
        return false;
    }
}
} // namespace

AuthServiceConfig AuthServiceConfig::fromBuild()
{
    AuthServiceConfig config;
    config.appleSignInAvailable = false; // the self-hosted desktop build
    config.googleServerClientId = QString::fromUtf8(buildconfig::googleClientId);
    config.googleSignInAvailable = !config.googleServerClientId.isEmpty();
    config.passwordResetUrl = QString::fromUtf8(buildconfig::passwordResetUrl);
    config.backendUrl = ::backendUrl();
    config.anonKey = backendAnonKey();
    config.fallbackApiHost = ::fallbackApiHost();
    config.makeHttpClient = [] { return createBackendHttpClient(); };
    return config;
}

AuthService::AuthService(std::shared_ptr<BackendClient> backend, AuthServiceConfig config,
                         std::shared_ptr<GoogleSignInClient> google, std::shared_ptr<AppleSignInClient> apple,
                         std::shared_ptr<AvatarCache> avatars)
    : m_backend(std::move(backend)), m_config(std::move(config)), m_google(std::move(google)),
      m_apple(std::move(apple)), m_avatars(std::move(avatars))
{
    // A config filled in by hand may leave the factory empty, and calling an empty std::function
    // in sendPasswordResetEmail would throw.
    if (!m_config.makeHttpClient)
        m_config.makeHttpClient = [] { return createBackendHttpClient(); };
}

// Reads only the response's user, so it also works when there is no session. A missing or non-text
// avatar_url is skipped. The future is dropped because the picture is an extra: the sign-in result
// does not wait for it.
void AuthService::cacheAvatarOf(const AuthResponse &response)
{
    if (!response.user || !m_avatars)
        return;
    const QVariant url = response.user->userMetadata.value(QStringLiteral("avatar_url"));
    if (url.typeId() == QMetaType::QString)
        m_avatars->cacheAvatar(response.user->id, url.toString()); // not awaited
}

QFuture<AuthResponse> AuthService::signInWithApple()
{
    // Keeps the service alive while the coroutine is suspended; the caller may drop its last
    // reference before the members are used again.
    auto self = shared_from_this();
    if (!m_config.appleSignInAvailable)
        throw AuthException(QStringLiteral("Apple Sign In is unavailable for this build."));
    // Apple's request carries only the hash, while the backend gets the raw nonce, so that it can
    // hash it and compare the result with the nonce inside the identity token. Swapping the two
    // would break that match.
    const QString rawNonce = generateRawNonce();
    const QString hashedNonce = sha256Hex(rawNonce);
    std::exception_ptr failure;
    AuthResponse response;
    try {
        const QFuture<AppleIdCredential> request = m_apple->requestCredential(appleScopes, hashedNonce);
        const AppleIdCredential credential = co_await request;
        if (!credential.identityToken)
            throw AuthException(QStringLiteral("No Identity Token found from Apple."));
        const QFuture<AuthResponse> signIn =
            m_backend->auth().signInWithIdToken(appleProvider, *credential.identityToken, rawNonce);
        response = co_await signIn;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a cancellation gets a new message. Other failures of either step, the missing token
    // above included, go on with their own type and text.
    if (failure) {
        if (isCanceledAppleAuthorization(failure))
            throw AuthException(QStringLiteral("Apple Sign In aborted by user"));
        std::rethrow_exception(failure);
    }
    cacheAvatarOf(response);
    co_return response;
}

QFuture<AuthResponse> AuthService::signInWithGoogle()
{
    auto self = shared_from_this();
    // The client gets its server client id on every call, before authenticate needs it.
    m_google->initialize(m_config.googleServerClientId);
    const QFuture<GoogleAccount> authenticate = m_google->authenticate();
    const GoogleAccount account = co_await authenticate;
    // Without an ID token there is nothing to exchange, so the backend is not contacted.
    if (!account.idToken)
        throw AuthException(QStringLiteral("No ID Token found from Google."));
    const QFuture<AuthResponse> signIn = m_backend->auth().signInWithIdToken(googleProvider, *account.idToken);
    const AuthResponse response = co_await signIn;
    cacheAvatarOf(response);
    co_return response;
}

// The texts are taken by value because a coroutine keeps a reference parameter as a reference,
// which could dangle after the first suspension.
QFuture<AuthResponse> AuthService::signUpWithEmail(QString email, QString password)
{
    auto self = shared_from_this();
    const QFuture<AuthResponse> signUp =
        m_backend->auth().signUp(email, password, QString::fromLatin1(authRedirectUrl));
    const AuthResponse response = co_await signUp;
    cacheAvatarOf(response);
    co_return response;
}

QFuture<AuthResponse> AuthService::signInWithEmail(QString email, QString password)
{
    auto self = shared_from_this();
    const QFuture<AuthResponse> signIn = m_backend->auth().signInWithPassword(email, password);
    const AuthResponse response = co_await signIn;
    cacheAvatarOf(response);
    co_return response;
}

// Not a coroutine: it passes on the auth client's future, so nothing here is used after the return
// and no reference to the service is held.
QFuture<void> AuthService::resendSignupVerification(const QString &email)
{
    return m_backend->auth().resendSignup(email, QString::fromLatin1(authRedirectUrl));
}

std::optional<QString> recoveryErrorMessage(const QString &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    QJsonValue value;
    // The search stops at the first value that is present and not null, even if it is unusable:
    // {"msg": null, "message": "x"} gives "x", but {"msg": 5, "message": "x"} gives none, because
    // 5 is not text.
    for (const char *key : {"msg", "message", "error_description"}) {
        value = json.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            break;
    }
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QFuture<void> AuthService::sendPasswordResetEmail(QString email)
{
    auto self = shared_from_this();
    QList<QUrl> addresses{QUrl(m_config.backendUrl + QStringLiteral("/auth/v1/recover"))};
    // Only the host is swapped; scheme, port and path stay those of the backend address.
    if (m_config.fallbackApiHost) {
        QUrl second = addresses.first();
        second.setHost(*m_config.fallbackApiHost);
        addresses.append(second);
    }
    const std::shared_ptr<HttpClient> client = m_config.makeHttpClient();
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.headers = {{"content-type", "application/json"}, {"apikey", m_config.anonKey.toUtf8()}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                             {QStringLiteral("redirect_to"), m_config.passwordResetUrl}})
                       .toJson(QJsonDocument::Compact);
    // co_await is not allowed inside a catch handler, so the handler only stores the error and the
    // retry happens in the next round of the loop.
    std::exception_ptr failure;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        request.url = addresses[i];
        // Cleared in each round; otherwise a network error from the first host would still be
        // thrown after the second one succeeded.
        failure = nullptr;
        HttpResponse response;
        try {
            const QFuture<HttpResponse> answer = sendHttp(*client, request);
            response = co_await answer;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // Only a network error moves on, and only while an address is left. With two
            // addresses, round 0 may retry (1 < 2), while round 1 may not (2 < 2 fails) and keeps
            // its error.
            if (i + 1 < addresses.size() && isNetworkError(failure)) {
                debugLogSink(QStringLiteral("[Auth] recover via ") + addresses[i].host() +
                             QStringLiteral(" failed, retrying via ") + addresses[i + 1].host());
                continue;
            }
            break;
        }
        if (response.statusCode < 400)
            break;
        // An error status is a real answer, so the other host is not asked. A 429 with an empty
        // body gives the fallback text with 429 in it and the status code "429".
        const std::optional<QString> message = recoveryErrorMessage(QString::fromUtf8(response.body));
        failure = std::make_exception_ptr(
            AuthException(message.value_or(QStringLiteral("重置邮件发送失败（%1）").arg(response.statusCode)),
                          QString::number(response.statusCode)));
        break;
    }
    // The loop stores its errors instead of throwing them, so the client is closed before a
    // failure leaves the function.
    client->close();
    if (failure)
        std::rethrow_exception(failure);
}

QFuture<void> AuthService::signOutEverywhere()
{
    auto self = shared_from_this();
    try {
        // A failed Google sign-out is swallowed so that the backend sign-out below still runs. A
        // failure of that second step does reach the caller.
        const QFuture<void> googleSignOut = m_google->signOut();
        co_await googleSignOut;
    } catch (...) {
    }
    const QFuture<void> signOut = m_backend->auth().signOut();
    co_await signOut;
}

QFuture<void> AuthService::deleteAccountOnServer()
{
    auto self = shared_from_this();
    HttpHeaders headers;
    // This header replaces the Authorization header that sendJson sets itself. Without a session
    // none is added and sendJson's own stays.
    if (const auto session = m_backend->auth().currentSession())
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + session->accessToken.toUtf8()});
    const QFuture<QVariant> call = m_backend->invokeFunction(
        QStringLiteral("delete_account"), QVariantMap{{QStringLiteral("hard_delete"), true}}, headers);
    // An error status has already become a BackendException here; the checks below judge answers
    // with a success status.
    const QVariant reply = co_await call;
    if (reply.typeId() != QMetaType::QVariantMap)
        throw AuthException(QStringLiteral("删除账号失败：返回格式异常"));
    const QVariantMap map = reply.toMap();
    const QVariant success = map.value(QStringLiteral("success"));
    // Only a real boolean true counts; the text "true" or the number 1 ends in the exception
    // below.
    if (success.typeId() == QMetaType::Bool && success.toBool())
        co_return;
    const QVariant error = map.value(QStringLiteral("error"));
    throw AuthException(error.isNull() ? QStringLiteral("删除账号失败") : error.toString());
}

void AuthService::cancelGoogleSignIn()
{
    if (m_google)
        m_google->cancel();
}
