/*
 * Drives a Worker from the test's thread: messages go in as maps, a handler answers them on
 * another thread through its context, and the replies come back on the posting thread while its
 * event loop is pumped. What the worker-side handler writes is atomic or under a mutex, while the
 * lists and counters filled by reply handlers are plain. The cases cover order, exceptions,
 * shutdown, cancellation and destruction from inside a reply.
 */
#include "core/Worker.h"
#include "core/Log.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

TEST(WorkerTest, HandlesMessagesInOrderAndRepliesOnTheOwnerThread)
{
    // Declared before the worker, so the variables its reply handler captures by reference outlive
    // it.
    QList<qint64> replies;
    QThread *replyThread = nullptr;
    Worker worker(QStringLiteral("echo"), [](const QVariantMap &message, WorkerContext &context) {
        // The thread comparison is evaluated here, inside the handler, so the reply carries proof
        // of where the message was handled.
        context.reply({{QStringLiteral("requestId"), message.value(QStringLiteral("requestId"))},
                       {QStringLiteral("onWorker"), QThread::currentThread() != qApp->thread()}});
    });
    worker.setReplyHandler([&](const QVariantMap &reply) {
        EXPECT_TRUE(reply.value(QStringLiteral("onWorker")).toBool());
        replyThread = QThread::currentThread();
        replies << reply.value(QStringLiteral("requestId")).toLongLong();
    });
    QList<qint64> expected;
    for (qint64 i = 0; i < 200; ++i) {
        EXPECT_TRUE(worker.post({{QStringLiteral("type"), QStringLiteral("ping")}, {QStringLiteral("requestId"), i}}));
        expected << i;
    }
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 200; }));
    EXPECT_EQ(replies, expected);
    EXPECT_EQ(replyThread, qApp->thread());
}

TEST(WorkerTest, ThrowingHandlerIsReportedAndTheWorkerGoesOn)
{
    QStringList blocks;
    const int listener = appLogger().addListener([&](const LogEvent &event) {
        // Other log lines may pass through the shared logger; only tagged blocks count towards the
        // single one expected.
        if (event.message.contains(QStringLiteral("[CrashHandler]")))
            blocks << event.message;
    });
    QStringList errors;
    QList<int> handled;
    Worker worker(QStringLiteral("fragile"), [](const QVariantMap &message, WorkerContext &context) {
        if (message.value(QStringLiteral("boom")).toBool())
            throw std::runtime_error("bad observation");
        context.reply(message);
    });
    worker.setReplyHandler([&](const QVariantMap &reply) { handled << reply.value(QStringLiteral("n")).toInt(); });
    worker.setErrorHandler([&](const QString &error) { errors << error; });
    worker.post({{QStringLiteral("n"), 1}});
    worker.post({{QStringLiteral("n"), 2}, {QStringLiteral("boom"), true}});
    worker.post({{QStringLiteral("n"), 3}});
    // Message 2 throws before it reaches its reply, so three posts end as two replies (1 and 3)
    // and one error.
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 2 && errors.size() == 1; }));
    appLogger().removeListener(listener);
    EXPECT_EQ(handled, QList<int>({1, 3}));
    EXPECT_EQ(errors, QStringList{QStringLiteral("bad observation")});
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("=== PlatformError 捕获 ===")));
    // The reported line joins the worker's name, "fragile", with the exception's what() text.
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("错误: worker fragile: bad observation")));
}

TEST(WorkerTest, ShutdownCancelsTheCurrentMessageAndDropsTheRest)
{
    std::mutex mutex;
    std::condition_variable started;
    bool running = false;
    std::atomic<int> handledCount{0};
    std::atomic<bool> sawCancel{false};
    int replies = 0;
    {
        Worker worker(QStringLiteral("long"), [&](const QVariantMap &, WorkerContext &context) {
            {
                std::lock_guard lock(mutex);
                // Set under the mutex the test waits with, so the wake-up cannot be missed.
                running = true;
            }
            started.notify_all();
            ++handledCount;
            // Ends only on cancellation, which keeps the first message in hand and the other two
            // queued until shutdown().
            while (!context.isCancelled())
                QThread::yieldCurrentThread();
            sawCancel = true;
            context.reply({}); // dropped: the worker is shutting down
        });
        worker.setReplyHandler([&](const QVariantMap &) { ++replies; });
        worker.post({});
        worker.post({});
        worker.post({});
        std::unique_lock lock(mutex);
        // Without this wait, shutdown() could come before any message was in hand, and
        // handledCount could be 0.
        started.wait(lock, [&] { return running; });
        lock.unlock();
        worker.shutdown();
        EXPECT_FALSE(worker.isRunning());
        EXPECT_FALSE(worker.post({}));
    }
    // Gives a reply that had been queued by mistake the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(handledCount, 1);
    EXPECT_EQ(replies, 0);
}

TEST(WorkerTest, CancelCurrentOnlyCancelsTheMessageInHand)
{
    std::atomic<bool> firstRunning{false};
    QList<bool> cancelledAtEnd;
    Worker worker(QStringLiteral("cancel"), [&](const QVariantMap &message, WorkerContext &context) {
        if (message.value(QStringLiteral("wait")).toBool()) {
            firstRunning = true;
            while (!context.isCancelled())
                QThread::yieldCurrentThread();
        }
        context.reply({{QStringLiteral("cancelled"), context.isCancelled()}});
    });
    worker.setReplyHandler(
        [&](const QVariantMap &reply) { cancelledAtEnd << reply.value(QStringLiteral("cancelled")).toBool(); });
    worker.post({{QStringLiteral("wait"), true}});
    // The first message must be in hand, or cancelCurrent() would have nothing to cancel.
    ASSERT_TRUE(waitUntil([&] { return firstRunning.load(); }));
    // Queued before the cancel, so it would show true as well if cancellation spilled over to
    // waiting messages.
    worker.post({});
    worker.cancelCurrent();
    ASSERT_TRUE(waitUntil([&] { return cancelledAtEnd.size() == 2; }));
    EXPECT_EQ(cancelledAtEnd, QList<bool>({true, false}));
}

TEST(WorkerTest, OwnerMayDestroyTheWorkerFromItsReplyHandler)
{
    auto worker = std::make_unique<Worker>(QStringLiteral("chatty"), [](const QVariantMap &, WorkerContext &context) {
        for (int i = 0; i < 5; ++i)
            context.reply({{QStringLiteral("i"), i}});
    });
    int replies = 0;
    worker->setReplyHandler([&](const QVariantMap &) {
        ++replies;
        // Destroys the worker in the middle of its own callback, when up to four more replies may
        // be waiting; none of them may be delivered.
        worker.reset();
    });
    worker->post({});
    ASSERT_TRUE(waitUntil([&] { return !worker; }));
    drainEvents();
    EXPECT_EQ(replies, 1);
}
