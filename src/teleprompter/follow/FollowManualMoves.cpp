/*
 * Carries out the moves that do not come from speech: jumping to a character, going back by a
 * rate-based distance, resetting to the start, and stopping with the highlight kept. Jump, reset
 * and stop each advance the alignment epoch, begin a ledger session with a control event and send
 * that event to the actor if there is one. The new focus is published without waiting for the
 * actor; a reply that is still current is applied later. A rewind ends in a jump.
 */
#include "teleprompter/follow/FollowManualMoves.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "teleprompter/follow/DecodeProfileSteering.h"
#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowPositions.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/FollowReplyApplier.h"
#include "teleprompter/follow/FollowRuntimeReset.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowTraceRecorder.h"
#include "teleprompter/follow/FollowViewport.h"
#include "teleprompter/follow/SpeechRateSampler.h"

FollowManualMoves::FollowManualMoves(ProviderContainer &container, std::shared_ptr<FollowSession> session,
                                     std::shared_ptr<FocusPublisher> focus, std::shared_ptr<FollowViewport> viewport,
                                     std::shared_ptr<DecodeProfileSteering> steering,
                                     std::shared_ptr<SpeechRateSampler> speechRate,
                                     std::shared_ptr<FollowTraceRecorder> trace,
                                     std::shared_ptr<FollowReplyApplier> replies,
                                     std::shared_ptr<FollowRuntimeReset> runtime)
    : m_container(&container), m_session(std::move(session)), m_focus(std::move(focus)),
      m_viewport(std::move(viewport)), m_steering(std::move(steering)), m_speechRate(std::move(speechRate)),
      m_trace(std::move(trace)), m_replies(std::move(replies)), m_runtime(std::move(runtime))
{
}

qint64 FollowManualMoves::predictedIndexAfter(const ScriptContent &content, qint64 index) const
{
    // The leading :: selects the free function, which this member of the same name would otherwise
    // hide.
    return ::predictedIndexAfter(content, index, m_speechRate->currentWordsPerSecond(), m_focus->isEnglishSpeech());
}

QFuture<void> FollowManualMoves::sendAlignmentControl(std::shared_ptr<AlignmentActorClient> client,
                                                      AlignmentControlEvent event, qint64 charIndex)
{
    // Keeps this object alive while the coroutine is suspended.
    const std::shared_ptr<FollowManualMoves> self = shared_from_this();
    try {
        // The epoch is read from the session here, so callers have to advance it before they send.
        const QFuture<AlignmentActorReply> sent = client->sendEpochControl(
            m_session->sessionId(), m_session->scriptRevision(), m_session->alignmentEpoch(), charIndex, event);
        const AlignmentActorReply reply = co_await sent;
        // During the wait the session may have been disposed or the actor client replaced; a reply
        // from a former client must not move the focus.
        if (m_session->isDisposed() || client != m_session->actorClient())
            co_return;
        if (!m_session->isCurrentReply(reply))
            co_return;
        m_replies->applyAlignmentResult(reply, false);
    } catch (...) {
        // The same test applies to failures, so an error from a replaced client is not even
        // logged. Other errors end in the warning, and the focus already published stays.
        if (m_session->isDisposed() || client != m_session->actorClient())
            co_return;
        logWarning(QStringLiteral("[AlignmentV2][cutover] actor control rejected: ") +
                       errorText(std::current_exception()),
                   teleprompterLogTag);
    }
}

void FollowManualMoves::syncToCharIndex(qint64 charIndex, std::optional<qint64> hintIndex)
{
    if (m_session->isDisposed() || m_session->isShownScriptLoading())
        return;
    const std::optional<ScriptContent> content = m_container->read(preparedScriptProvider);
    if (!content) {
        logDebug(QStringLiteral("[手动同步] content 为空，忽略"), teleprompterLogTag);
        return;
    }
    const qint64 n = content->rawText.size();
    // The upper bound is the text length itself, so the target may lie just behind the last
    // character; an empty script gives 0.
    qint64 target = std::clamp<qint64>(charIndex, 0, n);
    if (hintIndex) {
        const qint64 hint = std::clamp<qint64>(*hintIndex, 0, n);
        // The hint matters only when the lead predicted from the target ends before it. If target
        // 100 predicts 130, a hint of 120 changes nothing, while a hint of 200 moves the target to
        // the phrase start found for 200.
        if (predictedIndexAfter(*content, target) < hint)
            target = phraseStartBefore(content->rawText, hint);
    }
    // Comes before the request so that it carries the new epoch.
    m_session->advanceAlignmentEpoch();
    const AlignmentControlEvent event = ManualAnchorControlEvent{target};
    m_session->beginLedgerSession(event);
    if (const std::shared_ptr<AlignmentActorClient> &client = m_session->actorClient())
        m_session->trackActorRequest(sendAlignmentControl(client, event, target));
    m_session->resetFollowCounters();
    m_speechRate->forgetAnchor();
    m_viewport->setManualViewportPending(false);
    m_viewport->setAutoFollowSuspended(false);
    m_trace->forgetLastFocusTraceKey();
    m_steering->startEnglishMatchBoost();

    // Computed again because the hint may have moved the target. Locked and partial end both sit
    // on the target, and the total is carried over from the committed focus.
    const qint64 predicted = predictedIndexAfter(*content, target);
    const VisualFocusState state{target, target, predicted, m_focus->committedFocus().totalChars};
    m_viewport->clearStagedFocus();
    m_focus->setCommittedFocus(state);
    m_focus->publishVisualFocus(state, VisualFocusUpdateSource::manualSync);
    m_steering->retuneDecodeProfile();
    m_focus->setHighlightsActivated(true);
    const std::optional<ViewportCharRange> &viewport = m_viewport->currentViewport();
    // A viewport of -1 to -1 in this line means that none is known.
    logDebug(QStringLiteral("[手动同步] 锁定到 %1，预测到 %2 viewport=%3-%4 manualPending=%5 autoFollowSuspended=%6")
                 .arg(target)
                 .arg(predicted)
                 .arg(viewport ? viewport->startCharIndex : -1)
                 .arg(viewport ? viewport->endCharIndex : -1)
                 .arg(boolText(m_viewport->manualViewportPending()), boolText(m_viewport->autoFollowSuspended())),
             teleprompterLogTag);
}

void FollowManualMoves::rewindBySpeechRate()
{
    if (m_session->isDisposed())
        return;
    const std::optional<ScriptContent> content = m_container->read(preparedScriptProvider);
    if (!content)
        return;
    const qint64 n = content->rawText.size();
    // A distance of 0 leaves everything as it is, without a new epoch. With the lock at 300 and a
    // distance of 40 the jump goes to 260; with the lock at 20 it stops at 0.
    const qint64 k = rewindDistance(n, scriptWordCount(*content), m_speechRate->currentWordsPerSecond());
    if (k > 0)
        syncToCharIndex(std::clamp<qint64>(m_focus->committedFocus().lockedCharIndex - k, 0, n));
}

void FollowManualMoves::resetFollowPosition()
{
    if (m_session->isDisposed() || m_session->isShownScriptLoading())
        return;
    // Without a prepared script the focus is left alone, but the epoch, the ledger and the runtime
    // are still reset.
    if (const std::optional<ScriptContent> content = m_container->read(preparedScriptProvider)) {
        const qint64 n = content->rawText.size();
        const VisualFocusState initial{0, 0, initialPredictedLead(n, m_focus->isEnglishSpeech()), n};
        m_focus->setCommittedFocus(initial);
        m_focus->publishVisualFocus(initial, VisualFocusUpdateSource::resetOrScriptChange);
    }
    m_session->advanceAlignmentEpoch();
    m_session->resetFollowCounters();
    const AlignmentControlEvent event = ResetControlEvent{QStringLiteral("user")};
    m_session->beginLedgerSession(event);
    if (const std::shared_ptr<AlignmentActorClient> &client = m_session->actorClient())
        m_session->trackActorRequest(sendAlignmentControl(client, event, 0));
    m_runtime->resetFollowRuntime();
    m_focus->setHighlightsActivated(false);
    logDebug(QStringLiteral("[重置] 完成"), teleprompterLogTag);
}

void FollowManualMoves::stopListeningKeepHighlight()
{
    if (m_session->isDisposed() || m_session->isShownScriptLoading())
        return;
    // Both focuses are copied before the runtime reset and written back after it, so the position
    // shown survives whatever the reset does to them.
    const VisualFocusState committed = m_focus->committedFocus();
    const VisualFocusState visual = m_focus->visualFocus();
    m_session->advanceAlignmentEpoch();
    const AlignmentControlEvent event = ResetControlEvent{QStringLiteral("stop")};
    m_session->beginLedgerSession(event);
    // Sends the kept locked position rather than 0, unlike resetFollowPosition, so the actor is
    // told the same place the highlight stays at.
    if (const std::shared_ptr<AlignmentActorClient> &client = m_session->actorClient())
        m_session->trackActorRequest(sendAlignmentControl(client, event, committed.lockedCharIndex));
    m_runtime->resetFollowRuntime();
    m_focus->setCommittedFocus(committed);
    // The visual focus may differ from the committed one, so each is restored from its own copy.
    // The highlight switch is not changed here.
    m_focus->publishVisualFocus(visual, VisualFocusUpdateSource::resetOrScriptChange);
    logDebug(QStringLiteral("[停止听读] 保留当前高亮位置，已清理运行时状态"), teleprompterLogTag);
}
