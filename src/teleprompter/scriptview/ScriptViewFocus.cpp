/*
 * Decides when a published focus reaches the screen and publishes what is shown. applyFollowFocus
 * is the gate: a manual move or reset sets a new epoch and shows at once, older revisions are
 * dropped, updates during a drag, deferral or suspension are staged, and the rest are swept to or
 * shown directly. Staged focus later goes back through the same gate, so its checks apply again.
 * The staged focus, its source and its revision form one record that is set and cleared together.
 */
#include "teleprompter/scriptview/ScriptViewFocus.h"

#include "core/Log.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"

namespace {
// "locked=.. partial=.. predicted=..", for the log.
QString renderedFocusText(const VisualFocusState &f)
{
    return QStringLiteral("locked=%1 partial=%2 predicted=%3")
        .arg(f.lockedCharIndex)
        .arg(f.partialEndIndex)
        .arg(f.predictedCharIndex);
}

void focusDebugLine(const QString &line)
{
    logDebug(line, teleprompterLogTag);
}
} // namespace

// m_afterFrame takes its scheduler from m_services, since the services parameter has already been
// moved from; m_services therefore has to stay declared before it.
ScriptViewFocus::ScriptViewFocus(ProviderContainer &container, CatchUpCursor &catchUp,
                                 ScriptViewDiagnostics &diagnostics, Services services, View view)
    : m_container(container), m_catchUp(catchUp), m_diagnostics(diagnostics), m_services(std::move(services)),
      m_view(std::move(view)), m_renderedNotifier(container.read(renderedFocusNotifier)),
      m_afterFrame(m_services.frames)
{
    m_rendered = container.read(visualFocusProvider);
    setRenderedFocus(m_rendered);
    m_epoch = container.read(visualFocusRevisionProvider);
}

void ScriptViewFocus::dispose()
{
    m_disposed = true;
    m_deferralTimer.reset();
}

bool ScriptViewFocus::isListening() const
{
    return m_container->read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
}

void ScriptViewFocus::clearStagedFocus()
{
    m_staged.reset();
    m_stagedSource.reset();
    m_stagedRevision.reset();
}

void ScriptViewFocus::showFocus(const VisualFocusState &focus)
{
    if (focus != m_rendered) {
        m_rendered = focus;
        m_view.markNeedsBuild();
    }
    setRenderedFocus(focus);
}

void ScriptViewFocus::showCatchUpStep(const VisualFocusState &focus)
{
    m_view.snapHighlight(focus);
    showFocus(focus);
}

void ScriptViewFocus::setRenderedFocus(const VisualFocusState &focus)
{
    if (m_container && m_renderedNotifier && m_renderedNotifier->value() != focus)
        m_renderedNotifier->setValue(focus);
    // The notifier has the value at once, but the provider waits until no frame is being built.
    // Only the newest focus is kept, so several calls within a frame lead to one publication.
    m_pendingRendered = focus;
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

void ScriptViewFocus::flushRenderedFocus()
{
    if (!mounted() || !m_pendingRendered)
        return;
    // Emptied before setState, so a focus set by a listener during the call stays pending instead
    // of being wiped.
    const VisualFocusState focus = *std::exchange(m_pendingRendered, std::nullopt);
    if (m_container->read(renderedFocusProvider) != focus)
        m_container->notifier(renderedFocusProvider)->setState(focus);
}

void ScriptViewFocus::applyFollowFocus(const VisualFocusState &focus, std::optional<int> revision,
                                       VisualFocusUpdateSource source)
{
    const int r = revision.value_or(m_container->read(visualFocusRevisionProvider));
    if (source == VisualFocusUpdateSource::manualSync || source == VisualFocusUpdateSource::resetOrScriptChange) {
        m_epoch = r;
        stopCatchUpCursor(QStringLiteral("manual_navigation"));
        clearStagedFocus();
        clearFocusDeferral();
        focusDebugLine(
            QStringLiteral("[跟随焦点] 手动定位/重置立即应用 %1 epoch=%2").arg(renderedFocusText(focus)).arg(m_epoch));
        showFocus(focus);
        return;
    }
    // After a manual move at revision 7 the epoch is 7: an update of revision 6 is dropped, one of
    // revision 7 passes.
    if (r < m_epoch) {
        focusDebugLine(QStringLiteral("[跟随焦点] 丢弃来自旧纪元的焦点更新 epoch=%1 < %2").arg(r).arg(m_epoch));
        return;
    }
    const bool suspended = m_container->read(autoFollowSuspendedProvider);
    if (m_dragging || m_deferring || suspended) {
        // The newest update replaces the staged one even when it equals the focus shown; otherwise
        // an older staged focus would be applied later. Such an update is only left out of the
        // count and the log.
        m_staged = focus;
        m_stagedSource = source;
        m_stagedRevision = r;
        if (focus == m_rendered)
            return;
        ++m_diagnostics.stagedUpdates;
        focusDebugLine(
            QStringLiteral("[跟随焦点] 暂存 rendered focus %1 dragging=%2 deferring=%3 autoFollowSuspended=%4")
                .arg(renderedFocusText(focus), boolText(m_dragging), boolText(m_deferring), boolText(suspended)));
        return;
    }
    if (!isListening()) {
        stopCatchUpCursor(QStringLiteral("not_listening"));
        clearStagedFocus();
        showFocus(focus);
        return;
    }
    if (focus == m_rendered)
        return;
    ++m_diagnostics.appliedUpdates;
    clearStagedFocus();
    if (!mounted()) {
        m_rendered = focus;
        setRenderedFocus(focus);
        return;
    }
    const CatchUpPacing &pacing = catchUpPacingFor(m_container->read(effectiveSpeechLanguageProvider));
    // Measured from the position shown now, so during a sweep only the remaining distance counts.
    // With a maxDelta of 80, going from 100 to 150 can sweep, while 100 to 200 or back to 90
    // jumps.
    const qint64 delta = focus.partialEndIndex - m_rendered.partialEndIndex;
    if (delta > 0 && delta <= pacing.maxDelta && (m_catchUp.isActive() || delta >= pacing.minStartDelta)) {
        startCatchUpCursor(focus, pacing);
        return;
    }
    stopCatchUpCursor(QStringLiteral("direct_update"));
    focusDebugLine(QStringLiteral("[跟随焦点] 立即应用 rendered focus %1").arg(renderedFocusText(focus)));
    showFocus(focus);
}

void ScriptViewFocus::startCatchUpCursor(const VisualFocusState &target, const CatchUpPacing &pacing)
{
    if (!m_catchUp.start(target, pacing)) {
        stopCatchUpCursor(QStringLiteral("zero_duration"));
        showFocus(target);
    }
}

void ScriptViewFocus::onListeningStopped()
{
    const int current = m_container->read(visualFocusRevisionProvider);
    const VisualFocusState visual = m_container->read(visualFocusProvider);
    // Falls back in order: the staged focus unless it predates the epoch, the sweep's target, the
    // published focus if it is not behind the one shown, and else what is shown. Chosen before the
    // clearing below, which discards the staged focus.
    VisualFocusState r = m_rendered;
    if (m_staged && m_stagedRevision.value_or(current) >= m_epoch)
        r = *m_staged;
    else if (m_catchUp.target())
        r = *m_catchUp.target();
    else if (current >= m_epoch && visual.partialEndIndex >= m_rendered.partialEndIndex)
        r = visual;
    stopCatchUpCursor(QStringLiteral("listening_stopped"));
    clearStagedFocus();
    clearFocusDeferral();
    m_view.snapHighlight(r);
    showFocus(r);
}

void ScriptViewFocus::resumeAfterSuspension()
{
    if (!mounted() || m_dragging || m_deferring || !isListening())
        return;
    const int current = m_container->read(visualFocusRevisionProvider);
    // With nothing staged, a published focus that moved ahead in the meantime is applied; one
    // level with or behind the rendered focus is left alone.
    if (!m_staged) {
        const VisualFocusState visual = m_container->read(visualFocusProvider);
        if (current >= m_epoch && m_rendered.partialEndIndex < visual.partialEndIndex)
            applyFollowFocus(visual, current, m_container->read(visualFocusSourceProvider));
        return;
    }
    if (m_stagedRevision.value_or(current) < m_epoch) {
        clearStagedFocus();
        return;
    }
    applyStagedFocus();
}

void ScriptViewFocus::applyStagedFocus()
{
    // All three are taken out before applyFollowFocus runs, because it may stage the focus again
    // and a later clearing would lose it.
    const std::optional<VisualFocusState> focus = std::exchange(m_staged, std::nullopt);
    const std::optional<VisualFocusUpdateSource> source = std::exchange(m_stagedSource, std::nullopt);
    const std::optional<int> revision = std::exchange(m_stagedRevision, std::nullopt);
    if (!focus || !mounted())
        return;
    focusDebugLine(QStringLiteral("[跟随焦点] 恢复应用拖动后暂存 focus %1").arg(renderedFocusText(*focus)));
    applyFollowFocus(*focus, revision, source.value_or(VisualFocusUpdateSource::speechAdvance));
}

void ScriptViewFocus::clearFocusDeferral()
{
    // A dropped timer with m_deferring left set would keep later updates staged, so the two go
    // together.
    m_deferralTimer.reset();
    m_deferring = false;
}

void ScriptViewFocus::confirmDrag()
{
    clearFocusDeferral();
    if (m_dragging) {
        m_view.setUserScrolling(true);
        return;
    }
    // The unfinished target is staged under the current revision, so it is applied after the drag
    // unless a newer update or a manual move supersedes it.
    if (m_catchUp.isRunning() && m_catchUp.target()) {
        const VisualFocusState target = *m_catchUp.interrupt();
        m_staged = target;
        m_stagedSource = VisualFocusUpdateSource::speechAdvance;
        m_stagedRevision = m_container->read(visualFocusRevisionProvider);
        focusDebugLine(QStringLiteral("[追赶游标] 确认拖动，暂停追赶并暂存目标 target=%1").arg(target.partialEndIndex));
    }
    m_dragging = true;
    m_view.setUserScrolling(true);
    if (const std::shared_ptr<VoiceFollowController> follow = m_container ? m_services.voiceFollow.lock() : nullptr)
        follow->setUserDragging(true);
}

void ScriptViewFocus::onDragEnd()
{
    if (!m_dragging)
        return;
    // Cleared first: with m_dragging still set, applyFollowFocus would stage the focus again
    // instead of showing it.
    m_dragging = false;
    m_view.setUserScrolling(false);
    if (const std::shared_ptr<VoiceFollowController> follow = m_container ? m_services.voiceFollow.lock() : nullptr)
        follow->setUserDragging(false, true);
    scheduleStagedViewFocus();
}

void ScriptViewFocus::scheduleStagedViewFocus()
{
    // Another drag end restarts the 220 ms wait. The wait is used only while listening; otherwise
    // the staged focus is applied at once.
    m_deferralTimer.reset();
    if (isListening()) {
        m_deferring = true;
        // The timer is this part's own: it cannot fire once the part has gone.
        m_deferralTimer = m_services.timers->singleShot(stagedFocusDelayMs, [this] {
            // Ends the deferral before applying, or the focus would go straight back to being
            // staged.
            m_deferring = false;
            applyStagedFocus();
        });
        return;
    }
    m_deferring = false;
    applyStagedFocus();
}

// Unlike showFocus, this asks for no rebuild, which is left to the caller, and the epoch stays as
// it was.
void ScriptViewFocus::forceTo(const VisualFocusState &focus)
{
    stopCatchUpCursor(QStringLiteral("force_center"));
    clearStagedFocus();
    clearFocusDeferral();
    m_rendered = focus;
    setRenderedFocus(focus);
    focusDebugLine(QStringLiteral("[跟随焦点] force-center 立即同步 rendered focus ") + renderedFocusText(focus));
}

void ScriptViewFocus::finishSweep()
{
    // Read before the cursor is stopped, as the view must end on the sweep's target and not on the
    // step reached.
    const std::optional<VisualFocusState> target = m_catchUp.isActive() ? m_catchUp.target() : std::nullopt;
    stopCatchUpCursor(QStringLiteral("layout_changed"));
    if (target) {
        m_rendered = *target;
        setRenderedFocus(*target);
        m_view.markNeedsBuild();
    }
}

void ScriptViewFocus::endForSync()
{
    clearFocusDeferral();
    stopCatchUpCursor(QStringLiteral("long_press_sync"));
    clearStagedFocus();
    // Set directly and not through onDragEnd, which would go on to apply or schedule staged focus;
    // an onDragEnd that follows returns at once.
    m_dragging = false;
    m_view.setUserScrolling(false);
}
