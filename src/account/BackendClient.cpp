#include "account/BackendClient.h"

#include "app/StateError.h"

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
