// The script view's hands-on side: pointer and wheel input as scroll notifications, drag
// confirmation, the debounced manual viewport report, long-press sync, and the after-frame
// viewport report that tells the follow controller what the reader can see.
#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/SentenceBoundaries.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

#include <QElapsedTimer>
#include <algorithm>

// ---- pointer ----

void ScriptViewModel::onPointerDown(const QPointF &position)
{
    m_pointer->press(position);
    cancelDeferredViewportReport();
    clearFocusDeferral();
}

void ScriptViewModel::onPointerMove(const QPointF &position)
{
    m_pointer->move(position);
}

bool ScriptViewModel::onPointerUp()
{
    const ScriptViewPointer::Release release = m_pointer->release(m_dragging);
    if (!release.wasActive)
        return false;
    if (!m_dragging) {
        if (m_followController)
            m_followController->setUserScrolling(false);
    } else if (m_layout->snapshot()) {
        scheduleDeferredViewportReport();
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
    if (m_followController)
        m_followController->onFollowScrollNotification(notification);
    const bool userDriven = notification.dragDetails.has_value() || (m_pointer->isDown() && m_pointer->hasMoved());
    using Kind = ScrollNotification::Kind;
    if (notification.kind == Kind::start || notification.kind == Kind::update) {
        if (userDriven) {
            confirmUserDrag();
            m_userScrolled = true;
            scheduleDeferredViewportReport();
        } else if (m_dragging || m_userScrolled) {
            cancelDeferredViewportReport();
            if (m_dragging && m_followController)
                m_followController->setUserScrolling(true);
            scheduleDeferredViewportReport();
        } else if (notification.kind == Kind::update && !m_pointer->isDown()) {
            scheduleViewportReport();
        }
        if (!m_scrollbarActive) {
            m_scrollbarActive = true;
            if (m_repaint)
                m_repaint();
        }
        return;
    }
    // End.
    if (!m_pointer->isDown()) {
        if (m_dragging || m_userScrolled)
            scheduleDeferredViewportReport();
    } else {
        cancelDeferredViewportReport();
        if (m_dragging && m_followController)
            m_followController->setUserScrolling(true);
    }
    std::weak_ptr<Alive> alive = m_alive;
    m_scrollbarTimer = m_timers->singleShot(scrollbarActivityMs, [this, alive] {
        if (alive.expired() || m_inputs.chromeVisible)
            return;
        m_scrollbarActive = false;
        if (m_repaint)
            m_repaint();
    });
}

void ScriptViewModel::confirmUserDrag()
{
    cancelDeferredViewportReport();
    clearFocusDeferral();
    if (m_dragging) {
        if (m_followController)
            m_followController->setUserScrolling(true);
        return;
    }
    if (m_catchUp->isRunning() && m_catchUp->target()) {
        const VisualFocusState target = *m_catchUp->interrupt();
        m_stagedFocus = target;
        m_stagedSource = VisualFocusUpdateSource::speechAdvance;
        m_stagedRevision = get(visualFocusRevisionProvider);
        debugLine(QStringLiteral("[追赶游标] 确认拖动，暂停追赶并暂存目标 target=%1").arg(target.partialEndIndex));
    }
    m_dragging = true;
    if (!m_dragStartMicros)
        m_dragStartMicros = nowMicros();
    if (m_followController)
        m_followController->setUserScrolling(true);
    if (VoiceFollowController *controller = followControllerService())
        controller->setUserDragging(true);
}

// ---- deferred (manual) report ----

void ScriptViewModel::scheduleDeferredViewportReport()
{
    m_deferredReportTimer.reset();
    std::weak_ptr<Alive> alive = m_alive;
    m_deferredReportTimer = m_timers->singleShot(deferredReportMs, [this, alive] {
        if (!alive.expired())
            onDeferredViewportReport();
    });
}

void ScriptViewModel::cancelDeferredViewportReport()
{
    m_deferredReportTimer.reset();
}

void ScriptViewModel::onDeferredViewportReport()
{
    if (!mounted())
        return;
    if (m_position->isFlingActive()) {
        scheduleDeferredViewportReport();
        return;
    }
    finishUserScroll();
}

void ScriptViewModel::finishUserScroll()
{
    m_deferredReportTimer.reset();
    m_dragStartMicros.reset();
    onDragEnd();
    if (m_userScrolled) {
        m_userScrolled = false;
        reportManualViewport();
    } else {
        scheduleViewportReport();
    }
}

void ScriptViewModel::reportManualViewport()
{
    const std::optional<ViewportCharRange> range = measureViewportRange();
    if (!range || range->startCharIndex >= range->endCharIndex)
        return;
    const bool outside =
        VoiceFollowController::isFocusOutsideViewport(get(visualFocusProvider).partialEndIndex, *range);
    if (VoiceFollowController *controller = followControllerService()) {
        controller->updateViewport(range->startCharIndex, range->endCharIndex, range->source, scrollOffset());
        controller->onManualScroll(outside);
    }
    m_lastReportedStart = range->startCharIndex;
    m_lastReportedEnd = range->endCharIndex;
    if (!outside && m_followController)
        m_followController->clearManualScrollCooldown();
}

// ---- after-frame report ----

void ScriptViewModel::requestViewportReportIfNeeded()
{
    if (m_lastMeasuredLayoutKey != m_layout->layoutKey() || m_lastReportedStart < 0) {
        m_lastMeasuredLayoutKey = m_layout->layoutKey();
        scheduleViewportReport();
    }
}

void ScriptViewModel::scheduleViewportReport()
{
    afterFrame([this] { reportViewportAfterFrame(); });
}

void ScriptViewModel::reportViewportAfterFrame()
{
    QElapsedTimer timer;
    timer.start();
    auto skip = [&](const QString &reason) {
        m_lastViewportSkip = reason;
        const qint64 ms = timer.elapsed();
        if (ms >= 16)
            debugLine(QStringLiteral("[诊断][Viewport耗时] skipped=%1 elapsed=%2ms").arg(reason).arg(ms));
    };
    if (!mounted() || !isViewportUsable(m_layout->viewportSize()) || m_layout->paragraphs().count() == 0)
        return skip(QStringLiteral("not-ready"));
    if (!m_scrollController->hasClients())
        return skip(QStringLiteral("no-clients"));
    const std::optional<ViewportCharRange> range = measureViewportRange();
    if (!range || range->startCharIndex >= range->endCharIndex)
        return skip(QStringLiteral("empty-range"));
    m_lastViewportSkip.clear();
    m_lastReportedStart = range->startCharIndex;
    m_lastReportedEnd = range->endCharIndex;
    if (VoiceFollowController *controller = followControllerService())
        controller->updateViewport(range->startCharIndex, range->endCharIndex, range->source, scrollOffset());
    const qint64 ms = timer.elapsed();
    if (ms >= 16)
        debugLine(QStringLiteral("[诊断][Viewport耗时] applied elapsed=%1ms").arg(ms));
}

// ---- measurement ----

// ---- long press ----

void ScriptViewModel::onScriptLongPress(const QPointF &position)
{
    if (m_pointer->hasMoved() || m_dragging || m_deferring) {
        debugLine(QStringLiteral("[长按同步] 忽略 moved=%1 dragging=%2 deferring=%3")
                      .arg(boolText(m_pointer->hasMoved()), boolText(m_dragging), boolText(m_deferring)));
        return;
    }
    longPressSync(position);
}

void ScriptViewModel::longPressSync(const QPointF &position)
{
    cancelDeferredViewportReport();
    clearFocusDeferral();
    stopCatchUpCursor(QStringLiteral("long_press_sync"));
    clearStagedFocus();
    m_dragging = false;
    if (m_followController)
        m_followController->setUserScrolling(false);
    QString hit = QStringLiteral("rendered");
    std::optional<qint64> character = hitTestRenderedChar(position);
    if (!character) {
        hit = QStringLiteral("synthetic");
        character = estimateCharAtPoint(position);
    }
    if (!character)
        return;
    const qint64 target = sentenceStartBefore(m_layout->content().rawText, *character);
    if (VoiceFollowController *controller = followControllerService())
        controller->syncToCharIndex(target, *character);
    const VisualFocusState focus = get(visualFocusProvider);
    showFocus(focus);
    debugLine(QStringLiteral("[长按同步] char=%1 hit=%2 renderedLocked=%3 renderedPartial=%4 pointerActive=%5")
                  .arg(*character)
                  .arg(hit)
                  .arg(focus.lockedCharIndex)
                  .arg(focus.partialEndIndex)
                  .arg(boolText(m_pointer->isDown())));
}
