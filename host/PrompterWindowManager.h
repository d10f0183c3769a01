#pragma once
// Owns the output window and its mode: shows it floating or full screen on an external display,
// closes it, applies the desktops behaviour and click-through, follows display changes and moves
// of the main window, saves the window's preferences, drags, moves and resizes the floating
// window, probes the output engine's liveness and publishes the output status.
#include "host/PrompterOutputResource.h"
#include "host/PrompterTimerServices.h"
#include "host/PrompterWindowManaging.h"
#include "host/PrompterWindowPreferences.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

class PrompterWindowManager final : public QObject,
                                    public PrompterWindowBridgeWindowManaging,
                                    public PrompterOutputClosing,
                                    public PrompterWindowDelegate
{
    Q_OBJECT
public:
    using ResourceFactory = std::function<std::shared_ptr<PrompterOutputResource>()>; // null: the engine did not start

    struct Options {
        std::shared_ptr<PrompterScreenProviding> screenProvider;
        PrompterWindowPreferences preferences;
        std::weak_ptr<PrompterWindowManagerBridging> bridge;
        std::unique_ptr<PrompterProbeScheduling> probeScheduler;
        PrompterProbeTimeoutScheduling probeTimeoutScheduling;
        std::unique_ptr<PrompterDebounceScheduling> framePersistenceDebouncer;
        std::unique_ptr<PrompterUserDragTicking> userDragTicker;
        // Runs the click-through poller.
        std::shared_ptr<TimerScheduler> timers;
        // Follow QGuiApplication's screens (the program passes true).
        bool observeScreenChanges = false;
        std::function<std::optional<quint32>()> mainWindowScreenID;
        std::function<QWindow *()> mainWindow;
        ResourceFactory resourceFactory;
        std::function<QPointF()> userDragPointerLocation;
        std::function<bool()> isUserDragButtonDown;
    };

    static constexpr double probeIntervalSeconds = 3.0;
    static constexpr double probeTimeoutSeconds = 5.0;
    static constexpr double framePersistenceDelaySeconds = 0.3;
    static constexpr int passthroughPollMs = 33;

    explicit PrompterWindowManager(Options options);
    ~PrompterWindowManager() override;

    // PrompterWindowBridgeWindowManaging
    QVariantMap outputStatus() const override;
    std::optional<PrompterOutputError> transitionToFloating() override { return transitionToFloating(std::nullopt); }
    std::optional<PrompterOutputError> showExternal(quint32 displayId) override;
    void closeOutput() override { closeOutput(std::nullopt, true, true); }
    void setDesktopsBehavior(PrompterDesktopsBehavior behavior) override;
    void setBodyPassthrough(bool enabled) override;
    void resetFloatingPosition() override;
    bool startUserWindowDrag() override;
    void moveFloatingBy(double dx, double dy) override;
    void resizeFloatingBy(double dx, double dy) override;

    std::optional<PrompterOutputError> transitionToFloating(const std::optional<QString> &reason);
    void closeOutput(const std::optional<QString> &reason, bool closeWindow, bool shouldPublishStatus);
    void publishStatus(const std::optional<QString> &reason = std::nullopt);

    // After any change of the display configuration.
    void screensDidChange();
    // The program wires this to the main window's QWindow::screenChanged.
    void mainWindowDidChangeScreen(QWindow *window);

    void stopUserWindowDrag();
    void persistFloatingFrameNow(const QRectF &frame);
    void persistFloatingFrameDebounced(PrompterWindowControlling *window);

    // PrompterWindowDelegate
    void windowWillClose(PrompterWindowControlling *window) override;
    void windowDidMove(PrompterWindowControlling *window) override;
    void windowDidResize(PrompterWindowControlling *window) override;
    QSizeF windowWillResize(PrompterWindowControlling *window, const QSizeF &proposed) override;

    // Liveness (also driven by the probe scheduler).
    void probe(const std::shared_ptr<PrompterOutputResource> &resource, quint64 generation);
    void invalidateInFlightProbe();

    PrompterWindowMode mode() const { return m_mode; }
    std::shared_ptr<PrompterOutputResource> resource() const { return m_resource; }
    bool isDragging() const { return m_userDragGrabOffset.has_value(); }
    bool isPassthroughPolling() const { return m_passthroughPoller != nullptr; }
    int consecutiveProbeFailures() const { return m_consecutiveProbeFailures; }
    PrompterWindowPreferences &preferences() { return m_options.preferences; }

private:
    std::shared_ptr<PrompterOutputResource> ensureResource();
    void refreshPassthroughPoller();
    void resetProbeState();
    void dragTick();
    bool isProbeCurrent(const std::shared_ptr<PrompterOutputResource> &resource, quint64 generation,
                        quint64 token) const;
    void probeTimedOut(const std::weak_ptr<PrompterOutputResource> &resource, quint64 generation, quint64 token);
    void probeAnswered(const std::weak_ptr<PrompterOutputResource> &resource, quint64 generation, quint64 token,
                       bool answered);
    void countProbeFailure();
    void fallBackToFloating(const QString &reason);
    void observeScreen(QScreen *screen);
    void scheduleScreensDidChange();
    // The displays a floating window may take: those of the main window's desktop.
    PrompterScreenList floatingScreens() const;
    QRectF fit(const QRectF &proposed) const;
    std::optional<PrompterScreen> screenForFloatingFrame(const QRectF &frame) const;
    bool ownsWindow(const PrompterWindowControlling *window) const;

    Options m_options;
    std::shared_ptr<PrompterOutputResource> m_resource;
    int m_consecutiveProbeFailures = 0;
    std::optional<quint64> m_activeProbeToken;
    quint64 m_nextProbeToken = 0;
    quint64 m_resourceGeneration = 0;
    bool m_isClosingProgrammatically = false;
    bool m_isEnforcingMinimumFrameSize = false;
    std::function<void()> m_probeTimeoutCancel;
    bool m_isOutputUnresponsiveNotified = false;
    std::optional<QPointF> m_userDragGrabOffset;
    PrompterWindowMode m_mode;
    std::unique_ptr<Timer> m_passthroughPoller;
    bool m_screensChangePending = false;
};
