/*
 * Answers what the session's parts ask about its standing: the flags and the epoch come from its
 * own fields, while recognition state, settings and script are read from the container afresh at
 * each call.
 */
#include "teleprompter/session/PromptingSessionState.h"

#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/TeleprompterSessionHost.h"

PromptingSessionState::PromptingSessionState(ProviderContainerHandle container, TeleprompterSessionHost &host,
                                             std::shared_ptr<VoiceFollowController> follow)
    : m_container(std::move(container)), m_host(host), m_follow(std::move(follow))
{
}

bool PromptingSessionState::mounted() const
{
    // The disposed flag and the container come first, so a disposed session never calls the host.
    return !m_disposed && m_container && m_host.isMounted();
}

bool PromptingSessionState::sessionCurrent() const
{
    // 0 stands for no epoch copied yet. With a copy of 3, a follow that has moved to 4 gives
    // false.
    return m_sessionEpochCopy != 0 && m_follow && m_sessionEpochCopy == m_follow->sessionEpoch();
}

void PromptingSessionState::showSnackMessage(const QString &text) const
{
    m_host.showSnack(PrompterSnack{text, QString(), {}});
}

SpeechRecognitionState PromptingSessionState::recognitionState() const
{
    return m_container->read(speechRecognitionStateProvider);
}

AppSettings PromptingSessionState::settings() const
{
    return m_container->read(settingsProvider);
}

std::optional<OraScript> PromptingSessionState::selectedScript() const
{
    return m_container->read(selectedScriptProvider);
}
