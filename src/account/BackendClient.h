#pragma once
// The app's one client of the hosted backend, set up by the start-up services.
// Later backend features (auth, sync, RPC) send their requests through httpClient().
#include "account/HttpClient.h"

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
    BackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient);

    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    HttpClient &httpClient() const { return *m_httpClient; }

    // Calls the backend's remote procedure with a map of parameters.
    void rpc(const QString &function, const QVariantMap &params, BackendRpcCallback done) const;

private:
    QUrl m_url;
    QString m_anonKey;
    std::shared_ptr<HttpClient> m_httpClient;
};

// Replaces the process's backend client (a Retry of start-up builds a new one).
void initializeBackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient);
bool isBackendClientInitialized();
// Throws StateError when start-up has not initialised the client yet.
BackendClient &backendClient();
// Drops the client (tests).
void resetBackendClient();
