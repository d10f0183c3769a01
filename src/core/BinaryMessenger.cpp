#include "core/BinaryMessenger.h"

#include "core/AppTeardown.h"
#include "core/CrashCapture.h"
#include "core/Log.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>

namespace {
// Shared by every copy of one BinaryReply: sends the answer once, or "no handler" when dropped.
struct ReplyState {
    MessageHub *hub = nullptr;
    std::function<void(const std::optional<QByteArray> &)> send;
    std::atomic<bool> answered{false};

    void answer(const std::optional<QByteArray> &reply)
    {
        if (!answered.exchange(true) && send)
            send(reply);
    }
    ~ReplyState() { answer(std::nullopt); }
};
} // namespace

MessageHub &MessageHub::instance()
{
    static MessageHub hub;
    return hub;
}

QStringList MessageHub::endpointNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (BinaryMessenger *endpoint : m_endpoints)
        names << endpoint->name();
    return names;
}

quint64 MessageHub::attach(BinaryMessenger *endpoint)
{
    QMutexLocker lock(&m_mutex);
    const quint64 id = m_nextId++;
    m_endpoints.insert(id, endpoint);
    return id;
}

void MessageHub::detach(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    m_endpoints.remove(id);
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        it->removeAll(id);
        it = it->isEmpty() ? m_handlers.erase(it) : std::next(it);
    }
}

void MessageHub::setHandled(quint64 id, const QString &channel, bool handled)
{
    QMutexLocker lock(&m_mutex);
    QList<quint64> &ids = m_handlers[channel];
    ids.removeAll(id);
    if (handled)
        ids.append(id);
    if (ids.isEmpty())
        m_handlers.remove(channel);
}

bool MessageHub::postToHandler(quint64 senderId, const QString &channel, const QString &targetName,
                               const std::function<void(BinaryMessenger *)> &work)
{
    // A message or reply dropped with the events Qt deletes at teardown (a "no handler" answer)
    // must not post: Qt holds the event queue's lock there, and no event loop would run it.
    if (appTearingDown())
        return false;
    QMutexLocker lock(&m_mutex);
    for (quint64 id : m_handlers.value(channel)) {
        BinaryMessenger *endpoint = m_endpoints.value(id);
        if (!endpoint || id == senderId || (!targetName.isEmpty() && endpoint->name() != targetName))
            continue;
        // Posting under the lock: the endpoint cannot be destroyed in between, and Qt drops
        // events of an object destroyed before they run.
        QMetaObject::invokeMethod(
            endpoint, [endpoint, work] { work(endpoint); }, Qt::QueuedConnection);
        return true;
    }
    return false;
}

bool MessageHub::postTo(quint64 id, const std::function<void(BinaryMessenger *)> &work)
{
    if (appTearingDown()) // as in postToHandler
        return false;
    QMutexLocker lock(&m_mutex);
    BinaryMessenger *endpoint = m_endpoints.value(id);
    if (!endpoint)
        return false;
    QMetaObject::invokeMethod(
        endpoint, [endpoint, work] { work(endpoint); }, Qt::QueuedConnection);
    return true;
}

BinaryMessenger::BinaryMessenger(const QString &name, MessageHub &hub, QObject *parent)
    : QObject(parent), m_name(name), m_hub(hub), m_id(hub.attach(this))
{
}

BinaryMessenger::~BinaryMessenger()
{
    m_hub.detach(m_id);
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message,
                           std::function<void(const std::optional<QByteArray> &)> onReply)
{
    route(QString(), channel, message, std::move(onReply));
}

void BinaryMessenger::sendTo(const QString &endpoint, const QString &channel, const QByteArray &message,
                             std::function<void(const std::optional<QByteArray> &)> onReply)
{
    route(endpoint.isEmpty() ? QStringLiteral("\x01none") : endpoint, channel, message, std::move(onReply));
}

void BinaryMessenger::route(const QString &target, const QString &channel, const QByteArray &message,
                            std::function<void(const std::optional<QByteArray> &)> onReply)
{
    MessageHub *hub = &m_hub;
    const quint64 senderId = m_id;
    auto state = std::make_shared<ReplyState>();
    state->hub = hub;
    state->send = [hub, senderId, onReply](const std::optional<QByteArray> &reply) {
        if (!onReply)
            return;
        hub->postTo(senderId, [onReply, reply](BinaryMessenger *) {
            runReportingErrors([&] { onReply(reply); }, QStringLiteral("channel reply handler"));
        });
    };
    BinaryReply reply = [state](const std::optional<QByteArray> &answer) { state->answer(answer); };
    const bool posted =
        hub->postToHandler(senderId, channel, target, [channel, message, reply](BinaryMessenger *endpoint) {
            endpoint->deliver(channel, message, reply);
        });
    if (!posted)
        state->answer(std::nullopt);
}

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
    m_hub.setHandled(m_id, channel, bool(m_handlers.value(channel)));
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, BinaryReply reply)
{
    const BinaryMessageHandler handler = m_handlers.value(channel);
    if (!handler) {
        reply(std::nullopt);
        return;
    }
    if (!runReportingErrors([&] { handler(message, reply); },
                            QStringLiteral("handler of %1 on %2").arg(channel, m_name)))
        reply(std::nullopt);
}
