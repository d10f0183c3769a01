#pragma once
// Fakes of the output window, the displays and the bridge, and a channel harness with fake main
// and output endpoints.
#include "core/BinaryMessenger.h"
#include "core/Clock.h"
#include "core/MethodChannel.h"
#include "core/Timers.h"
#include "host/PrompterOutputResource.h"
#include "host/PrompterWindowBridge.h"
#include "host/PrompterWindowManaging.h"
#include "host/PrompterWindowPreferences.h"

#include <QTemporaryDir>

// The host defaults of one test, in a folder of its own.
struct TestHostDefaults {
    QTemporaryDir folder;
    std::shared_ptr<PreferencesStore> store =
        std::make_shared<PreferencesStore>(folder.filePath(QStringLiteral("host-defaults.json")));
    PrompterWindowPreferences preferences{store};
};

class FakeScreenProvider final : public PrompterScreenProviding
{
public:
    QList<PrompterScreen> screens() const override { return list; }
    std::optional<PrompterScreen> mainScreen() const override { return main; }

    QList<PrompterScreen> list;
    std::optional<PrompterScreen> main;
};

PrompterScreen makeScreen(quint32 id, const QString &name, const QRectF &frame, const QRectF &visibleFrame,
                          bool builtIn = false);
// "Built-in" 1440 x 900 (visible 0, 25, 1440 x 875) and "Studio" 1920 x 1080 to its right.
FakeScreenProvider twoFakeScreens();

class FakePanel final : public PrompterWindowControlling
{
public:
    QRectF frame() const override { return m_frame; }
    // Reports moves and resizes to the delegate, as a window does.
    void setFrame(const QRectF &frame, bool display) override;
    void close() override { ++closeCount; }
    void configureFloating(const QRectF &frame, const std::optional<PrompterScreen> &display) override
    {
        ++floatingConfigurations;
        floatingDisplays.append(display);
        setFrame(frame, true);
    }
    void configureExternal(const PrompterScreen &display) override
    {
        externalDisplays.append(display);
        setFrame(display.frame, true);
    }
    void applyFloatingStyle(PrompterDesktopsBehavior behavior) override { appliedStyles.append(behavior); }
    PrompterDesktopsBehavior desktopsBehavior() const override { return m_spaces; }
    void setDesktopsBehavior(PrompterDesktopsBehavior behavior) override { m_spaces = behavior; }
    bool bodyPassthroughEnabled() const override { return m_passthrough; }
    void setBodyPassthroughEnabled(bool enabled) override { m_passthrough = enabled; }
    void applyPassthroughForCursor() override { ++passthroughChecks; }
    std::optional<QPointF> takePendingMouseDownScreenPoint() override
    {
        std::optional<QPointF> taken = pendingMouseDown;
        pendingMouseDown.reset();
        return taken;
    }
    void setDelegate(PrompterWindowDelegate *delegate) override { m_delegate = delegate; }

    // The window system closes the window (not the manager).
    void closeFromOutside()
    {
        if (m_delegate)
            m_delegate->windowWillClose(this);
    }

    PrompterWindowDelegate *delegate() const { return m_delegate; }

    int closeCount = 0;
    int floatingConfigurations = 0;
    int passthroughChecks = 0;
    QList<PrompterScreen> externalDisplays;
    QList<std::optional<PrompterScreen>> floatingDisplays;
    QList<PrompterDesktopsBehavior> appliedStyles;
    QList<bool> frameDisplayFlags;
    std::optional<QPointF> pendingMouseDown;

private:
    QRectF m_frame;
    PrompterDesktopsBehavior m_spaces = PrompterDesktopsBehavior::currentDesktop;
    bool m_passthrough = false;
    PrompterWindowDelegate *m_delegate = nullptr;
};

class FakeBridge final : public PrompterWindowManagerBridging
{
public:
    void publishStatus(const QVariantMap &status) override { statuses.append(status); }
    void probeOutput(std::function<void(bool)> completion) override { probes.append(std::move(completion)); }
    void detachOutputMessenger() override { ++detachCount; }

    QList<QVariantMap> statuses;
    QList<std::function<void(bool)>> probes;
    int detachCount = 0;
};

// Counts engines started and shut down; each start makes a new FakePanel.
struct FakeOutputEngines {
    bool failing = false;
    int started = 0;
    int activations = 0;
    int shutdowns = 0;
    std::shared_ptr<FakePanel> panel;

    std::shared_ptr<PrompterOutputResource> make();
};

// An endpoint that records the calls it receives on one channel and answers them.
class RecordingEndpoint
{
public:
    RecordingEndpoint(const QString &name, const QString &channel, MessageHub &hub);

    QStringList methods() const;
    QList<MethodCall> calls;
    // The answer to each call; success(true) for "ping" unless changed.
    std::function<std::optional<MethodResult>(const MethodCall &)> answer;
    BinaryMessenger messenger;
};

// Calls a channel from that endpoint and waits for the reply.
MethodResult callAndWait(BinaryMessenger &from, const QString &channel, const QString &method,
                         const QVariant &arguments = QVariant());

// The bridge between a fake main engine ("main") and fake output engines, on a hub of its own.
struct BridgeHarness {
    explicit BridgeHarness(std::function<std::optional<quint32>()> mainScreenId = {},
                           std::function<QList<PrompterScreenDescription>()> descriptions = {});

    // Calls the host as the main engine (or the output engine) does and waits for the reply.
    MethodResult callFromMain(const QString &method, const QVariant &arguments = QVariant());
    MethodResult callFromOutput(const QString &method, const QVariant &arguments = QVariant());
    // Attaches a new output engine endpoint and lets the attach probe finish.
    RecordingEndpoint &attachOutput(bool answersPing = true);
    // Runs queued deliveries.
    static void settle();

    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    RecordingEndpoint main{QStringLiteral("main"), prompterOutputMainChannelName, hub};
    std::unique_ptr<RecordingEndpoint> output;
    TestHostDefaults defaults;
    int activityBegins = 0;
    int activityEnds = 0;
    std::shared_ptr<PrompterWindowBridge> bridge;
    int attachCount = 0;
};

QVariantMap validSnapshot();
QVariantMap validDelta();

#include "host/PrompterWindowManager.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

// A window manager on fake displays, a fake bridge, fake engines and hand-driven timers.
struct ManagerHarness {
    ManagerHarness();
    ~ManagerHarness();

    // Makes the manager again, with some of its parts changed.
    void rebuild(const std::function<void(PrompterWindowManager::Options &)> &adjust);

    FakePanel &panel() { return *engines.panel; }
    QVariantMap lastStatus() const { return bridge->statuses.isEmpty() ? QVariantMap() : bridge->statuses.last(); }

    FakeClock clock;
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(&clock);
    std::shared_ptr<FakeScreenProvider> screens = std::make_shared<FakeScreenProvider>(twoFakeScreens());
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
    FakeOutputEngines engines;
    TestHostDefaults defaults;
    std::optional<quint32> mainWindowScreenId = 1;
    QPointF pointer;
    bool buttonDown = true;
    std::shared_ptr<PrompterWindowManager> manager;
};
