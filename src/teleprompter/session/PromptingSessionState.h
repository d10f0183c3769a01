#pragma once
// Where one prompting session stands, shared by its parts: whether its screen is still on screen,
// whether it is leaving or gone, the follow session it prepared (its epoch), the app's lifecycle as
// it last heard it, and its analytics record with the counters. It is also what session analytics
// reads and writes (PrompterSessionAnalyticsScreen). UI thread only.
#include "core/ProviderContainerHandle.h"
#include "library/OraScript.h"
#include "settings/AppSettings.h"
#include "speech/decoder/SpeechEnums.h"
#include "teleprompter/session/PrompterSessionAnalyticsScreen.h"

#include <QString>
#include <memory>
#include <optional>

class TeleprompterSessionHost;
class VoiceFollowController;

class PromptingSessionState final : public PrompterSessionAnalyticsScreen
{
public:
    // The host is the screen: it outlives the session's time on screen, and nothing reaches it
    // once the session is disposed.
    PromptingSessionState(ProviderContainerHandle container, TeleprompterSessionHost &host,
                          std::shared_ptr<VoiceFollowController> follow);
    PromptingSessionState(const PromptingSessionState &) = delete;
    PromptingSessionState &operator=(const PromptingSessionState &) = delete;

    // False once the container has gone too: a continuation that resumes after the quit stops there.
    bool mounted() const;
    // True while the follow session this one prepared is still the follow's current one.
    bool sessionCurrent() const;
    TeleprompterSessionHost &host() const { return m_host; }
    // What the session watches, as it stands now (they throw once the container has gone).
    SpeechRecognitionState recognitionState() const;
    AppSettings settings() const;
    std::optional<OraScript> selectedScript() const;
    bool containerAlive() const { return bool(m_container); }
    void showSnackMessage(const QString &text) const;

    bool isDisposed() const { return m_disposed; }
    void markDisposed() { m_disposed = true; }
    bool isExitStarted() const { return m_exitStarted; }
    void markExitStarted() { m_exitStarted = true; }
    bool isPrepared() const { return m_prepared; }
    void markPrepared() { m_prepared = true; }
    qint64 sessionEpochCopy() const { return m_sessionEpochCopy; }
    void setSessionEpochCopy(qint64 epoch) { m_sessionEpochCopy = epoch; }
    void setLifecycle(AppLifecycleState state) { m_lifecycle = state; }

    // PrompterSessionAnalyticsScreen
    std::optional<PrompterSessionAnalytics> &sessionAnalytics() override { return m_analytics; }
    PromptingSessionCounters &sessionCounters() override { return m_counters; }
    AppLifecycleState appLifecycleState() const override { return m_lifecycle; }
    bool isScreenMounted() const override { return mounted(); }
    bool isScreenExiting() const override { return m_exitStarted; }
    bool isScreenDisposed() const override { return m_disposed; }

private:
    ProviderContainerHandle m_container;
    TeleprompterSessionHost &m_host;
    std::shared_ptr<VoiceFollowController> m_follow;
    AppLifecycleState m_lifecycle = AppLifecycleState::resumed;
    bool m_disposed = false;
    bool m_exitStarted = false;
    bool m_prepared = false;
    qint64 m_sessionEpochCopy = 0;
    std::optional<PrompterSessionAnalytics> m_analytics;
    PromptingSessionCounters m_counters;
};
