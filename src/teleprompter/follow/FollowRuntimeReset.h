#pragma once
// Clears the follow's running state after a load, a reset or a stop: staged focus and
// resume timers, the last trace key, the success counters, voice activity, the speech
// rate, a pending re-anchor, the suspension and the decode boosts, in that order (the
// re-tunes on the way see cleared voice activity but the old boosts).
#include <memory>

class DecodeProfileSteering;
class FollowSession;
class FollowTraceRecorder;
class FollowViewport;
class SpeechRateSampler;

class FollowRuntimeReset
{
public:
    FollowRuntimeReset(std::shared_ptr<FollowSession> session, std::shared_ptr<FollowViewport> viewport,
                       std::shared_ptr<DecodeProfileSteering> steering, std::shared_ptr<SpeechRateSampler> speechRate,
                       std::shared_ptr<FollowTraceRecorder> trace);

    void resetFollowRuntime();

private:
    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<FollowViewport> m_viewport;
    std::shared_ptr<DecodeProfileSteering> m_steering;
    std::shared_ptr<SpeechRateSampler> m_speechRate;
    std::shared_ptr<FollowTraceRecorder> m_trace;
};
