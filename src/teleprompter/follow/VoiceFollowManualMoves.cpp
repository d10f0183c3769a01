// Manual sync, rewind, reset and stop of the voice-follow controller.
#include "teleprompter/follow/VoiceFollowController.h"

#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowPositions.h"

namespace {
constexpr qint64 englishMatchBoostMicros = 2'200'000;
} // namespace

qint64 VoiceFollowController::predictedIndexAfter(const ScriptContent &content, qint64 index)
{
    // The leading :: is needed: without it the name would find this member, not the free function.
    return ::predictedIndexAfter(content, index, get(speechRateProvider)->currentWordsPerSecond(), isEnglishSpeech());
}

// Locks the follow to a chosen position. It settles the target, opens a new alignment epoch, tells
// the ledger and the actor, clears what the old position left behind, and then publishes the new
// focus. Without a prepared script nothing changes.
void VoiceFollowController::syncToCharIndex(qint64 charIndex, std::optional<qint64> hintIndex)
{
    if (m_disposed)
        return;
    const std::optional<ScriptContent> content = get(preparedScriptProvider);
    if (!content) {
        logDebug(QStringLiteral("[手动同步] content 为空，忽略"), teleprompterLogTag);
        return;
    }
    const qint64 n = content->rawText.size();
    qint64 target = std::clamp<qint64>(charIndex, 0, n);
    if (hintIndex) {
        const qint64 hint = std::clamp<qint64>(*hintIndex, 0, n);
        // The hint is an index the prediction should reach. With a target of 100 predicted to 112
        // and a hint of 140, the prediction falls short, so the target becomes the phrase start
        // found from 140.
        if (predictedIndexAfter(*content, target) < hint)
            target = phraseStartBefore(content->rawText, hint);
    }
    // Raised before the requests go out. A reply still tagged with the old epoch then fails the
    // check in handleObservationReply and cannot pull the focus back.
    ++m_alignmentEpoch;
    const AlignmentControlEvent event = ManualAnchorControlEvent{target};
    beginShadowLedgerSession(shadowIdentity(), event);
    if (m_actorClient)
        trackActorRequest(sendAlignmentControl(m_actorClient, event, target));
    m_consecutiveFailures = 0;
    m_stableAdvanceCount = 0;
    m_speechRateAnchorAt.reset();
    m_speechRateAnchorIndex.reset();
    // If the flag was set, clearing it just schedules a resume in 650 ms (none during a drag); the
    // next call lifts the suspension at once.
    setManualViewportPending(false);
    setAutoFollowSuspended(false);
    m_lastFocusTraceKey.reset();
    // A deadline, not a duration: another sync replaces it and does not add to it.
    m_englishMatchBoostUntil = nowMicros() + englishMatchBoostMicros;

    const qint64 predicted = predictedIndexAfter(*content, target);
    const VisualFocusState state{target, target, predicted, committedFocus().totalChars};
    // A focus staged before the sync would otherwise overwrite the chosen position at the next
    // flush.
    m_stagedFocus.reset();
    set(alignmentFocusProvider, state);
    publishVisualFocus(state, VisualFocusUpdateSource::manualSync);
    retuneDecodeProfile();
    setHighlightsActivated(true);
    logDebug(QStringLiteral("[手动同步] 锁定到 %1，预测到 %2 viewport=%3-%4 manualPending=%5 autoFollowSuspended=%6")
                 .arg(target)
                 .arg(predicted)
                 .arg(m_currentViewport ? m_currentViewport->startCharIndex : -1)
                 .arg(m_currentViewport ? m_currentViewport->endCharIndex : -1)
                 .arg(boolText(m_manualViewportPending), boolText(autoFollowSuspended())),
             teleprompterLogTag);
}

// A rewind is a sync to an earlier index, with the same new epoch and clearing. The distance
// counts back from the locked index: 30 less 50 is -20, which is clamped to 0.
void VoiceFollowController::rewindBySpeechRate()
{
    if (m_disposed)
        return;
    const std::optional<ScriptContent> content = get(preparedScriptProvider);
    if (!content)
        return;
    const qint64 n = content->rawText.size();
    const qint64 k = rewindDistance(n, scriptWordCount(*content), get(speechRateProvider)->currentWordsPerSecond());
    if (k > 0)
        syncToCharIndex(std::clamp<qint64>(committedFocus().lockedCharIndex - k, 0, n));
}

void VoiceFollowController::resetFollowPosition()
{
    if (m_disposed)
        return;
    // Without a script there is no focus to publish, but the epoch, the counters and the actor are
    // still reset.
    if (const std::optional<ScriptContent> content = get(preparedScriptProvider)) {
        const qint64 n = content->rawText.size();
        const VisualFocusState initial{0, 0, initialPredictedLead(n), n};
        set(alignmentFocusProvider, initial);
        publishVisualFocus(initial, VisualFocusUpdateSource::resetOrScriptChange);
    }
    ++m_alignmentEpoch;
    m_consecutiveFailures = 0;
    m_stableAdvanceCount = 0;
    const AlignmentControlEvent event = ResetControlEvent{QStringLiteral("user")};
    beginShadowLedgerSession(shadowIdentity(), event);
    if (m_actorClient)
        trackActorRequest(sendAlignmentControl(m_actorClient, event, 0));
    resetFollowRuntime();
    setHighlightsActivated(false);
    logDebug(QStringLiteral("[重置] 完成"), teleprompterLogTag);
}

void VoiceFollowController::stopListeningKeepHighlight()
{
    if (m_disposed)
        return;
    // Both states are read before the runtime reset and written back after it, so the highlight
    // stays put whatever the reset does to them. The actor gets the locked index, where a full
    // reset sends 0.
    const VisualFocusState committed = committedFocus();
    const VisualFocusState visual = get(visualFocusProvider);
    ++m_alignmentEpoch;
    const AlignmentControlEvent event = ResetControlEvent{QStringLiteral("stop")};
    beginShadowLedgerSession(shadowIdentity(), event);
    if (m_actorClient)
        trackActorRequest(sendAlignmentControl(m_actorClient, event, committed.lockedCharIndex));
    resetFollowRuntime();
    set(alignmentFocusProvider, committed);
    publishVisualFocus(visual, VisualFocusUpdateSource::resetOrScriptChange);
    logDebug(QStringLiteral("[停止听读] 保留当前高亮位置，已清理运行时状态"), teleprompterLogTag);
}

void VoiceFollowController::setHighlightsActivated(bool activated)
{
    // An unchanged value ends here, so neither the provider nor the log sees repeats.
    if (m_disposed || get(highlightsActivatedProvider) == activated)
        return;
    set(highlightsActivatedProvider, activated);
    logDebug(QStringLiteral("[高亮激活] highlightsActivated=") + boolText(activated), teleprompterLogTag);
}
