#pragma once
// The app's one client of the hosted backend, set up by the start-up services.
// Later backend features (auth, sync, RPC) send their requests through httpClient().
#include "account/HttpClient.h"

#include <QString>
#include <QUrl>
#include <memory>

class BackendClient {
public:
    BackendClient(QUrl url, QString anonKey, std::shared_ptr<HttpClient> httpClient);

    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    HttpClient &httpClient() const { return *m_httpClient; }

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
