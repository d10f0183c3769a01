/*
 * Takes recogniser output along two paths. Observations from the speech provider's listener go to
 * the ledger first, then through a coroutine to the actor, whose reply is passed to the reply
 * applier. Recognised text handed to handleRecognizedText is logged and traced, and its speech
 * activity is passed to the decode steering. Both paths start the speech-rate anchor and build
 * trace keys from the session epoch, sequence, alignment epoch and audio window end. The feed must
 * be owned by a shared_ptr before attach is called.
 */
#include "teleprompter/follow/RecognizerFeed.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/DecodeProfileSteering.h"
#include "teleprompter/follow/FollowClock.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowReplyApplier.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowTraceRecorder.h"
#include "teleprompter/follow/FollowViewport.h"
#include "teleprompter/follow/SpeechRateSampler.h"

RecognizerFeed::RecognizerFeed(std::shared_ptr<SpeechProvider> speech, std::shared_ptr<const FollowClock> clock,
                               std::shared_ptr<FollowSession> session, std::shared_ptr<const FollowViewport> viewport,
                               std::shared_ptr<DecodeProfileSteering> steering,
                               std::shared_ptr<SpeechRateSampler> speechRate,
                               std::shared_ptr<FollowTraceRecorder> trace, std::shared_ptr<FollowReplyApplier> replies)
    : m_speech(std::move(speech)), m_clock(std::move(clock)), m_session(std::move(session)),
      m_viewport(std::move(viewport)), m_steering(std::move(steering)), m_speechRate(std::move(speechRate)),
      m_trace(std::move(trace)), m_replies(std::move(replies))
{
}

void RecognizerFeed::attach()
{
    // The listener holds only a weak pointer, so the provider doesn't keep the feed alive. If no
    // shared_ptr owned the feed yet, this would be empty and every observation would be ignored.
    const std::weak_ptr<RecognizerFeed> weak = weak_from_this();
    m_speech->addObservationListener(this, [weak](const SpeechObservation &observation) {
        if (const auto feed = weak.lock())
            feed->ingestObservationForAlignment(observation);
    });
}

void RecognizerFeed::dispose()
{
    m_speech->removeObservationListener(this);
}

void RecognizerFeed::ingestObservationForAlignment(const SpeechObservation &observation)
{
    // Without a ledger the actor gets nothing either.
    ObservationLedger *ledger = m_session->shadowLedger();
    if (!ledger || m_session->isDisposed())
        return;
    // Read once, so the ledger and the actor get the same receive time.
    const qint64 receivedAt = m_clock->monotonicMicros();
    try {
        // The ledger comes first: if it throws, this observation is not sent to the actor, and the
        // catch keeps the exception from reaching the provider's callback.
        ledger->ingestObservation(observation, receivedAt);
        if (const std::shared_ptr<AlignmentActorClient> &client = m_session->actorClient()) {
            m_speechRate->markFirstObservation();
            m_session->trackActorRequest(forwardObservationToActor(client, observation, receivedAt));
        }
    } catch (...) {
        logWarning(QStringLiteral("[AlignmentV2][shadow] ingest rejected: ") + errorText(std::current_exception()),
                   teleprompterLogTag);
    }
}

// The client and observation are taken by value because the coroutine still needs them after it
// suspends.
QFuture<void> RecognizerFeed::forwardObservationToActor(std::shared_ptr<AlignmentActorClient> client,
                                                        SpeechObservation observation, qint64 receivedAtMicros)
{
    // Keeps the feed alive until the reply has been handled.
    const std::shared_ptr<RecognizerFeed> self = shared_from_this();
    std::optional<TraceKey> key;
    // An observation without a sequence, or with a negative window end, is still sent but leaves
    // no trace.
    if (observation.observationSequence && observation.audioWindowEndSample >= 0)
        key = TraceKey{m_session->sessionEpoch(), *observation.observationSequence, m_session->alignmentEpoch(),
                       observation.audioWindowEndSample};
    if (key) {
        // Counts the request about to be sent: with 2 pending, 3 is recorded.
        m_trace->trace().recordActorBacklog(client->pendingRequestCount() + 1);
        m_trace->recordTraceStage(TeleprompterTraceStage::matchWorkerRequestSent, *key);
    }
    const std::optional<AlignmentViewport> viewport = m_viewport->currentActorViewport();

    bool responseRecorded = false;
    std::exception_ptr failure;
    try {
        const QFuture<AlignmentActorReply> sent = client->sendObservation(observation, receivedAtMicros, viewport);
        const AlignmentActorReply reply = co_await sent;
        if (key) {
            m_trace->trace().recordActorBacklog(client->pendingRequestCount());
            m_trace->recordTraceStage(TeleprompterTraceStage::matchWorkerResponse, *key);
        }
        // Set before the reply is applied, so an exception from the applier doesn't record a
        // second response below.
        responseRecorded = true;
        m_replies->handleObservationReply(client.get(), reply, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The send or the wait failed, so the response stage is recorded here to close the request
    // stage above.
    if (key && !responseRecorded) {
        m_trace->trace().recordActorBacklog(client->pendingRequestCount());
        m_trace->recordTraceStage(TeleprompterTraceStage::matchWorkerResponse, *key);
    }
    // Errors from sending and from applying the reply both end here as a count and a warning; the
    // returned future finishes without an exception.
    m_trace->trace().countFollowOutcome(TeleprompterFollowOutcome::error);
    logWarning(QStringLiteral("[AlignmentV2][cutover] actor observation rejected: ") + errorText(failure),
               teleprompterLogTag);
}

void RecognizerFeed::handleRecognizedText(const SpeechObservation &observation)
{
    if (m_session->isDisposed())
        return;
    const QString text = observation.text.trimmed();
    if (text.isEmpty()) {
        logDebug(QStringLiteral("[跳过] 文本为空"), teleprompterLogTag);
        return;
    }
    QString line = QStringLiteral("[识别] 主句: \"") + text + QLatin1Char('"');
    if (!observation.alternates.isEmpty())
        line += QStringLiteral(", 副句: ") + observation.alternates.join(QStringLiteral(" | "));
    logDebug(line, teleprompterLogTag);
    m_speechRate->markFirstObservation();
    const SpeechObservation trimmed = observation.copyWith(text);

    m_steering->noteResultSpeechActivity(observation.speechActive);

    // Unlike the actor path, a result without a sequence is still traced here, numbered from the
    // local counter starting at 1.
    qint64 sequence = 0;
    if (observation.observationSequence) {
        sequence = *observation.observationSequence;
    } else {
        sequence = ++m_localObservationCounter;
    }
    const TraceKey key{m_session->sessionEpoch(), sequence, m_session->alignmentEpoch(), trimmed.audioWindowEndSample};
    if (trimmed.audioWindowEndMonotonicMicros)
        m_trace->recordTraceStage(TeleprompterTraceStage::audioWindowEnd, key, trimmed.audioWindowEndMonotonicMicros);
    m_trace->recordTraceStage(TeleprompterTraceStage::partialEmitted, key, trimmed.emittedAtMonotonicMicros);
    // The recogniser's own duration stands for the span from decode start to emission; a negative
    // one is dropped.
    if (trimmed.decodeDurationMicros && *trimmed.decodeDurationMicros >= 0)
        m_trace->trace().recordStageDuration(TeleprompterTraceStage::decodeStarted,
                                             TeleprompterTraceStage::partialEmitted, *trimmed.decodeDurationMicros);
    if (!observation.usedIdleDecode && observation.observationOrigin != SpeechObservationOrigin::idle &&
        (!observation.hasSpeechActivitySignal || observation.speechActive))
        m_steering->notePartialActivity();
    // Comes after both activity notes, so the retune takes this result into account.
    m_steering->retuneDecodeProfile();
    m_trace->recordTraceStage(TeleprompterTraceStage::partialPublished, key);
}
