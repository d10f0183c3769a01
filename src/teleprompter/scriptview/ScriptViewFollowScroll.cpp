/*
 * Turns the outcome of a layout pass into at most one follow scroll. The pass queues a dispatch
 * for after the frame, the dispatch may park itself in a timer, and the request then gathers
 * geometry from the layout as it stands at that moment, not as it was when queued. Queued steps
 * carry the value m_requestCounter had at the time; a newer scroll or a cancel raises the counter,
 * and stale steps then return without effect. A pass that comes before prepare has made the
 * controller is ignored.
 */
#include "teleprompter/scriptview/ScriptViewFollowScroll.h"

#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLatencyTrace.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

// The later initialisers read m_services because the parameter has been moved from. This relies on
// m_services being declared before m_environment and m_afterFrame in the class.
ScriptViewFollowScroll::ScriptViewFollowScroll(ProviderContainer &container, const ScriptViewLayout &layout,
                                               Services services, ScriptViewDiagnostics &diagnostics,
                                               std::function<qint64()> renderedPartial)
    : m_container(container), m_layout(layout), m_services(std::move(services)),
      m_environment(scrollFollowEnvironment(container, m_services.clock)), m_diagnostics(diagnostics),
      m_renderedPartial(std::move(renderedPartial)), m_afterFrame(m_services.frames)
{
}

ScriptViewFollowScroll::~ScriptViewFollowScroll()
{
    dispose();
}

// May be called early and again from the destructor; the flag makes the second call do nothing.
void ScriptViewFollowScroll::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_holdTimer.reset();
    if (m_controller) {
        m_controller->dispose();
        m_controller.reset();
    } else {
        m_layout.cache()->clear();
    }
}

std::shared_ptr<VoiceFollowController> ScriptViewFollowScroll::voiceFollow() const
{
    // Null once the container has gone, even if the controller could still be locked. The returned
    // pointer keeps it alive while the caller uses it.
    return m_container.get() ? m_services.voiceFollow.lock() : nullptr;
}

void ScriptViewFollowScroll::prepare(const PrompterTextStyle &style)
{
    if (m_disposed)
        return;
    if (!m_controller) {
        m_controller = std::make_unique<ScrollFollowController>(*m_services.scrollController, m_layout.cache(),
                                                                m_environment, style.fontSize, style.heightFactor);
    } else {
        m_controller->engine().updateScrollGeometry(style.fontSize, style.heightFactor, std::nullopt);
    }
}

void ScriptViewFollowScroll::cancelPending()
{
    m_hold.reset();
    // Callbacks already queued stay queued; they find a different counter when they run and
    // return. A waiting hold timer ends the same way.
    ++m_requestCounter;
}

void ScriptViewFollowScroll::clearManualScrollCooldown()
{
    if (m_controller)
        m_controller->clearManualScrollCooldown();
}

bool ScriptViewFollowScroll::isAnchorShown(qint64 anchor) const
{
    const std::optional<ViewportCharRange> range = m_layout.measureViewportRange();
    // A missing or empty range counts as shown, so in afterLayoutPass a lack of measurements does
    // not hold back the re-centring after a style change.
    return !range || range->startCharIndex >= range->endCharIndex ||
           !VoiceFollowController::isFocusOutsideViewport(anchor, *range);
}

void ScriptViewFollowScroll::afterLayoutPass(const Pass &pass)
{
    const qint64 anchor = pass.anchor;
    // Without a controller m_lastAnchor is left alone, so the same anchor still counts as new once
    // prepare has run. It starts at -1, which makes anchor 0 a change on the first pass.
    if ((anchor == m_lastAnchor && !pass.listeningStarted && !pass.styleChanged) || !m_controller)
        return;
    const bool immediate = pass.listeningStarted || pass.styleChanged;
    if (immediate)
        m_controller->clearManualScrollCooldown();
    const qint64 previous = m_lastAnchor;
    // Recorded before the branches, so an anchor skipped below is not tried again by a later pass
    // that brings nothing new.
    m_lastAnchor = anchor;
    ProviderContainer *container = m_container.get();
    if (pass.idleReset) {
        logDebug(QStringLiteral("[滚动控制] 跳过空闲态重置后的回顶滚动 previous=%1 next=%2").arg(previous).arg(anchor),
                 teleprompterLogTag);
    } else if (pass.styleChanged && !pass.listening && !isAnchorShown(anchor)) {
        // Not following and scrolled away from the reading position: the reader's place is
        // what the view shows, and the relayout has kept it.
    } else if (immediate || (container && !container->read(autoFollowSuspendedProvider))) {
        // If two passes queue scrolls in one frame with counters 5 and 6, the callback holding 5
        // finds 6 and returns, leaving one scroll.
        const int counter = ++m_requestCounter;
        m_afterFrame.add([this, anchor, immediate, counter] { dispatch(anchor, immediate, counter); });
    } else {
        logDebug(QStringLiteral("[滚动控制] 手动浏览态，跳过自动跟随 anchor=%1").arg(anchor), teleprompterLogTag);
    }
}

void ScriptViewFollowScroll::dispatch(qint64 anchor, bool immediate, int counter)
{
    if (m_disposed || !m_container.get() || counter != m_requestCounter)
        return;
    logDebug(QStringLiteral("[滚动控制] partial=%1 anchor=%2").arg(m_renderedPartial()).arg(anchor),
             teleprompterLogTag);
    const qint64 now = m_services.clock->monotonicMicros();
    if (!immediate && m_hold && *m_hold > now) {
        // Rounds up to whole milliseconds, so a hold with 1 µs left waits 1 ms, not 0.
        const int waitMs = int((*m_hold - now + 999) / 1000);
        // The timer is this part's own: it cannot fire once the part has gone.
        m_holdTimer = m_services.timers->singleShot(waitMs, [this, anchor, immediate, counter] {
            if (counter != m_requestCounter)
                return;
            // The hold has been served; clearing it lets the next glide go straight to request.
            m_hold.reset();
            request(anchor, immediate);
        });
        return;
    }
    request(anchor, immediate);
}

void ScriptViewFollowScroll::request(qint64 anchor, bool immediate)
{
    const std::optional<ScriptLayoutSnapshot> &snapshot = m_layout.snapshot();
    if (!m_controller || !snapshot)
        return;
    ++m_diagnostics.followDispatches;
    const std::shared_ptr<VoiceFollowController> follow = voiceFollow();
    std::optional<TraceKey> traceKey;
    if (follow) {
        traceKey = follow->takeLastFocusTraceKey();
        if (traceKey)
            follow->recordTraceStage(TeleprompterTraceStage::scrollTarget, *traceKey);
    }
    const PrompterLayoutGeometry &geometry = m_layout.geometry();
    FollowScrollRequest request;
    request.anchor = anchor;
    request.animate = !immediate;
    request.content = snapshot->content;
    request.ignoreCooldown = immediate;
    request.layoutKey = snapshot->layoutKey;
    request.paddingTop = geometry.paddingTop;
    request.textBlockWidth = geometry.textBlockWidth;
    request.anchorY = geometry.anchorY;
    request.viewportHeight = m_layout.viewportSize().height();
    request.readingY = m_layout.charScrollOffset(anchor);
    request.source = immediate ? QStringLiteral("dynamic_text_view.force_center(anchor=%1)").arg(anchor)
                               : QStringLiteral("dynamic_text_view.partial_follow(anchor=%1)").arg(anchor);
    request.rootSpan = snapshot->rootSpan;
    m_controller->requestFollowScroll(request);
    if (traceKey) {
        const TraceKey key = *traceKey;
        m_afterFrame.add([this, key] {
            // Looked up afresh, since the container or the controller may have gone before the
            // frame ended.
            if (const std::shared_ptr<VoiceFollowController> c = voiceFollow())
                c->recordTraceStage(TeleprompterTraceStage::postFrameAfterScrollDispatch, key);
        });
    }
}
