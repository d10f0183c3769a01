/*
 * Stands in for the displays, the output window, its engines and the channel endpoints, and
 * records what the host code does to them. ManagerHarness::rebuild wires a window manager to these
 * fakes through shared pointers and callbacks, so a test can change a field in mid-run without
 * building the manager again. BridgeHarness puts a bridge and its endpoints on one hub, where
 * messages are queued: callAndWait sends a call, waits for the reply and then drains the queue.
 * Both harnesses hand out callbacks that point back into themselves and so must stay where they
 * were built.
 */
#include "HostTestSupport.h"

#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Before TestMain's QApplication: two offscreen screens, unless the caller chose a platform.
static const bool twoScreenPlatform = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", ORATELLE_HOST_TEST_PLATFORM);
    // The value only gives the static something to be initialised with; the work is the side
    // effect, done before main runs.
    return true;
}();

PrompterScreen makeScreen(quint32 id, const QString &name, const QRectF &frame, const QRectF &visibleFrame,
                          bool builtIn)
{
    PrompterScreen screen;
    screen.id = id;
    screen.name = name;
    screen.isBuiltIn = builtIn;
    screen.frame = frame;
    screen.visibleFrame = visibleFrame;
    return screen;
}

FakeScreenProvider twoFakeScreens()
{
    FakeScreenProvider provider;
    provider.list = {makeScreen(1, QStringLiteral("Built-in"), QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875), true),
                     makeScreen(2, QStringLiteral("Studio"), QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080))};
    provider.main = provider.list.first();
    return provider;
}

// Every call leaves one entry in frameDisplayFlags, even with an unchanged frame or no delegate,
// so its size counts the calls.
void FakePanel::setFrame(const QRectF &frame, bool display)
{
    const QRectF old = m_frame;
    // Stored before the delegate is told, so a delegate that asks for frame() gets the new one.
    m_frame = frame;
    frameDisplayFlags.append(display);
    if (!m_delegate)
        return;
    // One report at most: a change of both size and position counts as a resize. From (270, 282.5,
    // 900, 360) to (300, 700, 900, 360) only the corner differs, which is a move.
    if (old.size() != frame.size())
        m_delegate->windowDidResize(this);
    else if (old.topLeft() != frame.topLeft())
        m_delegate->windowDidMove(this);
}

std::shared_ptr<PrompterOutputResource> FakeOutputEngines::make()
{
    if (failing)
        return nullptr;
    ++started;
    panel = std::make_shared<FakePanel>();
    // The callbacks count into this object, so it has to outlive the resource it returns.
    return std::make_shared<PrompterOutputResource>(
        panel, [this] { ++activations; }, [this] { ++shutdowns; });
}

RecordingEndpoint::RecordingEndpoint(const QString &name, const QString &channel, MessageHub &hub)
    : messenger(name, hub)
{
    // The channel object is a temporary; the handler stays with the messenger and captures this,
    // so an endpoint must not move.
    MethodChannel(channel, &messenger)
        .setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
            calls.append(call);
            // nullopt leaves the call to the defaults below; an explicit notImplemented counts as
            // an answer and is sent as it is.
            std::optional<MethodResult> reply = answer ? answer(call) : std::nullopt;
            if (!reply && call.method == QLatin1String("ping"))
                reply = MethodResult::success(true);
            if (reply)
                respond(*reply);
            else
                respond(MethodResult::success());
        });
}

QStringList RecordingEndpoint::methods() const
{
    QStringList names;
    for (const MethodCall &call : calls)
        names.append(call.method);
    return names;
}

BridgeHarness::BridgeHarness(std::function<std::optional<quint32>()> mainScreenId,
                             std::function<QList<PrompterScreenDescription>()> descriptions)
{
    PrompterWindowBridge::Options options{
        .hostMessenger = &host, .mainEndpoint = QStringLiteral("main"), .preferences = defaults.preferences};
    if (descriptions)
        options.screenDescriptions = std::move(descriptions);
    options.mainWindowScreenID = mainScreenId ? mainScreenId : [] { return std::optional<quint32>(); };
    // The begin callback returns its running count as the token and the end callback ignores it,
    // so a test compares the two counters.
    options.readingActivity = std::make_shared<PrompterReadingActivity>([this] { return QVariant(++activityBegins); },
                                                                        [this](const QVariant &) { ++activityEnds; });
    options.hub = &hub;
    bridge = PrompterWindowBridge::create(std::move(options));
}

MethodResult callAndWait(BinaryMessenger &from, const QString &channel, const QString &method,
                         const QVariant &arguments)
{
    std::optional<MethodResult> result;
    MethodChannel(channel, &from).invokeMethod(method, arguments, [&result](const MethodResult &reply) {
        result = reply;
    });
    // An EXPECT, not an ASSERT: without a reply the test is marked as failed but goes on with the
    // no_reply error.
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    // The reply may be followed by more messages, such as a status, that are still queued.
    BridgeHarness::settle();
    return result.value_or(MethodResult::error(QStringLiteral("no_reply")));
}

void BridgeHarness::settle()
{
    // Deliveries and their replies are queued; run every chain of them.
    drainEvents();
}

MethodResult BridgeHarness::callFromMain(const QString &method, const QVariant &arguments)
{
    return callAndWait(main.messenger, prompterOutputMainChannelName, method, arguments);
}

MethodResult BridgeHarness::callFromOutput(const QString &method, const QVariant &arguments)
{
    return callAndWait(output->messenger, prompterOutputViewChannelName, method, arguments);
}

RecordingEndpoint &BridgeHarness::attachOutput(bool answersPing)
{
    // A new name for each attach, output-1 then output-2: the new endpoint is built before the
    // assignment destroys the old one, so both exist for a moment.
    output = std::make_unique<RecordingEndpoint>(QStringLiteral("output-%1").arg(++attachCount),
                                                 prompterOutputViewChannelName, hub);
    if (!answersPing)
        output->answer = [](const MethodCall &call) -> std::optional<MethodResult> {
            if (call.method == QLatin1String("ping"))
                return MethodResult::notImplemented();
            return std::nullopt;
        };
    bridge->attachOutputMessenger(output->messenger.name());
    waitUntil([this] { return !output->calls.isEmpty(); });
    settle();
    return *output;
}

QVariantMap validSnapshot()
{
    return QVariantMap{
        {QStringLiteral("protocolVersion"), 3},
        {QStringLiteral("sequence"), 1},
        {QStringLiteral("sessionId"), QStringLiteral("s-1")},
        {QStringLiteral("title"), QStringLiteral("Talk")},
        {QStringLiteral("text"), QStringLiteral("Hello there.")},
        {QStringLiteral("isListening"), false},
        {QStringLiteral("highlightsActivated"), true},
        {QStringLiteral("fontSize"), 32.0},
        {QStringLiteral("lineHeight"), 1.4},
        {QStringLiteral("mirrorMode"), false},
        {QStringLiteral("speechLanguage"), QStringLiteral("en-US")},
        {QStringLiteral("themeName"), QStringLiteral("dark")},
        {QStringLiteral("backgroundColorArgb"), qint64(0xFF000000)},
        {QStringLiteral("lockedCharIndex"), 0},
        {QStringLiteral("partialEndIndex"), 0},
        {QStringLiteral("predictedCharIndex"), 0},
        {QStringLiteral("scrollAnchorIndex"), 0},
        {QStringLiteral("paragraphBreaks"), QVariantList{}},
        {QStringLiteral("paragraphSpacing"), QVariantList{}},
    };
}

QVariantMap validDelta()
{
    // Follows validSnapshot: the same session and the next sequence, 2 after 1. The indexes 3, 4
    // and 5 lie within the 12 characters of its text.
    return QVariantMap{
        {QStringLiteral("protocolVersion"), 3},
        {QStringLiteral("sequence"), 2},
        {QStringLiteral("sessionId"), QStringLiteral("s-1")},
        {QStringLiteral("isListening"), true},
        {QStringLiteral("lockedCharIndex"), 3},
        {QStringLiteral("partialEndIndex"), 4},
        {QStringLiteral("predictedCharIndex"), 5},
        {QStringLiteral("scrollAnchorIndex"), 3},
    };
}

ManagerHarness::ManagerHarness()
{
    rebuild([](PrompterWindowManager::Options &) {});
}

void ManagerHarness::rebuild(const std::function<void(PrompterWindowManager::Options &)> &adjust)
{
    // The old manager ends before its successor takes over the same timers, bridge and
    // preferences. What was stored or counted before a rebuild is kept.
    manager.reset();
    PrompterWindowManager::Options options{
        .screenProvider = screens, .preferences = defaults.preferences, .bridge = bridge};
    options.probeScheduler = std::make_unique<PrompterTimerProbeScheduler>(timers);
    options.probeTimeoutScheduling = timerProbeTimeoutScheduling(timers);
    options.framePersistenceDebouncer = std::make_unique<PrompterTimerDebounceScheduler>(timers);
    options.userDragTicker = std::make_unique<PrompterTimerUserDragTicker>(timers);
    options.timers = timers;
    options.mainWindowScreenID = [this] { return mainWindowScreenId; };
    options.resourceFactory = [this] { return engines.make(); };
    options.userDragPointerLocation = [this] { return pointer; };
    options.isUserDragButtonDown = [this] { return buttonDown; };
    // Runs last, so it can replace any of the parts set above.
    adjust(options);
    manager = std::make_shared<PrompterWindowManager>(std::move(options));
}

ManagerHarness::~ManagerHarness()
{
    manager.reset();
}
