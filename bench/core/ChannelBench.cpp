// Round trip of one method call between two engines through the hub, including CBOR encoding
// and the queued deliveries on both sides, and a worker mailbox round trip.
#include "core/BinaryMessenger.h"
#include "core/MethodChannel.h"
#include "core/Worker.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
// Times two kinds of round trip, a method call between two messengers and a message to a worker.
// Both send, then run the event loop until a callback sets a flag, so a pass lasts until the reply
// has been handled. Event delivery needs the application object, so each benchmark calls app()
// before it creates anything else.
QCoreApplication &app()
{
    // QCoreApplication keeps using argc and argv after construction, so they are static and live
    // as long as it does.
    static int argc = 1;
    static char name[] = "bench_core";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

QVariantMap snapshotLikeArguments()
{
    return {{QStringLiteral("protocolVersion"), 3},   {QStringLiteral("sequence"), 1234},
            {QStringLiteral("lockedCharIndex"), 512}, {QStringLiteral("fontSize"), 48.0},
            {QStringLiteral("mirrored"), false},      {QStringLiteral("text"), QString(2000, QLatin1Char('x'))}};
}

void BM_MethodChannelRoundTrip(benchmark::State &state)
{
    app();
    MessageHub hub;
    BinaryMessenger host(QStringLiteral("host"), hub);
    BinaryMessenger engine(QStringLiteral("main"), hub);
    const QString name = QStringLiteral("bench/channel");
    // Echoes the arguments, so the map with its 2,000-character text travels in both directions.
    MethodChannel(name, &host).setMethodCallHandler([](const MethodCall &call, MethodResultCallback respond) {
        respond(MethodResult::success(call.arguments));
    });
    const MethodChannel caller(name, &engine);
    const QVariantMap arguments = snapshotLikeArguments();
    for (auto _ : state) {
        bool done = false;
        caller.invokeMethod(QStringLiteral("snapshot"), arguments, [&](const MethodResult &) { done = true; });
        // processEvents() returns at once when nothing is pending, so this polls instead of
        // sleeping. Leaving only after the callback ran also keeps its reference to this pass's
        // flag valid.
        while (!done)
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_MethodChannelRoundTrip);

void BM_WorkerRoundTrip(benchmark::State &state)
{
    app();
    Worker worker(QStringLiteral("bench"),
                  [](const QVariantMap &message, WorkerContext &context) { context.reply(message); });
    bool done = false;
    worker.setReplyHandler([&](const QVariantMap &) { done = true; });
    const QVariantMap message{{QStringLiteral("type"), QStringLiteral("observation")},
                              {QStringLiteral("requestId"), 1}};
    for (auto _ : state) {
        // The reply handler is set once and shares this flag across passes; without the reset, the
        // previous pass's true would end the wait at once.
        done = false;
        worker.post(message);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
BENCHMARK(BM_WorkerRoundTrip);
} // namespace
