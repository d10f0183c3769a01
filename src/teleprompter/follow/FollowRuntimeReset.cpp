/*
 * Returns the follow helpers to rest in one call, working only through objects it shares with the
 * rest of the follow; the script loader calls it after installing a script.
 */
#include "teleprompter/follow/FollowRuntimeReset.h"

#include "teleprompter/follow/DecodeProfileSteering.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowTraceRecorder.h"
#include "teleprompter/follow/FollowViewport.h"
#include "teleprompter/follow/SpeechRateSampler.h"

FollowRuntimeReset::FollowRuntimeReset(std::shared_ptr<FollowSession> session, std::shared_ptr<FollowViewport> viewport,
                                       std::shared_ptr<DecodeProfileSteering> steering,
                                       std::shared_ptr<SpeechRateSampler> speechRate,
                                       std::shared_ptr<FollowTraceRecorder> trace)
    : m_session(std::move(session)), m_viewport(std::move(viewport)), m_steering(std::move(steering)),
      m_speechRate(std::move(speechRate)), m_trace(std::move(trace))
{
}

void FollowRuntimeReset::resetFollowRuntime()
{
    // Goes first, so that no resume timer from before the reset can act on the cleared state.
    m_viewport->cancelPendingResume();
    m_trace->forgetLastFocusTraceKey();
    m_session->resetFollowCounters();
    m_steering->resetVoiceActivity();
    m_speechRate->resetRate();
    m_viewport->setManualViewportPending(false);
    // With the suspension lifted, later observation replies are shown and not staged, unless the
    // user is dragging.
    m_viewport->setAutoFollowSuspended(false);
    m_steering->resetActivityBoosts();
}
