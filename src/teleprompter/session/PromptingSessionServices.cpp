/*
 * Supplies the default bodies of the session's neighbour interfaces and the providers that hand
 * out their implementations. The defaults return finished futures, so a session can await them
 * just like real work and goes straight on.
 */
#include "teleprompter/session/PromptingSessionServices.h"

#include "teleprompter/session/RecordingPrompterVideo.h"

#include "core/AsyncSupport.h"

// A ready future is needed here: a default-constructed QFuture counts as cancelled, not as
// successfully finished.
QFuture<void> PrompterVideoRecording::stopVideoRecording()
{
    return readyFuture();
}

QFuture<void> PrompterVideoRecording::disposeVideoSession()
{
    return readyFuture();
}

QFuture<void> PrompterVideoRecording::stopVideoForExit()
{
    return readyFuture();
}

QFuture<void> PrompterSessionAnalyticsService::trackSessionEnd(PrompterSessionAnalyticsScreen &, const QString &)
{
    return readyFuture();
}

QFuture<void> PrompterSessionAnalyticsService::trackSessionEndOnExit(const PrompterSessionAnalytics &,
                                                                     const PromptingSessionCounters &)
{
    return readyFuture();
}

QFuture<void> PrompterOutputCoordinator::closePrompterOutput()
{
    return readyFuture();
}

const Provider<std::shared_ptr<PrompterVideoRecording>> prompterVideoRecordingProvider(
    [](ProviderRef &ref) -> std::shared_ptr<PrompterVideoRecording> {
        return std::make_shared<RecordingPrompterVideo>(ref.container());
    },
    "prompterVideoRecordingProvider");
const Provider<std::shared_ptr<PrompterSessionAnalyticsService>>
    prompterSessionAnalyticsProvider([](ProviderRef &) { return std::make_shared<PrompterSessionAnalyticsService>(); },
                                     "prompterSessionAnalyticsProvider");
// Provides a function and not a coordinator, so each call makes a separate object for its session.
// The default ignores the container, session and host it is given, and its coordinator offers no
// output controls.
const Provider<PrompterOutputCoordinatorFactory> prompterOutputCoordinatorFactoryProvider(
    [](ProviderRef &) -> PrompterOutputCoordinatorFactory {
        return [](ProviderContainer &, std::weak_ptr<TeleprompterSession>, TeleprompterSessionHost &) {
            return std::make_shared<PrompterOutputCoordinator>();
        };
    },
    "prompterOutputCoordinatorFactoryProvider");
