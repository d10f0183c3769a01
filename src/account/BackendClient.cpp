/*
 * Sends JSON requests with the API key and a bearer token, and turns the answers into a QVariant
 * or an exception. rpc, invokeFunction and rest each build a request and pass it to sendJson,
 * which waits for the token, merges the headers, sends and decodes; the REST shorthands go through
 * rest. One client is shared by the process: initializeBackendClient must run before backendClient
 * or sharedBackendClient, which otherwise throw.
 */
#include "account/BackendClient.h"

#include "account/HttpFutures.h"
#include "core/AsyncSupport.h"
#include "core/BackgroundTask.h"
#include "core/StateError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
// Answers of 262144 bytes or more are decoded in the background, smaller ones directly where the
// coroutine resumes.
constexpr qsizetype backgroundDecodeBytes = 256 * 1024;

// A static inside a function is built on first use, so callers do not depend on the order in which
// source files initialise their globals.
std::shared_ptr<BackendClient> &instance()
{
    static std::shared_ptr<BackendClient> client;
    return client;
}

// Owns its client and auth references, so a request under way does not need the BackendClient that
// started it.
QFuture<QVariant> sendJson(std::shared_ptr<HttpClient> http, std::shared_ptr<AuthClient> auth, HttpRequest request,
                           HttpHeaders extraHeaders)
{
    const auto pending = auth->bearerToken();
    const QString token = co_await pending;
    HttpHeaders headers{{"apikey", auth->anonKey().toUtf8()},
                        {"Authorization", "Bearer " + token.toUtf8()},
                        {"Content-Type", "application/json"},
                        {"Accept", "application/json"}};
    for (const auto &[name, value] : extraHeaders) {
        // The caller's header replaces a default of the same name in any letter case:
        // "authorization" removes "Authorization". If a name comes twice in extraHeaders, the last
        // one wins.
        headers.removeIf([&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
        headers.append({name, value});
    }
    request.headers = headers;
    const auto pending2 = sendHttp(*http, request);
    const HttpResponse response = co_await pending2;
    if (response.body.size() < backgroundDecodeBytes)
        co_return decodeBackendAnswer(response);
    // A long answer (a page of the pull) is decoded off the UI thread.
    const auto decoding = runInBackground([response] { return decodeBackendAnswer(response); });
    co_return co_await decoding;
}

// Takes the auth client by value so that it outlives the wait for the token, even if the
// BackendClient does not.
QFuture<HttpHeaders> authHeadersOf(std::shared_ptr<AuthClient> auth)
{
    const auto pending = auth->bearerToken();
    const QString token = co_await pending;
    co_return HttpHeaders{{"apikey", auth->anonKey().toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}};
}
} // namespace

QVariant decodeBackendAnswer(const HttpResponse &response)
{
    // The body is wrapped so that plain values (a number, null) parse too.
    QJsonParseError parseError;
    // A body of 42 is parsed as [42] and gives 42. An empty or blank body, as with a 204, is
    // parsed as [null] and gives an invalid QVariant instead of a parse error.
    const QByteArray body = response.body.trimmed();
    const QJsonDocument wrapped =
        QJsonDocument::fromJson("[" + (body.isEmpty() ? QByteArrayLiteral("null") : body) + "]", &parseError);
    const QVariant decoded =
        parseError.error == QJsonParseError::NoError ? wrapped.array().first().toVariant() : QVariant();
    // The status is tested before the parse error, so an error page that is not JSON still reports
    // its status. The message is the JSON "message", else the raw body, else for example "HTTP
    // 502".
    if (response.statusCode < 200 || response.statusCode >= 300) {
        const QVariantMap error = decoded.toMap();
        QString message = error.value(QStringLiteral("message")).toString();
        if (message.isEmpty())
            message = QString::fromUtf8(response.body).trimmed();
        if (message.isEmpty())
            message = QStringLiteral("HTTP %1").arg(response.statusCode);
        throw BackendException(response.statusCode, message, error.value(QStringLiteral("code")).toString(),
                               error.value(QStringLiteral("details")).toString(),
                               error.value(QStringLiteral("hint")).toString());
    }
    if (parseError.error != QJsonParseError::NoError)
        throw BackendException(response.statusCode, QStringLiteral("The backend's answer is not JSON"));
    // JSON null arrives as a QVariant holding a null pointer; callers get the plain invalid
    // QVariant in its place, the same as for an empty body.
    return decoded.isNull() ? QVariant() : decoded;
}

// The auth client is built from the members, because the parameters have been moved from by then.
// The members it reads must therefore be declared before m_auth.
BackendClient::BackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient,
                             std::shared_ptr<SecretStore> secretStore, std::shared_ptr<TimerScheduler> timers)
    : m_url(std::move(url)), m_anonKey(std::move(anonKey)), m_httpClient(std::move(httpClient)),
      m_auth(std::make_shared<AuthClient>(m_url, m_anonKey, m_httpClient, std::move(secretStore), std::move(timers)))
{
}

QUrl BackendClient::endpoint(const QString &path) const
{
    QUrl url = m_url;
    QString base = m_url.path();
    // The paths passed in begin with a slash, so one at the end of the base is dropped: "/x/" and
    // "/rest" give "/x/rest", not "/x//rest".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

QFuture<HttpHeaders> BackendClient::authHeaders() const
{
    return authHeadersOf(m_auth);
}

void BackendClient::rpc(const QString &function, const QVariantMap &params, BackendRpcCallback done) const
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpoint(QStringLiteral("/rest/v1/rpc/") + function);
    request.body = QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
    whenFinished(sendJson(m_httpClient, m_auth, request, {}), [done = std::move(done)](QFuture<QVariant> finished) {
        try {
            // waitForFinished rethrows the exception stored in the future, which takes a failed
            // request to the handler; done then gets an invalid QVariant and the error. On success
            // the error argument is null.
            finished.waitForFinished();
            done(finished.result(), nullptr);
        } catch (...) {
            done(QVariant(), std::current_exception());
        }
    });
}

QFuture<QVariant> BackendClient::invokeFunction(const QString &name, const QVariantMap &body,
                                                const HttpHeaders &extraHeaders) const
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpoint(QStringLiteral("/functions/v1/") + name);
    request.body = QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact);
    return sendJson(m_httpClient, m_auth, request, extraHeaders);
}

QFuture<QVariant> BackendClient::rest(const QByteArray &method, const QString &table, const QUrlQuery &query,
                                      const QByteArray &body, const HttpHeaders &extraHeaders) const
{
    HttpRequest request;
    request.method = method;
    request.url = endpoint(QStringLiteral("/rest/v1/") + table);
    // "+" would read as a space in a query: encode it (and every other reserved character).
    QUrlQuery encoded;
    // Items are read decoded and encoded once, so a value that was already encoded is not encoded
    // twice. "a+b" becomes "a%2Bb", while "in.(1,2)" stays as it is, since its punctuation is on
    // the list of characters to keep in values.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        encoded.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                             QString::fromLatin1(QUrl::toPercentEncoding(value, "(),.:*")));
    request.url.setQuery(encoded.query(QUrl::FullyEncoded), QUrl::StrictMode);
    request.body = body;
    return sendJson(m_httpClient, m_auth, request, extraHeaders);
}

QFuture<QVariant> BackendClient::restGet(const QString &table, const QUrlQuery &query) const
{
    return rest(QByteArrayLiteral("GET"), table, query, QByteArray(), {});
}

// The body must be a map or a list: QJsonDocument makes an empty document of a single number or
// text, and the request would go out without a body.
QFuture<QVariant> BackendClient::restPost(const QString &table, const QVariant &body, const QUrlQuery &query,
                                          const HttpHeaders &extraHeaders) const
{
    return rest(QByteArrayLiteral("POST"), table, query,
                QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact), extraHeaders);
}

// The query is the one argument that narrows down the rows, so the caller has to fill it.
QFuture<QVariant> BackendClient::restDelete(const QString &table, const QUrlQuery &query) const
{
    return rest(QByteArrayLiteral("DELETE"), table, query, QByteArray(), {});
}

// A second call replaces the client. Holders of a pointer from sharedBackendClient keep the
// earlier one alive and go on using it.
void initializeBackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient,
                             std::shared_ptr<SecretStore> secretStore)
{
    instance() = std::make_shared<BackendClient>(std::move(url), std::move(anonKey), std::move(httpClient),
                                                 std::move(secretStore));
}

bool isBackendClientInitialized()
{
    return instance() != nullptr;
}

// The reference is valid only while the client lives; work that may outlast a reset or a new
// initialisation should hold sharedBackendClient instead.
BackendClient &backendClient()
{
    if (!instance())
        throw StateError(QStringLiteral("The backend client is used before start-up initialised it"));
    return *instance();
}

std::shared_ptr<BackendClient> sharedBackendClient()
{
    backendClient(); // throws before start-up
    return instance();
}

// Drops only the process's own reference. From then on isBackendClientInitialized gives false and
// backendClient throws, until the next initialisation.
void resetBackendClient()
{
    instance().reset();
}
