#pragma once
// The user's moves of the reading point: a sync to a character (or the phrase before a
// tapped one), a rewind of about fifteen seconds of speech, a reset to the start and a
// stop that keeps the highlight. Each starts a new alignment epoch and tells the actor.
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Providers.h"

#include <QFuture>
#include <memory>
#include <optional>

class DecodeProfileSteering;
class FocusPublisher;
class FollowReplyApplier;
class FollowRuntimeReset;
class FollowSession;
class FollowTraceRecorder;
class FollowViewport;
class SpeechRateSampler;

class FollowManualMoves : public std::enable_shared_from_this<FollowManualMoves>
{
public:
    FollowManualMoves(ProviderContainer &container, std::shared_ptr<FollowSession> session,
                      std::shared_ptr<FocusPublisher> focus, std::shared_ptr<FollowViewport> viewport,
                      std::shared_ptr<DecodeProfileSteering> steering, std::shared_ptr<SpeechRateSampler> speechRate,
                      std::shared_ptr<FollowTraceRecorder> trace, std::shared_ptr<FollowReplyApplier> replies,
                      std::shared_ptr<FollowRuntimeReset> runtime);
    FollowManualMoves(const FollowManualMoves &) = delete;
    FollowManualMoves &operator=(const FollowManualMoves &) = delete;

    void syncToCharIndex(qint64 charIndex, std::optional<qint64> hintIndex = std::nullopt);
    void rewindBySpeechRate();
    void resetFollowPosition();
    void stopListeningKeepHighlight();

private:
    qint64 predictedIndexAfter(const ScriptContent &content, qint64 index) const;
    QFuture<void> sendAlignmentControl(std::shared_ptr<AlignmentActorClient> client, AlignmentControlEvent event,
                                       qint64 charIndex);

    ProviderContainer *m_container;
    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<FocusPublisher> m_focus;
    std::shared_ptr<FollowViewport> m_viewport;
    std::shared_ptr<DecodeProfileSteering> m_steering;
    std::shared_ptr<SpeechRateSampler> m_speechRate;
    std::shared_ptr<FollowTraceRecorder> m_trace;
    std::shared_ptr<FollowReplyApplier> m_replies;
    std::shared_ptr<FollowRuntimeReset> m_runtime;
};
