/*
 * Speaks HTTP/1.1 on real sockets from inside the Qt event loop and spoils the exchange as the
 * current behaviour asks. Listener decides for each connection whether it is encrypted, onSocket
 * cuts the incoming bytes into requests and finds their handler, and answer writes the response.
 * The behaviour is read anew at each of these steps, so switching it reaches open connections at
 * their next request but does not undo a finished handshake. refuse() and listen() trade a
 * listening socket for a merely bound one, and each opens the new socket before closing the old
 * one.
 */
#include "TestBackend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray TestRequest::path() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

QUrlQuery TestRequest::query() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
}

// A JSON array also gives an empty map here, so a handler that accepts arrays has to parse body
// itself, as TestScriptTable::post does.
QVariantMap TestRequest::jsonBody() const
{
    return QJsonDocument::fromJson(body).object().toVariantMap();
}

TestResponse TestResponse::json(int status, const QVariant &value)
{
    return {status, QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact)};
}

TestResponse TestResponse::text(int status, const QByteArray &body)
{
    return {status, body, "text/plain"};
}

TestResponse TestResponse::redirect(const QUrl &location)
{
    // The URL is written in encoded form because a header line cannot carry raw spaces or
    // non-ASCII characters.
    return {302, QByteArray(), "text/plain", {{"Location", location.toEncoded()}}};
}

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Clients go by the number, so an unlisted status such as 418 only needs some phrase to
        // keep the status line well formed.
        return "Status";
    }
}

QSslConfiguration serverConfiguration(const QSslCertificate &certificate, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    return configuration;
}
} // namespace

// A TCP socket bound to address:port that this process's other sockets on that port may share
// (SO_REUSEPORT): a listener and a bound, not listening holder can then hand the port over
// without a moment in which another program could take it. -1 on failure.
static int boundSocket(const QHostAddress &address, quint16 port)
{
    bool ipv4 = false;
    const quint32 ip = address.toIPv4Address(&ipv4);
    // The socket below is AF_INET, so an address without an IPv4 form, such as ::1, ends here and
    // makes listen() return false.
    if (!ipv4)
        return -1;
    // SOCK_CLOEXEC keeps child processes from inheriting the descriptor, which would leave the
    // port bound after it is closed here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr.s_addr = htonl(ip);
    // The option has to be set before bind(), and on every socket that shares the port, or the
    // second bind fails. With port 0 the kernel picks the number during bind().
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&socketAddress), sizeof socketAddress) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the kernel for the real port, which is the only way to learn it after binding port 0.
// Returns 0 on failure.
static quint16 boundPort(int fd)
{
    sockaddr_in socketAddress{};
    socklen_t length = sizeof socketAddress;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&socketAddress), &length) != 0)
        return 0;
    return ntohs(socketAddress.sin_port);
}

// A QSslServer that hands the special behaviours' connections over unencrypted.
class TestBackend::Listener : public QSslServer
{
public:
    explicit Listener(TestBackend *backend) : m_backend(backend)
    {
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may find several connections waiting, so the queue is emptied. Only
            // encrypted connections come this way; raw ones go to onSocket directly from
            // incomingConnection.
            while (QTcpSocket *socket = nextPendingConnection())
                m_backend->onSocket(socket, false);
        });
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        const Behaviour behaviour = m_backend->m_behaviour;
        // On a plain server every connection is raw and onSocket gets false, so it is served
        // normally. On a TLS server a connection is raw only because of a fault behaviour, and
        // onSocket gets true.
        const bool raw =
            !m_backend->m_tls || behaviour == Behaviour::plainHttp || behaviour == Behaviour::stallHandshake;
        if (raw) {
            auto *socket = new QTcpSocket(m_backend);
            socket->setSocketDescriptor(handle);
            m_backend->onSocket(socket, m_backend->m_tls);
            return;
        }
        const TestCertificates &certificates = TestCertificates::instance();
        // The configuration is chosen per connection, so the certificate can change without
        // listening again. It must be set before the base class call, which starts the handshake
        // with it. The first TLS connection also generates the certificates if nothing asked for
        // them earlier.
        setSslConfiguration(behaviour == Behaviour::untrustedCertificate
                                ? serverConfiguration(certificates.untrustedCertificate, certificates.untrustedKey)
                                : serverConfiguration(certificates.serverCertificate, certificates.serverKey));
        QSslServer::incomingConnection(handle);
    }

private:
    TestBackend *m_backend;
};

TestBackend::TestBackend(bool tls, QObject *parent) : QObject(parent), m_tls(tls) {}

TestBackend::~TestBackend()
{
    // The held port is a bare descriptor that no Qt object owns, so it is closed by hand.
    if (m_portHold >= 0)
        ::close(m_portHold);
    for (const auto &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

bool TestBackend::listen(const QHostAddress &address, quint16 port)
{
    const int fd = boundSocket(address, port);
    if (fd < 0)
        return false;
    auto listener = std::make_unique<Listener>(this);
    // Once setSocketDescriptor succeeds the listener owns fd and closes it; until then every
    // failure path has to close it here.
    if (::listen(fd, 64) != 0 || !listener->setSocketDescriptor(fd)) {
        ::close(fd);
        return false;
    }
    m_listener = std::move(listener);
    m_address = address;
    m_port = boundPort(fd);
    // The holder is released only now that the new socket listens, so the port is never free in
    // between. A failed listen() returns earlier and leaves the holder and any previous listener
    // as they were.
    if (m_portHold >= 0) {
        ::close(m_portHold);
        m_portHold = -1;
    }
    return true;
}

void TestBackend::refuse()
{
    // The holder is bound while the listener still has the port, which SO_REUSEPORT permits.
    // Closing the listener first would open a gap in which another program could take the port. A
    // repeated call finds no listener and keeps the existing holder.
    if (m_listener && m_portHold < 0)
        m_portHold = boundSocket(m_address, m_port);
    if (m_listener)
        m_listener->close();
    m_listener.reset();
    // Entries are QPointers, which turn null once a disconnected socket has been deleted, hence
    // the check.
    for (const auto &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
    m_sockets.clear();
}

bool TestBackend::resume()
{
    return listen(m_address, m_port);
}

bool TestBackend::isListening() const
{
    return m_listener && m_listener->isListening();
}

QUrl TestBackend::url(const QString &pathAndQuery) const
{
    // pathAndQuery is inserted last because a later arg() call would take an escape in it, such as
    // %20, for a placeholder.
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), m_address.toString())
                    .arg(m_port)
                    .arg(pathAndQuery));
}

void TestBackend::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    m_routes.append({{method, path}, std::move(handler)});
}

QList<TestRequest> TestBackend::requestsTo(const QByteArray &path) const
{
    QList<TestRequest> result;
    for (const TestRequest &request : m_requests) {
        if (request.path() == path)
            result.append(request);
    }
    return result;
}

void TestBackend::releaseHeld()
{
    // The list is emptied before anything is written, so requests held from now on collect in a
    // fresh one. Answers whose client has gone are dropped.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, exchange] : held) {
        if (socket)
            answer(socket, exchange.first, exchange.second);
    }
}

void TestBackend::onSocket(QTcpSocket *socket, bool plainOnTlsPort)
{
    ++m_connectionCount;
    // Sockets from nextPendingConnection() are children of the listener; without a new parent they
    // would be deleted together with it.
    socket->setParent(this);
    m_sockets.append(socket);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (plainOnTlsPort && m_behaviour == Behaviour::stallHandshake)
        return; // accepted, never read, never answered
    if (plainOnTlsPort) {
        // A plain HTTP server on a TLS port: the client's hello gets an HTTP error page.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
        return;
    }
    // TCP keeps no message borders, so bytes gather here until a request is complete. The buffer
    // is shared with the lambda and lives as long as its connection.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        for (;;) {
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            TestRequest request;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            request.method = start.value(0);
            request.target = start.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // With headerEnd 100 and Content-Length 5 the request is complete at 109 bytes: the
            // head, four bytes of blank line and the body. Until then nothing is consumed, and the
            // next readyRead parses from the start again.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            // What remains is the beginning of the next request, which the loop tries at once
            // because no further readyRead may come for it.
            buffer->remove(0, headerEnd + 4 + length);
            m_requests.append(request);
            // Emitted before the behaviour is tested, so a directly connected slot can still
            // choose the fault for this very request.
            emit requestRecorded(request);
            if (m_behaviour == Behaviour::reset) {
                socket->abort();
                return;
            }
            Handler handler = m_handler;
            // The search does not stop at a match, so of two routes with the same method and path
            // the one added last wins. Without a match the default handler stays.
            for (const auto &[key, routeHandler] : std::as_const(m_routes)) {
                if (key.first == request.method && key.second == request.path())
                    handler = routeHandler;
            }
            // The handler runs on arrival even when the answer is held, so its side effects are
            // not delayed. With neither route nor handler the client gets 200 and an empty object.
            const TestResponse response = handler ? handler(request) : TestResponse::json(200, QVariantMap());
            if (m_behaviour == Behaviour::hold)
                m_held.append({QPointer<QTcpSocket>(socket), {request, response}});
            else
                answer(socket, request, response);
        }
    });
}

void TestBackend::answer(QTcpSocket *socket, const TestRequest &request, const TestResponse &response)
{
    // Without a length the closing of the connection is the only sign that the body has ended, so
    // it overrides keep-alive.
    const bool close = request.header("connection").toLower() == "close" || !response.announceLength;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.announceLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (m_behaviour == Behaviour::trickle) {
        socket->write(head);
        // The timer belongs to the socket and dies with it, so a client that leaves ends the
        // trickle.
        auto *drip = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // The body is copied into the lambda because response is gone when the timer fires. A body
        // of 5 bytes takes five ticks to send and a sixth to stop, about 120 ms.
        connect(drip, &QTimer::timeout, socket, [this, socket, drip, sent, body = response.body, close] {
            if (*sent >= body.size()) {
                drip->stop();
                if (close)
                    socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
            ++m_trickledBytes;
        });
        drip->start(20);
        return;
    }
    socket->write(head + response.body);
    if (close)
        socket->disconnectFromHost();
}

TestBackendPair::TestBackendPair(bool tls) : primary(tls), fallback(tls)
{
    for (int attempt = 0; attempt < 5 && !m_valid; ++attempt) {
        if (!primary.listen(QHostAddress(QStringLiteral("127.0.0.1"))))
            return;
        if (fallback.listen(QHostAddress(QStringLiteral("127.0.0.2")), primary.port()))
            m_valid = true;
        else
            primary.refuse();
    }
}
