/*
 * Collects what an analytics client sends, either as real HTTP requests to a local port or as
 * direct calls kept in memory. The server parses each request, stores it and then answers, all
 * from Qt signals, so the event loop has to run before anything appears in requests. The recording
 * client needs no loop: each recorded call is in its list when the method returns.
 */
#pragma once
// A local stand-in for the analytics service (HTTP on 127.0.0.1) and a
// recording client for tests that only look at what the app hands over.
#include "core/analytics/AnalyticsClient.h"

#include "support/TestWait.h"
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtCore/qtestsupport_core.h>

class AnalyticsTestServer : public QObject
{
public:
    AnalyticsTestServer()
    {
        // Loops until no connection is pending, so those that queued up before this ran are served
        // as well.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // No port is given, so the system picks a free one, which url() reads back.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Read when a request is answered, so it also applies to connections already open.
    void setStatus(int status) { m_status = status; }

    struct Request {
        QByteArray path;
        QJsonObject body;
    };
    QList<Request> requests;

    // Every event of every received batch, in arrival order.
    QList<QJsonObject> events() const
    {
        // A body without a "batch" array adds nothing, as toArray() then gives an empty array.
        QList<QJsonObject> all;
        for (const Request &request : requests)
            for (const QJsonValue &event : request.body.value(QLatin1String("batch")).toArray())
                all.append(event.toObject());
        return all;
    }

private:
    void serve(QTcpSocket *socket)
    {
        // One buffer per connection, kept alive by the lambda: a request may arrive in several
        // pieces, and each readyRead adds to what came before.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = buffer->left(headerEnd);
            qsizetype length = 0;
            // Header names are compared in lower case because HTTP ignores their case. 15 is the
            // length of "content-length:", and trimmed() drops the carriage return left by the
            // split.
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank line after the head: a head of 120 bytes with a body of 30 is
            // complete at 154.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
            // Stored before the answer is written, so a client that has its answer can rely on the
            // request being listed. A body that is not a JSON object is stored as an empty one.
            requests.append(
                {requestLine.value(1), QJsonDocument::fromJson(buffer->mid(headerEnd + 4, length)).object()});
            const QByteArray body = m_status == 200 ? QByteArray("{\"status\":1}") : QByteArray("{}");
            socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                          " Status\r\nContent-Type: application/json\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes after the pending bytes are written; the disconnected signal then deletes the
            // socket.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    int m_status = 200;
};

class RecordingAnalyticsClient final : public AnalyticsClient
{
public:
    // For identify, name holds the user id. Unset properties mean that none were passed, which
    // differs from an empty map.
    struct Call {
        QString kind; // capture, identify, reset, screen
        QString name;
        std::optional<QVariantMap> properties;
        QVariantMap setOnce;
    };

    bool setup(const AnalyticsConfig &config) override
    {
        // Recorded even when setupResult is false, so a refused setup can be checked too.
        configs.append(config);
        return setupResult;
    }
    void capture(const QString &event, const std::optional<QVariantMap> &properties) override
    {
        calls.append({QStringLiteral("capture"), event, properties, {}});
    }
    void identify(const QString &userId, const QVariantMap &userProperties, const QVariantMap &setOnce) override
    {
        calls.append({QStringLiteral("identify"), userId, userProperties, setOnce});
    }
    void reset() override { calls.append({QStringLiteral("reset"), {}, {}, {}}); }
    void screen(const QString &name) override { calls.append({QStringLiteral("screen"), name, {}, {}}); }
    void flush() override {}

    // Keeps call order and repeats; other kinds of call are left out.
    QStringList captured() const
    {
        QStringList names;
        for (const Call &call : calls)
            if (call.kind == QLatin1String("capture"))
                names.append(call.name);
        return names;
    }

    bool setupResult = true;
    QList<AnalyticsConfig> configs;
    QList<Call> calls;
};
