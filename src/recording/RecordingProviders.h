#pragma once
// What video recording runs on: the recorder factory and the time sources (tests put fakes here).
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "recording/CameraRecordingSession.h"

#include <memory>

extern const Provider<CameraRecordingSessionFactory> cameraRecordingSessionFactoryProvider;
extern const Provider<std::shared_ptr<TimerScheduler>> recordingTimerSchedulerProvider;
extern const Provider<std::shared_ptr<Clock>> recordingClockProvider;
