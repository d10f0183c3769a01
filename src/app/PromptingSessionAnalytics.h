#pragma once
// How prompting sessions go: one "tp_session_start" and one "tp_session_end" per session, with
// how long it ran, how much of that the app spent in the background and how often it went there.
// More than 30 minutes in the background ends the session as timed out; a new one starts when the
// user comes back. Every end also feeds the review prompt.
//
// The operations work on the teleprompter screen's session fields (PrompterSessionAnalyticsScreen);
// the screen calls them at the start of a session, on every lifecycle or busy change, at its
// disposal, and the exit sequence at its end.
#include "core/Clock.h"
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "teleprompter/session/PrompterSessionAnalyticsScreen.h"

#include <QVariantMap>
#include <functional>

inline constexpr qint64 sessionBackgroundLimitMs = 1800 * 1000;

// "empty", "short", "medium", "long" or "very_long".
QString scriptLengthBucket(qint64 wordCount);
// session_id, duration_seconds, active_duration_seconds, background_seconds, background_count; an
// open background interval counts up to end, and no time is negative.
QVariantMap sessionEndMetrics(const PrompterSessionAnalytics &session, const QDateTime &end);

class PromptingSessionAnalytics final : public PrompterSessionAnalyticsService
{
public:
    using CaptureEvent = std::function<void(const QString &name, const QVariantMap &properties)>;
    // Throws when the review prompt's counters could not be stored.
    using RecordSessionForReview =
        std::function<void(const QString &endReason, qint64 activeSeconds, bool usedVoiceFollow)>;

    struct Environment {
        CaptureEvent captureEvent;                     // the analytics service of the container when empty
        RecordSessionForReview recordSessionForReview; // the review prompt of the container when empty
        const Clock *clock = nullptr;                  // appClock() when null
        std::function<QString()> newSessionId;         // a random UUID when empty
    };

    // Reads the speech, recording, busy and selected-script state from the container at each call.
    explicit PromptingSessionAnalytics(ProviderContainer &container);
    PromptingSessionAnalytics(ProviderContainer &container, Environment environment);

    void startSessionAnalytics(PrompterSessionAnalyticsScreen &screen, const OraScript &script) override;
    void updateSessionForegroundState(PrompterSessionAnalyticsScreen &screen,
                                      std::optional<AppLifecycleState> state) override;
    QFuture<void> trackSessionEnd(PrompterSessionAnalyticsScreen &screen, const QString &endReason) override;
    // Ends the session at end rather than now.
    QFuture<void> trackSessionEnd(PrompterSessionAnalyticsScreen &screen, const QString &endReason,
                                  const QDateTime &end);
    // Ends the session as "background_timeout" when the background began and, on a screen still
    // prompting a selected script, starts the next one now.
    QFuture<void> restartSessionAnalyticsAfterBackground(PrompterSessionAnalyticsScreen &screen,
                                                         const QDateTime &backgroundStartedAt);
    // Failures are logged; the future never fails.
    QFuture<void> trackSessionEndOnExit(const PrompterSessionAnalytics &session,
                                        const PromptingSessionCounters &counters) override;

private:
    QVariantMap endProperties(const QString &endReason, const PrompterSessionAnalytics &session,
                              const PromptingSessionCounters &counters, const QDateTime &end) const;

    // The session's exit may call in after the app's container has gone (a quit while the prompter
    // closes): what reads it then throws ProviderContainerDisposed instead of reading freed memory.
    ProviderContainerHandle m_container;
    Environment m_environment;
    const Clock &m_clock;
};

// Installs PromptingSessionAnalytics as the prompting sessions' analytics.
ProviderOverride promptingSessionAnalyticsOverride();
