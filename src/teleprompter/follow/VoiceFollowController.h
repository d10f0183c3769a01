#pragma once
// The one object between the speech session and the alignment actor. It loads the
// script being prompted into an actor, keeps the identity of the alignment session
// (session id, script revision, alignment epoch) and a main-side shadow ledger in step
// with the actor, restarts a failed actor once per load, and turns the actor's replies
// into the focus providers: the committed focus follows the actor, the visual focus only
// moves forward (or by a manual sync, reset or load). It also steers the decode profile,
// samples the speech rate and keeps the follow latency trace.
//
// Everything runs on the UI thread. Asynchronous steps copy the session identity and the
// client they work for before their first wait and compare after each wait; on a change
// they release what they created and stop.
//
// Its operations are grouped by file: VoiceFollowController.cpp (load, sessions,
// recovery), VoiceFollowReplies.cpp (observations, replies, publication),
// VoiceFollowManualMoves.cpp, VoiceFollowViewport.cpp, DecodeProfileSteering.cpp and
// RecognizedTextHandling.cpp.
#include "alignment/ObservationLedger.h"
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "speech/SpeechObservation.h"
#include "speech/decoder/SpeechEnums.h"
#include "teleprompter/follow/FollowLatencyTrace.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/ViewportCharRange.h"

#include <QFuture>
#include <map>
#include <memory>
#include <optional>

class SpeechProvider;

class VoiceFollowController : public std::enable_shared_from_this<VoiceFollowController>
{
public:
    static constexpr char buildFingerprint[] = "alignment-v2-mainline-20260909";
    static constexpr char tuningName[] = "balanced";
    static constexpr char developerLogName[] = "Oratelle.Alignment";

    // Built by voiceFollowControllerProvider (initVoiceFollowController).
    static std::shared_ptr<VoiceFollowController> create(ProviderContainer &container);
    ~VoiceFollowController();
    VoiceFollowController(const VoiceFollowController &) = delete;
    VoiceFollowController &operator=(const VoiceFollowController &) = delete;

    void dispose();
    bool isDisposed() const { return m_disposed; }

    // ---- script loading, sessions, recovery ----
    // Fails with UnsupportedReadingsError, SessionChangedError or the actor's start error.
    QFuture<void> loadScriptForAlignment(QString rawText);
    int resetAlignmentSession();
    QFuture<void> sendAlignmentControl(std::shared_ptr<AlignmentActorClient> client, AlignmentControlEvent event,
                                       qint64 charIndex);
    void onAlignmentActorUnavailable(const AlignmentActorClient *client, const AlignmentActorUnavailable &failure);
    QFuture<void> recoverAlignmentActor(std::shared_ptr<AlignmentActorClient> failed);
    void trackActorRequest(const QFuture<void> &request);
    void chainTeardown(const QFuture<void> &work);
    QFuture<void> awaitPendingTeardown();
    void onListeningStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next);
    void resetFollowRuntime();
    qint64 initialPredictedLead(qint64 textLength);

    // ---- observations, replies, publication ----
    void ingestObservationForAlignment(const SpeechObservation &observation);
    QFuture<void> forwardObservationToActor(std::shared_ptr<AlignmentActorClient> client, SpeechObservation observation,
                                            qint64 receivedAtMicros);
    // Steps after an observation reply arrived: identity checks, classification,
    // statistics, re-tune and application.
    void handleObservationReply(const AlignmentActorClient *client, const AlignmentActorReply &reply,
                                const std::optional<TraceKey> &key);
    void applyAlignmentResult(const AlignmentActorReply &reply, bool observationReply,
                              const std::optional<TraceKey> &key = std::nullopt);
    static VisualFocusState mergeMonotonicFocus(const VisualFocusState &next, const VisualFocusState &previous);
    void applyResultFocus(const VisualFocusState &focus, bool accepted, const std::optional<TraceKey> &key);
    void publishVisualFocus(const VisualFocusState &state,
                            VisualFocusUpdateSource source = VisualFocusUpdateSource::resetOrScriptChange);
    void setAutoFollowSuspended(bool suspended);
    void setManualViewportPending(bool pending);
    void resumeAutoFollow(bool immediate = false);
    void flushStagedFocus();
    void logAlignmentDecision(const AlignmentActorReply &reply);
    static TeleprompterFollowOutcome classifyFollowOutcome(const AlignmentActorReply &reply);

    // ---- manual moves ----
    void syncToCharIndex(qint64 charIndex, std::optional<qint64> hintIndex = std::nullopt);
    void rewindBySpeechRate();
    void resetFollowPosition();
    void stopListeningKeepHighlight();
    void setHighlightsActivated(bool activated);
    qint64 predictedIndexAfter(const ScriptContent &content, qint64 index);

    // ---- viewport and manual scroll ----
    void updateViewport(qint64 startCharIndex, qint64 endCharIndex, ViewportCharRangeSource source,
                        std::optional<double> scrollOffset);
    static bool isFocusOutsideViewport(qint64 index, const ViewportCharRange &range);
    void onManualScroll(bool outside);
    void setUserDragging(bool dragging, bool immediate = false);
    void applyStyleChangeToFollow();
    void logViewportDiagnostic(const QString &text);

    // ---- decode-profile steering ----
    void retuneDecodeProfile();
    RealtimeDecodeProfile chooseDecodeProfile();
    void switchDecodeProfile(RealtimeDecodeProfile profile, const QString &reason);
    void scheduleAutoNormalFallback();
    void logDecodeDiagnostics();
    void onSpeechActivity(bool active);
    void notePartialActivity();
    int actorBacklog() const;

    // ---- recognised text and speech rate ----
    void handleRecognizedText(const SpeechObservation &observation);
    void markFirstObservation();
    void sampleSpeechRate(const VisualFocusState &focus, const VisualFocusState &previousCommitted);
    void refreshSpeechRateStats();

    // ---- latency trace ----
    void recordTraceStage(TeleprompterTraceStage stage, const TraceKey &key,
                          std::optional<qint64> micros = std::nullopt);
    FollowLatencyTrace &trace() { return m_trace; }
    const std::optional<TraceKey> &lastFocusTraceKey() const { return m_lastFocusTraceKey; }
    // Hands the key of the last committed focus to the follow scrolling, once.
    std::optional<TraceKey> takeLastFocusTraceKey() { return std::exchange(m_lastFocusTraceKey, std::nullopt); }

    // ---- state, read by the screen, the tools and tests ----
    qint64 sessionEpoch() const { return m_sessionEpoch; }
    qint64 scriptRevision() const { return m_scriptRevision; }
    qint64 alignmentEpoch() const { return m_alignmentEpoch; }
    QString sessionId() const;
    qint64 lastLedgerRevision() const { return m_lastLedgerRevision; }
    int recoveryAttempts() const { return m_recoveryAttempts; }
    int consecutiveFailures() const { return m_consecutiveFailures; }
    int stableAdvanceCount() const { return m_stableAdvanceCount; }
    const std::shared_ptr<AlignmentActorClient> &actorClient() const { return m_actorClient; }
    ObservationLedger *shadowLedger() const { return m_shadowLedger.get(); }
    int pendingActorRequestCount() const { return int(m_pendingActorRequests.size()); }
    const std::optional<VisualFocusState> &stagedFocus() const { return m_stagedFocus; }
    const std::optional<ViewportCharRange> &currentViewport() const { return m_currentViewport; }
    bool manualViewportPending() const { return m_manualViewportPending; }
    std::optional<qint64> pendingManualInteractionRevision() const { return m_pendingManualInteractionRevision; }
    std::optional<RealtimeDecodeProfile> currentDecodeProfile() const { return m_currentDecodeProfile; }
    QString decodeProfileReason() const { return m_decodeProfileReason; }
    bool vadActive() const { return m_vadActive; }
    bool hasSpeechRateAnchor() const { return m_speechRateAnchorAt.has_value(); }
    qint64 localObservationCounter() const { return m_localObservationCounter; }

private:
    explicit VoiceFollowController(ProviderContainer &container);

    template<class T>
    void set(const StateProvider<T> &provider, T value)
    {
        m_container->notifier(provider)->setState(std::move(value));
    }
    template<class P>
    typename P::ValueType get(const P &provider) const
    {
        return m_container->read(provider);
    }
    // Wall-clock microseconds since the epoch; 0 stands for never.
    qint64 nowMicros() const;
    bool isEnglishSpeech() const;
    bool userDragging() const { return get(userDraggingProvider); }
    bool autoFollowSuspended() const { return get(autoFollowSuspendedProvider); }
    VisualFocusState committedFocus() const { return get(alignmentFocusProvider); }
    ShadowLedgerIdentity shadowIdentity() const;
    std::shared_ptr<AlignmentActorClient> createClient(const ScriptContent &content,
                                                       std::shared_ptr<const AlignmentLanguagePack> pack);
    // Closes the client and keeps it until the next turn of the event loop: a client may
    // be let go from inside its own failure callback.
    void retireClient(std::shared_ptr<AlignmentActorClient> client);
    bool isCurrent(qint64 sessionEpoch, qint64 scriptRevision, qint64 alignmentEpoch) const;
    std::optional<AlignmentViewport> actorViewport(const ViewportCharRange &range) const;
    static QFuture<void> sendViewportTracked(std::shared_ptr<AlignmentActorClient> client, AlignmentViewport viewport);
    QFuture<void> clearTeardownWhenDone(QFuture<void> chain, quint64 serial);
    bool isVadRecentlyActive(qint64 now) const;
    bool isVadSilenceBlocked(qint64 now) const;
    bool isStableEnglishLocal() const;
    QString focusText(const VisualFocusState &focus) const;
    QString viewportDiagnostic() const;

    mutable std::optional<std::pair<qint64, qint64>> m_wallReadAt; // wall micros, monotonic micros
    ProviderContainer *m_container;
    std::shared_ptr<SpeechProvider> m_speech;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerScheduler> m_timers;
    AlignmentActorClientEnvironment m_actorEnvironment;

    bool m_disposed = false;
    qint64 m_sessionEpoch = 0;
    qint64 m_scriptRevision = 0;
    qint64 m_alignmentEpoch = 0;
    qint64 m_lastLedgerRevision = -1;
    int m_recoveryAttempts = 0;
    std::shared_ptr<AlignmentActorClient> m_actorClient;
    std::unique_ptr<ObservationLedger> m_shadowLedger;
    std::vector<std::shared_ptr<AlignmentActorClient>> m_retiredClients;
    std::map<quint64, QFuture<void>> m_pendingActorRequests;
    quint64 m_nextRequestTag = 0;
    std::optional<QFuture<void>> m_teardownChain;
    quint64 m_teardownSerial = 0;
    int m_consecutiveFailures = 0;
    int m_stableAdvanceCount = 0;
    std::optional<VisualFocusState> m_stagedFocus;

    std::optional<ViewportCharRange> m_currentViewport;
    qint64 m_viewportRevisionCounter = 0;
    qint64 m_manualInteractionCounter = 0;
    bool m_manualViewportPending = false;
    std::optional<qint64> m_pendingManualInteractionRevision;
    qint64 m_styleChangeSuppressUntil = 0;
    std::unique_ptr<Timer> m_flushTimer;
    std::unique_ptr<Timer> m_resumeTimer;

    qint64 m_lastStagingLogAt = 0;
    QString m_lastDecisionKey;
    qint64 m_lastDecisionLogAt = 0;
    qint64 m_lastViewportLogAt = 0;
    QString m_lastViewportDiagnostic;
    qint64 m_lastViewportDiagnosticAt = 0;

    FollowLatencyTrace m_trace;
    std::optional<TraceKey> m_lastFocusTraceKey;

    // Decode-profile steering.
    bool m_vadActive = false;
    qint64 m_vadChangedAt = 0;
    bool m_vadSignalSeen = false;
    qint64 m_lastPartialAt = 0;
    qint64 m_englishMatchBoostUntil = 0;
    qint64 m_partialActivityBoostUntil = 0;
    std::optional<RealtimeDecodeProfile> m_currentDecodeProfile;
    QString m_decodeProfileReason;
    bool m_decodeTuningStarted = false;
    qint64 m_lastDecodeDiagnosticAt = 0;
    std::unique_ptr<Timer> m_autoNormalFallbackTimer;
    QString m_tuningVariantName = QString::fromLatin1(tuningName);
    qint64 m_constructedAtMicros = 0;

    // Speech rate.
    std::optional<qint64> m_speechRateAnchorAt;
    std::optional<qint64> m_speechRateAnchorIndex;
    qint64 m_localObservationCounter = 0;
};

extern const Provider<std::shared_ptr<VoiceFollowController>> voiceFollowControllerProvider;
