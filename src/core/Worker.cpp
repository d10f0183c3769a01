#include "core/Worker.h"

#include "core/CrashCapture.h"

#include <QMetaObject>
#include <QThread>

// Lives on the owner's thread; replies are posted to it. Dropping it (after shutdown) makes Qt
// discard replies that were posted but not yet delivered.
struct Worker::OwnerSide {
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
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
            if (owner.onReply)
                runReportingErrors([&] { owner.onReply(message); }, QStringLiteral("worker reply handler"));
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
    if (m_owner && !m_owner->closed) {
        m_owner->closed = true;
        m_owner->onReply = nullptr;
        m_owner->onError = nullptr;
        m_owner->receiver.reset();
    }
}

void Worker::postToOwner(std::function<void(OwnerSide &)> work)
{
    std::weak_ptr<OwnerSide> weakOwner = m_owner;
    QObject *receiver = m_owner->receiver.get();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(
        receiver,
        [weakOwner, work = std::move(work)] {
            if (auto owner = weakOwner.lock(); owner && !owner->closed)
                work(*owner);
        },
        Qt::QueuedConnection);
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
                if (owner.onError)
                    owner.onError(text);
            });
        }
    }
}
