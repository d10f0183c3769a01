/*
 * Decides when the prompter may follow the speech focus by itself and when the user's own
 * scrolling holds it back. Reported ranges are clamped to the prepared script, numbered and sent
 * to the actor. Dragging, or a manual scroll that leaves the reading point outside, suspends auto
 * follow; a delayed resume lifts the suspension once neither holds. A staged focus waits through
 * the suspension and is shown by flushStagedFocus, so the suspension has to be lifted before a
 * flush can have any effect.
 */
#include "teleprompter/follow/FollowViewport.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowClock.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/FollowSession.h"

namespace {
constexpr qint64 viewportLogIntervalMicros = 200'000;
// Applies to repeats of the same text only; a different text is logged at once.
constexpr qint64 diagnosticRepeatMicros = 400'000;
constexpr qint64 styleChangeSuppressMicros = 420'000;
} // namespace

FollowViewport::FollowViewport(ProviderContainer &container, std::shared_ptr<SpeechProvider> speech,
                               std::shared_ptr<TimerScheduler> timers, std::shared_ptr<const FollowClock> clock,
                               std::shared_ptr<FollowSession> session, std::shared_ptr<FocusPublisher> focus,
                               std::function<void()> followModeChanged)
    : m_container(&container), m_speech(std::move(speech)), m_timers(std::move(timers)), m_clock(std::move(clock)),
      m_session(std::move(session)), m_focus(std::move(focus)), m_followModeChanged(std::move(followModeChanged))
{
}

void FollowViewport::dispose()
{
    m_flushTimer.reset();
    m_resumeTimer.reset();
}

bool FollowViewport::userDragging() const
{
    return m_container->read(userDraggingProvider);
}

bool FollowViewport::autoFollowSuspended() const
{
    return m_container->read(autoFollowSuspendedProvider);
}

// Gives locked, partial end and predicted index in that order, such as 12/15/18, for the log
// lines.
QString FollowViewport::focusText(const VisualFocusState &focus)
{
    return QStringLiteral("%1/%2/%3")
        .arg(focus.lockedCharIndex)
        .arg(focus.partialEndIndex)
        .arg(focus.predictedCharIndex);
}

// The result always holds a value, which is why callers that have a range dereference it
// unchecked. A drag alone marks the viewport as manual, but the interaction revision goes along
// only while a manual viewport is pending.
std::optional<AlignmentViewport> FollowViewport::actorViewport(const ViewportCharRange &range) const
{
    AlignmentViewport viewport;
    viewport.startCharIndex = range.startCharIndex;
    viewport.endCharIndex = range.endCharIndex;
    viewport.viewportRevision = range.revision;
    if (m_manualViewportPending)
        viewport.manualInteractionRevision = m_pendingManualInteractionRevision;
    viewport.source = range.source == ViewportCharRangeSource::rendered ? AlignmentViewportSource::rendered
                                                                        : AlignmentViewportSource::estimated;
    viewport.isManualScroll = userDragging() || m_manualViewportPending;
    return viewport;
}

// Empty until updateViewport has accepted a first range.
std::optional<AlignmentViewport> FollowViewport::currentActorViewport() const
{
    return m_currentViewport ? actorViewport(*m_currentViewport) : std::nullopt;
}

// The client is taken by value so that it lives until the reply arrives, even if the session lets
// go of it meanwhile.
QFuture<void> FollowViewport::sendViewportTracked(std::shared_ptr<AlignmentActorClient> client,
                                                  AlignmentViewport viewport)
{
    // The reply is not applied; a failure only ends the tracking.
    const QFuture<AlignmentActorReply> sent = client->sendViewport(viewport);
    co_await sent;
}

void FollowViewport::updateViewport(qint64 startCharIndex, qint64 endCharIndex, ViewportCharRangeSource source,
                                    std::optional<double> scrollOffset)
{
    if (m_session->isDisposed())
        return;
    const std::optional<ScriptContent> content = m_container->read(preparedScriptProvider);
    if (!content)
        return;
    const qint64 n = content->rawText.size();
    const qint64 start = std::clamp<qint64>(startCharIndex, 0, n);
    // The end is clamped against the clamped start, so the range is never reversed. With 100
    // characters, 120 to 90 becomes 100 to 100, and 50 to 30 becomes 50 to 50.
    const qint64 end = std::clamp<qint64>(endCharIndex, start, n);
    const qint64 revision = ++m_viewportRevisionCounter;
    const ViewportCharRange range{start, end, source, revision, scrollOffset};
    // Only decides about logging: a report with the same range still gets a new revision and is
    // still sent. A change of scroll offset alone does not count.
    const bool changed = !m_currentViewport || m_currentViewport->startCharIndex != start ||
                         m_currentViewport->endCharIndex != end || m_currentViewport->source != source;
    m_currentViewport = range;
    if (const std::shared_ptr<AlignmentActorClient> &client = m_session->actorClient())
        m_session->trackActorRequest(sendViewportTracked(client, *actorViewport(range)));
    const qint64 now = m_clock->nowMicros();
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

// Both ends count as inside: for 10 to 20, index 20 is inside and 21 is outside.
bool FollowViewport::isFocusOutsideViewport(qint64 index, const ViewportCharRange &range)
{
    return index < range.startCharIndex || index > range.endCharIndex;
}

QString FollowViewport::viewportDiagnostic() const
{
    // The caller must have checked that a viewport exists; onManualScroll does so first.
    const ViewportCharRange &g = *m_currentViewport;
    const VisualFocusState c = m_focus->committedFocus();
    const bool focusVisible = g.startCharIndex <= c.partialEndIndex && c.partialEndIndex <= g.endCharIndex;
    return QStringLiteral("viewport=%1-%2 focus=%3 focusVisible=%4 manualPending=%5 autoFollowSuspended=%6")
        .arg(g.startCharIndex)
        .arg(g.endCharIndex)
        .arg(focusText(c), boolText(focusVisible), boolText(m_manualViewportPending), boolText(autoFollowSuspended()));
}

void FollowViewport::onManualScroll(bool outside)
{
    if (m_session->isDisposed() || !m_currentViewport ||
        m_currentViewport->startCharIndex >= m_currentViewport->endCharIndex)
        return;
    // Taken before any state changes, so the log shows the situation the scroll met.
    const QString diagnostic = viewportDiagnostic();
    if (outside) {
        // Reflowing the text after a style change can move the viewport without the user. Such
        // reports are ignored until the deadline, unless a drag shows that the user is really
        // scrolling.
        if (!userDragging() && m_clock->nowMicros() < m_styleChangeSuppressUntil) {
            logDebug(QStringLiteral("[视窗] 样式重排后的视窗同步不应重新进入挂起，忽略本次重锚请求 ") + diagnostic);
            return;
        }
        setManualViewportPending(true);
        // Counts up even when a manual viewport was already pending, so each further scroll
        // outside reaches the actor as a new interaction.
        m_pendingManualInteractionRevision = ++m_manualInteractionCounter;
        if (const std::shared_ptr<AlignmentActorClient> &client = m_session->actorClient()) {
            AlignmentViewport viewport = *actorViewport(*m_currentViewport);
            viewport.manualInteractionRevision = m_pendingManualInteractionRevision;
            viewport.isManualScroll = true;
            m_session->trackActorRequest(sendViewportTracked(client, viewport));
        }
        logDebug(QStringLiteral("[视窗] 用户手动滚动，进入挂起重锚状态 ") + diagnostic);
        return;
    }
    if (!m_manualViewportPending) {
        logDebug(QStringLiteral("[视窗] 手动滚动但当前阅读点仍在视窗内，保持 AutoFollow ") + diagnostic);
        return;
    }
    // Also starts the delayed resume, unless the user is still dragging; then the release of the
    // drag starts it.
    setManualViewportPending(false);
    logDebug(QStringLiteral("[视窗] 手动滚动但当前阅读点仍在视窗内，取消重锚，保持 AutoFollow ") + diagnostic);
}

void FollowViewport::logViewportDiagnostic(const QString &text)
{
    const qint64 now = m_clock->nowMicros();
    // The time of a dropped repeat is not kept, so a steady stream still gets through: the same
    // text every 100 ms is logged at 0, 400 and 800 ms.
    if (text == m_lastViewportDiagnostic && now - m_lastViewportDiagnosticAt < diagnosticRepeatMicros)
        return;
    m_lastViewportDiagnostic = text;
    m_lastViewportDiagnosticAt = now;
    logDebug(text, teleprompterLogTag);
}

void FollowViewport::setUserDragging(bool dragging, bool immediate)
{
    if (m_session->isDisposed())
        return;
    // Published first, because the suspension, the resume and the callback below read the dragging
    // state back from the container.
    m_container->notifier(userDraggingProvider)->setState(dragging);
    m_speech->setRecognitionSuspended(dragging);
    m_followModeChanged();
    if (dragging) {
        // A drag ends the grace period after a style change, so scrolls that follow the release
        // count as manual again.
        m_styleChangeSuppressUntil = 0;
        setAutoFollowSuspended(true);
        // Timers left from an earlier release must not flush or resume in the middle of this drag.
        m_flushTimer.reset();
        m_resumeTimer.reset();
        return;
    }
    resumeAutoFollow(immediate);
    const std::weak_ptr<FollowViewport> weak = weak_from_this();
    // After a release that is not immediate, auto follow is normally still suspended when this
    // fires; the flush then leaves the focus staged, and the resume timer shows it later.
    m_flushTimer = m_timers->singleShot(0, [weak] {
        const auto self = weak.lock();
        if (!self || self->m_session->isDisposed())
            return;
        self->m_flushTimer.reset();
        self->flushStagedFocus();
    });
    m_followModeChanged();
}

void FollowViewport::applyStyleChangeToFollow()
{
    if (m_session->isDisposed())
        return;
    // Must come before the manual state is cleared, since setManualViewportPending starts a resume
    // only when nobody is dragging.
    m_container->notifier(userDraggingProvider)->setState(false);
    m_speech->setRecognitionSuspended(false);
    setManualViewportPending(false);
    // Lifts the suspension now instead of waiting for the resume timer; the flush below would
    // otherwise keep the focus staged.
    setAutoFollowSuspended(false);
    // With the clock at 1,000,000, outside reports are ignored until 1,420,000 microseconds.
    m_styleChangeSuppressUntil = m_clock->nowMicros() + styleChangeSuppressMicros;
    m_followModeChanged();
    flushStagedFocus();
    // Counting up gives every style change a new value, so two in a row can be told apart.
    m_container->notifier(styleChangeCounterProvider)->setState(m_container->read(styleChangeCounterProvider) + 1);
    logViewportDiagnostic(QStringLiteral("[视窗] 样式变更，清除手动视窗挂起并重新居中"));
}

void FollowViewport::setAutoFollowSuspended(bool suspended)
{
    // Without a real change nothing is published, logged or announced, so callers may repeat a
    // state freely.
    if (autoFollowSuspended() == suspended)
        return;
    m_container->notifier(autoFollowSuspendedProvider)->setState(suspended);
    logDebug(QStringLiteral("[跟随焦点] autoFollowSuspended=%1 manualPending=%2 userDragging=%3 pendingRendered=%4")
                 .arg(boolText(suspended), boolText(m_manualViewportPending), boolText(userDragging()),
                      m_stagedFocus ? focusText(*m_stagedFocus) : QStringLiteral("none")),
             teleprompterLogTag);
    m_followModeChanged();
}

void FollowViewport::setManualViewportPending(bool pending)
{
    if (m_manualViewportPending == pending)
        return;
    const VisualFocusState committed = m_focus->committedFocus();
    const bool focusVisible = m_currentViewport && m_currentViewport->startCharIndex <= committed.partialEndIndex &&
                              committed.partialEndIndex <= m_currentViewport->endCharIndex;
    const bool previous = m_manualViewportPending;
    // Changed before the provider and the callback are told, so code they run already sees the new
    // state.
    m_manualViewportPending = pending;
    if (!pending)
        m_pendingManualInteractionRevision.reset();
    m_container->notifier(manualViewportPendingProvider)->setState(pending);
    logDebug(QStringLiteral("[视窗挂起] manualPending %1 -> %2 viewport=%3-%4 focus=%5 focusVisible=%6 userDragging=%7 "
                            "autoFollowSuspended=%8")
                 .arg(boolText(previous), boolText(pending))
                 .arg(m_currentViewport ? m_currentViewport->startCharIndex : -1)
                 .arg(m_currentViewport ? m_currentViewport->endCharIndex : -1)
                 .arg(focusText(committed), boolText(focusVisible), boolText(userDragging()),
                      boolText(autoFollowSuspended())),
             teleprompterLogTag);
    m_followModeChanged();
    if (pending) {
        // Holds auto follow back until the manual state is cleared; a resume already under way is
        // dropped with its timer.
        setAutoFollowSuspended(true);
        m_resumeTimer.reset();
    } else if (!userDragging()) {
        resumeAutoFollow();
    }
}

void FollowViewport::resumeAutoFollow(bool immediate)
{
    // A second call replaces the running timer, so the delay starts over from the latest release
    // or cleared scroll.
    m_resumeTimer.reset();
    const std::weak_ptr<FollowViewport> weak = weak_from_this();
    m_resumeTimer = m_timers->singleShot(immediate ? 0 : 650, [weak] {
        const auto self = weak.lock();
        if (!self || self->m_session->isDisposed())
            return;
        self->m_resumeTimer.reset();
        // Checked again when the timer fires, because a drag or a manual scroll may have begun
        // since. Auto follow then stays suspended, and ending that drag or scroll starts a new
        // resume.
        if (!self->userDragging() && !self->m_manualViewportPending) {
            self->setAutoFollowSuspended(false);
            self->flushStagedFocus();
            return;
        }
        logDebug(QStringLiteral("[中文桥接][焦点诊断] autoFollow-resume 跳过 userDragging=%1 manualPending=%2 "
                                "→ autoFollowSuspended 将保持 true（焦点可能钉死）")
                     .arg(boolText(self->userDragging()), boolText(self->m_manualViewportPending)),
                 teleprompterLogTag);
    });
}

void FollowViewport::flushStagedFocus()
{
    // The staged focus is kept, not dropped, so a later flush can still show it.
    if (autoFollowSuspended()) {
        if (m_stagedFocus)
            logDebug(QStringLiteral("[跟随焦点] rendered focus 继续挂起 pending=") + focusText(*m_stagedFocus) +
                         QStringLiteral(" autoFollowSuspended=true"),
                     teleprompterLogTag);
        return;
    }
    // Emptied before the focus is shown, so a flush reached from within that call finds nothing
    // and cannot show it twice.
    const std::optional<VisualFocusState> staged = std::exchange(m_stagedFocus, std::nullopt);
    if (!staged)
        return;
    m_focus->showSpeechFocus(*staged);
    logDebug(QStringLiteral("[跟随焦点] 刷新挂起 rendered focus locked=%1 partial=%2 predicted=%3")
                 .arg(staged->lockedCharIndex)
                 .arg(staged->partialEndIndex)
                 .arg(staged->predictedCharIndex),
             teleprompterLogTag);
}

// Unlike dispose, this also discards the staged focus. The suspended and manual states stay as
// they are, so a caller that wants auto follow back must clear them itself.
void FollowViewport::cancelPendingResume()
{
    m_flushTimer.reset();
    m_resumeTimer.reset();
    m_stagedFocus.reset();
}
