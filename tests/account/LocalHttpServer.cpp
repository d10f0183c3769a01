/*
 * Answers plain HTTP requests for tests: bytes from a connection are gathered until a whole
 * request is there, which is then parsed, recorded, given to the handler and answered on the same
 * socket. All of this runs in socket signals, so the thread's event loop must be running for an
 * answer to come. Listening is a separate step after construction.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

bool LocalHttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Shared with the read callback because a request may arrive in several pieces; each
        // connection has its own.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            RecordedRequest request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            request.method = start.value(0);
            request.path = start.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line's length: headers ending at 100 with a length of 20 need 124
            // bytes.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            m_requests.append(request);
            const CannedResponse response = m_handler ? m_handler(request) : CannedResponse{};
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            reply += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(response.body.size());
            reply += "\r\nConnection: close\r\n\r\n" + response.body;
            socket->write(reply);
            // Closes only after the pending reply has been written.
            socket->disconnectFromHost();
        });
    }
}
