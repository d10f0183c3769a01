/*
 * Decides per chunk whether speech is present and, from that and the decode results, whether
 * costly decodes are worth running. updateVoiceActivity() stamps the time of each loud chunk,
 * which the eligibility checks compare with the caller's nowUs, so every call must use the same
 * clock. recordDecodeOutcome() starts a backoff after repeated empty decodes, and a loud chunk or
 * a successful decode ends it.
 */
#include "speech/decoder/EnergyVoiceActivityDetector.h"

#include <algorithm>
#include <cmath>

namespace {

double adapt(double floor, double level, double minimum, double maximum)
{
    // Floors rise slowly and fall fast.
    const double rate = level > floor ? 0.02 : 0.08;
    // From a floor of 0.004, a level of 0.1 lifts it only to 0.00592, so brief speech barely
    // raises the threshold.
    return std::clamp(floor + (level - floor) * rate, minimum, maximum);
}

} // namespace

void EnergyVoiceActivityDetector::configure(RealtimeDecodeProfile profile, qint64 silenceHoldUs)
{
    m_silenceHoldUs = silenceHoldUs;
    const bool responsive = profile == RealtimeDecodeProfile::responsive;
    m_backoffDurationUs = responsive ? 1600000 : 2400000;
    m_emptyDecodeThreshold = responsive ? 2 : 3;
}

void EnergyVoiceActivityDetector::reset()
{
    m_noisePeak = initialNoisePeak;
    m_noiseRms = initialNoiseRms;
    m_lastPeak = 0;
    m_lastRms = 0;
    m_speechBurst = false;
    m_emptyDecodeCount = 0;
    m_lastSpeechAtUs = 0;
    m_backoffUntilUs = 0;
}

bool EnergyVoiceActivityDetector::updateVoiceActivity(const float *samples, qint64 count, qint64 nowUs)
{
    double peak = 0;
    for (qint64 i = 0; i < count; ++i)
        peak = std::max(peak, double(std::fabs(samples[i])));
    double sumSquares = 0;
    for (qint64 i = 0; i < count; ++i)
        sumSquares += double(samples[i]) * double(samples[i]);
    const double rms = count > 0 ? std::sqrt(sumSquares / double(count)) : 0.0;

    // Thresholds come from the floors before this chunk adapts them. The peak floor matters only
    // above 0.0074, since 2.5 times less stays under 0.0185.
    const double peakThreshold = std::max(2.5 * m_noisePeak, 0.0185);
    const double rmsThreshold = std::max(2.5 * m_noiseRms, 0.004);
    // Both must pass, so a lone click with a high peak but little energy is not speech.
    const bool speech = peak >= peakThreshold && rms >= rmsThreshold;
    m_lastPeak = peak;
    m_lastRms = rms;
    m_speechBurst = speech;
    m_noisePeak = adapt(m_noisePeak, peak, 0.001, 0.016);
    m_noiseRms = adapt(m_noiseRms, rms, 0.0004, 0.0048);
    if (speech) {
        m_lastSpeechAtUs = nowUs;
        m_emptyDecodeCount = 0;
        m_backoffUntilUs = 0;
    }
    return speech;
}

bool EnergyVoiceActivityDetector::isSpeechActive(qint64 nowUs) const
{
    if (m_lastSpeechAtUs == 0)
        return false;
    return nowUs - m_lastSpeechAtUs <= m_silenceHoldUs;
}

bool EnergyVoiceActivityDetector::isInBackoff(qint64 nowUs) const
{
    return nowUs < m_backoffUntilUs;
}

bool EnergyVoiceActivityDetector::isHighCostEligible(qint64 nowUs, bool force) const
{
    return force || (isSpeechActive(nowUs) && !isInBackoff(nowUs));
}

// The exact opposite of isHighCostEligible() without force.
bool EnergyVoiceActivityDetector::isIdleEligible(qint64 nowUs) const
{
    return !isSpeechActive(nowUs) || isInBackoff(nowUs);
}

std::optional<qint64> EnergyVoiceActivityDetector::timeSinceLastSpeechUs(qint64 nowUs) const
{
    if (m_lastSpeechAtUs / 1000 == 0)
        return std::nullopt;
    return std::max<qint64>(nowUs - m_lastSpeechAtUs, 0);
}

void EnergyVoiceActivityDetector::recordDecodeOutcome(qint64 nowUs, bool success, bool empty)
{
    if (success) {
        m_emptyDecodeCount = 0;
        m_backoffUntilUs = 0;
        return;
    }
    // Empty results count only while speech is held active; in silence they are expected.
    if (!empty || !isSpeechActive(nowUs))
        return;
    if (++m_emptyDecodeCount >= m_emptyDecodeThreshold) {
        // Starting over means another full run of empty decodes is needed for the next backoff.
        m_emptyDecodeCount = 0;
        m_backoffUntilUs = nowUs + m_backoffDurationUs;
    }
}

VadSnapshot EnergyVoiceActivityDetector::snapshot() const
{
    return {m_lastPeak, m_lastRms, m_noisePeak, m_noiseRms, m_speechBurst};
}
