#pragma once
// Feeds the recogniser's results to the follow: every observation goes into the shadow
// ledger and on to the actor (its reply to the reply applier), and each partial result
// is logged, stamped in the latency trace and steers the decode profile.
#include "speech/SpeechObservation.h"
#include "teleprompter/follow/FollowLatencyTrace.h"

#include <QFuture>
#include <memory>

class AlignmentActorClient;
class DecodeProfileSteering;
class FollowClock;
class FollowReplyApplier;
class FollowSession;
class FollowTraceRecorder;
class FollowViewport;
class SpeechProvider;
class SpeechRateSampler;

class RecognizerFeed : public std::enable_shared_from_this<RecognizerFeed>
{
public:
    RecognizerFeed(std::shared_ptr<SpeechProvider> speech, std::shared_ptr<const FollowClock> clock,
                   std::shared_ptr<FollowSession> session, std::shared_ptr<const FollowViewport> viewport,
                   std::shared_ptr<DecodeProfileSteering> steering, std::shared_ptr<SpeechRateSampler> speechRate,
                   std::shared_ptr<FollowTraceRecorder> trace, std::shared_ptr<FollowReplyApplier> replies);
    RecognizerFeed(const RecognizerFeed &) = delete;
    RecognizerFeed &operator=(const RecognizerFeed &) = delete;

    // Starts and stops listening to the speech provider's observations.
    void attach();
    void dispose();

    void ingestObservationForAlignment(const SpeechObservation &observation);
    void handleRecognizedText(const SpeechObservation &observation);
    qint64 localObservationCounter() const { return m_localObservationCounter; }

private:
    QFuture<void> forwardObservationToActor(std::shared_ptr<AlignmentActorClient> client, SpeechObservation observation,
                                            qint64 receivedAtMicros);

    std::shared_ptr<SpeechProvider> m_speech;
    std::shared_ptr<const FollowClock> m_clock;
    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<const FollowViewport> m_viewport;
    std::shared_ptr<DecodeProfileSteering> m_steering;
    std::shared_ptr<SpeechRateSampler> m_speechRate;
    std::shared_ptr<FollowTraceRecorder> m_trace;
    std::shared_ptr<FollowReplyApplier> m_replies;
    qint64 m_localObservationCounter = 0;
};
