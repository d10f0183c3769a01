#pragma once
// Applies the alignment actor's replies: drops replies of another identity or an older
// ledger revision, counts the follow outcome, keeps the success counters, and moves the
// committed focus with the actor and the visual focus only forward (staged while the
// auto-follow is suspended).
#include "alignment/actor/AlignmentActorClient.h"
#include "teleprompter/follow/FollowLatencyTrace.h"

#include <memory>
#include <optional>

class DecodeProfileSteering;
class FocusPublisher;
class FollowClock;
class FollowSession;
class FollowTraceRecorder;
class FollowViewport;
class SpeechRateSampler;
struct VisualFocusState;

class FollowReplyApplier
{
public:
    FollowReplyApplier(std::shared_ptr<const FollowClock> clock, std::shared_ptr<FollowSession> session,
                       std::shared_ptr<FocusPublisher> focus, std::shared_ptr<FollowViewport> viewport,
                       std::shared_ptr<DecodeProfileSteering> steering, std::shared_ptr<SpeechRateSampler> speechRate,
                       std::shared_ptr<FollowTraceRecorder> trace);

    // Steps after an observation reply arrived: identity checks, classification,
    // statistics, re-tune and application.
    void handleObservationReply(const AlignmentActorClient *client, const AlignmentActorReply &reply,
                                const std::optional<TraceKey> &key);
    // Applies a reply already known to be of the current identity.
    void applyAlignmentResult(const AlignmentActorReply &reply, bool observationReply,
                              const std::optional<TraceKey> &key = std::nullopt);
    void applyResultFocus(const VisualFocusState &focus, bool accepted, const std::optional<TraceKey> &key);
    // next, with its partial and predicted ends no further back than previous's.
    static VisualFocusState mergeMonotonicFocus(const VisualFocusState &next, const VisualFocusState &previous);
    static TeleprompterFollowOutcome classifyFollowOutcome(const AlignmentActorReply &reply);

private:
    void logAlignmentDecision(const AlignmentActorReply &reply);

    std::shared_ptr<const FollowClock> m_clock;
    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<FocusPublisher> m_focus;
    std::shared_ptr<FollowViewport> m_viewport;
    std::shared_ptr<DecodeProfileSteering> m_steering;
    std::shared_ptr<SpeechRateSampler> m_speechRate;
    std::shared_ptr<FollowTraceRecorder> m_trace;

    qint64 m_lastStagingLogAt = 0;
    QString m_lastDecisionKey;
    qint64 m_lastDecisionLogAt = 0;
};
