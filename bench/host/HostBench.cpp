// The host's per-message and per-tick costs: checking a snapshot, relaying it to the output
// engine, and one drag tick.
#include "HostBenchApplication.h"
#include "core/MessageCodec.h"
#include "core/MethodChannel.h"
#include "core/Timers.h"
#include "host/PrompterBridgeValidation.h"
#include "host/PrompterWindowBridge.h"
#include "host/PrompterWindowManager.h"
#include "support/FakeTimerScheduler.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// A snapshot of a script of `length` characters with a paragraph every 400, as the main engine
// sends it (after a trip through the codec).
QVariantMap decodedSnapshot(int length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    // The loop stops at the first whole sentence that reaches the target: for 20000 it adds 445
    // copies of 45 characters, 20025 in all. The cut makes the length exact.
    text.truncate(length);
    QVariantList breaks;
    // The end of the text is never a break: for 20000 the list runs from 400 to 19600, 49 entries.
    for (int i = 400; i < length; i += 400)
        breaks.append(i);
    // The indices keep the order locked, partial, predicted: for 20000 they are 10000, 10010 and
    // 10020. Both paragraph lists come from the same breaks, so they have equal lengths.
    const QVariantMap snapshot{
        {QStringLiteral("protocolVersion"), 3},
        {QStringLiteral("sequence"), 7},
        {QStringLiteral("sessionId"), QStringLiteral("bench")},
        {QStringLiteral("title"), QStringLiteral("Keynote")},
        {QStringLiteral("text"), text},
        {QStringLiteral("isListening"), true},
        {QStringLiteral("highlightsActivated"), true},
        {QStringLiteral("fontSize"), 36.0},
        {QStringLiteral("lineHeight"), 1.4},
        {QStringLiteral("mirrorMode"), false},
        {QStringLiteral("textMirrorMode"), QStringLiteral("off")},
        {QStringLiteral("speechLanguage"), QStringLiteral("en-US")},
        {QStringLiteral("themeName"), QStringLiteral("dark")},
        {QStringLiteral("backgroundColorArgb"), qint64(0xFF101010)},
        {QStringLiteral("lockedCharIndex"), length / 2},
        {QStringLiteral("partialEndIndex"), length / 2 + 10},
        {QStringLiteral("predictedCharIndex"), length / 2 + 20},
        {QStringLiteral("scrollAnchorIndex"), length / 2},
        {QStringLiteral("paragraphBreaks"), breaks},
        {QStringLiteral("paragraphSpacing"), breaks},
        {QStringLiteral("maxLineWidthPercent"), 80},
        {QStringLiteral("horizontalMargin"), 24.0},
        {QStringLiteral("textAlign"), QStringLiteral("start")},
    };
    return decodeMessage(encodeMessage(snapshot)).toMap();
}

void HostSnapshotValidate(benchmark::State &state)
{
    // The map is built once, ahead of the loop, and held as a QVariant, the form in which the
    // validator receives it.
    const QVariant snapshot = decodedSnapshot(int(state.range(0)));
    for (auto _ : state) {
        std::optional<QVariantMap> accepted = PrompterBridgeValidation::snapshotMap(snapshot);
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(HostSnapshotValidate)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Three messengers share one hub on one thread. A snapshot sent from "main" goes to the bridge on
// "host", which relays it to "output"; the counter in the output's handler tells the loop that it
// arrived.
void SnapshotRelayToOutput(benchmark::State &state)
{
    // The application object has to exist before processEvents can deliver anything.
    application();
    QTemporaryDir folder;
    MessageHub hub;
    BinaryMessenger host(QStringLiteral("host"), hub);
    BinaryMessenger mainEngine(QStringLiteral("main"), hub);
    BinaryMessenger outputEngine(QStringLiteral("output"), hub);
    int received = 0;
    MethodChannel(prompterOutputViewChannelName, &outputEngine)
        .setMethodCallHandler([&received](const MethodCall &call, MethodResultCallback respond) {
            // The comparison adds 1 for a snapshot and 0 for other methods. Those are answered
            // with success too, but cannot end an iteration early.
            received += call.method == QLatin1String("snapshot");
            respond(MethodResult::success(true));
        });
    PrompterWindowBridge::Options options{.hostMessenger = &host,
                                          .mainEndpoint = QStringLiteral("main"),
                                          .preferences = PrompterWindowPreferences(std::make_shared<PreferencesStore>(
                                              folder.filePath(QStringLiteral("d.json"))))};
    options.hub = &hub;
    // An empty result stands for a main window that is on no known screen.
    options.mainWindowScreenID = [] { return std::optional<quint32>(); };
    std::shared_ptr<PrompterWindowBridge> bridge = PrompterWindowBridge::create(std::move(options));
    bridge->attachOutputMessenger(QStringLiteral("output"));
    // The relay turns ready through messages handled in the event loop. Waiting here keeps that
    // start-up out of the measured time.
    while (!bridge->relay().isOutputReady)
        QCoreApplication::processEvents();

    const QVariantMap snapshot = decodedSnapshot(int(state.range(0)));
    const MethodChannel caller(prompterOutputMainChannelName, &mainEngine);
    for (auto _ : state) {
        // The count is taken before the call, so the wait ends on this iteration's snapshot. The
        // time covers the way from the call to the output's handler, event processing included.
        const int before = received;
        caller.invokeMethod(QStringLiteral("snapshot"), snapshot);
        while (received == before)
            QCoreApplication::processEvents();
    }
    // The last iteration ends as soon as the handler has counted, so later messages may still be
    // queued. They run here, while the bridge and messengers exist.
    QCoreApplication::processEvents();
}
BENCHMARK(SnapshotRelayToOutput)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A fixed desktop of two screens side by side, the second starting at x = 1440 where the first
// ends. mainScreen() takes the first entry, so the list must not be empty.
class BenchScreens final : public PrompterScreenProviding
{
public:
    QList<PrompterScreen> screens() const override { return list; }
    std::optional<PrompterScreen> mainScreen() const override { return list.first(); }
    // On the first screen the second rectangle starts 25 lower and is 25 shorter, so both end at y
    // = 900. On the other screen the two rectangles are equal.
    QList<PrompterScreen> list{
        {1, QStringLiteral("eDP-1"), true, QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875), 0, nullptr},
        {2, QStringLiteral("HDMI-1"), false, QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080), 0, nullptr}};
};

// A window that exists only as a stored rectangle, so a tick pays for the manager's work and not
// for a native window. Moving it and both configure calls replace that rectangle; the remaining
// setters do nothing.
class BenchPanel final : public PrompterWindowControlling
{
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &frame, bool) override { m_frame = frame; }
    void close() override {}
    void configureFloating(const QRectF &frame, const std::optional<PrompterScreen> &) override { m_frame = frame; }
    void configureExternal(const PrompterScreen &display) override { m_frame = display.frame; }
    void applyFloatingStyle(PrompterDesktopsBehavior) override {}
    PrompterDesktopsBehavior desktopsBehavior() const override { return PrompterDesktopsBehavior::currentDesktop; }
    void setDesktopsBehavior(PrompterDesktopsBehavior) override {}
    bool bodyPassthroughEnabled() const override { return false; }
    void setBodyPassthroughEnabled(bool) override {}
    void applyPassthroughForCursor() override {}
    // A press is reported at each call, 20 to the right of and below the frame's top left corner,
    // so a drag can start without real mouse input.
    std::optional<QPointF> takePendingMouseDownScreenPoint() override { return m_frame.topLeft() + QPointF(20, 20); }
    void setDelegate(PrompterWindowDelegate *) override {}

private:
    QRectF m_frame;
};

// The drag runs on fake time: each iteration moves the pointer and then advances the clock by one
// ticker interval.
void DragTick(benchmark::State &state)
{
    application();
    QTemporaryDir folder;
    // The ticker, probes and debouncer all share this scheduler, so their time moves only when the
    // loop advances it.
    auto timers = std::make_shared<FakeTimerScheduler>();
    QPointF pointer(400, 400);
    PrompterWindowManager::Options options{.screenProvider = std::make_shared<BenchScreens>(),
                                           .preferences = PrompterWindowPreferences(std::make_shared<PreferencesStore>(
                                               folder.filePath(QStringLiteral("d.json"))))};
    options.timers = timers;
    options.probeScheduler = std::make_unique<PrompterTimerProbeScheduler>(timers);
    options.probeTimeoutScheduling = timerProbeTimeoutScheduling(timers);
    options.framePersistenceDebouncer = std::make_unique<PrompterTimerDebounceScheduler>(timers);
    options.userDragTicker = std::make_unique<PrompterTimerUserDragTicker>(timers);
    options.resourceFactory = [] {
        return std::make_shared<PrompterOutputResource>(
            std::make_shared<BenchPanel>(), [] {}, [] {});
    };
    // Captured by reference, so the manager reads the position the loop has just set. The pointer
    // is declared before the manager and therefore outlives it.
    options.userDragPointerLocation = [&pointer] { return pointer; };
    // The button stays down, so a tick does not find it released and end the drag.
    options.isUserDragButtonDown = [] { return true; };
    PrompterWindowManager manager(std::move(options));
    // The output has to be shown first, as the drag moves its window.
    manager.transitionToFloating();
    manager.startUserWindowDrag();
    double step = 1;
    for (auto _ : state) {
        pointer += QPointF(step, step / 2);
        // The pointer sweeps back and forth across the border between the screens. From x = 400 it
        // gains 1 a tick; at 3001 the step flips and the next x is 3000, back in range, so each
        // turn flips it once.
        if (pointer.x() > 3000 || pointer.x() < 100)
            step = -step;
        // Advancing the clock also runs any other timer on this scheduler that falls due.
        timers->advanceMs(PrompterTimerUserDragTicker::intervalMs);
    }
}
BENCHMARK(DragTick)->Unit(benchmark::kMicrosecond);
} // namespace
