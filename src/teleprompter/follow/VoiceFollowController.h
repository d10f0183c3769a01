#pragma once
// The one object between the speech session and the alignment actor. It composes the
// parts of the voice follow, each with one job, and gives the screen, the session and the
// tools one place to reach them:
//   FollowScriptLoader    loads the script into an actor, starts sessions, recovers the actor
//   RecognizerFeed        feeds the recogniser's results to the ledger, the actor and the trace
//   FollowReplyApplier    applies the actor's replies to the focus
//   FollowManualMoves     sync, rewind, reset and stop
//   FollowViewport        the visible stretch, manual scrolls, dragging and auto-follow suspension
//   FollowTraceRecorder   the follow latency trace
// on top of the session identity (FollowSession), the focus providers (FocusPublisher),
// the decode-profile steering (DecodeProfileSteering) and the speech-rate sampling
// (SpeechRateSampler). Everything runs on the UI thread.
#include "core/Providers.h"
#include "speech/SpeechObservation.h"
#include "speech/decoder/SpeechEnums.h"
#include "teleprompter/follow/DecodeProfileSteering.h"
#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowManualMoves.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/FollowReplyApplier.h"
#include "teleprompter/follow/FollowRuntimeReset.h"
#include "teleprompter/follow/FollowScriptLoader.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowTraceRecorder.h"
#include "teleprompter/follow/FollowViewport.h"
#include "teleprompter/follow/RecognizerFeed.h"
#include "teleprompter/follow/SpeechRateSampler.h"
#include "teleprompter/follow/ViewportCharRange.h"

#include <QFuture>
#include <memory>
#include <optional>

class VoiceFollowController : public std::enable_shared_from_this<VoiceFollowController>
{
public:
    static constexpr char buildFingerprint[] = "alignment-v2-mainline-20260909";

    // Built by voiceFollowControllerProvider with the container's services.
    static std::shared_ptr<VoiceFollowController> create(ProviderContainer &container);
    ~VoiceFollowController();
    VoiceFollowController(const VoiceFollowController &) = delete;
    VoiceFollowController &operator=(const VoiceFollowController &) = delete;

    void dispose();
    bool isDisposed() const { return m_session->isDisposed(); }
    void onListeningStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next);

    // The parts.
    FollowSession &session() { return *m_session; }
    FollowScriptLoader &loader() { return *m_loader; }
    RecognizerFeed &feed() { return *m_feed; }
    FollowReplyApplier &replies() { return *m_replies; }
    FollowManualMoves &manualMoves() { return *m_manualMoves; }
    FollowViewport &viewport() { return *m_viewport; }
    FollowTraceRecorder &traceRecorder() { return *m_trace; }
    DecodeProfileSteering &steering() { return *m_steering; }
    FocusPublisher &focus() { return *m_focus; }
    SpeechRateSampler &speechRate() { return *m_speechRate; }
    FollowRuntimeReset &runtime() { return *m_runtime; }

    // What the prompter session, the script view and the tools call.
    QFuture<void> loadScriptForAlignment(QString rawText, ScriptLoadWatch watch = {})
    {
        return m_loader->loadScriptForAlignment(std::move(rawText), std::move(watch));
    }
    int resetAlignmentSession() { return m_loader->resetAlignmentSession(); }
    void chainTeardown(const QFuture<void> &work) { m_session->chainTeardown(work); }
    QFuture<void> awaitPendingTeardown() { return m_session->awaitPendingTeardown(); }
    void releaseLoadedScript() { m_loader->releaseLoadedScript(); }
    void ingestObservationForAlignment(const SpeechObservation &observation)
    {
        m_feed->ingestObservationForAlignment(observation);
    }
    void handleRecognizedText(const SpeechObservation &observation) { m_feed->handleRecognizedText(observation); }
    void onSpeechActivity(bool active) { m_steering->onSpeechActivity(active); }
    void syncToCharIndex(qint64 charIndex, std::optional<qint64> hintIndex = std::nullopt)
    {
        m_manualMoves->syncToCharIndex(charIndex, hintIndex);
    }
    void rewindBySpeechRate() { m_manualMoves->rewindBySpeechRate(); }
    void resetFollowPosition() { m_manualMoves->resetFollowPosition(); }
    void stopListeningKeepHighlight() { m_manualMoves->stopListeningKeepHighlight(); }
    void updateViewport(qint64 startCharIndex, qint64 endCharIndex, ViewportCharRangeSource source,
                        std::optional<double> scrollOffset)
    {
        m_viewport->updateViewport(startCharIndex, endCharIndex, source, scrollOffset);
    }
    static bool isFocusOutsideViewport(qint64 index, const ViewportCharRange &range)
    {
        return FollowViewport::isFocusOutsideViewport(index, range);
    }
    void onManualScroll(bool outside) { m_viewport->onManualScroll(outside); }
    void setUserDragging(bool dragging, bool immediate = false) { m_viewport->setUserDragging(dragging, immediate); }
    void applyStyleChangeToFollow() { m_viewport->applyStyleChangeToFollow(); }
    const std::optional<ViewportCharRange> &currentViewport() const { return m_viewport->currentViewport(); }
    bool manualViewportPending() const { return m_viewport->manualViewportPending(); }
    void recordTraceStage(TeleprompterTraceStage stage, const TraceKey &key,
                          std::optional<qint64> micros = std::nullopt)
    {
        m_trace->recordTraceStage(stage, key, micros);
    }
    FollowLatencyTrace &trace() { return m_trace->trace(); }
    // Hands the key of the last committed focus to the follow scrolling, once.
    std::optional<TraceKey> takeLastFocusTraceKey() { return m_trace->takeLastFocusTraceKey(); }

    qint64 sessionEpoch() const { return m_session->sessionEpoch(); }
    qint64 scriptRevision() const { return m_session->scriptRevision(); }
    qint64 alignmentEpoch() const { return m_session->alignmentEpoch(); }
    QString sessionId() const { return m_session->sessionId(); }
    const std::shared_ptr<AlignmentActorClient> &actorClient() const { return m_session->actorClient(); }
    ObservationLedger *shadowLedger() const { return m_session->shadowLedger(); }
    int pendingActorRequestCount() const { return m_session->pendingActorRequestCount(); }

private:
    struct Parts {
        std::shared_ptr<FollowSession> session;
        std::shared_ptr<FocusPublisher> focus;
        std::shared_ptr<FollowTraceRecorder> trace;
        std::shared_ptr<SpeechRateSampler> speechRate;
        std::shared_ptr<FollowViewport> viewport;
        std::shared_ptr<DecodeProfileSteering> steering;
        std::shared_ptr<FollowReplyApplier> replies;
        std::shared_ptr<RecognizerFeed> feed;
        std::shared_ptr<FollowRuntimeReset> runtime;
        std::shared_ptr<FollowManualMoves> manualMoves;
        std::shared_ptr<FollowScriptLoader> loader;
    };
    explicit VoiceFollowController(Parts parts);

    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<FocusPublisher> m_focus;
    std::shared_ptr<FollowTraceRecorder> m_trace;
    std::shared_ptr<SpeechRateSampler> m_speechRate;
    std::shared_ptr<FollowViewport> m_viewport;
    std::shared_ptr<DecodeProfileSteering> m_steering;
    std::shared_ptr<FollowReplyApplier> m_replies;
    std::shared_ptr<RecognizerFeed> m_feed;
    std::shared_ptr<FollowRuntimeReset> m_runtime;
    std::shared_ptr<FollowManualMoves> m_manualMoves;
    std::shared_ptr<FollowScriptLoader> m_loader;
};

extern const Provider<std::shared_ptr<VoiceFollowController>> voiceFollowControllerProvider;
