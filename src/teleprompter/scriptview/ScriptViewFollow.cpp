// The script view's side of follow scrolling: the after-frame dispatch (which waits out a
// line-change morph), the request it hands to the follow-scroll controller, and the reading Y
// of the anchor from the glyph it ends on.
#include "core/Log.h"
#include "teleprompter/follow/FollowLatencyTrace.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

#include <algorithm>

void ScriptViewModel::dispatchFollowScroll(qint64 anchor, bool immediate, int counter)
{
    if (!mounted() || counter != m_recenterRequestCounter)
        return;
    debugLine(QStringLiteral("[滚动控制] partial=%1 anchor=%2").arg(m_renderedFocus.partialEndIndex).arg(anchor));
    const qint64 now = nowMicros();
    if (!immediate && m_lineChangeHold && *m_lineChangeHold > now) {
        const int waitMs = int((*m_lineChangeHold - now + 999) / 1000);
        std::weak_ptr<Alive> alive = m_alive;
        m_holdTimer = m_timers->singleShot(waitMs, [this, alive, anchor, immediate, counter] {
            if (alive.expired() || counter != m_recenterRequestCounter)
                return;
            m_lineChangeHold.reset();
            followScrollRequest(anchor, immediate);
        });
        return;
    }
    followScrollRequest(anchor, immediate);
}

void ScriptViewModel::followScrollRequest(qint64 anchor, bool immediate)
{
    if (!m_followController || !m_layout->snapshot())
        return;
    ++m_diagnostics.followDispatches;
    VoiceFollowController *controller = followControllerService();
    std::optional<TraceKey> traceKey;
    if (controller) {
        traceKey = controller->takeLastFocusTraceKey();
        if (traceKey)
            controller->recordTraceStage(TeleprompterTraceStage::scrollTarget, *traceKey);
    }
    FollowScrollRequest request;
    request.anchor = anchor;
    request.animate = !immediate;
    request.content = m_layout->snapshot()->content;
    request.ignoreCooldown = immediate;
    request.layoutKey = m_layout->snapshot()->layoutKey;
    request.paddingTop = m_layout->geometry().paddingTop;
    request.textBlockWidth = m_layout->geometry().textBlockWidth;
    request.anchorY = m_layout->geometry().anchorY;
    request.viewportHeight = m_layout->viewportSize().height();
    request.readingY = charScrollOffset(anchor);
    request.source = immediate ? QStringLiteral("dynamic_text_view.force_center(anchor=%1)").arg(anchor)
                               : QStringLiteral("dynamic_text_view.partial_follow(anchor=%1)").arg(anchor);
    request.rootSpan = m_layout->snapshot()->rootSpan;
    m_followController->requestFollowScroll(request);
    if (traceKey) {
        const TraceKey key = *traceKey;
        afterFrame([this, key] {
            if (VoiceFollowController *c = followControllerService())
                c->recordTraceStage(TeleprompterTraceStage::postFrameAfterScrollDispatch, key);
        });
    }
}
