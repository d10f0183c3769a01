/*
 * Measures speed over the script text, not over the recognised text: it counts the words between
 * an anchor index and the new partial end, and divides them by the time since the anchor was set.
 * A stretch that gives no usable rate leaves the anchor in place, so words and time go on adding
 * up; an accepted one moves the anchor to its end.
 */
#include "teleprompter/follow/SpeechRateSampler.h"

#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowClock.h"
#include "teleprompter/follow/FollowProviders.h"

SpeechRateSampler::SpeechRateSampler(ProviderContainer &container, std::shared_ptr<SpeechRateTracker> tracker,
                                     std::shared_ptr<const FollowClock> clock,
                                     std::shared_ptr<const FocusPublisher> focus)
    : m_container(&container), m_tracker(std::move(tracker)), m_clock(std::move(clock)), m_focus(std::move(focus))
{
}

double SpeechRateSampler::currentWordsPerSecond() const
{
    return m_tracker->currentWordsPerSecond();
}

void SpeechRateSampler::markFirstObservation()
{
    // A later result must not move the anchor, or the time already spent speaking would be lost.
    if (m_anchorAt)
        return;
    m_anchorAt = m_clock->nowMicros();
    m_anchorIndex = m_focus->committedFocus().partialEndIndex;
}

void SpeechRateSampler::forgetAnchor()
{
    m_anchorAt.reset();
    m_anchorIndex.reset();
}

void SpeechRateSampler::resetRate()
{
    m_tracker->resetSpeechRateTracker();
    forgetAnchor();
    // The tracker is empty by now, so both published figures are 0.
    refreshSpeechRateStats();
}

void SpeechRateSampler::sampleSpeechRate(const VisualFocusState &focus, const VisualFocusState &previousCommitted)
{
    const std::optional<ScriptContent> content = m_container->read(preparedScriptProvider);
    if (!content || content->rawText.isEmpty())
        return;
    const QString &text = content->rawText;
    const qint64 n = text.size();
    const qint64 newEnd = std::clamp<qint64>(focus.partialEndIndex, 0, n);
    const qint64 oldEnd = std::clamp<qint64>(previousCommitted.partialEndIndex, 0, n);
    // A repeat or a step back is not reading progress and leaves the anchor alone.
    if (!(oldEnd < newEnd))
        return;
    const qint64 now = m_clock->nowMicros();
    if (m_anchorAt && m_anchorIndex) {
        const qint64 start = std::clamp<qint64>(*m_anchorIndex, 0, newEnd);
        if (start >= newEnd)
            return;
        const qint64 elapsed = now - *m_anchorAt;
        const qint64 ms = elapsed / 1000;
        if (elapsed < 420'000)
            return; // too soon for any sample: spare the word count
        const int words = countSpokenWords(QStringView(text).mid(start, newEnd - start).toString());
        if (words < 1)
            return;
        // Two words are enough from 0.42 s on, a single word only from 0.8 s: one word in 0.5 s
        // has to wait.
        if (!(ms >= 800 || (words >= 2 && elapsed >= 420'000)))
            return;
        if (ms < 1)
            return;
        const double rate = words / (double(ms) / 1000.0);
        // The tracker has the same limits, but it would drop the sample silently and the anchor
        // would still move on.
        if (rate < SpeechRateTracker::minimumRate || rate > SpeechRateTracker::maximumRate)
            return;
        m_tracker->addSpeechRateSample(words, elapsed);
        refreshSpeechRateStats();
    }
    m_anchorAt = now;
    m_anchorIndex = newEnd;
}

void SpeechRateSampler::refreshSpeechRateStats()
{
    m_container->notifier(speechRateStatsProvider)->setState(m_tracker->speechRateStatsOf());
}
