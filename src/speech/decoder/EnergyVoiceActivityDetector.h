#pragma once
// Classes audio chunks as speech by peak and RMS against adaptive noise floors,
// holds speech active for a while after the last loud chunk, and backs decoding
// off after repeated empty decodes. Times are microseconds; 0 is the epoch ("never").
#include "speech/decoder/SpeechEnums.h"

#include <QtGlobal>
#include <optional>

struct VadSnapshot {
    double peak = 0;
    double rms = 0;
    double noisePeak = 0;
    double noiseRms = 0;
    bool speechBurst = false;
};

class EnergyVoiceActivityDetector
{
public:
    static constexpr double initialNoisePeak = 0.004;
    static constexpr double initialNoiseRms = 0.0015;

    void configure(RealtimeDecodeProfile profile, qint64 silenceHoldUs);
    void reset();

    bool updateVoiceActivity(const float *samples, qint64 count, qint64 nowUs);

    bool isSpeechActive(qint64 nowUs) const;
    bool isInBackoff(qint64 nowUs) const;
    bool isHighCostEligible(qint64 nowUs, bool force) const;
    bool isIdleEligible(qint64 nowUs) const;
    std::optional<qint64> timeSinceLastSpeechUs(qint64 nowUs) const;

    void recordDecodeOutcome(qint64 nowUs, bool success, bool empty);

    VadSnapshot snapshot() const;

    qint64 silenceHoldUs() const { return m_silenceHoldUs; }
    qint64 backoffDurationUs() const { return m_backoffDurationUs; }
    int emptyDecodeThreshold() const { return m_emptyDecodeThreshold; }
    int emptyDecodeCount() const { return m_emptyDecodeCount; }
    qint64 backoffUntilUs() const { return m_backoffUntilUs; }
    qint64 lastSpeechAtUs() const { return m_lastSpeechAtUs; }

private:
    qint64 m_silenceHoldUs = 0;
    qint64 m_backoffDurationUs = 2400000;
    int m_emptyDecodeThreshold = 3;
    double m_noisePeak = initialNoisePeak;
    double m_noiseRms = initialNoiseRms;
    double m_lastPeak = 0;
    double m_lastRms = 0;
    bool m_speechBurst = false;
    int m_emptyDecodeCount = 0;
    qint64 m_lastSpeechAtUs = 0;
    qint64 m_backoffUntilUs = 0;
};
