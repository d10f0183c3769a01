/*
 * Lets the video stop flow reach the session through a narrow interface without keeping it alive.
 * Each call that needs the session locks a weak pointer for its own duration and forwards to it.
 * Once the session is gone, queries give neutral answers and actions do nothing, so the flow can
 * run to its end without checking for that itself.
 */
#pragma once
// What the video stop flow uses of the session; it outlives neither the session nor its exit.
// Only the session's own source includes it.
#include "core/AsyncSupport.h"
#include "recording/RecordingClock.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/RecordingPrompterVideo.h"
#include "teleprompter/session/TeleprompterSession.h"

// Nested in the session, which gives it access to private members such as m_startCoordinator and
// m_follow.
class TeleprompterSession::VideoStopAdapter final : public VideoStopScreen
{
public:
    explicit VideoStopAdapter(std::weak_ptr<TeleprompterSession> session) : m_session(std::move(session)) {}

    bool isMounted() const override
    {
        const auto session = m_session.lock();
        return session && session->mounted();
    }
    bool isStartPhaseIdle() const override
    {
        const auto session = m_session.lock();
        return session && session->m_startCoordinator->phase() == PrompterStartPhase::idle;
    }
    void showSnackMessage(const QString &message) override
    {
        if (const auto session = m_session.lock())
            session->showSnackMessage(message);
    }
    // The session's own stop limit is the flow's.
    QFuture<std::optional<QString>> stopRecognitionWithTimeout(int) override
    {
        const auto session = m_session.lock();
        // With no session or no speech provider there is nothing to stop, which counts as a
        // successful stop: an empty optional means no error text.
        if (!session || !session->m_speech)
            return ::readyFuture(std::optional<QString>());
        return session->stopRecognitionWithTimeout(session->m_speech);
    }
    void stopListeningKeepHighlight() override
    {
        if (const auto session = m_session.lock(); session && session->m_follow)
            session->m_follow->stopListeningKeepHighlight();
    }
    QFuture<void> setKeepScreenAwake(bool awake) override
    {
        const auto session = m_session.lock();
        return session ? session->setKeepScreenAwake(awake) : ::readyFuture();
    }
    // This desktop shows no overlay window.
    QFuture<void> closePrompterOverlay() override { return ::readyFuture(); }
    qint64 currentSessionEpoch() const override
    {
        const auto session = m_session.lock();
        // -1 stands for no epoch, when the session or its follow controller is gone.
        return session && session->m_follow ? session->m_follow->sessionEpoch() : -1;
    }
    RecordingClock &recordingClock() override
    {
        const auto session = m_session.lock();
        // A reference has to be returned even without a session, so the adapter's own clock serves
        // then. It is separate from the session's clock and shares no state with it.
        return session ? session->m_recordingClock : m_detachedClock;
    }

private:
    std::weak_ptr<TeleprompterSession> m_session;
    RecordingClock m_detachedClock;
};
