/*
 * Sends a request for the primary host to up to two hosts in turn and gives the caller one result.
 * send() fixes the order of the hosts, sendToHost() sends a copy to one of them, and onAnswer()
 * either moves on to the next or finishes. The outcomes steer a shared preference with an expiry
 * time, which decides the order for later requests.
 */
#include "account/FallbackHostClient.h"

#include "account/NetworkError.h"
#include "core/Log.h"

#include <QStringList>

struct FallbackHostClient::State {
    QString primaryHost;
    QString fallbackHost;
    std::chrono::milliseconds preferFallbackWindow;
    std::shared_ptr<HttpClient> innerClient;
    Clock clock;
    std::optional<QDateTime> preferFallbackUntil;

    // The end time itself is outside the window. An expired time is not cleared here, so
    // preferFallbackUntil() can return a moment that has passed.
    bool isFallbackPreferred() const { return preferFallbackUntil && clock() < *preferFallbackUntil; }
};

namespace {

// One caller's request with its hosts in the order to try; the callbacks share it until done has
// been called.
struct Attempt {
    HttpRequest request;
    QByteArray body;
    QStringList hosts;
    HttpCallback done;
};

void sendToHost(const std::shared_ptr<FallbackHostClient::State> &state, const std::shared_ptr<Attempt> &attempt,
                int index);

void onAnswer(const std::shared_ptr<FallbackHostClient::State> &state, const std::shared_ptr<Attempt> &attempt,
              int index, HttpResult result)
{
    const QString &host = attempt->hosts[index];
    const bool isLast = index == attempt->hosts.size() - 1;
    const bool isFallback = host == state->fallbackHost;

    if (result.error) {
        // Only network errors lead to the next host. Other errors, and the last host's error, go
        // to the caller as they are.
        if (!isLast && isNetworkError(result.error)) {
            // The fallback was asked first and failed, so later requests start with the primary
            // host again.
            if (isFallback)
                state->preferFallbackUntil.reset();
            debugLogSink(QStringLiteral("[Network] ") + host + QStringLiteral(" failed, retrying via ") +
                         attempt->hosts[index + 1]);
            sendToHost(state, attempt, index + 1);
            return;
        }
        attempt->done(std::move(result));
        return;
    }

    const int status = result.response->statusCode;
    // A retry status moves on only from a fallback host that was asked first. A 503 from the
    // primary host is an answer like any other and goes to the caller.
    if (isFallback && !isLast && FallbackHostClient::isRetryStatus(status)) {
        state->preferFallbackUntil.reset();
        // The discarded answer's body has already been read in full by the inner client.
        debugLogSink(QStringLiteral("[Network] ") + host + QStringLiteral(" returned ") + QString::number(status) +
                     QStringLiteral(", retrying via ") + attempt->hosts[index + 1]);
        sendToHost(state, attempt, index + 1);
        return;
    }
    // Whatever its status, an answer shows that the primary host can be reached, which ends the
    // preference.
    if (host == state->primaryHost) {
        state->preferFallbackUntil.reset();
    } else if (isFallback && index == 1) {
        // Another request may have set a preference meanwhile; don't extend it.
        if (!state->isFallbackPreferred() && !FallbackHostClient::isRetryStatus(status))
            state->preferFallbackUntil = state->clock().addMSecs(state->preferFallbackWindow.count());
    }
    attempt->done(std::move(result));
}

void sendToHost(const std::shared_ptr<FallbackHostClient::State> &state, const std::shared_ptr<Attempt> &attempt,
                int index)
{
    const HttpRequest copy =
        FallbackHostClient::copyRequestToHost(attempt->request, attempt->hosts[index], attempt->body);
    // The callback holds the state and the attempt, so a request in flight can finish after the
    // FallbackHostClient is gone.
    state->innerClient->send(
        copy, [state, attempt, index](HttpResult result) { onAnswer(state, attempt, index, std::move(result)); });
}

} // namespace

FallbackHostClient::FallbackHostClient(QString primaryHost, QString fallbackHost,
                                       std::chrono::milliseconds preferFallbackWindow,
                                       std::shared_ptr<HttpClient> innerClient, Clock clock)
    : m_state(std::make_shared<State>(State{std::move(primaryHost), std::move(fallbackHost), preferFallbackWindow,
                                            std::move(innerClient), std::move(clock), std::nullopt}))
{
}

FallbackHostClient::~FallbackHostClient() = default;

void FallbackHostClient::send(const HttpRequest &request, HttpCallback done)
{
    // QUrl returns host names in lower case, so primaryHost has to be given in lower case to
    // match.
    if (request.url.host() != m_state->primaryHost) {
        m_state->innerClient->send(request, std::move(done));
        return;
    }
    auto attempt = std::make_shared<Attempt>();
    attempt->request = request;
    attempt->body = request.body;
    attempt->done = std::move(done);
    if (m_state->isFallbackPreferred())
        attempt->hosts = {m_state->fallbackHost, m_state->primaryHost};
    else
        attempt->hosts = {m_state->primaryHost, m_state->fallbackHost};
    sendToHost(m_state, attempt, 0);
}

void FallbackHostClient::close()
{
    m_state->innerClient->close();
}

bool FallbackHostClient::isFallbackPreferred() const
{
    return m_state->isFallbackPreferred();
}

std::optional<QDateTime> FallbackHostClient::preferFallbackUntil() const
{
    return m_state->preferFallbackUntil;
}

const QString &FallbackHostClient::primaryHost() const
{
    return m_state->primaryHost;
}

const QString &FallbackHostClient::fallbackHost() const
{
    return m_state->fallbackHost;
}

HttpRequest FallbackHostClient::copyRequestToHost(const HttpRequest &request, const QString &host,
                                                  const QByteArray &body)
{
    HttpRequest copy = request;
    // Only the host changes; scheme, port, path, query and headers stay those of the original
    // request.
    copy.url.setHost(host);
    copy.body = body;
    copy.followRedirects = true;
    copy.maxRedirects = 5;
    copy.persistentConnection = true;
    return copy;
}

bool FallbackHostClient::isRetryStatus(int status)
{
    // Both ends of the range count: 520 and 530 are retried, 519 and 531 are not, and neither is
    // 500.
    return status == 502 || status == 503 || status == 504 || (status >= 520 && status <= 530);
}
