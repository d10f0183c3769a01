/*
 * Passes the stop flow's calls on to the parts of a prompting session after testing a weak token
 * of that session. The parts are held by shared pointer and so can outlast it: the token, not
 * their lifetime, decides whether they are used. Once it has expired, a call does nothing or gives
 * a neutral answer.
 */
#include "teleprompter/session/PrompterVideoStopScreen.h"

#include "core/AsyncSupport.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/BoundedSpeechStop.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterStartCoordinator.h"
#include "teleprompter/session/PromptingSessionState.h"

PrompterVideoStopScreen::PrompterVideoStopScreen(Parts parts) : m_parts(std::move(parts)) {}

bool PrompterVideoStopScreen::isMounted() const
{
    return alive() && m_parts.state->mounted();
}

bool PrompterVideoStopScreen::isStartPhaseIdle() const
{
    return alive() && m_parts.startCoordinator->phase() == PrompterStartPhase::idle;
}

void PrompterVideoStopScreen::showSnackMessage(const QString &message)
{
    if (alive())
        m_parts.state->showSnackMessage(message);
}

// No text is the answer for a stop without failure, so a missing speech provider counts as already
// stopped.
QFuture<std::optional<QString>> PrompterVideoStopScreen::stopRecognitionWithTimeout(int)
{
    if (!alive() || !m_parts.speech)
        return ::readyFuture(std::optional<QString>());
    return m_parts.speechStop->stop(m_parts.speech);
}

void PrompterVideoStopScreen::stopListeningKeepHighlight()
{
    if (alive() && m_parts.follow)
        m_parts.follow->stopListeningKeepHighlight();
}

QFuture<void> PrompterVideoStopScreen::setKeepScreenAwake(bool awake)
{
    return alive() ? m_parts.keepAwake->setKeepScreenAwake(awake) : ::readyFuture();
}

QFuture<void> PrompterVideoStopScreen::closePrompterOverlay()
{
    return ::readyFuture();
}

qint64 PrompterVideoStopScreen::currentSessionEpoch() const
{
    return alive() && m_parts.follow ? m_parts.follow->sessionEpoch() : -1;
}

// A reference cannot be empty, so a clock of this object's own stands in after the session.
RecordingClock &PrompterVideoStopScreen::recordingClock()
{
    return alive() ? *m_parts.recordingClock : m_detachedClock;
}
