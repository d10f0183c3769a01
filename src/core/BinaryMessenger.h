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
// A reply may be kept past its hub and endpoints (in a pending future, say): answered then, it
// reaches nobody. An endpoint may outlive its hub.
//
//   BinaryMessenger host(QStringLiteral("host"));
//   BinaryMessenger mainEngine(QStringLiteral("main"));
//   host.setMessageHandler(QStringLiteral("oratelle/desktop_window_control"),
//                          [](const QByteArray &message, BinaryReply reply) { reply(QByteArray("ok")); });
//   mainEngine.send(QStringLiteral("oratelle/desktop_window_control"), bytes,
//                   [](const std::optional<QByteArray> &reply) { ... });
#include <QByteArray>
#include <QHash>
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
    MessageHub();
    ~MessageHub();
    MessageHub(const MessageHub &) = delete;
    MessageHub &operator=(const MessageHub &) = delete;

    // The process-wide hub that engines use by default.
    static MessageHub &instance();

    QStringList endpointNames() const;

private:
    friend class BinaryMessenger;
    // The endpoints and their channels, shared with the endpoints (and weakly with the replies)
    // so that neither touches a hub that is gone.
    struct Routes;
    std::shared_ptr<Routes> m_routes;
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
    std::shared_ptr<MessageHub::Routes> m_routes;
    quint64 m_id;
    QHash<QString, BinaryMessageHandler> m_handlers;
};
