#pragma once
// What a prompting session needs of its neighbours: the video recording (by default the app's
// recording notifier, RecordingPrompterVideo), the session analytics and the prompter output.
// The last two are small interfaces with a provider whose default does nothing; output/ and app/
// install the real ones.
#include "core/Providers.h"
#include "library/OraScript.h"
#include "teleprompter/session/PrompterDisplayState.h"

#include <QDateTime>
#include <QFuture>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

enum class VideoRecordingPhase { idle, preparing, recording, paused, saving };
// A video is being taken: recording or paused.
inline bool isRecordingActive(VideoRecordingPhase phase)
{
    return phase == VideoRecordingPhase::recording || phase == VideoRecordingPhase::paused;
}

class PrompterVideoRecording
{
public:
    virtual ~PrompterVideoRecording() = default;
    virtual VideoRecordingPhase recordingState() const { return VideoRecordingPhase::idle; }
    virtual QFuture<void> stopVideoRecording();
    virtual void resetRecordingClock() {}
    virtual QFuture<void> disposeVideoSession();
    virtual QFuture<void> stopVideoForExit();
    // What the Stop confirmation offers when the recording still runs after it.
    virtual void showRecordingUnsupported() {}
};

// One prompting session as analytics measures it: made when the script is prepared, held by the
// screen until the session ends.
struct PrompterSessionAnalytics {
    QString analyticsSessionId;
    QDateTime startedAt;
    std::optional<QDateTime> backgroundStartedAt;
    qint64 backgroundTotalMs = 0;
    int backgroundCount = 0;
    // The screen's script-length bucket and speech language, set and cleared with the session.
    QString scriptLengthBucket;
    QString speechLanguage;
};

struct PromptingSessionCounters {
    bool usedVoiceFollow = false;
    bool usedRecording = false;
    int pauseCount = 0;
    int resumeCount = 0;
    int rewindCount = 0;
};

class PrompterSessionAnalyticsScreen;

// Session analytics over the screen's session fields; this default measures nothing.
class PrompterSessionAnalyticsService
{
public:
    virtual ~PrompterSessionAnalyticsService() = default;
    // Nothing while the screen holds a session.
    virtual void startSessionAnalytics(PrompterSessionAnalyticsScreen &, const OraScript &) {}
    // Without a state the screen's current one counts.
    virtual void updateSessionForegroundState(PrompterSessionAnalyticsScreen &, std::optional<AppLifecycleState>) {}
    // tp_session_end with this end reason ("dispose", ...); the screen's fields are cleared at once.
    virtual QFuture<void> trackSessionEnd(PrompterSessionAnalyticsScreen &, const QString &endReason);
    // tp_session_end with end_reason "exit" for the fields the exit took from the screen; also
    // feeds the review prompt.
    virtual QFuture<void> trackSessionEndOnExit(const PrompterSessionAnalytics &, const PromptingSessionCounters &);
};

// What the status bar shows of the prompter output.
struct PrompterOutputControlState {
    bool isOpen = false; // floating or on a display
    bool isFloating = false;
    bool isInterrupted = false; // the output window stopped answering
};

// The main window's side of the prompter output.
class PrompterOutputCoordinator
{
public:
    virtual ~PrompterOutputCoordinator() = default;
    virtual void pushPrompterStateToOutput(const PrompterDisplayState &) {}
    virtual void sendPrompterOutputLocale(const QString &) {}
    virtual QFuture<void> closePrompterOutput();
    virtual void dispose() {}

    // The screen's output controls. A coordinator that offers none (this default) leaves the
    // status bar without them.
    virtual bool offersOutputControls() const { return false; }
    virtual PrompterOutputControlState outputControlState() const { return {}; }
    // Called after every status change; the screen redraws its controls.
    virtual void setOutputControlListener(std::function<void()>) {}
    // screen: the teleprompter screen (parent of the picker, place of the failure message).
    virtual void openOutputPicker(QWidget * /*screen*/) {}
    virtual void closeOutputFromPrompter(QWidget * /*screen*/) {}
    virtual void resetFloatingFromPrompter() {}
};
class TeleprompterSession;
class TeleprompterSessionHost;
// Makes the output coordinator of a session's screen (the host); the output window's commands
// run the session's actions.
using PrompterOutputCoordinatorFactory = std::function<std::shared_ptr<PrompterOutputCoordinator>(
    ProviderContainer &container, std::weak_ptr<TeleprompterSession> session, TeleprompterSessionHost &host)>;

extern const Provider<std::shared_ptr<PrompterVideoRecording>> prompterVideoRecordingProvider;
extern const Provider<std::shared_ptr<PrompterSessionAnalyticsService>> prompterSessionAnalyticsProvider;
extern const Provider<PrompterOutputCoordinatorFactory> prompterOutputCoordinatorFactoryProvider;
