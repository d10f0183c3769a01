#pragma once
// The HTTP client seam of the backend: requests and responses as plain values,
// completion by callback on the thread that sent the request.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    bool followRedirects = true;
    int maxRedirects = 5;
    bool persistentConnection = true;
};

// A finished answer: status, headers and the whole body.
struct HttpResponse {
    int statusCode = 0;
    QString reasonPhrase;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

// Exactly one of response and error is set.
struct HttpResult {
    std::optional<HttpResponse> response;
    std::exception_ptr error;
};

using HttpCallback = std::function<void(HttpResult result)>;

class HttpClient
{
public:
    virtual ~HttpClient() = default;
    // Calls done exactly once, never from inside send itself.
    virtual void send(const HttpRequest &request, HttpCallback done) = 0;
    // New requests fail afterwards; requests in flight still complete.
    virtual void close() = 0;
};
