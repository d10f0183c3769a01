/*
 * Turns pointer and wheel input into hook calls for holding, scrolling and long presses. A press
 * starts a long-press timer and a poll of the primary button; moving past the start distance drops
 * the timer and makes the press a drag. Each release, real or found by the poll, goes through
 * releasePointer. The manual-scroll hold is separate state that outlives the release, until
 * endHoldIfReadingMovedOn, endHold or dispose ends it.
 */
#include "output/OutputTextGestures.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/Timers.h"
#include "output/PrompterOutputStore.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace {
const QString kTeleprompterTag = QStringLiteral("Teleprompter");
constexpr int kPollIntervalMs = 1200;
constexpr int kPollMissLimit = 50;
constexpr int kLongPressMs = 500;
} // namespace

OutputTextGestures::OutputTextGestures(std::shared_ptr<TimerScheduler> timers,
                                       std::shared_ptr<PrompterOutputStore> store, Hooks hooks)
    : m_timers(std::move(timers)), m_store(std::move(store)), m_hooks(std::move(hooks))
{
}

OutputTextGestures::~OutputTextGestures()
{
    dispose();
}

void OutputTextGestures::dispose()
{
    // Expires the weak copies, so a button answer still under way does nothing when it arrives.
    // The periodic poll carries no such copy and stops with its timer.
    m_alive.reset();
    m_pointerUpPoll.reset();
    m_longPress.reset();
    m_syntheticCancel.reset();
    m_holding = false;
    m_disposed = true;
}

void OutputTextGestures::pointerDown(int pointer, const QPointF &position)
{
    m_dragPointer = pointer;
    m_hooks.pointerHeld(true);
    // Stopping first gives this press a fresh interval and miss count; startPointerUpPoll alone
    // would keep a running poll.
    stopPointerUpPoll();
    startPointerUpPoll();
    m_pressPosition = position;
    m_lastDragPosition = position;
    m_dragScrolling = false;
    std::weak_ptr<bool> alive = m_alive;
    m_longPress = m_timers->singleShot(kLongPressMs, [this, alive, position] {
        if (alive.expired())
            return;
        // Fired: done with it (a timer may be destroyed inside its own callback).
        m_longPress.reset();
        m_hooks.longPress(position);
    });
}

void OutputTextGestures::pointerMove(int pointer, const QPointF &position)
{
    if (m_dragPointer != pointer || !m_pressPosition)
        return;
    if (!m_dragScrolling) {
        // Until the drag starts, the last position stays at the press, so the first scroll covers
        // the whole way from there. With a start distance of 10, a move by (4, 5) measures 9 and
        // waits; (6, 5) measures 11 and drags.
        if ((position - *m_pressPosition).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        m_dragScrolling = true;
        m_longPress.reset();
    }
    // The drag follows the pointer on the unmirrored text.
    const double dy = m_hooks.unmirrored(position).y() - m_hooks.unmirrored(m_lastDragPosition).y();
    m_lastDragPosition = position;
    m_hooks.pointerHeld(true);
    if (m_dragPointer)
        startPointerUpPoll();
    beginManualScroll();
    m_hooks.scrollBy(dy);
}

void OutputTextGestures::pointerUp(int pointer)
{
    releasePointer(pointer, false);
}

void OutputTextGestures::wheel(double pixelDelta)
{
    beginManualScroll();
    m_hooks.scrollBy(pixelDelta);
}

void OutputTextGestures::releaseAnywhere()
{
    if (m_dragPointer)
        releasePointer(*m_dragPointer, false);
}

void OutputTextGestures::beginManualScroll()
{
    m_hooks.stopFollow();
    // Only the first scroll of a hold records where the reading stood; moving that mark with later
    // scrolls would keep putting off the hold's end. Without a frame the mark is index 0, not
    // listening.
    if (m_holding || m_disposed)
        return;
    m_holding = true;
    const auto &frame = m_store->frameState();
    m_holdLockedIndex = frame ? frame->lockedCharIndex : 0;
    m_holdWasListening = frame && frame->isListening;
}

bool OutputTextGestures::endHoldIfReadingMovedOn(const PrompterOutputFrameState &frame)
{
    // A hold begun at index 120 while not listening ends at 121, or at 120 once listening starts;
    // a step back to 90 keeps it.
    if (!m_holding || !(frame.lockedCharIndex > m_holdLockedIndex || (frame.isListening && !m_holdWasListening)))
        return false;
    m_holding = false;
    return true;
}

void OutputTextGestures::endHold()
{
    m_holding = false;
}

void OutputTextGestures::startPointerUpPoll()
{
    if (m_pointerUpPoll)
        return;
    m_pollMisses = 0;
    m_pointerUpPoll = m_timers->periodic(kPollIntervalMs, [this] { pollPointerUp(); });
}

void OutputTextGestures::stopPointerUpPoll()
{
    m_pointerUpPoll.reset();
    m_pollMisses = 0;
}

void OutputTextGestures::pollPointerUp()
{
    if (!m_dragPointer) {
        stopPointerUpPoll();
        return;
    }
    const int pointer = *m_dragPointer;
    std::weak_ptr<bool> alive = m_alive;
    whenFinished(m_store->queryPrimaryMouseButton(), [this, alive, pointer](QFuture<std::optional<bool>> done) {
        // The answer comes later, so it counts only while the pointer it was asked for is still
        // the tracked one.
        if (alive.expired() || m_dragPointer != pointer)
            return;
        std::optional<bool> down;
        if (!futureFailure(done))
            down = done.result();
        // A failed query and an empty answer are both misses. An answer of "still down" leaves the
        // count alone, so misses add up over the press: 50 in a row at 1.2 s take about a minute.
        if (!down) {
            if (++m_pollMisses >= kPollMissLimit)
                releasePointer(pointer, true);
        } else if (!*down) {
            releasePointer(pointer, true);
        }
    });
}

void OutputTextGestures::releasePointer(int pointer, bool synthetic)
{
    if (!m_dragPointer)
        return;
    // Cleared before the hook runs, so a second release of the same press returns early and
    // pointerHeld(false) isn't sent twice.
    m_dragPointer.reset();
    stopPointerUpPoll();
    m_hooks.pointerHeld(false);
    if (!synthetic) {
        cancelPointerGestures();
        return;
    }
    logDebug(QStringLiteral("🔧 [输入] 抬起丢失，补发 cancel 释放拖动 pointer=") + QString::number(pointer),
             kTeleprompterTag);
    std::weak_ptr<bool> alive = m_alive;
    // The synthetic cancel ends the press, the drag and the long press the lost release left open.
    m_syntheticCancel = m_timers->singleShot(0, [this, alive] {
        if (!alive.expired())
            cancelPointerGestures();
    });
}

void OutputTextGestures::cancelPointerGestures()
{
    m_longPress.reset();
    m_pressPosition.reset();
    m_dragScrolling = false;
}
