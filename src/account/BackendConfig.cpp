#include "account/BackendConfig.h"

#include "account/QtHttpClient.h"
#include "core/StateError.h"
#include "core/BuildConfig.h"

#include <QUrl>

namespace {
QString configured(const char *variable, const char *buildValue)
{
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
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw StateError(QStringLiteral("Supabase requires a backend URL"));
    if (parsed.scheme() != QLatin1String("https"))
        throw StateError(QStringLiteral("Supabase requires an HTTPS backend URL"));
}

std::shared_ptr<HttpClient> createBackendHttpClient()
{
    return std::make_shared<QtHttpClient>(backendConnectTimeoutMs);
}
