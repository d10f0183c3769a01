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
    } else if (m_snapshot) {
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
    if (m_lastMeasuredLayoutKey != m_layoutKey || m_lastReportedStart < 0) {
        m_lastMeasuredLayoutKey = m_layoutKey;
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
    if (!mounted() || !isViewportUsable(m_size) || m_layouts.count() == 0)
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

std::optional<ViewportCharRange> ScriptViewModel::measureRenderedViewportRange() const
{
    if (m_layouts.count() == 0)
        return std::nullopt;
    const double readingTop = m_geometry.readingTop;
    const double readingBottom = m_geometry.readingBottom;
    const double offset = scrollOffset();
    const double textTop = m_geometry.paddingTop - offset;
    const qint64 length = m_content.rawText.size();
    std::optional<qint64> start, end;
    for (int i = m_layouts.firstParagraphReaching(readingTop - textTop); i < m_layouts.count(); ++i) {
        const double boxTop = textTop + m_layouts.top(i);
        const double boxHeight = m_layouts.height(i);
        if (boxTop >= readingBottom)
            break;
        const double top = std::max(boxTop, readingTop);
        const double bottom = std::min(boxTop + boxHeight, readingBottom);
        if (bottom <= top || m_geometry.textBlockWidth <= 0)
            continue;
        const double t = std::clamp(top - boxTop, 0.0, boxHeight);
        const double b = std::clamp(bottom - boxTop, t, boxHeight);
        const qint64 paragraphStart = m_layouts.start(i);
        const qint64 s = std::clamp<qint64>(
            paragraphStart + m_layouts.positionAt(i, QPointF(0, std::min(b - 0.5, t + 0.5))), 0, length);
        const qint64 e = std::clamp<qint64>(
            paragraphStart +
                m_layouts.positionAt(i, QPointF(std::max(0.0, m_geometry.textBlockWidth - 0.5), std::max(t, b - 0.5))),
            s, length);
        start = start ? std::min(*start, s) : s;
        end = end ? std::max(*end, e) : e;
    }
    if (!start)
        return std::nullopt;
    return ViewportCharRange{*start, *end, ViewportCharRangeSource::rendered, 0, std::nullopt};
}

std::optional<ViewportCharRange> ScriptViewModel::measureViewportRange() const
{
    if (!isViewportUsable(m_size) || !m_snapshot)
        return std::nullopt;
    std::optional<ViewportCharRange> range = measureRenderedViewportRange();
    if (range && range->startCharIndex < range->endCharIndex)
        return range;
    const double c = scrollOffset();
    const double y1 = std::max(0.0, m_geometry.readingTop + c - m_geometry.paddingTop);
    const double y2 = std::max(y1, c + m_geometry.readingBottom - m_geometry.paddingTop);
    const qint64 length = m_content.rawText.size();
    const qint64 s =
        m_layoutCache->charIndexAtY(m_snapshot->rootSpan, m_layoutKey, y1, length, m_geometry.textBlockWidth);
    const qint64 e =
        m_layoutCache->charIndexAtY(m_snapshot->rootSpan, m_layoutKey, y2, length, m_geometry.textBlockWidth);
    return ViewportCharRange{s, e, ViewportCharRangeSource::estimated, 0, std::nullopt};
}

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
    const qint64 target = sentenceStartBefore(m_content.rawText, *character);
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

std::optional<qint64> ScriptViewModel::hitTestRenderedChar(const QPointF &position) const
{
    const qint64 length = m_content.rawText.size();
    std::optional<qint64> best;
    double bestDistance = 0;
    for (const ParagraphRecord &record : m_records) {
        if (!m_layouts.contains(record.index))
            continue;
        const QRectF box = paragraphRect(record.index);
        const QPointF local = position - box.topLeft();
        double distance = 0;
        if (local.y() < 0)
            distance = -local.y();
        else if (local.y() > box.height())
            distance = local.y() - box.height();
        const QPointF clamped(std::clamp(local.x(), 0.0, box.width()), std::clamp(local.y(), 0.0, box.height()));
        const qint64 at =
            std::clamp<qint64>(record.start + std::clamp<qint64>(m_layouts.positionAt(record.index, clamped), 0,
                                                                 record.end - record.start),
                               0, length);
        if (distance == 0)
            return at;
        if (!best || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<qint64> ScriptViewModel::estimateCharAtPoint(const QPointF &position) const
{
    if (!m_snapshot)
        return std::nullopt;
    const double x = std::clamp(position.x() - m_geometry.textBlockLeft, 0.0, m_geometry.textBlockWidth);
    const double y = std::max(0.0, scrollOffset() + position.y() - m_geometry.paddingTop);
    return m_layoutCache->charIndexAtOffset(m_snapshot->rootSpan, m_layoutKey, QPointF(x, y), m_content.rawText.size(),
                                            m_geometry.textBlockWidth);
}
