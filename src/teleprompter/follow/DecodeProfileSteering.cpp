// Decode-profile steering of the voice-follow controller: responsive while the speaker
// is active or the follow has to catch up, normal while dragging, while an English
// session tracks steadily, and once speech has gone quiet.
#include "teleprompter/follow/VoiceFollowController.h"

#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"

namespace {
constexpr qint64 vadRecentMicros = 2'500'000;
constexpr qint64 vadDropMicros = 2'000'000;
constexpr qint64 partialBoostMicros = 1'200'000;
constexpr int autoNormalTimeoutMs = 3000;
constexpr qint64 diagnosticIntervalMicros = 5'000'000;
} // namespace

int VoiceFollowController::actorBacklog() const
{
    return m_actorClient ? m_actorClient->pendingRequestCount() : 0;
}

bool VoiceFollowController::isVadRecentlyActive(qint64 now) const
{
    return m_vadActive && m_vadChangedAt != 0 && now - m_vadChangedAt <= vadRecentMicros;
}

bool VoiceFollowController::isVadSilenceBlocked(qint64 now) const
{
    if (!m_vadSignalSeen)
        return false;
    if (m_vadActive)
        return now - m_vadChangedAt > vadRecentMicros;
    if (m_vadChangedAt == 0)
        return true;
    return now - m_vadChangedAt > vadDropMicros;
}

bool VoiceFollowController::isStableEnglishLocal() const
{
    return isEnglishSpeech() && m_stableAdvanceCount >= 3 && !m_manualViewportPending && m_consecutiveFailures == 0 &&
           actorBacklog() <= 1;
}

RealtimeDecodeProfile VoiceFollowController::chooseDecodeProfile()
{
    const qint64 now = nowMicros();
    if (userDragging()) {
        m_decodeProfileReason = QStringLiteral("userDragging");
        return RealtimeDecodeProfile::normal;
    }
    if (isStableEnglishLocal()) {
        m_decodeProfileReason = QStringLiteral("stableEnglishLocal");
        return RealtimeDecodeProfile::normal;
    }
    if (isVadRecentlyActive(now)) {
        m_decodeProfileReason = QStringLiteral("vadActive");
        return RealtimeDecodeProfile::responsive;
    }
    if (isEnglishSpeech() && now < m_englishMatchBoostUntil) {
        m_decodeProfileReason = QStringLiteral("englishMatchBoost");
        return RealtimeDecodeProfile::responsive;
    }
    if (now < m_partialActivityBoostUntil) {
        m_decodeProfileReason = QStringLiteral("partialActivityBoost");
        return RealtimeDecodeProfile::responsive;
    }
    const int backlog = actorBacklog();
    const bool silenceBlocked = isVadSilenceBlocked(now) && !m_manualViewportPending;
    if (!m_manualViewportPending && backlog == 0 && (m_consecutiveFailures == 0 || silenceBlocked)) {
        m_decodeProfileReason = silenceBlocked && m_consecutiveFailures > 0
                                    ? QStringLiteral("idle(vadSilenceBlocked:failures=%1)").arg(m_consecutiveFailures)
                                    : QStringLiteral("idle");
        return RealtimeDecodeProfile::normal;
    }
    QStringList parts;
    if (m_manualViewportPending)
        parts.append(QStringLiteral("manualViewport"));
    if (backlog >= 1)
        parts.append(QStringLiteral("v2ActorBacklog"));
    if (m_consecutiveFailures > 0 && !silenceBlocked)
        parts.append(QStringLiteral("consecutiveFailures=%1").arg(m_consecutiveFailures));
    m_decodeProfileReason = QStringLiteral("catchUp(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return RealtimeDecodeProfile::responsive;
}

void VoiceFollowController::switchDecodeProfile(RealtimeDecodeProfile profile, const QString &reason)
{
    if (m_disposed)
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
        m_decodeTuningStarted = true;
    } else if (*previous != profile) {
        logDebug(QStringLiteral("[解码profile切换][tuning=%1] %2 -> %3 reason=%4")
                     .arg(m_tuningVariantName, enumName(*previous), enumName(profile), reason),
                 teleprompterLogTag);
    }
    if (previous == profile)
        return;
    m_speech->setRecognitionDecodeProfile(profile); // not awaited; requests keep their order
}

void VoiceFollowController::retuneDecodeProfile()
{
    if (m_disposed)
        return;
    const RealtimeDecodeProfile profile = chooseDecodeProfile();
    switchDecodeProfile(profile, m_decodeProfileReason);
    scheduleAutoNormalFallback();
    logDecodeDiagnostics();
}

void VoiceFollowController::scheduleAutoNormalFallback()
{
    m_autoNormalFallbackTimer.reset();
    if (m_disposed || chooseDecodeProfile() != RealtimeDecodeProfile::responsive)
        return;
    const qint64 now = nowMicros();
    const qint64 due = (m_lastPartialAt != 0 ? m_lastPartialAt : now) + qint64(autoNormalTimeoutMs) * 1000;
    const qint64 delayMicros = due > now ? due - now : 0;
    const int delayMs = int((delayMicros + 999) / 1000);
    const std::weak_ptr<VoiceFollowController> weak = weak_from_this();
    m_autoNormalFallbackTimer = m_timers->singleShot(delayMs, [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        std::unique_ptr<Timer> fired = std::move(self->m_autoNormalFallbackTimer); // forget it, safely
        if (self->m_disposed || self->userDragging())
            return;
        const qint64 at = self->nowMicros();
        const bool quietPartials = at - self->m_lastPartialAt > 2'999'999;
        const bool quietVoice = !self->m_vadActive || at - self->m_vadChangedAt > vadRecentMicros;
        if (quietPartials && quietVoice) {
            self->switchDecodeProfile(RealtimeDecodeProfile::normal,
                                      QStringLiteral("autoNormalFallback(idleAfter=%1ms)[tuning=%2]")
                                          .arg(autoNormalTimeoutMs)
                                          .arg(self->m_tuningVariantName));
            return;
        }
        self->scheduleAutoNormalFallback();
    });
}

void VoiceFollowController::logDecodeDiagnostics()
{
    const qint64 now = nowMicros();
    if (now - m_lastDecodeDiagnosticAt < diagnosticIntervalMicros)
        return;
    m_lastDecodeDiagnosticAt = now;
    logDebug(QStringLiteral("[A/B解码诊断][tuning=%1] profile=%2 actorBacklog=%3 failures=%4 vadActive=%5")
                 .arg(QString::fromLatin1(tuningName),
                      m_currentDecodeProfile ? enumName(*m_currentDecodeProfile) : QStringLiteral("null"))
                 .arg(actorBacklog())
                 .arg(m_consecutiveFailures)
                 .arg(boolText(m_vadActive)),
             teleprompterLogTag);
}

void VoiceFollowController::onSpeechActivity(bool active)
{
    if (m_disposed)
        return;
    m_vadSignalSeen = true;
    const qint64 now = nowMicros();
    if (active) {
        m_vadActive = true;
        m_vadChangedAt = now;
        notePartialActivity();
        return;
    }
    if (m_vadActive && now - m_vadChangedAt > vadDropMicros)
        m_vadActive = false;
}

void VoiceFollowController::notePartialActivity()
{
    const qint64 now = nowMicros();
    m_lastPartialAt = now;
    m_partialActivityBoostUntil = std::max(m_partialActivityBoostUntil, now + partialBoostMicros);
    scheduleAutoNormalFallback();
}
