/*
 * Settles the backend's settings on demand, checks the URL and builds HTTP clients from them.
 * Nothing is cached, so each call reads the environment anew, while the anonymous key comes from
 * the build alone.
 */
#include "account/BackendConfig.h"

#include "account/QtHttpClient.h"
#include "core/BuildConfig.h"
#include "core/Log.h"
#include "core/StateError.h"

#include <QUrl>

namespace {
QString configured(const char *variable, const char *buildValue)
{
    // Being set is what counts, so a variable set to an empty string still wins over the build
    // value.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return QString::fromUtf8(buildValue);
}
} // namespace

QString backendUrl()
{
    return configured("ORATELLE_BACKEND_URL", buildconfig::backendUrl);
}

QString backendAnonKey()
{
    return QString::fromUtf8(buildconfig::backendAnonKey);
}

std::optional<QString> fallbackApiHost()
{
    const QString host = configured("ORATELLE_FALLBACK_API_HOST", buildconfig::fallbackApiHost).trimmed();
    // A blank value such as "  " is trimmed to nothing and counts as not configured.
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

void validateBackendUrl()
{
    validateBackendUrl(backendUrl());
}

void validateBackendUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    // Text without a scheme, such as "backend/api", parses as a bare path, so its host is empty
    // and it fails here, before the scheme is looked at.
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw StateError(QStringLiteral("Supabase requires a backend URL"));
    if (parsed.scheme() != QLatin1String("https"))
        throw StateError(QStringLiteral("Supabase requires an HTTPS backend URL"));
}

QList<QSslCertificate> backendExtraCaCertificates()
{
    const QString file = qEnvironmentVariable("ORATELLE_BACKEND_CA_FILE");
    if (file.isEmpty())
        return {};
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file, QSsl::Pem);
    // An unreadable file only logs a warning; the client is then built without extra certificates.
    if (certificates.isEmpty())
        logWarning(QStringLiteral("No CA certificate could be read from ORATELLE_BACKEND_CA_FILE: ") + file,
                   QStringLiteral("Network"));
    return certificates;
}

std::shared_ptr<HttpClient> createBackendHttpClient(int connectTimeoutMs)
{
    return std::make_shared<QtHttpClient>(connectTimeoutMs, backendExtraCaCertificates());
}
