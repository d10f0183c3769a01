#pragma once
// HttpClient over QNetworkAccessManager. Every request has three limits: a time-out for a
// connection that goes silent, an overall deadline, and a cap on the size of its answer.
// Certificates are always verified: against the system's CAs and any extra CA certificates
// the client is given.
#include "account/HttpClient.h"

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <memory>

class QNetworkAccessManager;
class TimerScheduler;

struct HttpLimits {
    // From the first byte sent to the last byte of the answer, however steadily bytes move.
    int deadlineMs = 60000;
    // An answer with a longer body fails (its sender may not even say its length).
    qint64 maxAnswerBytes = qint64(64) * 1024 * 1024;
};

class QtHttpClient : public HttpClient
{
public:
    // A request that moves no byte for connectTimeoutMs (connecting, sending, or waiting for the
    // answer) fails as a socket error, "Network error: Connection timed out"; one that keeps
    // moving fails the same way at the deadline. The deadline runs on timers (the app's when none
    // are given).
    explicit QtHttpClient(int connectTimeoutMs, QList<QSslCertificate> extraCaCertificates = {},
                          HttpLimits limits = HttpLimits(), std::shared_ptr<TimerScheduler> timers = nullptr);
    // Requests still in flight fail with "HTTP client is closed".
    ~QtHttpClient() override;

    void send(const HttpRequest &request, HttpCallback done) override;
    void close() override;

    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    const QList<QSslCertificate> &extraCaCertificates() const { return m_extraCaCertificates; }
    const HttpLimits &limits() const { return m_limits; }

private:
    QNetworkAccessManager *manager();
    // After a request was cut, later ones go over new connections: a connection that hung once
    // (a peer that never finished its handshake) is never handed out again.
    void retireManager(QNetworkAccessManager *manager);
    static void deleteWhenIdle(QNetworkAccessManager *manager);
    // Fails the requests in flight and lets the connections go; sends fail afterwards.
    void shutDown();
    static void shutDownAll();

    int m_connectTimeoutMs;
    QList<QSslCertificate> m_extraCaCertificates;
    HttpLimits m_limits;
    std::shared_ptr<TimerScheduler> m_timers;
    bool m_closed = false;
    bool m_shutDown = false;
    QPointer<QNetworkAccessManager> m_manager;
    QList<QPointer<QNetworkAccessManager>> m_retired;
};
