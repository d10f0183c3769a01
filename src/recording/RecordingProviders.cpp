/*
 * Supplies the default recorder factory, timers and clock for recording; the recorder built here
 * is an UnavailableCameraRecordingSession.
 */
#include "recording/RecordingProviders.h"

const Provider<CameraRecordingSessionFactory> cameraRecordingSessionFactoryProvider(
    [](ProviderRef &) -> CameraRecordingSessionFactory {
        // Gives a function, not a session, so a caller can make its own and replace it after a
        // timeout.
        return [] { return std::make_shared<UnavailableCameraRecordingSession>(); };
    },
    "cameraRecordingSessionFactoryProvider");

const Provider<std::shared_ptr<TimerScheduler>> recordingTimerSchedulerProvider(
    [](ProviderRef &) -> std::shared_ptr<TimerScheduler> { return std::make_shared<QtTimerScheduler>(); },
    "recordingTimerSchedulerProvider");

const Provider<std::shared_ptr<Clock>>
    recordingClockProvider([](ProviderRef &) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); },
                           "recordingClockProvider");
