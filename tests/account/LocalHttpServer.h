#pragma once
// A tiny HTTP/1.1 server on one loopback address for tests: records every
// request and answers with what the test's handler returns.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <functional>

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // lower-cased names
    QByteArray body;
};

struct CannedResponse {
    int status = 200;
    QByteArray body;
};

class LocalHttpServer : public QObject {
public:
    using Handler = std::function<CannedResponse(const RecordedRequest &)>;

    explicit LocalHttpServer(Handler handler = {});
    bool listen(const QHostAddress &address, quint16 port = 0);
    void close() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    const QList<RecordedRequest> &requests() const { return m_requests; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    void onConnection();

    QTcpServer m_server;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
};
