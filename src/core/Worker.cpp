#include "core/Worker.h"

#include "core/CrashCapture.h"

#include <QMetaObject>
#include <QThread>

namespace {
// Lives on the owner's thread. The worker queues owner-side work under a mutex and only wakes
// the relay through Qt; the data itself never rides inside a Qt event (a clean hand-over that
// ThreadSanitizer can follow too).
class WorkerReplyRelay : public QObject
{
    Q_OBJECT
public:
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool wakePending = false;

    Q_INVOKABLE void drain()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex);
                if (queue.empty()) {
                    wakePending = false;
                    return;
                }
                work = std::move(queue.front());
                queue.pop_front();
            }
            work();
        }
    }
};
} // namespace

struct Worker::OwnerSide {
    std::unique_ptr<WorkerReplyRelay> relay = std::make_unique<WorkerReplyRelay>();
    std::function<void(const QVariantMap &)> onReply;
    std::function<void(const QString &)> onError;
    bool closed = false;
};

class Worker::Context final : public WorkerContext
{
public:
    Context(Worker &worker, quint64 generation) : m_worker(worker), m_generation(generation) {}

    void reply(const QVariantMap &message) override
    {
        if (m_worker.m_stopping.load())
            return;
        m_worker.postToOwner([message](OwnerSide &owner) {
            // A copy: the handler may shut the worker down, which drops the stored one.
            const auto handler = owner.onReply;
            if (handler)
                runReportingErrors([&] { handler(message); }, QStringLiteral("worker reply handler"));
        });
    }
    bool isCancelled() const override
    {
        return m_worker.m_stopping.load() || m_worker.m_generation.load() != m_generation;
    }
    QString workerName() const override { return m_worker.m_name; }

private:
    Worker &m_worker;
    quint64 m_generation;
};

Worker::Worker(const QString &name, WorkerHandler handler)
    : m_name(name), m_handler(std::move(handler)), m_owner(std::make_shared<OwnerSide>())
{
    m_thread = std::thread([this] { run(); });
}

Worker::~Worker()
{
    shutdown();
}

bool Worker::post(const QVariantMap &message)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping.load())
            return false;
        m_mailbox.push_back(message);
    }
    m_wake.notify_one();
    return true;
}

void Worker::setReplyHandler(std::function<void(const QVariantMap &)> handler)
{
    m_owner->onReply = std::move(handler);
}

void Worker::setErrorHandler(std::function<void(const QString &)> handler)
{
    m_owner->onError = std::move(handler);
}

void Worker::cancelCurrent()
{
    m_generation.fetch_add(1);
}

int Worker::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_mailbox.size());
}

void Worker::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping.store(true);
        m_mailbox.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (!m_owner->closed) {
        // Replies still queued are dropped with the relay; Qt discards its pending wake-up.
        m_owner->closed = true;
        m_owner->onReply = nullptr;
        m_owner->onError = nullptr;
        // shutdown() may run inside a reply handler, that is inside drain(): empty the queue so
        // drain() stops, and let the event loop delete the relay.
        {
            std::lock_guard lock(m_owner->relay->mutex);
            m_owner->relay->queue.clear();
        }
        m_owner->relay.release()->deleteLater();
    }
}

void Worker::postToOwner(std::function<void(OwnerSide &)> work)
{
    // Only the worker thread calls this, and shutdown() joins it before touching the relay.
    WorkerReplyRelay *relay = m_owner->relay.get();
    OwnerSide *owner = m_owner.get();
    bool wake = false;
    {
        std::lock_guard lock(relay->mutex);
        relay->queue.push_back([owner, work = std::move(work)] {
            if (!owner->closed)
                work(*owner);
        });
        wake = !relay->wakePending;
        relay->wakePending = true;
    }
    if (wake)
        QMetaObject::invokeMethod(relay, "drain", Qt::QueuedConnection);
}

void Worker::run()
{
    for (;;) {
        QVariantMap message;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping.load() || !m_mailbox.empty(); });
            if (m_stopping.load())
                return;
            message = std::move(m_mailbox.front());
            m_mailbox.pop_front();
        }
        Context context(*this, m_generation.load());
        try {
            m_handler(message, context);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            reportEscapedException(error, QStringLiteral("worker %1").arg(m_name));
            const QString text = exceptionText(error);
            postToOwner([text](OwnerSide &owner) {
                const auto handler = owner.onError;
                if (handler)
                    runReportingErrors([&] { handler(text); }, QStringLiteral("worker error handler"));
            });
        }
    }
}

#include "Worker.moc"
