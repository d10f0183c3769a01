// The script view's hands-on side: pointer and wheel input as scroll notifications, drag
// confirmation, the scroll bar while the view scrolls, and long-press sync. The reports of what
// the reader can see are the ScriptViewportReporter's.
#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/SentenceBoundaries.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

// ---- pointer ----

void ScriptViewModel::onPointerDown(const QPointF &position)
{
    m_pointer->press(position);
    // A new touch withdraws the pending report and the focus deferral, so neither acts under the
    // reader's finger.
    m_reporter->cancelDeferredReport();
    clearFocusDeferral();
}

void ScriptViewModel::onPointerMove(const QPointF &position)
{
    m_pointer->move(position);
}

bool ScriptViewModel::onPointerUp()
{
    // m_dragging is passed in but not cleared here: a confirmed drag outlasts the release.
    const ScriptViewPointer::Release release = m_pointer->release(m_dragging);
    if (!release.wasActive)
        return false;
    // Without a confirmed drag the user-scrolling flag is lifted at once. After one it stays set,
    // and a deferred report is scheduled if there is a layout to report on.
    if (!m_dragging) {
        if (ScrollFollowController *scroll = m_followScroll->controller())
            scroll->setUserScrolling(false);
    } else if (m_layout->snapshot()) {
        m_reporter->scheduleDeferredReport();
    }
    return release.tap;
}

// ---- wheel and thumb as scroll notifications ----

void ScriptViewModel::onWheel(Qt::ScrollPhase phase, double deltaPixels, const QPointF &position)
{
    m_scrollInput->onWheel(phase, deltaPixels, position);
}

void ScriptViewModel::onThumbDrag(double offset, bool finished)
{
    m_scrollInput->onThumbDrag(offset, finished);
}

void ScriptViewModel::onScrollNotification(const ScrollNotification &notification)
{
    if (m_disposed)
        return;
    ScrollFollowController *scroll = m_followScroll->controller();
    // The follow controller gets the notification before the drag state below changes.
    if (scroll)
        scroll->onFollowScrollNotification(notification);
    // Drag details prove a drag by themselves; otherwise the pointer must be both down and moved,
    // so a finger resting on a view that scrolls by itself does not count.
    const bool userDriven = notification.dragDetails.has_value() || (m_pointer->isDown() && m_pointer->hasMoved());
    using Kind = ScrollNotification::Kind;
    if (notification.kind == Kind::start || notification.kind == Kind::update) {
        if (userDriven) {
            confirmUserDrag();
            m_reporter->markUserScrolled();
            m_reporter->scheduleDeferredReport();
        } else if (m_dragging || m_reporter->hasUserScrolled()) {
            // Movement that goes on after the reader's own, with no drag behind it now: the
            // deferred report is cancelled and scheduled anew, so it counts from the latest
            // movement.
            m_reporter->cancelDeferredReport();
            if (m_dragging && scroll)
                scroll->setUserScrolling(true);
            m_reporter->scheduleDeferredReport();
        } else if (notification.kind == Kind::update && !m_pointer->isDown()) {
            // Scrolling the reader had no part in takes the ordinary report, and only on updates,
            // since a start has not moved anything yet.
            m_reporter->scheduleReport();
        }
        if (!m_scrollbarActive) {
            m_scrollbarActive = true;
            repaint();
        }
        return;
    }
    // End.
    if (!m_pointer->isDown()) {
        if (m_dragging || m_reporter->hasUserScrolled())
            m_reporter->scheduleDeferredReport();
    } else {
        // The scroll ended with the pointer still down, so the reader may go on: no report yet,
        // and a confirmed drag keeps its user-scrolling flag.
        m_reporter->cancelDeferredReport();
        if (m_dragging && scroll)
            scroll->setUserScrolling(true);
    }
    std::weak_ptr<Alive> alive = m_alive;
    m_scrollbarTimer = m_timers->singleShot(scrollbarActivityMs, [this, alive] {
        // alive is tested before any member is read. While the chrome is visible the bar is left
        // active.
        if (alive.expired() || m_inputs.chromeVisible)
            return;
        m_scrollbarActive = false;
        repaint();
    });
}

// Called for each user-driven start or update. The first call makes the change to dragging; later
// ones only renew the user-scrolling flag and withdraw what is pending.
void ScriptViewModel::confirmUserDrag()
{
    m_reporter->cancelDeferredReport();
    clearFocusDeferral();
    ScrollFollowController *scroll = m_followScroll->controller();
    if (m_dragging) {
        if (scroll)
            scroll->setUserScrolling(true);
        return;
    }
    if (m_catchUp->isRunning() && m_catchUp->target()) {
        // Reading the result of interrupt() relies on the target() test above. The target is
        // staged, not shown, so the highlight does not run on during the drag.
        const VisualFocusState target = *m_catchUp->interrupt();
        m_stagedFocus = target;
        m_stagedSource = VisualFocusUpdateSource::speechAdvance;
        m_stagedRevision = get(visualFocusRevisionProvider);
        debugLine(QStringLiteral("[追赶游标] 确认拖动，暂停追赶并暂存目标 target=%1").arg(target.partialEndIndex));
    }
    m_dragging = true;
    if (scroll)
        scroll->setUserScrolling(true);
    if (const std::shared_ptr<VoiceFollowController> follow = voiceFollow())
        follow->setUserDragging(true);
}

// ---- long press ----

void ScriptViewModel::onScriptLongPress(const QPointF &position)
{
    // A press that moved, a confirmed drag or a running deferral means the touch was not meant as
    // a sync.
    if (m_pointer->hasMoved() || m_dragging || m_deferring) {
        debugLine(QStringLiteral("[长按同步] 忽略 moved=%1 dragging=%2 deferring=%3")
                      .arg(boolText(m_pointer->hasMoved()), boolText(m_dragging), boolText(m_deferring)));
        return;
    }
    longPressSync(position);
}

void ScriptViewModel::longPressSync(const QPointF &position)
{
    // Older reports, deferrals, catch-up and staged focus are cleared before the hit test, so none
    // of them can overwrite the new position. They stay cleared even when no character is found.
    m_reporter->cancelDeferredReport();
    clearFocusDeferral();
    stopCatchUpCursor(QStringLiteral("long_press_sync"));
    clearStagedFocus();
    m_dragging = false;
    if (ScrollFollowController *scroll = m_followScroll->controller())
        scroll->setUserScrolling(false);
    QString hit = QStringLiteral("rendered");
    std::optional<qint64> character = hitTestRenderedChar(position);
    if (!character) {
        hit = QStringLiteral("synthetic");
        character = estimateCharAtPoint(position);
    }
    if (!character)
        return;
    // The sync gets two positions: the sentence start to read from, and the character actually
    // pressed.
    const qint64 target = sentenceStartBefore(m_layout->content().rawText, *character);
    if (const std::shared_ptr<VoiceFollowController> follow = voiceFollow())
        follow->syncToCharIndex(target, *character);
    // Read after the sync, so the view shows the focus as the sync left it.
    const VisualFocusState focus = get(visualFocusProvider);
    showFocus(focus);
    debugLine(QStringLiteral("[长按同步] char=%1 hit=%2 renderedLocked=%3 renderedPartial=%4 pointerActive=%5")
                  .arg(*character)
                  .arg(hit)
                  .arg(focus.lockedCharIndex)
                  .arg(focus.partialEndIndex)
                  .arg(boolText(m_pointer->isDown())));
}
