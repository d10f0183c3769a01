#pragma once
// The session's preparation after its screen's first frame: it waits out the teardown a former
// session left, takes a new follow session, loads the selected script into it (no script: a
// snack bar and the route closes), shows the prompter as soon as the script's text is prepared
// (its compile and actor start go on meanwhile), starts the session's analytics once the load is
// done, sets keep-awake as listening asks, and schedules the recogniser's quiet warm-up after the
// next frame. A load still running when the screen closes is dropped before its actor starts.
#include "core/AsyncSupport.h"
#include "core/FrameScheduler.h"
#include "core/Timers.h"

#include <QFuture>
#include <exception>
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
    // Ends once the script's load has ended, done or failed (the state's isPrepared() tells),
    // or once the preparation stopped before loading; never fails.
    QFuture<void> loadEnded() const { return m_loadEnded.future(); }
    // The load's failure, if it failed.
    std::exception_ptr loadFailure() const { return m_loadFailure; }

private:
    void showPrompter();
    void scheduleWarmUpAfterFrame();

    Parts m_parts;
    bool m_prompterShown = false;
    Completer<void> m_loadEnded;
    std::exception_ptr m_loadFailure;
};
