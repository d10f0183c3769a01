/*
 * Joins a prompting session to the app's video recording. Each call looks up the notifier or its
 * state in the container, so no recording state is kept here. Whatever needs the session's screen
 * goes through a weak pointer and does nothing once the screen has gone, or before attachScreen()
 * has been called. The exit stop gathers its services into a context and hands that to the shared
 * stop flow.
 */
#include "teleprompter/session/RecordingPrompterVideo.h"

#include "core/AsyncSupport.h"
#include "core/analytics/AnalyticsService.h"
#include "recording/RecentRecordingsService.h"
#include "recording/RecordingProviders.h"
#include "recording/VideoRecordingNotifier.h"

VideoRecordingPhase videoRecordingPhaseOf(VideoRecordingStatus status)
{
    switch (status) {
    case VideoRecordingStatus::preparing:
        return VideoRecordingPhase::preparing;
    case VideoRecordingStatus::recording:
        return VideoRecordingPhase::recording;
    case VideoRecordingStatus::paused:
        return VideoRecordingPhase::paused;
    case VideoRecordingStatus::saving:
        return VideoRecordingPhase::saving;
    // To a session, ready and error count as idle as well: in none of the three is a recording
    // being prepared, running, paused or saved.
    case VideoRecordingStatus::idle:
    case VideoRecordingStatus::ready:
    case VideoRecordingStatus::error:
        return VideoRecordingPhase::idle;
    }
    // Reached only by a value outside the cases above; it too counts as idle.
    return VideoRecordingPhase::idle;
}

VideoRecordingPhase RecordingPrompterVideo::recordingState() const
{
    return videoRecordingPhaseOf(m_container->read(videoRecordingProvider).status);
}

namespace {
QFuture<void> stoppedOf(QFuture<VideoStopResult> stopping)
{
    // Drops the stop's result but lets its failure through to whoever awaits.
    co_await stopping;
}
} // namespace

QFuture<void> RecordingPrompterVideo::stopVideoRecording()
{
    return stoppedOf(m_container->notifier(videoRecordingProvider)->stopVideoRecording(0));
}

void RecordingPrompterVideo::resetRecordingClock()
{
    // The leading :: picks the free function; a plain call would find this member, which takes no
    // arguments.
    if (const auto screen = m_screen.lock())
        ::resetRecordingClock(*screen);
}

std::shared_ptr<RecentRecordingsService> RecordingPrompterVideo::recentRecordings()
{
    // Made at a session's exit at the latest; its folder check follows 2 s later.
    try {
        return m_container->notifier(recentRecordingsProvider);
    } catch (...) {
        return nullptr; // no database: the recording is only not listed
    }
}

QFuture<void> RecordingPrompterVideo::disposeVideoSession()
{
    // Called for its effect: the service is made before the video session is disposed of, and a
    // failure to make it does not hold that up.
    recentRecordings();
    return m_container->notifier(videoRecordingProvider)->disposeVideoSession();
}

QFuture<void> RecordingPrompterVideo::stopVideoForExit()
{
    const std::shared_ptr<VideoStopScreen> screen = m_screen.lock();
    // With no screen there is no stop flow to run, and the finished future lets the exit go on.
    if (!screen)
        return readyFuture();
    VideoStopContext context;
    context.notifier = m_container->notifier(videoRecordingProvider);
    context.recordingState = m_container->read(videoRecordingProvider);
    context.sessionEpoch = screen->currentSessionEpoch();
    context.timers = m_container->read(recordingTimerSchedulerProvider);
    context.clock = m_container->read(recordingClockProvider);
    // The callbacks below own their services through captured shared pointers, so they need
    // neither this object nor the container when they run later.
    const std::shared_ptr<RecentRecordingsService> recordings = recentRecordings();
    context.addRecentRecording = [recordings](const RecentRecording &recording) {
        return recordings ? recordings->addRecentRecording(recording) : readyFuture();
    };
    const std::shared_ptr<AnalyticsService> analytics = m_container->read(analyticsServiceProvider);
    context.captureEvent = [analytics](const QString &event, const QVariantMap &properties) {
        if (analytics)
            analytics->captureEvent(event, properties);
    };
    return ::stopVideoForExit(screen, std::move(context));
}

void RecordingPrompterVideo::showRecordingUnsupported()
{
    if (const auto screen = m_screen.lock())
        ::showRecordingUnsupported(*screen);
}
