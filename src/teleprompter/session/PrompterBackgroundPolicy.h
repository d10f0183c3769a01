#pragma once
// What the session does as the app goes behind and comes back: hidden, paused or quitting stops a
// start, a recording and listening (one such stop at a time); back in front, keep-awake follows
// listening and the chrome shows. Session analytics hears every change.
#include "teleprompter/session/PromptingSessionServices.h"

#include <QFuture>
#include <memory>
#include <vector>

class KeepAwakeHandle;
class PrompterChromeController;
class PrompterStartCoordinator;
class PromptingSessionState;
class SpeechProvider;

class PrompterBackgroundPolicy : public std::enable_shared_from_this<PrompterBackgroundPolicy>
{
public:
    struct Parts {
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<PrompterStartCoordinator> startCoordinator;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
        std::shared_ptr<SpeechProvider> speech;
        std::shared_ptr<PrompterVideoRecording> video;
        std::shared_ptr<PrompterSessionAnalyticsService> analytics;
        std::shared_ptr<PrompterChromeController> chrome;
    };
    explicit PrompterBackgroundPolicy(Parts parts);
    PrompterBackgroundPolicy(const PrompterBackgroundPolicy &) = delete;
    PrompterBackgroundPolicy &operator=(const PrompterBackgroundPolicy &) = delete;

    // Session analytics also hears the busy flag and the recording's status change.
    void listen(ProviderContainer &container);
    void detach() { m_subscriptions.clear(); }

    void onAppLifecycleChanged(AppLifecycleState state);
    QFuture<void> handleAppBackground();

private:
    void handleAppResumed();
    QFuture<void> stopListeningInBackground();

    Parts m_parts;
    std::vector<ProviderSubscription> m_subscriptions;
    bool m_backgroundStopRunning = false;
};
