#pragma once
// A worker thread with a mailbox of plain value maps. Messages are handled one at a time, in
// the order they were posted; replies travel back to the thread that created the worker.
// The handler's own state lives in its closure and is touched only by the worker thread.
//
//   Worker worker(QStringLiteral("alignment"), [state = std::make_shared<Aligner>()](
//                     const QVariantMap &message, WorkerContext &context) {
//       while (...) { if (context.isCancelled()) return; ... }
//       context.reply({{"type", "result"}, {"requestId", message.value("requestId")}});
//   });
//   worker.setReplyHandler([](const QVariantMap &reply) { ... });   // runs on the owner's thread
//   worker.post({{"type", "observation"}, {"requestId", 1}});
//
// A handler that throws is reported as a crash block (PlatformError) and the error handler is
// told; the worker goes on with the next message. shutdown() (also run by the destructor)
// drops queued messages, raises the cancellation flag, waits for the current message to end,
// and stops delivering replies.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class WorkerContext
{
public:
    // Sends a map back to the owner's reply handler (queued, in order).
    virtual void reply(const QVariantMap &message) = 0;
    // True once shutdown started, or after cancelCurrent() while this message is handled.
    // Long handlers poll it and return early.
    virtual bool isCancelled() const = 0;
    virtual QString workerName() const = 0;

protected:
    ~WorkerContext() = default;
};

using WorkerHandler = std::function<void(const QVariantMap &message, WorkerContext &context)>;

class Worker
{
public:
    Worker(const QString &name, WorkerHandler handler);
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    QString name() const { return m_name; }

    // Thread-safe. Returns false (and drops the message) after shutdown.
    bool post(const QVariantMap &message);

    // Owner thread only. Replies and errors arrive through the owner's event loop.
    void setReplyHandler(std::function<void(const QVariantMap &reply)> handler);
    void setErrorHandler(std::function<void(const QString &error)> handler);

    // Raises the cancellation flag of the message being handled now (not of later ones).
    void cancelCurrent();
    void shutdown();
    bool isRunning() const { return !m_stopping.load(); }
    int pendingCount() const;

private:
    class Context;
    struct OwnerSide;
    void run();
    void postToOwner(std::function<void(OwnerSide &)> work);

    QString m_name;
    WorkerHandler m_handler;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QVariantMap> m_mailbox;
    std::atomic<bool> m_stopping{false};
    std::atomic<quint64> m_generation{0};
    std::shared_ptr<OwnerSide> m_owner;
    std::thread m_thread;
};
