#pragma once
// The output window's reading view: the accepted frame's script laid out and highlighted, kept
// on the reading anchor by its own scroll follow, mirrored when the glass needs it, scrolled by
// hand (which holds the follow until the reading moves on), a long press syncing the reading
// position, and the window controls over it (top bar, control bar, resize handle, banner,
// keyboard shortcuts). It reads the store and sends everything through it.
#include "output/OutputActionCoalescer.h"
#include "output/OutputTextContent.h"
#include "output/PrompterOutputRecords.h"
#include "output/ui/OutputControlBar.h"
#include "teleprompter/PrompterLayoutGeometry.h"
#include "teleprompter/ScrollController.h"

#include <QAccessible>
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class Clock;
class FloatingResizeHandle;
class LinearAnimation;
class OutputControlBar;
class OutputTopBar;
class OutputUnresponsiveBanner;
class PrompterOutputStore;
class QGraphicsOpacityEffect;
class ScrollFollowEngine;
class Timer;
class TimerScheduler;
class UiEngine;

// The manual-scroll hold of the follow; setting it does nothing once disposed.
struct ScrollHoldState {
    bool holding = false;
    bool disposed = false;
    void setHolding(bool value)
    {
        if (!disposed)
            holding = value;
    }
};

// At most one action per frame, the latest handed to it, run after the frame.
class PostFrameSlot
{
public:
    explicit PostFrameSlot(FrameScheduler &frames) : m_frames(frames) {}
    void schedule(std::function<void()> step);
    void dispose();
    bool isScheduled() const { return m_scheduled; }

private:
    FrameScheduler &m_frames;
    std::function<void()> m_pending;
    bool m_scheduled = false;
    std::shared_ptr<bool> m_disposed = std::make_shared<bool>(false);
};

class PrompterOutputView : public QWidget, public QAccessible::ActivationObserver
{
    Q_OBJECT
public:
    PrompterOutputView(UiEngine &engine, std::shared_ptr<PrompterOutputStore> store, int controlsAutoHideDelayMs = 3000,
                       QWidget *parent = nullptr);
    ~PrompterOutputView() override;

    // Controls (visibility, window moves and resizes).
    bool controlsVisible() const;
    bool controlsMustStayVisible() const;
    bool controlsShown() const { return m_controlsShown; }
    void showOutputControls();
    void scheduleControlsAutoHide();
    void moveOutputWindowBy(const QPointF &offset);
    void resizeOutputWindowBy(const QPointF &offset);
    // Runs a command or window call: platform and missing-handler errors are dropped silently,
    // others reported; the view goes on.
    QFuture<void> dispatchOutputAction(std::function<QFuture<void>()> action);

    // What tests and benchmarks look at.
    const OutputTextContent &content() const { return m_content; }
    const PrompterLayoutGeometry &geometry() const { return m_geometry; }
    double textLeft() const;
    double scrollOffset() const;
    double maxScrollExtent() const;
    ScrollFollowEngine &followEngine() { return *m_followEngine; }
    bool isHolding() const { return m_hold.holding; }
    std::optional<int> dragPointer() const { return m_dragPointer; }
    int pollMisses() const { return m_pollMisses; }
    int followRequests() const { return m_followRequests; }
    bool isFloating() const;
    QColor surfaceColor() const;
    QWidget *textViewport() const { return m_viewport; }
    QWidget *loadingPlaceholder() const { return m_loading; }
    QWidget *controlsLayer() const { return m_controls; }
    OutputTopBar *topBar() const { return m_topBar; }
    OutputControlBar *controlBar() const { return m_controlBar; }
    FloatingResizeHandle *resizeHandle() const { return m_resizeHandle; }
    OutputUnresponsiveBanner *banner() const { return m_banner; }
    QPointF movedTotal() const { return m_movedTotal; }
    // The viewport's point (as on screen, mirrored) in the unmirrored text view.
    QPointF unmirrored(const QPointF &viewportPoint) const;
    // Builds for the current frame and size at once (the view also does on every change).
    void rebuild();

    // The pointer handling of the text, as the viewport's events drive it (positions in
    // viewport coordinates, as on screen).
    void textPointerDown(int pointer, const QPointF &position);
    void textPointerMove(int pointer, const QPointF &position);
    void textPointerUp(int pointer);
    void textWheel(double pixelDelta);
    void longPressAt(const QPointF &position);

    void accessibilityActiveChanged(bool active) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OutputTextViewport;
    void onStoreChanged();
    void arrangeOverlay();
    void paintText(QPainter &painter);
    void updateControls();
    void setControlsShown(bool shown);
    void applyControlsOpacity();
    void requestFollow(const PrompterOutputFrameState &frame);
    void followStep(PrompterLayoutGeometry geometry, PrompterOutputFrameState frame);
    void beginManualScroll();
    void setScrollEngineDragging(bool dragging);
    void startPointerUpPoll();
    void stopPointerUpPoll();
    void pollPointerUp();
    void releasePointer(int pointer, bool synthetic);
    void cancelPointerGestures();
    void prepareDrag();
    void endDrag();
    void sendCommand(const QString &name);
    QFuture<void> dispatchMove(QPointF offset, bool resize);
    bool isInside(QObject *object) const;

    UiEngine &m_engine;
    std::shared_ptr<PrompterOutputStore> m_store;
    int m_autoHideDelayMs;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    ScrollController m_scrollController;
    std::unique_ptr<PlainScrollPosition> m_position;
    std::unique_ptr<ScrollFollowEngine> m_followEngine;
    OutputTextContent m_content;
    PrompterLayoutGeometry m_geometry;
    PrompterTextStyle m_style;
    ScrollHoldState m_hold;
    qint64 m_holdLockedIndex = 0;
    bool m_holdWasListening = false;
    std::unique_ptr<PostFrameSlot> m_followSlot;
    std::optional<size_t> m_lastFollowSignature;
    std::optional<PrompterOutputFrameState> m_lastSeenFrame;
    int m_followRequests = 0;

    std::optional<int> m_dragPointer;
    std::unique_ptr<Timer> m_pointerUpPoll;
    int m_pollMisses = 0;
    std::unique_ptr<Timer> m_longPress;
    std::optional<QPointF> m_pressPosition;
    QPointF m_lastDragPosition;
    bool m_dragScrolling = false;

    bool m_controlsShown = false;
    bool m_focusInControls = false;
    std::unique_ptr<Timer> m_autoHideTimer;
    std::unique_ptr<LinearAnimation> m_fade;
    double m_fadeFrom = 0;
    double m_controlsOpacity = 0;
    bool m_semanticsActive = false;

    std::unique_ptr<OutputActionCoalescer> m_moveCoalescer;
    std::unique_ptr<OutputActionCoalescer> m_resizeCoalescer;
    std::unique_ptr<OutputActionStats> m_moveStats;
    std::unique_ptr<OutputActionStats> m_resizeStats;
    QPointF m_movedTotal;
    QPointF m_movedAccounted;

    QWidget *m_hoverRegion = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_viewport = nullptr;
    QWidget *m_richText = nullptr;
    QWidget *m_controls = nullptr;
    QGraphicsOpacityEffect *m_controlsEffect = nullptr;
    OutputTopBar *m_topBar = nullptr;
    OutputControlBar *m_controlBar = nullptr;
    QWidget *m_resizeContainer = nullptr;
    FloatingResizeHandle *m_resizeHandle = nullptr;
    OutputUnresponsiveBanner *m_banner = nullptr;
    QWidget *m_topZone = nullptr;
    QWidget *m_bottomZone = nullptr;
    int m_modeListener = 0;
    QMetaObject::Connection m_focusConnection;
    struct ControlsKey {
        QString title;
        bool bodyPassthrough = false;
        OutputControlBarState bar;
        friend bool operator==(const ControlsKey &, const ControlsKey &) = default;
    };
    std::optional<ControlsKey> m_controlsKey;
    int m_arrangedLanguage = 0;
    std::optional<std::tuple<QSize, std::optional<ControlsKey>, int>> m_overlayKey;
};
