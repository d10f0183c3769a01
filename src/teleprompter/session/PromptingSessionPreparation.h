#pragma once
// The session's preparation after its screen's first frame: it waits out the teardown a former
// session left, takes a new follow session, loads the selected script into it (no script: a
// snack bar and the route closes), starts the session's analytics, shows the prompter, sets
// keep-awake as listening asks, and schedules the recogniser's quiet warm-up after the next frame.
#include "core/FrameScheduler.h"
#include "core/Timers.h"

#include <QFuture>
#include <memory>

class KeepAwakeHandle;
class PrompterSessionAnalyticsService;
class PromptingSessionState;
class RecognizerWarmUp;
class VoiceFollowController;

class PromptingSessionPreparation : public std::enable_shared_from_this<PromptingSessionPreparation>
{
public:
    struct Parts {
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<VoiceFollowController> follow;
        std::shared_ptr<PrompterSessionAnalyticsService> analytics;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
        std::shared_ptr<RecognizerWarmUp> warmUp;
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<TimerScheduler> timers;
    };
    explicit PromptingSessionPreparation(Parts parts);

    QFuture<void> prepareFollowSession();

private:
    void scheduleWarmUpAfterFrame();

    Parts m_parts;
};
