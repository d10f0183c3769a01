/*
 * Shows the output content in a frameless window that is set up either as a floating panel or to
 * fill a display. Both set-ups place the window on its screen, set flags and desktop hints, size
 * it, start the observers and then show it. Visibility changes, activation and left presses all
 * end in lifecycleVisibilityHandler, and closing, moving and resizing are passed to the delegate.
 * Much of the state lives in the native window, so methods that need it first force its creation
 * with winId(). The content widget is borrowed, not owned.
 */
#include "host/PrompterPanel.h"

#include "host/PrompterGlobalPointer.h"
#include "host/WindowDesktops.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr Qt::WindowFlags panelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
} // namespace

PrompterPanel::PrompterPanel(Services services)
    : QWidget(nullptr, panelFlags | Qt::WindowStaysOnTopHint), m_services([&services] {
          if (!services.timers)
              services.timers = std::make_shared<QtTimerScheduler>();
          if (!services.clock)
              services.clock = &appClock();
          if (!services.cursorPosition)
              services.cursorPosition = globalPointerPosition;
          if (!services.isLeftButtonDown)
              services.isLeftButtonDown = isPrimaryPointerButtonDown;
          return services;
      }()),
      m_pendingMouseDown(*m_services.clock, m_services.isLeftButtonDown)
{
    setObjectName(QStringLiteral("OratellePrompterOutput"));
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(initialSize);
}

PrompterPanel::~PrompterPanel()
{
    // Going away is no visibility change the engine hears of.
    lifecycleVisibilityHandler = nullptr;
    // QWidget's destructor destroys the window, which reports a last visibility change: this
    // panel is no longer one by then.
    if (QWindow *window = windowHandle()) {
        window->removeEventFilter(this);
        disconnect(window, nullptr, this, nullptr);
    }
    m_rechecks.clear();
    if (m_cachesMouseDowns)
        qApp->removeEventFilter(this);
    // Without this, QWidget's destructor would delete the content as a child, and its owner would
    // later delete it again.
    if (m_content)
        m_content->setParent(nullptr);
}

void PrompterPanel::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    // The old content is hidden and released, not deleted; that is left to whoever passed it in.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
    }
    m_content = content;
    if (content) {
        content->setMouseTracking(true);
        layout()->addWidget(content);
        content->show();
    }
}

void PrompterPanel::setWindowFlagsKeepingShown(Qt::WindowFlags flags)
{
    // QWidget::setWindowFlags() hides a shown widget, so once a native window exists its flags are
    // changed directly. The input-transparent bit is carried over, or a change of style would end
    // a passthrough in force.
    if (windowHandle())
        windowHandle()->setFlags(flags | (windowHandle()->flags() & Qt::WindowTransparentForInput));
    else
        setWindowFlags(flags);
}

void PrompterPanel::setFrame(const QRectF &frame, bool display)
{
    // toAlignedRect() rounds outwards: x 10.5 with width 100 becomes x 10 with width 101, so the
    // whole frame stays covered.
    setGeometry(frame.toAlignedRect());
    if (display)
        update();
}

void PrompterPanel::moveToScreen(const std::optional<PrompterScreen> &display)
{
    if (!windowHandle())
        winId();
    QScreen *target = display ? display->screen.data() : nullptr;
    QScreen *current = windowHandle()->screen();
    // Without a known target screen the window stays on the screen it has.
    if (!target || target == current)
        return;
    // Another X screen has a native window of its own: Qt makes a new one there and leaves it
    // unmapped, while the widget still counts itself shown. Hidden first, the caller's show()
    // maps the new window; the hints that follow go to it.
    if (isVisible() && current && !current->virtualSiblings().contains(target))
        hide();
    windowHandle()->setScreen(target);
}

void PrompterPanel::applyFloatingStyle(PrompterDesktopsBehavior behavior)
{
    setWindowFlagsKeepingShown(panelFlags | Qt::WindowStaysOnTopHint);
    if (!windowHandle())
        winId();
    // Every behaviour floats above other windows; the window system knows no level above
    // full-screen windows that a client could ask for.
    applyWindowDesktops(
        windowHandle(),
        behavior == PrompterDesktopsBehavior::currentDesktop ? WindowDesktops::current : WindowDesktops::all, true);
    m_desktopsBehavior = behavior;
    m_floatingStyle = true;
}

void PrompterPanel::configureFloating(const QRectF &frame, const std::optional<PrompterScreen> &display)
{
    // The screen comes first, since the flags and desktop hints that follow must reach the window
    // on that screen.
    moveToScreen(display);
    applyFloatingStyle(m_desktopsBehavior);
    // A frame that is too small grows to the right and downwards; its top left corner stays.
    const QSizeF size(std::max<qreal>(minimumFloatingSize.width(), frame.width()),
                      std::max<qreal>(minimumFloatingSize.height(), frame.height()));
    setMinimumSize(minimumFloatingSize);
    setFrame(QRectF(frame.topLeft(), size), true);
    // Started before show(), so the first exposure is already observed. These three take effect
    // once per panel, and later calls return early.
    startLifecycleVisibilityAssertion();
    startMouseDownCaching();
    startLifecycleReassertOnInteraction();
    applyPassthroughForCursor();
    // Undoes what configureExternal may have set, so the panel can take the focus.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    show();
    raise();
    activateWindow();
}

void PrompterPanel::configureExternal(const PrompterScreen &display)
{
    moveToScreen(display);
    // Cleared before the frame is set, so that resizeEvent does not hold the full-screen size to
    // the limits of a floating window.
    m_floatingStyle = false;
    setWindowFlagsKeepingShown(panelFlags);
    applyWindowDesktops(windowHandle(), WindowDesktops::current, false);
    m_desktopsBehavior = PrompterDesktopsBehavior::currentDesktop;
    // Lifts the minimum left by configureFloating, which could otherwise keep the window from
    // taking the display's exact size.
    setMinimumSize(0, 0);
    setFrame(display.frame, true);
    startLifecycleVisibilityAssertion();
    applyPassthroughForCursor();
    // In front without taking the focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
}

bool PrompterPanel::ignoresMouseEvents() const
{
    return windowHandle() && windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
}

void PrompterPanel::setBodyPassthroughEnabled(bool enabled)
{
    m_bodyPassthroughEnabled = enabled;
    applyPassthroughForCursor();
}

void PrompterPanel::applyPassthroughForCursor()
{
    bool ignore = false;
    if (m_bodyPassthroughEnabled) {
        const QPointF cursor = m_services.cursorPosition();
        const QRectF r = frame();
        const QRectF topBand(r.left(), r.top(), r.width(), controlBandHeight);
        const QRectF bottomBand(r.left(), r.bottom() - controlBandHeight, r.width(), controlBandHeight);
        // The flag covers the whole window, so it is chosen from where the cursor is now and must
        // be worked out again as the cursor moves. If the bands were 40 high, a frame from y 100
        // to 400 would take the mouse at y 100 to 140 and 360 to 400, and let it through at y 250.
        ignore = !topBand.contains(cursor) && !bottomBand.contains(cursor);
    } else if (!ignoresMouseEvents()) {
        // Passthrough is off and the window already takes input, so no native window is created
        // for nothing. If the window still ignores input, ignore stays false and the flag is
        // cleared below.
        return;
    }
    if (!windowHandle())
        winId();
    if (ignoresMouseEvents() != ignore)
        windowHandle()->setFlag(Qt::WindowTransparentForInput, ignore);
}

bool PrompterPanel::isVisibleOnScreen() const
{
    const QWindow *window = windowHandle();
    // isVisible() tells merely that the widget was shown, so the exposure and the state of the
    // native window are asked as well.
    return window && isVisible() && window->isExposed() && window->visibility() != QWindow::Minimized &&
           window->visibility() != QWindow::Hidden;
}

void PrompterPanel::startLifecycleVisibilityAssertion()
{
    if (m_observesVisibility)
        return;
    m_observesVisibility = true;
    if (!windowHandle())
        winId();
    windowHandle()->installEventFilter(this);
    connect(windowHandle(), &QWindow::visibilityChanged, this, [this] { visibilityMayHaveChanged(); });
}

void PrompterPanel::visibilityMayHaveChanged()
{
    // Only changes count, as the window system reports them.
    const bool visible = isVisibleOnScreen();
    // An expose event and visibilityChanged can stem from the same change; the second report stops
    // here.
    if (m_lastVisible == visible)
        return;
    m_lastVisible = visible;
    assertLifecycleForCurrentVisibility();
}

void PrompterPanel::assertLifecycleForCurrentVisibility()
{
    if (!lifecycleVisibilityHandler)
        return;
    if (!isVisibleOnScreen()) {
        lifecycleVisibilityHandler(false);
        return;
    }
    lifecycleVisibilityHandler(true);
    // Finished timers are dropped first, or the list would grow with each assertion.
    m_rechecks.remove_if([](const std::unique_ptr<Timer> &timer) { return !timer->isActive(); });
    const QPointer<PrompterPanel> self(this);
    // The visible state is repeated after each delay, provided the panel still exists and is still
    // visible. The repeats do not report hidden; that comes from a visibility change.
    for (const int delay : lifecycleRecheckMs) {
        m_rechecks.push_back(m_services.timers->singleShot(delay, [self] {
            if (self && self->lifecycleVisibilityHandler && self->isVisibleOnScreen())
                self->lifecycleVisibilityHandler(true);
        }));
    }
}

void PrompterPanel::startMouseDownCaching()
{
    if (m_cachesMouseDowns)
        return;
    m_cachesMouseDowns = true;
    // Presses go to the content widget rather than to the panel, so they are watched on the whole
    // application and sorted by window in eventFilter.
    qApp->installEventFilter(this);
}

void PrompterPanel::startLifecycleReassertOnInteraction()
{
    if (m_observesActivation)
        return;
    m_observesActivation = true;
    if (!windowHandle())
        winId();
    connect(windowHandle(), &QWindow::activeChanged, this, [this] {
        if (windowHandle()->isActive() && lifecycleVisibilityHandler && isVisibleOnScreen())
            lifecycleVisibilityHandler(true);
    });
}

bool PrompterPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Once presses are watched too, this filter sits on both the window and the application, so
    // one expose can arrive twice. visibilityMayHaveChanged drops the repeat.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // After the window has handled it, so its exposure is current.
        QMetaObject::invokeMethod(this, &PrompterPanel::visibilityMayHaveChanged, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The application's filter also sees presses in other windows, such as the main one; those
        // must not count as a press on the panel.
        if (mouse->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->window() == this) {
            m_pendingMouseDown.record(mouse->globalPosition());
            if (lifecycleVisibilityHandler && isVisibleOnScreen())
                lifecycleVisibilityHandler(true);
        }
    }
    return false; // the press is delivered as usual
}

void PrompterPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The base class runs first because a refused close leaves the window open, and the delegate
    // must not hear of one then.
    if (event->isAccepted() && m_delegate)
        m_delegate->windowWillClose(this);
}

void PrompterPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_delegate)
        m_delegate->windowDidMove(this);
}

void PrompterPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_delegate)
        return;
    // The window manager resizes a floating window without asking first: a size the manager
    // would not have allowed is put back to the one it allows.
    if (m_floatingStyle) {
        const QSize allowed = m_delegate->windowWillResize(this, QSizeF(event->size())).toSize();
        if (allowed != event->size()) {
            // Once the window system's change is through: a resize from inside its report is lost.
            QMetaObject::invokeMethod(
                this,
                [this, allowed] {
                    // The panel may have been switched to an external display since this was
                    // queued, and the floating size must not be applied there.
                    if (m_floatingStyle)
                        resize(allowed);
                },
                Qt::QueuedConnection);
            // The refused size is not reported. The correcting resize brings an event of its own,
            // which reaches windowDidResize once its size is allowed.
            return;
        }
    }
    m_delegate->windowDidResize(this);
}
