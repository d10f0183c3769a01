#pragma once
// The reader's hand on the output window's text (positions in the viewport, as on screen). A
// pointer down holds the follow engine. A drag beyond the start distance scrolls the unmirrored
// text with the pointer and a wheel turn scrolls it too; both hold the follow until the reading
// moves on (a later locked index, or listening that starts). A press kept still for 500 ms is a
// long press. A release lost outside the window is found by asking the host for the primary
// button every 1.2 s; 50 polls without an answer count as a release.
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class PrompterOutputStore;
class Timer;
class TimerScheduler;
struct PrompterOutputFrameState;

class OutputTextGestures
{
public:
    struct Hooks {
        // A pointer is down on the text (the follow engine holds) or no longer.
        std::function<void(bool down)> pointerHeld;
        // A hand scroll begins: the follow's glide stops where it is.
        std::function<void()> stopFollow;
        // The hand moved the text by dy (positive: down, towards its start).
        std::function<void(double dy)> scrollBy;
        // A viewport point in the unmirrored text view.
        std::function<QPointF(const QPointF &)> unmirrored;
        std::function<void(const QPointF &)> longPress;
    };

    OutputTextGestures(std::shared_ptr<TimerScheduler> timers, std::shared_ptr<PrompterOutputStore> store, Hooks hooks);
    ~OutputTextGestures();

    void pointerDown(int pointer, const QPointF &position);
    void pointerMove(int pointer, const QPointF &position);
    void pointerUp(int pointer);
    void wheel(double pixelDelta);
    // A release anywhere in the engine ends the press on the text.
    void releaseAnywhere();

    std::optional<int> dragPointer() const { return m_dragPointer; }
    int pollMisses() const { return m_pollMisses; }

    bool isHolding() const { return m_holding; }
    // Ends the hold when the frame's reading moved on from where the hold began; true when it did.
    bool endHoldIfReadingMovedOn(const PrompterOutputFrameState &frame);
    void endHold();
    // No timer, poll or hold after it.
    void dispose();

private:
    void beginManualScroll();
    void startPointerUpPoll();
    void stopPointerUpPoll();
    void pollPointerUp();
    void releasePointer(int pointer, bool synthetic);
    void cancelPointerGestures();

    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<PrompterOutputStore> m_store;
    Hooks m_hooks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::optional<int> m_dragPointer;
    std::unique_ptr<Timer> m_pointerUpPoll;
    int m_pollMisses = 0;
    std::unique_ptr<Timer> m_longPress;
    std::unique_ptr<Timer> m_syntheticCancel;
    std::optional<QPointF> m_pressPosition;
    QPointF m_lastDragPosition;
    bool m_dragScrolling = false;

    bool m_holding = false;
    bool m_disposed = false;
    qint64 m_holdLockedIndex = 0;
    bool m_holdWasListening = false;
};
