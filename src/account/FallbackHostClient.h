#pragma once
// The backend's HTTP client: when the backend host cannot be reached it repeats
// the request on the fallback host, and keeps trying the fallback host first for
// a while after it has answered in the backend host's place.
#include "account/HttpClient.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FallbackHostClient : public HttpClient
{
public:
    using Clock = std::function<QDateTime()>;

    FallbackHostClient(QString primaryHost, QString fallbackHost, std::chrono::milliseconds preferFallbackWindow,
                       std::shared_ptr<HttpClient> innerClient, Clock clock = &QDateTime::currentDateTime);
    ~FallbackHostClient() override;

    // sendWithFallback: requests to hosts other than the primary host go out unchanged.
    void send(const HttpRequest &request, HttpCallback done) override;
    // closeFallbackHostClient: closes the inner client.
    void close() override;

    bool isFallbackPreferred() const;
    std::optional<QDateTime> preferFallbackUntil() const;
    const QString &primaryHost() const;
    const QString &fallbackHost() const;

    static HttpRequest copyRequestToHost(const HttpRequest &request, const QString &host, const QByteArray &body);
    static bool isRetryStatus(int status);

    struct State; // shared with requests in flight

private:
    std::shared_ptr<State> m_state;
};
