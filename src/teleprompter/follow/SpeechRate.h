#pragma once
// The speaker's reading speed in words per second, sampled from the alignment replies:
// at most ten recent samples, weighted towards the newest.
#include <QList>
#include <QString>

struct SpeechRateStats {
    double currentWordsPerSecond = 0.0;
    double averageWordsPerSecond = 0.0;
    friend bool operator==(const SpeechRateStats &, const SpeechRateStats &) = default;
};

class SpeechRateTracker
{
public:
    static constexpr int sampleLimit = 10;
    static constexpr double minimumRate = 0.5;
    static constexpr double maximumRate = 10.0;

    const QList<double> &samples() const { return m_samples; }
    double currentWordsPerSecond() const { return m_current; }

    // Adds words / elapsed as a sample unless it is empty or implausible (below 0.5 or above 10).
    void addSpeechRateSample(int words, qint64 elapsedMicros);
    // 1 x r1 + 2 x r2 + ... + k x rk over 1 + ... + k, oldest first; the current value without samples.
    double weightedSpeechRate() const;
    SpeechRateStats speechRateStatsOf() const;
    void resetSpeechRateTracker();

private:
    QList<double> m_samples;
    double m_current = 0.0;
};

// Latin words and numbers (a contraction counts once), plus every CJK ideograph and
// every kana as one word each.
int countSpokenWords(const QString &text);
