// The script view's rendered focus: which published focus is shown at once, staged, dropped as
// stale or swept to with the catch-up cursor.
#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

void ScriptViewModel::showFocus(const VisualFocusState &focus)
{
    if (focus != m_renderedFocus) {
        m_renderedFocus = focus;
        markNeedsBuild();
    }
    setRenderedFocus(focus);
}

void ScriptViewModel::setRenderedFocus(const VisualFocusState &focus)
{
    const auto notifier = get(renderedFocusNotifier);
    if (notifier && notifier->value() != focus)
        notifier->setValue(focus);
    m_pendingRenderedFocus = focus;
    if (m_afterFrame.isIdleOrPostFrame()) {
        flushRenderedFocus();
    } else if (!m_flushScheduled) {
        m_flushScheduled = true;
        m_afterFrame.add([this] {
            m_flushScheduled = false;
            flushRenderedFocus();
        });
    }
}

void ScriptViewModel::flushRenderedFocus()
{
    if (!mounted() || !m_pendingRenderedFocus)
        return;
    const VisualFocusState focus = *std::exchange(m_pendingRenderedFocus, std::nullopt);
    if (get(renderedFocusProvider) != focus)
        set(renderedFocusProvider, focus);
}

void ScriptViewModel::applyFollowFocus(const VisualFocusState &focus, std::optional<int> revision,
                                       VisualFocusUpdateSource source)
{
    const int r = revision.value_or(get(visualFocusRevisionProvider));
    if (source == VisualFocusUpdateSource::manualSync || source == VisualFocusUpdateSource::resetOrScriptChange) {
        m_focusEpoch = r;
        stopCatchUpCursor(QStringLiteral("manual_navigation"));
        clearStagedFocus();
        clearFocusDeferral();
        debugLine(
            QStringLiteral("[跟随焦点] 手动定位/重置立即应用 %1 epoch=%2").arg(focusText(focus)).arg(m_focusEpoch));
        showFocus(focus);
        return;
    }
    if (r < m_focusEpoch) {
        debugLine(QStringLiteral("[跟随焦点] 丢弃来自旧纪元的焦点更新 epoch=%1 < %2").arg(r).arg(m_focusEpoch));
        return;
    }
    const bool suspended = get(autoFollowSuspendedProvider);
    if (m_dragging || m_deferring || suspended) {
        m_stagedFocus = focus;
        m_stagedSource = source;
        m_stagedRevision = r;
        if (focus == m_renderedFocus)
            return;
        ++m_diagnostics.stagedUpdates;
        debugLine(QStringLiteral("[跟随焦点] 暂存 rendered focus %1 dragging=%2 deferring=%3 autoFollowSuspended=%4")
                      .arg(focusText(focus), boolText(m_dragging), boolText(m_deferring), boolText(suspended)));
        return;
    }
    if (!isListening()) {
        stopCatchUpCursor(QStringLiteral("not_listening"));
        clearStagedFocus();
        showFocus(focus);
        return;
    }
    if (focus == m_renderedFocus)
        return;
    ++m_diagnostics.appliedUpdates;
    clearStagedFocus();
    if (!mounted()) {
        m_renderedFocus = focus;
        setRenderedFocus(focus);
        return;
    }
    const CatchUpPacing &pacing = catchUpPacingFor(speechLanguage());
    const qint64 delta = focus.partialEndIndex - m_renderedFocus.partialEndIndex;
    if (delta > 0 && delta <= pacing.maxDelta && (m_catchUp->isActive() || delta >= pacing.minStartDelta)) {
        startCatchUpCursor(focus, pacing);
        return;
    }
    stopCatchUpCursor(QStringLiteral("direct_update"));
    debugLine(QStringLiteral("[跟随焦点] 立即应用 rendered focus %1").arg(focusText(focus)));
    showFocus(focus);
}

void ScriptViewModel::startCatchUpCursor(const VisualFocusState &target, const CatchUpPacing &pacing)
{
    if (!m_catchUp->start(target, pacing)) {
        stopCatchUpCursor(QStringLiteral("zero_duration"));
        showFocus(target);
    }
}

void ScriptViewModel::showCatchUpStep(const VisualFocusState &focus)
{
    snapHighlightToFocus(focus);
    showFocus(focus);
}

void ScriptViewModel::stopCatchUpCursor(const QString &reason)
{
    m_catchUp->stop(reason);
}

void ScriptViewModel::onListeningStopped()
{
    const int current = get(visualFocusRevisionProvider);
    const VisualFocusState visual = get(visualFocusProvider);
    VisualFocusState r = m_renderedFocus;
    if (m_stagedFocus && m_stagedRevision.value_or(current) >= m_focusEpoch)
        r = *m_stagedFocus;
    else if (m_catchUp->target())
        r = *m_catchUp->target();
    else if (current >= m_focusEpoch && visual.partialEndIndex >= m_renderedFocus.partialEndIndex)
        r = visual;
    stopCatchUpCursor(QStringLiteral("listening_stopped"));
    clearStagedFocus();
    clearFocusDeferral();
    snapHighlightToFocus(r);
    showFocus(r);
}

void ScriptViewModel::resumeAfterSuspension()
{
    if (!mounted() || m_dragging || m_deferring || !isListening())
        return;
    const int current = get(visualFocusRevisionProvider);
    if (!m_stagedFocus) {
        const VisualFocusState visual = get(visualFocusProvider);
        if (current >= m_focusEpoch && m_renderedFocus.partialEndIndex < visual.partialEndIndex)
            applyFollowFocus(visual, current, get(visualFocusSourceProvider));
        return;
    }
    if (m_stagedRevision.value_or(current) < m_focusEpoch) {
        clearStagedFocus();
        return;
    }
    applyStagedFocus();
}

void ScriptViewModel::applyStagedFocus()
{
    const std::optional<VisualFocusState> focus = std::exchange(m_stagedFocus, std::nullopt);
    const std::optional<VisualFocusUpdateSource> source = std::exchange(m_stagedSource, std::nullopt);
    const std::optional<int> revision = std::exchange(m_stagedRevision, std::nullopt);
    if (!focus || !mounted())
        return;
    debugLine(QStringLiteral("[跟随焦点] 恢复应用拖动后暂存 focus %1").arg(focusText(*focus)));
    applyFollowFocus(*focus, revision, source.value_or(VisualFocusUpdateSource::speechAdvance));
}

void ScriptViewModel::clearFocusDeferral()
{
    m_deferralTimer.reset();
    m_deferring = false;
}

void ScriptViewModel::onDragEnd()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (ScrollFollowController *scroll = m_followScroll->controller())
        scroll->setUserScrolling(false);
    if (const std::shared_ptr<VoiceFollowController> follow = voiceFollow())
        follow->setUserDragging(false, true);
    scheduleStagedViewFocus();
}

void ScriptViewModel::scheduleStagedViewFocus()
{
    m_deferralTimer.reset();
    if (isListening()) {
        m_deferring = true;
        std::weak_ptr<Alive> alive = m_alive;
        m_deferralTimer = m_timers->singleShot(stagedFocusDelayMs, [this, alive] {
            if (alive.expired())
                return;
            m_deferring = false;
            applyStagedFocus();
        });
        return;
    }
    m_deferring = false;
    applyStagedFocus();
}
