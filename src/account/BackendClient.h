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
#include <QUrlQuery>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

// The backend answered a call with an error status.
class BackendException : public std::runtime_error
{
public:
    BackendException(int status, const QString &message, const QString &code = QString(),
                     const QString &details = QString(), const QString &hint = QString())
        : std::runtime_error(message.toStdString()), m_status(status), m_message(message), m_code(code),
          m_details(details), m_hint(hint)
    {
    }
    int status() const { return m_status; }
    QString message() const { return m_message; }
    QString code() const { return m_code; }
    // The REST answers also say what went wrong in detail and how to mend it.
    QString details() const { return m_details; }
    QString hint() const { return m_hint; }

private:
    int m_status;
    QString m_message;
    QString m_code;
    QString m_details;
    QString m_hint;
};

// The backend's answer decoded from its JSON body (a plain value, null included), or the
// BackendException of an error status or a body that is not JSON.
QVariant decodeBackendAnswer(const HttpResponse &response);

// The decoded JSON result (a list of rows, one row as a map, a plain value, or
// an invalid QVariant for nothing) or the error.
using BackendRpcCallback = std::function<void(const QVariant &result, std::exception_ptr error)>;

class BackendClient
{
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
    QFuture<QVariant> invokeFunction(const QString &name, const QVariantMap &body,
                                     const HttpHeaders &extraHeaders = {}) const;

    // The table's REST access at "<backend URL>/rest/v1/<table>": the query holds the filters
    // (values percent-encoded). The decoded answer, or BackendException.
    QFuture<QVariant> restGet(const QString &table, const QUrlQuery &query) const;
    QFuture<QVariant> restPost(const QString &table, const QVariant &body, const QUrlQuery &query = {},
                               const HttpHeaders &extraHeaders = {}) const;
    QFuture<QVariant> restDelete(const QString &table, const QUrlQuery &query) const;

private:
    QFuture<QVariant> rest(const QByteArray &method, const QString &table, const QUrlQuery &query,
                           const QByteArray &body, const HttpHeaders &extraHeaders) const;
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
