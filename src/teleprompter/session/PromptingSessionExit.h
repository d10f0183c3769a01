#pragma once
// The session's end. The exit (Esc, Exit, back) closes the page at once and releases the video,
// speech (and with it the follow's loaded script), keep-awake and analytics in the background,
// each bounded in time and skipped once a newer session took over; the follow's next session waits for that release. The disposal, when
// the page goes away without an exit, ends the analytics and releases the same way.
#include "core/Timers.h"

#include <QFuture>
#include <memory>
#include <optional>

class BoundedSpeechStop;
class KeepAwakeHandle;
class PendingDisposals;
class PrompterOnScreenClaim;
class PrompterOutputLink;
class PrompterSessionAnalyticsService;
class PrompterStartCoordinator;
class PrompterVideoRecording;
class PromptingSessionState;
class SpeechProvider;
class VoiceFollowController;

class PromptingSessionExit : public std::enable_shared_from_this<PromptingSessionExit>
{
public:
    static constexpr int videoDisposeLimitMs = 10000;
    static constexpr int sessionEndLimitMs = 5000;

    struct Parts {
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<PrompterStartCoordinator> startCoordinator;
        std::shared_ptr<PrompterOutputLink> output;
        std::shared_ptr<PrompterOnScreenClaim> onScreen;
        std::shared_ptr<BoundedSpeechStop> speechStop;
        std::shared_ptr<TimerScheduler> timers;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
        std::shared_ptr<SpeechProvider> speech;
        std::shared_ptr<VoiceFollowController> follow;
        std::shared_ptr<PrompterVideoRecording> video;
        std::shared_ptr<PrompterSessionAnalyticsService> analytics;
        std::shared_ptr<PendingDisposals> pendingDisposals;
    };
    explicit PromptingSessionExit(Parts parts);

    QFuture<void> exitPrompterSession();
    // The exit's release while it runs.
    std::optional<QFuture<void>> pendingExitFuture() const { return m_pendingExit; }
    // The disposal's share: the analytics end ("dispose") and the release of a current session.
    void endOnDispose();

private:
    struct ExitRecord;

    std::shared_ptr<ExitRecord> captureExitResources();
    QFuture<void> runVideoStopForExit(std::shared_ptr<ExitRecord> record);
    QFuture<void> disposeVideoSessionOnce(std::shared_ptr<PrompterVideoRecording> video);
    QFuture<void> releaseSessionResources(std::shared_ptr<ExitRecord> record);
    QFuture<void> releaseOnDispose();
    QFuture<void> releaseKeepAwake();
    void clearPendingExitFuture(int id);

    Parts m_parts;
    bool m_videoDisposeOnce = false;
    std::optional<QFuture<void>> m_videoStopOnce;
    std::optional<QFuture<void>> m_pendingExit;
    int m_pendingExitId = 0;
};
