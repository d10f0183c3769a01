/*
 * Turns word counts and elapsed microseconds into a short list of reading rates, and derives from
 * it one figure that leans towards the newest rates and one plain mean. The word counter below is
 * separate from that and keeps no state.
 */
#include "teleprompter/follow/SpeechRate.h"

#include "core/CharacterClasses.h"

#include <QRegularExpression>

void SpeechRateTracker::addSpeechRateSample(int words, qint64 elapsedMicros)
{
    // Division drops the remainder: 999 microseconds become 0 ms and are refused below, which also
    // keeps the divisor above zero.
    const qint64 ms = elapsedMicros / 1000;
    if (words <= 0 || ms <= 0)
        return;
    const double rate = words / (double(ms) / 1000.0);
    if (rate < minimumRate || rate > maximumRate)
        return;
    m_samples.append(rate);
    while (m_samples.size() > sampleLimit)
        m_samples.removeFirst();
    m_current = weightedSpeechRate();
}

double SpeechRateTracker::weightedSpeechRate() const
{
    if (m_samples.isEmpty())
        return m_current;
    double sum = 0.0;
    double weights = 0.0;
    for (qsizetype i = 0; i < m_samples.size(); ++i) {
        // Rates of 2, 3 and 4 give (2 + 6 + 12) / 6 = 3.33, where the plain mean is 3.
        sum += double(i + 1) * m_samples[i];
        weights += double(i + 1);
    }
    return sum / weights;
}

SpeechRateStats SpeechRateTracker::speechRateStatsOf() const
{
    if (m_samples.isEmpty())
        return {m_current, m_current};
    double sum = 0.0;
    for (const double sample : m_samples)
        sum += sample;
    return {m_current, sum / double(m_samples.size())};
}

void SpeechRateTracker::resetSpeechRateTracker()
{
    m_samples.clear();
    m_current = 0.0;
}

int countSpokenWords(const QString &text)
{
    if (text.isEmpty())
        return 0;
    static const QRegularExpression latin(QStringLiteral("[A-Za-z0-9]+(?:'[A-Za-z0-9]+)?"));
    int count = 0;
    for (auto it = latin.globalMatch(text); it.hasNext(); it.next())
        ++count;
    // Each ideograph and each hiragana or katakana is a word of its own.
    for (const QChar c : text) {
        // Latin letters fail both tests, so "Hi 你好" gives 1 + 2 = 3.
        if (isCjkUnifiedIdeograph(c.unicode()) || isHiraganaOrKatakanaBlock(c.unicode()))
            ++count;
    }
    return count;
}
