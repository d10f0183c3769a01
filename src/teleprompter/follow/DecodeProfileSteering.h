#pragma once
// Steers the recogniser's decode profile: responsive while the speaker is active or the
// follow has to catch up, normal while dragging, while an English session tracks
// steadily, and once speech has gone quiet (a fallback timer switches back to normal
// three seconds after the last partial result).
#include "core/Timers.h"
#include "speech/decoder/SpeechEnums.h"

#include <QString>
#include <memory>
#include <optional>

class FocusPublisher;
class FollowClock;
class FollowSession;
class FollowViewport;
class SpeechProvider;

class DecodeProfileSteering : public std::enable_shared_from_this<DecodeProfileSteering>
{
public:
    static constexpr char tuningName[] = "balanced";

    DecodeProfileSteering(std::shared_ptr<SpeechProvider> speech, std::shared_ptr<TimerScheduler> timers,
                          std::shared_ptr<const FollowClock> clock, std::shared_ptr<const FollowSession> session,
                          std::shared_ptr<const FollowViewport> viewport, std::shared_ptr<const FocusPublisher> focus);
    DecodeProfileSteering(const DecodeProfileSteering &) = delete;
    DecodeProfileSteering &operator=(const DecodeProfileSteering &) = delete;

    void dispose() { m_autoNormalFallbackTimer.reset(); }

    // Chooses the profile for the present state and switches to it.
    void retuneDecodeProfile();
    RealtimeDecodeProfile chooseDecodeProfile();
    void switchDecodeProfile(RealtimeDecodeProfile profile, const QString &reason);

    // The voice-activity signal of the recogniser.
    void onSpeechActivity(bool active);
    // The voice activity a recognition result reports.
    void noteResultSpeechActivity(bool speechActive);
    // A partial result arrived: responsive for a while.
    void notePartialActivity();
    // A manual move: an English session matches responsively for a while.
    void startEnglishMatchBoost();
    void resetVoiceActivity();
    void resetActivityBoosts();

    std::optional<RealtimeDecodeProfile> currentDecodeProfile() const { return m_currentDecodeProfile; }
    QString decodeProfileReason() const { return m_decodeProfileReason; }
    bool vadActive() const { return m_vadActive; }

private:
    void scheduleAutoNormalFallback();
    void logDecodeDiagnostics();
    bool isVadRecentlyActive(qint64 now) const;
    bool isVadSilenceBlocked(qint64 now) const;
    bool isStableEnglishLocal() const;

    std::shared_ptr<SpeechProvider> m_speech;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<const FollowClock> m_clock;
    std::shared_ptr<const FollowSession> m_session;
    std::shared_ptr<const FollowViewport> m_viewport;
    std::shared_ptr<const FocusPublisher> m_focus;

    bool m_vadActive = false;
    qint64 m_vadChangedAt = 0;
    bool m_vadSignalSeen = false;
    qint64 m_lastPartialAt = 0;
    qint64 m_englishMatchBoostUntil = 0;
    qint64 m_partialActivityBoostUntil = 0;
    std::optional<RealtimeDecodeProfile> m_currentDecodeProfile;
    QString m_decodeProfileReason;
    qint64 m_lastDecodeDiagnosticAt = 0;
    std::unique_ptr<Timer> m_autoNormalFallbackTimer;
    QString m_tuningVariantName = QString::fromLatin1(tuningName);
};
