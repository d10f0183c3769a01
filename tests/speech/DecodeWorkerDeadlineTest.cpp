// Decode workers that stop answering: each is a small program that writes some frames and then
// neither reads nor writes again. The client's deadlines run on a hand-driven timer.
#include "core/AsyncSupport.h"
#include "core/StateError.h"
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/session/RecognizerWorkerClient.h"

#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>

namespace {

const QString startFailedText = QStringLiteral("Speech recognition could not be started. Press Retry to try again.");
const QString stoppedText = QStringLiteral("Speech recognition stopped unexpectedly. Press Retry to start it again.");

QByteArray frame(const QVariantMap &message)
{
    return encodeWorkerFrame(QVariant(message));
}

QByteArray readyFrame()
{
    return frame({{QStringLiteral("type"), QStringLiteral("ready")}});
}

// The reply to the first request of a fresh client, which is always its init.
QByteArray initReplyFrame()
{
    return frame({{QStringLiteral("type"), QStringLiteral("result")},
                  {QStringLiteral("requestId"), 1},
                  {QStringLiteral("result"), true}});
}

// The start of a partial's frame: its length says 200 bytes, 10 follow.
QByteArray brokenOffFrame()
{
    return QByteArray::fromHex("000000c8") + QByteArray(10, 'x');
}

// A worker program that writes output, then sleeps without reading its requests.
QString stuckWorker(const QTemporaryDir &dir, const QString &name, const QByteArray &output)
{
    QFile frames(dir.filePath(name + QStringLiteral(".frames")));
    EXPECT_TRUE(frames.open(QIODevice::WriteOnly));
    frames.write(output);
    frames.close();
    QFile script(dir.filePath(name));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ncat '%1'\nexec sleep 600\n").arg(frames.fileName()).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script.fileName();
}

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}

class DecodeWorkerDeadlineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::shared_ptr<ProcessRecognizerWorkerClient> workerFor(const QString &name, const QByteArray &output)
    {
        auto worker = std::make_shared<ProcessRecognizerWorkerClient>(timers);
        worker->client().setWorkerProgram(stuckWorker(dir, name, output));
        return worker;
    }

    // The worker's process id once it runs.
    qint64 runningPid(ProcessRecognizerWorkerClient &worker)
    {
        EXPECT_TRUE(waitUntil([&] { return worker.client().workerProcessId() > 0; }));
        return worker.client().workerProcessId();
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>();
};

TEST_F(DecodeWorkerDeadlineTest, AStartThatNeverCompletesIsEndedAndSaidInTheUsersWords)
{
    const struct {
        const char *name;
        QByteArray output;
        int waitedMs; // the limit that applies
    } cases[] = {
        {"never ready", QByteArray(), SherpaDecodeWorkerClient::readyTimeoutMs},
        // Loading the model may take longer than starting: "ready" moves the deadline on.
        {"never loads its model", readyFrame(), SherpaDecodeWorkerClient::initTimeoutMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto worker = workerFor(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')), c.output);
        const QFuture<void> spawned = worker->spawnDecodeWorker(SherpaWorkerInitConfig{});
        const qint64 pid = runningPid(*worker);
        if (!c.output.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return worker->client().isInitialized(); }));
        }
        timers->advanceMs(c.waitedMs - 1);
        drainEvents();
        EXPECT_FALSE(spawned.isFinished());
        timers->advanceMs(1);
        ASSERT_TRUE(waitUntilFinished(spawned));
        EXPECT_EQ(futureError(spawned), startFailedText);
        EXPECT_TRUE(processGone(pid));
    }
}

TEST_F(DecodeWorkerDeadlineTest, ARunningWorkerThatStopsAnsweringIsEndedAndReported)
{
    const struct {
        const char *name;
        QByteArray afterInit;
        bool sendsRequest;
    } cases[] = {
        {"request never answered", QByteArray(), true},
        {"stops in the middle of a message", brokenOffFrame(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto worker = workerFor(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')),
                                readyFrame() + initReplyFrame() + c.afterInit);
        QSignalSpy failed(worker.get(), &RecognizerWorkerClient::workerFailed);
        const QFuture<void> spawned = worker->spawnDecodeWorker(SherpaWorkerInitConfig{});
        ASSERT_TRUE(waitUntilFinished(spawned));
        ASSERT_EQ(futureError(spawned), QString());
        const qint64 pid = runningPid(*worker);
        QFuture<void> request;
        if (c.sendsRequest) {
            // A worker owing nothing is never timed out, however quiet it is.
            drainEvents();
            EXPECT_EQ(timers->activeTimerCount(), 0);
            request = worker->startWorkerStream(1);
        }
        ASSERT_TRUE(waitUntil([&] { return timers->activeTimerCount() == 1; }));
        timers->advanceMs(SherpaDecodeWorkerClient::replyTimeoutMs);
        ASSERT_TRUE(failed.count() == 1 || failed.wait(30000));
        EXPECT_EQ(failed[0][0].toString(), stoppedText);
        EXPECT_TRUE(processGone(pid));
        if (c.sendsRequest) {
            ASSERT_TRUE(waitUntilFinished(request));
            EXPECT_EQ(futureError(request), stoppedText);
        }
        // Later requests say the same, without waiting.
        const QFuture<void> later = worker->stopWorkerStream();
        ASSERT_TRUE(waitUntilFinished(later));
        EXPECT_EQ(futureError(later), stoppedText);
    }
}

} // namespace
