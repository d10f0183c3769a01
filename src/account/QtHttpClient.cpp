#include "account/QtHttpClient.h"

#include "account/NetworkError.h"
#include "core/Timers.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <utility>
#include <vector>

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

namespace {

NetworkException::Kind transportKind(QNetworkReply::NetworkError code, bool certificateRejected)
{
    switch (code) {
    case QNetworkReply::SslHandshakeFailedError:
        return certificateRejected ? NetworkException::Kind::tlsCertificate : NetworkException::Kind::tls;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return NetworkException::Kind::socket;
    default:
        return NetworkException::Kind::other;
    }
}

// Set on a reply the client cut because it is going away.
constexpr const char *closedProperty = "oratelleClientClosed";

NetworkException closedError()
{
    return NetworkException(NetworkException::Kind::other, QStringLiteral("HTTP client is closed"));
}

NetworkException tooLargeError(qint64 maxBytes)
{
    return NetworkException(
        NetworkException::Kind::other,
        QStringLiteral("The answer is larger than %1 bytes, more than any answer may be").arg(maxBytes));
}

// The clients alive in this process: the application's end lets their connections go while
// the event loop and the network thread still work (a client kept in a static would outlive both).
std::vector<QtHttpClient *> &liveClients()
{
    // Never destroyed: a client kept in a static may go after every other static.
    static auto *clients = new std::vector<QtHttpClient *>;
    return *clients;
}
bool shutDownRegistered = false;
} // namespace

QtHttpClient::QtHttpClient(int connectTimeoutMs, QList<QSslCertificate> extraCaCertificates, HttpLimits limits,
                           std::shared_ptr<TimerScheduler> timers)
    : m_connectTimeoutMs(connectTimeoutMs), m_extraCaCertificates(std::move(extraCaCertificates)), m_limits(limits),
      m_timers(timers ? std::move(timers) : std::make_shared<QtTimerScheduler>())
{
    liveClients().push_back(this);
    if (!std::exchange(shutDownRegistered, true))
        qAddPostRoutine(&QtHttpClient::shutDownAll);
}

QtHttpClient::~QtHttpClient()
{
    std::erase(liveClients(), this);
    shutDown();
}

void QtHttpClient::shutDownAll()
{
    shutDownRegistered = false;
    for (QtHttpClient *client : liveClients())
        client->shutDown();
}

void QtHttpClient::shutDown()
{
    if (std::exchange(m_shutDown, true))
        return;
    m_closed = true;
    QList<QPointer<QNetworkAccessManager>> managers = std::exchange(m_retired, {});
    managers.append(m_manager);
    m_manager.clear();
    for (const QPointer<QNetworkAccessManager> &manager : managers) {
        if (!manager)
            continue;
        // Callbacks never run inside a reply's signal, so no reply is on the stack here: the
        // manager (its replies, connections and network thread) can go at once.
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
            reply->setProperty(closedProperty, true);
            reply->abort();
        }
        delete manager.data();
    }
}

void QtHttpClient::close()
{
    m_closed = true;
}

QNetworkAccessManager *QtHttpClient::manager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager;
    return m_manager;
}

void QtHttpClient::retireManager(QNetworkAccessManager *manager)
{
    if (m_shutDown || !manager || manager != m_manager)
        return;
    m_retired.removeAll(nullptr);
    m_retired.append(m_manager);
    m_manager.clear();
    deleteWhenIdle(manager);
}

void QtHttpClient::deleteWhenIdle(QNetworkAccessManager *manager)
{
    for (const QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            return;
    }
    manager->deleteLater();
}

void QtHttpClient::send(const HttpRequest &request, HttpCallback done)
{
    if (m_closed) {
        QTimer::singleShot(0, [done = std::move(done)] {
            done({std::nullopt, std::make_exception_ptr(closedError())});
        });
        return;
    }
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.followRedirects) {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
        networkRequest.setMaximumRedirectsAllowed(request.maxRedirects);
    } else {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    if (!m_extraCaCertificates.isEmpty() && request.url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCaCertificates);
        networkRequest.setSslConfiguration(tls);
    }
    if (!request.persistentConnection)
        networkRequest.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));

    QNetworkAccessManager *const network = manager();
    QNetworkReply *reply = network->sendCustomRequest(networkRequest, request.method, request.body);

    enum class Cut { none, silent, deadline, tooLarge };
    struct Progress {
        Cut cut = Cut::none;
        bool certificateRejected = false;
        std::unique_ptr<Timer> deadline;
    };
    // Owned by the reply's connections: it goes with the reply, and its deadline timer with it.
    auto progress = std::make_shared<Progress>();
    const QPointer<QNetworkReply> guarded(reply);
    const std::weak_ptr<Progress> weakProgress = progress;
    const auto cut = [guarded, weakProgress](Cut why) {
        const auto alive = weakProgress.lock();
        if (!alive || !guarded || guarded->isFinished())
            return;
        alive->cut = why;
        guarded->abort();
    };

    // Every request has a limit, whatever its method: a connection that moves no byte for the
    // time-out (while connecting, or waiting for an answer that never comes) fails as a socket
    // error. Each sign of progress starts that limit again; the deadline does not move, so a
    // peer that sends a byte now and then is cut as well.
    auto *silenceTimer = new QTimer(reply);
    silenceTimer->setSingleShot(true);
    QObject::connect(silenceTimer, &QTimer::timeout, reply, [cut] { cut(Cut::silent); });
    silenceTimer->start(m_connectTimeoutMs);
    progress->deadline = m_timers->singleShot(m_limits.deadlineMs, [cut] { cut(Cut::deadline); });
    const auto moved = [silenceTimer] { silenceTimer->start(); };
    QObject::connect(reply, &QNetworkReply::encrypted, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::requestSent, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::uploadProgress, silenceTimer, moved);
    const qint64 maxBytes = m_limits.maxAnswerBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, silenceTimer, [moved, cut, guarded, maxBytes] {
        moved();
        // The announced length is refused before its bytes arrive.
        if (guarded && guarded->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            cut(Cut::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, silenceTimer,
                     [moved, cut, maxBytes](qint64 received, qint64 total) {
                         moved();
                         if (received > maxBytes || total > maxBytes)
                             cut(Cut::tooLarge);
                     });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [progress](const QList<QSslError> &errors) {
        if (!errors.isEmpty())
            progress->certificateRejected = true;
    });

    // The reply's handler runs while its manager lives, and the client deletes every manager it
    // made before it goes: "this" is alive whenever the handler runs.
    auto pending = std::make_shared<HttpCallback>(std::move(done));
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, network, progress, pending, maxBytes] {
        reply->deleteLater();
        progress->deadline.reset();
        HttpResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->property(closedProperty).toBool()) {
            result.error = std::make_exception_ptr(closedError());
        } else if (progress->cut == Cut::silent || progress->cut == Cut::deadline) {
            result.error = std::make_exception_ptr(
                NetworkException(NetworkException::Kind::socket,
                                 progress->cut == Cut::silent
                                     ? QStringLiteral("Network error: Connection timed out")
                                     : QStringLiteral("Network error: The answer timed out before it was complete")));
        } else if (progress->cut == Cut::tooLarge) {
            result.error = std::make_exception_ptr(tooLargeError(maxBytes));
        } else if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
            const NetworkException::Kind kind = transportKind(reply->error(), progress->certificateRejected);
            // Qt's own texts name no network failure; say what it is so that
            // callers classifying the text form see one.
            const bool transient = kind == NetworkException::Kind::socket || kind == NetworkException::Kind::tls;
            const QString text =
                transient ? QStringLiteral("Network error: ") + reply->errorString() : reply->errorString();
            result.error = std::make_exception_ptr(NetworkException(kind, text));
        } else {
            HttpResponse response;
            response.statusCode = status.toInt();
            response.reasonPhrase =
                QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
            for (const auto &pair : reply->rawHeaderPairs())
                response.headers.append({pair.first, pair.second});
            // The last bytes may come with the end of the answer, after any progress was told.
            if (reply->bytesAvailable() > maxBytes) {
                progress->cut = Cut::tooLarge;
                result.error = std::make_exception_ptr(tooLargeError(maxBytes));
            } else {
                response.body = reply->readAll();
                result.response = std::move(response);
            }
        }
        if (progress->cut != Cut::none)
            retireManager(network);
        else if (!m_retired.isEmpty() && m_retired.contains(network))
            deleteWhenIdle(network);
        // Outside the reply's signal: whatever the callback releases (this client included) may
        // go, and the reply is no longer on the stack.
        QTimer::singleShot(0, [pending, result = std::move(result)]() mutable {
            // Release the callback (and whatever it owns) once it has run.
            if (const HttpCallback done = std::exchange(*pending, nullptr))
                done(std::move(result));
        });
    });
}
