// Viewport and manual-scroll hooks of the voice-follow controller.
#include "teleprompter/follow/VoiceFollowController.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"

namespace {
// Microsecond spans compared with differences of nowMicros(): 0.2 s between range logs, 0.4 s for
// a repeated diagnostic, and 0.42 s for the window after a style change.
constexpr qint64 viewportLogIntervalMicros = 200'000;
constexpr qint64 diagnosticRepeatMicros = 400'000;
constexpr qint64 styleChangeSuppressMicros = 420'000;
} // namespace

// The client is taken by value, so the coroutine frame holds a share of it while co_await is
// suspended, even if m_actorClient is replaced meanwhile.
QFuture<void> VoiceFollowController::sendViewportTracked(std::shared_ptr<AlignmentActorClient> client,
                                                         AlignmentViewport viewport)
{
    // The reply is not applied; a failure only ends the tracking.
    const QFuture<AlignmentActorReply> sent = client->sendViewport(viewport);
    co_await sent;
}

// Stores the visible range and passes it to the actor on each call that finds a prepared script,
// changed or not. Only the log line is limited.
void VoiceFollowController::updateViewport(qint64 startCharIndex, qint64 endCharIndex, ViewportCharRangeSource source,
                                           std::optional<double> scrollOffset)
{
    if (m_disposed)
        return;
    const std::optional<ScriptContent> content = get(preparedScriptProvider);
    if (!content)
        return;
    const qint64 n = content->rawText.size();
    const qint64 start = std::clamp<qint64>(startCharIndex, 0, n);
    // The lower bound is the clamped start, so a reversed range becomes empty instead of negative:
    // with n = 100, input 120 to 90 is stored as 100 to 100.
    const qint64 end = std::clamp<qint64>(endCharIndex, start, n);
    const qint64 revision = ++m_viewportRevisionCounter;
    const ViewportCharRange range{start, end, source, revision, scrollOffset};
    // Must be worked out before m_currentViewport is overwritten. The scroll offset and the
    // revision are left out, so a move within the same characters does not count as a change.
    const bool changed = !m_currentViewport || m_currentViewport->startCharIndex != start ||
                         m_currentViewport->endCharIndex != end || m_currentViewport->source != source;
    m_currentViewport = range;
    if (m_actorClient)
        trackActorRequest(sendViewportTracked(m_actorClient, *actorViewport(range)));
    const qint64 now = nowMicros();
    // A change that falls inside the interval is not logged later, because the next call compares
    // with the range already stored.
    if (changed && now - m_lastViewportLogAt >= viewportLogIntervalMicros) {
        m_lastViewportLogAt = now;
        logDebug(QStringLiteral("[视窗] 更新可见范围 %1-%2 source=%3 sample=%4 offset=%5")
                     .arg(start)
                     .arg(end)
                     .arg(viewportCharRangeSourceName(source))
                     .arg(revision)
                     .arg(scrollOffset ? QString::number(*scrollOffset, 'f', 1) : QStringLiteral("unknown")));
    }
}

// The end index counts as visible, as in viewportDiagnostic: for a range of 10 to 50, index 50 is
// inside and 51 is outside.
bool VoiceFollowController::isFocusOutsideViewport(qint64 index, const ViewportCharRange &range)
{
    return index < range.startCharIndex || index > range.endCharIndex;
}

// Requires m_currentViewport to hold a value; onManualScroll checks that before calling.
QString VoiceFollowController::viewportDiagnostic() const
{
    const ViewportCharRange &g = *m_currentViewport;
    const VisualFocusState c = committedFocus();
    const bool focusVisible = g.startCharIndex <= c.partialEndIndex && c.partialEndIndex <= g.endCharIndex;
    return QStringLiteral("viewport=%1-%2 focus=%3 focusVisible=%4 manualPending=%5 autoFollowSuspended=%6")
        .arg(g.startCharIndex)
        .arg(g.endCharIndex)
        .arg(focusText(c), boolText(focusVisible), boolText(m_manualViewportPending), boolText(autoFollowSuspended()));
}

// Enters the pending state when the scroll left the reading point outside the view, and leaves it
// when the point is inside again. Missing or empty ranges are ignored.
void VoiceFollowController::onManualScroll(bool outside)
{
    if (m_disposed || !m_currentViewport || m_currentViewport->startCharIndex >= m_currentViewport->endCharIndex)
        return;
    // Built before any state changes, so the logged manualPending shows the value from before this
    // scroll.
    const QString diagnostic = viewportDiagnostic();
    if (outside) {
        // Within the window opened by applyStyleChangeToFollow, a position jump comes from the new
        // layout and must not suspend following. A real drag still gets through.
        if (!userDragging() && nowMicros() < m_styleChangeSuppressUntil) {
            logDebug(QStringLiteral("[视窗] 样式重排后的视窗同步不应重新进入挂起，忽略本次重锚请求 ") + diagnostic);
            return;
        }
        setManualViewportPending(true);
        // The same number is kept here and sent to the actor, which ties the pending state to this
        // scroll. The stored range goes out again without a new viewport revision.
        m_pendingManualInteractionRevision = ++m_manualInteractionCounter;
        if (m_actorClient) {
            AlignmentViewport viewport = *actorViewport(*m_currentViewport);
            viewport.manualInteractionRevision = m_pendingManualInteractionRevision;
            viewport.isManualScroll = true;
            trackActorRequest(sendViewportTracked(m_actorClient, viewport));
        }
        logDebug(QStringLiteral("[视窗] 用户手动滚动，进入挂起重锚状态 ") + diagnostic);
        return;
    }
    if (!m_manualViewportPending) {
        logDebug(QStringLiteral("[视窗] 手动滚动但当前阅读点仍在视窗内，保持 AutoFollow ") + diagnostic);
        return;
    }
    setManualViewportPending(false);
    logDebug(QStringLiteral("[视窗] 手动滚动但当前阅读点仍在视窗内，取消重锚，保持 AutoFollow ") + diagnostic);
}

void VoiceFollowController::logViewportDiagnostic(const QString &text)
{
    const qint64 now = nowMicros();
    // A dropped repeat does not renew the timestamp, so a text that keeps coming is still logged
    // about every 0.4 s. A different text passes at once.
    if (text == m_lastViewportDiagnostic && now - m_lastViewportDiagnosticAt < diagnosticRepeatMicros)
        return;
    m_lastViewportDiagnostic = text;
    m_lastViewportDiagnosticAt = now;
    logDebug(text, teleprompterLogTag);
}

// Recognition is suspended exactly while the drag lasts. The start cancels the follow timers; the
// release resumes following and queues a flush of the staged focus.
void VoiceFollowController::setUserDragging(bool dragging, bool immediate)
{
    if (m_disposed)
        return;
    set(userDraggingProvider, dragging);
    m_speech->setRecognitionSuspended(dragging);
    retuneDecodeProfile();
    if (dragging) {
        // Ends the style-change window early, so that a scroll reported just after the release is
        // not dropped by onManualScroll.
        m_styleChangeSuppressUntil = 0;
        setAutoFollowSuspended(true);
        m_autoNormalFallbackTimer.reset();
        m_flushTimer.reset();
        m_resumeTimer.reset();
        return;
    }
    resumeAutoFollow(immediate);
    const std::weak_ptr<VoiceFollowController> weak = weak_from_this();
    // The callback holds a weak pointer, so a waiting timer does not keep the controller alive,
    // and it checks m_disposed again because disposal may come first.
    m_flushTimer = m_timers->singleShot(0, [weak] {
        const auto self = weak.lock();
        if (!self || self->m_disposed)
            return;
        // Cleared before the flush, so that a timer set during flushStagedFocus would not be wiped
        // afterwards.
        self->m_flushTimer.reset();
        self->flushStagedFocus();
    });
    retuneDecodeProfile();
}

// Drops drag, pending and suspended states together, so following starts afresh in the new layout.
void VoiceFollowController::applyStyleChangeToFollow()
{
    if (m_disposed)
        return;
    set(userDraggingProvider, false);
    m_speech->setRecognitionSuspended(false);
    setManualViewportPending(false);
    setAutoFollowSuspended(false);
    // Set before the flush and the counter change, so scroll reports they cause already fall
    // inside the window. At 1,000,000 it lasts until 1,420,000.
    m_styleChangeSuppressUntil = nowMicros() + styleChangeSuppressMicros;
    retuneDecodeProfile();
    flushStagedFocus();
    set(styleChangeCounterProvider, get(styleChangeCounterProvider) + 1);
    logViewportDiagnostic(QStringLiteral("[视窗] 样式变更，清除手动视窗挂起并重新居中"));
}
