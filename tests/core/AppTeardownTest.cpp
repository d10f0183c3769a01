// Work left over when the application object goes (a channel message or reply still queued, a
// completer that something waits on, a container never disposed) must not keep the process
// from ending. The test program runs itself as the child that leaves such work behind.
#include "core/AsyncSupport.h"
#include "core/BinaryMessenger.h"
#include "core/ChannelCall.h"
#include "core/MethodChannel.h"
#include "core/Providers.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
struct PendingWork {
    Completer<int> completer;
};

const Provider<std::shared_ptr<PendingWork>>
    pendingWorkProvider([](ProviderRef &) { return std::make_shared<PendingWork>(); }, "pendingWorkProvider");

// Calls on it are answered at once, except "hold", whose answer is kept and never sent.
void answerCalls(const MethodChannel &hostSide, MethodResultCallback &held)
{
    hostSide.setMethodCallHandler([&held](const MethodCall &call, MethodResultCallback respond) {
        if (call.method == QStringLiteral("hold"))
            held = respond;
        else
            respond(MethodResult::success(1));
    });
}
} // namespace

// Only run through the test below. Returns with the work queued; the process then destroys
// its application object and ends.
TEST(AppTeardown, DISABLED_ChildLeavesWorkBehind)
{
    // Like the app's own engine endpoint, these outlive the application object.
    static BinaryMessenger host(QStringLiteral("host"));
    static BinaryMessenger engine(QStringLiteral("main"));
    static MethodChannel hostSide(QStringLiteral("test/teardown"), &host);
    static MethodChannel channel(QStringLiteral("test/teardown"), &engine);
    static MethodResultCallback held; // dropped in static destruction
    answerCalls(hostSide, held);

    ignoringErrors(invokeChannelMethod(channel, QStringLiteral("hold")));
    ignoringErrors(invokeChannelMethod(channel, QStringLiteral("answered")));
    QCoreApplication::sendPostedEvents(&host); // the answer is now queued back to the engine
    ignoringErrors(invokeChannelMethod(channel, QStringLiteral("undelivered")));

    Completer<int> queued;
    ignoringErrors(queued.future());
    QMetaObject::invokeMethod(
        qApp, [queued] {}, Qt::QueuedConnection);

    // A container that nobody disposed while the application object existed.
    static std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    ignoringErrors(container->read(pendingWorkProvider)->completer.future());
}

TEST(AppTeardown, WorkLeftQueuedAtExitLetsTheProcessEnd)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child leaves its work behind on purpose: in a sanitized build, what it still holds at
    // exit is no leak to report.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asanOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asanOptions +
                                                           (asanOptions.isEmpty() ? QString() : QStringLiteral(":")) +
                                                           QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=AppTeardown.DISABLED_ChildLeavesWorkBehind")});
    ASSERT_TRUE(child.waitForStarted());
    // Only a bound for a hang: the child needs a fraction of it.
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << "the process hung at exit:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// While the application runs, dropped work still wakes whoever waits on it with an error.
TEST(AppTeardown, DisposedWorkWakesItsWaitersWhileTheAppRuns)
{
    QFuture<void> waiting;
    {
        ProviderContainer container;
        waiting = ignoringErrors(container.read(pendingWorkProvider)->completer.future());
    }
    ASSERT_TRUE(waitUntilFinished(waiting));

    Completer<int> dropped;
    const QFuture<int> future = dropped.future();
    dropped = Completer<int>();
    ASSERT_TRUE(waitUntilFinished(future));
    EXPECT_EQ(errorText(futureFailure(future)), QStringLiteral("operation abandoned"));
}
