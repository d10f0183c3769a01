/*
 * Runs the output window through its three modes: closed, floating and external display.
 * ensureResource() makes the window on first need, transitionToFloating() and showExternal()
 * configure it and set the mode, and closeOutput() takes it down; these steps publish a status
 * through the bridge. A generation number and probe tokens let callbacks that arrive late
 * recognise that their window or probe is gone. Frames are kept in the preferences while floating,
 * so the window can return to its place after a close or a spell on an external display.
 */
#include "host/PrompterWindowManager.h"

#include "host/PrompterGlobalPointer.h"
#include "host/PrompterWindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
const QString externalDisplayDisconnected = QStringLiteral("externalDisplayDisconnected");
const QString mainWindowMovedToOutputScreen = QStringLiteral("mainWindowMovedToOutputScreen");
const QString outputClosedUnexpectedly = QStringLiteral("outputClosedUnexpectedly");
const QString outputUnresponsive = QStringLiteral("outputUnresponsive");
} // namespace

PrompterWindowManager::PrompterWindowManager(Options options) : m_options(std::move(options))
{
    // Fills in whatever the caller left out. The timer source must be settled before the
    // schedulers that follow, because their defaults are built on it.
    if (!m_options.screenProvider)
        m_options.screenProvider = std::make_shared<SystemPrompterScreenProvider>();
    if (!m_options.timers)
        m_options.timers = std::make_shared<QtTimerScheduler>();
    if (!m_options.probeScheduler)
        m_options.probeScheduler = std::make_unique<PrompterTimerProbeScheduler>(m_options.timers);
    if (!m_options.probeTimeoutScheduling)
        m_options.probeTimeoutScheduling = timerProbeTimeoutScheduling(m_options.timers);
    if (!m_options.framePersistenceDebouncer)
        m_options.framePersistenceDebouncer = std::make_unique<PrompterTimerDebounceScheduler>(m_options.timers);
    if (!m_options.userDragTicker)
        m_options.userDragTicker = std::make_unique<PrompterTimerUserDragTicker>(m_options.timers);
    if (!m_options.userDragPointerLocation)
        m_options.userDragPointerLocation = globalPointerPosition;
    if (!m_options.isUserDragButtonDown)
        m_options.isUserDragButtonDown = isPrimaryPointerButtonDown;
    if (!m_options.mainWindowScreenID)
        m_options.mainWindowScreenID = [] { return std::optional<quint32>(); };
    // With this default mainWindowDidChangeScreen() has no window to compare with and does
    // nothing.
    if (!m_options.mainWindow)
        m_options.mainWindow = []() -> QWindow * { return nullptr; };

    if (m_options.observeScreenChanges) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            // A screen added later needs its own geometry signals connected, or its later changes
            // would go unnoticed.
            observeScreen(screen);
            scheduleScreensDidChange();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &PrompterWindowManager::scheduleScreensDidChange);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
                &PrompterWindowManager::scheduleScreensDidChange);
        for (QScreen *screen : QGuiApplication::screens())
            observeScreen(screen);
    }
}

// Closes the window without publishing a status. The debouncer and the poller are stopped here
// first because closeOutput() returns early when nothing is open.
PrompterWindowManager::~PrompterWindowManager()
{
    m_options.framePersistenceDebouncer->cancel();
    m_passthroughPoller.reset();
    closeOutput(std::nullopt, true, false);
}

void PrompterWindowManager::observeScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &PrompterWindowManager::scheduleScreensDidChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &PrompterWindowManager::scheduleScreensDidChange);
}

// Qt reports a change in several signals (and a removed screen while it is still listed): react
// once, after they are all delivered.
void PrompterWindowManager::scheduleScreensDidChange()
{
    if (m_screensChangePending)
        return;
    // The flag folds a burst of signals into one pass. It is cleared before screensDidChange()
    // runs, so a change reported during that pass queues another one.
    m_screensChangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_screensChangePending = false;
            screensDidChange();
        },
        Qt::QueuedConnection);
}

PrompterScreenList PrompterWindowManager::floatingScreens() const
{
    return PrompterScreenList::onDesktopOf(*m_options.screenProvider, m_options.mainWindowScreenID());
}

std::optional<PrompterScreen> PrompterWindowManager::screenForFloatingFrame(const QRectF &frame) const
{
    return PrompterWindowGeometry::screenForFloatingFrame(floatingScreens(), frame);
}

QRectF PrompterWindowManager::fit(const QRectF &proposed) const
{
    return PrompterWindowGeometry::fitFloatingFrame(floatingScreens(), proposed);
}

// Compares by identity, so reports from a window that has since been replaced are told apart from
// the current one.
bool PrompterWindowManager::ownsWindow(const PrompterWindowControlling *window) const
{
    return m_resource && m_resource->window.get() == window;
}

// Forgets the unresponsive notice without publishing; the transitions that lead here publish a
// status of their own afterwards.
void PrompterWindowManager::resetProbeState()
{
    m_consecutiveProbeFailures = 0;
    invalidateInFlightProbe();
    m_isOutputUnresponsiveNotified = false;
}

// Returns the current resource or makes one through the factory; null when there is no factory or
// it fails, which callers turn into an error. A new resource gets a new generation, and the probe
// schedule starts here, once per resource.
std::shared_ptr<PrompterOutputResource> PrompterWindowManager::ensureResource()
{
    if (m_resource)
        return m_resource;
    std::shared_ptr<PrompterOutputResource> made = m_options.resourceFactory ? m_options.resourceFactory() : nullptr;
    if (!made)
        return nullptr;
    m_resource = made;
    ++m_resourceGeneration;
    resetProbeState();
    made->window->setDelegate(this);
    const quint64 generation = m_resourceGeneration;
    QPointer<PrompterWindowManager> self(this);
    // The repeating callback holds the resource weakly, so the schedule doesn't keep a closed
    // window alive. The generation is copied as well, so probe() can refuse a tick meant for an
    // earlier resource.
    std::weak_ptr<PrompterOutputResource> weakResource = made;
    m_options.probeScheduler->schedule(probeIntervalSeconds, [self, weakResource, generation] {
        std::shared_ptr<PrompterOutputResource> resource = weakResource.lock();
        if (self && resource)
            self->probe(resource, generation);
    });
    return made;
}

// Opens the window as floating, or places it again when it already is. It picks a starting frame,
// then a display, then fits one to the other; an empty return means success. The reason is passed
// on to the published status.
std::optional<PrompterOutputError> PrompterWindowManager::transitionToFloating(const std::optional<QString> &reason)
{
    const std::shared_ptr<PrompterOutputResource> resource = ensureResource();
    if (!resource)
        return PrompterWindowError{};
    PrompterWindowControlling &window = *resource->window;
    PrompterWindowPreferences &preferences = m_options.preferences;
    // Floating frames are placed among the displays that share the main window's coordinates.
    const PrompterScreenList screens = floatingScreens();

    window.setDesktopsBehavior(preferences.lastDesktopsBehavior());
    window.setBodyPassthroughEnabled(preferences.lastBodyPassthrough());
    refreshPassthroughPoller();

    const QRectF area = PrompterWindowGeometry::defaultOutputArea(screens);
    QRectF start;
    // An already floating window starts from its live frame, so showing it again doesn't throw it
    // back to the stored place.
    if (m_mode.isFloating()) {
        start = window.frame();
    } else {
        // A stored frame on a display is fitted to it; one on none keeps its size for the placement
        // below; one that is not made of finite numbers (a hostile file) gives the default.
        QList<QRectF> visible;
        for (const PrompterScreen &screen : screens.screens())
            visible << screen.visibleFrame;
        const std::optional<QRectF> stored = preferences.floatingFrame();
        if (!stored || !PrompterWindowGeometry::isFinite(*stored))
            start = PrompterWindowGeometry::defaultFloatingFrame(area);
        else
            start = PrompterWindowGeometry::fitStoredFrame(
                        *stored, visible,
                        QSizeF(PrompterWindowGeometry::minimumWidth, PrompterWindowGeometry::minimumHeight))
                        .value_or(*stored);
    }

    std::optional<PrompterScreen> preferred;
    if (!m_mode.isFloating()) {
        // The display the window last floated on is looked up by id. When it is connected it wins
        // over the display the stored frame happens to overlap.
        if (const std::optional<quint32> id = preferences.lastFloatingDisplayID()) {
            for (const PrompterScreen &screen : screens.screens()) {
                if (screen.id == *id) {
                    preferred = screen;
                    break;
                }
            }
        }
    }

    QRectF target;
    if (preferred) {
        const QRectF constrained = PrompterWindowGeometry::constrain(start, preferred->visibleFrame);
        // Without an overlap the old position means nothing on this display, so the size is kept
        // and centred. Example: a stored (2000, 100, 900, 360), with the preferred display now at
        // (0, 0, 1920, 1080), lands at (510, 360).
        target = PrompterWindowGeometry::intersects(preferred->visibleFrame, start)
                     ? constrained
                     : PrompterWindowGeometry::centred(constrained.size(), preferred->visibleFrame);
    } else {
        const std::optional<PrompterScreen> screen = PrompterWindowGeometry::screenForFloatingFrame(screens, start);
        // screenForFloatingFrame() falls back to the main or first display when nothing overlaps,
        // so the overlap is tested again; without one the frame is centred on the default area.
        if (screen && PrompterWindowGeometry::intersects(screen->visibleFrame, start))
            target = PrompterWindowGeometry::constrain(start, screen->visibleFrame);
        else
            target = PrompterWindowGeometry::centred(PrompterWindowGeometry::constrain(start, area).size(), area);
    }

    // The display goes along: coming back from an external display on another X screen, the
    // window must change screens, not only take the frame.
    const std::optional<PrompterScreen> display = PrompterWindowGeometry::screenForFloatingFrame(screens, target);
    window.configureFloating(target, display);
    resource->activate();
    // Set after the window is configured: a move or resize report that arrives during the calls
    // above is still judged by the previous mode, so it isn't stored when coming from closed or
    // external.
    m_mode = PrompterWindowMode::floating();
    preferences.setLastMode(m_mode.name());
    preferences.setLastDisplayName(display ? std::optional<QString>(display->name) : std::nullopt);
    resetProbeState();
    publishStatus(reason);
    return std::nullopt;
}

// Puts the window on one external display. The three refusals come before ensureResource(), so a
// refused call creates no window and leaves the mode and preferences alone.
std::optional<PrompterOutputError> PrompterWindowManager::showExternal(quint32 displayId)
{
    using Error = PrompterWindowManagerError;
    const std::optional<quint32> mainId = m_options.mainWindowScreenID();
    if (mainId && *mainId == displayId)
        return Error{Error::Case::displayReservedForMainWindow, displayId};
    std::optional<PrompterScreen> display;
    // Searches the provider's full list, not floatingScreens(), so a display off the main window's
    // desktop can be chosen.
    for (const PrompterScreen &screen : m_options.screenProvider->screens()) {
        if (screen.id == displayId) {
            display = screen;
            break;
        }
    }
    if (!display)
        return Error{Error::Case::displayUnavailable, displayId};
    if (display->isBuiltIn)
        return Error{Error::Case::displayIsBuiltIn, displayId};

    const std::shared_ptr<PrompterOutputResource> resource = ensureResource();
    if (!resource)
        return PrompterWindowError{};
    PrompterWindowControlling &window = *resource->window;
    // The floating frame is saved before the window is reconfigured, since transitionToFloating()
    // reads it back on return. The display name this writes is replaced below by the external
    // display's.
    if (m_mode.isFloating())
        persistFloatingFrameNow(window.frame());
    window.setBodyPassthroughEnabled(m_options.preferences.lastBodyPassthrough());
    refreshPassthroughPoller();
    window.configureExternal(*display);
    resource->activate();
    m_mode = PrompterWindowMode::externalDisplay(displayId);
    m_options.preferences.setLastMode(m_mode.name());
    m_options.preferences.setLastDisplayName(display->name);
    resetProbeState();
    publishStatus();
    return std::nullopt;
}

// Takes the window down and forgets it. closeWindow is false when the window is already closing by
// itself, and shouldPublishStatus is false when the manager is being destroyed. With nothing open
// it does nothing, which also stops a nested call once the state below is cleared.
void PrompterWindowManager::closeOutput(const std::optional<QString> &reason, bool closeWindow,
                                        bool shouldPublishStatus)
{
    if (m_mode.isClosed() || !m_resource)
        return;
    stopUserWindowDrag();
    // The pending delayed save is dropped because the final frame is written just below, while the
    // window still exists.
    m_options.framePersistenceDebouncer->cancel();
    const std::shared_ptr<PrompterOutputResource> old = m_resource;
    if (m_mode.isFloating())
        persistFloatingFrameNow(old->window->frame());
    if (closeWindow) {
        // Closing may report back through windowWillClose(); the flag makes that call return
        // instead of starting a second close.
        m_isClosingProgrammatically = true;
        old->window->close();
        m_isClosingProgrammatically = false;
    }
    // The window holds a plain pointer to this manager, so it is cut before the resource is given
    // up.
    old->window->setDelegate(nullptr);
    m_mode = PrompterWindowMode::closed();
    // The local copy keeps the resource alive for shutdown() below. The member has to be empty
    // before refreshPassthroughPoller(), which drops the poller when there is no resource.
    m_resource.reset();
    refreshPassthroughPoller();
    // Makes outstanding probe callbacks stale, including ones whose timer or reply can no longer
    // be stopped.
    ++m_resourceGeneration;
    m_consecutiveProbeFailures = 0;
    invalidateInFlightProbe();
    m_options.probeScheduler->cancel();
    old->shutdown();
    if (std::shared_ptr<PrompterWindowManagerBridging> bridge = m_options.bridge.lock())
        bridge->detachOutputMessenger();
    // Sent last, when the mode is already closed and the output messenger is detached, so the
    // status describes the finished state.
    if (shouldPublishStatus)
        publishStatus(reason);
}

// Handles a close that began at the window. Closes started by closeOutput() and reports from a
// window no longer owned are ignored.
void PrompterWindowManager::windowWillClose(PrompterWindowControlling *window)
{
    if (m_isClosingProgrammatically || m_mode.isClosed() || !m_resource || !ownsWindow(window))
        return;
    m_options.framePersistenceDebouncer->cancel();
    if (m_mode.isFloating())
        persistFloatingFrameNow(window->frame());
    // closeWindow is false because the window is already on its way out, and no reason is given.
    closeOutput(std::nullopt, false, true);
}

void PrompterWindowManager::fallBackToFloating(const QString &reason)
{
    // A returned value is an error here. If floating can't be set up, the output is closed and the
    // status carries outputClosedUnexpectedly in place of the reason passed in.
    if (transitionToFloating(reason))
        closeOutput(outputClosedUnexpectedly, true, true);
}

// Brings the window in line with the new display layout. A floating window is pulled back inside a
// display; an external one is refitted, or becomes floating when its display is gone or now holds
// the main window.
void PrompterWindowManager::screensDidChange()
{
    if (m_mode.isClosed())
        return;
    if (m_mode.isFloating()) {
        if (!m_resource)
            return;
        const QRectF frame = m_resource->window->frame();
        const std::optional<PrompterScreen> screen = screenForFloatingFrame(frame);
        // With no display left to choose, the frame is its own limit and stays as it is.
        m_resource->window->setFrame(PrompterWindowGeometry::constrain(frame, screen ? screen->visibleFrame : frame),
                                     true);
        return;
    }
    const quint32 id = m_mode.displayId;
    std::optional<PrompterScreen> display;
    for (const PrompterScreen &screen : m_options.screenProvider->screens()) {
        if (screen.id == id) {
            display = screen;
            break;
        }
    }
    if (!display)
        return fallBackToFloating(externalDisplayDisconnected);
    const std::optional<quint32> mainId = m_options.mainWindowScreenID();
    if (mainId && *mainId == id)
        return fallBackToFloating(mainWindowMovedToOutputScreen);
    if (m_resource) {
        // The display is still there but may have changed its size or position, so the window is
        // configured for it again.
        m_resource->window->configureExternal(*display);
        m_resource->activate();
    }
}

void PrompterWindowManager::mainWindowDidChangeScreen(QWindow *window)
{
    QWindow *main = m_options.mainWindow();
    // Matters while the output is on an external display; moves of windows other than the main one
    // are ignored.
    if (!main || window != main || !m_mode.isExternal())
        return;
    const std::optional<quint32> mainId = m_options.mainWindowScreenID();
    if (mainId && *mainId == m_mode.displayId)
        fallBackToFloating(mainWindowMovedToOutputScreen);
}

void PrompterWindowManager::setDesktopsBehavior(PrompterDesktopsBehavior behavior)
{
    // Stored even with no window open, so the next transitionToFloating() picks it up. An open
    // window is touched when its behavior differs, and the floating style is reapplied in floating
    // mode alone.
    m_options.preferences.setLastDesktopsBehavior(behavior);
    if (m_resource && m_resource->window->desktopsBehavior() != behavior) {
        m_resource->window->setDesktopsBehavior(behavior);
        if (m_mode.isFloating())
            m_resource->window->applyFloatingStyle(behavior);
    }
}

void PrompterWindowManager::setBodyPassthrough(bool enabled)
{
    // Stored before the poller is refreshed, because refreshPassthroughPoller() reads the
    // preference.
    m_options.preferences.setLastBodyPassthrough(enabled);
    if (m_resource)
        m_resource->window->setBodyPassthroughEnabled(enabled);
    refreshPassthroughPoller();
}

void PrompterWindowManager::refreshPassthroughPoller()
{
    // Follows the stored preference, not the window's flag.
    if (m_options.preferences.lastBodyPassthrough() && m_resource) {
        // A running poller is kept, so repeated calls neither restart its interval nor add a
        // second one.
        if (m_passthroughPoller)
            return;
        QPointer<PrompterWindowManager> self(this);
        m_passthroughPoller = m_options.timers->periodic(passthroughPollMs, [self] {
            if (self && self->m_resource)
                self->m_resource->window->applyPassthroughForCursor();
        });
        return;
    }
    m_passthroughPoller.reset();
}

QVariantMap PrompterWindowManager::outputStatus() const
{
    QVariantMap status{{QStringLiteral("mode"), m_mode.name()}};
    if (m_mode.isExternal())
        status.insert(QStringLiteral("screenId"), qint64(m_mode.displayId));
    return status;
}

// Adds the optional reason to the current mode and hands it to the bridge. When the bridge is
// gone, the status is dropped.
void PrompterWindowManager::publishStatus(const std::optional<QString> &reason)
{
    QVariantMap status = outputStatus();
    if (reason)
        status.insert(QStringLiteral("reason"), *reason);
    if (std::shared_ptr<PrompterWindowManagerBridging> bridge = m_options.bridge.lock())
        bridge->publishStatus(status);
}

// Liveness

void PrompterWindowManager::invalidateInFlightProbe()
{
    m_activeProbeToken.reset();
    if (m_probeTimeoutCancel) {
        // The handle is moved out and the member emptied before the call, so a cancel that leads
        // back here finds nothing to cancel twice.
        const std::function<void()> cancel = std::move(m_probeTimeoutCancel);
        m_probeTimeoutCancel = nullptr;
        cancel();
    }
}

// Starts one liveness check. It is skipped while another is in flight, so a slow output doesn't
// pile up probes.
void PrompterWindowManager::probe(const std::shared_ptr<PrompterOutputResource> &resource, quint64 generation)
{
    if (!resource || resource != m_resource || generation != m_resourceGeneration || m_mode.isClosed() ||
        m_activeProbeToken)
        return;
    const quint64 token = ++m_nextProbeToken;
    m_activeProbeToken = token;
    QPointer<PrompterWindowManager> self(this);
    std::weak_ptr<PrompterOutputResource> weakResource = resource;
    // The token and the timeout are in place before the bridge is asked, so an immediate answer is
    // recognised and can cancel the timeout. When the bridge is gone, the timeout still fires and
    // counts as a failure.
    m_probeTimeoutCancel =
        m_options.probeTimeoutScheduling(probeTimeoutSeconds, [self, weakResource, generation, token] {
            if (self)
                self->probeTimedOut(weakResource, generation, token);
        });
    if (std::shared_ptr<PrompterWindowManagerBridging> bridge = m_options.bridge.lock()) {
        bridge->probeOutput([self, weakResource, generation, token](bool answered) {
            if (self)
                self->probeAnswered(weakResource, generation, token, answered);
        });
    }
}

// An outcome counts when it belongs to the present resource, generation and token. An empty active
// token equals no number, so whichever of answer and timeout comes second is ignored.
bool PrompterWindowManager::isProbeCurrent(const std::shared_ptr<PrompterOutputResource> &resource, quint64 generation,
                                           quint64 token) const
{
    return resource && resource == m_resource && generation == m_resourceGeneration && !m_mode.isClosed() &&
           m_activeProbeToken == token;
}

void PrompterWindowManager::countProbeFailure()
{
    ++m_consecutiveProbeFailures;
    // One failure is tolerated. Two in a row publish outputUnresponsive, and a third stays quiet
    // because the flag is set. Fail, answer, fail counts 1, 0, 1 and publishes nothing.
    if (m_consecutiveProbeFailures > 1 && !m_isOutputUnresponsiveNotified) {
        m_isOutputUnresponsiveNotified = true;
        publishStatus(outputUnresponsive);
    }
}

void PrompterWindowManager::probeTimedOut(const std::weak_ptr<PrompterOutputResource> &resource, quint64 generation,
                                          quint64 token)
{
    if (!isProbeCurrent(resource.lock(), generation, token))
        return;
    // The timer has already fired, so its cancel handle is dropped without being called.
    m_probeTimeoutCancel = nullptr;
    m_activeProbeToken.reset();
    countProbeFailure();
}

void PrompterWindowManager::probeAnswered(const std::weak_ptr<PrompterOutputResource> &resource, quint64 generation,
                                          quint64 token, bool answered)
{
    if (!isProbeCurrent(resource.lock(), generation, token))
        return;
    if (m_probeTimeoutCancel) {
        const std::function<void()> cancel = std::move(m_probeTimeoutCancel);
        m_probeTimeoutCancel = nullptr;
        cancel();
    }
    m_activeProbeToken.reset();
    // A reply that reports no answer counts the same as a timeout.
    if (!answered)
        return countProbeFailure();
    m_consecutiveProbeFailures = 0;
    // Recovery is announced once, as a status without a reason, and only if the trouble had been
    // announced.
    if (m_isOutputUnresponsiveNotified) {
        m_isOutputUnresponsiveNotified = false;
        publishStatus();
    }
}

// Drag, move, resize and frame persistence

bool PrompterWindowManager::startUserWindowDrag()
{
    if (!m_mode.isFloating() || !m_resource)
        return false;
    const std::optional<QPointF> pressed = m_resource->window->takePendingMouseDownScreenPoint();
    if (!pressed)
        return false;
    // The distance from the window's corner to the pointer, kept for the whole drag; having a
    // value also marks a drag as running. Example: a press at (500, 300) on a window at (400, 250)
    // gives (100, 50), so a pointer at (620, 380) puts the corner at (520, 330).
    m_userDragGrabOffset = *pressed - m_resource->window->frame().topLeft();
    QPointer<PrompterWindowManager> self(this);
    m_options.userDragTicker->start([self] {
        if (self)
            self->dragTick();
    });
    return true;
}

void PrompterWindowManager::dragTick()
{
    if (!m_userDragGrabOffset)
        return;
    // The drag ends itself here: the button was released, the mode changed or the window is gone.
    if (!m_options.isUserDragButtonDown() || !m_mode.isFloating() || !m_resource) {
        stopUserWindowDrag();
        return;
    }
    const QPointF origin = m_options.userDragPointerLocation() - *m_userDragGrabOffset;
    const QRectF proposed(origin, m_resource->window->frame().size());
    // The display is chosen by the centre of the proposed frame, so the window crosses over in one
    // step. With two 1920 wide displays side by side, a 900 wide window proposed at x 1400 is held
    // at 1020, and at x 1500 it jumps to 1920.
    m_resource->window->setFrame(fit(proposed), false);
}

void PrompterWindowManager::stopUserWindowDrag()
{
    m_options.userDragTicker->stop();
    m_userDragGrabOffset.reset();
}

void PrompterWindowManager::moveFloatingBy(double dx, double dy)
{
    // Ignored during a user drag, because the next tick sets the position from the pointer and
    // would undo the step.
    if (m_userDragGrabOffset || !m_mode.isFloating() || !m_resource)
        return;
    // Positive dy moves down, as the output measures it.
    m_resource->window->setFrame(fit(m_resource->window->frame().translated(dx, dy)), false);
}

void PrompterWindowManager::resizeFloatingBy(double dx, double dy)
{
    if (!m_mode.isFloating() || !m_resource)
        return;
    const QRectF frame = m_resource->window->frame();
    // The top-left corner stays where it is.
    const QRectF resized(frame.topLeft(), QSizeF(std::max(PrompterWindowGeometry::minimumWidth, frame.width() + dx),
                                                 std::max(PrompterWindowGeometry::minimumHeight, frame.height() + dy)));
    // The minimum was applied above, so width 500 with dx -100 gives 480. fit() then caps the
    // frame at the display and moves it if it reaches past an edge.
    m_resource->window->setFrame(fit(resized), true);
}

void PrompterWindowManager::resetFloatingPosition()
{
    if (!m_mode.isFloating() || !m_resource)
        return;
    // The new frame isn't saved here; it reaches the preferences through the window's move and
    // resize reports, or when the output closes.
    m_resource->window->setFrame(
        PrompterWindowGeometry::defaultFloatingFrame(PrompterWindowGeometry::defaultOutputArea(floatingScreens())),
        true);
}

// Limits a size while the user is still resizing. Example: 300 x 2000 on a 1920 x 1080 visible
// frame becomes 480 x 1080. Outside floating mode, or with no display, the proposed size is
// returned as it is.
QSizeF PrompterWindowManager::windowWillResize(PrompterWindowControlling *window, const QSizeF &proposed)
{
    if (!m_mode.isFloating() || !window)
        return proposed;
    const std::optional<PrompterScreen> screen = screenForFloatingFrame(QRectF(window->frame().topLeft(), proposed));
    const QSizeF limit = screen ? screen->visibleFrame.size() : proposed;
    return QSizeF(std::min(limit.width(), std::max(PrompterWindowGeometry::minimumWidth, proposed.width())),
                  std::min(limit.height(), std::max(PrompterWindowGeometry::minimumHeight, proposed.height())));
}

void PrompterWindowManager::windowDidResize(PrompterWindowControlling *window)
{
    if (!m_isEnforcingMinimumFrameSize && m_mode.isFloating() && m_resource) {
        const QRectF frame = m_resource->window->frame();
        // Half a unit of tolerance lets rounding pass: a width of 479.6 is accepted, while 479.4
        // is corrected.
        if (frame.width() < PrompterWindowGeometry::minimumWidth - 0.5 ||
            frame.height() < PrompterWindowGeometry::minimumHeight - 0.5) {
            // setFrame() can report a resize in turn; the flag keeps that nested call from
            // correcting again.
            m_isEnforcingMinimumFrameSize = true;
            m_resource->window->setFrame(
                QRectF(frame.topLeft(), QSizeF(std::max(PrompterWindowGeometry::minimumWidth, frame.width()),
                                               std::max(PrompterWindowGeometry::minimumHeight, frame.height()))),
                true);
            m_isEnforcingMinimumFrameSize = false;
        }
    }
    persistFloatingFrameDebounced(window);
}

void PrompterWindowManager::windowDidMove(PrompterWindowControlling *window)
{
    persistFloatingFrameDebounced(window);
}

void PrompterWindowManager::persistFloatingFrameDebounced(PrompterWindowControlling *window)
{
    // Frames of an external or closing window are not saved, since they would overwrite the
    // floating place.
    if (m_isClosingProgrammatically || !m_mode.isFloating() || !m_resource || !ownsWindow(window))
        return;
    QPointer<PrompterWindowManager> self(this);
    m_options.framePersistenceDebouncer->schedule(framePersistenceDelaySeconds, [self] {
        // The state is checked again and the frame read when the delay ends, so the window's
        // latest place is stored rather than the one that set off the timer.
        if (self && self->m_mode.isFloating() && self->m_resource)
            self->persistFloatingFrameNow(self->m_resource->window->frame());
    });
}

void PrompterWindowManager::persistFloatingFrameNow(const QRectF &frame)
{
    m_options.preferences.setFloatingFrame(frame);
    // The display's id is stored beside the frame so that transitionToFloating() can find the same
    // display even after its coordinates have changed.
    const std::optional<PrompterScreen> screen = screenForFloatingFrame(frame);
    m_options.preferences.setLastFloatingDisplayID(screen ? std::optional<quint32>(screen->id) : std::nullopt);
    m_options.preferences.setLastDisplayName(screen ? std::optional<QString>(screen->name) : std::nullopt);
}
