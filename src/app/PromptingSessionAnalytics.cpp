/*
 * Tracks one prompting session at a time in the optional slot and the counters that the screen
 * owns, and reports its start and end as events. Starting fills the slot, foreground changes add
 * closed background intervals to it, and ending computes the metrics, empties the slot and then
 * sends. A background stay over the limit ends the session at the moment the stay began and starts
 * another through the same two paths. The exit path gets the session and counters as arguments and
 * reads neither screen nor container.
 */
#include "app/PromptingSessionAnalytics.h"

#include "app/review/ReviewPromptService.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/StateError.h"
#include "core/analytics/AnalyticsService.h"
#include "library/ScriptProviders.h"
#include "recording/VideoRecordingNotifier.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"

#include <QUuid>
#include <algorithm>

namespace {
const QString settingsTag = QStringLiteral("Settings");

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

// A state not listed here counts as foreground, so a change to it closes an open background
// interval.
bool countsAsBackground(AppLifecycleState state)
{
    return state == AppLifecycleState::paused || state == AppLifecycleState::hidden ||
           state == AppLifecycleState::detached;
}
} // namespace

// Each limit belongs to the bucket above it: 299 words are "short", 300 "medium", 1200 "long" and
// 3000 "very_long". Zero and negative counts are "empty".
QString scriptLengthBucket(qint64 wordCount)
{
    if (wordCount <= 0)
        return QStringLiteral("empty");
    if (wordCount < 300)
        return QStringLiteral("short");
    if (wordCount < 1200)
        return QStringLiteral("medium");
    if (wordCount < 3000)
        return QStringLiteral("long");
    return QStringLiteral("very_long");
}

QVariantMap sessionEndMetrics(const PrompterSessionAnalytics &session, const QDateTime &end)
{
    // msecsTo is negative when end lies before the start, as after the clock was set back; the
    // session then lasts 0.
    const qint64 duration = std::max<qint64>(0, session.startedAt.msecsTo(end));
    qint64 background = session.backgroundTotalMs;
    if (session.backgroundStartedAt)
        background += std::max<qint64>(0, session.backgroundStartedAt->msecsTo(end));
    // Keeps the active time from going negative. Each figure is cut to whole seconds by itself, so
    // they need not add up: 10500 ms with 3700 ms in the background gives 10 in all, 6 active and
    // 3 background.
    background = std::min(background, duration);
    return {
        {QStringLiteral("session_id"), session.analyticsSessionId},
        {QStringLiteral("duration_seconds"), qlonglong(duration / 1000)},
        {QStringLiteral("active_duration_seconds"), qlonglong((duration - background) / 1000)},
        {QStringLiteral("background_seconds"), qlonglong(background / 1000)},
        {QStringLiteral("background_count"), qlonglong(session.backgroundCount)},
    };
}

PromptingSessionAnalytics::PromptingSessionAnalytics(ProviderContainer &container)
    : PromptingSessionAnalytics(container, Environment{})
{
}

// The argument is moved from first, so the clock is taken from the member; this needs
// m_environment to be declared before m_clock. A clock passed in is held by reference and must
// outlive this object.
PromptingSessionAnalytics::PromptingSessionAnalytics(ProviderContainer &container, Environment environment)
    : m_container(container), m_environment(std::move(environment)),
      m_clock(m_environment.clock ? *m_environment.clock : appClock())
{
    // The services are held, not looked up later: an exit may end its session after the app's
    // container is gone (a quit while the prompter closes).
    if (!m_environment.captureEvent)
        m_environment.captureEvent =
            [service = container.read(analyticsServiceProvider)](const QString &name, const QVariantMap &properties) {
                service->captureEvent(name, properties);
            };
    if (!m_environment.recordSessionForReview)
        m_environment.recordSessionForReview =
            [review = container.read(reviewPromptServiceProvider)](const QString &reason, qint64 active, bool voice) {
                review->recordSessionForReview(reason, active, voice);
            };
    if (!m_environment.newSessionId)
        m_environment.newSessionId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

void PromptingSessionAnalytics::startSessionAnalytics(PrompterSessionAnalyticsScreen &screen, const OraScript &script)
{
    std::optional<PrompterSessionAnalytics> &slot = screen.sessionAnalytics();
    // A session already under way goes on: a repeated call sends no second start and leaves the
    // counters alone.
    if (slot)
        return;
    const bool withVoiceFollow = m_container->read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
    const VideoRecordingStatus recording = m_container->read(videoRecordingProvider).status;
    // Preparing, paused and saving count as recording too, not just the time when frames are
    // taken.
    const bool withRecording = recording == VideoRecordingStatus::preparing ||
                               recording == VideoRecordingStatus::recording ||
                               recording == VideoRecordingStatus::paused || recording == VideoRecordingStatus::saving;

    PrompterSessionAnalytics session;
    session.analyticsSessionId = m_environment.newSessionId();
    session.startedAt = m_clock.now();
    session.scriptLengthBucket = scriptLengthBucket(script.wordCount);
    session.speechLanguage = m_container->read(effectiveSpeechLanguageProvider);
    slot = session;
    PromptingSessionCounters &counters = screen.sessionCounters();
    // Clears what an earlier session left. Voice follow or recording that is already on at the
    // start counts as used, and the end event reports these flags.
    counters = {};
    counters.usedVoiceFollow = withVoiceFollow;
    counters.usedRecording = withRecording;

    // The slot is filled before the event is sent, so a failure here leaves the session running
    // and its end is still tracked.
    try {
        m_environment.captureEvent(QStringLiteral("tp_session_start"),
                                   {{QStringLiteral("session_id"), session.analyticsSessionId},
                                    {QStringLiteral("script_length_bucket"), session.scriptLengthBucket},
                                    {QStringLiteral("speech_language"), session.speechLanguage},
                                    {QStringLiteral("started_with_voice_follow"), withVoiceFollow},
                                    {QStringLiteral("started_with_recording"), withRecording}});
    } catch (...) {
        logWarning(QStringLiteral("Session start analytics failed: ") + errorText(std::current_exception()),
                   settingsTag);
    }
    // A session that starts in the background opens its first interval at once.
    updateSessionForegroundState(screen, std::nullopt);
}

void PromptingSessionAnalytics::updateSessionForegroundState(PrompterSessionAnalyticsScreen &screen,
                                                             std::optional<AppLifecycleState> state)
{
    std::optional<PrompterSessionAnalytics> &session = screen.sessionAnalytics();
    if (!session || !screen.isScreenMounted())
        return;
    // Without a given state the screen's current one decides. While the prompter is busy the
    // session counts as in the foreground, whatever the app's state, and that time stays active
    // time.
    const bool background =
        countsAsBackground(state.value_or(screen.appLifecycleState())) && !m_container->read(prompterBusyFlagProvider);
    const QDateTime now = m_clock.now();
    if (background) {
        // Several background states in a row, such as hidden and then paused, keep the first start
        // time and count as one interval.
        if (!session->backgroundStartedAt) {
            session->backgroundStartedAt = now;
            ++session->backgroundCount;
        }
        return;
    }
    if (!session->backgroundStartedAt)
        return;
    const QDateTime began = *session->backgroundStartedAt;
    const qint64 away = began.msecsTo(now);
    // The limit itself still continues the session: 1,800,000 ms are added to the total, 1,800,001
    // ms lead to a restart. A negative span also lands here and adds 0.
    if (away <= sessionBackgroundLimitMs) {
        session->backgroundTotalMs += std::max<qint64>(0, away);
        session->backgroundStartedAt.reset();
        return;
    }
    restartSessionAnalyticsAfterBackground(screen, began);
}

QVariantMap PromptingSessionAnalytics::endProperties(const QString &endReason, const PrompterSessionAnalytics &session,
                                                     const PromptingSessionCounters &counters,
                                                     const QDateTime &end) const
{
    // Metrics and counters go into one flat map. trackSessionEnd and the exit path later read
    // active_duration_seconds back from it for the review prompt, so both receivers get the same
    // figure.
    QVariantMap properties = sessionEndMetrics(session, end);
    properties.insert(QStringLiteral("end_reason"), endReason);
    properties.insert(QStringLiteral("script_length_bucket"), orUnknown(session.scriptLengthBucket));
    properties.insert(QStringLiteral("speech_language"), orUnknown(session.speechLanguage));
    properties.insert(QStringLiteral("used_voice_follow"), counters.usedVoiceFollow);
    properties.insert(QStringLiteral("used_recording"), counters.usedRecording);
    properties.insert(QStringLiteral("pause_count"), qlonglong(counters.pauseCount));
    properties.insert(QStringLiteral("resume_count"), qlonglong(counters.resumeCount));
    properties.insert(QStringLiteral("rewind_count"), qlonglong(counters.rewindCount));
    return properties;
}

QFuture<void> PromptingSessionAnalytics::trackSessionEnd(PrompterSessionAnalyticsScreen &screen,
                                                         const QString &endReason)
{
    return trackSessionEnd(screen, endReason, m_clock.now());
}

QFuture<void> PromptingSessionAnalytics::trackSessionEnd(PrompterSessionAnalyticsScreen &screen,
                                                         const QString &endReason, const QDateTime &end)
{
    std::optional<PrompterSessionAnalytics> &slot = screen.sessionAnalytics();
    // Without a session there is nothing to end, so a second call succeeds and sends nothing.
    if (!slot)
        return readyFuture();
    PromptingSessionCounters &counters = screen.sessionCounters();
    // The slot and counters are references into the screen's fields, so everything needed from
    // them is read before they are cleared below.
    const QVariantMap properties = endProperties(endReason, *slot, counters, end);
    const bool usedVoiceFollow = counters.usedVoiceFollow;
    // Cleared before anything is sent, so a new session can start at once.
    slot.reset();
    counters = {};
    try {
        m_environment.captureEvent(QStringLiteral("tp_session_end"), properties);
        // Runs only when the event went through without a throw. An error from either call comes
        // back in the future instead of being thrown at the caller.
        m_environment.recordSessionForReview(
            endReason, properties.value(QStringLiteral("active_duration_seconds")).toLongLong(), usedVoiceFollow);
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
    return readyFuture();
}

// A session from 10:00 that went to the background at 10:05 and returned at 10:40 is measured up
// to 10:05: 300 seconds long, all of them active. Its background_count still includes that last
// stay, as the count was raised when the interval opened.
QFuture<void> PromptingSessionAnalytics::restartSessionAnalyticsAfterBackground(PrompterSessionAnalyticsScreen &screen,
                                                                                const QDateTime &backgroundStartedAt)
{
    // The ended session counts neither the long absence nor the interval that was open.
    const QFuture<void> ended = trackSessionEnd(screen, QStringLiteral("background_timeout"), backgroundStartedAt);
    if (screen.isScreenMounted() && !screen.isScreenExiting() && !screen.isScreenDisposed()) {
        // The start works because the call above has emptied the slot; with a full one it would
        // return early. Without a selected script no new session begins.
        if (const std::optional<OraScript> script = m_container->read(selectedScriptProvider))
            startSessionAnalytics(screen, *script);
    }
    return ended;
}

// The event and the review prompt have a try block each, so a failure of the first does not keep
// the second from running. The caller's session and counters are left as they are.
QFuture<void> PromptingSessionAnalytics::trackSessionEndOnExit(const PrompterSessionAnalytics &session,
                                                               const PromptingSessionCounters &counters)
{
    const QVariantMap properties = endProperties(QStringLiteral("exit"), session, counters, m_clock.now());
    try {
        m_environment.captureEvent(QStringLiteral("tp_session_end"), properties);
    } catch (...) {
        logWarning(QStringLiteral("Exit session analytics failed: ") + errorText(std::current_exception()),
                   settingsTag);
    }
    try {
        m_environment.recordSessionForReview(QStringLiteral("exit"),
                                             properties.value(QStringLiteral("active_duration_seconds")).toLongLong(),
                                             counters.usedVoiceFollow);
    } catch (...) {
        logWarning(QStringLiteral("Exit review prompt failed: ") + errorText(std::current_exception()), settingsTag);
    }
    return readyFuture();
}

ProviderOverride promptingSessionAnalyticsOverride()
{
    // The service is built with the container of the ref that creates it and reads its state from
    // there.
    return prompterSessionAnalyticsProvider.overrideWith([](ProviderRef &ref) {
        return std::static_pointer_cast<PrompterSessionAnalyticsService>(
            std::make_shared<PromptingSessionAnalytics>(ref.container()));
    });
}
