/*
 * Chooses between the normal and the responsive decode profile for speech recognition and asks the
 * speech provider to change only when the choice differs from the last one. The note and boost
 * methods merely record times and flags; retuneDecodeProfile() turns them, together with the
 * session, viewport and focus state, into a profile. A fallback timer returns to normal once
 * partial results and voice have gone quiet. Times are in microseconds from the follow clock, and
 * 0 stands for an event that has not happened.
 */
#include "teleprompter/follow/DecodeProfileSteering.h"

#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowClock.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowViewport.h"

namespace {
constexpr qint64 vadRecentMicros = 2'500'000;
constexpr qint64 vadDropMicros = 2'000'000;
constexpr qint64 partialBoostMicros = 1'200'000;
// In milliseconds, unlike the windows around it, so it is multiplied by 1000 before it is added to
// clock times.
constexpr int autoNormalTimeoutMs = 3000;
constexpr qint64 diagnosticIntervalMicros = 5'000'000;
constexpr qint64 englishMatchBoostMicros = 2'200'000;
} // namespace

DecodeProfileSteering::DecodeProfileSteering(std::shared_ptr<SpeechProvider> speech,
                                             std::shared_ptr<TimerScheduler> timers,
                                             std::shared_ptr<const FollowClock> clock,
                                             std::shared_ptr<const FollowSession> session,
                                             std::shared_ptr<const FollowViewport> viewport,
                                             std::shared_ptr<const FocusPublisher> focus)
    : m_speech(std::move(speech)), m_timers(std::move(timers)), m_clock(std::move(clock)),
      m_session(std::move(session)), m_viewport(std::move(viewport)), m_focus(std::move(focus))
{
}

// The flag alone is not enough: an active report goes stale unless renewed within 2.5 s.
bool DecodeProfileSteering::isVadRecentlyActive(qint64 now) const
{
    return m_vadActive && m_vadChangedAt != 0 && now - m_vadChangedAt <= vadRecentMicros;
}

// Tells whether silence explains recent failures, so that they need no catching up. Until
// onSpeechActivity() has reported once there is no evidence of silence and the answer is false.
// After that, an active flag counts as silence once it is stale, and an inactive one 2 s after the
// last active report, or at once if there was none.
bool DecodeProfileSteering::isVadSilenceBlocked(qint64 now) const
{
    if (!m_vadSignalSeen)
        return false;
    if (m_vadActive)
        return now - m_vadChangedAt > vadRecentMicros;
    if (m_vadChangedAt == 0)
        return true;
    return now - m_vadChangedAt > vadDropMicros;
}

bool DecodeProfileSteering::isStableEnglishLocal() const
{
    return m_focus->isEnglishSpeech() && m_session->stableAdvanceCount() >= 3 && !m_viewport->manualViewportPending() &&
           m_session->consecutiveFailures() == 0 && m_session->actorBacklog() <= 1;
}

// The first matching rule wins, so the order is the priority. Each call also overwrites
// m_decodeProfileReason, which belongs to the latest choice.
RealtimeDecodeProfile DecodeProfileSteering::chooseDecodeProfile()
{
    const qint64 now = m_clock->nowMicros();
    if (m_viewport->userDragging()) {
        m_decodeProfileReason = QStringLiteral("userDragging");
        return RealtimeDecodeProfile::normal;
    }
    // Tested before the voice rules, so steady English following stays on normal even while the
    // user is speaking.
    if (isStableEnglishLocal()) {
        m_decodeProfileReason = QStringLiteral("stableEnglishLocal");
        return RealtimeDecodeProfile::normal;
    }
    if (isVadRecentlyActive(now)) {
        m_decodeProfileReason = QStringLiteral("vadActive");
        return RealtimeDecodeProfile::responsive;
    }
    if (m_focus->isEnglishSpeech() && now < m_englishMatchBoostUntil) {
        m_decodeProfileReason = QStringLiteral("englishMatchBoost");
        return RealtimeDecodeProfile::responsive;
    }
    if (now < m_partialActivityBoostUntil) {
        m_decodeProfileReason = QStringLiteral("partialActivityBoost");
        return RealtimeDecodeProfile::responsive;
    }
    const int backlog = m_session->actorBacklog();
    const int failures = m_session->consecutiveFailures();
    const bool manualPending = m_viewport->manualViewportPending();
    // A pending manual viewport cancels the silence excuse. With 2 failures, no backlog and
    // silence, the result is normal; with a manual viewport pending as well, it is responsive with
    // the reason catchUp(manualViewport,consecutiveFailures=2).
    const bool silenceBlocked = isVadSilenceBlocked(now) && !manualPending;
    if (!manualPending && backlog == 0 && (failures == 0 || silenceBlocked)) {
        m_decodeProfileReason = silenceBlocked && failures > 0
                                    ? QStringLiteral("idle(vadSilenceBlocked:failures=%1)").arg(failures)
                                    : QStringLiteral("idle");
        return RealtimeDecodeProfile::normal;
    }
    QStringList parts;
    if (manualPending)
        parts.append(QStringLiteral("manualViewport"));
    if (backlog >= 1)
        parts.append(QStringLiteral("v2ActorBacklog"));
    if (failures > 0 && !silenceBlocked)
        parts.append(QStringLiteral("consecutiveFailures=%1").arg(failures));
    m_decodeProfileReason = QStringLiteral("catchUp(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return RealtimeDecodeProfile::responsive;
}

void DecodeProfileSteering::switchDecodeProfile(RealtimeDecodeProfile profile, const QString &reason)
{
    if (m_session->isDisposed())
        return;
    const std::optional<RealtimeDecodeProfile> previous = m_currentDecodeProfile;
    m_currentDecodeProfile = profile;
    if (!previous) {
        logDebug(QStringLiteral("[解码调参变体启动][tuning=%1] compileTimeTuning=%2 autoNormalTimeoutMs=%3 "
                                "responsiveQuickContext=%4 idleContext=%5")
                     .arg(m_tuningVariantName, QString::fromLatin1(tuningName))
                     .arg(autoNormalTimeoutMs)
                     .arg(19200)
                     .arg(12000),
                 teleprompterLogTag);
    } else if (*previous != profile) {
        logDebug(QStringLiteral("[解码profile切换][tuning=%1] %2 -> %3 reason=%4")
                     .arg(m_tuningVariantName, enumName(*previous), enumName(profile), reason),
                 teleprompterLogTag);
    }
    // An empty previous value never equals a profile, so the first call always sends its request.
    if (previous == profile)
        return;
    m_speech->setRecognitionDecodeProfile(profile); // not awaited; requests keep their order
}

void DecodeProfileSteering::retuneDecodeProfile()
{
    if (m_session->isDisposed())
        return;
    const RealtimeDecodeProfile profile = chooseDecodeProfile();
    // Switch before scheduling: the scheduler calls chooseDecodeProfile() again, which rewrites
    // the reason passed here.
    switchDecodeProfile(profile, m_decodeProfileReason);
    scheduleAutoNormalFallback();
    logDecodeDiagnostics();
}

// Replaces any pending timer, so at most one is held, and arms a new one only while the present
// inputs would choose responsive.
void DecodeProfileSteering::scheduleAutoNormalFallback()
{
    m_autoNormalFallbackTimer.reset();
    if (m_session->isDisposed() || chooseDecodeProfile() != RealtimeDecodeProfile::responsive)
        return;
    const qint64 now = m_clock->nowMicros();
    // Counts from the last partial result, or from now if there was none. A partial at 10.0 s seen
    // from 11.2 s is due at 13.0 s, a delay of 1800 ms.
    const qint64 due = (m_lastPartialAt != 0 ? m_lastPartialAt : now) + qint64(autoNormalTimeoutMs) * 1000;
    const qint64 delayMicros = due > now ? due - now : 0;
    // Rounds up to whole milliseconds, 1500 µs becoming 2 ms, so that the delay never ends before
    // the due time.
    const int delayMs = int((delayMicros + 999) / 1000);
    // A weak reference keeps the pending timer from prolonging this object's life. The object must
    // be owned by a shared_ptr, or the lock fails and the callback does nothing.
    const std::weak_ptr<DecodeProfileSteering> weak = weak_from_this();
    m_autoNormalFallbackTimer = m_timers->singleShot(delayMs, [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // Holding the timer in a local keeps it alive until the callback returns, even when the
        // rescheduling below resets the member.
        std::unique_ptr<Timer> fired = std::move(self->m_autoNormalFallbackTimer); // forget it, safely
        if (self->m_session->isDisposed() || self->m_viewport->userDragging())
            return;
        const qint64 at = self->m_clock->nowMicros();
        // Just under 3 s, so a callback that runs exactly at the due time already counts as quiet.
        const bool quietPartials = at - self->m_lastPartialAt > 2'999'999;
        const bool quietVoice = !self->m_vadActive || at - self->m_vadChangedAt > vadRecentMicros;
        if (quietPartials && quietVoice) {
            // Goes straight to normal without asking chooseDecodeProfile(), so a backlog or
            // failures do not hold it back; the next retune may pick responsive again.
            self->switchDecodeProfile(RealtimeDecodeProfile::normal,
                                      QStringLiteral("autoNormalFallback(idleAfter=%1ms)[tuning=%2]")
                                          .arg(autoNormalTimeoutMs)
                                          .arg(self->m_tuningVariantName));
            return;
        }
        self->scheduleAutoNormalFallback();
    });
}

void DecodeProfileSteering::logDecodeDiagnostics()
{
    const qint64 now = m_clock->nowMicros();
    if (now - m_lastDecodeDiagnosticAt < diagnosticIntervalMicros)
        return;
    m_lastDecodeDiagnosticAt = now;
    logDebug(QStringLiteral("[A/B解码诊断][tuning=%1] profile=%2 actorBacklog=%3 failures=%4 vadActive=%5")
                 .arg(QString::fromLatin1(tuningName),
                      m_currentDecodeProfile ? enumName(*m_currentDecodeProfile) : QStringLiteral("null"))
                 .arg(m_session->actorBacklog())
                 .arg(m_session->consecutiveFailures())
                 .arg(boolText(m_vadActive)),
             teleprompterLogTag);
}

// An active report takes effect at once and also counts as partial activity. An inactive one
// clears the flag only when the last active report is over 2 s old: after activity at 10.0 s, a
// report at 11.0 s changes nothing and one at 12.1 s clears it. The time is left alone then, since
// silence is measured from it.
void DecodeProfileSteering::onSpeechActivity(bool active)
{
    if (m_session->isDisposed())
        return;
    m_vadSignalSeen = true;
    const qint64 now = m_clock->nowMicros();
    if (active) {
        m_vadActive = true;
        m_vadChangedAt = now;
        notePartialActivity();
        return;
    }
    if (m_vadActive && now - m_vadChangedAt > vadDropMicros)
        m_vadActive = false;
}

void DecodeProfileSteering::notePartialActivity()
{
    const qint64 now = m_clock->nowMicros();
    m_lastPartialAt = now;
    // Taking the maximum means a new note can extend the boost but not shorten it.
    m_partialActivityBoostUntil = std::max(m_partialActivityBoostUntil, now + partialBoostMicros);
    scheduleAutoNormalFallback();
}

// Follows the same flag rules as onSpeechActivity(), but neither marks the voice signal as seen
// nor starts a boost or timer.
void DecodeProfileSteering::noteResultSpeechActivity(bool speechActive)
{
    const qint64 now = m_clock->nowMicros();
    if (speechActive) {
        m_vadActive = true;
        m_vadChangedAt = now;
    } else if (m_vadActive && now - m_vadChangedAt > vadDropMicros) {
        m_vadActive = false;
    }
}

// Takes effect at the next choice of profile, and only while the speech is English.
void DecodeProfileSteering::startEnglishMatchBoost()
{
    m_englishMatchBoostUntil = m_clock->nowMicros() + englishMatchBoostMicros;
}

// Clearing the seen flag as well matters: with it set and the time at 0, isVadSilenceBlocked()
// would report silence.
void DecodeProfileSteering::resetVoiceActivity()
{
    m_vadActive = false;
    m_vadChangedAt = 0;
    m_vadSignalSeen = false;
}

// Leaves the current profile as it is, so the next retune still compares against what was last
// requested.
void DecodeProfileSteering::resetActivityBoosts()
{
    m_autoNormalFallbackTimer.reset();
    m_lastPartialAt = 0;
    m_englishMatchBoostUntil = 0;
    m_partialActivityBoostUntil = 0;
}
