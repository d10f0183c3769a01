#pragma once
// Named message channels between isolated engines of one process. Each engine (and the host
// side) owns one BinaryMessenger endpoint; the process-wide MessageHub routes byte messages
// between endpoints by channel name. Nothing but bytes crosses: encode values with
// core/MessageCodec.h (MethodChannel does this for you).
//
// Routing: send(channel, ...) goes to the other endpoint that has a handler for the channel
// (the first one registered if several do); sendTo() names the endpoint. With no handler the
// reply is std::nullopt ("no handler"), never an error. Every message and every reply is
// delivered queued, on the receiving endpoint's thread, never inside the sender's call.
// Nothing is delivered once the application object is being destroyed.
//
//   BinaryMessenger host(QStringLiteral("host"));
//   BinaryMessenger mainEngine(QStringLiteral("main"));
//   host.setMessageHandler(QStringLiteral("oratelle/desktop_window_control"),
//                          [](const QByteArray &message, BinaryReply reply) { reply(QByteArray("ok")); });
//   mainEngine.send(QStringLiteral("oratelle/desktop_window_control"), bytes,
//                   [](const std::optional<QByteArray> &reply) { ... });
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Answers one message. Call it once; later calls are ignored. If every copy is dropped without
// being called, the sender gets std::nullopt, as if there were no handler.
using BinaryReply = std::function<void(const std::optional<QByteArray> &reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray &message, BinaryReply reply)>;

class BinaryMessenger;

class MessageHub
{
public:
    MessageHub() = default;
    MessageHub(const MessageHub &) = delete;
    MessageHub &operator=(const MessageHub &) = delete;

    // The process-wide hub that engines use by default.
    static MessageHub &instance();

    QStringList endpointNames() const;

private:
    friend class BinaryMessenger;
    quint64 attach(BinaryMessenger *endpoint);
    void detach(quint64 id);
    void setHandled(quint64 id, const QString &channel, bool handled);
    // Finds the receiving endpoint and posts work to its thread; false when there is none.
    // Both post nothing (false) once the application object is being destroyed.
    bool postToHandler(quint64 senderId, const QString &channel, const QString &targetName,
                       const std::function<void(BinaryMessenger *)> &work);
    // Posts work to an endpoint's thread if it still exists.
    bool postTo(quint64 id, const std::function<void(BinaryMessenger *)> &work);

    mutable QMutex m_mutex;
    quint64 m_nextId = 1;
    QHash<quint64, BinaryMessenger *> m_endpoints;
    QHash<QString, QList<quint64>> m_handlers;
};

class BinaryMessenger : public QObject
{
    Q_OBJECT
public:
    explicit BinaryMessenger(const QString &name, MessageHub &hub = MessageHub::instance(), QObject *parent = nullptr);
    ~BinaryMessenger() override;

    QString name() const { return m_name; }

    // Sends to the endpoint handling channel; onReply (optional) runs later on this thread.
    void send(const QString &channel, const QByteArray &message,
              std::function<void(const std::optional<QByteArray> &reply)> onReply = {});
    // Sends to the named endpoint only.
    void sendTo(const QString &endpoint, const QString &channel, const QByteArray &message,
                std::function<void(const std::optional<QByteArray> &reply)> onReply = {});

    // Sets (or, with an empty handler, removes) this endpoint's handler for channel.
    // Call from the endpoint's thread.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    bool hasMessageHandler(const QString &channel) const { return m_handlers.contains(channel); }

private:
    void deliver(const QString &channel, const QByteArray &message, BinaryReply reply);
    void route(const QString &target, const QString &channel, const QByteArray &message,
               std::function<void(const std::optional<QByteArray> &)> onReply);

    QString m_name;
    MessageHub &m_hub;
    quint64 m_id;
    QHash<QString, BinaryMessageHandler> m_handlers;
};
