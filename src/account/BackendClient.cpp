#include "account/BackendClient.h"

#include "core/StateError.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
std::unique_ptr<BackendClient> &instance()
{
    static std::unique_ptr<BackendClient> client;
    return client;
}
} // namespace

BackendClient::BackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient)
    : m_url(std::move(url)), m_anonKey(std::move(anonKey)), m_httpClient(std::move(httpClient))
{
}

void BackendClient::rpc(const QString &function, const QVariantMap &params, BackendRpcCallback done) const
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = m_url;
    QString path = m_url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    request.url.setPath(path + QStringLiteral("/rest/v1/rpc/") + function);
    request.headers = {{QByteArrayLiteral("apikey"), m_anonKey.toUtf8()},
                       {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_anonKey.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                       {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    request.body = QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
    m_httpClient->send(request, [done = std::move(done)](HttpResult result) {
        if (result.error) {
            done(QVariant(), result.error);
            return;
        }
        const HttpResponse &response = *result.response;
        // The body is wrapped so that plain values (a number, null) parse too.
        QJsonParseError parseError;
        const QByteArray body = response.body.trimmed();
        const QJsonDocument wrapped =
            QJsonDocument::fromJson("[" + (body.isEmpty() ? QByteArrayLiteral("null") : body) + "]", &parseError);
        const QVariant decoded = parseError.error == QJsonParseError::NoError
                                     ? wrapped.array().first().toVariant()
                                     : QVariant();
        if (response.statusCode < 200 || response.statusCode >= 300) {
            const QVariantMap error = decoded.toMap();
            QString message = error.value(QStringLiteral("message")).toString();
            if (message.isEmpty())
                message = QString::fromUtf8(response.body).trimmed();
            if (message.isEmpty())
                message = QStringLiteral("HTTP %1").arg(response.statusCode);
            done(QVariant(), std::make_exception_ptr(BackendException(response.statusCode, message,
                                                                      error.value(QStringLiteral("code")).toString())));
            return;
        }
        if (parseError.error != QJsonParseError::NoError) {
            done(QVariant(), std::make_exception_ptr(BackendException(
                                 response.statusCode, QStringLiteral("The backend's answer is not JSON"))));
            return;
        }
        done(decoded.isNull() ? QVariant() : decoded, nullptr);
    });
}

void initializeBackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient)
{
    instance() = std::make_unique<BackendClient>(std::move(url), std::move(anonKey), std::move(httpClient));
}

bool isBackendClientInitialized()
{
    return instance() != nullptr;
}

BackendClient &backendClient()
{
    if (!instance())
        throw StateError(QStringLiteral("The backend client is used before start-up initialised it"));
    return *instance();
}

void resetBackendClient()
{
    instance().reset();
}
