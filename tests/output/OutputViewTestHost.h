#pragma once
// A stand-in for the native host on the output's view channel, with an output engine to talk
// to: the engine runs on the real channel mechanism with fake timers, a fake clock and frames
// pumped by hand. The host records every call the engine sends and answers each method as told
// (null by default; an error, not-implemented, or no answer until released).
#include "core/BinaryMessenger.h"
#include "core/Clock.h"
#include "core/MethodChannel.h"
#include "core/Timers.h"
#include "core/UiEngine.h"
#include "output/OutputEngineServices.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputRecords.h"

#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <deque>
#include <memory>
#include <optional>

class OutputViewTestHost
{
public:
    explicit OutputViewTestHost(const QString &engineEndpoint)
        : m_messenger(QStringLiteral("view-test-host")),
          m_toOutput(prompterOutputViewChannelName, &m_messenger, engineEndpoint)
    {
        MethodChannel(prompterOutputViewChannelName, &m_messenger)
            .setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
                calls.append(call);
                if (silent.contains(call.method)) {
                    pending.append(respond);
                    return;
                }
                auto queued = scripted.find(call.method);
                if (queued != scripted.end() && !queued->empty()) {
                    const MethodResult result = queued->front();
                    queued->pop_front();
                    return respond(result);
                }
                respond(answers.value(call.method, MethodResult::success(QVariant::fromValue(nullptr))));
            });
    }

    std::shared_ptr<std::optional<MethodResult>> callOutput(const QString &method,
                                                            const QVariant &arguments = QVariant())
    {
        auto result = std::make_shared<std::optional<MethodResult>>();
        m_toOutput.invokeMethod(method, arguments, [result](const MethodResult &r) { *result = r; });
        return result;
    }
    // Calls the output and runs the event loop until it answered.
    MethodResult call(const QString &method, const QVariant &arguments = QVariant())
    {
        auto result = callOutput(method, arguments);
        for (int i = 0; i < 200 && !*result; ++i)
            drainEvents();
        return result->value_or(MethodResult::error(QStringLiteral("no_answer")));
    }

    QList<MethodCall> callsOf(const QString &method) const
    {
        QList<MethodCall> found;
        for (const MethodCall &c : calls)
            if (c.method == method)
                found.append(c);
        return found;
    }

    QList<MethodCall> calls;
    QHash<QString, MethodResult> answers;
    QHash<QString, std::deque<MethodResult>> scripted;
    QSet<QString> silent;
    QList<MethodResultCallback> pending;

private:
    BinaryMessenger m_messenger;
    MethodChannel m_toOutput;
};

// An output engine whose time moves only when the test moves it.
struct TestOutputEngine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    UiEngine engine{QStringLiteral("OratellePrompterOutput"),
                    UiEngine::Options{false,
                                      {outputTimerSchedulerProvider.overrideWithValue(timers),
                                       outputClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))},
                                      nullptr}};
    ManualFrameDriver frames{engine.frames()};

    // Runs queued channel work and due zero-delay timers until both settle.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            drainEvents();
            timers->flush();
        }
    }
    void advanceMs(qint64 ms)
    {
        timers->advanceMs(ms);
        settle();
    }
};

// A snapshot of a frame as the main window sends it.
inline PrompterOutputSnapshot outputTestSnapshot(qint64 sequence, const QString &text,
                                                 const QString &session = QStringLiteral("s1"))
{
    PrompterOutputSnapshot snapshot;
    snapshot.sequence = sequence;
    snapshot.sessionId = session;
    snapshot.title = QStringLiteral("Keynote");
    snapshot.text = text;
    snapshot.fontSize = 40;
    snapshot.speechLanguage = QStringLiteral("en-US");
    snapshot.backgroundColorArgb = 0xFF000000;
    return snapshot;
}
