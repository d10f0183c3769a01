#pragma once
// The Stop control and the stop of recognition it leads to. Stop cancels a start under way,
// ignores a press right after listening began (stopGuardMicros), says to wait while a recording
// is saved and asks before ending a recording; otherwise recognition stops within its limit, the
// highlight stays or the follow position resets, and keep-awake is switched off.
#include "core/Clock.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class BoundedSpeechStop;
class KeepAwakeHandle;
class PrompterListeningStart;
class PrompterStartCoordinator;
class PrompterVideoRecording;
class PromptingSessionState;
class SpeechProvider;
class VoiceFollowController;

class PrompterListeningStop : public std::enable_shared_from_this<PrompterListeningStop>
{
public:
    static constexpr qint64 stopGuardMicros = 1'200'000;

    struct Parts {
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<PrompterStartCoordinator> startCoordinator;
        std::shared_ptr<PrompterListeningStart> listeningStart;
        std::shared_ptr<BoundedSpeechStop> speechStop;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
        std::shared_ptr<SpeechProvider> speech;
        std::shared_ptr<VoiceFollowController> follow;
        std::shared_ptr<PrompterVideoRecording> video;
        std::shared_ptr<const Clock> clock;
    };
    explicit PrompterListeningStop(Parts parts);

    QFuture<void> handlePrimaryStop();
    // The failure's text when the stop timed out or failed and the recogniser was reset.
    QFuture<std::optional<QString>> requestStopRecognition(QString reason, bool keepHighlight = false);

private:
    Parts m_parts;
};
