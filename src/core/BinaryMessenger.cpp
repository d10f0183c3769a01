#include "core/BinaryMessenger.h"

#include "core/AppTeardown.h"
#include "core/CrashCapture.h"
#include "core/Log.h"

#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <atomic>

struct MessageHub::Routes {
    quint64 attach(BinaryMessenger *endpoint);
    void detach(quint64 id);
    void setHandled(quint64 id, const QString &channel, bool handled);
    // Finds the receiving endpoint and posts work to its thread; false when there is none.
    // Both post nothing (false) once the application object is being destroyed.
    bool postToHandler(quint64 senderId, const QString &channel, const QString &targetName,
                       const std::function<void(BinaryMessenger *)> &work);
    // Posts work to an endpoint's thread if it still exists.
    bool postTo(quint64 id, const std::function<void(BinaryMessenger *)> &work);

    mutable QMutex mutex;
    quint64 nextId = 1;
    QHash<quint64, BinaryMessenger *> endpoints;
    QHash<QString, QList<quint64>> handlers;
};

namespace {
// Shared by every copy of one BinaryReply: sends the answer once, or "no handler" when dropped.
struct ReplyState {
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

MessageHub::MessageHub() : m_routes(std::make_shared<Routes>()) {}

MessageHub::~MessageHub() = default;

MessageHub &MessageHub::instance()
{
    static MessageHub hub;
    return hub;
}

QStringList MessageHub::endpointNames() const
{
    QMutexLocker lock(&m_routes->mutex);
    QStringList names;
    for (BinaryMessenger *endpoint : m_routes->endpoints)
        names << endpoint->name();
    return names;
}

quint64 MessageHub::Routes::attach(BinaryMessenger *endpoint)
{
    QMutexLocker lock(&mutex);
    const quint64 id = nextId++;
    endpoints.insert(id, endpoint);
    return id;
}

void MessageHub::Routes::detach(quint64 id)
{
    QMutexLocker lock(&mutex);
    endpoints.remove(id);
    for (auto it = handlers.begin(); it != handlers.end();) {
        it->removeAll(id);
        it = it->isEmpty() ? handlers.erase(it) : std::next(it);
    }
}

void MessageHub::Routes::setHandled(quint64 id, const QString &channel, bool handled)
{
    QMutexLocker lock(&mutex);
    QList<quint64> &ids = handlers[channel];
    ids.removeAll(id);
    if (handled)
        ids.append(id);
    if (ids.isEmpty())
        handlers.remove(channel);
}

bool MessageHub::Routes::postToHandler(quint64 senderId, const QString &channel, const QString &targetName,
                                       const std::function<void(BinaryMessenger *)> &work)
{
    // A message or reply dropped with the events Qt deletes at teardown (a "no handler" answer)
    // must not post: Qt holds the event queue's lock there, and no event loop would run it.
    if (appTearingDown())
        return false;
    QMutexLocker lock(&mutex);
    for (quint64 id : handlers.value(channel)) {
        BinaryMessenger *endpoint = endpoints.value(id);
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

bool MessageHub::Routes::postTo(quint64 id, const std::function<void(BinaryMessenger *)> &work)
{
    if (appTearingDown()) // as in postToHandler
        return false;
    QMutexLocker lock(&mutex);
    BinaryMessenger *endpoint = endpoints.value(id);
    if (!endpoint)
        return false;
    QMetaObject::invokeMethod(
        endpoint, [endpoint, work] { work(endpoint); }, Qt::QueuedConnection);
    return true;
}

BinaryMessenger::BinaryMessenger(const QString &name, MessageHub &hub, QObject *parent)
    : QObject(parent), m_name(name), m_routes(hub.m_routes), m_id(m_routes->attach(this))
{
}

BinaryMessenger::~BinaryMessenger()
{
    m_routes->detach(m_id);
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
    // The reply holds the routes weakly: answered after every endpoint and the hub are gone,
    // it finds no routes and goes nowhere.
    const std::weak_ptr<MessageHub::Routes> routes = m_routes;
    const quint64 senderId = m_id;
    auto state = std::make_shared<ReplyState>();
    state->send = [routes, senderId, onReply](const std::optional<QByteArray> &reply) {
        const std::shared_ptr<MessageHub::Routes> live = routes.lock();
        if (!onReply || !live)
            return;
        live->postTo(senderId, [onReply, reply](BinaryMessenger *) {
            runReportingErrors([&] { onReply(reply); }, QStringLiteral("channel reply handler"));
        });
    };
    BinaryReply reply = [state](const std::optional<QByteArray> &answer) { state->answer(answer); };
    const bool posted =
        m_routes->postToHandler(senderId, channel, target, [channel, message, reply](BinaryMessenger *endpoint) {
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
    m_routes->setHandled(m_id, channel, bool(m_handlers.value(channel)));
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
