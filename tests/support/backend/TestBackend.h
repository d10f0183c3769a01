#pragma once
// A local HTTP(S) server for tests and benchmarks that stands in for the hosted
// backend and its fallback host.
//
//   TestBackendPair hosts;                      // 127.0.0.1 and 127.0.0.2, one port, TLS
//   hosts.primary.route("POST", "/auth/v1/token", [](const TestRequest &r) { return TestResponse::json(200, ...); });
//   QtHttpClient client(8000, {TestCertificates::instance().caCertificate});
//   ... send to hosts.primary.url("/auth/v1/token?grant_type=password") ...
//   hosts.primary.requests();                   // every request it read, in order
//
// Each server records the requests it reads and answers them through its routes
// (exact method and path, query not compared) or its default handler. Its
// behaviour can be switched to simulate faults of a real host:
//   refuse()                      nothing is bound at the port (connections are refused);
//   Behaviour::reset              the request is read and recorded, then the connection is dropped;
//   Behaviour::plainHttp          the TLS port speaks plain HTTP (the client's handshake fails);
//   Behaviour::untrustedCertificate  the server shows a certificate of a CA nobody trusts;
//   Behaviour::stallHandshake     the connection is accepted and never answered;
//   Behaviour::hold               answers wait until releaseHeld();
//   Behaviour::trickle            answers send their head at once, then one byte of the body
//                                 every 20 ms (a slow or hostile peer).
// Connections stay open between requests unless the client asks to close them.
#include "support/backend/TestCertificates.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <utility>

class QTcpSocket;

struct TestRequest {
    QByteArray method;
    QByteArray target;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // lower-cased names
    QByteArray body;

    QByteArray path() const; // without the query
    QUrlQuery query() const;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QVariantMap jsonBody() const; // the body as a JSON object, empty when it is none
};

struct TestResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers; // extra headers
    bool announceLength = true; // false: no Content-Length, the body ends when the connection closes

    static TestResponse json(int status, const QVariant &value);
    static TestResponse text(int status, const QByteArray &body);
    static TestResponse redirect(const QUrl &location);
};

class TestBackend : public QObject
{
    Q_OBJECT
public:
    enum class Behaviour { answer, reset, plainHttp, untrustedCertificate, stallHandshake, hold, trickle };
    using Handler = std::function<TestResponse(const TestRequest &)>;

    // tls false: a plain HTTP server (every TLS behaviour then does nothing special).
    explicit TestBackend(bool tls = true, QObject *parent = nullptr);
    ~TestBackend() override;

    // Port 0 picks a free port (IPv4 addresses).
    bool listen(const QHostAddress &address, quint16 port = 0);
    // Stops listening and drops every open connection: the port refuses. The port stays
    // bound (not listening), so nothing else takes it before resume().
    void refuse();
    // Listens again on the same address and port.
    bool resume();
    bool isListening() const;
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }
    bool isTls() const { return m_tls; }
    // "https://<address>:<port>" + pathAndQuery.
    QUrl url(const QString &pathAndQuery = QString()) const;

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    Behaviour behaviour() const { return m_behaviour; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void clearRoutes() { m_routes.clear(); }

    const QList<TestRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Requests of one path, in order.
    QList<TestRequest> requestsTo(const QByteArray &path) const;
    int connectionCount() const { return m_connectionCount; }
    // Body bytes sent by trickling answers.
    qint64 trickledBytes() const { return m_trickledBytes; }

    int heldCount() const { return int(m_held.size()); }
    // Sends every held answer.
    void releaseHeld();

signals:
    void requestRecorded(const TestRequest &request);

private:
    class Listener;
    void onSocket(QTcpSocket *socket, bool plainOnTlsPort);
    void readRequests(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const TestRequest &request, const TestResponse &response);

    bool m_tls;
    Behaviour m_behaviour = Behaviour::answer;
    std::unique_ptr<Listener> m_listener;
    QHostAddress m_address;
    quint16 m_port = 0;
    // The bound, not listening socket that keeps the port while it refuses; -1 when none.
    int m_portHold = -1;
    Handler m_handler;
    QList<std::pair<std::pair<QByteArray, QByteArray>, Handler>> m_routes;
    QList<TestRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<std::pair<QPointer<QTcpSocket>, std::pair<TestRequest, TestResponse>>> m_held;
    int m_connectionCount = 0;
    qint64 m_trickledBytes = 0;
};

// The backend host on 127.0.0.1 and the fallback host on 127.0.0.2 at one port.
struct TestBackendPair {
    explicit TestBackendPair(bool tls = true);
    // False when 127.0.0.2 or a common free port is not available here.
    bool isValid() const { return m_valid; }
    quint16 port() const { return primary.port(); }

    TestBackend primary;
    TestBackend fallback;

private:
    bool m_valid = false;
};
