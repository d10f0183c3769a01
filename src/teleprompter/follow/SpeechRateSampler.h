#pragma once
// Samples the speaker's reading speed for the speech-rate tracker: from an anchor (the
// first recognition result, or the last sample) to each committed advance, the spoken
// words over the time taken, and publishes the tracker's figures.
#include "alignment/VisualFocusState.h"
#include "core/Providers.h"

#include <memory>
#include <optional>

class FocusPublisher;
class FollowClock;
class SpeechRateTracker;

class SpeechRateSampler
{
public:
    SpeechRateSampler(ProviderContainer &container, std::shared_ptr<SpeechRateTracker> tracker,
                      std::shared_ptr<const FollowClock> clock, std::shared_ptr<const FocusPublisher> focus);

    // Sets the anchor at the committed focus unless one is set.
    void markFirstObservation();
    void sampleSpeechRate(const VisualFocusState &focus, const VisualFocusState &previousCommitted);
    void forgetAnchor();
    // Forgets the anchor and every sample.
    void resetRate();
    bool hasSpeechRateAnchor() const { return m_anchorAt.has_value(); }
    double currentWordsPerSecond() const;

private:
    void refreshSpeechRateStats();

    ProviderContainer *m_container;
    std::shared_ptr<SpeechRateTracker> m_tracker;
    std::shared_ptr<const FollowClock> m_clock;
    std::shared_ptr<const FocusPublisher> m_focus;
    std::optional<qint64> m_anchorAt;
    std::optional<qint64> m_anchorIndex;
};
