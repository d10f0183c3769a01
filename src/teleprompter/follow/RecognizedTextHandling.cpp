// Recognised-text handling and speech-rate sampling of the voice-follow controller.
#include "teleprompter/follow/VoiceFollowController.h"

#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"

namespace {
// Two seconds in microseconds, the silence that must be exceeded before a result marks speech as
// inactive.
constexpr qint64 vadDropMicros = 2'000'000;
} // namespace

void VoiceFollowController::handleRecognizedText(const SpeechObservation &observation)
{
    if (m_disposed)
        return;
    const QString text = observation.text.trimmed();
    if (text.isEmpty()) {
        logDebug(QStringLiteral("[跳过] 文本为空"), teleprompterLogTag);
        return;
    }
    QString line = QStringLiteral("[识别] 主句: \"") + text + QLatin1Char('"');
    if (!observation.alternates.isEmpty())
        line += QStringLiteral(", 副句: ") + observation.alternates.join(QStringLiteral(" | "));
    logDebug(line, teleprompterLogTag);
    markFirstObservation();
    const SpeechObservation trimmed = observation.copyWith(text);

    const qint64 now = nowMicros();
    // Each active result moves m_vadChangedAt, so it holds the time of the latest one. After an
    // active result at 10.0 s, an inactive one at 11.5 s changes nothing, while one at 12.1 s
    // drops the flag.
    if (observation.speechActive) {
        m_vadActive = true;
        m_vadChangedAt = now;
    } else if (m_vadActive && now - m_vadChangedAt > vadDropMicros) {
        m_vadActive = false;
    }

    // Results without their own sequence number take one from the local counter, which is
    // incremented before use.
    qint64 sequence = 0;
    if (observation.observationSequence) {
        sequence = *observation.observationSequence;
    } else {
        sequence = ++m_localObservationCounter;
    }
    const TraceKey key{m_sessionEpoch, sequence, m_alignmentEpoch, trimmed.audioWindowEndSample};
    if (trimmed.audioWindowEndMonotonicMicros)
        recordTraceStage(TeleprompterTraceStage::audioWindowEnd, key, trimmed.audioWindowEndMonotonicMicros);
    recordTraceStage(TeleprompterTraceStage::partialEmitted, key, trimmed.emittedAtMonotonicMicros);
    if (trimmed.decodeDurationMicros && *trimmed.decodeDurationMicros >= 0)
        m_trace.recordStageDuration(TeleprompterTraceStage::decodeStarted, TeleprompterTraceStage::partialEmitted,
                                    *trimmed.decodeDurationMicros);
    // Idle decodes don't count as partial activity. If the recogniser gives no speech-activity
    // signal, the text alone counts; if it gives one, speech must be active.
    if (!observation.usedIdleDecode && observation.observationOrigin != SpeechObservationOrigin::idle &&
        (!observation.hasSpeechActivitySignal || observation.speechActive))
        notePartialActivity();
    // Runs after the speech flag and partial activity are updated, so the retune follows this
    // result's state.
    retuneDecodeProfile();
    recordTraceStage(TeleprompterTraceStage::partialPublished, key);
}

void VoiceFollowController::markFirstObservation()
{
    // An anchor that is already set stays put, so repeated calls don't shorten the measured
    // stretch.
    if (m_speechRateAnchorAt)
        return;
    m_speechRateAnchorAt = nowMicros();
    m_speechRateAnchorIndex = committedFocus().partialEndIndex;
}

void VoiceFollowController::sampleSpeechRate(const VisualFocusState &focus, const VisualFocusState &previousCommitted)
{
    const std::optional<ScriptContent> content = get(preparedScriptProvider);
    if (!content || content->rawText.isEmpty())
        return;
    const QString &text = content->rawText;
    const qint64 n = text.size();
    const qint64 newEnd = std::clamp<qint64>(focus.partialEndIndex, 0, n);
    const qint64 oldEnd = std::clamp<qint64>(previousCommitted.partialEndIndex, 0, n);
    // Only forward movement of the focus is sampled.
    if (!(oldEnd < newEnd))
        return;
    const qint64 now = nowMicros();
    if (m_speechRateAnchorAt && m_speechRateAnchorIndex) {
        const qint64 start = std::clamp<qint64>(*m_speechRateAnchorIndex, 0, newEnd);
        // The focus moved forward but not past the anchor, so there are no new words to count; the
        // anchor stays.
        if (start >= newEnd)
            return;
        const qint64 elapsed = now - *m_speechRateAnchorAt;
        const qint64 ms = elapsed / 1000;
        if (elapsed < 420'000)
            return; // too soon for any sample: spare the word count
        const int words = countSpokenWords(QStringView(text).mid(start, newEnd - start).toString());
        if (words < 1)
            return;
        // Two words are enough after 420 ms, but a single word needs 800 ms. One word at 500 ms
        // returns with the anchor kept, so a later call measures a longer stretch.
        if (!(ms >= 800 || (words >= 2 && elapsed >= 420'000)))
            return;
        if (ms < 1)
            return;
        // Words per second: 3 words in 1200 ms give 3 / 1.2 = 2.5. A rate outside the tracker's
        // limits is dropped and leaves the anchor in place.
        const double rate = words / (double(ms) / 1000.0);
        if (rate < SpeechRateTracker::minimumRate || rate > SpeechRateTracker::maximumRate)
            return;
        get(speechRateProvider)->addSpeechRateSample(words, elapsed);
        refreshSpeechRateStats();
    }
    // Reached after an accepted sample or when no complete anchor existed; the next sample starts
    // from here.
    m_speechRateAnchorAt = now;
    m_speechRateAnchorIndex = newEnd;
}

void VoiceFollowController::refreshSpeechRateStats()
{
    set(speechRateStatsProvider, get(speechRateProvider)->speechRateStatsOf());
}
