#pragma once
// HttpClient over QNetworkAccessManager, with a connection time-out.
#include "account/HttpClient.h"

#include <QObject>
#include <memory>

class QNetworkAccessManager;

class QtHttpClient : public HttpClient {
public:
    // A connection that has not sent its request after connectTimeoutMs fails
    // as a socket error; once connected, a request may take as long as it needs.
    explicit QtHttpClient(int connectTimeoutMs);
    ~QtHttpClient() override;

    void send(const HttpRequest &request, HttpCallback done) override;
    void close() override;

    int connectTimeoutMs() const { return m_connectTimeoutMs; }

private:
    int m_connectTimeoutMs;
    bool m_closed = false;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
