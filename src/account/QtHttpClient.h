#pragma once
// HttpClient over QNetworkAccessManager, with a time-out for connections that go silent.
// Certificates are always verified: against the system's CAs and any extra
// CA certificates the client is given.
#include "account/HttpClient.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <memory>

class QNetworkAccessManager;

class QtHttpClient : public HttpClient
{
public:
    // A request that moves no byte for connectTimeoutMs (connecting, sending, or waiting for
    // the answer) fails as a socket error, "Network error: Connection timed out"; one that keeps
    // moving may take as long as it needs.
    explicit QtHttpClient(int connectTimeoutMs, QList<QSslCertificate> extraCaCertificates = {});
    ~QtHttpClient() override;

    void send(const HttpRequest &request, HttpCallback done) override;
    void close() override;

    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    const QList<QSslCertificate> &extraCaCertificates() const { return m_extraCaCertificates; }

private:
    int m_connectTimeoutMs;
    QList<QSslCertificate> m_extraCaCertificates;
    bool m_closed = false;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
