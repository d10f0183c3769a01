#pragma once
// The app's one client of the hosted backend, set up by the start-up services.
// Every call sends the anonymous key as "apikey" and, while signed in, the
// session's access token as the bearer (the anonymous key otherwise).
// Later backend features (sync, RPC) send their requests through httpClient().
#include "account/AuthClient.h"
#include "account/HttpClient.h"

#include <QFuture>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

// The backend answered a call with an error status.
class BackendException : public std::runtime_error {
public:
    BackendException(int status, const QString &message, const QString &code = QString())
        : std::runtime_error(message.toStdString()), m_status(status), m_code(code)
    {
    }
    int status() const { return m_status; }
    QString code() const { return m_code; }

private:
    int m_status;
    QString m_code;
};

// The decoded JSON result (a list of rows, one row as a map, a plain value, or
// an invalid QVariant for nothing) or the error.
using BackendRpcCallback = std::function<void(const QVariant &result, std::exception_ptr error)>;

class BackendClient {
public:
    // Without a store the session lives in memory.
    BackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient,
                  std::shared_ptr<SecretStore> secretStore = nullptr, std::shared_ptr<TimerScheduler> timers = nullptr);

    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    HttpClient &httpClient() const { return *m_httpClient; }
    std::shared_ptr<HttpClient> sharedHttpClient() const { return m_httpClient; }
    AuthClient &auth() const { return *m_auth; }
    std::shared_ptr<AuthClient> sharedAuth() const { return m_auth; }

    // "apikey" and "Authorization" for a call now (the token refreshed first when it expires soon).
    QFuture<HttpHeaders> authHeaders() const;

    // Calls the backend's remote procedure with a map of parameters.
    void rpc(const QString &function, const QVariantMap &params, BackendRpcCallback done) const;
    // Invokes an edge function with a JSON body; extra headers replace the default ones
    // of the same name. The decoded answer, or BackendException for an error status.
    QFuture<QVariant> invokeFunction(const QString &name, const QVariantMap &body, const HttpHeaders &extraHeaders = {}) const;

private:
    QUrl endpoint(const QString &path) const;

    QUrl m_url;
    QString m_anonKey;
    std::shared_ptr<HttpClient> m_httpClient;
    std::shared_ptr<AuthClient> m_auth;
};

// Replaces the process's backend client (a Retry of start-up builds a new one).
void initializeBackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient,
                             std::shared_ptr<SecretStore> secretStore = nullptr);
bool isBackendClientInitialized();
// Throws StateError when start-up has not initialised the client yet.
BackendClient &backendClient();
std::shared_ptr<BackendClient> sharedBackendClient();
// Drops the client (tests).
void resetBackendClient();
