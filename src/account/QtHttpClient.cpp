#include "account/QtHttpClient.h"

#include "account/NetworkError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <utility>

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

} // namespace

QtHttpClient::QtHttpClient(int connectTimeoutMs, QList<QSslCertificate> extraCaCertificates)
    : m_connectTimeoutMs(connectTimeoutMs), m_extraCaCertificates(std::move(extraCaCertificates)),
      m_manager(std::make_unique<QNetworkAccessManager>())
{
}

QtHttpClient::~QtHttpClient()
{
    // The last owner may go away inside a reply's signal: let the manager and
    // its replies go once control is back in the event loop.
    m_manager.release()->deleteLater();
}

void QtHttpClient::close()
{
    m_closed = true;
}

void QtHttpClient::send(const HttpRequest &request, HttpCallback done)
{
    if (m_closed) {
        QTimer::singleShot(0, [done = std::move(done)] {
            done({std::nullopt, std::make_exception_ptr(NetworkException(NetworkException::Kind::other,
                                                                         QStringLiteral("HTTP client is closed")))});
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

    QNetworkReply *reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);

    struct Progress {
        bool timedOut = false;
        bool certificateRejected = false;
    };
    auto progress = std::make_shared<Progress>();

    // Every request has a limit, whatever its method: a connection that moves no byte for the
    // time-out (while connecting, or waiting for an answer that never comes) fails as a socket
    // error. Each sign of progress starts the limit again, so a long transfer that keeps moving
    // is not cut.
    auto *silenceTimer = new QTimer(reply);
    silenceTimer->setSingleShot(true);
    QObject::connect(silenceTimer, &QTimer::timeout, reply, [reply, progress] {
        progress->timedOut = true;
        reply->abort();
    });
    silenceTimer->start(m_connectTimeoutMs);
    const auto moved = [silenceTimer] { silenceTimer->start(); };
    QObject::connect(reply, &QNetworkReply::encrypted, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::requestSent, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::uploadProgress, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::readyRead, silenceTimer, moved);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [progress](const QList<QSslError> &errors) {
        if (!errors.isEmpty())
            progress->certificateRejected = true;
    });

    auto pending = std::make_shared<HttpCallback>(std::move(done));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, progress, pending] {
        reply->deleteLater();
        // Release the callback (and whatever it owns) once it has run.
        const HttpCallback done = std::exchange(*pending, nullptr);
        if (!done)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (progress->timedOut) {
            done({std::nullopt,
                  std::make_exception_ptr(NetworkException(NetworkException::Kind::socket,
                                                           QStringLiteral("Network error: Connection timed out")))});
            return;
        }
        if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
            const NetworkException::Kind kind = transportKind(reply->error(), progress->certificateRejected);
            // Qt's own texts name no network failure; say what it is so that
            // callers classifying the text form see one.
            const bool transient = kind == NetworkException::Kind::socket || kind == NetworkException::Kind::tls;
            const QString text =
                transient ? QStringLiteral("Network error: ") + reply->errorString() : reply->errorString();
            done({std::nullopt, std::make_exception_ptr(NetworkException(kind, text))});
            return;
        }
        HttpResponse response;
        response.statusCode = status.toInt();
        response.reasonPhrase =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append({pair.first, pair.second});
        response.body = reply->readAll();
        done({std::move(response), nullptr});
    });
}
